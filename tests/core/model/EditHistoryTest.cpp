/*
 * These tests pin down what the undo history promises: a step restores exactly what was recorded,
 * keeps removed surfels and objects alive while it needs them, and goes away when it would point
 * at freed memory. Most follow one pattern: record a change within a step, apply it, then move
 * along the QUndoStack and compare values, list order or signals. Recording always precedes the
 * change to an attribute, while an insertion is reported once the surfel is in its collection.
 * Ownership is checked through AddressSanitizer or a QPointer, and the memory limit through the
 * steps that remain.
 */
#include "EditHistoryFixture.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <cstring>
#include <functional>

#include "SignalRecorder.h"

typedef SurfelInterface S;

namespace
{
QVector<S*> asVector(const std::vector<S*>& surfels)
{
    // The scene's own removal call is given a QVector, while the fixture lists surfels in a
    // std::vector.
    return QVector<S*>(surfels.begin(), surfels.end());
}
} // namespace

TEST_F(EditHistoryTest, AttributeStepRestoresOnlyTouchedAttributesBitForBit)
{
    Object* object = addObject("a", 4);
    std::vector<S*> s = surfelsOf(object);
    // A NaN with a payload must come back with every bit.
    const quint32 nanBits = 0x7fc01234u;
    float nan;
    // Copying the bytes puts the exact pattern into the float without any numeric conversion.
    std::memcpy(&nan, &nanBits, sizeof(nan));
    s[0]->setShininess(nan);
    s[3]->setSpecularColor(0x11223344u);

    history->beginStep("Paint Stroke");
    // Stores the colour of a fresh surfel and the NaN, before either is overwritten.
    history->recordChange(s[0], S::DIFFUSE_COLOR | S::SHININESS);
    s[0]->setDiffuseColor(0xff0000ffu);
    s[0]->setShininess(2.0f);
    // A later call adds the position; the colour stored first is kept.
    history->recordChange(s[0], S::DIFFUSE_COLOR | S::POSITION);
    s[0]->setDiffuseColor(0xff00ff00u);
    s[0]->setPosition(Vector3D(9, 9, 9));
    history->recordChanges(&s[1], 2, S::TEXTURE_COORDINATE);
    s[1]->setTextureCoordinate({0.5f, 0.25f});
    s[2]->setTextureCoordinate({0.75f, 1.0f});
    // Not recorded attributes of a surfel are left alone by undo.
    s[3]->setSpecularColor(0x55667788u);
    history->endStep();

    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->undoText(), "Paint Stroke");
    stack->undo();
    // Undo goes past both colours set in the step, back to the one from before it.
    EXPECT_EQ(s[0]->getDiffuseColor(), 0xffccccccu);
    EXPECT_EQ(s[0]->getPosition(), Vector3D(0, 0, 0));
    const float shininess = s[0]->getShininess();
    // A NaN is unequal even to itself, so only a comparison of the bytes can show that it came
    // back.
    EXPECT_EQ(std::memcmp(&shininess, &nanBits, sizeof(float)), 0);
    EXPECT_EQ(s[1]->getTextureCoordinate().u, Surfel1::defaultTextureCoordinate.u);
    // The step has no record of this surfel, so the value set during the step stays.
    EXPECT_EQ(s[3]->getSpecularColor(), 0x55667788u);

    stack->redo();
    // Redo gives the last colour of the step, not the 0xff0000ff set in between.
    EXPECT_EQ(s[0]->getDiffuseColor(), 0xff00ff00u);
    EXPECT_EQ(s[0]->getPosition(), Vector3D(9, 9, 9));
    EXPECT_EQ(s[0]->getShininess(), 2.0f);
    EXPECT_EQ(s[2]->getTextureCoordinate().u, 0.75f);
    EXPECT_EQ(s[2]->getTextureCoordinate().v, 1.0f);
}

