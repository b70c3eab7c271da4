/*
 * Turns a surfel selection into texture coordinates and puts the selected brush on it. A run in
 * computeParameterization() copies the selection into the multigrid hierarchy, pins some of its
 * points to bitmap positions through marker pairs, solves the levels and hands the finest level's
 * u and v either to assignTexture(), which paints the existing surfels, or to resampleSelection(),
 * which replaces them. A point of the finest level, its coordinates and its surfel share one index
 * in all these steps. The hierarchy is the shared state: it outlives a run and hands out raw
 * surfel pointers, so it must go when selection 1 changes.
 */
#include "Parameterization.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "GridResampler.h"
#include "ParameterizationLevel.h"
#include "StatusBar.h"
#include "StrayMarkers.h"
#include "UnfolderLog.h"
#include "markers/MarkerManager.h"
#include "model/EditTransaction.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "neighbourhood/NeighbourHood.h"
#include "painting/Painter.h"
#include "resources/Brush.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

namespace
{

// The point itself and six neighbours.
const unsigned int jacobianNeighbours = 7;
// The timeout given to messages that end a run; messages of a phase still running pass -1 instead.
const int closingTimeout = 5000;
// The progress bar's share of each phase: the hierarchy up to 20, the solve up to 90.
const int builtProgress = 20;
const int solvedProgress = 90;

// Reads nanoseconds so that the fraction survives: 1,500,000 ns gives 1.5 ms, where a whole number
// of milliseconds would give 1.
double millisecondsOf(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) * 1e-6;
}

// The edges belong to the square, so u = 1 passes. A NaN fails each comparison and counts as
// outside, which keeps such a point from being painted or resampled.
bool inUnitSquare(float u, float v)
{
    return u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
}

} // namespace

// Listens to the selection tool from the start, because buildHierarchy() takes a hierarchy that is
// already built as matching selection 1 without comparing the two.
Parameterization::Parameterization(QObject* parent) : QObject(parent)
{
    if (SelectionTool* selection = CoreTools::getInstance()->getSelectionTool())
    {
        connect(selection, &SelectionTool::selectionChanged, this,
                &Parameterization::handleSelectionChanged);
    }
}

// The connection to the selection tool needs no undoing here: Qt drops it when either object is
// destroyed.
Parameterization::~Parameterization() = default;

// Setting the value already in use keeps the hierarchy and saves a rebuild. A value of 0 is
// accepted here and turned away later by prepare().
void Parameterization::setNumberOfLevels(unsigned int levels)
{
    if (levels != numberOfLevels)
    {
        releaseHierarchy();
        numberOfLevels = levels;
    }
}

void Parameterization::setClusterSize(unsigned int size)
{
    if (size != clusterSize)
    {
        releaseHierarchy();
        clusterSize = size;
    }
}

// Changes of other selection flags leave the hierarchy alone, since its points come from selection
// 1. resampleSelection() disconnects this slot while it clears the selection itself.
void Parameterization::handleSelectionChanged(SurfelInterface::Flag flag)
{
    if (flag == SurfelInterface::SELECTION_1)
    {
        releaseHierarchy();
    }
}

void Parameterization::releaseHierarchy()
{
    hierarchy.release();
}

// A hierarchy that exists is reused as it is, so a second run on the same selection skips both the
// levels and the equations. The overload below makes no such test and builds each time it is
// called.
bool Parameterization::buildHierarchy()
{
    if (hierarchy.isBuilt())
    {
        return true;
    }
    SelectionTool* tool = CoreTools::getInstance()->getSelectionTool();
    const QVector<SurfelInterface*>* selection =
        tool != nullptr ? tool->getSelection(SurfelInterface::SELECTION_1) : nullptr;
    return selection != nullptr && buildHierarchy(*selection);
}

