/*
 * Turns mouse drags into rotations, translations and scalings of the scene or the active object. A
 * press stores the position, and each move event applies only the difference from the previous
 * one. The three operations branch on currentItem; for an object they wrap the change between
 * objectToMove() and objectMoved(), which share the transaction in objectMove. That transaction
 * lasts until the last button is released or the tool is deselected. The press also applies the
 * tool's own preview setting, and the last release brings back the configured one.
 */
#include "NavigationTool.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>

#include "MatrixFunctions.h"
#include "MouseButtonState.h"
#include "NavigationConfigurationWidget.h"
#include "ToolButtons.h"
#include "TrackBall.h"
#include "model/EditTransaction.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/ViewFraming.h"

namespace
{

const float degreesToRadians = 0.017453292f;
const float scalePerPixel = 0.025f;
const float smallestScaleFactor = 0.1f;

} // namespace

NavigationTool::NavigationTool()
    : sceneIcon(ToolButtons::makeIcon(QStringLiteral("Resources/NavigationIcon.png"),
                                      QStringLiteral("Resources/NavigationIcon_disabled.png"))),
      objectIcon(ToolButtons::makeIcon(QStringLiteral("Resources/BuilderIcon.png"),
                                       QStringLiteral("Resources/BuilderIcon_disabled.png"))),
      configurationWidget(new NavigationConfigurationWidget())
{
    // Set before the signal is connected, so this first value does not come back through the slot.
    configurationWidget->getPreviewRendererCheckBox()->setChecked(usePreviewRenderer);
    configurationWidget->getObjectCoordinateSystemCheckBox()->setEnabled(false);
    connect(configurationWidget->getPreviewRendererCheckBox(), &QCheckBox::toggled, this,
            &NavigationTool::handlePreviewRendererToggled);
}

NavigationTool::~NavigationTool()
{
    // The widget is made without a parent; if it was given one that has already deleted it, the
    // pointer is null and this does nothing.
    delete configurationWidget.data();
}

QToolButton* NavigationTool::addButtonToToolBar(QToolBar* toolBar)
{
    ToolButtons::Texts texts;
    texts.objectName = QStringLiteral("Navigation Tool");
    texts.textLabel = QStringLiteral("Navigation Tool (<b>N</b>)");
    texts.groupText = QStringLiteral("Rotate, translate and zoom");
    texts.whatsThis = QStringLiteral(
        "<img src=\"Resources/NavigationIcon.png\"> Click this button to rotate, scale and "
        "translate the scene or individual objects:<ul><li>left and hold mouse button over "
        "button: choose tool</li><li>left mouse button: rotate the scene/object</li><li>middle "
        "mouse button: translate the scene/object in z-direction</li><li>right mouse button: "
        "translate the scene/object in x/y-direction</li><li>right mouse button + SHIFT: "
        "translate the scene/object in z-direction</li><li>right mouse button + CONTROL: scale "
        "the scene/object</li></ul>");
    button = ToolButtons::addToggleButton(toolBar, sceneIcon, texts);

    menu = std::make_unique<QMenu>();
    sceneItem = menu->addAction(sceneIcon, QStringLiteral("Move the Scene"));
    objectItem = menu->addAction(objectIcon, QStringLiteral("Move the Active Object"));
    connect(sceneItem, &QAction::triggered, this, [this]() { handleToolSelected(SCENE_ITEM); });
    connect(objectItem, &QAction::triggered, this, [this]() { handleToolSelected(OBJECT_ITEM); });
    button->setMenu(menu.get());
    button->setPopupMode(QToolButton::DelayedPopup);
    handleToolSelected(currentItem);
    button->setEnabled(isAvailable());
    return button;
}

QWidget* NavigationTool::getToolConfigurationWidget() const
{
    return configurationWidget;
}

bool NavigationTool::isAvailable() const
{
    return Scene::getInstance()->getNofObjects() > 0;
}

void NavigationTool::handleToolSelected(int id)
{
    currentItem = id == OBJECT_ITEM ? OBJECT_ITEM : SCENE_ITEM;
    const bool objectMode = currentItem == OBJECT_ITEM;
    if (button)
    {
        button->setIcon(objectMode ? objectIcon : sceneIcon);
        // Choosing a mode from the button's menu also means using the tool.
        if (button->isEnabled() && !button->isChecked())
        {
            // click() emits clicked() as a user's click would, which setChecked() does not; the
            // isChecked() test keeps it from toggling an active button off.
            button->click();
        }
    }
    if (configurationWidget)
    {
        configurationWidget->getObjectCoordinateSystemCheckBox()->setEnabled(objectMode);
    }
}

void NavigationTool::handlePreviewRendererToggled(bool on)
{
    // Read at the next press, so a drag under way keeps its renderer.
    usePreviewRenderer = on;
}

void NavigationTool::handleMousePressEvent(QMouseEvent* event)
{
    lastX = event->pos().x();
    lastY = event->pos().y();
    // A drag of an object is one step of the history, however many buttons join it; camera
    // moves are none.
    if (currentItem == OBJECT_ITEM && !objectMove)
    {
        objectMove = std::make_unique<EditTransaction>(QStringLiteral("Move Object"));
    }
    RendererManager::getInstance()->setPreviewRendererEnabled(usePreviewRenderer, true);
}

