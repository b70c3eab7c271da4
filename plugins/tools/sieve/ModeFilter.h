#pragma once

#include <QRgb>
#include <QSize>
#include <QVector>

// The filtered patch: one colour per buffer pixel, row by row, and whether the pixel got a
// filtered colour at all.
struct FilteredImage
{
    QVector<QRgb> colours;
    // False where the pixel's window held no covered pixel: it keeps its own colour.
    QVector<bool> filtered;
};

// A mode filter over an 11 × 11 window, clipped at the borders: every pixel takes the average
// colour of the most frequent luminance bin among the covered pixels of its window, the lower
// bin winning ties. colours and covered hold size.width() × size.height() values, row by row.
FilteredImage modeFilter(const QVector<QRgb>& colours, const QVector<bool>& covered, QSize size);

// The luminance bin (0 … 255) that the filter counts a colour in.
int luminanceBin(QRgb colour);

// The pixel of a size-sized image that a surfel with patch coordinates (u, v) takes its colour
// from; coordinates outside the image are clamped to its border.
int patchPixelIndex(float u, float v, QSize size);
