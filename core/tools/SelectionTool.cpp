/*
 * Lets the user select surfels with the mouse by ellipse, rectangle, lasso, polygon or brush.
 * Mouse events collect points and draw an outline on the overlay; once a shape is finished, the
 * scan converter turns it into spans, the picker visits the surfels under them, and these join the
 * active selection. One open transaction covers that whole path, so emptying the old selection and
 * filling the new one end in a single commit. The brush works through its session instead, with a
 * transaction per stroke. The tool flags its own changes so that handleObjectModified does not
 * recount them.
 */
#include "SelectionTool.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include "MouseButtonState.h"
#include "SelectionConfigurationWidget.h"
#include "ToolButtons.h"
#include "ToolsLog.h"
#include "model/EditTransaction.h"
#include "model/Scene.h"
#include "painting/OrthoMapper.h"
#include "plugins/RenderOverlay.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"

namespace
{

// The point buffer grows in steps of this size, so a long lasso does not reallocate on each mouse
// move.
const int pointStep = 128;
const int brushBufferSize = 100;

// The menu texts of the shapes, which also name their icons.
const char* const shapeNames[5] = {"Ellipse", "Lasso", "Polygon", "Rectangle", "Brush"};

QPoint positionOf(const QMouseEvent* event)
{
    return event->position().toPoint();
}

// The drags that reshape the brush: the middle button sets its size, with Shift its width,
// with Control its height, with Alt its angle.
QVector<MapperSession::ShapeDrag> brushDrags()
{
    using namespace MouseButtonState;
    return {{MIDDLE, OrthoMapper::SIZE},
            {MIDDLE | SHIFT, OrthoMapper::WIDTH},
            {MIDDLE | CONTROL, OrthoMapper::HEIGHT},
            {MIDDLE | ALT, OrthoMapper::ANGLE}};
}

} // namespace

SelectionTool::SelectionTool()
    : configurationWidget(std::make_unique<SelectionConfigurationWidget>())
{
    configurationWidget->setObjectName("SelectionConfigurationWidget");
    Scene* scene = Scene::getInstance();
    connect(scene, &Scene::activeObjectChanged, this, &SelectionTool::handleActiveObjectChanged);
    connect(scene, &Scene::objectModified, this, &SelectionTool::handleObjectModified);
}

SelectionTool::~SelectionTool() = default;

QWidget* SelectionTool::mainWidget() const
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    return renderer != nullptr ? renderer->getRendererWidget() : nullptr;
}

QToolButton* SelectionTool::addButtonToToolBar(QToolBar* toolBar)
{
    for (int i = 0; i < 5; ++i)
    {
        icons[i] =
            ToolButtons::makeIcon(QString("Resources/%1Icon.png").arg(shapeNames[i]),
                                  QString("Resources/%1Icon_disabled.png").arg(shapeNames[i]));
    }
    toolButton = ToolButtons::addToggleButton(
        toolBar, icons[RECTANGLE],
        {QStringLiteral("Selection Tool"), QStringLiteral("Selection Tool (<b>S</b>)"),
         QStringLiteral("Select an area"),
         QStringLiteral("<img src=\"Resources/RectangleIcon.png\"> Click this button to activate "
                        "the selection tool.Hold down the mouse button to choose a selection "
                        "tool.")});
    shapeMenu = new QMenu(toolButton);
    // The id indexes both icons and shapeNames, so shapeNames must keep the order of the Shape
    // values.
    for (int id = ELLIPSE; id <= BRUSH; ++id)
    {
        QAction* action = shapeMenu->addAction(icons[id], shapeNames[id]);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id]() { handleToolSelected(id); });
    }
    toolButton->setMenu(shapeMenu);
    // A short click toggles the tool; holding the button down opens the menu of shapes.
    toolButton->setPopupMode(QToolButton::DelayedPopup);
    shape = RECTANGLE;
    toolButton->setEnabled(isAvailable());
    return toolButton;
}

