#include "Thermograph.h"

#include <QColor>
#include <cmath>

int Thermograph::toHue(QRgb colour)
{
    // The luminance weights divided by 255, so that white is one.
    const float weight = static_cast<float>(qRed(colour)) * 0.00083372544f +
                         static_cast<float>(qGreen(colour)) * 0.0028047059f +
                         static_cast<float>(qBlue(colour)) * 0.00028313725f;
    return static_cast<int>(std::floor(weight * 360.0f + 0.5f));
}

QRgb Thermograph::toHeat(QRgb colour)
{
    // Qt takes hues below 360 only; a full turn is red again.
    return QColor::fromHsv(toHue(colour) % 360, 255, 255).rgb() | 0xff000000u;
}
