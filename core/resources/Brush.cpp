/*
 * Holds a brush as two parallel arrays of optional channels, one for property values and one for
 * alpha masks, and moves it between memory, its definition file and a preview picture.
 * getSlotProperty fixes which property a slot stands for and getSlot inverts it; the setters,
 * getters, load and save go through these two. load reads one entry per stored property, and save
 * writes the same layout from the occupied slots. Both answer 1 for success and -1 for failure.
 */
#include "Brush.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>

#include "BrushDefinitionReader.h"
#include "BrushFileSet.h"
#include "FileTools.h"
#include "ResourceLogging.h"
#include "StatusBar.h"
#include "model/SurfelInterface.h"

const char* const Brush::magic = "KVLRBDFT";

namespace
{

QString joinPath(const QString& directory, const QString& fileName)
{
    return QDir::toNativeSeparators(directory + QLatin1Char('/') + fileName);
}

// The stem of the bitmap names; a tab or line end would split the file's words.
QString bitmapStem(const QString& name)
{
    // Replaces character by character: "soft  round" with two blanks becomes "soft__round". The
    // name itself keeps its blanks.
    static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
    return QString(name).replace(whiteSpace, QStringLiteral("_"));
}

// Returns the failure code of save, so that a caller can give the reason and leave in one
// statement. The reason may be null when nobody wants it.
int failSave(QString* reason, const QString& why)
{
    if (reason != nullptr)
    {
        *reason = why;
    }
    return -1;
}

} // namespace

Brush::Brush() = default;

Brush::Brush(const QString& name, QSize size) : name(name), size(size)
{
}

// Copies channel by channel, so that the new brush owns its channels and changing one brush's set
// leaves the other's alone. Empty slots stay null.
Brush::Brush(const Brush* other)
    : name(other->name), directory(other->directory), size(other->size), popupMenu(other->popupMenu)
{
    for (int slot = 0; slot < slotCount; ++slot)
    {
        if (other->channels[slot] != nullptr)
        {
            channels[slot] = std::make_unique<BrushChannel>(other->channels[slot].get());
        }
        if (other->alphaChannels[slot] != nullptr)
        {
            alphaChannels[slot] = std::make_unique<BrushChannel>(other->alphaChannels[slot].get());
        }
    }
}

Brush::~Brush() = default;

// Searches the slot table for the property. The -1 for a property without a slot is what makes the
// setters and removers do nothing and the getters return null.
int Brush::getSlot(int property)
{
    for (int slot = 0; slot < slotCount; ++slot)
    {
        if (getSlotProperty(slot) == property)
        {
            return slot;
        }
    }
    return -1;
}

int Brush::getSlotProperty(int slot)
{
    // Built once, on the first call, from the order of the editable properties. The list must hold
    // at least slotCount names, since names.at(i) does not check for a shorter one in a usable
    // way.
    static const std::array<int, slotCount> properties = []
    {
        std::array<int, slotCount> table{};
        const QStringList names = SurfelInterface::getEditableProperties();
        for (int i = 0; i < slotCount; ++i)
        {
            table[i] = SurfelInterface::getSystemProperty(names.at(i));
        }
        return table;
    }();
    return slot >= 0 && slot < slotCount ? properties[slot] : SurfelInterface::NO_PROPERTY;
}

// Replaces an earlier channel of the property. The channel is made with the brush's current size,
// so the size has to be settled before channels are set.
void Brush::setChannel(int property, float scale, const QImage* image)
{
    const int slot = getSlot(property);
    if (slot >= 0)
    {
        channels[slot] = std::make_unique<BrushChannel>(
            size, SurfelInterface::getNumOfPropertyBrushComponents(property), scale, image);
    }
}

void Brush::setAlphaChannel(int property, const QImage* image)
{
    const int slot = getSlot(property);
    if (slot >= 0)
    {
        // A mask has a single component and scale 1, whatever the property's own component count
        // is.
        alphaChannels[slot] = std::make_unique<BrushChannel>(size, 1, 1.0f, image);
    }
}

// Leaves the property's alpha mask in place. A mask without its channel is neither saved nor drawn
// in the preview, because both skip a slot whose channel is null.
void Brush::removeChannel(int property)
{
    const int slot = getSlot(property);
    if (slot >= 0)
    {
        channels[slot].reset();
    }
}

void Brush::removeAlphaChannel(int property)
{
    const int slot = getSlot(property);
    if (slot >= 0)
    {
        alphaChannels[slot].reset();
    }
}

void Brush::removeAllChannels()
{
    for (std::unique_ptr<BrushChannel>& channel : channels)
    {
        channel.reset();
    }
}

void Brush::removeAllAlphaChannels()
{
    for (std::unique_ptr<BrushChannel>& channel : alphaChannels)
    {
        channel.reset();
    }
}