QWidget* SelectionTool::getToolConfigurationWidget() const
{
    return configurationWidget.get();
}

bool SelectionTool::isAvailable() const
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    return renderer != nullptr && renderer->isInteractive() &&
           Scene::getInstance()->getNofObjects() > 0;
}

// Ends what is under way before switching: a brush stroke, or an open shape, whose transaction is
// committed as it stands. Choosing the current shape again does the same, so it also abandons a
// polygon in progress.
void SelectionTool::handleToolSelected(int id)
{
    if (id < ELLIPSE || id > BRUSH)
    {
        return;
    }
    if (shape == BRUSH)
    {
        session.hideOutline();
        session.endStroke();
    }
    endShape();
    shape = static_cast<Shape>(id);
    polygonInProgress = false;
    dragging = false;
    if (toolButton != nullptr)
    {
        toolButton->setIcon(icons[id]);
        // Choosing a shape from the button's menu also means using the tool.
        if (toolButton->isEnabled() && !toolButton->isChecked())
        {
            toolButton->click();
        }
    }
}

void SelectionTool::selectTool()
{
    // The session starts whatever the current shape is, since handleToolSelected does not start it
    // when the user changes to the brush later.
    session.start(QSize(brushBufferSize, brushBufferSize), OrthoMapper::LINE, brushDrags());
}

// A half-drawn shape is committed here. Otherwise its transaction would stay open and beginShape
// would reuse it for the next shape.
void SelectionTool::deselectTool()
{
    endShape();
    polygonInProgress = false;
    dragging = false;
    session.stop();
    if (RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer())
    {
        renderer->disconnect(this);
    }
}

// Restores exactly the lines that the next mouse move will erase. An XOR line disappears only when
// drawn a second time, so if one were missing, the erasing call would make it appear. The tests
// for equal points match those in handleMouseMoveEvent.
void SelectionTool::handleRendererWidgetRepainted()
{
    // The new frame came with a clean overlay: what is being drawn is drawn again.
    if (shape == BRUSH)
    {
        session.handleRendererWidgetRepainted();
    }
    else if (dragging && (shape == ELLIPSE || shape == RECTANGLE) && lastPosition != dragStart)
    {
        drawXorRubberBand(shape, dragStart, lastPosition);
    }
    else if (dragging && shape == LASSO)
    {
        for (int i = 1; i < pointCount; ++i)
        {
            drawXorLine(points[i - 1], points[i]);
        }
    }
    else if (polygonInProgress)
    {
        // The fixed sides are opaque and only the side that follows the mouse is XOR, as when they
        // were first drawn.
        for (int i = 1; i < pointCount; ++i)
        {
            drawFinalLine(points[i - 1], points[i]);
        }
        if (lastPosition != points[pointCount - 1])
        {
            drawXorLine(points[pointCount - 1], lastPosition);
        }
    }
}

// The key "1" selects button 0, and so on. Other keys are marked as ignored, which leaves the
// event free for other handlers.
void SelectionTool::handleKeyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (text == "1" || text == "2" || text == "3")
    {
        setActiveSelection(text.toInt() - 1);
        event->accept();
        return;
    }
    event->ignore();
}

void SelectionTool::handleKeyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

// An index outside 0 to 2 gives no button and changes nothing.
void SelectionTool::setActiveSelection(int index)
{
    if (QRadioButton* button = configurationWidget->getRadioButton(index))
    {
        button->setChecked(true);
    }
}

// Falls back to selection 0 when no button is checked.
int SelectionTool::getActiveSelectionIndex() const
{
    for (int i = 0; i < 3; ++i)
    {
        if (configurationWidget->getRadioButton(i)->isChecked())
        {
            return i;
        }
    }
    return 0;
}

SurfelInterface::Flag SelectionTool::getActiveSelectionFlag() const
{
    return indexToFlag(getActiveSelectionIndex());
}

// --- Shapes ---------------------------------------------------------------------------------

