/*
 * Checks modeFilter, which gives a pixel the average colour of the most frequent luminance bin
 * among the covered pixels at most five away in x and y, and patchPixelIndex, which turns
 * coordinates into an index. Small hand-made patches pin down one rule each: coverage, ties,
 * averaging, opacity and clipping at the border. The last test compares the filter on random
 * patches with countEveryWindow, a slow reference that tallies each window from scratch. Colours
 * are compared for equality, so even a rounding difference of one fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "ModeFilter.h"

namespace
{

const QRgb grey = qRgb(100, 150, 200);
const QRgb dark = qRgb(40, 30, 20);
const QRgb light = qRgb(220, 210, 200);
// Stands for what lies behind the object; a filter that counted uncovered pixels would let this
// colour into its results.
const QRgb background = qRgb(0, 0, 85);

// A patch of one colour, every pixel covered; tests paint into it.
struct Patch
{
    Patch(int width, int height, QRgb colour)
        : size(width, height), colours(width * height, colour), covered(width * height, true)
    {
    }
    // Pixels are stored row by row, so (x, y) is at x + y * width. Painting leaves the coverage as
    // it is.
    void set(int x, int y, QRgb colour) { colours[x + y * size.width()] = colour; }
    // Also paints the background colour, so a pixel that is painted first and uncovered afterwards
    // loses its paint.
    void uncover(int x, int y)
    {
        covered[x + y * size.width()] = false;
        set(x, y, background);
    }
    FilteredImage filter() const { return modeFilter(colours, covered, size); }
    int index(int x, int y) const { return x + y * size.width(); }

    QSize size;
    QVector<QRgb> colours;
    QVector<bool> covered;
};

} // namespace

TEST(ModeFilter, KeepsAUniformPatch)
{
    const Patch patch(23, 17, grey);
    const FilteredImage filtered = patch.filter();
    EXPECT_EQ(filtered.colours, patch.colours);
    // The flags tell which pixels got a filtered colour; here each window holds covered pixels, so
    // all are set.
    EXPECT_EQ(filtered.filtered, QVector<bool>(23 * 17, true));
}

TEST(ModeFilter, GivesASingleOutlierItsNeighboursColour)
{
    Patch patch(16, 16, grey);
    patch.set(8, 8, qRgb(255, 0, 0));
    const FilteredImage filtered = patch.filter();
    EXPECT_EQ(filtered.colours, QVector<QRgb>(16 * 16, grey));
}

TEST(ModeFilter, CountsOnlyCoveredPixels)
{
    // Three covered pixels among background: the background never wins.
    Patch patch(11, 11, grey);
    for (int y = 0; y < 11; ++y)
    {
        for (int x = 0; x < 11; ++x)
        {
            patch.uncover(x, y);
        }
    }
    for (int x : {4, 5, 6})
    {
        patch.covered[patch.index(x, 5)] = true;
        patch.set(x, 5, light);
    }
    const FilteredImage filtered = patch.filter();
    // Each pixel of the 11 × 11 patch has at least one of the three within reach, so uncovered
    // pixels take the colour too. At (5, 5) the three win against 118 background pixels.
    EXPECT_EQ(filtered.colours, QVector<QRgb>(11 * 11, light));
}

TEST(ModeFilter, APixelWithoutCoveredNeighboursKeepsItsOwnColour)
{
    // Only x = 0 is covered; pixels more than five away see nothing.
    Patch patch(20, 1, grey);
    for (int x = 1; x < 20; ++x)
    {
        patch.uncover(x, 0);
    }
    patch.set(0, 0, dark);
    const FilteredImage filtered = patch.filter();
    for (int x = 0; x < 20; ++x)
    {
        SCOPED_TRACE(x);
        // Pixels 1 to 5 are uncovered themselves but still count as filtered, because their
        // windows reach x = 0. The flag depends on the window and not on the pixel's own coverage.
        EXPECT_EQ(filtered.filtered[x], x <= 5);
        EXPECT_EQ(filtered.colours[x], x <= 5 ? dark : background);
    }
}

TEST(ModeFilter, TheLowerLuminanceBinWinsATie)
{
    // The cases below rely on dark having the lower bin, so this is checked first.
    ASSERT_LT(luminanceBin(dark), luminanceBin(light));
    struct Case
    {
        QRgb left;
        QRgb right;
    };
    // Either order: the winner is the darker colour, not the first one met.
    for (const Case& c : {Case{dark, light}, Case{light, dark}})
    {
        // Both windows span the whole 2 × 1 patch and count one pixel of each colour, which is a
        // tie.
        Patch patch(2, 1, c.left);
        patch.set(1, 0, c.right);
        const FilteredImage filtered = patch.filter();
        EXPECT_EQ(filtered.colours, (QVector<QRgb>{dark, dark}));
    }
    // One more light pixel breaks the tie: the mode beats the luminance.
    Patch patch(3, 1, light);
    patch.set(1, 0, dark);
    EXPECT_EQ(patch.filter().colours, (QVector<QRgb>{light, light, light}));
}

TEST(ModeFilter, AveragesTheWinningBinAndTruncates)
{
    const QRgb first = qRgb(10, 20, 30);
    const QRgb second = qRgb(11, 20, 29);
    // The two colours must share a bin, or they would tie as rivals instead of being averaged.
    ASSERT_EQ(luminanceBin(first), luminanceBin(second));
    Patch patch(2, 1, first);
    patch.set(1, 0, second);
    // The means are 10.5, 20 and 29.5; truncation gives 10, 20 and 29.
    EXPECT_EQ(patch.filter().colours, (QVector<QRgb>{qRgb(10, 20, 29), qRgb(10, 20, 29)}));
}

TEST(ModeFilter, PaintsOpaque)
{
    // The input alpha is 0x20, while grey comes from qRgb and has alpha 255.
    const Patch patch(3, 3, qRgba(100, 150, 200, 0x20));
    EXPECT_EQ(patch.filter().colours, QVector<QRgb>(9, grey));
}

// A 6 × 6 block of dark in one corner of a 12 × 12 light patch. Clipped at the border, the
// corner pixel's window is the 6 × 6 block itself; along the diagonal the window grows and
// the light pixels take over from the fourth pixel on (36 dark against 45 light).
TEST(ModeFilter, ClipsTheWindowAtTheBorder)
{
    struct Corner
    {
        const char* name;
        int blockStart;
    };
    for (const Corner& corner : {Corner{"top left", 0}, Corner{"bottom right", 6}})
    {
        SCOPED_TRACE(corner.name);
        Patch patch(12, 12, light);
        for (int y = corner.blockStart; y < corner.blockStart + 6; ++y)
        {
            for (int x = corner.blockStart; x < corner.blockStart + 6; ++x)
            {
                patch.set(x, y, dark);
            }
        }
        const FilteredImage filtered = patch.filter();
        for (int step = 0; step < 12; ++step)
        {
            // Counts from the corner that holds the block. In the bottom right case pixel 9 has
            // distance 2 and stays dark (36 against 28), while pixel 8 has distance 3 and turns
            // light.
            const int distance = corner.blockStart == 0 ? step : 11 - step;
            const int xy = step;
            SCOPED_TRACE(xy);
            EXPECT_EQ(filtered.colours[patch.index(xy, xy)], distance <= 2 ? dark : light);
        }
    }
}

TEST(PatchPixelIndex, ClampsCoordinatesOutsideTheImage)
{
    struct Case
    {
        float u, v;
        int index;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In an 8 × 5 image (3.7, 2.2) truncates to column 3, row 2, index 19, and (8, 5) clamps to
    // column 7, row 4, index 39. Converting 1e30, infinity or NaN to int is undefined in C++, so
    // the clamp has to come before the conversion; NaN is expected to give 0.
    const Case cases[] = {
        {0.0f, 0.0f, 0},   {3.7f, 2.2f, 3 + 2 * 8}, {7.99f, 4.99f, 7 + 4 * 8},
        {8.0f, 5.0f, 39},  {-0.5f, 2.5f, 16},       {-1e30f, 1e30f, 32},
        {1e30f, -3.0f, 7}, {nan, nan, 0},           {std::numeric_limits<float>::infinity(), 1, 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        EXPECT_EQ(patchPixelIndex(c.u, c.v, QSize(8, 5)), c.index);
    }
}

namespace
{

// Counts every window anew, as plainly as the filter is described.
FilteredImage countEveryWindow(const Patch& patch)
{
    const int width = patch.size.width();
    const int height = patch.size.height();
    // Starts from the input colours with no flag set, so a pixel whose window holds nothing
    // covered keeps its colour.
    FilteredImage result{patch.colours, QVector<bool>(width * height, false)};
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            int count[256] = {};
            long sum[256][3] = {};
            // The window is cut off at the border and not shifted, so a corner pixel sees at most
            // 6 × 6 pixels.
            for (int wy = std::max(y - 5, 0); wy <= std::min(y + 5, height - 1); ++wy)
            {
                for (int wx = std::max(x - 5, 0); wx <= std::min(x + 5, width - 1); ++wx)
                {
                    if (patch.covered[patch.index(wx, wy)])
                    {
                        const QRgb c = patch.colours[patch.index(wx, wy)];
                        const int k = luminanceBin(c);
                        ++count[k];
                        sum[k][0] += qRed(c);
                        sum[k][1] += qGreen(c);
                        sum[k][2] += qBlue(c);
                    }
                }
            }
            // Going upwards with a strict comparison keeps the lowest bin on a tie, the rule that
            // TheLowerLuminanceBinWinsATie checks.
            int best = 0;
            for (int k = 1; k < 256; ++k)
            {
                best = count[k] > count[best] ? k : best;
            }
            // With no covered pixel the best count is 0, and the division below must not happen.
            if (count[best] > 0)
            {
                const float n = float(count[best]);
                result.colours[patch.index(x, y)] =
                    qRgb(int(float(sum[best][0]) / n), int(float(sum[best][1]) / n),
                         int(float(sum[best][2]) / n));
                result.filtered[patch.index(x, y)] = true;
            }
        }
    }
    return result;
}

} // namespace

// Few colours make ties frequent; holes and odd sizes exercise the borders.
TEST(ModeFilter, MatchesCountingEveryWindowAnew)
{
    // The fixed seed gives the same patches on each run, so a failure can be repeated.
    std::mt19937 random(17);
    const QRgb palette[] = {dark, light, grey, qRgb(41, 30, 20), qRgb(200, 60, 60)};
    // The first two sizes are smaller than the 11 × 11 window in both directions; the last two
    // exceed it, so pixels also leave the window as it moves.
    for (const QSize size : {QSize(1, 1), QSize(7, 3), QSize(12, 31), QSize(40, 29)})
    {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        Patch patch(size.width(), size.height(), grey);
        for (int y = 0; y < size.height(); ++y)
        {
            for (int x = 0; x < size.width(); ++x)
            {
                patch.set(x, y, palette[random() % 5]);
                if (random() % 4 == 0)
                {
                    patch.uncover(x, y);
                }
            }
        }
        const FilteredImage expected = countEveryWindow(patch);
        const FilteredImage filtered = patch.filter();
        EXPECT_EQ(filtered.colours, expected.colours);
        EXPECT_EQ(filtered.filtered, expected.filtered);
    }
}