BrushChannel* Brush::getChannel(int property) const
{
    const int slot = getSlot(property);
    return slot >= 0 ? channels[slot].get() : nullptr;
}

BrushChannel* Brush::getAlphaChannel(int property) const
{
    const int slot = getSlot(property);
    return slot >= 0 ? alphaChannels[slot].get() : nullptr;
}

int Brush::getNumOfUsedChannels() const
{
    // Counts property channels only; masks do not add to it. save relies on this, as the number
    // has to match the entries it writes.
    int used = 0;
    for (const std::unique_ptr<BrushChannel>& channel : channels)
    {
        used += channel != nullptr ? 1 : 0;
    }
    return used;
}

// Brush "soft round" with a property readable as "Gloss" gives "soft_roundGloss.bmp"; its mask
// adds "alpha" before the suffix, which keeps the two files apart.
QString Brush::getBitmapFileName(int property) const
{
    return bitmapStem(name) + SurfelInterface::getUserReadableProperty(property) +
           QStringLiteral(".bmp");
}

QString Brush::getAlphaBitmapFileName(int property) const
{
    return bitmapStem(name) + SurfelInterface::getUserReadableProperty(property) +
           QStringLiteral("alpha.bmp");
}

// Name, directory and channels are replaced before the definition is read. After -1 the brush
// therefore no longer has its former content and may hold only some of the new channels.
int Brush::load(const QString& fromDirectory, const QString& fileName)
{
    name = FileTools::getFileNameWithoutSuffix(fileName);
    directory = fromDirectory;
    removeAllChannels();
    removeAllAlphaChannels();
    return loadDefinition(joinPath(directory, fileName));
}

void Brush::reportDroppedChannel(const QString& channel, const QString& reason) const
{
    // The brush is still usable; the user should know what it lacks.
    const QString message =
        QStringLiteral("Brush \"%1\" has no %2 channel: %3").arg(name, channel, reason);
    qCDebug(resourceLog).noquote() << "Brush: load:" << message;
    StatusBar::getInstance()->showMessage(message, droppedChannelMessageTimeout);
}

int Brush::loadDefinition(const QString& path)
{
    BrushDefinitionReader reader;
    if (!reader.open(path) || !reader.readMagic(magic))
    {
        return -1;
    }
    int width = 0;
    int height = 0;
    int count = 0;
    if (!reader.readInt(&width) || !reader.readInt(&height) || !reader.readInt(&count))
    {
        return -1;
    }
    // The channels allocate width x height floats each: an impossible size ends the load
    // before anything is allocated.
    if (width < 1 || height < 1 || width > maximumSide || height > maximumSide || count < 0 ||
        count > slotCount)
    {
        return -1;
    }
    // Set before the loop, because the channels are loaded against this size.
    size = QSize(width, height);
    for (int line = 0; line < count; ++line)
    {
        int property = 0;
        if (!reader.readInt(&property))
        {
            return -1;
        }
        const int slot = getSlot(property);
        // A number without a slot ends the load, as the component count needed to read the channel
        // comes from the property.
        if (slot < 0)
        {
            return -1;
        }
        const int components = SurfelInterface::getNumOfPropertyBrushComponents(property);
        auto channel = std::make_unique<BrushChannel>();
        QString reason;
        // Three outcomes: negative ends the whole load, 0 drops this channel with a reason for the
        // user, and a positive result keeps it.
        const int loaded = channel->load(reader, directory, components, size, &reason);
        if (loaded < 0)
        {
            return -1;
        }
        if (loaded == 0)
        {
            reportDroppedChannel(SurfelInterface::getUserReadableProperty(property), reason);
        }
        channels[slot] = loaded > 0 ? std::move(channel) : nullptr;

        QByteArray alphaWord;
        // Read even after a dropped channel, since the reader has to get past the mask's words to
        // reach the next property number. A word other than "alpha" means that no mask follows.
        if (!reader.readWord(BrushDefinitionReader::alphaWordSize, &alphaWord))
        {
            return -1;
        }
        if (alphaWord == "alpha")
        {
            auto alpha = std::make_unique<BrushChannel>();
            const int alphaLoaded = alpha->load(reader, directory, 1, size, &reason);
            if (alphaLoaded < 0)
            {
                return -1;
            }
            if (alphaLoaded == 0)
            {
                reportDroppedChannel(SurfelInterface::getUserReadableProperty(property) +
                                         QStringLiteral(" alpha"),
                                     reason);
            }
            // A dropped mask leaves its slot null, and the channel is then used unmasked.
            alphaChannels[slot] = alphaLoaded > 0 ? std::move(alpha) : nullptr;
        }
    }
    return 1;
}

