/*
 * Makes point clouds of a sphere and a torus for tests and writes them as text. Each sampler walks
 * its surface in a regular order, stores every point together with the interior point its outward
 * direction starts from, and shuffles the list last, so that list order says nothing about
 * position. The text holds the positions but not the interior points.
 */
#include "ScanShapes.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace
{

const float pi = 3.14159265f;

void shuffle(std::vector<ShapePoint>& points)
{
    // A fixed seed repeats the same order in each run with the same standard library.
    std::mt19937 random(20261220);
    std::shuffle(points.begin(), points.end(), random);
}

} // namespace

std::vector<ShapePoint> sampleSphere(int count, float radius, const Vector3D& centre)
{
    std::vector<ShapePoint> points;
    const float golden = pi * (3.0f - std::sqrt(5.0f));
    for (int i = 0; i < count; ++i)
    {
        // The half step keeps y off the poles: count 4 gives 0.75, 0.25, -0.25 and -0.75. Equal
        // steps in y cover equal areas of the sphere.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        const float ring = std::sqrt(1.0f - y * y);
        const float angle = golden * static_cast<float>(i);
        points.push_back(
            {centre + Vector3D(std::cos(angle) * ring, y, std::sin(angle) * ring) * radius,
             centre});
    }
    shuffle(points);
    return points;
}

std::vector<ShapePoint> sampleTorus(int along, int around, float major, float minor,
                                    const Vector3D& centre)
{
    std::vector<ShapePoint> points;
    for (int i = 0; i < along; ++i)
    {
        // Every other ring is turned by half a step, so that the points do not line up.
        const float u = 2.0f * pi * static_cast<float>(i) / static_cast<float>(along);
        const Vector3D core(std::cos(u) * major, std::sin(u) * major, 0);
        for (int j = 0; j < around; ++j)
        {
            const float v = 2.0f * pi * (static_cast<float>(j) + 0.5f * static_cast<float>(i % 2)) /
                            static_cast<float>(around);
            const Vector3D offset(std::cos(u) * std::cos(v) * minor,
                                  std::sin(u) * std::cos(v) * minor, std::sin(v) * minor);
            points.push_back({centre + core + offset, centre + core});
        }
    }
    shuffle(points);
    return points;
}

QByteArray xyzText(const std::vector<ShapePoint>& points)
{
    QByteArray text;
    for (const ShapePoint& point : points)
    {
        // Nine significant digits bring any float back exactly.
        text += QByteArray::number(point.position.x, 'g', 9) + ' ' +
                QByteArray::number(point.position.y, 'g', 9) + ' ' +
                QByteArray::number(point.position.z, 'g', 9) + '\n';
    }
    return text;
}