TEST_F(EditHistoryTest, StepsAreOnePerActionAndEmptyOnesAreNotPushed)
{
    Object* object = addObject("a", 2);
    std::vector<S*> s = surfelsOf(object);
    QSignalSpy recording(history, &EditHistory::recordingChanged);

    history->beginStep("Selection");
    history->endStep();
    EXPECT_EQ(stack->count(), 0);

    // A step begun inside another is part of it.
    history->beginStep("Cut");
    EXPECT_TRUE(history->isRecording());
    history->beginStep("Selection");
    history->recordChange(s[0], S::FLAGS);
    s[0]->setFlags(9);
    history->endStep();
    EXPECT_TRUE(history->isRecording());
    history->removeSurfels(object, &s[1], 1);
    history->endStep();
    EXPECT_FALSE(history->isRecording());
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "Cut");
    // Two signals come from the empty step and two from the outer one; the nested step begins and
    // ends without a signal.
    EXPECT_EQ(recording.count(), 4);

    // Outside a step, a removal is a step of its own; changes outside a step are not recorded.
    history->recordChange(s[0], S::DIFFUSE_COLOR);
    history->removeSurfels(object, &s[0], 1);
    // The recordChange() before it added no step; only the removal did.
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->text(1), "Delete Surfels");
}

TEST_F(EditHistoryTest, UndoAnnouncesThroughTheScene)
{
    Object* object = addObject("a", 2);
    std::vector<S*> s = surfelsOf(object);
    struct Case
    {
        int properties;
        bool selectionChanged;
    } cases[] = {{S::DIFFUSE_COLOR, false}, {S::FLAGS, true}};
    for (const Case& c : cases)
    {
        history->beginStep("Step");
        history->recordChange(s[0], c.properties);
        // The first case leaves the flags at 1 because they aren't recorded there, so the second
        // sets them to the value they already have. The argument of the signal thus follows which
        // attributes were recorded, not whether a value differs.
        s[0]->setFlags(1);
        s[0]->setDiffuseColor(1);
        history->endStep();
        QSignalSpy modified(scene, &Scene::objectModified);
        QSignalSpy render(scene, &Scene::renderFrame);
        stack->undo();
        ASSERT_EQ(modified.count(), 1);
        // The signal's only argument checked here is whether the selection changed, true just for
        // the step that recorded FLAGS.
        EXPECT_EQ(modified.at(0).at(0).toBool(), c.selectionChanged);
        EXPECT_EQ(render.count(), 1);
        stack->redo();
        // The spy has been counting since before the undo: one signal for that and one for the
        // redo.
        EXPECT_EQ(modified.count(), 2);
    }
}

// Removals and insertions in one step, as a brush that replaces the surfels under it does.
TEST_F(EditHistoryTest, RemovedSurfelsGoBackToTheirPlaces)
{
    Object* object = addObject("a", 6);
    SurfelCollection* collection = object->getSurfelCollection();
    const std::vector<S*> original = surfelsOf(object);

    history->beginStep("Sculpt Stroke");
    // Out of list order, with the first and last surfel among them and original[1] named twice.
    // The duplicate must not be taken out, or put back, a second time.
    S* removed[] = {original[1], original[5], original[0], original[4], original[1]};
    history->removeSurfels(object, removed, 5);
    // Added after the removal, so they follow original[2] and original[3] at the end of the list.
    S* added[] = {collection->addSurfel(false), collection->addSurfel(false)};
    for (S* surfel : added)
    {
        history->recordInsertion(object, surfel);
    }
    // Removing one of the new surfels again in the same step.
    history->removeSurfels(object, &added[0], 1);
    history->endStep();
    const std::vector<S*> edited = surfelsOf(object);
    // added[0] came and went within the step, so it must show up neither here nor after undo or
    // redo.
    ASSERT_EQ(edited, (std::vector<S*>{original[2], original[3], added[1]}));

    stack->undo();
    EXPECT_EQ(surfelsOf(object), original);
    EXPECT_EQ(collection->getNofSurfels(), 6u);
    stack->redo();
    EXPECT_EQ(surfelsOf(object), edited);
    // A second undo shows that redo left the step ready to be undone again.
    stack->undo();
    EXPECT_EQ(surfelsOf(object), original);
}

