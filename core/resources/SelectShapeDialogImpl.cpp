/*
 * Draws the chosen shape into an image and shows it in the preview label. Any change of a slider
 * or shape button runs handleSliderValueChanged(), which reads the form and has drawShape()
 * repaint the whole image. The pointer from getShapeImage() therefore sees each new picture.
 */
#include "SelectShapeDialogImpl.h"

#include <QPixmap>
#include <cmath>

#include "ui_SelectShapeDialogBase.h"

namespace
{

QRgb grey(int value)
{
    // The factor copies the byte into red, green and blue: 0x80 gives 0xFF808080. A value outside
    // 0-255 would spill into other channels.
    return 0xFF000000u | static_cast<QRgb>(value) * 0x010101u;
}

} // namespace

SelectShapeDialogImpl::SelectShapeDialogImpl(QWidget* parent)
    : SelectShapeDialogBase(parent),
      shapeImage(form->shapePixmapLabel->minimumSize(), QImage::Format_RGB32)
{
    // The base class has already connected the sliders, so this can draw at once; shapeImage must
    // exist by then.
    form->scaleValueSlider->setValue(255);
    form->sizeValueSlider->setValue(100);
    // Also when the sliders stood there already.
    handleSliderValueChanged();
}

void SelectShapeDialogImpl::handleSliderValueChanged()
{
    Shape shape = Gaussian;
    if (form->constRadioButton->isChecked())
    {
        shape = Constant;
    }
    else if (form->circleRadioButton->isChecked())
    {
        shape = Circle;
    }
    else if (!form->gaussianRadioButton->isChecked())
    {
        return;
    }
    // The size means nothing to a constant grey.
    form->sizeValueSlider->setEnabled(shape != Constant);
    form->sizeTextLabel->setEnabled(shape != Constant);
    drawShape(&shapeImage, shape, form->scaleValueSlider->value(), form->sizeValueSlider->value());
    form->shapePixmapLabel->setPixmap(QPixmap::fromImage(shapeImage));
}

void SelectShapeDialogImpl::drawShape(QImage* image, Shape shape, int scale, int size)
{
    if (shape == Constant)
    {
        image->fill(grey(scale));
        return;
    }
    const int width = image->width();
    const int height = image->height();
    // The radius is measured in image widths: 255 gives the inscribed circle.
    const double radius = size / 510.0;
    const double radiusSquared = radius * radius;
    // The 1 avoids a division by zero at size 0. A larger size gives a smaller factor and so a
    // wider bump: size 99 gives 2, squared 4.
    const double s = 200.0 / (size + 1);
    const double sSquared = static_cast<float>(s * s);
    for (int y = 0; y < height; ++y)
    {
        // Writing QRgb values needs a 32-bit image, as shapeImage is.
        QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        // Offsets are fractions of each side, from -0.5 up, so an image that is not square gets an
        // ellipse.
        const double dy = double(y) / height - 0.5;
        for (int x = 0; x < width; ++x)
        {
            const double dx = double(x) / width - 0.5;
            const double distanceSquared = dx * dx + dy * dy;
            if (shape == Circle)
            {
                // At size 0 even the centre is black, since 0 <= 0 holds.
                line[x] = radiusSquared <= distanceSquared ? 0xFF000000u : grey(scale);
            }
            else
            {
                // The factor is 1 at the centre and falls outwards, so the grey stays within 0 and
                // scale. Size 99 and scale 255 give 93 at distance 0.5.
                line[x] = grey(static_cast<int>(scale * std::exp(-sSquared * distanceSquared)));
            }
        }
    }
}
