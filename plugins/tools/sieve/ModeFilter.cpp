#include "ModeFilter.h"

#include <algorithm>
#include <array>

namespace
{

const int windowRadius = 5;

// The luminance histogram of one window, with the colour sums of every bin.
class WindowHistogram
{
public:
    WindowHistogram(const QVector<QRgb>& colours, const QVector<int>& bins, int width)
        : colours(colours), bins(bins), width(width)
    {
    }

    void clear()
    {
        counts.fill(0);
        sums.fill({0, 0, 0});
    }

    // Adds (sign 1) or removes (sign -1) the covered pixels of column x, rows top to bottom.
    void addColumn(int x, int top, int bottom, int sign)
    {
        for (int y = top; y <= bottom; ++y)
        {
            const int index = x + y * width;
            const int k = bins[index];
            if (k < 0)
            {
                continue;
            }
            const QRgb colour = colours[index];
            counts[k] += sign;
            sums[k][0] += sign * qRed(colour);
            sums[k][1] += sign * qGreen(colour);
            sums[k][2] += sign * qBlue(colour);
        }
    }

    // The most frequent bin's average colour, the lower bin winning ties; false for a window
    // without covered pixels.
    bool dominantColour(QRgb& colour) const
    {
        // The largest count first (a plain reduction the compiler vectorises), then the first
        // bin that has it, which is the lower bin of a tie.
        int largest = 0;
        for (int count : counts)
        {
            largest = std::max(largest, count);
        }
        if (largest == 0)
        {
            return false;
        }
        int winner = 0;
        while (counts[winner] != largest)
        {
            ++winner;
        }
        const float count = float(largest);
        colour = qRgba(int(float(sums[winner][0]) / count), int(float(sums[winner][1]) / count),
                       int(float(sums[winner][2]) / count), 0xFF);
        return true;
    }

private:
    const QVector<QRgb>& colours;
    const QVector<int>& bins;
    const int width;
    std::array<int, 256> counts{};
    std::array<std::array<int, 3>, 256> sums{};
};

// Written so that NaN also ends at 0 and no out-of-range float reaches the int conversion.
int clampedPixel(float coordinate, int extent)
{
    if (!(coordinate > 0.0f))
    {
        return 0;
    }
    if (coordinate >= float(extent))
    {
        return extent - 1;
    }
    return int(coordinate);
}

} // namespace

int luminanceBin(QRgb colour)
{
    return (5 * qBlue(colour) + 16 * qGreen(colour) + 11 * qRed(colour)) / 32;
}

FilteredImage modeFilter(const QVector<QRgb>& colours, const QVector<bool>& covered, QSize size)
{
    const int width = size.width();
    const int height = size.height();
    FilteredImage result;
    if (width <= 0 || height <= 0 || colours.size() < width * height ||
        covered.size() < width * height)
    {
        return result;
    }
    result.colours = colours.mid(0, width * height);
    result.filtered = QVector<bool>(width * height, false);

    // Every pixel's bin once, -1 where nothing was drawn.
    QVector<int> bins(width * height);
    for (int i = 0; i < width * height; ++i)
    {
        bins[i] = covered[i] ? luminanceBin(colours[i]) : -1;
    }
    // The window slides along each row: one column leaves and one enters per step, and
    // the counts are exact integers, so the result is that of counting every window anew.
    WindowHistogram histogram(colours, bins, width);
    for (int y = 0; y < height; ++y)
    {
        const int top = std::max(y - windowRadius, 0);
        const int bottom = std::min(y + windowRadius, height - 1);
        histogram.clear();
        for (int x = 0; x <= std::min(windowRadius, width - 1); ++x)
        {
            histogram.addColumn(x, top, bottom, 1);
        }
        for (int x = 0; x < width; ++x)
        {
            QRgb colour = 0;
            if (histogram.dominantColour(colour))
            {
                result.colours[x + y * width] = colour;
                result.filtered[x + y * width] = true;
            }
            if (x - windowRadius >= 0)
            {
                histogram.addColumn(x - windowRadius, top, bottom, -1);
            }
            if (x + windowRadius + 1 < width)
            {
                histogram.addColumn(x + windowRadius + 1, top, bottom, 1);
            }
        }
    }
    return result;
}

int patchPixelIndex(float u, float v, QSize size)
{
    return clampedPixel(u, size.width()) + clampedPixel(v, size.height()) * size.width();
}
