#pragma once

#include "ColourOperation.h"

// "Predator": the luminance of the colour as the hue of a fully saturated, bright colour, from
// red for black through the rainbow back to red for white.
class Thermograph : public ColourOperation
{
public:
    // The hue from 0 to 360.
    static int toHue(QRgb colour);
    static QRgb toHeat(QRgb colour);

protected:
    const char* getStatusMessage() const override { return "Converting to heat map..."; }
    QRgb recolour(QRgb colour) const override { return toHeat(colour); }
};