void SelectionTool::setPointCount(int count)
{
    // The buffer only grows, rounded up to a multiple of pointStep: 129 points give (129 + 127) /
    // 128 * 128 = 256 entries. So points.size() is not the number of points in use; pointCount is,
    // and it must be passed along with the buffer.
    if (count > points.size())
    {
        points.resize((count + pointStep - 1) / pointStep * pointStep);
    }
    pointCount = count;
}

// The count is raised first, so that the buffer has room for the new last entry.
void SelectionTool::appendPoint(QPoint point)
{
    setPointCount(pointCount + 1);
    points[pointCount - 1] = point;
}

// Drawing the same figure twice restores the pixels beneath it, so callers erase by repeating the
// previous call with the same ends. A kind other than ELLIPSE or RECTANGLE is drawn as a plain
// line.
void SelectionTool::drawXorRubberBand(Shape kind, QPoint from, QPoint to)
{
    RenderOverlay* overlay = RenderOverlay::of(mainWidget());
    if (overlay == nullptr)
    {
        return;
    }
    // The drag may go up or to the left; normalized puts the corners in order.
    const QRect rectangle = QRect(from, to).normalized();
    overlay->drawXor(
        [&](QPainter* painter)
        {
            painter->setPen(QPen(Qt::white, 0));
            painter->setBrush(Qt::NoBrush);
            if (kind == ELLIPSE)
            {
                painter->drawEllipse(rectangle);
            }
            else if (kind == RECTANGLE)
            {
                painter->drawRect(rectangle);
            }
            else
            {
                painter->drawLine(from, to);
            }
        });
}

void SelectionTool::drawXorLine(QPoint from, QPoint to)
{
    // LASSO serves only to reach the plain line branch; the polygon's moving side is drawn this
    // way too.
    drawXorRubberBand(LASSO, from, to);
}

void SelectionTool::drawFinalLine(QPoint from, QPoint to)
{
    if (RenderOverlay* overlay = RenderOverlay::of(mainWidget()))
    {
        overlay->drawOpaque(
            [&](QPainter* painter)
            {
                painter->setPen(QPen(Qt::white, 0));
                painter->drawLine(from, to);
            });
    }
}

// Relies on points 0 and 2 being opposite corners, as the press and move handlers set them.
void SelectionTool::drawFinalRectangle()
{
    if (RenderOverlay* overlay = RenderOverlay::of(mainWidget()))
    {
        const QRect rectangle = QRect(points[0], points[2]).normalized();
        overlay->drawOpaque(
            [&](QPainter* painter)
            {
                painter->setPen(QPen(Qt::white, 0));
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(rectangle);
            });
    }
}

// Begins a drag or, with the brush, changes the selection at once: plain left adds, plain right
// removes, and other presses go to the session. The polygon ignores presses, because its vertices
// are set on release.
void SelectionTool::handleMousePressEvent(QMouseEvent* event)
{
    const QPoint position = positionOf(event);
    if (shape == BRUSH)
    {
        // All the brush does, it does only where it is ready.
        const bool plain = event->modifiers() == Qt::NoModifier;
        if (!session.isReady())
        {
            return;
        }
        if (event->button() == Qt::LeftButton && plain)
        {
            applyBrush(true);
        }
        else if (event->button() == Qt::RightButton && plain)
        {
            applyBrush(false);
        }
        else
        {
            session.press(event);
        }
        return;
    }
    if (event->button() != Qt::LeftButton || shape == POLYGON)
    {
        return;
    }
    // Every shape replaces the active selection.
    selections.clear(beginShape(), getActiveSelectionFlag());
    // All four corners start at the press position, so a click without a move leaves a polygon of
    // no height, which covers no row and selects nothing.
    if (shape == RECTANGLE)
    {
        setPointCount(4);
        for (int i = 0; i < 4; ++i)
        {
            points[i] = position;
        }
    }
    else if (shape == LASSO)
    {
        setPointCount(0);
        appendPoint(position);
    }
    dragStart = position;
    lastPosition = position;
    dragging = true;
}

