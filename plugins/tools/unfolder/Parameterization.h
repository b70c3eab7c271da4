#pragma once

#include <QObject>
#include <QVector>
#include <vector>

#include "ParameterizationHierarchy.h"
#include "Vector3D.h"
#include "model/SurfelInterface.h"

class Brush;
class Cluster;
class ParameterizationLevel;

// The texture parameterization of selection 1 of the active object: its settings and its
// multigrid hierarchy, which is kept from one run to the next until the number of levels, the
// cluster size or selection 1 changes.
class Parameterization : public QObject
{
    Q_OBJECT

public:
    explicit Parameterization(QObject* parent = nullptr);
    ~Parameterization() override;

    // Changing the number of levels or the cluster size releases the hierarchy.
    void setNumberOfLevels(unsigned int levels);
    unsigned int getNumberOfLevels() const { return numberOfLevels; }
    void setClusterSize(unsigned int size);
    unsigned int getClusterSize() const { return clusterSize; }
    void setPrecision(float precision) { this->precision = precision; }
    float getPrecision() const { return precision; }
    void setCoverageThreshold(float threshold) { coverageThreshold = threshold; }
    float getCoverageThreshold() const { return coverageThreshold; }
    void setSculptScale(float scale) { sculptScale = scale; }
    float getSculptScale() const { return sculptScale; }

    bool isHierarchyBuilt() const { return hierarchy.isBuilt(); }
    // Builds the hierarchy over selection 1 of the active object, in the selection tool's order,
    // when it is not built. False when there is nothing to build on or the selection is too small
    // for the levels and the cluster size.
    bool buildHierarchy();
    // The same over the given surfels, in their order.
    bool buildHierarchy(const QVector<SurfelInterface*>& surfels);
    void releaseHierarchy();
    ParameterizationHierarchy* getHierarchy() { return &hierarchy; }

    // Takes the fitting constraints from the marker pairs whose surfel is in selection 1 and is
    // a point of the finest level; returns their number. Pairs of other surfels are skipped.
    int fillFittingConstraints();
    // Enters the constraints, solves the levels from the coarsest up to the precision and takes
    // the constraints out again. Returns the iterations of all levels.
    int solve();

    // One run on selection 1 of the active object, with its phases and the solver's progress in
    // the status bar: builds the hierarchy when needed, fits the marker pairs and then paints
    // the selected brush onto the selection through the new coordinates, or, with resample,
    // replaces the selection by a grid of the brush's size that carries the brush. Each change
    // is one step of the edit history. Nothing runs, and the status bar says why, when the
    // settings or the selection cannot make a parameterization. True when the run went through
    // (also without a brush, which changes nothing).
    bool computeParameterization(bool resample);
    // Paints the brush chooser's brush onto the finest level's surfels whose solution lies in
    // the unit square, at (W·u, H·v) for a W × H brush. False when nothing was painted.
    bool assignTexture();
    // Replaces the finest level's surfels whose solution lies in the unit square by the
    // resampled grid of the brush chooser's brush, and releases the hierarchy. False when
    // nothing was replaced.
    bool resampleSelection();
    // How often, in milliseconds, the status bar hears how the solver gets on.
    void setProgressInterval(int milliseconds) { progressInterval = milliseconds; }

    // How long the phases of the last run took, in milliseconds (0 for a phase it did not run).
    struct RunTimes
    {
        double hierarchy = 0.0;
        double equations = 0.0;
        std::vector<double> levels;
        std::vector<int> iterations;
        double painting = 0.0;
    };
    const RunTimes& getLastRunTimes() const { return runTimes; }

    // Level h, 0 being the coarsest; null without a hierarchy.
    ParameterizationLevel* getLevel(unsigned int h) const;
    // The cluster that made level h−1 from level h; null for h = 0 and without a hierarchy.
    Cluster* getCluster(unsigned int h) const;
    // The derivative of the finest level's (u, v) at point i in a tangent frame t1, t2 fitted to
    // its six nearest neighbours: du/dt1, du/dt2, dv/dt1, dv/dt2. False when the neighbours give
    // no derivative.
    bool estimateJacobian(unsigned int i, float* jacobian, Vector3D& t1, Vector3D& t2);

public slots:
    // Selection 1 is what the hierarchy is built on.
    void handleSelectionChanged(SurfelInterface::Flag flag);

private:
    // Shows why a run cannot go on; false.
    bool refuse(const QString& message);
    // Checks the settings and selection 1 and builds the hierarchy; false, with the reason
    // shown, when no parameterization can be made of them.
    bool prepare();
    void showSolverProgress(unsigned int level, int iterations, double residual, float tolerance);
    static const Brush* selectedBrush();

    int progressInterval = 250;
    RunTimes runTimes;
    // The residual a level started from, for the progress bar.
    double startResidual = 0.0;
    unsigned int numberOfLevels = 4;
    unsigned int clusterSize = 3;
    float precision = 0.001f;
    float coverageThreshold = 0.3f;
    float sculptScale = 10.0f;
    ParameterizationHierarchy hierarchy;
};
