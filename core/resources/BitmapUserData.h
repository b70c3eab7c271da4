#pragma once

#include "tessalycore_export.h"

class QImage;

// The kinds of images a bitmap resource tool lists, as a bit set of bitmapProperties.
class TESSALYCORE_EXPORT BitmapUserData
{
public:
    enum bitmapProperties
    {
        DEPTH_1 = 0x01,
        DEPTH_8 = 0x02,
        DEPTH_16 = 0x04,
        DEPTH_32 = 0x08,
        GRAYSCALE = 0x10,
        COLOR = 0x20
    };
    typedef int BitmapProperties;

    // Admitted when the image's depth is one of 1, 8, 16, 32 and admitted, and its colour
    // kind (grey or colour) is admitted too.
    static bool accepts(BitmapProperties properties, const QImage& image);
};