TEST_F(EditHistoryTest, SurfelsOfAnotherObjectAreNotRemoved)
{
    Object* a = addObject("a", 2);
    Object* b = addObject("b", 2);
    std::vector<S*> ofB = surfelsOf(b);
    // The surfels belong to b but a is named as their object, so nothing is removed and no empty
    // step is pushed.
    history->removeSurfels(a, ofB.data(), 2);
    EXPECT_EQ(stack->count(), 0);
    EXPECT_EQ(b->getSurfelCollection()->getNofSurfels(), 2u);
}

TEST_F(EditHistoryTest, DeleteObjectRestoresPlaceAndActiveState)
{
    struct Case
    {
        const char* deleted;
        const char* activeBefore;
    } cases[] = {{"b", "b"}, {"b", "c"}, {"a", "c"}, {"c", "a"}};
    for (const Case& c : cases)
    {
        // Each case starts from an empty scene, so that a, b and c get the indices 0, 1 and 2.
        scene->reset(false, false);
        Object* a = addObject("a", 1);
        Object* b = addObject("b", 1);
        Object* objects[] = {a, b, addObject("c", 1)};
        scene->setActiveObject(c.activeBefore, false);
        const int activeID = scene->getActiveObjectID();
        // The letter gives the index: 'b' - 'a' is 1, the second object.
        Object* deleted = objects[c.deleted[0] - 'a'];
        Object* active = scene->getActiveObject();

        QSignalSpy removed(scene, &Scene::objectRemoved);
        history->removeObject(deleted);
        EXPECT_EQ(removed.count(), 1);
        EXPECT_EQ(scene->getNofObjects(), 2u);
        EXPECT_EQ(stack->undoText(), "Delete Object");

        QSignalSpy added(scene, &Scene::objectAdded);
        stack->undo();
        EXPECT_EQ(added.count(), 1);
        EXPECT_EQ(scene->getObjectIndex(deleted), c.deleted[0] - 'a') << c.deleted;
        // The same pointer is expected, so undo returns the object itself and not a copy.
        EXPECT_EQ(scene->getActiveObject(), active) << c.deleted << c.activeBefore;
        EXPECT_EQ(scene->getActiveObjectID(), activeID) << c.deleted << c.activeBefore;
        EXPECT_EQ(deleted->getName(), QString(c.deleted));
        stack->redo();
        EXPECT_EQ(scene->getObjectIndex(deleted), -1);
    }
}

TEST_F(EditHistoryTest, MoveObjectIsAStepOnlyWhenTheObjectMoved)
{
    Object* object = addObject("a", 1);
    history->beginObjectMove(object);
    // Nothing moved between begin and end, so no step may appear.
    history->endObjectMove();
    EXPECT_EQ(stack->count(), 0);

    // Done outside a move, so it isn't recorded. It gives the object a matrix of its own to start
    // from, which an undo to the identity would fail to match.
    object->setScale(2, 3, 4, false);
    float before[16];
    object->getTransformationMatrix(before);
    history->beginObjectMove(object);
    object->rotate(0.3f, 0, 1, 0, true);
    object->translate(1.5f, -2, 7, true);
    object->scale(0.5f, 0.5f, 0.5f, true);
    history->endObjectMove();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->undoText(), "Move Object");
    float after[16];
    object->getTransformationMatrix(after);

    QSignalSpy moved(scene, &Scene::objectMoved);
    stack->undo();
    EXPECT_EQ(moved.count(), 1);
    float matrix[16];
    object->getTransformationMatrix(matrix);
    // The match has to be bit for bit; applying the opposite rotation, translation and scaling
    // could leave rounding errors.
    EXPECT_EQ(std::memcmp(matrix, before, sizeof(matrix)), 0);
    stack->redo();
    object->getTransformationMatrix(matrix);
    EXPECT_EQ(std::memcmp(matrix, after, sizeof(matrix)), 0);
}

