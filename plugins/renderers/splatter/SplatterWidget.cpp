#include "SplatterWidget.h"

#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "plugins/FrameBufferInterface.h"
#include "services/Configuration.h"
#include "services/LogCategories.h"
#include "tools/DefaultMouseHandler.h"

namespace
{

const int resizeDelay = 250;

} // namespace

SplatterWidget::SplatterWidget(FrameBufferInterface* frameBuffer, QWidget* parent, const char* name)
    : QWidget(parent), frameBuffer(frameBuffer), resizeTimer(new QTimer(this))
{
    setObjectName(name);
    // Every pixel is painted here; no background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // Brush tools follow the mouse with their cursor also while no button is held.
    setMouseTracking(true);
    resizeTimer->setSingleShot(true);
    connect(resizeTimer, &QTimer::timeout, this, &SplatterWidget::handleResizeTimerDone);
}

QSize SplatterWidget::sizeHint() const
{
    return Configuration::getInstance()->getViewPortSize();
}

QSize SplatterWidget::minimumSizeHint() const
{
    return Configuration::getInstance()->getMinimumViewPortSize();
}

void SplatterWidget::repaintFrame()
{
    clearOverlay();
    newFramePending = true;
    repaint();
}

void SplatterWidget::drawXor(const std::function<void(QPainter*)>& draw)
{
    if (overlay.size() != size())
    {
        clearOverlay();
    }
    // Qt's raster operations fill on a pool of worker threads, whose end the program cannot
    // wait for; the figure is drawn plainly into a scratch layer instead and XORed in here.
    if (scratch.size() != overlay.size())
    {
        scratch = QImage(overlay.size(), QImage::Format_ARGB32_Premultiplied);
        scratch.fill(0);
    }
    QPainter painter(&scratch);
    draw(&painter);
    painter.end();
    // The whole layer is walked at every outline a stroke moves, though a figure covers little
    // of it: blocks of pixels are tested at once and skipped when empty.
    const int width = scratch.width();
    const int height = scratch.height();
    const int block = 16;
    for (int y = 0; y < height; ++y)
    {
        QRgb* figure = reinterpret_cast<QRgb*>(scratch.scanLine(y));
        QRgb* target = reinterpret_cast<QRgb*>(overlay.scanLine(y));
        for (int start = 0; start < width; start += block)
        {
            const int end = std::min(width, start + block);
            QRgb any = 0;
            for (int x = start; x < end; ++x)
            {
                any |= figure[x];
            }
            if (any == 0)
            {
                continue;
            }
            for (int x = start; x < end; ++x)
            {
                target[x] ^= figure[x];
                figure[x] = 0;
            }
        }
    }
    overlayInUse = true;
    update();
}

void SplatterWidget::drawOpaque(const std::function<void(QPainter*)>& draw)
{
    if (opaqueLayer.size() != size())
    {
        clearOverlay();
    }
    QPainter painter(&opaqueLayer);
    draw(&painter);
    painter.end();
    opaqueInUse = true;
    update();
}

void SplatterWidget::drawXorLine(QPoint from, QPoint to, QColor colour)
{
    drawXor(
        [&](QPainter* painter)
        {
            painter->setPen(colour);
            painter->drawLine(from, to);
        });
}

void SplatterWidget::drawXorRectangle(QRect rectangle, QColor colour)
{
    drawXor(
        [&](QPainter* painter)
        {
            painter->setPen(colour);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(rectangle);
        });
}

void SplatterWidget::drawXorEllipse(QRect rectangle, QColor colour)
{
    drawXor(
        [&](QPainter* painter)
        {
            painter->setPen(colour);
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(rectangle);
        });
}

void SplatterWidget::clearOverlay()
{
    if (overlay.size() != size())
    {
        overlay = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        opaqueLayer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        overlay.fill(0);
        opaqueLayer.fill(Qt::transparent);
    }
    // A layer out of use is clear already; every frame comes here, the layers are as large.
    if (overlayInUse)
    {
        overlay.fill(0);
    }
    if (opaqueInUse)
    {
        opaqueLayer.fill(Qt::transparent);
    }
    if (overlayInUse || opaqueInUse)
    {
        overlayInUse = false;
        opaqueInUse = false;
        update();
    }
}

void SplatterWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (resizing)
    {
        painter.drawImage(0, 0, resizedImage);
        return;
    }
    const QImage* image = frameBuffer->getImage();
    if (overlayInUse && overlay.size() == size())
    {
        // XOR the colour bits only, so the picture stays opaque.
        QImage composed = image->copy(rect());
        const int width = std::min(composed.width(), overlay.width());
        const int height = std::min(composed.height(), overlay.height());
        for (int y = 0; y < height; ++y)
        {
            QRgb* target = reinterpret_cast<QRgb*>(composed.scanLine(y));
            const QRgb* source = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
            for (int x = 0; x < width; ++x)
            {
                target[x] ^= source[x] & 0x00ffffffu;
            }
        }
        painter.drawImage(0, 0, composed);
    }
    else
    {
        painter.drawImage(0, 0, *image);
    }
    if (opaqueInUse && opaqueLayer.size() == size())
    {
        painter.drawImage(0, 0, opaqueLayer);
    }
    painter.end();
    // Only a new frame asks the tools to draw again; their overlay survives other repaints.
    if (newFramePending)
    {
        newFramePending = false;
        emit widgetRepainted();
    }
}

void SplatterWidget::resizeEvent(QResizeEvent* event)
{
    qCDebug(lcRender, "SplatterWidget: resizeEvent: RECEIVED");
    resizeTimer->start(resizeDelay);
    resizing = true;
    // Shown for a moment only; the toolkit's smooth scaling would also start worker threads.
    resizedImage = frameBuffer->getImage()->scaled(event->size(), Qt::IgnoreAspectRatio,
                                                   Qt::FastTransformation);
    clearOverlay();
    update();
    emit widgetRepainted();
}

void SplatterWidget::handleResizeTimerDone()
{
    resizing = false;
    resizedImage = QImage();
    update();
    Configuration::getInstance()->setViewPortSize(size());
}

void SplatterWidget::mousePressEvent(QMouseEvent* event)
{
    DefaultMouseHandler::handleMousePressEvent(event);
}

void SplatterWidget::mouseMoveEvent(QMouseEvent* event)
{
    DefaultMouseHandler::handleMouseMoveEvent(event);
}

void SplatterWidget::mouseReleaseEvent(QMouseEvent* event)
{
    DefaultMouseHandler::handleMouseReleaseEvent(event);
    if (event->buttons() == Qt::NoButton && mouseGrabber() == this)
    {
        releaseMouse();
    }
}

void SplatterWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown in the middle of a drag, when a tool switched to this renderer: the widget that
    // got the press is hidden now, so the rest of the drag must come here.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
    {
        grabMouse();
    }
}

void SplatterWidget::wheelEvent(QWheelEvent* event)
{
    DefaultMouseHandler::handleMouseWheelEvent(event);
}

void SplatterWidget::keyPressEvent(QKeyEvent* event)
{
    // Keys belong to the main window, which hands them to the tools.
    event->ignore();
}