void SelectionTool::handleMouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = positionOf(event);
    if (shape == BRUSH)
    {
        const int state = MouseButtonState::of(event);
        // Left adds and right removes, as on a press; in other button states the session handles
        // the move.
        if (state == MouseButtonState::LEFT || state == MouseButtonState::RIGHT)
        {
            const bool add = state == MouseButtonState::LEFT;
            session.strokeTo(event, [this, add]() { applyBrush(add); });
        }
        else
        {
            session.move(event);
        }
        return;
    }
    if (shape == POLYGON)
    {
        if (polygonInProgress)
        {
            const QPoint vertex = points[pointCount - 1];
            // The old side is erased, then the new one drawn. A side of no length was never drawn,
            // so erasing it would leave a mark; hence both comparisons with the vertex.
            if (lastPosition != vertex)
            {
                drawXorLine(vertex, lastPosition);
            }
            if (position != vertex)
            {
                drawXorLine(vertex, position);
            }
            lastPosition = position;
        }
        return;
    }
    // A move counts only within a drag that a left press in this tool began.
    if (!dragging || MouseButtonState::of(event) != MouseButtonState::LEFT)
    {
        return;
    }
    switch (shape)
    {
    case ELLIPSE:
        if (lastPosition != dragStart)
        {
            drawXorRubberBand(ELLIPSE, dragStart, lastPosition);
        }
        drawXorRubberBand(ELLIPSE, dragStart, position);
        break;
    case RECTANGLE:
        if (lastPosition != dragStart)
        {
            drawXorRubberBand(RECTANGLE, dragStart, lastPosition);
        }
        // The corners go round the rectangle, not across it, because selectPolygon takes them as
        // an outline: a drag from (10, 10) to (30, 20) gives (10, 10), (10, 20), (30, 20), (30,
        // 10).
        points[0] = dragStart;
        points[1] = QPoint(dragStart.x(), position.y());
        points[2] = position;
        points[3] = QPoint(position.x(), dragStart.y());
        drawXorRubberBand(RECTANGLE, dragStart, position);
        break;
    case LASSO:
        // Nothing is erased here, since the lasso's trail only gains a segment with each move.
        appendPoint(position);
        drawXorLine(points[pointCount - 2], position);
        break;
    default:
        break;
    }
    lastPosition = position;
}

void SelectionTool::handleMouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = positionOf(event);
    if (shape != POLYGON && shape != BRUSH)
    {
        // Only the left button ends a drag, and only a drag that it began.
        if (event->button() != Qt::LeftButton || !dragging)
        {
            return;
        }
        dragging = false;
    }
    switch (shape)
    {
    case ELLIPSE:
        // Two corners are enough, so the point buffer is not used. A click without a move has
        // half-axes of 0 and covers a single pixel.
        selectEllipse(dragStart, position);
        break;
    case RECTANGLE:
        drawFinalRectangle();
        selectPolygon();
        break;
    case LASSO:
        drawFinalLine(points[pointCount - 1], points[0]);
        selectPolygon();
        break;
    case POLYGON:
        // Each left release adds a vertex; a right release closes the polygon without adding its
        // own position.
        if (event->button() == Qt::LeftButton)
        {
            // Read before the flag is set below, as the first vertex has no side leading to it.
            const bool wasInProgress = polygonInProgress;
            if (!wasInProgress)
            {
                // The first vertex empties the old selection and tells listeners at once, but the
                // transaction stays open until the polygon is closed.
                setPointCount(0);
                selections.clear(beginShape(), getActiveSelectionFlag());
                emit selectionChanged(getActiveSelectionFlag());
            }
            else if (lastPosition != points[pointCount - 1])
            {
                // The XOR side to the mouse must go before the opaque side is drawn in its place.
                drawXorLine(points[pointCount - 1], lastPosition);
            }
            appendPoint(position);
            if (wasInProgress)
            {
                drawFinalLine(points[pointCount - 2], position);
            }
            polygonInProgress = true;
            lastPosition = position;
        }
        else if (event->button() == Qt::RightButton && polygonInProgress)
        {
            if (lastPosition != points[pointCount - 1])
            {
                drawXorLine(points[pointCount - 1], lastPosition);
            }
            drawFinalLine(points[pointCount - 1], points[0]);
            polygonInProgress = false;
            // With fewer than three vertices polygonSpans returns no spans, so nothing is
            // selected.
            selectPolygon();
        }
        break;
    case BRUSH:
        // A stroke from press to release is one step.
        session.endStroke();
        break;
    }
}