// What a step keeps lives as long as the step, and goes with it.
TEST_F(EditHistoryTest, RemovedSurfelsLiveInTheHistoryUntilTheirStepIsDropped)
{
    REQUIRE_ASAN();
    Object* object = addObject("a", 4);
    std::vector<S*> s = surfelsOf(object);
    s[1]->setDiffuseColor(0x12345678u);
    history->removeSurfels(object, &s[1], 2);
    // The removal took s[1] and s[2] out of the list, but the step must hold them for an undo.
    EXPECT_FALSE(isFreed(s[1]));
    EXPECT_EQ(s[1]->getDiffuseColor(), 0x12345678u);

    // Undone and then dropped by a new edit: the surfels are back in the list and stay.
    stack->undo();
    // This edit replaces the undone removal on the stack. Dropping that step must not free s[1]
    // and s[2], which the object has again.
    history->removeSurfels(object, &s[3], 1);
    EXPECT_FALSE(isFreed(s[1]));
    EXPECT_FALSE(isFreed(s[3]));
    // Four surfels less s[3], the only one out of the list now.
    EXPECT_EQ(object->getSurfelCollection()->getNofSurfels(), 3u);

    // Done and dropped: the step frees what it took out.
    history->clear();
    // The step was done when it was dropped, so nothing but the step still held s[3]; s[1] belongs
    // to the object.
    EXPECT_TRUE(isFreed(s[3]));
    EXPECT_FALSE(isFreed(s[1]));
}

TEST_F(EditHistoryTest, InsertedSurfelsOfAnUndoneStepAreFreedWithIt)
{
    REQUIRE_ASAN();
    Object* object = addObject("a", 1);
    history->beginStep("Paste");
    S* added = object->getSurfelCollection()->addSurfel(false);
    history->recordInsertion(object, added);
    history->endStep();
    stack->undo();
    EXPECT_EQ(object->getSurfelCollection()->getNofSurfels(), 1u);
    // Undo only takes the surfel out of the list, since a redo would need it again.
    EXPECT_FALSE(isFreed(added));
    // A new edit drops the undone step, and the surfel only it held.
    history->removeSurfels(object, surfelsOf(object).data(), 1);
    EXPECT_TRUE(isFreed(added));
}

TEST_F(EditHistoryTest, DeletedObjectLivesInTheHistoryUntilItsStepIsDropped)
{
    addObject("a", 1);
    // A QPointer turns null when its QObject is deleted, so this test needs no AddressSanitizer.
    QPointer<Object> b = addObject("b", 3);
    history->removeObject(b);
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b->getSurfelCollection()->getNofSurfels(), 3u);

    // Undone, the scene owns it again: dropping the step leaves it.
    stack->undo();
    // Removing a drops the undone deletion of b. The scene has b at that time, so b survives and
    // moves up to index 0.
    history->removeObject(scene->getFirstObject());
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(scene->getObjectIndex(b), 0);

    // Done and dropped: deleted with its surfels.
    history->removeObject(b);
    history->clear();
    EXPECT_TRUE(b.isNull());
}

