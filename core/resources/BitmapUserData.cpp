/*
 * Filters images by their depth bit first and then by their grey or colour bit.
 */
#include "BitmapUserData.h"

#include <QImage>

bool BitmapUserData::accepts(BitmapProperties properties, const QImage& image)
{
    int depthBit = 0;
    switch (image.depth())
    {
    case 1:
        depthBit = DEPTH_1;
        break;
    case 8:
        depthBit = DEPTH_8;
        break;
    case 16:
        depthBit = DEPTH_16;
        break;
    case 32:
        depthBit = DEPTH_32;
        break;
    default:
        return false;
    }
    if ((properties & depthBit) == 0)
    {
        return false;
    }
    // With 0x22 an 8-bit grey image passes the depth test but fails here, as 0x22 & 0x10 is 0.
    return (properties & (image.isGrayscale() ? GRAYSCALE : COLOR)) != 0;
}
