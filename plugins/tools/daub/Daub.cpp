#include "Daub.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolBar>
#include <algorithm>

#include "DaubLog.h"
#include "StatusBar.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "painting/OrthoMapper.h"
#include "painting/Painter.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "resources/Brush.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"
#include "tools/MouseButtonState.h"
#include "tools/ToolButtons.h"

namespace
{

const int messageTimeout = 2000;

BrushChooserTool* brushChooser()
{
    return CoreResourceTools::getInstance()->getBrushChooserTool();
}

// Takes surfels that were never announced out of their collection again and frees them.
void discard(SurfelCollection* collection, const QVector<SurfelInterface*>& surfels)
{
    for (SurfelInterface* surfel : surfels)
    {
        if (surfel != nullptr && collection->takeSurfel(surfel))
        {
            surfel->destroy();
        }
    }
}

} // namespace

Daub::Daub()
    : toolCursor(std::make_unique<QCursor>(Qt::CrossCursor)),
      configurationWidget(new BrushConfigurationWidget())
{
    connect(configurationWidget->getOrientationNormalRadioButton(), &QRadioButton::toggled, this,
            &Daub::handleToolOrientationChanged);
    connect(configurationWidget->getTouchingSurfaceRadioButton(), &QRadioButton::toggled, this,
            &Daub::handleTouchingAlignmentChanged);
}

Daub::~Daub()
{
    closeStroke();
    disconnectAll();
    delete configurationWidget.data();
}

QToolButton* Daub::addButtonToToolBar(QToolBar* toolBar)
{
    toolButton = ToolButtons::addToggleButton(
        toolBar,
        ToolButtons::makeIcon(QStringLiteral("Resources/DaubIcon.png"),
                              QStringLiteral("Resources/DaubIcon_disabled.png")),
        {QStringLiteral("Brush Tool"), QStringLiteral("Paint with a brush"), QString(),
         QStringLiteral(
             "<img source=\"brush\"> Click this button to draw on the 3D-surface:<ul><li>Control + "
             "middle mouse button: change brush height</li><li>Shift + middle mouse button: change "
             "brush width</li><li>Alt + middle mouse button: change scale </li><li>Shift + right "
             "mouse button: change intrusion</li></ul>")});
    toolButton->setEnabled(isAvailable());
    return toolButton;
}

bool Daub::isAvailable() const
{
    BrushChooserTool* chooser = brushChooser();
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    return chooser != nullptr && chooser->getSelectedBrush() != nullptr && renderer != nullptr &&
           renderer->isInteractive() && Scene::getInstance()->getNofObjects() > 0;
}

void Daub::selectTool()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RendererManager* manager = RendererManager::getInstance();
    mainRenderer = manager->getMainRenderer();
    if (mainRenderer == nullptr || manager->getAuxiliaryRenderer() == nullptr)
    {
        qCWarning(daubLog) << "Daub: selectTool: no main or auxiliary renderer";
        QApplication::restoreOverrideCursor();
        return;
    }
    selected = true;
    BrushChooserTool* chooser = brushChooser();
    handleSelectedBrushChanged(chooser != nullptr ? chooser->getSelectedBrush() : nullptr);

    disconnectAll();
    Scene* scene = Scene::getInstance();
    connections << connect(scene, &Scene::sceneMoved, this, &Daub::handleSceneMoved)
                << connect(Configuration::getInstance(), &Configuration::viewPortSizeChanged, this,
                           &Daub::handleViewPortSizeChanged)
                << connect(scene, &Scene::activeObjectChanged, this,
                           &Daub::handleActiveObjectChanged);
    if (chooser != nullptr)
    {
        connections << connect(chooser, &BrushChooserTool::brushChanged, this,
                               &Daub::handleSelectedBrushChanged);
    }
    if (QWidget* widget = mainRenderer->getRendererWidget())
    {
        widget->setMouseTracking(true);
    }
    cursorReady = false;
    surfelsReplaced = false;
    QApplication::restoreOverrideCursor();
}

void Daub::deselectTool()
{
    closeStroke();
    if (selected)
    {
        Scene::getInstance()->emitObjectModifiedSignal(surfelsReplaced);
    }
    if (mainRenderer != nullptr)
    {
        if (QWidget* widget = mainRenderer->getRendererWidget())
        {
            widget->setMouseTracking(false);
        }
    }
    // The outline would otherwise stay on the picture until the next frame.
    if (mapper)
    {
        mapper->eraseCursor();
    }
    mapper.reset();
    painter.reset();
    disconnectAll();
    selected = false;
    cursorReady = false;
}

void Daub::disconnectAll()
{
    for (const QMetaObject::Connection& connection : connections)
    {
        disconnect(connection);
    }
    connections.clear();
}

