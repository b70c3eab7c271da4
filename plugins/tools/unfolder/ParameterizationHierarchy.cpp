/*
 * Prepares and solves a least-squares parameterization on a stack of ever coarser point sets.
 * Point sets are made from the finest level down, each by clustering the one above it, and the
 * equations follow once all sets exist. Constraints are given on finest points, carried down
 * through the cluster parents, and count after they have been entered into the equations. Solving
 * runs the other way, from index 0 to the last level, copying each result to the finer points as
 * their start. The order of calls is therefore build, set constraints, enter constraints, solve.
 */
#include "ParameterizationHierarchy.h"

#include <QElapsedTimer>
#include <algorithm>

#include "ParameterizationLevel.h"
#include "UnfolderLog.h"
#include "neighbourhood/Cluster.h"
#include "neighbourhood/NeighbourHood.h"

// Members are destroyed in reverse order, so the equations go before the coordinates and the
// neighbourhood they point to, and the cluster before the neighbourhood it was made from. Keep
// that order when adding members.
struct ParameterizationHierarchy::Level
{
    // The finest level's own copies; a coarser level's arrays belong to the cluster of the
    // level above it.
    std::vector<Vector3D> ownPositions;
    std::vector<Vector3D> ownNormals;
    // Points into ownPositions on the finest level and into the finer level's cluster on the
    // others, so it is valid as long as that owner lives.
    const Vector3D* positions = nullptr;
    const Vector3D* normals = nullptr;
    unsigned int count = 0;
    std::unique_ptr<NeighbourHood> neighbourHood;
    // Made the next coarser level from this one.
    std::unique_ptr<Cluster> cluster;
    // All u, then all v. The equations hold a raw pointer to this storage, so it must not be
    // resized after buildEquations.
    std::vector<float> coordinates;
    std::unique_ptr<ParameterizationLevel> equations;
    // One point of this level for each accepted constraint, in the order of constraintU and
    // constraintV.
    std::vector<int> constraintIndices;
};

// Defined here, like the destructor, because the unique_ptrs in levels need the complete Level
// type.
ParameterizationHierarchy::ParameterizationHierarchy() = default;

ParameterizationHierarchy::~ParameterizationHierarchy()
{
    // Called explicitly because destroying the vector by itself would not promise the
    // coarse-to-fine order.
    release();
}

bool ParameterizationHierarchy::build(const Vector3D* positions, const Vector3D* normals,
                                      SurfelInterface* const* surfels, unsigned int count,
                                      unsigned int levels, unsigned int clusterSize)
{
    // Equations are formed after all levels have proved large enough, so a failed build spends no
    // work on them.
    if (!buildPointSets(positions, normals, surfels, count, levels, clusterSize))
    {
        return false;
    }
    buildEquations();
    return true;
}

bool ParameterizationHierarchy::buildPointSets(const Vector3D* positions, const Vector3D* normals,
                                               SurfelInterface* const* surfels, unsigned int count,
                                               unsigned int levelCount, unsigned int clusterSize)
{
    // The old levels are freed before the arguments are read, so positions and normals must not
    // point into this hierarchy.
    release();
    failure = BuildFailure();
    // A cluster size of 4 still needs 9 points, while one of 20 needs 20.
    const unsigned int fewest = std::max(minimumLevelPoints, clusterSize);
    // The test for a positive levelCount also keeps levelCount - 1 from wrapping round. Null
    // positions or normals with enough points leave the failure at its zeros.
    if (levelCount > 0 && clusterSize > 0 && count < fewest)
    {
        failure = {levelCount - 1, count, fewest};
    }
    if (levelCount == 0 || clusterSize == 0 || positions == nullptr || normals == nullptr ||
        count < fewest)
    {
        qCDebug(unfolderLog,
                "ParameterizationHierarchy: build: %u points cannot make %u levels of clusters "
                "of %u",
                count, levelCount, clusterSize);
        return false;
    }
    this->clusterSize = clusterSize;
    // Without surfels the list still has one null entry per point, so getSurfel answers null for
    // them.
    this->surfels.assign(count, nullptr);
    if (surfels != nullptr)
    {
        std::copy(surfels, surfels + count, this->surfels.begin());
    }
    // All entries start as null and are filled from the back, so release can run at any stage of a
    // failed build.
    levels.resize(levelCount);
    auto finest = std::make_unique<Level>();
    finest->ownPositions.assign(positions, positions + count);
    finest->ownNormals.assign(normals, normals + count);
    finest->positions = finest->ownPositions.data();
    finest->normals = finest->ownNormals.data();
    finest->count = count;
    levels.back() = std::move(finest);
    // An unsigned h is never below 0, so the loop ends by the break. For three levels h runs 2, 1,
    // 0; the coarsest gets a neighbourhood but no cluster.
    for (unsigned int h = levelCount - 1;; --h)
    {
        Level& level = *levels[h];
        level.neighbourHood = std::make_unique<NeighbourHood>(level.positions, level.count);
        if (h == 0)
        {
            break;
        }
        level.cluster =
            std::make_unique<Cluster>(level.neighbourHood.get(), level.normals, clusterSize);
        auto coarse = std::make_unique<Level>();
        Vector3D* coarsePositions = nullptr;
        Vector3D* coarseNormals = nullptr;
        level.cluster->calculate(&coarsePositions, &coarseNormals, &coarse->count);
        coarse->positions = coarsePositions;
        coarse->normals = coarseNormals;
        // If level 0 came out with 6 points at a cluster size of 4, then 6 < 9 gives up the whole
        // hierarchy and records level 0, 6 points, 9 needed.
        if (coarse->count < fewest)
        {
            qCDebug(unfolderLog,
                    "ParameterizationHierarchy: build: level %u would hold only %u points", h - 1,
                    coarse->count);
            const BuildFailure tooSmall{h - 1, coarse->count, fewest};
            release();
            failure = tooSmall;
            return false;
        }
        levels[h - 1] = std::move(coarse);
    }
    for (const std::unique_ptr<Level>& level : levels)
    {
        // A new hierarchy starts the coarsest level from zero.
        level->coordinates.assign(2 * static_cast<std::size_t>(level->count), 0.0f);
    }
    return true;
}

