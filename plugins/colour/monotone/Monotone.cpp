#include "Monotone.h"

#include <algorithm>
#include <cmath>

QRgb Monotone::toGrey(QRgb colour)
{
    const float luminance = 0.2126f * static_cast<float>(qRed(colour)) +
                            0.7152f * static_cast<float>(qGreen(colour)) +
                            0.0722f * static_cast<float>(qBlue(colour));
    // The weights add up to one, give or take a rounding: white stays 255.
    const int grey = std::min(255, static_cast<int>(std::floor(luminance + 0.5f)));
    return qRgba(grey, grey, grey, 255);
}
