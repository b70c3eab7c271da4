// Feeds the brush definition reader: a load either fails with -1 or gives a brush whose
// channels all have the brush size and the component count of their property; a loaded brush
// saves and loads again to the same channels.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "BrushFuzzSeed.h"

namespace
{

QString memoryDirectory()
{
    return QDir(QStringLiteral("/dev/shm")).exists()
               ? QStringLiteral("/dev/shm/tessaly-brush-fuzz-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/tessaly-brush-fuzz-XXXXXX");
}

void check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

void checkChannels(const Brush& brush)
{
    check(brush.getSize().width() >= 1 && brush.getSize().width() <= Brush::maximumSide);
    check(brush.getSize().height() >= 1 && brush.getSize().height() <= Brush::maximumSide);
    for (int slot = 0; slot < Brush::slotCount; ++slot)
    {
        const int property = Brush::getSlotProperty(slot);
        const BrushChannel* channel = brush.getChannel(property);
        const BrushChannel* alpha = brush.getAlphaChannel(property);
        check(channel == nullptr ||
              (channel->getSize() == brush.getSize() &&
               channel->getNOfComponents() ==
                   SurfelInterface::getNumOfPropertyBrushComponents(property)));
        check(alpha == nullptr ||
              (alpha->getSize() == brush.getSize() && alpha->getNOfComponents() == 1));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir input(memoryDirectory());
    static QTemporaryDir output(memoryDirectory());
    // Every bitmap name the seeds use exists, so that channel lines lead to real images.
    static const bool prepared = makeSeedBrush(0x7F)->save(input.path()) == 1;
    check(prepared);

    QFile file(input.filePath(QStringLiteral("input.kvb")));
    check(file.open(QIODevice::WriteOnly) &&
          file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
              static_cast<qint64>(size));
    file.close();

    Brush brush;
    const int loaded = brush.load(input.path(), QStringLiteral("input.kvb"));
    check(loaded == 1 || loaded == -1);
    if (loaded != 1)
    {
        return 0;
    }
    checkChannels(brush);

    // The same channels, built anew from the loaded bitmaps, saved elsewhere and read back.
    Brush target(QStringLiteral("output"), brush.getSize());
    for (int slot = 0; slot < Brush::slotCount; ++slot)
    {
        const int property = Brush::getSlotProperty(slot);
        if (const BrushChannel* channel = brush.getChannel(property))
        {
            target.setChannel(property, 1.0f, channel->getBitmap());
        }
        if (const BrushChannel* alpha = brush.getAlphaChannel(property))
        {
            target.setAlphaChannel(property, alpha->getBitmap());
        }
    }
    check(target.save(output.path()) == 1);
    Brush again;
    check(again.load(output.path(), QStringLiteral("output.kvb")) == 1);
    check(again.getSize() == brush.getSize());
    for (int slot = 0; slot < Brush::slotCount; ++slot)
    {
        const int property = Brush::getSlotProperty(slot);
        check(again.hasChannel(property) == brush.hasChannel(property));
        // An alpha channel is stored with its channel only; alone it paints nothing.
        check(again.hasAlphaChannel(property) ==
              (brush.hasChannel(property) && brush.hasAlphaChannel(property)));
    }
    return 0;
}