int Brush::save(const QString& toDirectory, QString* reason) const
{
    // The brush's own directory wins, so a loaded brush goes back to where it came from;
    // toDirectory serves a brush that has none yet.
    const QString target = directory.isEmpty() ? toDirectory : directory;
    // Without a directory the path would start at the root; a separator in the name would
    // put the files somewhere else.
    if (target.isEmpty())
    {
        return failSave(reason, QStringLiteral("no brush directory is set"));
    }
    if (!BrushChannel::isPlainFileName(name))
    {
        return failSave(reason, QStringLiteral("\"%1\" cannot be a file name").arg(name));
    }
    // Collects the definition and the bitmaps. An encoding failure below returns before
    // files.write is reached.
    BrushFileSet files;
    files.setDefinitionPath(joinPath(target, name + QStringLiteral(".kvb")));
    QByteArray& text = files.definition();
    text += magic;
    text += QByteArray("\n") + QByteArray::number(size.width()) + ' ' +
            QByteArray::number(size.height()) + '\n';
    // The loader reads exactly this many entries, so the number must equal the passes of the loop
    // below that are not skipped.
    text += QByteArray::number(getNumOfUsedChannels()) + '\n';
    for (int slot = 0; slot < slotCount; ++slot)
    {
        if (channels[slot] == nullptr)
        {
            continue;
        }
        const int property = getSlotProperty(slot);
        text += QByteArray::number(property) + ' ';
        if (channels[slot]->save(files, target, getBitmapFileName(property)) < 0)
        {
            return failSave(
                reason,
                QStringLiteral("the bitmap %1 cannot be encoded").arg(getBitmapFileName(property)));
        }
        if (alphaChannels[slot] != nullptr)
        {
            // The blanks on both sides separate the word from the channel's words before it and
            // the mask's words after it.
            text += " alpha ";
            if (alphaChannels[slot]->save(files, target, getAlphaBitmapFileName(property)) < 0)
            {
                return failSave(reason, QStringLiteral("the bitmap %1 cannot be encoded")
                                            .arg(getAlphaBitmapFileName(property)));
            }
        }
        else
        {
            text += " noalpha";
        }
        text += '\n';
    }
    return files.write(reason) ? 1 : -1;
}

// Draws one tile per slot side by side, in slot order. With width 16, slot 2 fills the columns 32
// to 47, whether or not the slots before it are used.
QImage Brush::createPreviewImage(unsigned width, unsigned height, bool withAlpha) const
{
    // Previews are icons; the bound keeps the strip's width inside an int.
    const int w = static_cast<int>(qMin(width, unsigned(maximumSide)));
    const int h = static_cast<int>(qMin(height, unsigned(maximumSide)));
    QImage preview(w * slotCount, h, QImage::Format_ARGB32);
    // A width or height of 0 also ends here, with a null image.
    if (preview.isNull())
    {
        return preview;
    }
    // Opaque black stays visible where a slot has no channel or no bitmap.
    preview.fill(0xFF000000u);
    for (int slot = 0; slot < slotCount; ++slot)
    {
        const BrushChannel* channel = channels[slot].get();
        if (channel == nullptr || channel->getBitmap()->isNull())
        {
            continue;
        }
        // The conversion to 32 bits per pixel is what allows the scan lines below to be read as
        // QRgb.
        const QImage tile = channel->getBitmap()
                                ->scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
        const BrushChannel* alpha = withAlpha ? alphaChannels[slot].get() : nullptr;
        QImage alphaTile;
        if (alpha != nullptr && !alpha->getBitmap()->isNull())
        {
            alphaTile = alpha->getBitmap()
                            ->scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
        }
        for (int y = 0; y < h; ++y)
        {
            const QRgb* source = reinterpret_cast<const QRgb*>(tile.constScanLine(y));
            QRgb* target = reinterpret_cast<QRgb*>(preview.scanLine(y)) + slot * w;
            // Without a mask the pixels are copied as they are, their own alpha included; with one
            // the result is made opaque.
            if (alphaTile.isNull())
            {
                std::copy(source, source + w, target);
                continue;
            }
            const QRgb* mask = reinterpret_cast<const QRgb*>(alphaTile.constScanLine(y));
            for (int x = 0; x < w; ++x)
            {
                // The mask's red value serves as its grey level, scaled from 0..255 to 0..1. A
                // mask of 128 gives about 0.502, so a red of 200 becomes 100: masked parts darken
                // towards black instead of turning transparent.
                const float a = float(qRed(mask[x])) * 0.003921569f;
                target[x] =
                    qRgba(int(float(qRed(source[x])) * a), int(float(qGreen(source[x])) * a),
                          int(float(qBlue(source[x])) * a), 0xFF);
            }
        }
    }
    return preview;
}
