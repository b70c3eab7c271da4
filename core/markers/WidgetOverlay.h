#pragma once

#include <QImage>
#include <QObject>

#include "plugins/RenderOverlay.h"
#include "tessalycore_export.h"

class QWidget;

// An XOR layer for a widget that has none of its own (a render widget has): the layer is shown
// over whatever the widget paints, so drawing a figure twice erases it. The layer lives as a
// child of the widget and is emptied when the widget's size changes, since what it holds was
// placed for the old size; it then announces cleared(), on which the owners of the figures draw
// them again.
class TESSALYCORE_EXPORT WidgetOverlay : public QObject, public RenderOverlay
{
    Q_OBJECT

public:
    // The layer of w, made on first use.
    static WidgetOverlay* of(QWidget* w);

    void drawXor(const std::function<void(QPainter*)>& draw) override;
    void drawOpaque(const std::function<void(QPainter*)>& draw) override;
    void clearOverlay() override;

    // What the layer holds; the colour bits are XORed onto the widget's picture.
    const QImage& getImage() const { return xorLayer; }

signals:
    void cleared(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WidgetOverlay(QWidget* widget);
    void fitToWidget();

    QWidget* widget;
    QImage xorLayer;
    QImage opaqueLayer;
};