bool Parameterization::buildHierarchy(const QVector<SurfelInterface*>& surfels)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<Vector3D> positions, normals;
    positions.reserve(static_cast<std::size_t>(surfels.size()));
    normals.reserve(static_cast<std::size_t>(surfels.size()));
    // Positions and normals are snapshots, filled in the order of the surfels, so that index i
    // means the same surfel in all three arrays handed to the hierarchy.
    for (SurfelInterface* surfel : surfels)
    {
        positions.push_back(surfel->getPosition());
        normals.push_back(surfel->getNormal());
    }
    // When this fails, the equations are not built and the run times stay untouched; prepare()
    // then reads the reason from getBuildFailure().
    if (!hierarchy.buildPointSets(positions.data(), normals.data(), surfels.data(),
                                  static_cast<unsigned int>(surfels.size()), numberOfLevels,
                                  clusterSize))
    {
        return false;
    }
    runTimes.hierarchy = millisecondsOf(timer);
    // The finished point sets count as a quarter of the build phase, 20 / 4 = 5 on the bar.
    // computeParameterization() moves it on to 20 once the markers are in.
    StatusBar::getInstance()->setProgress(builtProgress / 4);
    timer.restart();
    hierarchy.buildEquations();
    runTimes.equations = millisecondsOf(timer);
    qCDebug(unfolderLog,
            "Parameterization: buildHierarchy: %lld surfels, levels in %.0f ms, equations in "
            "%.0f ms",
            static_cast<long long>(surfels.size()), runTimes.hierarchy, runTimes.equations);
    return true;
}

// Marker i of the bitmap belongs to marker i of the surface. The loop ends at the shorter list, so
// a marker still waiting for its partner is ignored.
int Parameterization::fillFittingConstraints()
{
    MarkerManager* markers = MarkerManager::getInstance();
    const QList<Marker2D*>* bitmap = markers->getFittingConstraints2D();
    const QList<Marker3D*>* surface = markers->getFittingConstraints3D();
    std::vector<float> u, v;
    std::vector<int> indices;
    for (unsigned int i = 0; i < markers->getMinimumFittingConstraintListCount(); ++i)
    {
        // By the surfel itself rather than its position: a surfel sculpted since the hierarchy
        // was built is still found. The pointer is looked up before the surfel is read, since a
        // marker's surfel may have left the object.
        SurfelInterface* surfel = surface->at(i)->getSurfel();
        const int point = hierarchy.findFinestPoint(surfel);
        if (point < 0 || !surfel->testFlag(SurfelInterface::SELECTION_1))
        {
            qCDebug(unfolderLog,
                    "Parameterization: fillFittingConstraints: marker %u pins no point of the "
                    "hierarchy",
                    i + 1);
            continue;
        }
        // The three arrays grow together and only for accepted pairs: of pairs 0, 1 and 2 with 1
        // skipped, entries 0 and 1 hold pairs 0 and 2.
        u.push_back(bitmap->at(i)->getNormalX());
        v.push_back(bitmap->at(i)->getNormalY());
        indices.push_back(point);
    }
    hierarchy.setFittingConstraints(u.data(), v.data(), indices.data(),
                                    static_cast<int>(indices.size()));
    return hierarchy.getNofFittingConstraints();
}

// Solves without progress reports or painting. The constraints stay in the equations only for the
// length of the solve, so the caller has to have filled them beforehand with
// fillFittingConstraints().
int Parameterization::solve()
{
    hierarchy.enterFittingConstraints();
    const int iterations = hierarchy.solve(precision);
    hierarchy.removeFittingConstraints();
    return iterations;
}

ParameterizationLevel* Parameterization::getLevel(unsigned int h) const
{
    return hierarchy.getLevel(h);
}

Cluster* Parameterization::getCluster(unsigned int h) const
{
    return hierarchy.getCluster(h);
}

