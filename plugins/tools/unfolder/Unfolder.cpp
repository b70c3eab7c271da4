/*
 * Places, drags and removes numbered 3D markers by mouse in the render view and keeps the dialog
 * open alongside. A left press only records what was hit, moves drag it, and the release decides
 * what the gesture meant. Markers belong to the marker manager, so the recorded pointer is checked
 * against its list before use. Drawing works by toggling, so each toggle here relies on knowing
 * whether the layer currently shows the markers. The dialog is deleted on deselection and rebuilt
 * on selection, with its place carried over in members.
 */
#include "Unfolder.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QToolBar>

#include "BitmapMarkerView.h"
#include "Parameterization.h"
#include "ParameterizationConfigurationWidget.h"
#include "ParameterizationDialogImpl.h"
#include "StrayMarkers.h"
#include "markers/MarkerDrawing.h"
#include "markers/MarkerManager.h"
#include "markers/MarkerUtils.h"
#include "model/Scene.h"
#include "model/SurfelInterface.h"
#include "plugins/RenderOverlay.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "tools/ToolButtons.h"

namespace
{

// The window the dialog belongs to: the program's main window, when there is one.
QWidget* mainWindow()
{
    // The first top-level QMainWindow wins; with none, the dialog is created without a parent and
    // selectTool leaves its placing to the window system.
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (qobject_cast<QMainWindow*>(widget) != nullptr)
        {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

Unfolder::Unfolder()
    : toolCursor(std::make_unique<QCursor>(Qt::CrossCursor)),
      configurationWidget(new ParameterizationConfigurationWidget()),
      parameterization(std::make_unique<Parameterization>())
{
    // The dialog takes the raw parameterization pointer, so this has to come after the initializer
    // list has created it.
    makeDialog();
    rememberDialogPlace();
    // rememberDialogPlace has just set this flag for a dialog that was never shown. Clearing it
    // makes the first selectTool use the main window's edge instead of that position.
    placeKnown = false;
    // The 3D widget may still be null here when there is no main renderer; selectTool hands over
    // the current one.
    MarkerManager::getInstance()->initialize(dialog->getBitmapMarkerView(), mainWidget());
}

Unfolder::~Unfolder()
{
    // The QPointer turns null if the settings window has deleted the widget already, and deleting
    // null does nothing.
    delete configurationWidget.data();
    parameterization.reset();
    if (dialog)
    {
        dialog->close();
        delete dialog.data();
    }
}

ParameterizationDialogImpl* Unfolder::getDialog() const
{
    return dialog.data();
}

void Unfolder::makeDialog()
{
    dialog = new ParameterizationDialogImpl(parameterization.get(), mainWindow());
}

void Unfolder::rememberDialogPlace()
{
    if (dialog)
    {
        dialogPosition = dialog->pos();
        dialogSize = dialog->size();
        extensionShown = dialog->isExtensionShown();
        placeKnown = true;
    }
}

QToolButton* Unfolder::addButtonToToolBar(QToolBar* toolBar)
{
    toolButton = ToolButtons::addToggleButton(
        toolBar,
        ToolButtons::makeIcon(QStringLiteral("Resources/UnfolderIcon.png"),
                              QStringLiteral("Resources/UnfolderIcon_disabled.png")),
        {QStringLiteral("Parameterization Tool"), QStringLiteral("Parameterization Tool"),
         QStringLiteral("Parameterize Texture"),
         QStringLiteral("<img src=\"Resources/UnfolderIcon.png\"> Generate a UV parameterization "
                        "(i.e. texture coordinates) for the 3D-surface.")});
    toolButton->setEnabled(isAvailable());
    return toolButton;
}

QWidget* Unfolder::getToolConfigurationWidget() const
{
    return configurationWidget.data();
}

bool Unfolder::isAvailable() const
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    // The order matters: the null test guards the call on the renderer. Without an object in the
    // scene there are no surfels to pin.
    return renderer != nullptr && renderer->isInteractive() &&
           Scene::getInstance()->getNofObjects() > 0;
}

QWidget* Unfolder::mainWidget() const
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    return renderer != nullptr ? renderer->getRendererWidget() : nullptr;
}

void Unfolder::selectTool()
{
    if (!dialog)
    {
        makeDialog();
    }
    if (placeKnown)
    {
        // The size is set after the extension's state, so the remembered size is the one that
        // stands.
        dialog->showExtension(extensionShown);
        dialog->resize(dialogSize);
        dialog->move(dialogPosition);
    }
    else if (QWidget* window = dialog->parentWidget())
    {
        // Beside the picture, at the main window's right edge.
        const QRect frame = window->frameGeometry();
        // With a frame from x = 0 to 1599 and a dialog 400 wide, the left edge lands at 1599 − 400
        // − 24 = 1175.
        dialog->move(frame.right() - dialog->width() - 24, frame.top() + 96);
    }
    dialog->show();
    dialog->raise();
    selected = true;
    MarkerManager::getInstance()->setWidget3D(mainWidget());
    // The toggle draws the markers here because deselectTool left the layer without them.
    toggleMarkers();
}

void Unfolder::deselectTool()
{
    // Has to run before the dialog is deleted, since position, size and extension state are read
    // from it.
    rememberDialogPlace();
    if (dialog)
    {
        dialog->close();
        // The bitmap view goes with it.
        delete dialog.data();
    }
    // If strays were dropped, the rest have new numbers and toggling would not match what is on
    // the layer, so the layer is cleared as a whole. Otherwise one toggle erases what selectTool
    // or the last repaint drew. A tool that was not selected has drawn nothing and skips both.
    if (selected && StrayMarkers::drop(false) > 0)
    {
        // The layer still shows the markers with the numbers they had.
        if (QWidget* widget = mainWidget())
        {
            MarkerDrawing::getOverlay(widget)->clearOverlay();
        }
    }
    else if (selected)
    {
        MarkerManager::getInstance()->toggleAllFittingConstraint3DVisualization();
    }
    selected = false;
    picked = nullptr;
    dragging = false;
}

void Unfolder::toggleMarkers()
{
    // No redraw is asked of drop, because the toggle that follows does the drawing.
    StrayMarkers::drop(false);
    MarkerManager::getInstance()->toggleAllFittingConstraint3DVisualization();
}

void Unfolder::handleRendererWidgetRepainted()
{
    // The new frame came with an empty layer.
    if (selected)
    {
        toggleMarkers();
    }
}

Marker3D* Unfolder::pickedMarker() const
{
    // Compares addresses only and never follows the pointer, which may be stale after drop has
    // removed the marker.
    return MarkerManager::getInstance()->getFittingConstraints3D()->contains(picked) ? picked
                                                                                     : nullptr;
}

void Unfolder::handleMousePressEvent(QMouseEvent* event)
{
    QWidget* widget = mainWidget();
    if (event->button() != Qt::LeftButton || widget == nullptr)
    {
        return;
    }
    const QList<Marker3D*>* list = MarkerManager::getInstance()->getFittingConstraints3D();
    // A miss stores null, which the release reads as a click on a free spot.
    picked =
        static_cast<Marker3D*>(MarkerUtils::pickMarker(event->position().toPoint(), list, widget));
    if (picked == nullptr)
    {
        MarkerUtils::deselectAll(list, widget);
    }
}

void Unfolder::handleMouseMoveEvent(QMouseEvent* event)
{
    QWidget* widget = mainWidget();
    Marker3D* marker = pickedMarker();
    if (!(event->buttons() & Qt::LeftButton) || marker == nullptr || widget == nullptr)
    {
        return;
    }
    dragging = true;
    marker->setDragged(true);
    // Overwritten by each move, so the last position before the release decides whether the marker
    // stays or is removed.
    moved = marker->moveTo(event->position().toPoint(), widget);
}

void Unfolder::handleMouseReleaseEvent(QMouseEvent* event)
{
    QWidget* widget = mainWidget();
    MarkerManager* markers = MarkerManager::getInstance();
    const QList<Marker3D*>* list = markers->getFittingConstraints3D();
    if (widget == nullptr)
    {
        return;
    }
    // Returns without ending a drag: the left button may still be down, and its own release has to
    // settle the marker.
    if (event->button() == Qt::RightButton)
    {
        MarkerUtils::deselectAll(list, widget);
        return;
    }
    if (event->button() != Qt::LeftButton)
    {
        return;
    }
    Marker3D* marker = pickedMarker();
    // Tested before the click cases, so that a drag whose marker was dropped on the way does not
    // end up placing a new one.
    if (dragging)
    {
        if (marker != nullptr && moved)
        {
            marker->setDragged(false);
        }
        else if (marker != nullptr)
        {
            markers->removeFittingConstraint3D(marker);
        }
    }
    else if (marker != nullptr)
    {
        MarkerUtils::toggleSelection(marker, widget);
    }
    else if (SurfelInterface* surfel = MarkerUtils::getClosestSurfel(event->position().toPoint()))
    {
        // Numbers follow the list's length: with three markers present, the new one becomes number
        // 4. The length is read before the marker is added.
        Marker3D* added = new Marker3D(surfel, true, static_cast<unsigned int>(list->size()) + 1,
                                       MarkerInterface::CIRCLE);
        markers->addFittingConstraint3D(added);
        added->togglePainting(widget);
    }
    dragging = false;
}

void Unfolder::handleKeyPressEvent(QKeyEvent* event)
{
    // An ignored key event is passed on by Qt to the parent widget, so shortcuts handled there
    // keep working.
    event->ignore();
}

void Unfolder::handleKeyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}
