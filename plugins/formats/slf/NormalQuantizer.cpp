/*
 * Numbers directions by the cell of the sphere they fall in and builds one representative normal
 * for each cell. The sphere is cut into bands of equal polar angle from +z to -z, each band into
 * four quadrants, and each quadrant into alternating down and up triangles. The constructor sets
 * the band sizes and then fills the tables; getIndex finds the cell by calculation and takes from
 * the tables just the offset of its band. Both must number the cells in the same order.
 */
#include "NormalQuantizer.h"

#include <cmath>

namespace
{

// The single-precision constants the stored indices were made with.
const float pi = 3.1415927f;
const float halfPi = 1.5707964f;
const float twoPi = 6.2831855f;
const double twoOverPi = 0.6366197546520227;
const float third = 1.0f / 3.0f;

int floorToInt(double value)
{
    return static_cast<int>(std::floor(value));
}

int clampTo(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Keeps acos defined when rounding pushes a cosine just past one.
float clampToUnit(float value)
{
    return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace

// Level 2 gives 4 bands per hemisphere, each 22.5 degrees high, and 128 cells in all. buildTable
// uses the values initialised here, so it runs last.
NormalQuantizer::NormalQuantizer(int level)
    : level(level), bandsPerHemisphere(1 << level),
      bandHeight(pi / static_cast<float>(2 * (1 << level)))
{
    buildTable();
}

void NormalQuantizer::buildTable()
{
    const int bands = 2 * bandsPerHemisphere;
    bandOffsets.resize(bands + 1);
    int offset = 0;
    for (int band = 0; band < bands; ++band)
    {
        bandOffsets[band] = offset;
        // Counts from the nearest pole, so the bands below the equator mirror those above: with 8
        // bands, band 7 has i = 0.
        const int i = band < bandsPerHemisphere ? band : bands - 1 - band;
        // A quadrant has i + 1 down and i up cells, so a band with i = 1 holds 4 * 3 = 12.
        offset += 4 * (2 * i + 1);
    }
    bandOffsets[bands] = offset;

    normals.resize(offset);
    const float h = bandHeight;
    for (int band = 0; band < bands; ++band)
    {
        const bool lower = band >= bandsPerHemisphere;
        const int i = lower ? bands - 1 - band : band;
        const float upper = static_cast<float>(i) * h;
        const float below = static_cast<float>(i + 1) * h;
        // All "down" cells of a band share one polar angle and all "up" cells another.
        float downTheta = i == 0 ? (0.0f + h + h) * third : (below + below + upper) * third;
        float upTheta = (upper + upper + below) * third;
        if (lower)
        {
            downTheta = pi - downTheta;
            upTheta = pi - upTheta;
        }
        const float sinDown = std::sin(downTheta);
        const float cosDown = std::cos(downTheta);
        const float sinUp = std::sin(upTheta);
        const float cosUp = std::cos(upTheta);
        // The upper edge has i segments per quadrant; at the pole it shrinks to a point, and the
        // step would divide by zero.
        const float upperStep = i == 0 ? 0.0f : pi / static_cast<float>(2 * i);
        const float lowerStep = pi / static_cast<float>(2 * (i + 1));
        int index = bandOffsets[band];
        for (int q = 0; q < 4; ++q)
        {
            const float start = static_cast<float>(q) * halfPi;
            for (int m = 0; m <= 2 * i; ++m)
            {
                const int k = m / 2;
                const bool down = m % 2 == 0;
                float phi;
                if (i == 0)
                {
                    // The pole has no azimuth, so the apex counts as the quadrant's middle, which
                    // gives 45 degrees for q = 0.
                    phi = ((start + halfPi * 0.5f) + start + static_cast<float>(q + 1) * halfPi) *
                          third;
                }
                else if (down)
                {
                    // Over lower segment k, apex on the upper edge.
                    phi = ((start + static_cast<float>(k) * lowerStep) +
                           (start + static_cast<float>(k + 1) * lowerStep) +
                           (start + static_cast<float>(k) * upperStep)) *
                          third;
                }
                else
                {
                    // Over upper segment k, apex on the lower edge.
                    phi = ((start + static_cast<float>(k) * upperStep) +
                           (start + static_cast<float>(k + 1) * upperStep) +
                           (start + static_cast<float>(k + 1) * lowerStep)) *
                          third;
                }
                const float sinTheta = down ? sinDown : sinUp;
                normals[index++] = Vector3D(sinTheta * std::cos(phi), sinTheta * std::sin(phi),
                                            down ? cosDown : cosUp);
            }
        }
    }
}

int NormalQuantizer::getIndex(Vector3D normal) const
{
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // Written as a negation so that a NaN length is caught too.
    if (!(length > 0.0f) || !std::isfinite(length))
    {
        // No direction to quantize: the cell at the +z pole.
        return 0;
    }
    const float theta = std::acos(clampToUnit(normal.z / length));
    const float x = normal.x / length;
    const float y = normal.y / length;
    const float g = std::sqrt(x * x + y * y);
    float phi = 0.0f;
    if (g >= 0.00001f)
    {
        phi = std::acos(clampToUnit(x / g));
        // acos covers half a turn only, so a negative y is mirrored: (0, -1, 0) gives 270 degrees.
        if (y < 0.0f)
        {
            phi = twoPi - phi;
        }
    }
    // A full turn is the start of the first quadrant again.
    if (floorToInt(phi * twoOverPi) >= 4)
    {
        phi = 0.0f;
    }

    const float h = bandHeight;
    const int b = floorToInt(theta / h);
    const bool lower = b >= bandsPerHemisphere;
    const float thetaUpper = lower ? pi - theta : theta;
    int o = lower ? 2 * bandsPerHemisphere - b - 1 : b;

    int t;
    // The pole band has one cell per quadrant. A theta of exactly pi lands one band too far,
    // giving o = -1, and belongs here too.
    if (o <= 0)
    {
        o = 0;
        t = clampTo(floorToInt(phi * twoOverPi), 0, 3);
    }
    else
    {
        const int q = clampTo(floorToInt(phi * twoOverPi), 0, 3);
        const float base = static_cast<float>(q) * halfPi;
        const float bPhi = phi - base;
        const float upperStep = pi / static_cast<float>(2 * o);
        const float lowerStep = pi / static_cast<float>(2 * (o + 1));
        // Rounding at a quadrant edge must not leave the quadrant.
        const int G = clampTo(floorToInt(bPhi / upperStep), 0, o - 1);
        // The lower edge has one more segment than the upper, so H is G or G + 1.
        const int H = clampTo(floorToInt(bPhi / lowerStep), G, o);
        float p1Phi, p1Theta, p2Phi, p2Theta;
        if (G == H)
        {
            p1Phi = base + static_cast<float>(G) * upperStep;
            p1Theta = static_cast<float>(o) * h;
            p2Phi = base + static_cast<float>(H + 1) * lowerStep;
            p2Theta = static_cast<float>(o + 1) * h;
        }
        else
        {
            p1Phi = base + static_cast<float>(H) * lowerStep;
            p1Theta = static_cast<float>(o + 1) * h;
            p2Phi = base + static_cast<float>(G + 1) * upperStep;
            p2Theta = static_cast<float>(o) * h;
        }
        // The sign tells on which side of the edge shared by the two candidate cells the point
        // lies. With o = 1, q = 0, phi at 60 degrees and thetaUpper at 1.5 h, G is 0 and H is 1, s
        // is positive and t is 1, the up cell.
        const float s =
            (p2Theta - p1Theta) * (phi - p1Phi) + (p1Phi - p2Phi) * (thetaUpper - p1Theta);
        t = q * (2 * o + 1) + (s > 0.0f ? 2 * G + 1 : 2 * H);
    }
    const int band = lower ? 2 * bandsPerHemisphere - o - 1 : o;
    return bandOffsets[band] + t;
}
