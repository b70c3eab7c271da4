#include "NormalEstimator.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>

#include "PointSearch.h"
#include "ScanLog.h"

namespace NormalEstimator
{

namespace
{

// Points of the sample that decides the neighbour count.
const std::size_t samplePoints = 1000;
// The largest typical error of a fitted normal, in radians: the noise across the surface over
// the spread along it, shrinking with the square root of the neighbours.
const double largestSlopeError = 0.08;

// The spread of the point and its first count nearest others, about their centre. Positions are
// taken relative to the point, so that scans far off the origin keep their precision.
Eigen::Matrix3d spreadOf(const ScanPoints& points, std::size_t i, const std::vector<int>& nearest,
                         int count)
{
    const float* origin = points.point(i);
    Eigen::Vector3d sum = Eigen::Vector3d::Zero();
    Eigen::Matrix3d products = Eigen::Matrix3d::Zero();
    for (int j = 0; j < count; ++j)
    {
        const float* p =
            points.point(static_cast<std::size_t>(nearest[static_cast<std::size_t>(j)]));
        const Eigen::Vector3d d(static_cast<double>(p[ScanPoints::X]) - origin[ScanPoints::X],
                                static_cast<double>(p[ScanPoints::Y]) - origin[ScanPoints::Y],
                                static_cast<double>(p[ScanPoints::Z]) - origin[ScanPoints::Z]);
        sum += d;
        products += d * d.transpose();
    }
    // The point itself adds nothing to the sums: it lies at the origin of the offsets.
    const double total = count + 1;
    const Eigen::Vector3d centre = sum / total;
    return products / total - centre * centre.transpose();
}

Eigen::Vector3d across(const Eigen::Vector3d& direction)
{
    const Eigen::Vector3d axes[2] = {Eigen::Vector3d::UnitZ(), Eigen::Vector3d::UnitX()};
    for (const Eigen::Vector3d& axis : axes)
    {
        const Eigen::Vector3d normal = axis - axis.dot(direction) * direction;
        if (normal.norm() > 1e-3)
        {
            return normal.normalized();
        }
    }
    return Eigen::Vector3d::UnitZ();
}

} // namespace

int chooseNeighbourCount(const ScanPoints& points, const PointSearch& search)
{
    const std::size_t n = points.size();
    const std::size_t samples = std::min(n, samplePoints);
    std::vector<int> counts;
    for (int count = fewestNeighbours; count <= mostNeighbours; count *= 2)
    {
        counts.push_back(count);
    }
    std::vector<std::vector<double>> errors(counts.size());
    std::vector<int> nearest;
    for (std::size_t s = 0; s < samples; ++s)
    {
        const std::size_t i = s * n / samples;
        search.nearest(i, mostNeighbours, nearest);
        for (std::size_t c = 0; c < counts.size(); ++c)
        {
            if (counts[c] > static_cast<int>(nearest.size()))
            {
                break;
            }
            const Eigen::Vector3d spread =
                Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(
                    spreadOf(points, i, nearest, counts[c]), Eigen::EigenvaluesOnly)
                    .eigenvalues();
            errors[c].push_back(spread[1] > 0 ? std::sqrt(spread[0] / (spread[1] * counts[c]))
                                              : 0.0);
        }
    }
    for (std::size_t c = 0; c < counts.size(); ++c)
    {
        std::vector<double>& values = errors[c];
        if (values.empty())
        {
            break;
        }
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        const double median = values[values.size() / 2];
        qCDebug(scanLog,
                "NormalEstimator: chooseNeighbourCount: %d neighbours: median slope error %g",
                counts[c], median);
        if (median < largestSlopeError)
        {
            return counts[c];
        }
    }
    return counts.back();
}

void fit(ScanPoints& points, std::size_t i, const std::vector<int>& nearest, int count)
{
    count = std::min(count, static_cast<int>(nearest.size()));
    Eigen::Vector3d normal = Eigen::Vector3d::UnitZ();
    if (count > 0)
    {
        const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(
            spreadOf(points, i, nearest, count));
        const Eigen::Vector3d spread = solver.eigenvalues();
        // A neighbourhood on a line (up to the precision of float positions) has no direction
        // of least spread of its own.
        normal = spread[1] > 1e-6 * spread[2] ? Eigen::Vector3d(solver.eigenvectors().col(0))
                                              : across(solver.eigenvectors().col(2));
    }
    float* p = points.point(i);
    for (int c = 0; c < 3; ++c)
    {
        p[ScanPoints::NormalX + c] = static_cast<float>(normal[c]);
    }
}

} // namespace NormalEstimator
