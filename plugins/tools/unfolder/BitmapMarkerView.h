#pragma once

#include <QLabel>

class Marker2D;
class QPixmap;

// The bitmap of the chosen brush channel, on which the user places the 2D markers: a left click
// away from the markers adds one at the clicked fraction of the view, a click on one toggles its
// selection, dragging moves it (out of the view removes it), the right button deselects all.
// It is the marker manager's 2D widget from its construction to its destruction; the markers
// are drawn into a layer over the picture that survives repaints.
class BitmapMarkerView : public QLabel
{
    Q_OBJECT

public:
    explicit BitmapMarkerView(QWidget* parent = nullptr);
    ~BitmapMarkerView() override;

    // Shows the pixmap at its own size, or nothing for null.
    void showPixmap(const QPixmap* pixmap);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The picked marker while it is still one of the manager's, else null.
    Marker2D* pickedMarker() const;

    Marker2D* picked = nullptr;
    bool dragging = false;
    bool moved = false;
};
