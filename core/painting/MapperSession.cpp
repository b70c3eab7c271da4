/*
 * Runs the outline of a surface tool between start and stop. Mouse events come in through press,
 * move and strokeTo, which update the position or the shape and then redraw through the mapper;
 * the mapper's answer decides whether the tool may act. Changes of view, renderer or scene only
 * reset the mapper and mark the outline stale, and the drawing waits for the next repaint. Two
 * flags steer that repaint: stale asks for a new computation, withdrawn suppresses the outline
 * until the mouse moves again.
 */
#include "MapperSession.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "PaintingLog.h"
#include "model/EditTransaction.h"
#include "model/Scene.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "tools/MouseButtonState.h"

namespace
{

// The wait cursor while the mapper and the renderers are set up.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Strips the modifier bits, so that a drag's button can be compared without regard to Shift,
// Control or Alt.
int buttonsOf(int state)
{
    return state & (MouseButtonState::LEFT | MouseButtonState::RIGHT | MouseButtonState::MIDDLE);
}

int buttonOf(Qt::MouseButton button)
{
    return MouseButtonState::of(button, Qt::NoModifier);
}

} // namespace

QVector<MapperSession::ShapeDrag> MapperSession::paintingDrags()
{
    using namespace MouseButtonState;
    return {{MIDDLE, OrthoMapper::SIZE},
            {MIDDLE | SHIFT, OrthoMapper::WIDTH},
            {MIDDLE | CONTROL, OrthoMapper::HEIGHT},
            {MIDDLE | ALT, OrthoMapper::DEPTH},
            {RIGHT, OrthoMapper::ANGLE}};
}

MapperSession::MapperSession(const QString& toolName) : toolName(toolName)
{
}

MapperSession::~MapperSession()
{
    // At shut-down the renderers may be gone already: nothing is drawn or untracked here.
    endStroke();
    for (const QMetaObject::Connection& connection : connections)
    {
        disconnect(connection);
    }
}

bool MapperSession::start(QSize bufferSize, OrthoMapper::_cursorShape shape,
                          const QVector<ShapeDrag>& shapeDrags)
{
    // A second start without a stop would otherwise connect every signal twice. It also means that
    // a failed start leaves the session stopped.
    stop();
    const WaitCursor wait;
    RendererManager* manager = RendererManager::getInstance();
    if (manager->getMainRenderer() == nullptr || manager->getAuxiliaryRenderer() == nullptr)
    {
        qCWarning(paintingLog) << toolName << ": selectTool: no main or auxiliary renderer";
        return false;
    }
    mapper = std::make_unique<OrthoMapper>(bufferSize, shape);
    drags = shapeDrags;
    ready = false;
    stale = true;
    withdrawn = false;
    Scene* scene = Scene::getInstance();
    connections << connect(scene, &Scene::sceneMoved, this, &MapperSession::handleViewChanged)
                << connect(scene, &Scene::activeObjectChanged, this,
                           &MapperSession::handleViewChanged)
                << connect(Configuration::getInstance(), &Configuration::viewPortSizeChanged, this,
                           &MapperSession::handleViewChanged)
                << connect(manager, &RendererManager::mainRendererChanged, this,
                           &MapperSession::handleRendererChanged)
                << connect(manager, &RendererManager::auxiliaryRendererChanged, this,
                           &MapperSession::handleRendererChanged)
                << connect(scene, &Scene::objectModified, this, &MapperSession::handleSceneChanged)
                << connect(scene, &Scene::objectAdded, this, &MapperSession::handleSceneChanged)
                << connect(scene, &Scene::objectRemoved, this, &MapperSession::handleSceneChanged)
                << connect(scene, &Scene::objectMoved, this, &MapperSession::handleSceneChanged);
    setMouseTracking(true);
    return true;
}

void MapperSession::stop()
{
    endStroke();
    for (const QMetaObject::Connection& connection : connections)
    {
        disconnect(connection);
    }
    connections.clear();
    // Only a successful start makes a mapper and turns tracking on, so without one there is
    // nothing to undo on the widget.
    if (mapper)
    {
        // The outline would otherwise stay on the picture until the next frame.
        mapper->eraseCursor();
        setMouseTracking(false);
    }
    mapper.reset();
    ready = false;
}

void MapperSession::setMouseTracking(bool on)
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    if (QWidget* widget = renderer != nullptr ? renderer->getRendererWidget() : nullptr)
    {
        widget->setMouseTracking(on);
        if (on)
        {
            // Qt keeps a filter object once per widget, so calling this again for the same widget,
            // as after a change of the auxiliary renderer, does not deliver events twice.
            widget->installEventFilter(this);
        }
        else
        {
            widget->removeEventFilter(this);
        }
    }
}