// Opens the transaction on the first call for a shape and returns the same one until endShape.
// This is how the emptying at the start and the picking at the end come to share it.
EditTransaction& SelectionTool::beginShape()
{
    if (!shapeTransaction)
    {
        shapeTransaction = std::make_unique<EditTransaction>(QStringLiteral("Selection"));
    }
    return *shapeTransaction;
}

void SelectionTool::endShape()
{
    if (shapeTransaction)
    {
        // Moved out of the member before the commit, so a slot that calls back into the tool finds
        // no open shape and cannot commit it twice.
        std::unique_ptr<EditTransaction> transaction = std::move(shapeTransaction);
        finishChange(*transaction);
    }
}

// While ownChange is set, an objectModified signal raised by the commit skips the recount in
// handleObjectModified. The flag is lowered before selectionChanged goes out, so changes made by
// its listeners are not taken for the tool's own.
void SelectionTool::finishChange(EditTransaction& transaction)
{
    ownChange = true;
    transaction.commit();
    ownChange = false;
    emit selectionChanged(getActiveSelectionFlag());
}

// If the picker cannot render, nothing is picked, but endShape still commits the emptying done
// when the shape began.
void SelectionTool::selectPolygon()
{
    EditTransaction& transaction = beginShape();
    if (picker.render())
    {
        scanConverter.polygonSpans(points, pointCount, SurfelPicker::viewPortRect(), spans);
        selectSpans(transaction, spans);
    }
    endShape();
}

void SelectionTool::selectEllipse(QPoint corner, QPoint opposite)
{
    EditTransaction& transaction = beginShape();
    if (picker.render())
    {
        scanConverter.ellipseSpans(corner, opposite, SurfelPicker::viewPortRect(), spans);
        selectSpans(transaction, spans);
    }
    endShape();
}

void SelectionTool::selectSpans(EditTransaction& transaction, const QVector<Span>& spanList)
{
    const int flag = getActiveSelectionFlag();
    int count = 0;
    // The surfels may come in several batches, so the numbers returned by join are added up.
    // setSize then stores the total instead of adding to it, so the selection has to be emptied
    // beforehand.
    picker.visitSpans(spanList, [&](SurfelInterface* const* surfels, int n)
                      { count += selections.join(transaction, surfels, n, flag); });
    selections.setSize(flag, count);
}

// --- Brush ----------------------------------------------------------------------------------

void SelectionTool::applyBrush(bool add)
{
    OrthoMapper* mapper = session.getMapper();
    if (mapper == nullptr)
    {
        return;
    }
    int count = 0;
    mapper->computeAllVisibleSurfels(brushSurfels, count);
    // The transaction belongs to the session and is shared by all the calls of one stroke;
    // endStroke closes it on release.
    EditTransaction* transaction = session.stroke(QStringLiteral("Selection"));
    const int flag = getActiveSelectionFlag();
    if (add)
    {
        selections.join(*transaction, brushSurfels.constData(), count, flag);
    }
    else
    {
        selections.leave(*transaction, brushSurfels.constData(), count, flag);
    }
    // The stroke goes on after this call, so its changes are flushed, not committed. ownChange
    // spares a full recount for each touch of the brush.
    ownChange = true;
    transaction->flush();
    ownChange = false;
    emit selectionChanged(static_cast<SurfelInterface::Flag>(flag));
}

// --- Whole selections -----------------------------------------------------------------------

