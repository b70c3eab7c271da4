#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "ChannelComponent.h"
#include "tessalycore_export.h"

class BrushDefinitionReader;
class BrushFileSet;

// The paint of one property: its float components at the brush size, computed from a bitmap
// that the channel keeps at its own resolution (the bitmap is what the brush file stores).
class TESSALYCORE_EXPORT BrushChannel
{
public:
    // Empty: size -1, -1, no components, no bitmap.
    BrushChannel();
    // A null image gives components of the size with every value zero.
    BrushChannel(QSize size, int nOfComponents, float scale, const QImage* image);
    // Built anew from other's size, component count, scale and bitmap: values somebody wrote
    // into other's components are not copied.
    explicit BrushChannel(const BrushChannel* other);
    virtual ~BrushChannel() = default;

    BrushChannel(const BrushChannel&) = delete;
    BrushChannel& operator=(const BrushChannel&) = delete;

    const QImage* getBitmap() const { return &bitmap; }
    int getNOfComponents() const { return nOfComponents; }
    // Null outside 0 .. getNOfComponents() - 1.
    ChannelComponent* getComponent(int i) const;
    QSize getSize() const { return QSize(width, height); }
    float getScale() const { return scale; }

    // Reads the bitmap's file name from the definition and builds the channel from the image
    // directory + "/" + name. The word is consumed also on failure, so the reader stays in
    // step. -1 when the word is missing or too long (the load cannot go on), 0 when the image
    // cannot be loaded or its name would leave the directory (the channel is dropped), 1 when
    // the channel was built; then *reason, when given, says why it was dropped.
    int load(BrushDefinitionReader& reader, const QString& directory, int nOfComponents, QSize size,
             QString* reason = nullptr);
    // Appends fileName to the definition and adds the bitmap as directory + "/" + fileName
    // to the files; -1 when the bitmap cannot be encoded.
    int save(BrushFileSet& files, const QString& directory, const QString& fileName) const;

    // A name stays inside its directory: not empty, no separator, not "." or "..".
    static bool isPlainFileName(const QString& name);

private:
    void build(QSize size, int nOfComponents, float scale, const QImage* image);

    int width = -1;
    int height = -1;
    float scale = 1.0f;
    int nOfComponents = 0;
    std::vector<std::unique_ptr<ChannelComponent>> components;
    QImage bitmap;
};
