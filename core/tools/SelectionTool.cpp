#include "SelectionTool.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include "SelectionConfigurationWidget.h"
#include "ToolsLog.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "painting/OrthoMapper.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RenderOverlay.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"

namespace
{

const int pickingFrame = FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR;
const int ordinaryFrame = FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_OBJECT;
const int pointStep = 128;
const int brushBufferSize = 100;
// How many surfels ahead a walk over them asks for their memory.
const int prefetchDistance = 16;

// The menu texts of the shapes, which also name their icons.
const char* const shapeNames[5] = {"Ellipse", "Lasso", "Polygon", "Rectangle", "Brush"};

// Buttons and modifiers of a move as one set: 1 left, 2 right, 4 middle, 8 Shift, 16 Control,
// 32 Alt.
int stateOf(const QMouseEvent* event)
{
    int state = 0;
    const Qt::MouseButtons buttons = event->buttons();
    state |= buttons & Qt::LeftButton ? 1 : 0;
    state |= buttons & Qt::RightButton ? 2 : 0;
    state |= buttons & Qt::MiddleButton ? 4 : 0;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    state |= modifiers & Qt::ShiftModifier ? 8 : 0;
    state |= modifiers & Qt::ControlModifier ? 16 : 0;
    state |= modifiers & Qt::AltModifier ? 32 : 0;
    return state;
}

QPoint positionOf(const QMouseEvent* event)
{
    return event->position().toPoint();
}

QIcon iconSet(const QString& name)
{
    QIcon icon;
    icon.addFile(QString("Resources/%1Icon.png").arg(name), QSize(), QIcon::Normal);
    icon.addFile(QString("Resources/%1Icon_disabled.png").arg(name), QSize(), QIcon::Disabled);
    return icon;
}

// One undo step around a menu command; inside a shape's step it becomes part of that.
class HistoryStep
{
public:
    HistoryStep() { EditHistory::getInstance()->beginStep("Selection"); }
    ~HistoryStep() { EditHistory::getInstance()->endStep(); }
    HistoryStep(const HistoryStep&) = delete;
    HistoryStep& operator=(const HistoryStep&) = delete;
};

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

int SelectionTool::flagToIndex(int flag)
{
    switch (flag)
    {
    case SurfelInterface::SELECTION_2:
        return 1;
    case SurfelInterface::SELECTION_3:
        return 2;
    default:
        return 0;
    }
}

SurfelInterface::Flag SelectionTool::indexToFlag(int index)
{
    switch (index)
    {
    case 1:
        return SurfelInterface::SELECTION_2;
    case 2:
        return SurfelInterface::SELECTION_3;
    default:
        return SurfelInterface::SELECTION_1;
    }
}

RendererInterface* SelectionTool::mainRenderer() const
{
    return RendererManager::getInstance()->getMainRenderer();
}

QWidget* SelectionTool::mainWidget() const
{
    RendererInterface* renderer = mainRenderer();
    return renderer != nullptr ? renderer->getRendererWidget() : nullptr;
}

QToolButton* SelectionTool::addButtonToToolBar(QToolBar* toolBar)
{
    for (int i = 0; i < 5; ++i)
    {
        icons[i] = iconSet(shapeNames[i]);
    }
    toolButton = new QToolButton(toolBar);
    toolButton->setCheckable(true);
    toolButton->setIcon(icons[RECTANGLE]);
    toolButton->setText("Selection Tool (<b>S</b>)");
    toolButton->setToolTip("Selection Tool (<b>S</b>)");
    toolButton->setStatusTip("Select an area");
    toolButton->setObjectName("Selection Tool");
    toolButton->setWhatsThis("<img src=\"Resources/RectangleIcon.png\"> Click this button to "
                             "activate the selection tool.Hold down the mouse button to choose a "
                             "selection tool.");
    shapeMenu = new QMenu(toolButton);
    for (int id = ELLIPSE; id <= BRUSH; ++id)
    {
        QAction* action = shapeMenu->addAction(icons[id], shapeNames[id]);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id]() { handleToolSelected(id); });
    }
    toolButton->setMenu(shapeMenu);
    toolButton->setPopupMode(QToolButton::DelayedPopup);
    toolBar->addWidget(toolButton);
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
    RendererInterface* renderer = mainRenderer();
    return renderer != nullptr && renderer->isInteractive() &&
           Scene::getInstance()->getNofObjects() > 0;
}

