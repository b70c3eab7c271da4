#include "Sieve.h"

#include "ModeFilter.h"
#include "SieveLog.h"
#include "model/EditHistory.h"
#include "model/Scene.h"
#include "painting/OrthoMapper.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "tools/MouseButtonState.h"
#include "tools/ToolButtons.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolBar>

#include <algorithm>

namespace
{

// The patch as the filter reads it: colours and coverage of every buffer pixel.
FilteredImage filterPatch(const FrameBufferInterface& buffer, QSize size)
{
    const int width = size.width();
    const int height = size.height();
    QVector<QRgb> colours(width * height);
    QVector<bool> covered(width * height);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            covered[x + y * width] = buffer.isPixelCovered(x, y);
            colours[x + y * width] = buffer.getColor(x, y);
        }
    }
    return modeFilter(colours, covered, size);
}

} // namespace

Sieve::Sieve()
    : toolCursor(std::make_unique<QCursor>(Qt::CrossCursor)),
      configurationWidget(new FilterConfigurationWidget())
{
}

Sieve::~Sieve()
{
    endStroke();
    delete configurationWidget.data();
}

QToolButton* Sieve::addButtonToToolBar(QToolBar* toolBar)
{
    toolButton = ToolButtons::addToggleButton(
        toolBar,
        ToolButtons::makeIcon(QStringLiteral("Resources/SieveIcon.png"),
                              QStringLiteral("Resources/SieveIcon_disabled.png")),
        {QStringLiteral("Filter Tool"), QStringLiteral("Paint with a filter"), QString(),
         QStringLiteral(
             "<img source=\"Filter\"> Click this button to filter the 3D-surface:<ul><li>Control + "
             "middle mouse button: change filter height</li><li>Shift + middle mouse button: "
             "change "
             "filter width</li><li>Alt + middle mouse button: change scale </li>")});
    toolButton->setEnabled(isAvailable());
    return toolButton;
}

bool Sieve::isAvailable() const
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    return renderer != nullptr && renderer->isInteractive() &&
           Scene::getInstance()->getNofObjects() > 0;
}

void Sieve::selectTool()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RendererManager* manager = RendererManager::getInstance();
    mainRenderer = manager->getMainRenderer();
    if (mainRenderer == nullptr || manager->getAuxiliaryRenderer() == nullptr)
    {
        qCWarning(sieveLog) << "Sieve: selectTool: no main or auxiliary renderer";
        QApplication::restoreOverrideCursor();
        return;
    }
    const QSize bufferSize =
        configurationWidget ? configurationWidget->getBufferSize() : QSize(64, 64);
    mapper = std::make_unique<OrthoMapper>(bufferSize, OrthoMapper::LINE);
    // The tool follows the surface normal and reads the live depth.
    mapper->setToolOrientation(true);
    mapper->setTouchingPointAlignment(false);
    sceneMovedConnection =
        connect(Scene::getInstance(), &Scene::sceneMoved, this, &Sieve::handleSceneMoved);
    viewPortSizeConnection =
        connect(Configuration::getInstance(), &Configuration::viewPortSizeChanged, this,
                &Sieve::handleViewPortSizeChanged);
    if (QWidget* widget = mainRenderer->getRendererWidget())
    {
        widget->setMouseTracking(true);
    }
    cursorReady = false;
    QApplication::restoreOverrideCursor();
}

void Sieve::deselectTool()
{
    endStroke();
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
    disconnect(sceneMovedConnection);
    disconnect(viewPortSizeConnection);
    cursorReady = false;
}

void Sieve::handleMousePressEvent(QMouseEvent* event)
{
    if (!mapper || !cursorReady)
    {
        return;
    }
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
    {
        filter();
    }
    else if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton)
    {
        mapper->initAdjustCursorShape();
        pressPosition = event->position().toPoint();
    }
}

