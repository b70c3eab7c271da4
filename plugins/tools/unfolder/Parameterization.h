#pragma once

#include <QObject>
#include <QVector>

#include "ParameterizationHierarchy.h"
#include "Vector3D.h"
#include "model/SurfelInterface.h"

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
    unsigned int numberOfLevels = 4;
    unsigned int clusterSize = 3;
    float precision = 0.001f;
    float coverageThreshold = 0.3f;
    float sculptScale = 10.0f;
    ParameterizationHierarchy hierarchy;
};