TEST_F(EditHistoryTest, MemoryLimitDropsTheOldestSteps)
{
    // 20,000 surfels with a colour each: about 16 bytes per surfel, a third of a megabyte.
    Object* object = addObject("a", 20000);
    std::vector<S*> s = surfelsOf(object);
    // The limit counts in units of 1 << 20 bytes, as the check in the loop shows. At about 320,000
    // bytes a step, three steps fit and a fourth goes over.
    Configuration::getInstance()->setUndoMemoryLimit(1);
    auto paint = [&](QRgb color)
    {
        history->beginStep(QStringLiteral("Paint %1").arg(color));
        history->recordChanges(s.data(), static_cast<int>(s.size()), S::DIFFUSE_COLOR);
        for (S* surfel : s)
        {
            surfel->setDiffuseColor(color);
        }
        history->endStep();
    };
    paint(1);
    // Marks the state after the first step as saved, the step that is going to be dropped first.
    stack->setClean();
    for (QRgb color = 2; color <= 6; ++color)
    {
        paint(color);
        EXPECT_LE(history->getMemoryUsage(), qint64(1) << 20);
    }
    ASSERT_GE(stack->count(), 2);
    ASSERT_LT(stack->count(), 6);
    EXPECT_EQ(stack->text(stack->count() - 1), "Paint 6");
    EXPECT_EQ(stack->index(), stack->count());
    // The saved state went with the dropped steps.
    EXPECT_EQ(stack->cleanIndex(), -1);

    // What is left still undoes and redoes in order.
    while (stack->canUndo())
    {
        stack->undo();
    }
    // Undo ends at the colour of the last dropped step. If the steps 4, 5 and 6 are left, that is
    // 6 - 3 = 3.
    EXPECT_EQ(s[0]->getDiffuseColor(), 6u - static_cast<QRgb>(stack->count()));
    while (stack->canRedo())
    {
        stack->redo();
    }
    EXPECT_EQ(s[0]->getDiffuseColor(), 6u);

    // The newest step stays even when it alone is above the limit; lowering the limit drops
    // the others at once.
    Configuration::getInstance()->setUndoMemoryLimit(0);
    EXPECT_EQ(stack->count(), 1);
    stack->undo();
    // The one step left is the newest, and it still knows the colour from before it.
    EXPECT_EQ(s[0]->getDiffuseColor(), 5u);
}

TEST_F(EditHistoryTest, DroppingStepsKeepsTheSavedState)
{
    Object* object = addObject("a", 20000);
    std::vector<S*> s = surfelsOf(object);
    for (QRgb color = 1; color <= 3; ++color)
    {
        history->beginStep("Paint Stroke");
        // All surfels are recorded although only the first gets a new colour, which makes every
        // step large.
        history->recordChanges(s.data(), static_cast<int>(s.size()), S::DIFFUSE_COLOR);
        s[0]->setDiffuseColor(color);
        history->endStep();
    }
    stack->setClean();
    // The saved state, index 3, now lies one redo ahead of the current index 2.
    stack->undo();
    Configuration::getInstance()->setUndoMemoryLimit(0);
    // Only done steps go: the undone newest and the one before it stay.
    ASSERT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->index(), 1);
    // Dropping one step from the bottom moves both indices down by one: the current from 2 to 1
    // and the saved from 3 to 2.
    EXPECT_EQ(stack->cleanIndex(), 2);
    stack->redo();
    EXPECT_TRUE(stack->isClean());
    EXPECT_EQ(s[0]->getDiffuseColor(), 3u);
}