void SelectionTool::selectAllVisible(bool)
{
    EditTransaction transaction(QStringLiteral("Selection"));
    // Rendering comes before the clearing, so a failure leaves the old selection as it was.
    if (!picker.render())
    {
        return;
    }
    const int flag = getActiveSelectionFlag();
    selections.clear(transaction, flag);
    const QRect viewPort = SurfelPicker::viewPortRect();
    // The shape's own points stay as they are: a polygon may be in progress.
    const QVector<QPoint> corners = {QPoint(0, 0), QPoint(viewPort.width(), 0),
                                     QPoint(viewPort.width(), viewPort.height()),
                                     QPoint(0, viewPort.height())};
    // Corners at the full width and height cover each pixel once: a 640 by 480 view port gives
    // rows 0 to 479 and columns 0 to 639.
    scanConverter.polygonSpans(corners, static_cast<int>(corners.size()), viewPort, spans);
    selectSpans(transaction, spans);
    finishChange(transaction);
}

void SelectionTool::selectAllActiveObject(bool)
{
    // Without an active object there is no empty step and no signal.
    if (Scene::getInstance()->getActiveObject() == nullptr)
    {
        return;
    }
    EditTransaction transaction(QStringLiteral("Selection"));
    selections.selectAll(transaction, getActiveSelectionFlag());
    finishChange(transaction);
}

void SelectionTool::clearSelection(bool, bool emitSignal)
{
    EditTransaction transaction(QStringLiteral("Selection"));
    selections.clear(transaction, getActiveSelectionFlag());
    // Written out here instead of calling finishChange, which emits the signal unconditionally.
    ownChange = true;
    transaction.commit();
    ownChange = false;
    if (emitSignal)
    {
        emit selectionChanged(getActiveSelectionFlag());
    }
}

void SelectionTool::invertSelection(bool)
{
    if (Scene::getInstance()->getActiveObject() == nullptr)
    {
        return;
    }
    EditTransaction transaction(QStringLiteral("Selection"));
    selections.invert(transaction, getActiveSelectionFlag());
    finishChange(transaction);
}

// The list belongs to selections, and invalidate discards the cached lists, so callers should ask
// again after a change instead of keeping the pointer.
QVector<SurfelInterface*>* SelectionTool::getSelection(SurfelInterface::Flag f)
{
    return selections.getSelection(f);
}

void SelectionTool::getAllNotSelected(QVector<SurfelInterface*>& surfels, SurfelInterface::Flag f)
{
    selections.getAllNotSelected(surfels, f);
}

int SelectionTool::getSelectionSize(SurfelInterface::Flag f) const
{
    return selections.getSize(f);
}

// A missing list counts as an empty selection.
bool SelectionTool::hasSelection()
{
    const QVector<SurfelInterface*>* selection = getSelection(getActiveSelectionFlag());
    return selection != nullptr && !selection->isEmpty();
}

// Counts from scratch, for changes that did not pass through this tool's own running counts, and
// then announces all three selections.
void SelectionTool::updateSelectionCounters()
{
    qCDebug(toolsLog, "SelectionTool::updateSelectionCounters ... ");
    selections.recount();
    qCDebug(toolsLog, "SelectionTool::updateSelectionCounters ... finished");
    emitAllSelectionsChanged();
}

void SelectionTool::emitAllSelectionsChanged()
{
    // Done before the signals, so that a slot calling getSelection does not get a list from before
    // the change.
    selections.invalidate();
    for (int i = 0; i < 3; ++i)
    {
        emit selectionChanged(indexToFlag(i));
    }
}

// The recount brings the sizes in line with the new active object, and its signals let listeners
// refresh.
void SelectionTool::handleActiveObjectChanged()
{
    updateSelectionCounters();
}

void SelectionTool::handleObjectModified(bool selectionChanged)
{
    // Surfels may have been removed: the cached lists must not outlive them.
    selections.invalidate();
    // The tool's own changes keep their counts as they go.
    if (selectionChanged && !ownChange)
    {
        updateSelectionCounters();
        emitAllSelectionsChanged();
    }
}
