/*
 * Keeps a foreground and a background colour and paints both onto the icon of a tool bar button. A
 * press on the button arrives as a signal and opens the colour dialog; a confirmed colour then
 * goes through setFGColor() or setBGColor(), which store it, redraw the icon and tell the
 * listeners. Code that sets a colour takes the same route, so the stored value, the icon and the
 * signal stay in step.
 */
#include "ColorChooserTool.h"

#include <QColorDialog>
#include <QPainter>
#include <QToolBar>

#include "ColorChooserButton.h"

namespace
{

const char* const iconFile = "Resources/ColorChooserIcon.png";

} // namespace

ColorChooserTool::ColorChooserTool()
{
    blankIcon.load(QString::fromLatin1(iconFile));
    if (blankIcon.isNull())
    {
        // Without the resource the two squares still show the colours.
        blankIcon = QPixmap(24, 24);
        blankIcon.fill(Qt::transparent);
    }
    updateIcon();
}

ColorChooserTool::~ColorChooserTool() = default;

QToolButton* ColorChooserTool::addButtonToToolBar(QToolBar* toolBar)
{
    ColorChooserButton* button = new ColorChooserButton(toolBar);
    button->setIcon(icon);
    button->setText(QStringLiteral("Color Chooser Tool"));
    button->setToolTip(QStringLiteral("Choose a color from a palette"));
    button->setObjectName(QStringLiteral("Color Chooser Tool"));
    button->setWhatsThis(QStringLiteral("<img src=\"") + QString::fromLatin1(iconFile) +
                         QStringLiteral("\"> Click this button to choose a color:<ul><li>Left "
                                        "button: choose foreground color</li><li>Right button: "
                                        "choose background color</li></ul>"));
    connect(button, &ColorChooserButton::chooseFGColor, this,
            &ColorChooserTool::handleChooseFGColor);
    connect(button, &ColorChooserButton::chooseBGColor, this,
            &ColorChooserTool::handleChooseBGColor);
    // Without a tool bar the button has no parent, so the caller must own it.
    if (toolBar != nullptr)
    {
        toolBar->addWidget(button);
    }
    // Only the button added last is remembered, and updateIcon() repaints that one.
    toolButton = button;
    return button;
}

void ColorChooserTool::addMenuToPushButton(QPushButton*)
{
}

QToolButton* ColorChooserTool::getToolButton() const
{
    return toolButton;
}

void ColorChooserTool::setFGColor(QRgb color)
{
    foregroundColor = color;
    updateIcon();
    // Emitted even when the colour is unchanged, so a listener must not simply call the setter
    // back.
    emit fgColorChanged(foregroundColor);
}

void ColorChooserTool::setBGColor(QRgb color)
{
    backgroundColor = color;
    updateIcon();
    emit bgColorChanged(backgroundColor);
}

void ColorChooserTool::updateIcon()
{
    // The pixmaps share their data until the painter detaches this one, so blankIcon stays
    // unpainted for the next call.
    icon = blankIcon;
    QPainter painter(&icon);
    painter.setPen(QPen(Qt::black, 1));
    // The foreground square lies over the background square, as in paint programs.
    painter.fillRect(QRect(8, 8, 10, 10), QColor::fromRgb(backgroundColor));
    // A one-pixel outline reaches one pixel past the fill: the fill covers 8 to 17, the outline
    // runs along 8 and 18.
    painter.drawRect(QRect(8, 8, 10, 10));
    painter.fillRect(QRect(4, 4, 10, 10), QColor::fromRgb(foregroundColor));
    painter.drawRect(QRect(4, 4, 10, 10));
    painter.end();
    // The constructor draws the icon before there is a button.
    if (toolButton != nullptr)
    {
        toolButton->setIcon(icon);
    }
}

bool ColorChooserTool::chooseColor(QRgb* color, const QString& title)
{
    // The dialog runs its own event loop, in which the button may be deleted; the QPointer is then
    // null, hence the test afterwards.
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(*color), toolButton, title);
    if (toolButton != nullptr)
    {
        toolButton->setDown(false);
    }
    // Cancelling gives an invalid colour, and the caller's value stays untouched.
    if (!chosen.isValid())
    {
        return false;
    }
    *color = chosen.rgb() | 0xFF000000u;
    return true;
}

void ColorChooserTool::handleChooseFGColor()
{
    QRgb color = foregroundColor;
    if (chooseColor(&color, QStringLiteral("Foreground Color")))
    {
        setFGColor(color);
    }
}

void ColorChooserTool::handleChooseBGColor()
{
    QRgb color = backgroundColor;
    if (chooseColor(&color, QStringLiteral("Background Color")))
    {
        setBGColor(color);
    }
}
