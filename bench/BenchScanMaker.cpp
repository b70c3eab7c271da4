// Makes the real scan the renderer benchmarks draw: a mesh sampled by the scan format into the
// given number of surfels, shuffled, scaled and placed far from the origin, written as a cloud
// file (BenchSurfels.h) that the Splatter benchmark and the OpenGL point viewer both read.
#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "BenchSurfels.h"
#include "ScanCodec.h"
#include "ScanOptions.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

const float offset[3] = {1234.5f, -567.25f, 89.75f};
const float scale = 271.3f; // the longest side of the mesh becomes this long

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 4)
    {
        err << "usage: make_bench_scan <mesh> <surfels> <output cloud>\n";
        return 2;
    }
    const int wanted = QString::fromLocal8Bit(argv[2]).toInt();
    ScanOptions::setMeshSurfels(wanted);
    Scene* scene = Scene::getInstance();
    if (!ScanCodec().readFromFile(QString::fromLocal8Bit(argv[1]), false) ||
        scene->getActiveObject() == nullptr)
    {
        err << "Could not read " << argv[1] << "\n";
        return 1;
    }
    SurfelCollection* collection = scene->getActiveObject()->getSurfelCollection();
    float low[3] = {1e30f, 1e30f, 1e30f};
    float high[3] = {-1e30f, -1e30f, -1e30f};
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        const Vector3D p = s->getPosition();
        const float c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k)
        {
            low[k] = std::min(low[k], c[k]);
            high[k] = std::max(high[k], c[k]);
        }
    }
    const float side = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2], 1e-30f});
    const float factor = scale / side;
    BenchCloud cloud;
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        const Vector3D p = s->getPosition();
        const Vector3D n = s->getNormal();
        BenchSurfel b;
        const float c[3] = {p.x, p.y, p.z};
        const float normal[3] = {n.x, n.y, n.z};
        for (int k = 0; k < 3; ++k)
        {
            b.position[k] = offset[k] + (c[k] - 0.5f * (low[k] + high[k])) * factor;
            b.normal[k] = normal[k];
        }
        b.radius = s->getRadius() * factor;
        b.colour = s->getDiffuseColor();
        cloud.surfels.push_back(b);
    }
    std::shuffle(cloud.surfels.begin(), cloud.surfels.end(), std::mt19937(20261221));

    // The centroid and the distance within which 80 % of the surfels lie, which the views frame,
    // so that the scan fills the picture; they look at the side the mesh's +z axis points to.
    double sum[3] = {0, 0, 0};
    for (const BenchSurfel& b : cloud.surfels)
    {
        for (int k = 0; k < 3; ++k)
        {
            sum[k] += b.position[k];
        }
    }
    const double n = std::max<double>(1, static_cast<double>(cloud.surfels.size()));
    std::vector<float> distances;
    for (const BenchSurfel& b : cloud.surfels)
    {
        double d = 0;
        for (int k = 0; k < 3; ++k)
        {
            d += (b.position[k] - sum[k] / n) * (b.position[k] - sum[k] / n);
        }
        distances.push_back(static_cast<float>(std::sqrt(d)));
    }
    const size_t k80 = distances.size() * 80 / 100;
    std::nth_element(distances.begin(), distances.begin() + k80, distances.end());
    cloud.bounds = {{static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                     static_cast<float>(sum[2] / n)},
                    distances.empty() ? 1.0f : distances[k80],
                    {0.0f, 0.0f, 1.0f}};
    Scene::destroyInstance();
    if (!benchWriteCloud(cloud, argv[3]))
    {
        err << "Could not write " << argv[3] << "\n";
        return 1;
    }
    err << cloud.surfels.size() << " surfels written to " << argv[3] << "\n";
    return 0;
}
