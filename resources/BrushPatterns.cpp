/*
 * Computes square images pixel by pixel: solid fills, radial profiles, a ridge, a checker, value
 * noise and rainbow stripes. The round shapes share one routine that turns a distance into a grey
 * level and differ only in their falloff function. Positions in the profiles are taken at pixel
 * centres, which keeps them symmetric. Nothing depends on outside state, so the same arguments
 * give the same image.
 */
#include "BrushPatterns.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Fills a square grey image from a function of the pixel centre's distance to the image
// centre, relative to the radius (0 in the centre, 1 at the rim).
template <typename Falloff> QImage radial(int size, Falloff falloff)
{
    QImage image(size, size, QImage::Format_RGB32);
    const double radius = 0.5 * size;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // At size 32 the first column gives (0.5 − 16) / 16 = −0.96875. Corner pixels lie
            // beyond the rim, so a falloff has to cope with distances above 1.
            const double dx = (x + 0.5 - radius) / radius;
            const double dy = (y + 0.5 - radius) / radius;
            // Falloffs may leave 0..1; hardDisc relies on being cut off here.
            const double value = std::clamp(falloff(std::sqrt(dx * dx + dy * dy)), 0.0, 1.0);
            const int grey = static_cast<int>(std::lround(255.0 * value));
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return image;
}

// A small deterministic generator, so that the noise is the same everywhere.
quint32 nextRandom(quint32& state)
{
    // A xorshift step. It maps 0 to 0, so a state of 0 would never change; noise replaces a zero
    // seed for that reason.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

double smooth(double t)
{
    // Maps 0..1 onto itself with zero slope at both ends, so adjoining pieces meet without a
    // crease; 0.25 becomes about 0.156.
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

namespace BrushPatterns
{

QImage solid(int size, const QColor& colour)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour.rgb());
    return image;
}

QImage softDisc(int size)
{
    // Halfway out the value is 0.75² = 0.5625, grey 143. The test for the rim is needed because
    // the square would rise again beyond it.
    return radial(size, [](double r) { return r >= 1.0 ? 0.0 : (1.0 - r * r) * (1.0 - r * r); });
}

QImage hardDisc(int size)
{
    // One pixel's width in units of the radius. The edge ramps over that width around the rim: at
    // size 32 the value is 1 at r = 0.96875, 0.5 at r = 1 and 0 at r = 1.03125.
    const double pixel = 2.0 / size;
    return radial(size, [pixel](double r) { return (1.0 - r) / pixel + 0.5; });
}

QImage dome(int size)
{
    // Half a cosine wave, 1 in the centre and 0.5 halfway; past the rim it would climb again,
    // hence the test.
    return radial(size, [](double r)
                  { return r >= 1.0 ? 0.0 : 0.5 + 0.5 * std::cos(3.14159265358979 * r); });
}

QImage ridge(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    const double centre = 0.5 * size;
    for (int x = 0; x < size; ++x)
    {
        // Distance from the vertical centre line, the crest. Pixel centres keep it below 1, so the
        // base of the power stays positive.
        const double d = std::abs(x + 0.5 - centre) / centre;
        const int grey = static_cast<int>(std::lround(255.0 * std::pow(1.0 - d, 1.5)));
        for (int y = 0; y < size; ++y)
        {
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return image;
}

QImage ridgeFade(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
    {
        const double t = (y + 0.5) / size;
        // Rises over the first fifth of the height and falls over the last: a row at t = 0.1 gets
        // 0.5, and from 0.2 to 0.8 the value is 1.
        const double fade = std::min(1.0, std::min(t, 1.0 - t) * 5.0);
        const int grey = static_cast<int>(std::lround(255.0 * smooth(fade)));
        for (int x = 0; x < size; ++x)
        {
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return image;
}

QImage checker(int size, int cells, const QColor& dark, const QColor& light)
{
    QImage image(size, size, QImage::Format_RGB32);
    // At least one pixel, so that asking for more cells than pixels does not divide by zero below.
    const int cell = std::max(1, size / cells);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            image.setPixel(x, y, ((x / cell + y / cell) % 2 == 0 ? dark : light).rgb());
        }
    }
    return image;
}

QImage noise(int size, int cell, quint32 seed)
{
    // One node more than cells for the right and lower neighbours, and one for a cell cut off by
    // the edge. At size 130 and cell 16, the last pixel is in cell 8 and reads node 9 of 0..9.
    const int lattice = size / cell + 2;
    std::vector<double> values(static_cast<size_t>(lattice * lattice));
    quint32 state = seed != 0 ? seed : 1u;
    for (double& value : values)
    {
        // Dividing by 1023 rather than 1024 lets the values reach 1.
        value = (nextRandom(state) % 1024) / 1023.0;
    }
    QImage image(size, size, QImage::Format_Grayscale8);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const int cx = x / cell;
            const int cy = y / cell;
            const double fx = smooth(double(x % cell) / cell);
            const double fy = smooth(double(y % cell) / cell);
            auto at = [&](int i, int j) { return values[static_cast<size_t>(j * lattice + i)]; };
            // Blends the four surrounding nodes, first along x and then along y. The weights add
            // up to 1, so the result stays within 0..1 and fits a byte.
            const double top = at(cx, cy) * (1 - fx) + at(cx + 1, cy) * fx;
            const double bottom = at(cx, cy + 1) * (1 - fx) + at(cx + 1, cy + 1) * fx;
            const double value = top * (1 - fy) + bottom * fy;
            image.scanLine(y)[x] = static_cast<uchar>(std::lround(255.0 * value));
        }
    }
    return image;
}

QImage rainbowStripes(int size, int bands)
{
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // Constant along the diagonals x + y, which makes the stripes slant. At size 96 with 4
            // bands, the hue runs through once per 48 steps of x + y.
            const double t = double(x + y) / (2.0 * size) * bands;
            // Keeping only the fraction restarts the hue for each band and holds it below 1,
            // within the range fromHsvF accepts.
            const double hue = t - std::floor(t);
            image.setPixel(x, y, QColor::fromHsvF(float(hue), 0.75f, 0.95f).rgb());
        }
    }
    return image;
}

} // namespace BrushPatterns