// Fits a linear map from tangent plane offsets to changes of u and v by least squares over the six
// neighbours. The result holds only in the frame returned with it, so t1 and t2 must travel
// together with the jacobian, as they do into splat().
bool Parameterization::estimateJacobian(unsigned int i, float* jacobian, Vector3D& t1, Vector3D& t2)
{
    if (!hierarchy.isBuilt())
    {
        return false;
    }
    // Level 0 is the coarsest, so the finest is the last. The subtraction is on an unsigned number
    // and would wrap for 0 levels, hence the isBuilt() test before it.
    const unsigned int finest = hierarchy.getNofLevels() - 1;
    const unsigned int m = hierarchy.getNofPoints(finest);
    NeighbourHood* neighbourHood = hierarchy.getNeighbourHood(finest);
    if (i >= m || m < jacobianNeighbours)
    {
        return false;
    }
    const Vector3D* positions = hierarchy.getPositions(finest);
    const Vector3D* normals = hierarchy.getNormals(finest);
    const float* u = hierarchy.getCoordinates(finest);
    // One array holds all u values followed by all v values: with m = 100, the v of point 3 is
    // element 103.
    const float* v = u + m;
    // The neighbourhood belongs to the hierarchy, and the count set here stays set, so a loop over
    // all points changes it once at most.
    if (neighbourHood->getNofNeighbours() != jacobianNeighbours)
    {
        neighbourHood->setNofNeighbours(jacobianNeighbours);
    }
    const Vector3D p = positions[i];
    neighbourHood->setSourcePoint(p);
    // The frame from the farthest of the six neighbours and that neighbour's normal.
    const unsigned int farthest = neighbourHood->getNeighbourPositionIndex(jacobianNeighbours - 1);
    const Vector3D n = normals[farthest];
    // t1 is perpendicular to the normal and to the edge towards the farthest neighbour; t2
    // completes the frame, perpendicular to both n and t1.
    t1 = Vector3D::crossProduct(positions[farthest] - p, n).normalized();
    t2 = Vector3D::crossProduct(n, t1).normalized();
    float sxx = 0, sxy = 0, syy = 0, sxu = 0, syu = 0, sxv = 0, syv = 0;
    // Starts at 1 because entry 0 is the point itself, whose offset is zero and would add nothing
    // to the sums.
    for (unsigned int k = 1; k < jacobianNeighbours; ++k)
    {
        const unsigned int neighbour = neighbourHood->getNeighbourPositionIndex(k);
        const Vector3D e = positions[neighbour] - p;
        const float x = Vector3D::dotProduct(e, t1);
        const float y = Vector3D::dotProduct(e, t2);
        const float du = u[neighbour] - u[i];
        const float dv = v[neighbour] - v[i];
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        sxu += x * du;
        syu += y * du;
        sxv += x * dv;
        syv += y * dv;
    }
    // Determinant of the 2 × 2 normal equations. It is 0 when the neighbours fall on one line of
    // the frame: with y = 0 for all six, syy and sxy are 0 and the slope along t2 is undetermined.
    // t1 and t2 have been overwritten by then, but the jacobian has not.
    const float d = sxx * syy - sxy * sxy;
    if (d == 0.0f)
    {
        return false;
    }
    // Cramer's rule, once for u and once for v. With sxx = 4, syy = 2, sxy = 0, sxu = 2 and syu =
    // 1, d is 8, du/dt1 = 2·2 / 8 = 0.5 and du/dt2 = 4·1 / 8 = 0.5.
    jacobian[0] = (syy * sxu - sxy * syu) / d;
    jacobian[1] = (sxx * syu - sxy * sxu) / d;
    jacobian[2] = (syy * sxv - sxy * syv) / d;
    jacobian[3] = (sxx * syv - sxy * sxv) / d;
    return true;
}

// Null without a chooser or without a selected brush; callers have to test for it.
const Brush* Parameterization::selectedBrush()
{
    BrushChooserTool* chooser = CoreResourceTools::getInstance()->getBrushChooserTool();
    return chooser != nullptr ? chooser->getSelectedBrush() : nullptr;
}

// Takes the constraints out first, so that a hierarchy kept for the next run does not carry those
// of the refused one. The constant result lets callers refuse and return in one statement.
bool Parameterization::refuse(const QString& message)
{
    hierarchy.removeFittingConstraints();
    qCDebug(unfolderLog) << "Parameterization: computeParameterization:" << message;
    StatusBar* status = StatusBar::getInstance();
    status->setProgress(100, true);
    status->showMessage(message, closingTimeout);
    return false;
}

