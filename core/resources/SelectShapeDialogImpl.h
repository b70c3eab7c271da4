#pragma once

#include <QImage>

#include "SelectShapeDialogBase.h"
#include "tessalycore_export.h"

// Generates a grey picture of the preview's size: a constant grey, a grey disc on black or a
// Gaussian bump, from the scale (the grey value) and the size (the disc's radius or the
// bump's width).
class TESSALYCORE_EXPORT SelectShapeDialogImpl : public SelectShapeDialogBase
{
    Q_OBJECT

public:
    enum Shape
    {
        Constant,
        Circle,
        Gaussian
    };

    explicit SelectShapeDialogImpl(QWidget* parent = nullptr);

    const QImage* getShapeImage() const { return &shapeImage; }

    // Fills the image with the shape for the scale (0-255) and the size (0-255).
    static void drawShape(QImage* image, Shape shape, int scale, int size);

public slots:
    void handleSliderValueChanged() override;

private:
    QImage shapeImage;
};
