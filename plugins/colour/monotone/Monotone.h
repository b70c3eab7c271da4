#pragma once

#include "ColourOperation.h"

// "Greyscale": the luminance of the colour, in all three channels.
class Monotone : public ColourOperation
{
public:
    static QRgb toGrey(QRgb colour);

protected:
    const char* getStatusMessage() const override { return "Converting to greyscale..."; }
    QRgb recolour(QRgb colour) const override { return toGrey(colour); }
};
