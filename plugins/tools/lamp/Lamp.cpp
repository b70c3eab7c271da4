/*
 * Turns mouse positions into the scene's light direction, which is stored in the shared
 * Configuration. A press may switch to the preview renderer and let its widget grab the mouse;
 * moves then update the light, and the release frees the mouse and puts the renderer back to the
 * configured choice. The settings widget is created together with the tool button, and its check
 * box decides whether drags use the preview.
 */
#include "Lamp.h"

#include "HemisphereMapping.h"
#include "LampLog.h"
#include "LightConfigurationWidget.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "tools/ToolButtons.h"

#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

namespace
{

std::unique_ptr<QCursor> makeLampCursor()
{
    const QPixmap picture(QStringLiteral("Resources/LampCursor.png"));
    if (picture.isNull())
    {
        // Without its picture the tool still works; the cross shows where the mouse points.
        qCWarning(lampLog) << "Lamp: Lamp: Resources/LampCursor.png not found, using the cross";
        return std::make_unique<QCursor>(Qt::CrossCursor);
    }
    // -1, -1: the hot spot in the picture's centre.
    return std::make_unique<QCursor>(picture, -1, -1);
}

} // namespace

Lamp::Lamp() : toolCursor(makeLampCursor())
{
}

Lamp::~Lamp()
{
    // A grab left behind would keep the mouse tied to the preview widget after the tool is gone.
    releaseDrag();
    delete configurationWidget.data();
}

QToolButton* Lamp::addButtonToToolBar(QToolBar* toolBar)
{
    toolButton = ToolButtons::addToggleButton(
        toolBar,
        ToolButtons::makeIcon(QStringLiteral("Resources/LampIcon.png"),
                              QStringLiteral("Resources/LampIcon_disabled.png")),
        {QStringLiteral("Light Tool"), QStringLiteral("Control the lighting of the scene"),
         QString(),
         QStringLiteral("<img src=\"Resources/LampIcon.png\"> Click this button to control the "
                        "scene lighting using the "
                        "mouse:<ul><li>Press left mouse button to set light direction</ul>")});
    toolButton->setEnabled(true);

    // Adding the button again replaces the settings widget; on the first call the pointer is null
    // and the delete does nothing.
    delete configurationWidget.data();
    configurationWidget = new LightConfigurationWidget();
    QCheckBox* checkBox = configurationWidget->getPreviewRendererCheckBox();
    // Set before connecting, so that this initial value does not come back through the slot.
    checkBox->setChecked(usePreviewRenderer);
    connect(checkBox, &QCheckBox::toggled, this, &Lamp::handlePreviewRendererToggled);
    return toolButton;
}

QWidget* Lamp::getToolConfigurationWidget() const
{
    return configurationWidget.data();
}

void Lamp::handleMousePressEvent(QMouseEvent* event)
{
    // Applies to a press of any button, and only if the settings do not already have the preview
    // renderer on.
    if (!Configuration::getInstance()->isPreviewRendererEnabled() && usePreviewRenderer)
    {
        // Only for the drag: the release restores what the settings say.
        RendererManager::getInstance()->setPreviewRendererEnabled(true, false);
        // Must follow the switch, because the preview widget can take the mouse only once it is
        // visible.
        holdDragOnPreviewWidget();
    }
    if (event->button() == Qt::LeftButton)
    {
        setLightFromPosition(event->position().toPoint());
    }
}

void Lamp::handleMouseMoveEvent(QMouseEvent* event)
{
    // Left must be the only button down and no modifier held. The press does not test modifiers,
    // so a Shift press sets the light but a Shift drag leaves it there.
    if (event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
    {
        setLightFromPosition(event->position().toPoint());
    }
}

void Lamp::handleMouseReleaseEvent(QMouseEvent*)
{
    releaseDrag();
    // Reads the configured value instead of the check box, so the result is right even if the box
    // was toggled during the drag or the press switched nothing.
    RendererManager::getInstance()->setPreviewRendererEnabled(
        Configuration::getInstance()->isPreviewRendererEnabled(), true);
}

void Lamp::handleKeyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void Lamp::handleKeyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void Lamp::handlePreviewRendererToggled(bool on)
{
    usePreviewRenderer = on;
}

void Lamp::holdDragOnPreviewWidget()
{
    RendererInterface* preview = RendererManager::getInstance()->getPreviewRenderer();
    QWidget* widget = preview != nullptr ? preview->getRendererWidget() : nullptr;
    // Qt can grab the mouse only for a visible widget, and a grab held by another widget is left
    // alone. dragWidget is set only when the grab was taken here.
    if (widget != nullptr && widget->isVisible() && QWidget::mouseGrabber() == nullptr)
    {
        widget->grabMouse();
        dragWidget = widget;
    }
}

void Lamp::releaseDrag()
{
    // Does nothing without a grab of its own, so both the release handler and the destructor can
    // call it at any time.
    if (dragWidget)
    {
        dragWidget->releaseMouse();
    }
    dragWidget = nullptr;
}

void Lamp::setLightFromPosition(const QPoint& position)
{
    Configuration* configuration = Configuration::getInstance();
    const Vector3D direction = hemisphereDirection(position, configuration->getViewPortSize());
    qCDebug(lampLog, "Lamp: setLightFromPosition: (%d, %d) gives (%f, %f, %f)", position.x(),
            position.y(), direction.x, direction.y, direction.z);
    configuration->setLightDirection(direction);
}
