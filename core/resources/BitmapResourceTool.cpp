/*
 * Fills a menu with thumbnails of the images found in one directory and announces which of them is
 * selected. Constructing the tool does not read the directory: rebuild walks it when the menu is
 * attached to a push button, when the accepted kinds change and when the directory changes. The
 * walk hands files to addBitmapFile, which stores an accepted image and connects its menu entry to
 * handleBitmapSelected under the image's index. Images, menu and selection therefore have to
 * change together.
 */
#include "BitmapResourceTool.h"

#include <QAction>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "ResourceLogging.h"
#include "ResourceMenu.h"

BitmapResourceTool::BitmapResourceTool(const QString& directory,
                                       BitmapUserData::BitmapProperties properties)
    : directory(directory), properties(properties),
      menu(std::make_unique<ResourceMenu>(QStringLiteral("Bitmaps")))
{
}

BitmapResourceTool::~BitmapResourceTool() = default;

QMenu* BitmapResourceTool::getMenu() const
{
    return menu->getMenu();
}

QToolButton* BitmapResourceTool::addButtonToToolBar(QToolBar* toolBar)
{
    QToolButton* button = new QToolButton(toolBar);
    button->setIcon(QIcon(QPixmap()));
    button->setText(QStringLiteral("Bitmap Resource Tool"));
    button->setToolTip(QStringLiteral("Choose a bitmap"));
    button->setObjectName(QStringLiteral("Bitmap Resource Tool"));
    if (toolBar != nullptr)
    {
        toolBar->addWidget(button);
    }
    return button;
}

void BitmapResourceTool::addMenuToPushButton(QPushButton* button)
{
    // Stored before rebuild, which enables or disables the button by the number of images found.
    pushButton = button;
    rebuild();
    button->setMenu(getMenu());
}

const QImage* BitmapResourceTool::getBitmap(int index) const
{
    return index >= 0 && index < getNofBitmaps() ? bitmaps[static_cast<size_t>(index)].get()
                                                 : nullptr;
}

QImage BitmapResourceTool::createThumbnail(const QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    if (width <= thumbnailSide && height <= thumbnailSide)
    {
        return image;
    }
    // Keeps the proportions: 100 x 300 gives other = 64 * 100 / 300 + 0.5 = 21.8, cut to 21, so
    // the thumbnail is 21 x 64.
    const int longer = qMax(width, height);
    const int shorter = qMin(width, height);
    // At least one pixel, so that a thin strip still has a thumbnail.
    const int other = qMax(1, static_cast<int>(double(thumbnailSide) * shorter / longer + 0.5));
    const QSize size = width >= height ? QSize(thumbnailSide, other) : QSize(other, thumbnailSide);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void BitmapResourceTool::rebuild()
{
    // The selection goes first because it points into the images that clear() destroys. Pointers
    // handed out earlier by getBitmap or bitmapChanged end here too, so receivers have to take the
    // new one from the signal below.
    selectedIndex = -1;
    selectedBitmap = nullptr;
    bitmaps.clear();
    const bool walked =
        menu->refill(directory, [this](const QString& from, const QString& fileName, QMenu* into)
                     { addBitmapFile(from, fileName, into); });
    if (!walked)
    {
        qCDebug(resourceLog, "BitmapResourceTool: rebuild: cannot read %s", qPrintable(directory));
    }
    // After a failed walk or without images the selection stays at -1, and the signal below
    // carries null.
    if (walked && !bitmaps.empty())
    {
        selectedIndex = 0;
        selectedBitmap = bitmaps.front().get();
    }
    if (pushButton != nullptr)
    {
        pushButton->setEnabled(!bitmaps.empty());
    }
    emit bitmapChanged(selectedBitmap);
}

void BitmapResourceTool::addBitmapFile(const QString& from, const QString& fileName, QMenu* into)
{
    QImageReader reader(from + QLatin1Char('/') + fileName);
    // Judges by the file's bytes, so an image with the wrong suffix can still be read.
    reader.setDecideFormatFromContent(true);
    auto image = std::make_unique<QImage>(reader.read());
    if (image->isNull() || !BitmapUserData::accepts(properties, *image))
    {
        qCDebug(resourceLog, "BitmapResourceTool: rebuild: skipped %s/%s", qPrintable(from),
                qPrintable(fileName));
        return;
    }
    // Taken before push_back, so it equals the index the image is about to get. Skipped files
    // return above and use up no id.
    const int id = getNofBitmaps();
    QAction* action = ResourceMenu::addEntry(into, id);
    action->setIcon(ResourceMenu::pictureIcon(createThumbnail(*image)));
    connect(action, &QAction::triggered, this, [this, id] { handleBitmapSelected(id); });
    bitmaps.push_back(std::move(image));
}

void BitmapResourceTool::setBitmapProperties(BitmapUserData::BitmapProperties newProperties)
{
    properties = newProperties;
    rebuild();
}

void BitmapResourceTool::setBitmapSelected(unsigned index)
{
    const int chosen = ResourceMenu::clampSelection(index, getNofBitmaps());
    if (chosen >= 0)
    {
        handleBitmapSelected(chosen);
    }
}

void BitmapResourceTool::handleBitmapSelected(int id)
{
    // An id out of range keeps the old selection and emits nothing; choosing the current image
    // again does emit.
    if (id < 0 || id >= getNofBitmaps())
    {
        return;
    }
    selectedIndex = id;
    selectedBitmap = bitmaps[static_cast<size_t>(id)].get();
    emit bitmapChanged(selectedBitmap);
}

void BitmapResourceTool::handleBitmapDirectoryChanged(const QString newDirectory)
{
    directory = newDirectory;
    rebuild();
}