bool Parameterization::prepare()
{
    if (numberOfLevels == 0)
    {
        return refuse(tr("The number of levels must be at least 1: nothing was computed."));
    }
    if (clusterSize == 0)
    {
        return refuse(tr("The cluster size must be at least 1: nothing was computed."));
    }
    if (hierarchy.isBuilt())
    {
        return true;
    }
    if (!buildHierarchy())
    {
        const ParameterizationHierarchy::BuildFailure& failure = hierarchy.getBuildFailure();
        // Levels count from 0, so this is the finest level, which holds the selection itself.
        // Fewer levels or smaller clusters would not help there, so the message names only the
        // number of surfels.
        if (failure.level + 1 == numberOfLevels)
        {
            return refuse(tr("Selection 1 has %L1 surfels, too few to unfold: it needs at least "
                             "%L2.")
                              .arg(failure.points)
                              .arg(failure.needed));
        }
        return refuse(tr("Selection 1 is too small for %1 levels with clusters of %2: level %3 "
                         "would hold %L4 points, fewer than the %L5 it needs. Use fewer levels "
                         "or smaller clusters.")
                          .arg(numberOfLevels)
                          .arg(clusterSize)
                          .arg(failure.level + 1)
                          .arg(failure.points)
                          .arg(failure.needed));
    }
    return true;
}

void Parameterization::showSolverProgress(unsigned int level, int iterations, double residual,
                                          float tolerance)
{
    const unsigned int levels = hierarchy.getNofLevels();
    // A report with 0 iterations opens a level; its residual is the start against which the
    // level's later reports are measured.
    if (iterations == 0)
    {
        startResidual = residual;
    }
    // How far the residual has come, on a log scale, from where it started to the tolerance.
    double share = 1.0;
    // Both residuals must lie above the tolerance, or the logarithms would give a division by zero
    // or a share without meaning; otherwise the level counts as done. From 1.0 towards 0.001, a
    // residual of 0.1 gives a share of 1/3.
    if (startResidual > tolerance && residual > tolerance && residual > 0.0)
    {
        share = std::clamp(std::log(startResidual / residual) / std::log(startResidual / tolerance),
                           0.0, 1.0);
    }
    StatusBar* status = StatusBar::getInstance();
    // Each level gets an equal part of the bar between 20 and 90. Level 1 of 4 with a share of 1/3
    // gives 20 + 70 · 1.333 / 4 = 43.3, cut to 43.
    status->setProgress(builtProgress + static_cast<int>((solvedProgress - builtProgress) *
                                                         (level + share) / std::max(levels, 1u)));
    status->showMessage(tr("Solving equations... level %1 of %2 (%L3 points): %L4 iterations, "
                           "residual %5, aiming at %6")
                            .arg(level + 1)
                            .arg(levels)
                            .arg(hierarchy.getNofPoints(level))
                            .arg(iterations)
                            .arg(residual, 0, 'g', 3)
                            .arg(static_cast<double>(tolerance), 0, 'g', 3),
                        -1);
}

