#pragma once

#include "MarkerInterface.h"
#include "MyGeomkit.h"
#include "tessalycore_export.h"

// A point of the bitmap, kept as fractions x and y (0 to 1) of its widget's width and height.
class TESSALYCORE_EXPORT Marker2D : public MarkerInterface
{
public:
    // The texture coordinate's u and v are the fractions x and y.
    Marker2D(MyGeomkit::textureCoordinate position, bool selected, unsigned int id, style s);

    bool isClicked(QPoint p, const QWidget* w) const override;
    void setID(unsigned int id) override { this->id = id; }
    unsigned int getID() const override { return id; }
    // (trunc(width·x + 0.5), trunc(height·y + 0.5)).
    QPoint getPosition(const QWidget* w) const override;
    void setSelected(bool selected) override { this->selected = selected; }
    bool isSelected() const override { return selected; }
    void setStyle(style s) override { markerStyle = s; }
    style getStyle() const override { return markerStyle; }
    void togglePainting(QWidget* w) override;
    // Valid while p lies inside w.
    bool moveTo(QPoint p, QWidget* w) override;

    float getNormalX() const { return x; }
    float getNormalY() const { return y; }
    bool isDrawn() const { return drawn; }

private:
    float x;
    float y;
    unsigned int id;
    bool selected;
    bool drawn = true;
    style markerStyle;
};
