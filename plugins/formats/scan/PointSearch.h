#pragma once

#include <Eigen/Core>
#include <cstddef>
#include <memory>
#include <vector>

#include "ScanPoints.h"

namespace open3d::geometry
{
class KDTreeFlann;
}

// The nearest points of a cloud, found with the library's kd-tree over their positions. Built
// once and asked from every thread.
class PointSearch
{
public:
    // The points must lie at distinct places (ScanPoints::mergeDuplicates): many points at one
    // place make every search there slow. False from isValid() when the library failed.
    explicit PointSearch(const ScanPoints& points);
    ~PointSearch();

    bool isValid() const { return tree != nullptr; }
    std::size_t size() const { return static_cast<std::size_t>(data.cols()); }
    // The count points nearest to point i, without i itself, nearest first; fewer where the
    // cloud is smaller.
    void nearest(std::size_t i, int count, std::vector<int>& found) const;

private:
    Eigen::MatrixXd data;
    std::unique_ptr<open3d::geometry::KDTreeFlann> tree;
};
