/*
 * A dialog filled by one label, which its layout resizes along with the window.
 */
#include "ImageViewer.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

ImageViewer::ImageViewer(QWidget* parent, const char* name) : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle("Image Viewer");
    resize(244, 245);
    pixmapLabel = new QLabel(this);
    pixmapLabel->setObjectName("PixmapLabel");
    // The pixmap is stretched to the label's size, without regard to its aspect ratio.
    pixmapLabel->setScaledContents(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pixmapLabel);
}

void ImageViewer::setPixmap(const QPixmap& pixmap)
{
    pixmapLabel->setPixmap(pixmap);
}
