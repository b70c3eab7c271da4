#pragma once

#include <QImage>
#include <memory>

#include "model/SurfelInterface.h"
#include "resources/Brush.h"

// The brush behind the brush reader's seeds: named "Seed", 8 x 8, with a channel (and every
// other one an alpha channel) for each slot in the mask. The fuzz target writes the bitmaps
// of all slots beside its input, so that the seeds' names find real images.
inline std::unique_ptr<Brush> makeSeedBrush(int slotMask)
{
    auto brush = std::make_unique<Brush>(QStringLiteral("Seed"), QSize(8, 8));
    QImage image(6, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            image.setPixel(x, y, qRgb(40 * x, 50 * y, 200 - 20 * x));
        }
    }
    for (int slot = 0; slot < Brush::slotCount; ++slot)
    {
        if ((slotMask & (1 << slot)) != 0)
        {
            const int property = Brush::getSlotProperty(slot);
            brush->setChannel(property, 1.0f, &image);
            if (slot % 2 == 0)
            {
                brush->setAlphaChannel(property, &image);
            }
        }
    }
    return brush;
}