bool MapperSession::eventFilter(QObject* watched, QEvent* event)
{
    // A widget being deleted with its renderer sends a leave too, from inside the renderer
    // manager: the outline is taken away once that is over.
    if (event->type() == QEvent::Leave)
    {
        QMetaObject::invokeMethod(this, &MapperSession::withdrawOutline, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void MapperSession::withdrawOutline()
{
    if (mapper)
    {
        mapper->eraseCursor();
        withdrawn = true;
        // Tools asking isReady() must not act while no outline is shown; redraw leaves this flag
        // alone as long as the outline is withdrawn.
        ready = false;
    }
}

void MapperSession::handleSceneChanged()
{
    // The session's own stroke announces its stamps; the outline stays over them.
    if (transaction)
    {
        return;
    }
    withdrawOutline();
    handleViewChanged();
}

void MapperSession::setBufferSize(QSize size)
{
    if (mapper)
    {
        mapper->handleBufferSizeChanged(size, true);
    }
}

bool MapperSession::press(const QMouseEvent* event)
{
    if (!mapper)
    {
        return false;
    }
    const int button = buttonOf(event->button());
    for (const ShapeDrag& drag : drags)
    {
        // Modifiers don't count at the press: they select the measure in move, and may change
        // while the button is held.
        if (buttonsOf(drag.buttonState) & button)
        {
            mapper->initAdjustCursorShape();
            pressY = event->position().toPoint().y();
            return true;
        }
    }
    return false;
}

bool MapperSession::move(const QMouseEvent* event)
{
    if (!mapper)
    {
        return false;
    }
    const int state = MouseButtonState::of(event);
    const QPoint point = event->position().toPoint();
    bool reshaped = false;
    for (const ShapeDrag& drag : drags)
    {
        if (drag.buttonState == state)
        {
            // The offset is the whole way since the press, not since the last move: pressed at y
            // 200, moves to 190 and 180 pass -10 and -20.
            mapper->adjustCursorShape(drag.kind, point.y() - pressY);
            reshaped = true;
            break;
        }
    }
    // While reshaping, the position stays put, so the outline changes in place instead of
    // following the mouse.
    if (!reshaped)
    {
        position = Vector2D(static_cast<float>(point.x()), static_cast<float>(point.y()));
    }
    // Must come before redraw, which refuses to draw a withdrawn outline.
    withdrawn = false;
    return redraw();
}

void MapperSession::strokeTo(const QMouseEvent* event, const std::function<void()>& act)
{
    if (!mapper)
    {
        return;
    }
    const QPointF target = event->position();
    const Vector2D to(static_cast<float>(target.x()), static_cast<float>(target.y()));
    // The outline's size on the screen, from its corners.
    const QPolygon& outline = mapper->getCursorPolygon();
    const float width = std::hypot(float(outline.point(3).x() - outline.point(0).x()),
                                   float(outline.point(3).y() - outline.point(0).y()));
    const float height = std::hypot(float(outline.point(1).x() - outline.point(0).x()),
                                    float(outline.point(1).y() - outline.point(0).y()));
    // For an outline of 40 by 20 pixels the step is 5, and a move of 18 pixels is cut into 4 steps
    // of 4.5. The lower bound of one pixel keeps a very thin or collapsed outline from giving a
    // zero step and a division by it.
    const float step = std::max(1.0f, 0.25f * std::min(width, height));
    // A withdrawn outline has no place to travel from: start and target coincide, the length is 0
    // and a single step lands at the mouse.
    const Vector2D from = withdrawn ? to : position;
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / step)));
    withdrawn = false;
    // Counting starts at 1 because the starting point belongs to the previous event; the last step
    // has t = 1 and ends at the mouse. The position advances even where the outline isn't ready
    // and act is skipped.
    for (int i = 1; i <= steps; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        position = Vector2D(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        if (redraw())
        {
            act();
        }
    }
}

bool MapperSession::redraw()
{
    if (!mapper || withdrawn)
    {
        return false;
    }
    ready = mapper->drawCursor(position, currentSpacing());
    // Cleared even when the outline isn't ready, so the next repaint shows this result again
    // rather than computing it anew.
    stale = false;
    return ready;
}

// Unlike withdrawOutline this leaves the flags untouched, so showOutline can bring the same
// outline back without a mouse move.
void MapperSession::hideOutline()
{
    if (mapper)
    {
        mapper->eraseCursor();
    }
}

void MapperSession::showOutline()
{
    if (mapper)
    {
        mapper->showCursor();
    }
}

void MapperSession::handleRendererWidgetRepainted()
{
    if (!mapper)
    {
        return;
    }
    // A new picture comes with an empty overlay. The outline goes back as it was unless the
    // view changed under it; computing it anew would measure the spacing from the stamp just
    // made and drop the reference copy.
    mapper->handleOverlayCleared();
    if (withdrawn)
    {
        return;
    }
    if (stale)
    {
        redraw();
    }
    else
    {
        mapper->showCursor();
    }
}

void MapperSession::handleViewChanged()
{
    if (mapper)
    {
        // Nothing is drawn here, since the picture still shows the old view; the stale flag makes
        // handleRendererWidgetRepainted recompute the outline.
        mapper->reset();
        stale = true;
    }
}

void MapperSession::handleRendererChanged()
{
    // The new main renderer's widget follows the mouse too; the old one is gone.
    setMouseTracking(true);
    handleViewChanged();
}

EditTransaction* MapperSession::stroke(const QString& text)
{
    // The text counts only for the call that opens the stroke; later stamps join the same
    // transaction whatever text they pass.
    if (!transaction)
    {
        transaction = std::make_unique<EditTransaction>(text, EditTransaction::PATCH_PICTURE);
    }
    return transaction.get();
}

void MapperSession::endStroke()
{
    // Destroying the transaction is what closes the stroke; without an open one this does nothing,
    // so repeated calls are harmless.
    transaction.reset();
}
