/*
 * Builds a synthetic sphere of surfels, moves clouds to and from a binary file, and works out
 * viewing matrices. The bounds link the three: the sphere sets them itself, the file holds them
 * ahead of the records, and a view needs nothing else of a cloud. Writer and reader copy the
 * structs as raw bytes, so both depend on the same field order and sizes.
 */
#include "BenchSurfels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace
{

const double pi = 3.14159265358979;
const char cloudMagic[8] = {'B', 'E', 'N', 'C', 'H', 'C', 'L', '1'};

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

BenchCloud benchSphereCloud(int n)
{
    BenchCloud cloud;
    cloud.bounds = {{1234.5f, -567.25f, 89.75f}, 271.3f, {0.0f, 0.0f, 1.0f}};
    const double radius = cloud.bounds.radius;
    // The side of a square with one surfel's share of the sphere's area: a million surfels at
    // radius 271.3 give about 0.96. As the disk radius it makes neighbours overlap.
    const double spacing = std::sqrt(4.0 * pi * radius * radius / n);
    const double golden = pi * (3.0 - std::sqrt(5.0));
    std::mt19937 random(20261220);
    for (int i = 0; i < n; ++i)
    {
        // Equal steps in height cut a sphere into bands of equal area, and the half step keeps y
        // off the poles: n = 4 gives 0.75, 0.25, -0.25, -0.75.
        const double y = 1.0 - 2.0 * (i + 0.5) / n;
        const double ring = std::sqrt(1.0 - y * y);
        const double angle = std::fmod(golden * i, 2.0 * pi);
        const double normal[3] = {ring * std::cos(angle), y, ring * std::sin(angle)};
        BenchSurfel s;
        for (int k = 0; k < 3; ++k)
        {
            s.position[k] = static_cast<float>(cloud.bounds.centre[k] + radius * normal[k]);
            s.normal[k] = static_cast<float>(normal[k]);
        }
        s.radius = static_cast<float>(spacing);
        const uint32_t red = 128 + static_cast<uint32_t>(120 * normal[0]);
        const uint32_t green = 90 + random() % 90;
        s.colour = 0xff000000u | red << 16 | green << 8 | 70u;
        cloud.surfels.push_back(s);
    }
    std::shuffle(cloud.surfels.begin(), cloud.surfels.end(), random);
    return cloud;
}

void benchViewMatrix(const BenchBounds& bounds, int v, int count, float* m)
{
    // A basis whose third axis is the front: its rows turn the front into +z, toward the eye.
    const double f[3] = {bounds.front[0], bounds.front[1], bounds.front[2]};
    // The cross product needs a helper axis that is not parallel to the front: y, or x once the
    // front's y reaches 0.9 in size. For a unit front the length below is then never zero.
    const double guess[3] = {std::fabs(f[1]) < 0.9 ? 0.0 : 1.0, std::fabs(f[1]) < 0.9 ? 1.0 : 0.0,
                             0.0};
    double x[3] = {guess[1] * f[2] - guess[2] * f[1], guess[2] * f[0] - guess[0] * f[2],
                   guess[0] * f[1] - guess[1] * f[0]};
    const double length = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (double& c : x)
    {
        c /= length;
    }
    const double y[3] = {f[1] * x[2] - f[2] * x[1], f[2] * x[0] - f[0] * x[2],
                         f[0] * x[1] - f[1] * x[0]};
    const double* basis[3] = {x, y, f};

    // The views circle the front: with count 4, view 0 has yaw 0.6 and pitch 0, view 1 yaw 0 and
    // pitch 0.6. count must not be zero.
    const double angle = 2.0 * pi * v / count;
    const double yaw = 0.6 * std::cos(angle);
    const double pitch = 0.6 * std::sin(angle);
    // The bounding sphere spans 90 % of the picture's height.
    const double distance = bounds.radius / (0.9 * std::tan(15.0 * pi / 180.0));
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Rows of Rx(pitch) Ry(yaw), then of the product with the basis.
    const double turn[3][3] = {{cy, 0, sy}, {sp * sy, cp, -sp * cy}, {-cp * sy, sp, cp * cy}};
    for (int row = 0; row < 3; ++row)
    {
        double t = 0.0;
        for (int column = 0; column < 3; ++column)
        {
            double r = 0.0;
            for (int k = 0; k < 3; ++k)
            {
                r += turn[row][k] * basis[k][column];
            }
            m[column * 4 + row] = static_cast<float>(r);
            // Sums minus the rotated centre, in double until the end, which brings the centre onto
            // the view axis.
            t -= r * bounds.centre[column];
        }
        // Only the third row moves back: radius 271.3 puts the centre near z = -1125.
        m[12 + row] = static_cast<float>(row == 2 ? t - distance : t);
        m[row * 4 + 3] = 0.0f;
    }
    m[15] = 1.0f;
}

// The file: the magic, the count, the bounds, then the records, in this machine's byte order.
bool benchWriteCloud(const BenchCloud& cloud, const char* path)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wb"));
    const uint64_t count = cloud.surfels.size();
    bool written =
        file && std::fwrite(cloudMagic, sizeof cloudMagic, 1, file.get()) == 1 &&
        std::fwrite(&count, sizeof count, 1, file.get()) == 1 &&
        std::fwrite(&cloud.bounds, sizeof cloud.bounds, 1, file.get()) == 1 &&
        std::fwrite(cloud.surfels.data(), sizeof(BenchSurfel), count, file.get()) == count;
    // Data may still sit in the buffer, so a full disk can show up only here; the deleter drops
    // the result of fclose.
    return written && std::fflush(file.get()) == 0;
}

// The bounds are read straight into cloud, so they may have changed even when the result is false.
bool benchReadCloud(const char* path, BenchCloud* cloud)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    char magic[sizeof cloudMagic];
    uint64_t count = 0;
    if (!file || std::fread(magic, sizeof magic, 1, file.get()) != 1 ||
        std::memcmp(magic, cloudMagic, sizeof magic) != 0 ||
        std::fread(&count, sizeof count, 1, file.get()) != 1 ||
        std::fread(&cloud->bounds, sizeof cloud->bounds, 1, file.get()) != 1)
    {
        return false;
    }
    // The count must match what the file still holds before anything is allocated for it.
    const long start = std::ftell(file.get());
    if (start < 0 || std::fseek(file.get(), 0, SEEK_END) != 0)
    {
        return false;
    }
    // With a 44-byte header and 32 bytes a surfel, a file of two ends at 108, and 108 - 44 = 2 *
    // 32.
    const long end = std::ftell(file.get());
    if (end < start || static_cast<uint64_t>(end - start) != count * sizeof(BenchSurfel) ||
        std::fseek(file.get(), start, SEEK_SET) != 0)
    {
        return false;
    }
    cloud->surfels.resize(count);
    return std::fread(cloud->surfels.data(), sizeof(BenchSurfel), count, file.get()) == count;
}
