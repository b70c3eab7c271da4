#include "MeshSampler.h"

#include <QCoreApplication>
#include <cmath>
#include <exception>
#include <memory>
#include <open3d/geometry/PointCloud.h>
#include <open3d/geometry/TriangleMesh.h>
#include <open3d/utility/Random.h>

#include "ScanLog.h"
#include "ScanProgress.h"
#include "plugins/FileReadControl.h"

namespace
{

bool isFinite(const Eigen::Vector3d& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Faces whose corners the file does not hold, or that lie at infinity, are left out; the
// library would read beyond its vertices. Returns how many.
std::size_t keepSoundTriangles(open3d::geometry::TriangleMesh& mesh)
{
    const int vertices = static_cast<int>(mesh.vertices_.size());
    std::size_t kept = 0;
    for (std::size_t t = 0; t < mesh.triangles_.size(); ++t)
    {
        const Eigen::Vector3i& triangle = mesh.triangles_[t];
        bool sound = true;
        for (int c = 0; c < 3; ++c)
        {
            sound = sound && triangle[c] >= 0 && triangle[c] < vertices &&
                    isFinite(mesh.vertices_[static_cast<std::size_t>(triangle[c])]);
        }
        if (sound)
        {
            mesh.triangles_[kept++] = triangle;
        }
    }
    const std::size_t leftOut = mesh.triangles_.size() - kept;
    mesh.triangles_.resize(kept);
    // Normals and texture data of the file are not used, and could be shorter than the faces.
    mesh.triangle_normals_.clear();
    mesh.triangle_uvs_.clear();
    mesh.triangle_material_ids_.clear();
    if (mesh.vertex_colors_.size() != mesh.vertices_.size())
    {
        mesh.vertex_colors_.clear();
    }
    // Corner normals are used only when every one of them is a direction.
    bool directions = mesh.vertex_normals_.size() == mesh.vertices_.size();
    for (const Eigen::Vector3d& normal : mesh.vertex_normals_)
    {
        directions = directions && isFinite(normal) && normal.norm() > 1e-12;
    }
    if (!directions)
    {
        mesh.vertex_normals_.clear();
    }
    return leftOut;
}

} // namespace

void appendCloud(const open3d::geometry::PointCloud& cloud, ScanPoints& points)
{
    const bool normals = cloud.normals_.size() == cloud.points_.size();
    const bool colours = cloud.colors_.size() == cloud.points_.size();
    if (normals)
    {
        points.fields |= ScanPoints::normalBits;
    }
    if (colours)
    {
        points.fields |= ScanPoints::colourBits;
    }
    points.reserve(cloud.points_.size());
    for (std::size_t i = 0; i < cloud.points_.size(); ++i)
    {
        float* p = points.append();
        for (int c = 0; c < 3; ++c)
        {
            p[ScanPoints::X + c] = static_cast<float>(cloud.points_[i][c]);
            if (normals)
            {
                p[ScanPoints::NormalX + c] = static_cast<float>(cloud.normals_[i][c]);
            }
            if (colours)
            {
                p[ScanPoints::Red + c] = static_cast<float>(cloud.colors_[i][c] * 255.0);
            }
        }
    }
}

namespace
{

// Samples a mesh read by any reader; a mesh without sound faces gives its vertices.
void sampleMesh(open3d::geometry::TriangleMesh& mesh, int surfels, ScanPoints& points, int from,
                int to)
{
    points.leftOutFaces += keepSoundTriangles(mesh);
    if (mesh.triangles_.empty())
    {
        open3d::geometry::PointCloud vertices;
        vertices.points_ = mesh.vertices_;
        vertices.normals_ = mesh.vertex_normals_;
        vertices.colors_ = mesh.vertex_colors_;
        appendCloud(vertices, points);
        return;
    }
    const ScanProgress sampling(QCoreApplication::translate("MeshSampler", "Sampling the mesh"),
                                from, to);
    // The same file gives the same surfels each time. Normals the file gives at the corners
    // are interpolated, as its maker meant the surface to be shaded; else each face's own.
    open3d::utility::random::Seed(1);
    const std::shared_ptr<open3d::geometry::PointCloud> samples =
        mesh.SamplePointsUniformly(static_cast<std::size_t>(surfels), !mesh.HasVertexNormals());
    appendCloud(*samples, points);
    sampling.set(1.0);
}

} // namespace

bool MeshSampler::sample(ScanPoints& points, const std::vector<std::array<int, 3>>& triangles,
                         int surfels, int from, int to, QString* error,
                         const FileReadControl* control)
{
    // The library's sampling cannot be stopped half-way; a cancel is seen before and after it.
    const auto cancelled = [control] { return control != nullptr && control->isCancelled(); };
    if (cancelled())
    {
        return false;
    }
    try
    {
        open3d::geometry::TriangleMesh mesh;
        const std::size_t n = points.size();
        mesh.vertices_.resize(n);
        if (points.hasNormals())
        {
            mesh.vertex_normals_.resize(n);
        }
        const bool colours = (points.fields & ScanPoints::colourBits) == ScanPoints::colourBits;
        if (colours)
        {
            mesh.vertex_colors_.resize(n);
        }
        for (std::size_t i = 0; i < n; ++i)
        {
            const float* p = points.point(i);
            mesh.vertices_[i] =
                Eigen::Vector3d(p[ScanPoints::X], p[ScanPoints::Y], p[ScanPoints::Z]);
            if (points.hasNormals())
            {
                mesh.vertex_normals_[i] = Eigen::Vector3d(
                    p[ScanPoints::NormalX], p[ScanPoints::NormalY], p[ScanPoints::NormalZ]);
            }
            if (colours)
            {
                mesh.vertex_colors_[i] =
                    Eigen::Vector3d(p[ScanPoints::Red], p[ScanPoints::Green], p[ScanPoints::Blue]) /
                    255.0;
            }
        }
        mesh.triangles_.reserve(triangles.size());
        for (const std::array<int, 3>& t : triangles)
        {
            mesh.triangles_.emplace_back(t[0], t[1], t[2]);
        }
        // The samples take the vertices' place.
        ScanPoints samples;
        samples.skippedLines = points.skippedLines;
        samples.leftOutFaces = points.leftOutFaces;
        sampleMesh(mesh, surfels, samples, from, to);
        points = std::move(samples);
    }
    catch (const std::exception& exception)
    {
        qCDebug(scanLog) << "MeshSampler: sample:" << exception.what();
        *error = QStringLiteral("the mesh cannot be sampled");
        return false;
    }
    return !cancelled();
}