void ParameterizationHierarchy::buildEquations()
{
    for (const std::unique_ptr<Level>& level : levels)
    {
        // Constructing a level already enters its smoothness equations. Calling this again
        // replaces the equations and with them any entered constraints, which then have to be
        // entered anew.
        level->equations = std::make_unique<ParameterizationLevel>(
            level->neighbourHood.get(), level->normals, level->coordinates.data());
    }
}

// Leaves the failure record alone, so it can be read after a failed build, and keeps the progress
// callback for the next hierarchy.
void ParameterizationHierarchy::release()
{
    // Coarse levels first: their points belong to the clusters of the finer ones.
    for (std::unique_ptr<Level>& level : levels)
    {
        level.reset();
    }
    levels.clear();
    surfels.clear();
    // The map belongs to the old surfels; emptied, it is made again at the next lookup.
    finestPoints.clear();
    constraintU.clear();
    constraintV.clear();
    clusterSize = 0;
}

ParameterizationLevel* ParameterizationHierarchy::getLevel(unsigned int h) const
{
    // Also null between buildPointSets and buildEquations.
    return h < levels.size() ? levels[h]->equations.get() : nullptr;
}

Cluster* ParameterizationHierarchy::getCluster(unsigned int h) const
{
    return h < levels.size() ? levels[h]->cluster.get() : nullptr;
}

NeighbourHood* ParameterizationHierarchy::getNeighbourHood(unsigned int h) const
{
    return h < levels.size() ? levels[h]->neighbourHood.get() : nullptr;
}

unsigned int ParameterizationHierarchy::getNofPoints(unsigned int h) const
{
    return h < levels.size() ? levels[h]->count : 0;
}

const Vector3D* ParameterizationHierarchy::getPositions(unsigned int h) const
{
    return h < levels.size() ? levels[h]->positions : nullptr;
}

const Vector3D* ParameterizationHierarchy::getNormals(unsigned int h) const
{
    return h < levels.size() ? levels[h]->normals : nullptr;
}

float* ParameterizationHierarchy::getCoordinates(unsigned int h) const
{
    return h < levels.size() ? levels[h]->coordinates.data() : nullptr;
}

SurfelInterface* ParameterizationHierarchy::getSurfel(unsigned int i) const
{
    return i < surfels.size() ? surfels[i] : nullptr;
}

int ParameterizationHierarchy::findFinestPoint(const SurfelInterface* surfel) const
{
    // Without this test a null surfel would match the first point that has none.
    if (surfel == nullptr)
    {
        return -1;
    }
    if (finestPoints.empty())
    {
        finestPoints.reserve(surfels.size());
        for (std::size_t i = 0; i < surfels.size(); ++i)
        {
            // emplace keeps the first entry, so a surfel held by points 3 and 7 is found at 3.
            finestPoints.emplace(surfels[i], static_cast<int>(i));
        }
    }
    const auto found = finestPoints.find(surfel);
    return found != finestPoints.end() ? found->second : -1;
}

