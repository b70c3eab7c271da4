/*
 * Drives the selection tool with synthetic mouse and key events over a rendered plate of surfels
 * and checks what becomes selected. A gesture goes through the fixture's mouse helpers into the
 * tool; the tests then read the flags from the surfels themselves and compare them with the counts
 * the tool stores, the signals it emits and the steps on the undo stack. Surfel positions are
 * projected to pixels to decide which of them a shape should have caught. The brush tests extend
 * the fixture with an activated brush of known size.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <cmath>

#include "RenderedScene.h"
#include "ToolMouseEvents.h"
#include "painting/OrthoMapper.h"
#include "tools/SelectionTool.h"

namespace
{

// Plain int copies, so that flags can be combined with | and handed to testFlag. A surfel carries
// SELECTED in addition to the flag of the selection it belongs to.
const int S1 = SurfelInterface::SELECTION_1;
const int S2 = SurfelInterface::SELECTION_2;
const int SELECTED = SurfelInterface::SELECTED;

class SelectionToolTest : public RenderedScene
{
protected:
    // The order matters: the base prepares the scene that the plate is added to, and the tool is
    // connected before the first render so that it does not miss that repaint.
    void SetUp() override
    {
        RenderedScene::SetUp();
        plate = addPlate("plate", 0.0f, 0.0f, plateZ, 100.0f, 2.0f, 0xffc08040u);
        tool = std::make_unique<SelectionTool>();
        connect();
        render();
    }
    // The tool goes first. Its destruction also drops the signal connection, so nothing the base
    // does while tearing down can reach a deleted tool.
    void TearDown() override
    {
        tool.reset();
        RenderedScene::TearDown();
    }
    void connect()
    {
        QObject::connect(main, &RendererInterface::rendererWidgetRepainted, tool.get(),
                         &SelectionTool::handleRendererWidgetRepainted);
    }

    // Follows Qt's convention: button is the one that caused the event, buttons are those held
    // once it has happened. Hence a press names its button in both, a move has no causing button,
    // and a release has none left held.
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        sendMouseEvent(*tool, type, QPointF(p), button, buttons, modifiers);
    }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, p, b, b);
    }
    void move(QPoint p, Qt::MouseButtons b = Qt::LeftButton)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton, b);
    }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
    // Sends a full left-button gesture with one intermediate move at the midpoint: from (60, 60)
    // to (100, 120) it passes through (80, 90). What it does depends on the tool's current shape.
    void dragRectangle(QPoint from, QPoint to)
    {
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }

    // Where a surfel of the plate is seen.
    static QPointF seen(const SurfelInterface* s)
    {
        // The position is shifted by cameraDistance along z because pixelOf projects points given
        // relative to the camera.
        const Vector3D p = s->getPosition();
        const Vector2D q = pixelOf(Vector3D(p.x, p.y, p.z - cameraDistance));
        return QPointF(q.x, q.y);
    }

    // Checks that the surfels with the flag are those seen inside the rectangle: every surfel
    // seen well inside has it, none seen well outside (splats reach a few pixels).
    void expectSelectedInside(const QRectF& area, int flag)
    {
        // For a rectangle from (60, 60) to (100, 120), surfels seen within 63..97 by 63..117 must
        // have the flag and those beyond 56..104 by 56..124 must not. In the strip between, either
        // result passes. A rectangle less than 6 pixels wide or high would leave the inner check
        // with nothing to test.
        const QRectF inner = area.adjusted(3, 3, -3, -3);
        const QRectF outer = area.adjusted(-4, -4, 4, 4);
        int members = 0;
        SurfelCollection* collection = plate->getSurfelCollection();
        // The walk's position is not held by the loop, since getNextSurfel takes no argument. Do
        // not start another walk over the same collection in the body.
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            const QPointF p = seen(s);
            const bool member = s->testFlag(flag);
            members += member;
            if (inner.contains(p))
            {
                EXPECT_TRUE(member) << p.x() << ", " << p.y();
                EXPECT_TRUE(s->testFlag(SELECTED));
            }
            if (!outer.contains(p))
            {
                EXPECT_FALSE(member) << p.x() << ", " << p.y();
            }
        }
        // The strip gets no tolerance here: the stored count has to equal the number of flags
        // found on the whole plate.
        EXPECT_EQ(tool->getSelectionSize(static_cast<SurfelInterface::Flag>(flag)), members);
    }

    // Counts from the surfels and not from the tool, which gives the tests an independent figure
    // to hold against getSelectionSize.
    int countFlag(Object* object, int flag)
    {
        int n = 0;
        SurfelCollection* collection = object->getSurfelCollection();
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            n += s->testFlag(flag);
        }
        return n;
    }

    Object* plate = nullptr;
    std::unique_ptr<SelectionTool> tool;
};

TEST_F(SelectionToolTest, RectangleSelectsWhatIsSeenInsideAndReplacesTheSelection)
{
    QSignalSpy changed(tool.get(), &SelectionTool::selectionChanged);
    dragRectangle({60, 60}, {100, 120});
    expectSelectedInside(QRectF(60, 60, 40, 60), S1);
    // The whole drag, with its press, two moves and release, announces a single change.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<SurfelInterface::Flag>(), SurfelInterface::SELECTION_1);

    // Drawn from the bottom right to the top left, so the tool has to normalise the corners. The
    // area lies clear of the first one, whose surfels must therefore have lost the flag.
    dragRectangle({150, 140}, {120, 100});
    expectSelectedInside(QRectF(120, 100, 30, 40), S1);
}

TEST_F(SelectionToolTest, EllipseAndLassoSelectTheirInsides)
{
    tool->handleToolSelected(SelectionTool::ELLIPSE);
    // The corners (50, 50) and (150, 150) bound a circle of radius 50 around (100, 100). The
    // limits 47 and 54 below leave room for the size of the splats.
    press({50, 50});
    move({100, 80});
    move({150, 150});
    release({150, 150});
    const Vector2D centre(100, 100);
    SurfelCollection* collection = plate->getSurfelCollection();
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        const QPointF p = seen(s);
        const double r = std::hypot(p.x() - centre.x, p.y() - centre.y);
        if (r < 47)
        {
            EXPECT_TRUE(s->testFlag(S1));
        }
        if (r > 54)
        {
            EXPECT_FALSE(s->testFlag(S1));
        }
    }

    // A lasso along the edges of a rectangle selects that rectangle and nothing of the ellipse.
    tool->handleToolSelected(SelectionTool::LASSO);
    press({20, 20});
    for (QPoint p : {QPoint(30, 20), QPoint(40, 20), QPoint(40, 45), QPoint(20, 45)})
    {
        move(p);
    }
    // The path ends at (20, 45) without returning to its start, so the left edge exists only if
    // the tool closes the outline itself.
    release({20, 45});
    expectSelectedInside(QRectF(20, 20, 20, 25), S1);
}

// The shapes select the active object's surfels only, whichever objects the picture shows there
// and in whatever order the scene lists them, and the stored count is theirs.
TEST_F(SelectionToolTest, OnlyTheActiveObjectsSurfelsAreSelectedAndCounted)
{
    // A second plate beside the first, at the same depth, partly under the rectangle.
    Object* other = addPlate("other", 60.0f, 0.0f, plateZ, 40.0f, 2.0f, 0xff2050a0u, false);
    // The plate comes round twice, so that switching back to an object is tested as well as
    // switching away from it.
    for (Object* active : {plate, other, plate})
    {
        SCOPED_TRACE(active->getName().toStdString());
        Scene::getInstance()->setActiveObject(active->getName(), true);
        render();
        dragRectangle({40, 40}, {190, 160});
        const int members = countFlag(active, S1);
        EXPECT_GT(members, 100);
        EXPECT_EQ(countFlag(active == plate ? other : plate, S1), 0);
        EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), members);
        // A recount from the flags must confirm the number stored during the gesture.
        tool->updateSelectionCounters();
        EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), members);
        // Without this, the surfels of the object just tested would still be flagged in the next
        // round, where the inactive object is expected to have none.
        tool->clearSelection(true, true);
    }
}

TEST_F(SelectionToolTest, HiddenSurfelsDoNotJoin)
{
    // A second layer of the same object, far behind the plate.
    fillPlate(plate, 0.0f, 0.0f, plateZ - 60.0f, 30.0f, 2.0f, 0xff00ff00u);
    plate->getSurfelCollection()->getFirstSurfel();
    render();
    dragRectangle({80, 80}, {120, 120});
    int front = 0;
    SurfelCollection* collection = plate->getSurfelCollection();
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        // The rear layer lies 60 units behind the plate, so one unit of slack is ample to tell the
        // two apart. Front surfels are counted to show that the drag did select something.
        if (s->getPosition().z < objectZ(plateZ) - 1.0f)
        {
            EXPECT_FALSE(s->testFlag(S1));
        }
        else
        {
            front += s->testFlag(S1);
        }
    }
    EXPECT_GT(front, 300);
}

TEST_F(SelectionToolTest, RubberBandsOutliveANewFrameAndGoWithTheSelection)
{
    const struct
    {
        SelectionTool::Shape shape;
        const char* name;
    } shapes[] = {{SelectionTool::RECTANGLE, "rectangle"},
                  {SelectionTool::ELLIPSE, "ellipse"},
                  {SelectionTool::LASSO, "lasso"}};
    for (const auto& c : shapes)
    {
        SCOPED_TRACE(c.name);
        tool->handleToolSelected(c.shape);
        press({60, 60});
        move({100, 70});
        move({120, 130});
        const int band = overlayPixels();
        EXPECT_GT(band, 50);
        // Draws a new frame in the middle of the gesture. The band has to come back with the same
        // number of pixels, and the tool learns of the frame through the repaint signal connected
        // in the fixture.
        render();
        EXPECT_EQ(overlayPixels(), band);
        release({120, 130});
        EXPECT_EQ(overlayPixels(), 0);
    }
}

TEST_F(SelectionToolTest, ZeroAreaRectangleSelectsNothing)
{
    dragRectangle({60, 60}, {100, 100});
    ASSERT_GT(countFlag(plate, S1), 0);
    // Press and release at the same point, with no move. The empty shape still replaces the old
    // selection, so the surfels flagged by the drag above must lose both flags.
    press({70, 70});
    release({70, 70});
    EXPECT_EQ(countFlag(plate, S1), 0);
    EXPECT_EQ(countFlag(plate, SELECTED), 0);
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), 0);
}

TEST_F(SelectionToolTest, SecondSelectionSurvivesClearingTheFirst)
{
    tool->setActiveSelection(1);
    dragRectangle({60, 60}, {120, 120});
    const int second = countFlag(plate, S2);
    ASSERT_GT(second, 0);
    tool->setActiveSelection(0);
    // Overlaps the second selection between 90 and 120 in both directions, so some surfels carry
    // both flags when the first selection is cleared.
    dragRectangle({90, 90}, {140, 140});
    ASSERT_GT(countFlag(plate, S1), 0);

    tool->clearSelection(false, true);
    EXPECT_EQ(countFlag(plate, S1), 0);
    EXPECT_EQ(countFlag(plate, S2), second);
    SurfelCollection* collection = plate->getSurfelCollection();
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        // A surfel from the overlap keeps SELECTED because the second selection still holds it;
        // one that was in the first alone must lose it. What remains is SELECTED exactly where S2
        // is set.
        EXPECT_EQ(s->testFlag(SELECTED), s->testFlag(S2));
    }
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_2), second);
}

TEST_F(SelectionToolTest, KeysChooseTheActiveSelection)
{
    const struct
    {
        const char* text;
        int index;
        // The order of the cases matters: "x" is expected to leave the index at 2, the value set
        // by the "3" before it.
        bool handled;
    } cases[] = {{"2", 1, true}, {"3", 2, true}, {"x", 2, false}, {"1", 0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The key code is 0, so the tool can recognise the key by its text alone.
        QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, c.text);
        // Qt creates events as accepted. Ignoring this one first makes isAccepted report what the
        // tool decided.
        event.ignore();
        tool->handleKeyPressEvent(&event);
        EXPECT_EQ(event.isAccepted(), c.handled);
        EXPECT_EQ(tool->getActiveSelectionIndex(), c.index);
        EXPECT_EQ(tool->getActiveSelectionFlag(), SelectionTool::indexToFlag(c.index));
    }
    auto* widget = tool->getToolConfigurationWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), "SelectionConfigurationWidget");
    EXPECT_EQ(widget->windowTitle(), "Selection Tool Settings");
    EXPECT_EQ(widget->size(), QSize(240, 120));
    // The last case above chose index 0, so the first button must be the checked one.
    EXPECT_TRUE(widget->findChild<QRadioButton*>("selection1RadioButton")->isChecked());
}

TEST_F(SelectionToolTest, FlagAndIndexTranslation)
{
    // Flag and index are related by flag = 1 << index: 4 gives 2 and back. Values outside the
    // three selections fall back to the first, so flag 8 gives index 0 and index -1 gives flag 1.
    const std::pair<int, int> flagIndex[] = {{1, 0}, {2, 1}, {4, 2}, {8, 0}, {0, 0}};
    for (auto [flag, index] : flagIndex)
    {
        EXPECT_EQ(SelectionTool::flagToIndex(flag), index) << flag;
    }
    const std::pair<int, int> indexFlag[] = {{0, 1}, {1, 2}, {2, 4}, {3, 1}, {-1, 1}};
    for (auto [index, flag] : indexFlag)
    {
        EXPECT_EQ(SelectionTool::indexToFlag(index), flag) << index;
    }
}

TEST_F(SelectionToolTest, PolygonClosesOnlyWithTheRightButtonWhileInProgress)
{
    tool->handleToolSelected(SelectionTool::POLYGON);
    QSignalSpy changed(tool.get(), &SelectionTool::selectionChanged);
    // With no vertex placed yet, the closing button must neither start a polygon nor announce a
    // change.
    release({60, 60}, Qt::RightButton);
    EXPECT_FALSE(tool->isPolygonInProgress());
    EXPECT_EQ(changed.count(), 0);

    const QPoint corners[] = {{60, 60}, {140, 60}, {140, 120}, {60, 120}};
    for (QPoint p : corners)
    {
        move(p, Qt::NoButton);
        press(p);
        release(p);
        EXPECT_TRUE(tool->isPolygonInProgress());
    }
    // The first vertex cleared the selection and announced it; nothing is selected yet.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(countFlag(plate, S1), 0);
    // The pointer is moved well below the last corner before closing. The position of the right
    // click must not become a vertex: a corner at y = 150 would select surfels beyond the
    // rectangle checked below, which ends at 120.
    move({100, 150}, Qt::NoButton);
    release({100, 150}, Qt::RightButton);
    EXPECT_FALSE(tool->isPolygonInProgress());
    EXPECT_EQ(changed.count(), 2);
    expectSelectedInside(QRectF(60, 60, 80, 60), S1);
}

TEST_F(SelectionToolTest, WholeSelectionsAndQueries)
{
    SurfelCollection* collection = plate->getSurfelCollection();
    const int all = static_cast<int>(collection->getNofSurfels());
    tool->selectAllVisible(false);
    // The plate is seen whole.
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), all);
    EXPECT_EQ(countFlag(plate, S1), all);

    tool->clearSelection(false, false);
    dragRectangle({60, 60}, {100, 100});
    const int inside = countFlag(plate, S1);
    // Inversion covers the whole active object, so the surfels outside the rectangle become the
    // selection and those inside leave it.
    tool->invertSelection(false);
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), all - inside);
    EXPECT_EQ(countFlag(plate, SELECTED), all - inside);

    QVector<SurfelInterface*>* selection = tool->getSelection(SurfelInterface::SELECTION_1);
    ASSERT_NE(selection, nullptr);
    QVector<SurfelInterface*> rest;
    tool->getAllNotSelected(rest, SurfelInterface::SELECTION_1);
    EXPECT_EQ(selection->size(), all - inside);
    EXPECT_EQ(rest.size(), inside);
    // Both in collection order.
    int i = 0, j = 0;
    // Each surfel has to be the next entry of one list or the other. As the two sizes add up to
    // the number of surfels, the walk uses up both lists and proves that they neither overlap nor
    // leave a gap.
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        if (s->testFlag(S1))
        {
            ASSERT_EQ((*selection)[i++], s);
        }
        else
        {
            ASSERT_EQ(rest[j++], s);
        }
    }
    EXPECT_TRUE(tool->hasSelection());

    // Flags changed elsewhere show in the count only after a recount.
    Scene::getInstance()->setAllSurfelFlagsOn(S1 | SELECTED, false, false);
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), all - inside);
    tool->updateSelectionCounters();
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), 0);
    EXPECT_FALSE(tool->hasSelection());

    tool->selectAllActiveObject(false);
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), all);
    EXPECT_EQ(countFlag(plate, S1 | SELECTED), all);
}

TEST_F(SelectionToolTest, WithoutActiveObject)
{
    Scene::getInstance()->reset(false, false);
    // The reset removes the object, so the pointer must not be used again.
    plate = nullptr;
    EXPECT_FALSE(tool->isAvailable());
    EXPECT_EQ(tool->getSelection(SurfelInterface::SELECTION_1), nullptr);
    // Starts with an entry, so an empty result proves that the call clears the caller's list even
    // when there is no object to search.
    QVector<SurfelInterface*> rest = {nullptr};
    tool->getAllNotSelected(rest, SurfelInterface::SELECTION_1);
    EXPECT_TRUE(rest.isEmpty());
    // Created after the reset, so that signals caused by the reset itself are not counted.
    QSignalSpy changed(tool.get(), &SelectionTool::selectionChanged);
    tool->selectAllActiveObject(true);
    tool->selectAllVisible(true);
    tool->invertSelection(true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(tool->hasSelection());
}

TEST_F(SelectionToolTest, CountsFollowTheActiveObject)
{
    dragRectangle({60, 60}, {100, 100});
    const int first = countFlag(plate, S1);
    Object* other = addPlate("other", 0.0f, 0.0f, plateZ, 10.0f, 2.0f, 0xff0000ffu, false);
    // Set through the scene and not through the tool, so the tool can know of this surfel only by
    // counting again when the object becomes active.
    Scene::getInstance()->setSurfelFlagOn(other->getSurfelCollection()->getFirstSurfel(),
                                          S1 | SELECTED, true, false);
    QSignalSpy changed(tool.get(), &SelectionTool::selectionChanged);
    Scene::getInstance()->setActiveObject("other", true);
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), 1);
    EXPECT_EQ(changed.count(), 3);
    Scene::getInstance()->setActiveObject("plate", true);
    // The plate kept its flags while it was inactive, and the count returns to them.
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), first);
}

// Flags of every surfel of the plate, in collection order.
QVector<int> flagsOf(Object* object)
{
    QVector<int> flags;
    SurfelCollection* collection = object->getSurfelCollection();
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        // The whole flag word is stored, so comparing two snapshots also notices a wrong SELECTED
        // or a change in another selection.
        flags.append(s->getFlags());
    }
    return flags;
}

TEST_F(SelectionToolTest, EachCompletedChangeIsOneUndoStep)
{
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    const QVector<int> empty = flagsOf(plate);
    // The four steps to come are this drag, selecting all into the second selection, the inversion
    // and the first clearing. Changing the active selection between them adds no step.
    dragRectangle({60, 60}, {100, 100});
    const QVector<int> first = flagsOf(plate);
    tool->setActiveSelection(1);
    tool->selectAllVisible(true);
    const QVector<int> both = flagsOf(plate);
    tool->setActiveSelection(0);
    tool->invertSelection(true);
    tool->clearSelection(true, true);
    // Clearing an empty selection changes nothing and is no step.
    tool->clearSelection(true, true);
    ASSERT_EQ(stack->count(), 4);
    EXPECT_EQ(stack->undoText(), "Selection");

    // Two undos take back the clearing and the inversion, the third the second selection, and the
    // fourth the drag, which leaves the flags as they were at the start.
    stack->undo();
    stack->undo();
    EXPECT_EQ(flagsOf(plate), both);
    stack->undo();
    EXPECT_EQ(flagsOf(plate), first);
    // The counts follow the restored flags.
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_2), 0);
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), countFlag(plate, S1));
    stack->undo();
    EXPECT_EQ(flagsOf(plate), empty);
    stack->redo();
    EXPECT_EQ(flagsOf(plate), first);
}

TEST_F(SelectionToolTest, PolygonFromFirstVertexToClosingIsOneStep)
{
    tool->handleToolSelected(SelectionTool::POLYGON);
    // The shape is already POLYGON, so this drag feeds the polygon and selects no rectangle. The
    // step count is read after it, and closing the polygon must add just one.
    dragRectangle({60, 60}, {100, 100});
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    const int before = stack->count();
    for (QPoint p : {QPoint(60, 60), QPoint(140, 60), QPoint(140, 120)})
    {
        press(p);
        release(p);
    }
    release({140, 120}, Qt::RightButton);
    EXPECT_EQ(stack->count(), before + 1);
    EXPECT_GT(countFlag(plate, S1), 0);
    stack->undo();
    EXPECT_EQ(countFlag(plate, S1), 0);
}

class SelectionBrushTest : public SelectionToolTest
{
protected:
    void SetUp() override
    {
        SelectionToolTest::SetUp();
        // The shape is chosen before the tool is activated, and the size is set on the mapper
        // last.
        tool->handleToolSelected(SelectionTool::BRUSH);
        tool->selectTool();
        // A brush of 20 x 20 camera units: about 19 pixels across.
        tool->getMapper()->setToolShape(10.0f, 10.0f, 10.0f);
    }
    // The tool has to be deselected before the base fixture destroys it.
    void TearDown() override
    {
        tool->deselectTool();
        SelectionToolTest::TearDown();
    }
};

TEST_F(SelectionBrushTest, StrokeAddsAndRightButtonRemoves)
{
    // A move without buttons brings the brush onto the plate first. Cursor state 2 is what the
    // tests expect over a surface, and 0 over the background.
    move({100, 100}, Qt::NoButton);
    ASSERT_EQ(tool->getMapper()->getCursorState(), 2);
    press({100, 100});
    // The press alone already stamps the brush once, and the stored count must follow before the
    // release.
    const int stamp = countFlag(plate, S1);
    EXPECT_GT(stamp, 30);
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), stamp);
    move({130, 100});
    release({130, 100});
    const int stroke = countFlag(plate, S1);
    // The brush is about 19 pixels across and has moved 30, so its end position lies clear of the
    // first stamp and must add a good number of surfels.
    EXPECT_GT(stroke, stamp + 30);
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), stroke);
    // Only surfels near the stroke.
    SurfelCollection* collection = plate->getSurfelCollection();
    // The path runs from x = 100 to 130 at y = 100. The rectangle 85..145 by 85..115 allows 15
    // pixels around it, which is the brush radius of about 10 plus a margin for the splats.
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        if (s->testFlag(S1))
        {
            const QPointF p = seen(s);
            EXPECT_TRUE(QRectF(85, 85, 60, 30).contains(p)) << p.x() << ", " << p.y();
        }
    }
    // The picture was updated in place: it equals a fresh frame.
    const QImage incremental = main->getRenderedImage();
    render();
    EXPECT_EQ(main->getRenderedImage(), incremental);

    move({100, 100}, Qt::NoButton);
    press({100, 100}, Qt::RightButton);
    release({100, 100}, Qt::RightButton);
    // The selection stays one stroke long: erasing at its start takes away that stamp and leaves
    // the rest.
    EXPECT_LT(countFlag(plate, S1), stroke - 30);
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), countFlag(plate, S1));

    // Press to release is one step each.
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    ASSERT_EQ(stack->count(), 2);
    stack->undo();
    EXPECT_EQ(countFlag(plate, S1), stroke);
    stack->undo();
    EXPECT_EQ(countFlag(plate, S1), 0);
}

TEST_F(SelectionBrushTest, DegenerateBrushSelectsNothing)
{
    OrthoMapper* mapper = tool->getMapper();
    mapper->initAdjustCursorShape();
    // The change is far larger than the brush is wide, which leaves no usable width. A complete
    // stroke must then run through without flagging a surfel. The adjustment is relative, so
    // initAdjustCursorShape comes first.
    mapper->adjustCursorShape(OrthoMapper::WIDTH, -500);
    move({100, 100}, Qt::NoButton);
    press({100, 100});
    move({110, 100});
    release({110, 100});
    EXPECT_EQ(countFlag(plate, S1), 0);
    EXPECT_EQ(tool->getSelectionSize(SurfelInterface::SELECTION_1), 0);
}

TEST_F(SelectionBrushTest, NoBrushOverTheBackground)
{
    // The corner of the picture shows no plate, so there is no surface to place the brush on and
    // the press must select nothing.
    move({2, 2}, Qt::NoButton);
    EXPECT_EQ(tool->getMapper()->getCursorState(), 0);
    press({2, 2});
    EXPECT_EQ(countFlag(plate, S1), 0);
}

TEST_F(SelectionToolTest, ToolButtonAndMenu)
{
    QToolBar bar;
    QToolButton* button = tool->addButtonToToolBar(&bar);
    ASSERT_EQ(button, tool->getToolButton());
    EXPECT_EQ(button->objectName(), "Selection Tool");
    // A focused button would take the arrow keys that turn the camera; its text is plain.
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button->text(), "Selection Tool");
    EXPECT_TRUE(button->whatsThis().startsWith("<img src=\"Resources/RectangleIcon.png\">"));
    EXPECT_TRUE(button->isCheckable());
    EXPECT_TRUE(button->isEnabled());
    ASSERT_NE(button->menu(), nullptr);
    QStringList texts;
    for (QAction* action : button->menu()->actions())
    {
        texts << action->text();
    }
    // The order is part of the check, because the action triggered below is picked by position:
    // index 1 is Lasso. Rectangle is the shape at the start although it stands fourth.
    EXPECT_EQ(texts, QStringList({"Ellipse", "Lasso", "Polygon", "Rectangle", "Brush"}));
    EXPECT_EQ(tool->getShape(), SelectionTool::RECTANGLE);
    button->menu()->actions().at(1)->trigger();
    EXPECT_EQ(tool->getShape(), SelectionTool::LASSO);
    EXPECT_EQ(tool->getToolCursor()->shape(), Qt::CrossCursor);
}

} // namespace
