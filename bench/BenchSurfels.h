#pragma once

#include <cstdint>
#include <vector>

// The surfels the renderer benchmarks draw, in plain records, so that the Splatter benchmark and
// the OpenGL point viewer draw the same cloud from the same views.

struct BenchSurfel
{
    float position[3];
    float normal[3];
    float radius;
    uint32_t colour; // 0xAARRGGBB
};

struct BenchBounds
{
    float centre[3];
    float radius;
    float front[3]; // unit; the views look at the side it points to
};

struct BenchCloud
{
    std::vector<BenchSurfel> surfels;
    BenchBounds bounds;
};

// A closed sphere of n surfels whose disks overlap, shuffled, off the origin at an odd scale.
BenchCloud benchSphereCloud(int n);

// A cloud in a plain file of its own (see make_bench_scan), so that the renderer and the OpenGL
// point viewer draw the same scan; false when the file is missing or not whole.
bool benchWriteCloud(const BenchCloud& cloud, const char* path);
bool benchReadCloud(const char* path, BenchCloud* cloud);

// The column-major viewing matrix of view v of count, looking at the bounds' front from up to 35
// degrees aside, the model filling most of a 30 degree view; the camera looks down -z.
void benchViewMatrix(const BenchBounds& bounds, int v, int count, float* matrix);
