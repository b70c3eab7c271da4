/*
 * Checks that changes made through an EditTransaction end up as single undo steps, with surfel
 * values and picture restored exactly. A fixture builds a lit scene of two plates; a table of
 * edits then runs against it, with a rebuilt scene for each row and a transaction that is
 * completed by leaving its scope. The later tests look at values set directly on a surfel, at a
 * class conversion between two other steps, and at scene setters that report to an open
 * transaction. They compare snapshots from sceneState() and picture() around the steps of one
 * shared undo stack, so a snapshot has to be taken before the next edit starts.
 */
#include <gtest/gtest.h>

#include <QUndoStack>
#include <cstring>
#include <functional>

#include "BaseSurfel.h"
#include "RenderedScene.h"
#include "SceneState.h"
#include "model/EditTransaction.h"
#include "model/SurfelCollection.h"

namespace
{

typedef SurfelInterface S;

// The members are public because the lambdas of the edit table reach them through a reference to
// this class, which protected access from the generated test class would not allow.
class EditTransactionTest : public RenderedScene
{
public:
    void SetUp() override
    {
        RenderedScene::SetUp();
        // Lit, so that the normals show in the picture.
        main->setShadingEnabled(true);
        // The rows of the edit table count on this pair: plate is the active object and other is
        // not.
        other =
            addPlate("other", -110.0f, -110.0f, plateZ - 100.0f, 30.0f, 2.0f, 0xff3060a0u, false);
        plate = addPlate("plate", 0.0f, 0.0f, plateZ, 60.0f, 2.0f, 0xffc08040u);
        // Lighting values of their own, so that a class without them shows in the picture.
        for (Object* object : {plate, other})
        {
            SurfelCollection* collection = object->getSurfelCollection();
            for (S* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
            {
                s->setAmbientCoefficient(0.125f);
                s->setDiffuseCoefficient(0.3f);
                s->setTextureCoordinate({0.25f, 0.5f});
            }
        }
        // Draws the finished scene once, so that an edit with PATCH_PICTURE has a frame to start
        // from.
        render();
    }

    // The plate's surfels within the square of the given half side around its centre.
    QVector<S*> middleOf(Object* object, float half) const
    {
        QVector<S*> surfels;
        // The collection keeps the position of the walk itself, since getNextSurfel() takes no
        // argument. The two walks below therefore run one after the other, and the body of a walk
        // must not start another one on the same collection.
        SurfelCollection* collection = object->getSurfelCollection();
        float cx = 0.0f;
        float cy = 0.0f;
        int n = 0;
        for (S* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            cx += s->getPosition().x;
            cy += s->getPosition().y;
            ++n;
        }
        // The centre is the mean of the surfel positions, not the object's origin: x values of -4,
        // 0 and 5 sum to 1 and give a centre of one third. Without surfels n is 0, but then the
        // second walk has nothing to compare and the result is an empty list.
        cx /= n;
        cy /= n;
        for (S* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            // Both limits are inclusive, and z is ignored, so surfels stacked above each other are
            // all taken.
            if (std::abs(s->getPosition().x - cx) <= half &&
                std::abs(s->getPosition().y - cy) <= half)
            {
                surfels.append(s);
            }
        }
        return surfels;
    }

    // SetUp() assigns both pointers again, and the edit table calls it between rows, so a row must
    // read them when it runs and not hold on to earlier values.
    Object* plate = nullptr;
    Object* other = nullptr;
};

struct Edit
{
    const char* name;
    EditTransaction::PictureUpdate update;
    // Makes the change inside a transaction that is already open. It must leave ending the
    // transaction to the caller, because the whole row has to become one step.
    std::function<void(EditTransactionTest&, EditTransaction&)> apply;
};

} // namespace

// Each kind of edit, made through the transaction, is one step that undo takes back and redo
// repeats, the surfels' values and the picture bit for bit. A new kind of edit joins by a row.
TEST_F(EditTransactionTest, EveryKindOfEditIsUndoneAndRedoneExactly)
{
    using T = EditTransactionTest;
    const Edit edits[] = {
        {"paint colours in place", EditTransaction::PATCH_PICTURE,
         [](T& t, EditTransaction& e)
         {
             const QVector<S*> surfels = t.middleOf(t.plate, 10.0f);
             // Announced before the setters run, because the old values can only be saved while
             // they are still there. The mask has to name both properties changed below.
             e.aboutToChange(surfels, S::DIFFUSE_COLOR | S::SPECULAR_COLOR);
             for (S* s : surfels)
             {
                 // One surfel is changed through the scene and through its own setter; the single
                 // announcement above covers both ways.
                 Scene::getInstance()->setSurfelDiffuseColor(s, 0xff20c040u, false);
                 s->setSpecularColor(0xff808080u);
             }
         }},
        {"select", EditTransaction::REDRAW_PICTURE,
         [](T& t, EditTransaction& e)
         {
             for (S* s : t.middleOf(t.plate, 20.0f))
             {
                 // No announcement is needed here, since the transaction sets the flags itself.
                 e.setFlags(s, S::SELECTION_1 | S::SELECTED);
             }
         }},
        {"turn and move surfels by their own setters", EditTransaction::PATCH_PICTURE,
         [](T& t, EditTransaction& e)
         {
             const QVector<S*> surfels = t.middleOf(t.plate, 8.0f);
             e.aboutToChange(surfels, S::NORMAL | S::POSITION | S::RADIUS);
             for (S* s : surfels)
             {
                 // A unit vector, 0.36 + 0.64 = 1, tilted enough towards x to change the lighting.
                 s->setNormal(Vector3D(0.6f, 0.0f, 0.8f));
                 s->setPosition(s->getPosition() + Vector3D(0.0f, 0.0f, 3.0f));
                 s->setRadius(2.5f);
             }
         }},
        {"add surfels", EditTransaction::PATCH_PICTURE,
         [](T& t, EditTransaction& e)
         {
             QVector<S*> added;
             for (int i = 0; i < 20; ++i)
             {
                 S* s = t.plate->getSurfelCollection()->addSurfel(false);
                 // With i from 0 to 19, x runs from -20 to 18 in steps of 2.
                 s->setPosition(Vector3D(2.0f * i - 20.0f, 30.0f, objectZ(plateZ) + 5.0f));
                 s->setNormal(Vector3D(0.0f, 0.0f, 1.0f));
                 s->setRadius(2.0f);
                 s->setDiffuseColor(0xffff0000u);
                 added.append(s);
             }
             // Reported after the values are filled in, the reverse of aboutToChange(): a new
             // surfel has no old values to save, and redo has to bring back the finished one.
             e.surfelsAdded(t.plate, added.constData(), static_cast<int>(added.size()));
         }},
        {"remove surfels", EditTransaction::PATCH_PICTURE,
         [](T& t, EditTransaction& e)
         {
             const QVector<S*> surfels = t.middleOf(t.plate, 12.0f);
             e.removeSurfels(t.plate, surfels.constData(), static_cast<int>(surfels.size()));
         }},
        {"replace surfels", EditTransaction::PATCH_PICTURE,
         [](T& t, EditTransaction& e)
         {
             // Collected before any copy is made. The copies keep x and y, so a later call would
             // find them in the same square and they would be removed along with the originals.
             const QVector<S*> old = t.middleOf(t.plate, 6.0f);
             QVector<S*> grid;
             for (S* s : old)
             {
                 S* copy = t.plate->getSurfelCollection()->addSurfel(s, false);
                 copy->setPosition(s->getPosition() + Vector3D(0.0f, 0.0f, 4.0f));
                 copy->setDiffuseColor(0xff0000ffu);
                 grid.append(copy);
             }
             e.surfelsAdded(t.plate, grid.constData(), static_cast<int>(grid.size()));
             // The originals go last, because each copy takes its values from one of them.
             e.removeSurfels(t.plate, old.constData(), static_cast<int>(old.size()));
         }},
        {"paint an object that is not active", EditTransaction::PATCH_PICTURE,
         [](T& t, EditTransaction& e)
         {
             const QVector<S*> surfels = t.middleOf(t.other, 15.0f);
             e.aboutToChange(surfels, S::DIFFUSE_COLOR);
             for (S* s : surfels)
             {
                 s->setDiffuseColor(0xffffff00u);
             }
         }},
        {"add an object", EditTransaction::REDRAW_PICTURE,
         [](T& t, EditTransaction& e)
         {
             Object* object = new Object("added");
             // The plate is filled before it is handed to the transaction, so its surfels need no
             // announcement of their own.
             t.fillPlate(object, 50.0f, 50.0f, plateZ + 50.0f, 10.0f, 2.0f, 0xff00ff00u);
             e.addObject(object, true);
         }},
        {"remove the active object", EditTransaction::REDRAW_PICTURE,
         [](T& t, EditTransaction& e) { e.removeObject(t.plate); }},
        {"move an object", EditTransaction::REDRAW_PICTURE,
         [](T& t, EditTransaction& e)
         {
             // One announcement covers both the translation and the rotation that follow.
             e.aboutToMove(t.plate);
             t.plate->translate(15.0f, -5.0f, 20.0f, false);
             t.plate->rotate(0.2f, 0.0f, 1.0f, 0.0f, false);
         }},
        {"convert to a class without lighting coefficients", EditTransaction::REDRAW_PICTURE,
         [](T&, EditTransaction& e) {
             // This overload takes no object and returns the descriptor of the class that was
             // chosen. The coefficients given out in SetUp() have no place in that class, so undo
             // must get them from somewhere other than the converted surfels.
             EXPECT_EQ(e.convertSurfels(BaseSurfel::PROPERTY_DESCRIPTOR),
                       BaseSurfel::PROPERTY_DESCRIPTOR);
         }},
        {"convert to a class with tangent axes", EditTransaction::REDRAW_PICTURE,
         [](T&, EditTransaction& e) { e.convertSurfels(S::TANGENT_AXES | S::DIFFUSE_COLOR); }},
        {"convert the surfels to a plainer class", EditTransaction::PATCH_PICTURE,
         [](T& t, EditTransaction& e)
         {
             // Selected surfels, so that the selections follow the new surfels too.
             for (S* s : t.middleOf(t.plate, 10.0f))
             {
                 e.setFlags(s, S::SELECTION_1 | S::SELECTED);
             }
             // The surfels are replaced after their flags were changed in the same step, so undo
             // must bring back the old surfels and also their old flags.
             e.convertSurfels(t.plate, BaseSurfel::PROPERTY_DESCRIPTOR);
         }},
        {"set values through the scene", EditTransaction::PATCH_PICTURE,
         [](T& t, EditTransaction& e)
         {
             // From here on the scene's own setters report to the transaction, which is why no
             // aboutToChange() precedes them.
             e.recordSceneSetters();
             Scene* scene = Scene::getInstance();
             const QVector<S*> surfels = t.middleOf(t.plate, 10.0f);
             for (S* s : surfels)
             {
                 scene->setSurfelDiffuseColor(s, 0xff00ffffu, false);
                 scene->setSurfelNormal(s, Vector3D(0.0f, 0.6f, 0.8f), false);
             }
             // Only this last call asks for a signal, so the run is announced once and not once
             // per surfel.
             scene->setSurfelRadius(surfels.last(), 4.0f, true);
         }},
        {"several kinds at once", EditTransaction::PATCH_PICTURE,
         [](T& t, EditTransaction& e)
         {
             const QVector<S*> surfels = t.middleOf(t.plate, 10.0f);
             e.aboutToChange(surfels, S::DIFFUSE_COLOR);
             for (S* s : surfels)
             {
                 s->setDiffuseColor(0xff102030u);
             }
             e.aboutToMove(t.other);
             t.other->translate(-10.0f, 0.0f, 0.0f, false);
             // The object was moved and is now removed in the same step; undo has to return it to
             // the scene at its place before the shift by -10.
             e.removeObject(t.other);
         }},
    };
    for (const Edit& edit : edits)
    {
        SCOPED_TRACE(edit.name);
        // The framework has already called SetUp() once and will call TearDown() once more at the
        // end, so tearing down first keeps the two calls paired while each row gets a new scene.
        TearDown();
        SetUp();
        expectUndoneAndRedoneExactly(edit.name,
                                     [this, &edit]
                                     {
                                         // The transaction ends with this scope, so the step is
                                         // complete when the lambda returns.
                                         EditTransaction transaction(edit.name, edit.update);
                                         edit.apply(*this, transaction);
                                     });
    }
}

// A plug-in may set a surfel's values through the surfel's own setters and announce nothing;
// the next frame still shows them, and so does the list of surfels seen at a pixel.
TEST_F(EditTransactionTest, AValueSetOnTheSurfelItselfShowsInTheNextFrame)
{
    // With two-sided normals the surfel would still be drawn after it is turned away, and the
    // checks in the middle of the test would fail.
    main->setTwoSidedNormalsEnabled(false);
    Object* lone = new Object("lone");
    S* surfel = lone->getSurfelCollection()->addSurfel(
        Vector3D(0.0f, 0.0f, objectZ(plateZ + 100.0f)), Vector3D(0, 0, 1), Vector3D(), Vector3D(),
        12.0f, 0xffff00ffu, 0xff000000u, 0, 0.5f, 0.75f, 0.25f, 0.0f, {0.0f, 0.0f}, false);
    Scene::getInstance()->addObject(lone, true, false);
    const Vector2D seen = pixelOf(Vector3D(0.0f, 0.0f, plateZ + 100.0f));
    const int x = static_cast<int>(seen.x);
    const int y = static_cast<int>(seen.y);
    const auto listed = [&]
    {
        // The list of surfels at a pixel is asked for by its own flag, so this draws a frame of
        // its own instead of relying on the last render().
        main->renderFrame(FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR,
                          true);
        const QVector<S*>* surfels = nullptr;
        unsigned int n = 0;
        main->getFrameBuffer()->getVisibleSurfels(x, y, &surfels, &n);
        // The count is tested first because the pointer may still be null when it is 0. Only the
        // first n entries belong to this pixel, so the search stops there and not at the end of
        // the vector.
        return n > 0 &&
               std::find(surfels->begin(), surfels->begin() + n, surfel) != surfels->begin() + n;
    };
    render();
    EXPECT_EQ(main->getFrameBuffer()->getObjectAtPixel(x, y), lone);
    ASSERT_TRUE(listed());

    // Turned away from the camera: not drawn with one-sided normals.
    surfel->setNormal(Vector3D(0.0f, 0.0f, -1.0f));
    render();
    EXPECT_NE(main->getFrameBuffer()->getObjectAtPixel(x, y), lone);
    EXPECT_FALSE(listed());

    surfel->setNormal(Vector3D(0.0f, 0.0f, 1.0f));
    surfel->setDiffuseColor(0xff00ff00u);
    // Here listed() comes before render(), the reverse of the steps above, so the list must be
    // right in the first frame after the change as well.
    EXPECT_TRUE(listed());
    render();
    EXPECT_EQ(main->getFrameBuffer()->getObjectAtPixel(x, y), lone);
    // Green was 0 in 0xffff00ff and is 0xff in 0xff00ff00, so this channel tells the new colour
    // from the old one.
    EXPECT_EQ(qGreen(main->getFrameBuffer()->getColor(x, y)), 0xff);
}

namespace
{

// At namespace scope because the callback is a plain function and cannot carry a pointer to the
// test. It has to be cleared before each step whose calls are counted.
std::vector<std::pair<S*, S*>> replacements;

void recordReplacement(S* oldSurfel, S* newSurfel)
{
    replacements.emplace_back(oldSurfel, newSurfel);
}

} // namespace

// A class conversion is a step like any other: the steps before it and after it stay in the
// history, undo gives back the very surfels it replaced, and whoever follows surfels by the
// replacement callback is told in both directions.
TEST_F(EditTransactionTest, AClassConversionKeepsTheEditsAroundItAndItsSurfels)
{
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    const auto paint = [this](QRgb colour)
    {
        EditTransaction transaction("paint", EditTransaction::PATCH_PICTURE);
        // Looked up on each call: the conversion between the two calls replaces the surfels, so
        // pointers from the first call would no longer be in the collection.
        const QVector<S*> surfels = middleOf(plate, 10.0f);
        transaction.aboutToChange(surfels, S::DIFFUSE_COLOR | S::AMBIENT_COEFFICIENT);
        for (S* s : surfels)
        {
            s->setDiffuseColor(colour);
            s->setAmbientCoefficient(0.875f);
        }
    };
    // Entry i holds the scene after i steps, so entry 0 is the untouched scene; the undo and redo
    // loops index by this.
    QVector<QByteArray> states{sceneState()};
    QVector<QImage> pictures{picture()};
    S* firstSurfel = plate->getSurfelCollection()->getFirstSurfel();
    const unsigned int nofSurfels = Scene::getInstance()->getNofSurfels();

    paint(0xff20c040u);
    states << sceneState();
    pictures << picture();
    replacements.clear();
    SurfelCollection::setSurfelReplacedCallback(&recordReplacement);
    {
        EditTransaction transaction("convert");
        transaction.convertSurfels(S::POSITION | S::NORMAL);
    }
    // One call for each surfel of the whole scene, not just of the plate.
    EXPECT_EQ(replacements.size(), nofSurfels);
    EXPECT_EQ(plate->getSurfelCollection()->getPropertyDescriptor(),
              BaseSurfel::PROPERTY_DESCRIPTOR);
    states << sceneState();
    pictures << picture();
    paint(0xff4020c0u);
    states << sceneState();
    pictures << picture();
    ASSERT_EQ(stack->count(), 3);
    for (int i = 0; i < states.size(); ++i)
    {
        // The states must differ in pairs, or an undo that did nothing could still match the
        // expected entry.
        for (int j = 0; j < i; ++j)
        {
            EXPECT_NE(states[i], states[j]) << i << " " << j;
            EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;
        }
    }

    // Undoing the third step leads to entry 2, undoing the conversion to entry 1, undoing the
    // first paint to entry 0. Only the conversion replaces surfels, so the callback is silent for
    // the other two.
    for (int i = 2; i >= 0; --i)
    {
        replacements.clear();
        stack->undo();
        EXPECT_EQ(sceneState(), states[i]) << i;
        EXPECT_EQ(picture(), pictures[i]) << i;
        EXPECT_EQ(replacements.size(), i == 1 ? nofSurfels : 0u) << i;
    }
    // Compares addresses: undo must put back the original surfel, not an equal copy.
    EXPECT_EQ(plate->getSurfelCollection()->getFirstSurfel(), firstSurfel);
    for (int i = 1; i <= 3; ++i)
    {
        stack->redo();
        EXPECT_EQ(sceneState(), states[i]) << i;
        EXPECT_EQ(picture(), pictures[i]) << i;
    }
    // The callback belongs to the class and not to this scene, so it would stay set for the tests
    // that follow.
    SurfelCollection::setSurfelReplacedCallback(nullptr);
}

// Code that changes the scene through its setters without knowing of transactions: what it set
// is one step, a run that set nothing new is none, and a run that fails half way is taken back.
TEST_F(EditTransactionTest, SceneSettersAreRecordedWhileAsked)
{
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    Scene* scene = Scene::getInstance();
    const QVector<S*> surfels = middleOf(plate, 10.0f);
    const QByteArray before = sceneState();
    const QImage beforePicture = picture();
    {
        // The values they already have.
        EditTransaction transaction("same values");
        transaction.recordSceneSetters();
        for (S* s : surfels)
        {
            scene->setSurfelDiffuseColor(s, s->getDiffuseColor(), false);
        }
    }
    EXPECT_EQ(stack->count(), 0);
    // The recorder must be detached when the transaction ends, even if there was nothing to
    // record.
    EXPECT_EQ(scene->getChangeRecorder(), nullptr);

    {
        EditTransaction transaction("failed");
        transaction.recordSceneSetters();
        for (S* s : surfels)
        {
            scene->setSurfelDiffuseColor(s, 0xffff00ffu, false);
        }
        // Gives the rollback a second kind of change to take back besides the colours.
        transaction.addObject(new Object("half way"), true);
        transaction.rollback();
        // Checked while the transaction is still in scope, so it is rollback() that detaches the
        // recorder and not the end of the block.
        EXPECT_EQ(scene->getChangeRecorder(), nullptr);
    }
    EXPECT_EQ(stack->count(), 0);
    EXPECT_FALSE(EditHistory::getInstance()->isRecording());
    EXPECT_EQ(sceneState(), before);
    EXPECT_EQ(picture(), beforePicture);

    // Once the transaction is over, the setters record nothing.
    {
        EditTransaction transaction("over");
        transaction.recordSceneSetters();
    }
    scene->setSurfelDiffuseColor(surfels.first(), 0xff0000ffu, true);
    EXPECT_EQ(stack->count(), 0);
}
