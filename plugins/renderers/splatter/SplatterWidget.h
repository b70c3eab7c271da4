#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

#include "plugins/RenderOverlay.h"

class FrameBufferInterface;
class QPainter;
class QTimer;

// Shows the frame buffer's image. Tools draw their cursors into an overlay with XOR, so that
// drawing a shape twice erases it, or plainly into a second layer; a new frame starts with
// clean layers before widgetRepainted() asks the tools to draw again.
class SplatterWidget : public QWidget, public RenderOverlay
{
    Q_OBJECT

public:
    // The frame buffer is not owned.
    SplatterWidget(FrameBufferInterface* frameBuffer, QWidget* parent, const char* name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Shows a new frame at once; the overlay is cleared and widgetRepainted() follows.
    void repaintFrame();
    bool isResizing() const { return resizing; }

    // Paints with the given function into the overlay, XORed with what is there: a pixel the
    // figure covers flips by the figure's colour.
    void drawXor(const std::function<void(QPainter*)>& draw) override;
    void drawOpaque(const std::function<void(QPainter*)>& draw) override;
    void drawXorLine(QPoint from, QPoint to, QColor colour);
    void drawXorRectangle(QRect rectangle, QColor colour);
    void drawXorEllipse(QRect rectangle, QColor colour);
    void clearOverlay() override;
    const QImage& getOverlay() const { return overlay; }

signals:
    void widgetRepainted();
    void widgetResized(QResizeEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void handleResizeTimerDone();

private:
    FrameBufferInterface* frameBuffer;
    QTimer* resizeTimer;
    bool resizing = false;
    // The old picture, scaled to the new size, shown until the frame is rendered again.
    QImage resizedImage;
    QImage overlay;
    // Empty between draws: the figure of one drawXor() before it is XORed into the overlay.
    QImage scratch;
    QImage opaqueLayer;
    bool overlayInUse = false;
    bool opaqueInUse = false;
    bool newFramePending = false;
};
