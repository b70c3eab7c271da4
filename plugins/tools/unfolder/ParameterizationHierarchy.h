#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Vector3D.h"

class Cluster;
class NeighbourHood;
class ParameterizationLevel;
class SurfelInterface;

// The multigrid hierarchy of a parameterization: level L−1 holds the points to parameterize,
// each coarser level clusters the points of the finer one. A solve runs from the coarsest level
// up, every level starting from its parents' solution.
class ParameterizationHierarchy
{
public:
    // The fewest points a level may have: the smoothness equations look at a point and its
    // eight nearest neighbours.
    static constexpr unsigned int minimumLevelPoints = 9;

    ParameterizationHierarchy();
    ~ParameterizationHierarchy();
    ParameterizationHierarchy(const ParameterizationHierarchy&) = delete;
    ParameterizationHierarchy& operator=(const ParameterizationHierarchy&) = delete;

    // Why the last build failed: the level that came out too small (the finest when the points
    // given were too few), its points and the fewest it needed. Zero points needed: no failure,
    // or no level or cluster size at all.
    struct BuildFailure
    {
        unsigned int level = 0;
        unsigned int points = 0;
        unsigned int needed = 0;
    };

    // Builds the levels over copies of the finest points (surfels may be null; they are kept,
    // not owned). False, and nothing built, without a level or a cluster size, or when a level
    // would hold fewer than minimumLevelPoints points or fewer than the cluster size.
    bool build(const Vector3D* positions, const Vector3D* normals, SurfelInterface* const* surfels,
               unsigned int count, unsigned int levels, unsigned int clusterSize);
    // The two steps of build: the point sets of all levels with their neighbourhoods and
    // clusters, then every level's equations.
    bool buildPointSets(const Vector3D* positions, const Vector3D* normals,
                        SurfelInterface* const* surfels, unsigned int count, unsigned int levels,
                        unsigned int clusterSize);
    void buildEquations();
    const BuildFailure& getBuildFailure() const { return failure; }
    void release();
    bool isBuilt() const { return !levels.empty(); }

    unsigned int getNofLevels() const { return static_cast<unsigned int>(levels.size()); }
    unsigned int getClusterSize() const { return clusterSize; }
    // 0 is the coarsest level; null beyond the last.
    ParameterizationLevel* getLevel(unsigned int h) const;
    // The cluster that made level h−1 from level h; null for h = 0.
    Cluster* getCluster(unsigned int h) const;
    NeighbourHood* getNeighbourHood(unsigned int h) const;
    unsigned int getNofPoints(unsigned int h) const;
    const Vector3D* getPositions(unsigned int h) const;
    const Vector3D* getNormals(unsigned int h) const;
    // 2m floats: all u, then all v.
    float* getCoordinates(unsigned int h) const;
    SurfelInterface* getSurfel(unsigned int i) const;
    // The finest point that holds the surfel, or −1.
    int findFinestPoint(const SurfelInterface* surfel) const;

    // The constraints on finest points, handed to every coarser level through the parents.
    // Entered into the equations by enterFittingConstraints.
    void setFittingConstraints(const float* u, const float* v, const int* finestIndices, int count);
    int getNofFittingConstraints() const { return static_cast<int>(constraintU.size()); }
    const int* getFittingConstraintIndices(unsigned int h) const;
    void enterFittingConstraints();
    void removeFittingConstraints();

    // Solves level after level from the coarsest, each to precision·m_h/m_finest (the finest to
    // the precision itself), starting each finer level from its parents' (u, v). Returns the
    // iterations of all levels, and those and the time of each level when asked.
    int solve(float precision, std::vector<int>* levelIterations = nullptr,
              std::vector<double>* levelMilliseconds = nullptr);

    // Told, while solve() runs, the level being solved, its iterations so far, its residual
    // relative to its right-hand side and the tolerance it solves to: when the level starts,
    // every interval milliseconds and when it ends. Null for none.
    typedef std::function<void(unsigned int level, int iterations, double residual,
                               float tolerance)>
        Progress;
    void setProgress(Progress progress, int interval);

private:
    struct Level;
    std::vector<std::unique_ptr<Level>> levels;
    std::vector<SurfelInterface*> surfels;
    std::vector<float> constraintU;
    std::vector<float> constraintV;
    unsigned int clusterSize = 0;
    BuildFailure failure;
    Progress progress;
    int progressInterval = 0;
    // From surfel to finest point, made on first use.
    mutable std::unordered_map<const SurfelInterface*, int> finestPoints;
};
