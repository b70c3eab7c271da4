#include "PointCloudCompleter.h"

#include <QCoreApplication>
#include <cmath>
#include <exception>
#include <open3d/geometry/PointCloud.h>

#include "NeighbourGraph.h"
#include "NormalOrienter.h"
#include "ScanLog.h"
#include "ScanProgress.h"

namespace
{

QString text(const char* source)
{
    return QCoreApplication::translate("PointCloudCompleter", source);
}

bool estimateNormals(ScanPoints& points)
{
    const std::size_t n = points.size();
    try
    {
        open3d::geometry::PointCloud cloud;
        cloud.points_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const float* p = points.point(i);
            cloud.points_[i] =
                Eigen::Vector3d(p[ScanPoints::X], p[ScanPoints::Y], p[ScanPoints::Z]);
        }
        cloud.EstimateNormals(
            open3d::geometry::KDTreeSearchParamKNN(PointCloudCompleter::normalNeighbours), false);
        if (cloud.normals_.size() != n)
        {
            return false;
        }
        for (std::size_t i = 0; i < n; ++i)
        {
            float* p = points.point(i);
            for (int c = 0; c < 3; ++c)
            {
                p[ScanPoints::NormalX + c] = static_cast<float>(cloud.normals_[i][c]);
            }
        }
    }
    catch (const std::exception& error)
    {
        qCDebug(scanLog) << "PointCloudCompleter: estimateNormals:" << error.what();
        return false;
    }
    points.fields |= ScanPoints::normalBits;
    return true;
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

void setRadii(ScanPoints& points, const NeighbourGraph& graph)
{
    const std::size_t n = points.size();
    double sum = 0;
    std::size_t positive = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        // The farthest of the first radiusNeighbour neighbours there are.
        const int* neighbours = graph.neighbours(i);
        double radius = 0;
        for (int j = 0; j < PointCloudCompleter::radiusNeighbour && j < graph.getK(); ++j)
        {
            if (neighbours[j] >= 0)
            {
                radius = distance(points.point(i),
                                  points.point(static_cast<std::size_t>(neighbours[j])));
            }
        }
        points.point(i)[ScanPoints::Radius] = static_cast<float>(radius);
        if (radius > 0)
        {
            sum += radius;
            ++positive;
        }
    }
    // Points on top of each other, or a cloud of one point, still get a visible splat.
    const float fallback =
        positive > 0 ? static_cast<float>(sum / static_cast<double>(positive)) : 1.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        float& radius = points.point(i)[ScanPoints::Radius];
        if (!(radius > 0))
        {
            radius = fallback;
        }
    }
    points.fields |= ScanPoints::bit(ScanPoints::Radius);
}

} // namespace

bool PointCloudCompleter::complete(ScanPoints& points, int from)
{
    const bool needNormals = !points.hasNormals();
    const bool needRadii = !points.has(ScanPoints::Radius);
    if (!needNormals && !needRadii)
    {
        return true;
    }
    const int graphFrom = needNormals ? from + (90 - from) / 3 : from;
    const int orientFrom = needNormals ? from + 2 * (90 - from) / 3 : 90;
    if (needNormals)
    {
        ScanProgress progress(text("Estimating normals"), from, graphFrom);
        if (!estimateNormals(points))
        {
            return false;
        }
        progress.set(1.0);
    }
    NeighbourGraph graph;
    if (!graph.build(points, graphNeighbours,
                     ScanProgress(text("Finding neighbours"), graphFrom, orientFrom)))
    {
        return false;
    }
    if (needNormals)
    {
        NormalOrienter::orient(points, graph,
                               ScanProgress(text("Orienting normals"), orientFrom, 90));
    }
    if (needRadii)
    {
        setRadii(points, graph);
    }
    return true;
}