void ParameterizationHierarchy::setFittingConstraints(const float* u, const float* v,
                                                      const int* finestIndices, int count)
{
    // Each level subtracts the constraints it stored itself. The new ones have no effect until
    // enterFittingConstraints.
    removeFittingConstraints();
    constraintU.clear();
    constraintV.clear();
    for (const std::unique_ptr<Level>& level : levels)
    {
        level->constraintIndices.clear();
    }
    if (levels.empty())
    {
        return;
    }
    const unsigned int finest = getNofLevels() - 1;
    for (int c = 0; c < count; ++c)
    {
        // A bad index drops its constraint from the values and from all levels alike, so the lists
        // keep equal lengths.
        if (finestIndices[c] < 0 || finestIndices[c] >= static_cast<int>(levels[finest]->count))
        {
            qCDebug(unfolderLog,
                    "ParameterizationHierarchy: setFittingConstraints: no finest point %d",
                    finestIndices[c]);
            continue;
        }
        constraintU.push_back(u[c]);
        constraintV.push_back(v[c]);
        int index = finestIndices[c];
        // Climbs from child to parent: finest point 57 with parent 12, whose parent is 3, puts 57,
        // 12 and 3 into the lists of levels 2, 1 and 0. Constraints that meet in one parent stay
        // separate entries.
        for (unsigned int h = finest;; --h)
        {
            levels[h]->constraintIndices.push_back(index);
            if (h == 0)
            {
                break;
            }
            index = static_cast<int>(
                levels[h]->cluster->getParentPositionIndex(static_cast<unsigned int>(index)));
        }
    }
}

const int* ParameterizationHierarchy::getFittingConstraintIndices(unsigned int h) const
{
    // Holds getNofFittingConstraints entries, valid until the constraints are set again or the
    // hierarchy is released.
    return h < levels.size() ? levels[h]->constraintIndices.data() : nullptr;
}

void ParameterizationHierarchy::enterFittingConstraints()
{
    for (const std::unique_ptr<Level>& level : levels)
    {
        if (level->equations)
        {
            // The level first takes out what it had entered before, so a second call does not
            // count the constraints twice.
            level->equations->addFittingConstraints(constraintU.data(), constraintV.data(),
                                                    level->constraintIndices.data(),
                                                    static_cast<int>(constraintU.size()));
        }
    }
}

// The values and indices stay stored here, so enterFittingConstraints can put the same constraints
// back.
void ParameterizationHierarchy::removeFittingConstraints()
{
    for (const std::unique_ptr<Level>& level : levels)
    {
        if (level->equations)
        {
            level->equations->removeFittingConstraints();
        }
    }
}

void ParameterizationHierarchy::setProgress(Progress newProgress, int interval)
{
    progress = std::move(newProgress);
    progressInterval = interval;
}

int ParameterizationHierarchy::solve(float precision, std::vector<int>* levelIterations,
                                     std::vector<double>* levelMilliseconds)
{
    int iterations = 0;
    if (levelIterations != nullptr)
    {
        levelIterations->assign(levels.size(), 0);
    }
    if (levelMilliseconds != nullptr)
    {
        levelMilliseconds->assign(levels.size(), 0.0);
    }
    // Without levels this wraps to the largest unsigned value, but the loop's first test then
    // fails before it is used.
    const unsigned int finest = getNofLevels() - 1;
    for (unsigned int h = 0; h < levels.size() && levels[h]->equations; ++h)
    {
        Level& level = *levels[h];
        // A coarser level is solved more tightly: at precision 0.001, a level of 250 points under
        // a finest one of 1000 gets 0.001 * 250 / 1000 = 0.00025. Multiplying by the float first
        // avoids an integer division.
        const float tolerance =
            h == finest ? precision : precision * level.count / levels[finest]->count;
        level.equations->setTolerance(tolerance);
        SparseLeastSquares* solver = level.equations->getSparseLeastSquares();
        if (progress)
        {
            solver->setProgress([&](int iterations, double residual)
                                { progress(h, iterations, residual, tolerance); },
                                progressInterval);
        }
        // Times the solver alone, without the copying to the finer level.
        QElapsedTimer timer;
        timer.start();
        const int levelIteration = level.equations->solve();
        // The callback refers to locals of this pass, so the solver must let go of it before they
        // end.
        solver->setProgress(nullptr, 0);
        if (levelMilliseconds != nullptr)
        {
            (*levelMilliseconds)[h] = static_cast<double>(timer.nsecsElapsed()) * 1e-6;
        }
        iterations += levelIteration;
        if (levelIterations != nullptr)
        {
            (*levelIterations)[h] = levelIteration;
        }
        if (h == finest)
        {
            break;
        }
        // Piecewise-constant prolongation: every finer point starts from its parent's (u, v).
        Level& finer = *levels[h + 1];
        // The v half starts at each level's own count. With 25 coarse and 100 finer points, point
        // 40 with parent 7 takes u from 7 into 40 and v from 32 into 140.
        for (unsigned int i = 0; i < finer.count; ++i)
        {
            const unsigned int parent = finer.cluster->getParentPositionIndex(i);
            finer.coordinates[i] = level.coordinates[parent];
            finer.coordinates[i + finer.count] = level.coordinates[parent + level.count];
        }
    }
    return iterations;
}
