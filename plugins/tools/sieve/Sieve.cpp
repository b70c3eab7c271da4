/*
 * Paints a mode filter onto the surface under the mouse. Selecting the tool starts a mapper
 * session; without one, mouse presses and moves are ignored. A plain left press filters once, a
 * left drag hands the filter step to the session as a callback, and other presses and moves go to
 * the session itself. A filter step reads the rendered patch into arrays, filters them as a whole
 * and writes the differing colours back to the surfels through the stroke's transaction.
 */
#include "Sieve.h"

#include "ModeFilter.h"
#include "SieveLog.h"
#include "model/EditTransaction.h"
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
            // Row-by-row layout, as modeFilter and patchPixelIndex expect: in a 64 wide buffer,
            // pixel (3, 2) has index 3 + 2 · 64 = 131.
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
    // Null if the settings window has already deleted the widget, and then the delete does
    // nothing.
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
             "<img src=\"Resources/SieveIcon.png\"> Click this button to filter the "
             "3D-surface:<ul><li>Control + middle mouse button: change filter height</li><li>Shift "
             "+ middle mouse button: change filter width</li><li>Alt + middle mouse button: "
             "change scale </li>")});
    // The initial state only: it reflects the renderer and the scene at the moment the button is
    // made.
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
    // The fallback size serves when the settings widget is already gone.
    const QSize bufferSize =
        configurationWidget ? configurationWidget->getBufferSize() : QSize(64, 64);
    if (session.start(bufferSize, OrthoMapper::LINE))
    {
        // The tool follows the surface normal and reads the live depth.
        session.getMapper()->setToolOrientation(true);
        session.getMapper()->setTouchingPointAlignment(false);
    }
}

void Sieve::deselectTool()
{
    session.stop();
}

void Sieve::handleMousePressEvent(QMouseEvent* event)
{
    if (!session.isStarted())
    {
        return;
    }
    // With a modifier held, even a left press belongs to the session instead of the filter.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
    {
        filter();
    }
    else
    {
        session.press(event);
    }
}

void Sieve::handleMouseMoveEvent(QMouseEvent* event)
{
    if (!session.isStarted())
    {
        return;
    }
    if (MouseButtonState::of(event) == MouseButtonState::LEFT)
    {
        session.strokeTo(event, [this]() { filter(); });
    }
    else
    {
        session.move(event);
    }
}

void Sieve::handleMouseReleaseEvent(QMouseEvent* event)
{
    // No isStarted() check here, unlike press and move: the release is passed on in either case.
    if (event->button() == Qt::LeftButton)
    {
        session.endStroke();
    }
}

void Sieve::handleKeyPressEvent(QKeyEvent* event)
{
    // An ignored key event stays unaccepted, so Qt can offer it to the parent widget.
    event->ignore();
}

void Sieve::handleKeyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void Sieve::handleRendererWidgetRepainted()
{
    session.handleRendererWidgetRepainted();
}

bool Sieve::filter()
{
    OrthoMapper* mapper = session.getMapper();
    if (mapper == nullptr || !session.isReady() || !configurationWidget)
    {
        return false;
    }
    const QSize size = configurationWidget->getBufferSize();
    // Passed on at every step, so a changed spin box takes effect with the next filtering, even in
    // mid-stroke.
    mapper->handleBufferSizeChanged(size, false);
    bool allCovered = false;
    // The mapper fetches the auxiliary renderer anew, so its buffer is the current one.
    FrameBufferInterface* auxFrameBuffer = mapper->getFrameBuffer();
    // allCovered is not consulted, since a partly covered patch will do: modeFilter leaves
    // uncovered pixels out of its counts.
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
    // The smallest of the three lengths keeps index i valid in both lists.
    const int count = std::min(
        {auxFrameBuffer->getNofSplatInfoEntries(), int(coordinates.size()), int(surfels.size())});
    if (count <= 0)
    {
        return false;
    }

    // The whole patch is filtered before any surfel is written, so new colours do not feed into
    // their neighbours within the same step.
    const FilteredImage filtered = filterPatch(*auxFrameBuffer, size);

    // Only the surfels whose colour changes go into the stroke's undo step and the picture.
    QVector<SurfelInterface*> changed;
    QVector<QRgb> newColours;
    for (int i = 0; i < count; ++i)
    {
        // Coordinates are in pixels and truncated: (10.7, 2.3) in a 64 × 64 buffer gives 10 + 2 ·
        // 64 = 138.
        const int pixel = patchPixelIndex(coordinates[i].u, coordinates[i].v, size);
        if (filtered.filtered[pixel] && surfels[i]->getDiffuseColor() != filtered.colours[pixel])
        {
            changed.append(surfels[i]);
            newColours.append(filtered.colours[pixel]);
        }
    }
    EditTransaction* transaction = session.stroke(QStringLiteral("Filter Stroke"));
    // The surfels are announced to the transaction before the first colour is written, and flushed
    // after the last. Keep this order.
    transaction->aboutToChange(changed, SurfelInterface::DIFFUSE_COLOR);
    Scene* scene = Scene::getInstance();
    for (int i = 0; i < changed.size(); ++i)
    {
        // changed and newColours are filled in step, so the same index pairs a surfel with its
        // colour.
        scene->setSurfelDiffuseColor(changed[i], newColours[i], false);
    }
    transaction->flush();
    qCDebug(sieveLog, "Sieve: filter: %d surfels in a %d x %d patch, %d changed", count,
            size.width(), size.height(), int(changed.size()));
    // Also reached when changed is empty: true means that the step ran through.
    return true;
}
