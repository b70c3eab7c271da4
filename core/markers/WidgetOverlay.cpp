/*
 * Keeps two transparent images of the widget's size and lays them over its picture at every paint
 * event. Drawing calls change only the images and request an update; the event filter then lets
 * the widget paint itself and adds the XOR layer, with the opaque layer on top. Each drawing first
 * fits the images to the widget's current size.
 */
#include "WidgetOverlay.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

WidgetOverlay* WidgetOverlay::of(QWidget* w)
{
    if (w == nullptr)
    {
        return nullptr;
    }
    // Only direct children count, so the overlay of a nested widget is not taken for that of w.
    WidgetOverlay* overlay = w->findChild<WidgetOverlay*>(QString(), Qt::FindDirectChildrenOnly);
    return overlay != nullptr ? overlay : new WidgetOverlay(w);
}

WidgetOverlay::WidgetOverlay(QWidget* widget) : QObject(widget), widget(widget)
{
    widget->installEventFilter(this);
    fitToWidget();
}

void WidgetOverlay::fitToWidget()
{
    // Figures survive as long as the size stays the same. A new QImage has undefined pixels, hence
    // the fill with zeros.
    if (xorLayer.size() != widget->size())
    {
        xorLayer = QImage(widget->size(), QImage::Format_ARGB32_Premultiplied);
        opaqueLayer = QImage(widget->size(), QImage::Format_ARGB32_Premultiplied);
        xorLayer.fill(0);
        opaqueLayer.fill(0);
    }
}

void WidgetOverlay::drawXor(const std::function<void(QPainter*)>& draw)
{
    fitToWidget();
    QPainter painter(&xorLayer);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    draw(&painter);
    painter.end();
    widget->update();
}

void WidgetOverlay::drawOpaque(const std::function<void(QPainter*)>& draw)
{
    fitToWidget();
    QPainter painter(&opaqueLayer);
    draw(&painter);
    painter.end();
    widget->update();
}

void WidgetOverlay::clearOverlay()
{
    fitToWidget();
    xorLayer.fill(0);
    opaqueLayer.fill(0);
    widget->update();
}

bool WidgetOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != widget)
    {
        return false;
    }
    if (event->type() == QEvent::Resize)
    {
        if (xorLayer.size() != widget->size())
        {
            fitToWidget();
            emit cleared(widget);
        }
        return false;
    }
    if (event->type() != QEvent::Paint)
    {
        return false;
    }
    // The widget paints itself first; the layers go over its picture within the same paint
    // event, the only time a widget may be painted on.
    static_cast<QObject*>(widget)->event(event);
    if (xorLayer.size() == widget->size())
    {
        QPainter painter(widget);
        // Where the XOR layer is zero the widget's picture stays as it is, since x ^ 0 = x.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.drawImage(0, 0, xorLayer);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, opaqueLayer);
    }
    // Stops the normal delivery of the event; the widget would otherwise paint a second time, over
    // the layers.
    return true;
}
