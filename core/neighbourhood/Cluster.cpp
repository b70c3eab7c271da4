/*
 * Groups points into clusters of near neighbours and gives each cluster a mean position and a
 * normalized summed normal. A first pass in index order founds clusters from rows of untaken
 * points and postpones the others; a second adds the postponed points to existing clusters; the
 * last turns sums into results. The output pointers lead into vectors the object keeps, so the
 * next calculate overwrites what they show.
 */
#include "Cluster.h"

#include <algorithm>

#include "NeighbourHood.h"

namespace
{

enum Status : unsigned char
{
    FREE = 0,
    TAKEN = 1,
    POSTPONED = 2
};

} // namespace

Cluster::Cluster(NeighbourHood* neighbourHood, const Vector3D* normals,
                 unsigned int minimumClusterSize)
    : neighbourHood(neighbourHood), normals(normals), minimumClusterSize(minimumClusterSize)
{
}

void Cluster::calculate(Vector3D** positions, Vector3D** normals, unsigned int* count)
{
    const unsigned int n = neighbourHood->getNofPositions();
    const Vector3D* finePositions = neighbourHood->getPositions();
    // Changes the setting of the shared neighbourHood and does not put it back. The count is read
    // back below, and that value sets the row width.
    neighbourHood->setNofNeighbours(std::max(1u, minimumClusterSize));
    // Every point's nearest points at once, on all cores; the clustering below reads them in
    // index order as if it had asked one point at a time.
    const unsigned int s = neighbourHood->getNofNeighbours();
    // Row i starts at i * s. The product is widened first because 100 million points with 50
    // neighbours each would overflow 32 bits.
    std::vector<unsigned int> nearest(static_cast<std::size_t>(n) * s);
    neighbourHood->getNeighboursOfAllPositions(s, nearest.data());

    std::vector<unsigned char> status(n, FREE);
    parents.assign(n, 0);
    coarsePositions.clear();
    coarseNormals.clear();
    members.clear();
    for (unsigned int i = 0; i < n; ++i)
    {
        if (status[i] == TAKEN)
        {
            continue;
        }
        const unsigned int* row = nearest.data() + static_cast<std::size_t>(i) * s;
        if (std::any_of(row, row + s, [&](unsigned int j) { return status[j] == TAKEN; }))
        {
            // Not final: if a later point's row holds this one and no taken point, that point's
            // cluster takes it, and the second pass then skips it.
            status[i] = POSTPONED;
            continue;
        }
        const unsigned int cluster = static_cast<unsigned int>(coarsePositions.size());
        Vector3D position, normal;
        for (unsigned int m = 0; m < s; ++m)
        {
            const unsigned int j = row[m];
            status[j] = TAKEN;
            parents[j] = cluster;
            position += finePositions[j];
            // The parameter normals is the output, so the input normals need this->.
            normal += this->normals[j];
        }
        coarsePositions.push_back(position);
        coarseNormals.push_back(normal);
        members.push_back(s);
    }
    // A postponed point joins the cluster of its nearest taken neighbour; it stays postponed,
    // so no later point joins through it.
    for (unsigned int i = 0; i < n; ++i)
    {
        if (status[i] != POSTPONED)
        {
            continue;
        }
        const unsigned int* row = nearest.data() + static_cast<std::size_t>(i) * s;
        // Always finds one: the point was postponed because its row held a taken point, and taken
        // points stay taken.
        const unsigned int* taken =
            std::find_if(row, row + s, [&](unsigned int j) { return status[j] == TAKEN; });
        const unsigned int cluster = parents[*taken];
        parents[i] = cluster;
        coarsePositions[cluster] += finePositions[i];
        coarseNormals[cluster] += this->normals[i];
        ++members[cluster];
    }
    for (std::size_t c = 0; c < coarsePositions.size(); ++c)
    {
        // The position was a sum until now. With s = 4 and two points joined later, members is 6
        // and the sum is divided by 6.
        coarsePositions[c] = coarsePositions[c] / static_cast<float>(members[c]);
        coarseNormals[c].normalize();
    }
    *positions = coarsePositions.data();
    *normals = coarseNormals.data();
    *count = static_cast<unsigned int>(coarsePositions.size());
}