void SelectionTool::handleToolSelected(int id)
{
    if (id < ELLIPSE || id > BRUSH)
    {
        return;
    }
    if (shape == BRUSH && mapper)
    {
        mapper->eraseCursor();
    }
    endSelectionStep();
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
    mapper =
        std::make_unique<OrthoMapper>(QSize(brushBufferSize, brushBufferSize), OrthoMapper::LINE);
    if (QWidget* widget = mainWidget())
    {
        widget->setMouseTracking(true);
    }
    brushReady = false;
}

void SelectionTool::deselectTool()
{
    endSelectionStep();
    polygonInProgress = false;
    dragging = false;
    if (mapper)
    {
        mapper->eraseCursor();
    }
    mapper.reset();
    brushReady = false;
    if (QWidget* widget = mainWidget())
    {
        widget->setMouseTracking(false);
    }
    if (RendererInterface* renderer = mainRenderer())
    {
        renderer->disconnect(this);
    }
}

void SelectionTool::handleRendererWidgetRepainted()
{
    // The new frame came with a clean overlay: what is being drawn is drawn again.
    if (mapper && shape == BRUSH)
    {
        mapper->handleOverlayCleared();
        brushReady = mapper->drawCursor(Vector2D(lastPosition.x(), lastPosition.y()), 0.0f);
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

void SelectionTool::setActiveSelection(int index)
{
    if (QRadioButton* button = configurationWidget->getRadioButton(index))
    {
        button->setChecked(true);
    }
}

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
    if (count > points.size())
    {
        points.resize((count + pointStep - 1) / pointStep * pointStep);
    }
    pointCount = count;
}

void SelectionTool::appendPoint(QPoint point)
{
    setPointCount(pointCount + 1);
    points[pointCount - 1] = point;
}

void SelectionTool::drawXorRubberBand(Shape kind, QPoint from, QPoint to)
{
    RenderOverlay* overlay = RenderOverlay::of(mainWidget());
    if (overlay == nullptr)
    {
        return;
    }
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

void SelectionTool::handleMousePressEvent(QMouseEvent* event)
{
    const QPoint position = positionOf(event);
    if (shape == BRUSH)
    {
        brushPress(event);
        return;
    }
    if (event->button() != Qt::LeftButton || shape == POLYGON)
    {
        return;
    }
    beginSelectionStep();
    switch (shape)
    {
    case ELLIPSE:
        clearSelection(false, false);
        break;
    case RECTANGLE:
        setPointCount(4);
        for (int i = 0; i < 4; ++i)
        {
            points[i] = position;
        }
        clearSelection(false, false);
        break;
    case LASSO:
        setPointCount(0);
        appendPoint(position);
        clearSelection(false, false);
        break;
    default:
        break;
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
        brushMove(event);
        return;
    }
    if (shape == POLYGON)
    {
        if (polygonInProgress)
        {
            const QPoint vertex = points[pointCount - 1];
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
    if (!dragging || stateOf(event) != 1)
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
        points[0] = dragStart;
        points[1] = QPoint(dragStart.x(), position.y());
        points[2] = position;
        points[3] = QPoint(position.x(), dragStart.y());
        drawXorRubberBand(RECTANGLE, dragStart, position);
        break;
    case LASSO:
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
        selectEllipse(dragStart, position);
        endSelectionStep();
        break;
    case RECTANGLE:
        drawFinalRectangle();
        selectPolygon();
        endSelectionStep();
        break;
    case LASSO:
        drawFinalLine(points[pointCount - 1], points[0]);
        selectPolygon();
        endSelectionStep();
        break;
    case POLYGON:
        if (event->button() == Qt::LeftButton)
        {
            const bool wasInProgress = polygonInProgress;
            if (!wasInProgress)
            {
                beginSelectionStep();
                setPointCount(0);
                clearSelection(false, true);
            }
            else if (lastPosition != points[pointCount - 1])
            {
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
            selectPolygon();
            endSelectionStep();
        }
        break;
    case BRUSH:
        // A stroke from press to release is one step.
        endSelectionStep();
        break;
    }
}

QRect SelectionTool::viewPortRect() const
{
    const QSize size = Configuration::getInstance()->getViewPortSize();
    return QRect(0, 0, size.width(), size.height());
}

void SelectionTool::selectPolygon()
{
    RendererInterface* renderer = mainRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    renderer->renderFrame(pickingFrame, true);
    scanConverter.polygonSpans(points, pointCount, viewPortRect(), spans);
    selectSpans(spans, true);
}

void SelectionTool::selectEllipse(QPoint corner, QPoint opposite)
{
    RendererInterface* renderer = mainRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    renderer->renderFrame(pickingFrame, true);
    scanConverter.ellipseSpans(corner, opposite, viewPortRect(), spans);
    selectSpans(spans, true);
}

void SelectionTool::selectSpans(const QVector<Span>& spanList, bool render)
{
    RendererInterface* renderer = mainRenderer();
    FrameBufferInterface* frameBuffer = renderer->getFrameBuffer();
    // The frame buffer may be smaller than the viewport setting while the widget resizes.
    const QSize bufferSize = frameBuffer->getSize();
    const int flag = getActiveSelectionFlag();
    const int both = flag | SurfelInterface::SELECTED;
    int count = 0;
    // A scan's surfels lie in memory in no order of the picture, so each one seen is a cache
    // miss: the surfels of a row are gathered first and fetched ahead of their turn.
    for (const Span& span : spanList)
    {
        if (span.row >= bufferSize.height())
        {
            continue;
        }
        row.clear();
        const int last = std::min(span.last, bufferSize.width() - 1);
        for (int x = span.first; x <= last; ++x)
        {
            const QVector<SurfelInterface*>* surfels = nullptr;
            unsigned int n = 0;
            frameBuffer->getVisibleSurfels(x, span.row, &surfels, &n);
            if (n > 0)
            {
                row.insert(row.end(), surfels->constData(), surfels->constData() + n);
            }
        }
        const int n = static_cast<int>(row.size());
        for (int i = 0; i < n; ++i)
        {
            if (i + prefetchDistance < n)
            {
                __builtin_prefetch(row[i + prefetchDistance]);
            }
            SurfelInterface* surfel = row[i];
            const int old = surfel->getFlags();
            if (!(old & flag))
            {
                setFlags(surfel, old, old | both);
                ++count;
            }
        }
    }
    Selection& selection = selections[flagToIndex(flag)];
    selection.size = count;
    selection.cacheValid = false;
    finishChange(render);
}

void SelectionTool::finishChange(bool render)
{
    if (render)
    {
        if (RendererInterface* renderer = mainRenderer())
        {
            renderer->renderFrame(ordinaryFrame, true);
        }
    }
    emit selectionChanged(getActiveSelectionFlag());
}

// --- Brush ----------------------------------------------------------------------------------

void SelectionTool::brushPress(QMouseEvent* event)
{
    if (!brushReady || !mapper)
    {
        return;
    }
    const bool plain = event->modifiers() == Qt::NoModifier;
    if (event->button() == Qt::LeftButton && plain)
    {
        applyBrush(true);
    }
    else if (event->button() == Qt::RightButton && plain)
    {
        applyBrush(false);
    }
    else if (event->button() == Qt::MiddleButton)
    {
        mapper->initAdjustCursorShape();
        adjustStart = positionOf(event).y();
    }
}

void SelectionTool::brushMove(QMouseEvent* event)
{
    if (!mapper)
    {
        return;
    }
    const QPoint position = positionOf(event);
    const int state = stateOf(event);
    const int delta = position.y() - adjustStart;
    switch (state)
    {
    case 4:
        mapper->adjustCursorShape(OrthoMapper::SIZE, delta);
        break;
    case 12:
        mapper->adjustCursorShape(OrthoMapper::WIDTH, delta);
        break;
    case 20:
        mapper->adjustCursorShape(OrthoMapper::HEIGHT, delta);
        break;
    case 36:
        mapper->adjustCursorShape(OrthoMapper::ANGLE, delta);
        break;
    default:
        lastPosition = position;
        break;
    }
    brushReady = mapper->drawCursor(Vector2D(lastPosition.x(), lastPosition.y()), 0.0f);
    if (brushReady && state == 1)
    {
        applyBrush(true);
    }
    else if (brushReady && state == 2)
    {
        applyBrush(false);
    }
}

void SelectionTool::setFlags(SurfelInterface* surfel, int old, int flags)
{
    if (old != flags)
    {
        EditHistory::getInstance()->recordChange(surfel, SurfelInterface::FLAGS);
        Scene::getInstance()->setSurfelFlags(surfel, flags, false);
    }
}

void SelectionTool::join(SurfelInterface* surfel, int flag)
{
    const int old = surfel->getFlags();
    setFlags(surfel, old, old | flag | SurfelInterface::SELECTED);
}

void SelectionTool::leave(SurfelInterface* surfel, int flag)
{
    const int old = surfel->getFlags();
    int flags = old & ~flag;
    // SELECTED stays while the surfel is in another selection.
    if (flags & SurfelInterface::getSelectionFlags())
    {
        flags |= SurfelInterface::SELECTED;
    }
    else
    {
        flags &= ~SurfelInterface::SELECTED;
    }
    setFlags(surfel, old, flags);
}

void SelectionTool::beginSelectionStep()
{
    if (!stepOpen)
    {
        EditHistory::getInstance()->beginStep("Selection");
        stepOpen = true;
    }
}

void SelectionTool::endSelectionStep()
{
    if (stepOpen)
    {
        stepOpen = false;
        EditHistory::getInstance()->endStep();
    }
}

void SelectionTool::applyBrush(bool add)
{
    RendererInterface* renderer = mainRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    beginSelectionStep();
    int count = 0;
    mapper->computeAllVisibleSurfels(brushSurfels, count);
    mapper->eraseCursor();
    renderer->subtractFromFrame(&brushSurfels, count, FrameBufferInterface::COLOR, false);
    const int flag = getActiveSelectionFlag();
    Selection& selection = selections[flagToIndex(flag)];
    for (int i = 0; i < count; ++i)
    {
        SurfelInterface* surfel = brushSurfels[i];
        const bool member = surfel->testFlag(flag);
        if (add && !member)
        {
            join(surfel, flag);
            ++selection.size;
        }
        else if (!add && member)
        {
            leave(surfel, flag);
            --selection.size;
        }
    }
    selection.cacheValid = false;
    renderer->addToFrame(&brushSurfels, count, FrameBufferInterface::COLOR, true);
    // A repaint of the widget has drawn the cursor again already.
    mapper->showCursor();
    emit selectionChanged(static_cast<SurfelInterface::Flag>(flag));
}

// --- Whole selections -----------------------------------------------------------------------

void SelectionTool::selectAllVisible(bool render)
{
    const HistoryStep step;
    RendererInterface* renderer = mainRenderer();
    if (renderer == nullptr || Scene::getInstance()->getActiveObject() == nullptr)
    {
        return;
    }
    clearSelection(false, false);
    renderer->renderFrame(pickingFrame, true);
    const QRect viewPort = viewPortRect();
    // The shape's own points stay as they are: a polygon may be in progress.
    const QVector<QPoint> corners = {QPoint(0, 0), QPoint(viewPort.width(), 0),
                                     QPoint(viewPort.width(), viewPort.height()),
                                     QPoint(0, viewPort.height())};
    scanConverter.polygonSpans(corners, corners.size(), viewPort, spans);
    selectSpans(spans, render);
}

void SelectionTool::selectAllActiveObject(bool render)
{
    const HistoryStep step;
    Object* object = Scene::getInstance()->getActiveObject();
    if (object == nullptr)
    {
        return;
    }
    const int flag = getActiveSelectionFlag();
    SurfelCollection* collection = object->getSurfelCollection();
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        join(s, flag);
    }
    Selection& selection = selections[flagToIndex(flag)];
    selection.size = static_cast<int>(collection->getNofSurfels());
    selection.cacheValid = false;
    finishChange(render);
}

void SelectionTool::clearSelection(bool render, bool emitSignal)
{
    const HistoryStep step;
    const int flag = getActiveSelectionFlag();
    Selection& selection = selections[flagToIndex(flag)];
    if (Object* object = Scene::getInstance()->getActiveObject())
    {
        SurfelCollection* collection = object->getSurfelCollection();
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            leave(s, flag);
        }
    }
    selection.size = 0;
    selection.cacheValid = false;
    if (render)
    {
        if (RendererInterface* renderer = mainRenderer())
        {
            renderer->renderFrame(ordinaryFrame, true);
        }
    }
    if (emitSignal)
    {
        emit selectionChanged(static_cast<SurfelInterface::Flag>(flag));
    }
}

void SelectionTool::invertSelection(bool render)
{
    const HistoryStep step;
    Object* object = Scene::getInstance()->getActiveObject();
    if (object == nullptr)
    {
        return;
    }
    const int flag = getActiveSelectionFlag();
    SurfelCollection* collection = object->getSurfelCollection();
    int count = 0;
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        if (s->testFlag(flag))
        {
            leave(s, flag);
        }
        else
        {
            join(s, flag);
            ++count;
        }
    }
    Selection& selection = selections[flagToIndex(flag)];
    selection.size = count;
    selection.cacheValid = false;
    finishChange(render);
}

QVector<SurfelInterface*>* SelectionTool::getSelection(SurfelInterface::Flag f)
{
    Object* object = Scene::getInstance()->getActiveObject();
    if (object == nullptr)
    {
        return nullptr;
    }
    Selection& selection = selections[flagToIndex(f)];
    if (!selection.cacheValid)
    {
        qCDebug(toolsLog, "getSelection : recompute ...");
        selection.cache.clear();
        SurfelCollection* collection = object->getSurfelCollection();
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            if (s->testFlag(f))
            {
                selection.cache.append(s);
            }
        }
        selection.size = selection.cache.size();
        selection.cacheValid = true;
        qCDebug(toolsLog, "getSelection : ... finished");
    }
    return &selection.cache;
}

