#include "NeighbourGraph.h"

#include <Eigen/Core>
#include <exception>
#include <open3d/geometry/KDTreeFlann.h>

#include "ParallelFor.h"
#include "ScanLog.h"

bool NeighbourGraph::build(const ScanPoints& points, int neighbourCount,
                           const ScanProgress& progress)
{
    const std::size_t n = points.size();
    k = neighbourCount;
    indices.assign(n * static_cast<std::size_t>(k), -1);
    if (n < 2)
    {
        return true;
    }
    try
    {
        Eigen::MatrixXd data(3, static_cast<Eigen::Index>(n));
        for (std::size_t i = 0; i < n; ++i)
        {
            const float* p = points.point(i);
            data.col(static_cast<Eigen::Index>(i)) << p[ScanPoints::X], p[ScanPoints::Y],
                p[ScanPoints::Z];
        }
        const open3d::geometry::KDTreeFlann tree(data);
        parallelFor(
            n,
            [&](std::size_t i)
            {
                std::vector<int> found;
                std::vector<double> distances;
                const Eigen::Vector3d query = data.col(static_cast<Eigen::Index>(i));
                tree.SearchKNN(query, k + 1, found, distances);
                int* out = indices.data() + i * static_cast<std::size_t>(k);
                int stored = 0;
                for (int j : found)
                {
                    if (j != static_cast<int>(i) && stored < k)
                    {
                        out[stored++] = j;
                    }
                }
            },
            progress);
    }
    catch (const std::exception& error)
    {
        qCDebug(scanLog) << "NeighbourGraph: build:" << error.what();
        indices.clear();
        return false;
    }
    return true;
}
