// Writes the bundled sample scene: a sphere, a torus and a wavy plate of lit surfels, saved
// through the program's own scene format plug-in.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cmath>

#include "Surfel1.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "services/Configuration.h"

namespace
{

const float pi = 3.14159265f;

QRgb rgb(float r, float g, float b)
{
    const auto channel = [](float v)
    { return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
    return qRgb(channel(r), channel(g), channel(b));
}

struct Sample
{
    Vector3D position;
    Vector3D normal;
    QRgb colour;
};

Object* makeObject(const QString& name, const std::vector<Sample>& samples, float radius,
                   float specular, float shininess)
{
    Object* object = new Object(name);
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    for (const Sample& s : samples)
    {
        collection->addSurfel(s.position, s.normal, Vector3D(), Vector3D(), radius, s.colour,
                              rgb(1, 1, 1), 0, 0.25f, 0.8f, specular, shininess,
                              Surfel1::defaultTextureCoordinate, false);
    }
    return object;
}

// Evenly spread points on a sphere (golden-angle spiral), coloured by latitude.
std::vector<Sample> sphere(int n, float r, const Vector3D& centre)
{
    std::vector<Sample> samples;
    samples.reserve(static_cast<size_t>(n));
    const double golden = 3.14159265358979 * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i)
    {
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        const float ring = std::sqrt(1.0f - y * y);
        // Reduced in double precision: golden * i in float is off by up to 0.03 rad at
        // i = 150000, which piles the points up on meridians and leaves gaps between them.
        const float angle = static_cast<float>(std::fmod(golden * i, 2.0 * 3.14159265358979));
        const Vector3D normal(ring * std::cos(angle), y, ring * std::sin(angle));
        const float t = 0.5f * (y + 1.0f);
        samples.push_back({centre + normal * r, normal, rgb(0.85f, 0.25f + 0.45f * t, 0.15f)});
    }
    return samples;
}

// A torus in the xy plane facing the viewer, striped along its tube.
std::vector<Sample> torus(int along, int around, float major, float minor, const Vector3D& centre)
{
    std::vector<Sample> samples;
    samples.reserve(static_cast<size_t>(along * around));
    for (int i = 0; i < along; ++i)
    {
        const float u = 2.0f * pi * static_cast<float>(i) / static_cast<float>(along);
        for (int j = 0; j < around; ++j)
        {
            // Stagger alternate rings so the surfels tile without gaps.
            const float v = 2.0f * pi * (static_cast<float>(j) + 0.5f * static_cast<float>(i % 2)) /
                            static_cast<float>(around);
            const Vector3D normal(std::cos(u) * std::cos(v), std::sin(u) * std::cos(v),
                                  std::sin(v));
            const Vector3D position =
                centre + Vector3D(std::cos(u) * major, std::sin(u) * major, 0) + normal * minor;
            const bool stripe = (i / 12) % 2 == 0;
            samples.push_back(
                {position, normal, stripe ? rgb(0.1f, 0.55f, 0.6f) : rgb(0.9f, 0.85f, 0.7f)});
        }
    }
    return samples;
}

// A gently waving plate below the other shapes, with a checker pattern.
std::vector<Sample> plate(int nx, int nz, float width, float depth, float y0)
{
    std::vector<Sample> samples;
    samples.reserve(static_cast<size_t>(nx * nz));
    const float amplitude = 8.0f;
    const float k = 2.0f * pi / 160.0f;
    for (int i = 0; i < nx; ++i)
    {
        const float x = -0.5f * width + width * static_cast<float>(i) / static_cast<float>(nx - 1);
        for (int j = 0; j < nz; ++j)
        {
            const float z =
                -0.5f * depth + depth * static_cast<float>(j) / static_cast<float>(nz - 1);
            const float y = y0 + amplitude * std::sin(k * x) * std::cos(k * z);
            const float dx = amplitude * k * std::cos(k * x) * std::cos(k * z);
            const float dz = -amplitude * k * std::sin(k * x) * std::sin(k * z);
            const Vector3D normal = Vector3D(-dx, 1.0f, -dz).normalized();
            const bool light = (static_cast<int>(std::floor(x / 40.0f)) +
                                static_cast<int>(std::floor(z / 40.0f))) %
                                   2 ==
                               0;
            samples.push_back({Vector3D(x, y, z), normal,
                               light ? rgb(0.8f, 0.8f, 0.85f) : rgb(0.3f, 0.3f, 0.4f)});
        }
    }
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 3)
    {
        err << "usage: SampleSceneGenerator <file format plug-in directory> <output.tly>\n";
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    FileFormatPluginManager* manager = FileFormatPluginManager::getInstance();
    FileFormatPluginInterface* format =
        manager->initialize(QString::fromLocal8Bit(argv[1]))
            ? manager->getFileFormatPlugin(QStringLiteral("Tessaly Scene (*.tly)"))
            : nullptr;
    if (format == nullptr)
    {
        err << "The scene format plug-in was not found in " << argv[1] << "\n";
        return 1;
    }

    Scene* scene = Scene::getInstance();
    // About 150,000 surfels each for sphere and torus, 90,000 for the plate.
    const int sphereCount = 150000;
    const float sphereRadius = 90.0f;
    const float sphereSpacing = std::sqrt(4.0f * pi * sphereRadius * sphereRadius / sphereCount);
    // The highlight exponent is the shininess truncated, plus one: below 1 the highlight spreads
    // over the whole lit side and ends in a visible ring, and with the diffuse part it pushed the
    // colours past 255 in broad rings. A shininess of 16 keeps it small and smooth.
    scene->addObject(makeObject(QStringLiteral("Sphere"),
                                sphere(sphereCount, sphereRadius, Vector3D(-125, 10, 0)),
                                0.75f * sphereSpacing, 0.4f, 16.0f),
                     false, false);
    const int along = 750, around = 200;
    const float major = 80.0f, minor = 30.0f;
    const float torusSpacing = 2.0f * pi * (major + minor) / along;
    Object* ring =
        makeObject(QStringLiteral("Torus"), torus(along, around, major, minor, Vector3D(0, 0, 0)),
                   0.8f * torusSpacing, 0.4f, 12.0f);
    ring->setPosition(125, 10, 0, false);
    ring->setRotation(0.6f, 1, 0, 0, false);
    scene->addObject(ring, false, false);
    const int nx = 450, nz = 200;
    const float width = 540.0f, depth = 240.0f;
    scene->addObject(makeObject(QStringLiteral("Plate"), plate(nx, nz, width, depth, -130.0f),
                                0.8f * width / nx, 0.2f, 0.3f),
                     true, false);
    // Look slightly down on the shapes.
    scene->setRotation(0.45f, 1, 0, 0, false);

    QDir().mkpath(QFileInfo(output).absolutePath());
    const bool written = format->writeToFile(output, false);
    FileFormatPluginManager::destroyInstance();
    Scene::destroyInstance();
    Configuration::destroyInstance();
    if (!written)
    {
        err << "Could not write " << output << "\n";
        return 1;
    }
    return 0;
}
