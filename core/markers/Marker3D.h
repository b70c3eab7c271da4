#pragma once

#include "MarkerInterface.h"
#include "tessalycore_export.h"

class SurfelInterface;

// A surfel of the active object, drawn where it is seen in the main render widget. Its pixel
// position and camera depth are taken anew at every drawing; it is drawn only where no surface
// lies clearly in front of it.
class TESSALYCORE_EXPORT Marker3D : public MarkerInterface
{
public:
    // The surfel is not owned.
    Marker3D(SurfelInterface* surfel, bool selected, unsigned int id, style s);

    bool isClicked(QPoint p, const QWidget* w) const override;
    void setID(unsigned int id) override { this->id = id; }
    unsigned int getID() const override { return id; }
    // The pixel position of the last drawing (or move).
    QPoint getPosition(const QWidget* w) const override;
    void setSelected(bool selected) override { this->selected = selected; }
    bool isSelected() const override { return selected; }
    void setStyle(style s) override { markerStyle = s; }
    style getStyle() const override { return markerStyle; }
    // Does nothing while the marker is dragged.
    void togglePainting(QWidget* w) override;
    // Pins the surfel of the active object seen at p; false when there is none.
    bool moveTo(QPoint p, QWidget* w) override;

    SurfelInterface* getSurfel() const { return surfel; }
    void setSurfel(SurfelInterface* surfel) { this->surfel = surfel; }
    void setDragged(bool dragged) { this->dragged = dragged; }
    bool isDragged() const { return dragged; }
    bool isDrawn() const { return drawn; }
    // Camera-space depth of the last drawing.
    float getDepth() const { return z; }

private:
    // Projects the surfel and, when it is visible, draws the marker there.
    void paint(QWidget* w);

    SurfelInterface* surfel;
    int x = 0;
    int y = 0;
    float z = 0.0f;
    unsigned int id;
    bool selected;
    bool drawn = true;
    bool dragged = false;
    style markerStyle;
};
