#include "ColorChooserButton.h"

#include <QMouseEvent>

ColorChooserButton::ColorChooserButton(QWidget* parent) : QToolButton(parent)
{
    // The right button chooses the background colour; it must not also open the tool bar's
    // context menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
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
