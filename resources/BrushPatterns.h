#pragma once

#include <QColor>
#include <QImage>

// Grey and colour patterns for brush channels and bitmaps; grey images are 32-bit with equal
// red, green and blue, which is what the brush channels and their BMP files read best.
namespace BrushPatterns
{
QImage solid(int size, const QColor& colour);
// A smooth falloff from white in the centre to black at the rim.
QImage softDisc(int size);
// A white disc with an antialiased one-pixel edge on black.
QImage hardDisc(int size);
// A smooth raised cap: white in the centre, black outside the disc.
QImage dome(int size);
// A ridge along the vertical centre line, falling off to both sides.
QImage ridge(int size);
// A ridge's alpha: full in the middle rows, fading towards the top and bottom ends.
QImage ridgeFade(int size);
QImage checker(int size, int cells, const QColor& dark, const QColor& light);
// Value noise of a fixed seed: the same picture on every build.
QImage noise(int size, int cell, quint32 seed);
// Diagonal bands through the hues.
QImage rainbowStripes(int size, int bands);
} // namespace BrushPatterns