void NavigationTool::handleMouseReleaseEvent(QMouseEvent* event)
{
    // buttons() leaves out the one released here; while another is still down, the drag and its
    // history step go on.
    if (event->buttons() != Qt::NoButton)
    {
        return;
    }
    objectMove.reset();
    RendererManager::getInstance()->setPreviewRendererEnabled(
        Configuration::getInstance()->isPreviewRendererEnabled(), true);
}

void NavigationTool::deselectTool()
{
    // A drag cut short by a tool key still ends its step.
    objectMove.reset();
}

// Must come before the change, so that the transaction knows the object first. Opens the step
// itself if none is open, for instance when deselectTool() closed it in mid-drag. Without an
// active object it returns null and opens nothing.
Object* NavigationTool::objectToMove()
{
    Object* object = Scene::getInstance()->getActiveObject();
    if (object != nullptr)
    {
        if (!objectMove)
        {
            objectMove = std::make_unique<EditTransaction>(QStringLiteral("Move Object"));
        }
        objectMove->aboutToMove(object);
    }
    return object;
}

void NavigationTool::objectMoved()
{
    // Relies on the transaction being open, so call it only after objectToMove() returned an
    // object.
    objectMove->flush();
}

void NavigationTool::handleMouseMoveEvent(QMouseEvent* event)
{
    const int x0 = lastX;
    const int y0 = lastY;
    const int x1 = event->pos().x();
    const int y1 = event->pos().y();
    // Stored even when no case below matches, so a drag that passes through an unused combination
    // does not jump when it goes on.
    lastX = x1;
    lastY = y1;
    using namespace MouseButtonState;
    switch (MouseButtonState::of(event))
    {
    case LEFT:
        rotate(x0, y0, x1, y1);
        break;
    case RIGHT:
        // Screen y grows downwards, hence y0 - y1: moving up 5 pixels gives +5.
        translate(Vector3D(static_cast<float>(x1 - x0), static_cast<float>(y0 - y1), 0.0f));
        break;
    case MIDDLE:
    case RIGHT | SHIFT:
        translate(Vector3D(0.0f, 0.0f, -2.0f * static_cast<float>(y1 - y0)));
        break;
    case RIGHT | CONTROL:
        // Up 10 pixels gives 10 * 0.025 + 1 = 1.25, down 10 gives 0.75. Beyond 36 pixels down in
        // one event the floor of 0.1 holds; without it, 40 would give a factor of 0.
        scale(std::max(static_cast<float>(y0 - y1) * scalePerPixel + 1.0f, smallestScaleFactor));
        break;
    default:
        break;
    }
}

void NavigationTool::handleKeyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void NavigationTool::handleKeyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void NavigationTool::rotate(int x0, int y0, int x1, int y1)
{
    const QSize size = Configuration::getInstance()->getViewPortSize();
    const float w = static_cast<float>(size.width());
    const float h = static_cast<float>(size.height());
    float angle = 0.0f;
    Vector3D axis;
    // Maps pixels to the range -1 to 1: at a width of 800, x = 0 gives -1 and 400 gives 0. On
    // failure the return comes before an object is entered in the history.
    if (!TrackBall::calculateRotationMatrix(2.0f * x0 / w - 1.0f, 2.0f * y0 / h - 1.0f,
                                            2.0f * x1 / w - 1.0f, 2.0f * y1 / h - 1.0f, &angle,
                                            &axis.x, &axis.y, &axis.z))
    {
        return;
    }
    angle *= degreesToRadians;
    if (currentItem == SCENE_ITEM)
    {
        Scene::getInstance()->rotate(angle, axis.x, axis.y, axis.z, true);
    }
    else if (Object* object = objectToMove())
    {
        axis = toObjectDirection(axis);
        object->rotate(angle, axis.x, axis.y, axis.z, false);
        objectMoved();
    }
}

void NavigationTool::translate(Vector3D translation)
{
    // A pixel is one unit at the sample scene's size, in proportion for other sizes.
    translation = translation * ViewFraming::getNavigationUnit();
    if (currentItem == SCENE_ITEM)
    {
        Scene::getInstance()->translate(translation.x, translation.y, translation.z, true);
    }
    else if (Object* object = objectToMove())
    {
        object->translate(toObjectDirection(translation), false);
        objectMoved();
    }
}

void NavigationTool::scale(float factor)
{
    if (currentItem == SCENE_ITEM)
    {
        Scene::getInstance()->scale(factor, factor, factor, true);
    }
    else if (Object* object = objectToMove())
    {
        // One factor for all axes has no direction, so toObjectDirection() is not needed here.
        object->scale(factor, factor, factor, false);
        objectMoved();
    }
}

// With the box checked the direction is used as it is, along the object's axes. Otherwise the
// inverse of the scene's rotation is applied, which cancels that rotation so that the object
// follows the mouse on screen: if the scene turns x onto y, a drag along (1, 0, 0) becomes (0, -1,
// 0), which the scene turns back to (1, 0, 0).
Vector3D NavigationTool::toObjectDirection(Vector3D direction) const
{
    if (configurationWidget &&
        configurationWidget->getObjectCoordinateSystemCheckBox()->isChecked())
    {
        return direction;
    }
    float rotation[16];
    float inverse[16];
    Scene::getInstance()->getRotationMatrix(rotation);
    MtrInverse4x4f(rotation, inverse);
    return MtrMultVector3D(inverse, direction);
}
