/*
 * Fills in the normals and radii a point cloud lacks. complete() merges duplicate points, builds a
 * kd-tree and then one neighbour graph. While the graph is built, a callback fits each point's
 * normal to the neighbours just found, and the finished graph serves both to orient the normals
 * and to set the radii. Merging has to come first, because the tree and the graph refer to points
 * by index. A cloud that already has both attributes is left untouched.
 */
#include "PointCloudCompleter.h"

#include <Eigen/Eigenvalues>
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <vector>

#include "NeighbourGraph.h"
#include "NormalEstimator.h"
#include "NormalOrienter.h"
#include "PointSearch.h"
#include "ScanProgress.h"

namespace
{

// The translation context is spelled out, as free functions have no tr() of their own.
QString text(const char* source)
{
    return QCoreApplication::translate("PointCloudCompleter", source);
}

double distance(const float* a, const float* b)
{
    double sum = 0;
    for (int c = ScanPoints::X; c <= ScanPoints::Z; ++c)
    {
        const double d = static_cast<double>(a[c]) - b[c];
        sum += d * d;
    }
    return std::sqrt(sum);
}

// Needs at least one point, or the infinite start values stay; setRadii() asks only for two or
// more.
double diagonalOf(const ScanPoints& points)
{
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        for (int c = 0; c < 3; ++c)
        {
            low[c] = std::min<double>(low[c], points.point(i)[ScanPoints::X + c]);
            high[c] = std::max<double>(high[c], points.point(i)[ScanPoints::X + c]);
        }
    }
    return std::sqrt((high[0] - low[0]) * (high[0] - low[0]) +
                     (high[1] - low[1]) * (high[1] - low[1]) +
                     (high[2] - low[2]) * (high[2] - low[2]));
}

// Whether all points lie on one line, up to the precision of float positions.
bool onALine(const ScanPoints& points)
{
    const std::size_t n = points.size();
    // Taking positions relative to one of the points keeps the products small for a cloud far from
    // the origin, where the subtraction below would lose its digits.
    const float* origin = points.point(0);
    Eigen::Vector3d sum = Eigen::Vector3d::Zero();
    Eigen::Matrix3d products = Eigen::Matrix3d::Zero();
    for (std::size_t i = 0; i < n; ++i)
    {
        const float* p = points.point(i);
        const Eigen::Vector3d d(static_cast<double>(p[ScanPoints::X]) - origin[ScanPoints::X],
                                static_cast<double>(p[ScanPoints::Y]) - origin[ScanPoints::Y],
                                static_cast<double>(p[ScanPoints::Z]) - origin[ScanPoints::Z]);
        sum += d;
        products += d * d.transpose();
    }
    const Eigen::Vector3d centre = sum / static_cast<double>(n);
    // Eigenvalues of the covariance matrix: the variances along the cloud's own axes, smallest
    // first.
    const Eigen::Vector3d spread =
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(
            products / static_cast<double>(n) - centre * centre.transpose(), Eigen::EigenvaluesOnly)
            .eigenvalues();
    // Compares the middle variance with the largest. As variances are squares, 1e-6 means a width
    // of a thousandth of the length.
    return spread[1] <= 1e-6 * spread[2];
}

// The distance of each point's radiusNeighbour-th neighbour. A cloud too small or too thin for
// that (a few points, or all on a line) shows dots: half the median spacing, so that its splats
// touch at most, and at most a tenth of its bounding box, since the view frames the points
// only; a single point keeps a splat of one unit.
void setRadii(ScanPoints& points, const NeighbourGraph& graph)
{
    const std::size_t n = points.size();
    const int k = PointCloudCompleter::radiusNeighbour;
    // With k = 6 a point needs six others, so clouds of up to six points are degenerate. The size
    // test comes first and keeps an empty cloud from onALine(), which reads point 0.
    const bool degenerate = n <= static_cast<std::size_t>(k) || onALine(points);
    float fallback = 1.0f;
    if (degenerate && n > 1)
    {
        std::vector<double> spacings(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            spacings[i] = distance(points.point(i),
                                   points.point(static_cast<std::size_t>(graph.neighbours(i)[0])));
        }
        // Only the middle element has to be in its place, so a full sort is not needed.
        std::nth_element(spacings.begin(), spacings.begin() + static_cast<std::ptrdiff_t>(n / 2),
                         spacings.end());
        // Seven points in a row, 1 apart, give min(0.5, 0.6) = 0.5; two points 1 apart give
        // min(0.5, 0.1) = 0.1.
        fallback = static_cast<float>(std::min(0.5 * spacings[n / 2], 0.1 * diagonalOf(points)));
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        // Neighbours are listed nearest first, so index k - 1 = 5 is the sixth.
        points.point(i)[ScanPoints::Radius] =
            degenerate ? fallback
                       : static_cast<float>(distance(
                             points.point(i),
                             points.point(static_cast<std::size_t>(graph.neighbours(i)[k - 1]))));
    }
    points.fields |= ScanPoints::bit(ScanPoints::Radius);
}

} // namespace

// After a false return the points may be merged and only partly completed, so the caller has to
// discard them.
bool PointCloudCompleter::complete(ScanPoints& points, int from, std::size_t* merged,
                                   const FileReadControl* control)
{
    *merged = 0;
    const bool needNormals = !points.hasNormals();
    const bool needRadii = !points.has(ScanPoints::Radius);
    if (!needNormals && !needRadii)
    {
        return true;
    }
    *merged = points.mergeDuplicates();
    // Fitting normals takes two thirds of the remaining progress: from 40 this gives 40 + 100 / 3
    // = 73, and orienting runs from 73 to 90. Without normals to fit, the search takes the whole
    // range.
    const int orientFrom = needNormals ? from + 2 * (90 - from) / 3 : 90;
    const ScanProgress searching(text(needNormals ? "Estimating normals" : "Finding neighbours"),
                                 from, orientFrom, control);
    const PointSearch search(points);
    if (!search.isValid())
    {
        return false;
    }
    const int normalNeighbours =
        needNormals ? NormalEstimator::chooseNeighbourCount(points, search) : 0;
    NeighbourGraph graph;
    NeighbourGraph::Visit fitNormal;
    if (needNormals)
    {
        fitNormal = [&points, normalNeighbours](std::size_t i, const std::vector<int>& nearest)
        { NormalEstimator::fit(points, i, nearest, normalNeighbours); };
    }
    graph.build(search, graphNeighbours, normalNeighbours, fitNormal, searching);
    if (searching.isCancelled())
    {
        return false;
    }
    if (needNormals)
    {
        // Set only after the cancel check, as a build that was stopped may leave points without a
        // fitted normal.
        points.fields |= ScanPoints::normalBits;
        const ScanProgress orienting(text("Orienting normals"), orientFrom, 90, control);
        NormalOrienter::orient(points, graph, orienting);
        if (orienting.isCancelled())
        {
            return false;
        }
    }
    if (needRadii)
    {
        setRadii(points, graph);
    }
    return true;
}
