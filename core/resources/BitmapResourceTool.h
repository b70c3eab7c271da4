#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "BitmapUserData.h"
#include "plugins/ResourceToolInterface.h"
#include "tessalycore_export.h"

class QMenu;
class ResourceMenu;

// The images of the bitmap directory that match the accepted depths and colour kinds, in a
// menu of thumbnails (sub-directories as sub-menus). Owns the images; the index of an image
// is its menu id. Announces the selected image with bitmapChanged().
class TESSALYCORE_EXPORT BitmapResourceTool : public ResourceToolInterface
{
    Q_OBJECT

public:
    static constexpr int thumbnailSide = 64;

    BitmapResourceTool(const QString& directory, BitmapUserData::BitmapProperties properties);
    ~BitmapResourceTool() override;

    QToolButton* addButtonToToolBar(QToolBar* toolBar) override;
    void addMenuToPushButton(QPushButton* button) override;

    QString getBitmapDirectory() const { return directory; }
    int getNofBitmaps() const { return static_cast<int>(bitmaps.size()); }
    const QImage* getSelectedBitmap() const { return selectedBitmap; }
    int getSelectedBitmapID() const { return selectedIndex; }
    BitmapUserData::BitmapProperties getBitmapProperties() const { return properties; }
    // Null outside 0 .. getNofBitmaps() - 1.
    const QImage* getBitmap(int index) const;
    QMenu* getMenu() const;

    void setBitmapProperties(BitmapUserData::BitmapProperties properties);
    // Nothing without bitmaps; an index past the end selects the last bitmap.
    void setBitmapSelected(unsigned index);

    // The menu picture of an image: unscaled up to 64 pixels each way, else scaled so that
    // the longer side is 64.
    static QImage createThumbnail(const QImage& image);

public slots:
    void handleBitmapSelected(int id);
    void handleBitmapDirectoryChanged(const QString directory);

signals:
    void bitmapChanged(const QImage* bitmap);

private:
    void rebuild();
    void addBitmapFile(const QString& directory, const QString& fileName, QMenu* into);

    QString directory;
    BitmapUserData::BitmapProperties properties;
    std::vector<std::unique_ptr<QImage>> bitmaps;
    std::unique_ptr<ResourceMenu> menu;
    int selectedIndex = -1;
    const QImage* selectedBitmap = nullptr;
    QPointer<QPushButton> pushButton;
};