void Daub::handleSelectedBrushChanged(const Brush* newBrush)
{
    brush = newBrush;
    if (selected && brush != nullptr)
    {
        if (mapper)
        {
            mapper->handleBufferSizeChanged(brush->getSize(), true);
        }
        else
        {
            mapper = std::make_unique<OrthoMapper>(brush->getSize(), OrthoMapper::PYRAMID);
        }
        if (painter)
        {
            painter->setBrush(brush);
        }
        else
        {
            painter = std::make_unique<Painter>(brush);
        }
        handleToolOrientationChanged();
        handleTouchingAlignmentChanged();
    }
    else if (selected)
    {
        closeStroke();
        if (mapper)
        {
            mapper->eraseCursor();
        }
        mapper.reset();
        painter.reset();
        cursorReady = false;
    }
    if (toolButton)
    {
        toolButton->setEnabled(isAvailable());
    }
}

void Daub::handleToolOrientationChanged()
{
    if (mapper && configurationWidget)
    {
        mapper->setToolOrientation(configurationWidget->isOrientationNormal());
    }
}

void Daub::handleTouchingAlignmentChanged()
{
    if (mapper && configurationWidget)
    {
        mapper->setTouchingPointAlignment(configurationWidget->isTouchingReference());
    }
}

void Daub::handleRendererWidgetRepainted()
{
    if (mapper)
    {
        // A new frame comes with an empty overlay; the outline goes back on it. A reset here
        // would drop the reference copy and the last patch that the spacing is measured from.
        mapper->handleOverlayCleared();
        mapper->renderCursor();
    }
}

void Daub::handleSceneMoved()
{
    if (mapper)
    {
        mapper->reset();
        redrawCursor();
    }
}

void Daub::handleActiveObjectChanged()
{
    handleSceneMoved();
}

void Daub::handleViewPortSizeChanged()
{
    if (mapper)
    {
        mapper->reset();
    }
}

float Daub::spacing() const
{
    return configurationWidget ? configurationWidget->getSpacing() : 0.0f;
}

void Daub::redrawCursor()
{
    cursorReady = mapper->drawCursor(cursorPosition, spacing());
}

void Daub::handleMousePressEvent(QMouseEvent* event)
{
    if (!cursorReady || brush == nullptr || !mapper)
    {
        return;
    }
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
    {
        stamp();
    }
    else if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton)
    {
        mapper->initAdjustCursorShape();
        pressPosition = event->position().toPoint();
    }
}

void Daub::handleMouseMoveEvent(QMouseEvent* event)
{
    if (brush == nullptr || !mapper)
    {
        return;
    }
    const QPoint position = event->position().toPoint();
    const int delta = position.y() - pressPosition.y();
    if (!mapper->adjustCursorShapeForDrag(MouseButtonState::of(event), delta))
    {
        cursorPosition =
            Vector2D(static_cast<float>(position.x()), static_cast<float>(position.y()));
    }
    redrawCursor();
    if (MouseButtonState::of(event) == MouseButtonState::LEFT)
    {
        stamp();
    }
}

void Daub::handleMouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
    {
        closeStroke();
    }
}

void Daub::handleKeyPressEvent(QKeyEvent* event)
{
    if (!mapper)
    {
        event->ignore();
        return;
    }
    // (length, angle from +z, angle about z) of the fixed tool direction.
    Vector3D polar = Vector3D::cartesianToPolar(mapper->getFixedToolNormal());
    bool handled = true;
    switch (event->key())
    {
    case Qt::Key_2:
        polar.y -= 0.01f;
        break;
    case Qt::Key_8:
        polar.y += 0.01f;
        break;
    case Qt::Key_4:
        polar.z -= 0.01f;
        break;
    case Qt::Key_6:
        polar.z += 0.01f;
        break;
    case Qt::Key_I:
        mapper->invertDepth();
        break;
    default:
        handled = false;
        break;
    }
    Vector3D normal = Vector3D::polarToCartesian(polar);
    if (normal.getLength() != 0.0f)
    {
        normal = normal / normal.getLength();
    }
    mapper->setFixedToolNormal(normal);
    redrawCursor();
    if (!handled)
    {
        event->ignore();
    }
}

void Daub::handleKeyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void Daub::openStroke(const QString& text)
{
    if (!strokeOpen)
    {
        EditHistory::getInstance()->beginStep(text);
        strokeOpen = true;
    }
}

void Daub::closeStroke()
{
    if (strokeOpen)
    {
        strokeOpen = false;
        EditHistory::getInstance()->endStep();
    }
}

