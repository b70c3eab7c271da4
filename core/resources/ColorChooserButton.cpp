#include "ColorChooserButton.h"

#include <QMouseEvent>

ColorChooserButton::ColorChooserButton(QWidget* parent) : QToolButton(parent)
{
}

void ColorChooserButton::mousePressEvent(QMouseEvent* event)
{
    if (isChecked())
    {
        return;
    }
    if (event->button() == Qt::LeftButton)
    {
        emit chooseFGColor();
    }
    else if (event->button() == Qt::RightButton)
    {
        emit chooseBGColor();
    }
}