// The constraints entered here stay in the equations until the end of the run, so the refusals on
// the way go through refuse(), which takes them out.
bool Parameterization::computeParameterization(bool resample)
{
    SelectionTool* tool = CoreTools::getInstance()->getSelectionTool();
    const QVector<SurfelInterface*>* selection =
        tool != nullptr ? tool->getSelection(SurfelInterface::SELECTION_1) : nullptr;
    if (selection == nullptr || selection->isEmpty())
    {
        return false;
    }
    // Cleared before prepare(), so that a run that reuses the hierarchy reports 0 for the phases
    // it skips.
    runTimes = RunTimes();
    StatusBar* status = StatusBar::getInstance();
    status->resetProgress();
    status->showMessage(tr("Initializing multi grid solver..."), -1);
    if (!prepare())
    {
        return false;
    }
    const unsigned int finest = hierarchy.getNofLevels() - 1;
    if (hierarchy.getLevel(finest)->getNofSmoothnessEquations() == 0)
    {
        return refuse(tr("The surfels of selection 1 lie on a line or on top of each other: "
                         "they have no surface to unfold."));
    }
    // Markers whose surfels left the object must not be read.
    StrayMarkers::drop(true);
    if (fillFittingConstraints() == 0)
    {
        return refuse(tr("No marker pair pins a surfel of selection 1: place the 3D markers on "
                         "the selection."));
    }
    // Needed also when the hierarchy was reused, since buildHierarchy() then never moved the bar.
    status->setProgress(builtProgress);

    status->showMessage(tr("Adding fitting constraints..."), -1);
    hierarchy.enterFittingConstraints();

    status->showMessage(tr("Solving equations..."), -1);
    hierarchy.setProgress(
        [this](unsigned int level, int iterations, double residual, float tolerance)
        { showSolverProgress(level, iterations, residual, tolerance); },
        progressInterval);
    hierarchy.solve(precision, &runTimes.iterations, &runTimes.levels);
    // The callback captures this object and writes to the status bar; without it a later call of
    // solve() runs silently.
    hierarchy.setProgress(nullptr, 0);
    const float* coordinates = hierarchy.getCoordinates(finest);
    const unsigned int m = hierarchy.getNofPoints(finest);
    // Checks u and v in one sweep, as they lie one after the other. A single infinite or NaN value
    // rejects the whole solution before any surfel is touched.
    if (!std::all_of(coordinates, coordinates + 2 * static_cast<std::size_t>(m),
                     [](float c) { return std::isfinite(c); }))
    {
        // The coarsest level would start the next run from the same values.
        refuse(tr("The surfels of selection 1 gave no texture coordinates (their neighbourhoods "
                  "lie on a line or on top of each other): nothing was painted."));
        releaseHierarchy();
        return false;
    }
    status->setProgress(solvedProgress);

    QElapsedTimer timer;
    timer.start();
    if (resample)
    {
        status->showMessage(tr("Resampling selection..."), -1);
        // Without a brush the test stops at its first half, so the run still counts as done and
        // changes nothing.
        if (selectedBrush() != nullptr && !resampleSelection())
        {
            // Its reason is in the status bar.
            status->setProgress(100, true);
            return false;
        }
    }
    else
    {
        status->showMessage(tr("Assigning texture to selection..."), -1);
        assignTexture();
    }
    // After painting the hierarchy is kept, and the next run can enter other markers into clean
    // equations.
    hierarchy.removeFittingConstraints();
    runTimes.painting = millisecondsOf(timer);
    status->setProgress(100, true);
    status->showMessage(tr("Parameterization done."), closingTimeout);
    return true;
}

bool Parameterization::assignTexture()
{
    const Brush* brush = selectedBrush();
    if (brush == nullptr || !hierarchy.isBuilt())
    {
        return false;
    }
    const unsigned int finest = hierarchy.getNofLevels() - 1;
    const unsigned int m = hierarchy.getNofPoints(finest);
    const float* u = hierarchy.getCoordinates(finest);
    const float* v = u + m;
    const float width = static_cast<float>(brush->getSize().width());
    const float height = static_cast<float>(brush->getSize().height());
    QVector<SurfelInterface*> surfels;
    QVector<MyGeomkit::textureCoordinate> coordinates;
    for (unsigned int i = 0; i < m; ++i)
    {
        if (inUnitSquare(u[i], v[i]))
        {
            surfels.append(hierarchy.getSurfel(i));
            // Scales to brush pixels: on a 256 × 128 brush, (0.5, 0.25) becomes (128, 32). Both
            // lists grow together, so coordinate k belongs to surfel k.
            coordinates.append({width * u[i], height * v[i]});
        }
    }
    Painter painter(brush);
    const SurfelInterface::PropertyDescriptor painted = painter.getChangedProperties(false);
    // Tested before the transaction is opened, so that nothing to paint leaves no step in the edit
    // history.
    if (surfels.isEmpty() || painted == 0)
    {
        qCDebug(unfolderLog, "Parameterization: assignTexture: nothing to paint on %lld surfels",
                static_cast<long long>(surfels.size()));
        return false;
    }
    EditTransaction transaction(tr("Paint Texture"));
    // Has to come before paint(), while the surfels still hold the values that an undo brings
    // back.
    transaction.aboutToChange(surfels, painted);
    painter.paint(surfels, static_cast<int>(surfels.size()), coordinates, 1.0f, nullptr, false);
    transaction.commit();
    return true;
}

