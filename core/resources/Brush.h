#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <array>
#include <memory>

#include "BrushChannel.h"
#include "tessalycore_export.h"

class QMenu;

// The paint of the painting tools: for each editable surfel property an optional channel
// (the amount of change per brush pixel) and an optional alpha channel (how strongly it is
// blended in). All channels share the brush size. On disk a brush is a definition file
// "<name>.kvb" and one BMP bitmap per channel beside it.
class TESSALYCORE_EXPORT Brush
{
public:
    static constexpr int slotCount = 7;
    static const char* const magic;
    // The largest brush side a file may announce; the brush builder offers less.
    static constexpr int maximumSide = 1024;

    // Empty: size -1, -1, no channels; used before load().
    Brush();
    Brush(const QString& name, QSize size);
    // Name, size, directory and popup menu copied, every channel deep-copied.
    explicit Brush(const Brush* other);
    virtual ~Brush();

    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    QString getName() const { return name; }
    void setName(const QString& newName) { name = newName; }
    QString getDirectory() const { return directory; }
    QSize getSize() const { return size; }
    // Changes only the size: existing channels keep theirs, so set the size first.
    void setSize(QSize newSize) { size = newSize; }
    int getMenuId() const { return menuId; }
    void setMenuId(int id) { menuId = id; }
    QMenu* getPopupMenu() const { return popupMenu; }
    void setPopupMenu(QMenu* menu) { popupMenu = menu; }

    // A property without a slot is ignored.
    void setChannel(int property, float scale, const QImage* image);
    void setAlphaChannel(int property, const QImage* image);
    void removeChannel(int property);
    void removeAlphaChannel(int property);
    void removeAllChannels();
    void removeAllAlphaChannels();
    bool hasChannel(int property) const { return getChannel(property) != nullptr; }
    bool hasAlphaChannel(int property) const { return getAlphaChannel(property) != nullptr; }
    BrushChannel* getChannel(int property) const;
    BrushChannel* getAlphaChannel(int property) const;
    int getNumOfUsedChannels() const;

    // The slot of a property, -1 when it has none; the property of a slot.
    static int getSlot(int property);
    static int getSlotProperty(int slot);

    // 1 on success, -1 on failure. A channel whose bitmap is missing or unreadable is dropped
    // and the load goes on; a bad magic, a property without a slot, a truncated file, an
    // impossible size or an overlong word end it.
    int load(const QString& directory, const QString& fileName);
    // Into the brush's own directory, or the argument when it has none. 1 on success, -1 when
    // there is no directory, the name would leave it, or a file could not be written; the
    // old files then stay as they were, and reason (when given) says why.
    int save(const QString& directory, QString* reason = nullptr) const;

    // The bitmap file names: white space of the name replaced by "_".
    QString getBitmapFileName(int property) const;
    QString getAlphaBitmapFileName(int property) const;

    // One width x height tile per slot, in slot order; black where a slot has no channel.
    // With withAlpha the colours are darkened by the alpha bitmap.
    QImage createPreviewImage(unsigned width, unsigned height, bool withAlpha) const;

private:
    static constexpr int droppedChannelMessageTimeout = 5000;

    int loadDefinition(const QString& path);
    // A channel the definition names could not be built and is left out.
    void reportDroppedChannel(const QString& channel, const QString& reason) const;

    QString name;
    QString directory;
    QSize size{-1, -1};
    int menuId = -1;
    QMenu* popupMenu = nullptr;
    std::array<std::unique_ptr<BrushChannel>, slotCount> channels;
    std::array<std::unique_ptr<BrushChannel>, slotCount> alphaChannels;
};
