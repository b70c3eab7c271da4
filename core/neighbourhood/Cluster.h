#pragma once

#include <vector>

#include "Vector3D.h"
#include "tessalycore_export.h"

class NeighbourHood;

// Coarsens a point set: every point joins a cluster of at least the minimum size, made of
// nearest neighbours. The clusters' mean positions and normals are the next coarser level of
// the multigrid hierarchy; the parent index of a point is the cluster it joined.
class TESSALYCORE_EXPORT Cluster
{
public:
    // Neither the neighbourhood (over the fine positions) nor the fine normals are owned.
    Cluster(NeighbourHood* neighbourHood, const Vector3D* normals, unsigned int minimumClusterSize);
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    void setNeighbourHood(NeighbourHood* neighbourHood) { this->neighbourHood = neighbourHood; }
    void setNormals(const Vector3D* normals) { this->normals = normals; }
    void setMinimumClusterSize(unsigned int size) { minimumClusterSize = size; }
    unsigned int getMinimumClusterSize() const { return minimumClusterSize; }

    // Clusters the fine points and hands out the coarse positions, normals and their number.
    // The arrays stay the cluster's: they are replaced by the next calculate and freed with the
    // cluster. Sets the neighbourhood's k to the minimum size. A minimum size of 0 counts as 1.
    void calculate(Vector3D** positions, Vector3D** normals, unsigned int* count);

    // The coarse index of fine point i; valid after calculate.
    unsigned int getParentPositionIndex(unsigned int i) const { return parents[i]; }
    unsigned int getNofFinePositions() const { return static_cast<unsigned int>(parents.size()); }
    // Members of coarse point c after calculate.
    unsigned int getMemberCount(unsigned int c) const { return members[c]; }

private:
    NeighbourHood* neighbourHood;
    const Vector3D* normals;
    unsigned int minimumClusterSize;
    std::vector<Vector3D> coarsePositions;
    std::vector<Vector3D> coarseNormals;
    std::vector<unsigned int> parents;
    std::vector<unsigned int> members;
};