bool Parameterization::resampleSelection()
{
    const Brush* brush = selectedBrush();
    Object* object = Scene::getInstance()->getActiveObject();
    SelectionTool* tool = CoreTools::getInstance()->getSelectionTool();
    if (brush == nullptr || object == nullptr || tool == nullptr || !hierarchy.isBuilt())
    {
        return false;
    }
    const unsigned int finest = hierarchy.getNofLevels() - 1;
    const unsigned int m = hierarchy.getNofPoints(finest);
    if (m < jacobianNeighbours)
    {
        return false;
    }
    EditTransaction transaction(tr("Resample Texture"));
    // The clearing must not release the hierarchy that is about to be resampled.
    disconnect(tool, &SelectionTool::selectionChanged, this,
               &Parameterization::handleSelectionChanged);
    // Cleared inside the transaction, so that the rollback below can restore the selection when no
    // grid comes out.
    tool->clearSelection(false, true);
    connect(tool, &SelectionTool::selectionChanged, this,
            &Parameterization::handleSelectionChanged);

    const QSize size = brush->getSize();
    GridResampler resampler(size.width(), size.height(), coverageThreshold);
    resampler.clear();
    const float* u = hierarchy.getCoordinates(finest);
    const float* v = u + m;
    QVector<SurfelInterface*> taken;
    for (unsigned int i = 0; i < m; ++i)
    {
        if (!inUnitSquare(u[i], v[i]))
        {
            continue;
        }
        float jacobian[4];
        Vector3D t1, t2;
        if (estimateJacobian(i, jacobian, t1, t2))
        {
            resampler.splat(hierarchy.getSurfel(i), u[i], v[i], jacobian, t1, t2);
        }
        // A surfel without a usable derivative adds nothing to the grid but is still replaced,
        // since it lies in the painted square. Surfels outside the square are not listed and stay
        // in the object.
        taken.append(hierarchy.getSurfel(i));
    }
    bool replaced = false;
    if (resampler.generate(brush, sculptScale))
    {
        QVector<SurfelInterface*> grid;
        // The resampler's grid has one entry per brush pixel, null where too little weight
        // arrived; the transaction gets only the real surfels.
        for (SurfelInterface* surfel : resampler.getGrid())
        {
            if (surfel != nullptr)
            {
                grid.append(surfel);
            }
        }
        transaction.surfelsAdded(object, grid.constData(), static_cast<int>(grid.size()));
        // The 3D markers name surfels that are about to go.
        StrayMarkers::drop(false);
        MarkerManager::getInstance()->removeAllFittingConstraints3D(true);
        // The old surfels go only after the grid exists, because its cells were made from them.
        transaction.removeSurfels(object, taken.constData(), static_cast<int>(taken.size()));
        replaced = true;
        qCDebug(unfolderLog,
                "Parameterization: resampleSelection: %lld surfels replaced by %d of a %d x %d "
                "grid",
                static_cast<long long>(taken.size()), resampler.getNofGeneratedSurfels(),
                size.width(), size.height());
    }
    else
    {
        // The selection comes back and the markers stay: the run changed nothing.
        transaction.rollback();
        StatusBar::getInstance()->showMessage(
            tr("No cell of the %1 x %2 brush was covered by the selection: the surface was left "
               "as it was.")
                .arg(size.width())
                .arg(size.height()),
            closingTimeout);
    }
    // The surfels it names may be gone.
    releaseHierarchy();
    transaction.commit();
    return replaced;
}
