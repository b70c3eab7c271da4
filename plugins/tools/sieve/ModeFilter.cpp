#include "ModeFilter.h"

#include <algorithm>
#include <array>

namespace
{

const int windowRadius = 5;

struct Bin
{
    int count = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
};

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

    // Only the bins a window touched are searched and cleared, so a pixel costs its window.
    std::array<Bin, 256> bins{};
    std::array<int, (2 * windowRadius + 1) * (2 * windowRadius + 1)> touched{};
    for (int y = 0; y < height; ++y)
    {
        const int top = std::max(y - windowRadius, 0);
        const int bottom = std::min(y + windowRadius, height - 1);
        for (int x = 0; x < width; ++x)
        {
            const int left = std::max(x - windowRadius, 0);
            const int right = std::min(x + windowRadius, width - 1);
            int nofTouched = 0;
            for (int wy = top; wy <= bottom; ++wy)
            {
                for (int wx = left; wx <= right; ++wx)
                {
                    const int index = wx + wy * width;
                    if (!covered[index])
                    {
                        continue;
                    }
                    const QRgb colour = colours[index];
                    const int k = luminanceBin(colour);
                    Bin& bin = bins[k];
                    if (bin.count == 0)
                    {
                        touched[nofTouched++] = k;
                    }
                    ++bin.count;
                    bin.red += qRed(colour);
                    bin.green += qGreen(colour);
                    bin.blue += qBlue(colour);
                }
            }
            if (nofTouched == 0)
            {
                continue;
            }
            int winner = touched[0];
            for (int i = 1; i < nofTouched; ++i)
            {
                const int k = touched[i];
                if (bins[k].count > bins[winner].count ||
                    (bins[k].count == bins[winner].count && k < winner))
                {
                    winner = k;
                }
            }
            const Bin& bin = bins[winner];
            const float count = float(bin.count);
            result.colours[x + y * width] =
                qRgba(int(float(bin.red) / count), int(float(bin.green) / count),
                      int(float(bin.blue) / count), 0xFF);
            result.filtered[x + y * width] = true;
            for (int i = 0; i < nofTouched; ++i)
            {
                bins[touched[i]] = Bin();
            }
        }
    }
    return result;
}

namespace
{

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

int patchPixelIndex(float u, float v, QSize size)
{
    return clampedPixel(u, size.width()) + clampedPixel(v, size.height()) * size.width();
}