void SelectionTool::getAllNotSelected(QVector<SurfelInterface*>& surfels, SurfelInterface::Flag f)
{
    surfels.clear();
    Object* object = Scene::getInstance()->getActiveObject();
    if (object == nullptr)
    {
        return;
    }
    SurfelCollection* collection = object->getSurfelCollection();
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        if (!s->testFlag(f))
        {
            surfels.append(s);
        }
    }
}

int SelectionTool::getSelectionSize(SurfelInterface::Flag f) const
{
    return selections[flagToIndex(f)].size;
}

bool SelectionTool::hasSelection()
{
    const QVector<SurfelInterface*>* selection = getSelection(getActiveSelectionFlag());
    return selection != nullptr && !selection->isEmpty();
}

void SelectionTool::updateSelectionCounters()
{
    qCDebug(toolsLog, "SelectionTool::updateSelectionCounters ... ");
    if (Object* object = Scene::getInstance()->getActiveObject())
    {
        int sizes[3] = {0, 0, 0};
        SurfelCollection* collection = object->getSurfelCollection();
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            const int flags = s->getFlags();
            for (int i = 0; i < 3; ++i)
            {
                sizes[i] += (flags & indexToFlag(i)) != 0;
            }
        }
        for (int i = 0; i < 3; ++i)
        {
            selections[i].size = sizes[i];
        }
    }
    qCDebug(toolsLog, "SelectionTool::updateSelectionCounters ... finished");
    emitAllSelectionsChanged();
}

void SelectionTool::emitAllSelectionsChanged()
{
    for (int i = 0; i < 3; ++i)
    {
        selections[i].cacheValid = false;
        emit selectionChanged(indexToFlag(i));
    }
}

void SelectionTool::handleActiveObjectChanged()
{
    updateSelectionCounters();
}

void SelectionTool::handleObjectModified(bool selectionChanged)
{
    // Surfels may have been removed: the cached lists must not outlive them.
    for (Selection& selection : selections)
    {
        selection.cacheValid = false;
    }
    if (selectionChanged)
    {
        updateSelectionCounters();
        emitAllSelectionsChanged();
    }
}