void Daub::stamp()
{
    if (!cursorReady || !mapper || !painter || brush == nullptr || !configurationWidget)
    {
        return;
    }
    Object* object = Scene::getInstance()->getActiveObject();
    bool allCovered = false;
    if (object == nullptr || !mapper->reconstructSurfaceFunction(allCovered))
    {
        return;
    }
    const bool brushSampling = configurationWidget->isBrushSampling();
    openStroke(brushSampling ? QStringLiteral("Sculpt Stroke") : QStringLiteral("Paint Stroke"));
    if (brushSampling)
    {
        // A patch with background pixels has no surface to take a grid from.
        if (allCovered)
        {
            stampBrushSampling(object);
        }
    }
    else if (configurationWidget->isSurfaceSampling() &&
             configurationWidget->isConstantFunctionValue())
    {
        stampSurfaceSampling();
    }
}

bool Daub::stampBrushSampling(Object* object)
{
    FrameBufferInterface* patch = mapper->getFrameBuffer();
    SurfelCollection* collection = object->getSurfelCollection();
    const int w = brush->getSize().width();
    const int h = brush->getSize().height();
    if (patch == nullptr || w <= 0 || h <= 0 || patch->getSize() != brush->getSize())
    {
        return false;
    }
    QVector<SurfelInterface*> grid(w * h, nullptr);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            SurfelInterface* surfel = mapper->insertNewSurfel(collection, x, y);
            if (surfel == nullptr)
            {
                // Covered pixels all have a surfel; a grid with a hole cannot be painted whole.
                discard(collection, grid);
                return false;
            }
            grid[x + y * w] = surfel;
        }
    }

    Vector3D carvingDirection;
    const Vector3D* direction = nullptr;
    BrushChannel* positionChannel = brush->getChannel(SurfelInterface::POSITION);
    if (positionChannel != nullptr && configurationWidget->isCarving())
    {
        carvingDirection = mapper->setDistancesToToolPlane(positionChannel->getComponent(1));
        direction = &carvingDirection;
    }
    if (!painter->paint(grid, w * h, {}, mapper->getZScale(), direction, false))
    {
        qCDebug(daubLog, "Daub: stampBrushSampling: stretched stamp rejected");
        StatusBar::getInstance()->showMessage(
            tr("The stamp would stretch the surface too far: make the tool smaller or its "
               "depth lower"),
            messageTimeout);
        discard(collection, grid);
        return false;
    }

    const QVector<SurfelInterface*> old = patch->getSurfelsInViewFrustum();
    const int n = std::min(patch->getNofSplatInfoEntries(), static_cast<int>(old.size()));
    mainRenderer->subtractFromFrame(&old, n, 2, false);
    EditHistory* history = EditHistory::getInstance();
    for (SurfelInterface* surfel : grid)
    {
        history->recordInsertion(object, surfel);
    }
    // The history keeps the old surfels, so that undo can put them back.
    history->removeSurfels(object, old.constData(), n);
    mainRenderer->addToFrame(&grid, w * h, 2, true);
    surfelsReplaced = true;
    Scene::getInstance()->emitObjectModifiedSignal(false);
    qCDebug(daubLog, "Daub: stampBrushSampling: %d surfels replaced by a %d x %d grid", n, w, h);
    return true;
}

bool Daub::stampSurfaceSampling()
{
    FrameBufferInterface* patch = mapper->getFrameBuffer();
    if (patch == nullptr)
    {
        return false;
    }
    const QVector<SurfelInterface*> surfels = patch->getSurfelsInViewFrustum();
    const QVector<MyGeomkit::textureCoordinate> coordinates =
        patch->getTextureCoordinatesInViewFrustum();
    const int n = std::min({patch->getNofSplatInfoEntries(), static_cast<int>(surfels.size()),
                            static_cast<int>(coordinates.size())});
    if (n <= 0)
    {
        return false;
    }
    if (painter->getChangedProperties(false) == 0)
    {
        // A sculpting brush painted onto the surfels would change nothing.
        StatusBar::getInstance()->showMessage(
            tr("The brush only moves the surface: choose \"Brush\" sampling in the tool "
               "settings to sculpt with it"),
            messageTimeout);
        return false;
    }
    mainRenderer->subtractFromFrame(&surfels, n, 2, false);
    EditHistory::getInstance()->recordChanges(surfels.constData(), n,
                                              painter->getChangedProperties(false));
    painter->paint(surfels, n, coordinates, 1.0f, nullptr, false);
    mainRenderer->addToFrame(&surfels, n, 2, true);
    Scene::getInstance()->emitObjectModifiedSignal(false);
    qCDebug(daubLog, "Daub: stampSurfaceSampling: %d surfels painted", n);
    return true;
}