// Nothing may leave a step pointing at freed surfels.
TEST_F(EditHistoryTest, FreeingRecordedSurfelsElsewhereEmptiesTheHistory)
{
    struct Case
    {
        const char* name;
        // Gets the object that the two steps refer to and one that the history knows nothing of.
        std::function<void(Object* recorded, Object* other)> act;
        bool emptied;
    };
    // An action that frees or converts surfels of the recorded object empties the history; one
    // that leaves them alone must not.
    const Case cases[] = {
        {"reset", [this](Object*, Object*) { scene->reset(true, true); }, true},
        {"conversion",
         [this](Object*, Object*) { scene->setSurfelPropertyDescriptor(S::TANGENT_AXES); }, true},
        {"removing a surfel directly",
         [this](Object* recorded, Object*)
         { scene->removeSurfels(asVector(surfelsOf(recorded)), 1, true); },
         true},
        {"clearing the collection",
         [](Object* recorded, Object*) { recorded->getSurfelCollection()->clear(true); }, true},
        {"deleting the object directly",
         [this](Object* recorded, Object*) { scene->removeObject(recorded, true); }, true},
        {"removing surfels of an object not recorded",
         [this](Object*, Object* other)
         { scene->removeSurfels(asVector(surfelsOf(other)), 1, true); },
         false},
        {"adding an object", [this](Object*, Object*) { addObject("c", 2); }, false},
    };
    for (const Case& c : cases)
    {
        scene->reset(false, false);
        Object* recorded = addObject("a", 3);
        Object* other = addObject("b", 3);
        std::vector<S*> s = surfelsOf(recorded);
        history->beginStep("Paint Stroke");
        history->recordChange(s[0], S::DIFFUSE_COLOR);
        s[0]->setDiffuseColor(1);
        history->endStep();
        // A second step, so that the history holds a removed surfel as well as an old colour when
        // the action runs.
        history->removeSurfels(recorded, &s[1], 1);
        ASSERT_EQ(stack->count(), 2);
        c.act(recorded, other);
        EXPECT_EQ(stack->count(), c.emptied ? 0 : 2) << c.name;
        // The memory count must go to zero exactly when the steps go.
        EXPECT_EQ(history->getMemoryUsage() == 0, c.emptied) << c.name;
        // Whatever is left still undoes without touching freed memory.
        while (stack->canUndo())
        {
            stack->undo();
        }
    }
}

TEST_F(EditHistoryTest, AStepBeingRecordedSurvivesEmptyingTheHistory)
{
    Object* object = addObject("a", 3);
    std::vector<S*> s = surfelsOf(object);
    history->beginStep("Paint Stroke");
    // The open step now refers to s[0], which is freed next.
    history->recordChange(s[0], S::DIFFUSE_COLOR);
    // Freed behind the history's back while the step records.
    scene->removeSurfels(QVector<S*>{s[0]}, 1, false);
    // Recording goes on in the same step, which must have let go of s[0] but still take new
    // surfels.
    history->recordChange(s[1], S::DIFFUSE_COLOR);
    s[1]->setDiffuseColor(7);
    history->endStep();
    ASSERT_EQ(stack->count(), 1);
    // Had the step kept s[0], this undo would write to freed memory.
    stack->undo();
    EXPECT_EQ(s[1]->getDiffuseColor(), 0xffccccccu);
}

TEST_F(EditHistoryTest, FreeingRecordedSurfelsWhileAStepIsUndoneEmptiesTheHistoryAfterwards)
{
    Object* object = addObject("a", 3);
    std::vector<S*> s = surfelsOf(object);
    history->beginStep("Paint Stroke");
    history->recordChange(s[0], S::DIFFUSE_COLOR);
    s[0]->setDiffuseColor(1);
    history->endStep();
    // The step to be undone below; its undo puts s[1] back and announces the change.
    history->removeSurfels(object, &s[1], 1);
    // Someone answers the undo by freeing a surfel of the recorded object.
    QMetaObject::Connection answer =
        QObject::connect(scene, &Scene::objectModified,
                         [&](bool) { object->getSurfelCollection()->removeSurfel(s[2], false); });
    // The slot runs while the step is still at work, so the history can't be emptied on the spot
    // without deleting the step under its own feet.
    stack->undo();
    // The slot holds references to the locals of this test and would free s[2] again on a further
    // signal.
    QObject::disconnect(answer);
    // Lets the event loop deliver what was put off until after the undo, before the stack is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(stack->count(), 0);
    EXPECT_EQ(history->getMemoryUsage(), 0);
    // s[0] and s[1] remain: the undo brought s[1] back and the slot freed s[2].
    EXPECT_EQ(object->getSurfelCollection()->getNofSurfels(), 2u);
}