void Sieve::handleMouseMoveEvent(QMouseEvent* event)
{
    if (!mapper)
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
    cursorReady = mapper->drawCursor(cursorPosition, 0.0f);
    if (MouseButtonState::of(event) == MouseButtonState::LEFT)
    {
        filter();
    }
}

void Sieve::handleMouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
    {
        endStroke();
    }
}

void Sieve::handleKeyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void Sieve::handleKeyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void Sieve::handleRendererWidgetRepainted()
{
    if (mapper)
    {
        // A new frame comes with a clean overlay: the outline the mapper believes drawn is
        // gone, and drawing it "again" would only erase it.
        mapper->handleOverlayCleared();
        cursorReady = mapper->drawCursor(cursorPosition, 0.0f);
    }
}

void Sieve::handleSceneMoved()
{
    if (mapper)
    {
        mapper->reset();
    }
}

void Sieve::handleViewPortSizeChanged()
{
    if (mapper)
    {
        mapper->reset();
    }
}

bool Sieve::filter()
{
    if (!mapper || !cursorReady || !configurationWidget)
    {
        return false;
    }
    const QSize size = configurationWidget->getBufferSize();
    mapper->handleBufferSizeChanged(size, false);
    bool allCovered = false;
    // The mapper fetches the auxiliary renderer anew, so its buffer is the current one.
    FrameBufferInterface* auxFrameBuffer = mapper->getFrameBuffer();
    if (auxFrameBuffer == nullptr || !mapper->reconstructSurfaceFunction(allCovered))
    {
        return false;
    }
    // Reading the buffer at the spin boxes' size must stay inside it.
    if (auxFrameBuffer->getSize() != size)
    {
        qCWarning(sieveLog) << "Sieve: filter: the patch buffer is" << auxFrameBuffer->getSize()
                            << "instead of" << size;
        return false;
    }
    const QVector<MyGeomkit::textureCoordinate>& coordinates =
        auxFrameBuffer->getTextureCoordinatesInViewFrustum();
    const QVector<SurfelInterface*>& surfels = auxFrameBuffer->getSurfelsInViewFrustum();
    const int count = std::min(
        {auxFrameBuffer->getNofSplatInfoEntries(), int(coordinates.size()), int(surfels.size())});
    if (count <= 0)
    {
        return false;
    }

    const FilteredImage filtered = filterPatch(*auxFrameBuffer, size);

    mapper->eraseCursor();
    mainRenderer->subtractFromFrame(&surfels, count, 2, false);
    // Only the surfels whose colour changes go into the stroke's undo step.
    QVector<SurfelInterface*> changed;
    QVector<QRgb> newColours;
    for (int i = 0; i < count; ++i)
    {
        const int pixel = patchPixelIndex(coordinates[i].u, coordinates[i].v, size);
        if (filtered.filtered[pixel] && surfels[i]->getDiffuseColor() != filtered.colours[pixel])
        {
            changed.append(surfels[i]);
            newColours.append(filtered.colours[pixel]);
        }
    }
    if (!strokeOpen)
    {
        EditHistory::getInstance()->beginStep(QStringLiteral("Filter Stroke"));
        strokeOpen = true;
    }
    EditHistory::getInstance()->recordChanges(changed.constData(), int(changed.size()),
                                              SurfelInterface::DIFFUSE_COLOR);
    Scene* scene = Scene::getInstance();
    for (int i = 0; i < changed.size(); ++i)
    {
        scene->setSurfelDiffuseColor(changed[i], newColours[i], false);
    }
    mainRenderer->addToFrame(&surfels, count, 2, true);
    // The new frame may already have brought the outline back through the repaint handler.
    mapper->showCursor();
    scene->emitObjectModifiedSignal(false);
    qCDebug(sieveLog, "Sieve: filter: %d surfels in a %d x %d patch, %d changed", count,
            size.width(), size.height(), int(changed.size()));
    return true;
}

void Sieve::endStroke()
{
    if (strokeOpen)
    {
        strokeOpen = false;
        EditHistory::getInstance()->endStep();
    }
}
