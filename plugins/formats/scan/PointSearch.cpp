/*
 * Copies the positions into a matrix with one column per point, so that column i is point i of the
 * cloud, and answers neighbour queries by index through a kd-tree.
 */
#include "PointSearch.h"

#include <exception>
#include <open3d/geometry/KDTreeFlann.h>

#include "ScanLog.h"

PointSearch::PointSearch(const ScanPoints& points)
    : data(3, static_cast<Eigen::Index>(points.size()))
{
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const float* p = points.point(i);
        data.col(static_cast<Eigen::Index>(i)) << p[ScanPoints::X], p[ScanPoints::Y],
            p[ScanPoints::Z];
    }
    try
    {
        tree = std::make_unique<open3d::geometry::KDTreeFlann>(data);
    }
    catch (const std::exception& error)
    {
        qCDebug(scanLog) << "PointSearch: PointSearch:" << error.what();
        // A null tree is what isValid() reports as failure; nearest() must not be called then.
        tree.reset();
    }
}

PointSearch::~PointSearch() = default;

void PointSearch::nearest(std::size_t i, int count, std::vector<int>& found) const
{
    std::vector<int> indices;
    std::vector<double> distances;
    found.clear();
    if (count <= 0 || size() < 2)
    {
        return;
    }
    const Eigen::Vector3d query = data.col(static_cast<Eigen::Index>(i));
    // One more than asked for, since the point itself is at distance 0 from the query.
    tree->SearchKNN(query, count + 1, indices, distances);
    for (const int j : indices)
    {
        // Should i not be among the results, the size test drops the extra, farthest one.
        if (j != static_cast<int>(i) && static_cast<int>(found.size()) < count)
        {
            found.push_back(j);
        }
    }
}
