/*
 * Checks the Scene singleton: its list of objects and the active one, the camera transformation,
 * the surfel setters, removal in bulk, and the rule that its objects share one surfel class. A
 * SignalRecorder collects the names of the scene's signals as they arrive, so a test can compare
 * their order and not only their number. It is attached after the preparing calls and emptied
 * between steps, otherwise earlier signals would appear in the expected lists. Objects handed to
 * the scene are deleted by it on removal unless auto-delete is turned off.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <functional>

#include "BaseSurfel.h"
#include "ElSurfel.h"
#include "MatrixFunctions.h"
#include "SignalRecorder.h"
#include "Surfel1.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "services/Configuration.h"

typedef SurfelInterface S;

class SceneTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Both are process-wide instances, so without this the objects and settings of one test
        // would reach the next.
        Scene::destroyInstance();
        Configuration::destroyInstance();
    }

    // An object with n surfels whose x coordinates are 0 .. n-1.
    static Object* makeObject(const QString& name, int n = 0)
    {
        Object* object = new Object(name);
        for (int i = 0; i < n; ++i)
        {
            // The x coordinate doubles as the surfel's number, by which the removal tests
            // recognise the survivors.
            object->getSurfelCollection()->addSurfel(false)->setPosition(
                Vector3D(static_cast<float>(i), 0, 0));
        }
        return object;
    }

    // The labels are the strings that the expected lists compare. A signal not connected here is
    // invisible to those lists, so an absence can only be checked for the ones named below.
    void watchAll(SignalRecorder& recorder)
    {
        recorder.watch(scene, &Scene::sceneMoved, "sceneMoved");
        recorder.watch(scene, &Scene::objectMoved, "objectMoved");
        recorder.watch(scene, &Scene::objectModified, "objectModified");
        recorder.watch(scene, &Scene::activeObjectAboutToChange, "activeObjectAboutToChange");
        recorder.watch(scene, &Scene::activeObjectChanged, "activeObjectChanged");
        recorder.watch(scene, &Scene::objectRenamed, "objectRenamed");
        recorder.watch(scene, &Scene::objectAdded, "objectAdded");
        recorder.watch(scene, &Scene::objectRemoved, "objectRemoved");
        recorder.watch(scene, &Scene::renderFrame, "renderFrame");
    }

    // Fetched when the fixture is constructed, which the framework does anew for each test. A test
    // that destroys the instance must assign this again.
    Scene* scene = Scene::getInstance();
};

TEST_F(SceneTest, ResetAnnouncesInOrderAndGoesHome)
{
    scene->addObject(makeObject("a", 2), true, false);
    // Moves the scene away from home silently, so that the 0 in element 12 below shows that the
    // reset took effect.
    scene->translate(5, 0, 0, false);
    SignalRecorder recorder;
    watchAll(recorder);
    QSignalSpy moved(scene, &Scene::sceneMoved);
    scene->reset(true, true);
    // The active object is given up before the removal is announced, so a listener hears of the
    // change first.
    EXPECT_EQ(recorder.names, (QStringList{"activeObjectAboutToChange", "activeObjectChanged",
                                           "objectRemoved", "sceneMoved", "renderFrame"}));
    EXPECT_EQ(scene->getNofObjects(), 0u);
    EXPECT_EQ(scene->getActiveObject(), nullptr);
    EXPECT_EQ(scene->getActiveObjectID(), -1);
    float m[16];
    scene->getTransformationMatrix(m);
    EXPECT_EQ(m[12], 0);
    EXPECT_EQ(m[14], -1000);

    recorder.names.clear();
    scene->reset(false, false);
    // The pair about the active object is sent even with both arguments false and with no object
    // left; the removal, the move and the frame request are not.
    EXPECT_EQ(recorder.names, (QStringList{"activeObjectAboutToChange", "activeObjectChanged"}));
}

TEST_F(SceneTest, AddedObjectsGetUniqueNames)
{
    struct Case
    {
        QStringList existing;
        QString name;
        QString expected;
    };
    // A name clashes when an existing one begins with it, so "Bun" is numbered because of "Bunny",
    // but "Bunny" is free beside "Bun". Numbering starts at 2 and continues after the number in
    // use: "Bunny00007" leads to 00008 although 2 to 6 are unused.
    const Case cases[] = {
        {{}, "Bunny", "Bunny"},
        {{"Bunny"}, "Bunny", "Bunny00002"},
        {{"Bunny", "Bunny00002"}, "Bunny", "Bunny00003"},
        {{"Bunny00007"}, "Bunny", "Bunny00008"},
        {{"Bunny"}, "Bun", "Bun00002"},
        {{"Bun"}, "Bunny", "Bunny"},
        {{"Dragon", "Buddha"}, "Bunny", "Bunny"},
        {{"Bunny"}, "", "00002"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.toStdString());
        scene->reset(false, false);
        for (const QString& name : c.existing)
        {
            scene->addObject(makeObject(name), false, false);
        }
        Object* object = makeObject(c.name);
        // The name that was finally given is both returned and set on the object.
        EXPECT_EQ(scene->addObject(object, false, false), c.expected);
        EXPECT_EQ(object->getName(), c.expected);
    }
}

TEST_F(SceneTest, TheFirstObjectBecomesActiveEvenWithoutSignals)
{
    SignalRecorder recorder;
    watchAll(recorder);
    Object* first = makeObject("a");
    // Neither activation nor signals are asked for here. The scene still makes its first object
    // active and announces that, but not the addition itself.
    scene->addObject(first, false, false);
    EXPECT_EQ(recorder.names, (QStringList{"activeObjectAboutToChange", "activeObjectChanged"}));
    EXPECT_EQ(scene->getActiveObject(), first);
    EXPECT_EQ(scene->getActiveObjectID(), 0);

    recorder.names.clear();
    scene->addObject(makeObject("b"), false, true);
    EXPECT_EQ(recorder.names, (QStringList{"objectAdded", "renderFrame"}));
    EXPECT_EQ(scene->getActiveObject(), first);

    recorder.names.clear();
    Object* third = makeObject("c");
    scene->addObject(third, true, true);
    EXPECT_EQ(recorder.names, (QStringList{"activeObjectAboutToChange", "activeObjectChanged",
                                           "objectAdded", "renderFrame"}));
    EXPECT_EQ(scene->getActiveObject(), third);
    // The id is the object's index in the list, so the third object has 2.
    EXPECT_EQ(scene->getActiveObjectID(), 2);
}

TEST_F(SceneTest, RemovingObjectsMovesTheActiveOne)
{
    Object* a = makeObject("a", 1);
    Object* b = makeObject("b", 2);
    Object* c = makeObject("c", 3);
    scene->addObject(a, false, false);
    scene->addObject(b, false, false);
    scene->addObject(c, true, false);
    // 1 + 2 + 3 surfels.
    EXPECT_EQ(scene->getNofSurfels(), 6u);

    // Removing an object in front of the active one keeps the id on the active object.
    QPointer<Object> watchedA(a);
    // The active object stays the same, but its index drops from 2 to 1 because an object before
    // it is gone. The null QPointer shows that the scene deleted the removed one.
    scene->removeObject(a, false);
    EXPECT_TRUE(watchedA.isNull());
    EXPECT_EQ(scene->getActiveObject(), c);
    EXPECT_EQ(scene->getActiveObjectID(), 1);

    SignalRecorder recorder;
    watchAll(recorder);
    scene->removeObject(c, true);
    EXPECT_EQ(recorder.names, (QStringList{"activeObjectAboutToChange", "activeObjectChanged",
                                           "objectRemoved", "renderFrame"}));
    // The active object was the last in the list, so the one before it takes over.
    EXPECT_EQ(scene->getActiveObject(), b);
    EXPECT_EQ(scene->getActiveObjectID(), 0);

    scene->removeObject(b, false);
    EXPECT_EQ(scene->getActiveObject(), nullptr);
    EXPECT_EQ(scene->getActiveObjectID(), -1);
    EXPECT_EQ(scene->getNofSurfels(), 0u);
}

TEST_F(SceneTest, WithoutAutoDeleteRemovedObjectsSurviveAndAreNoLongerHeard)
{
    Object* kept = makeObject("kept", 1);
    scene->addObject(kept, true, false);
    // Has to come before the removal, which would otherwise delete the object that is still used
    // below.
    scene->setAutoDelete(false);
    EXPECT_FALSE(scene->isAutoDelete());
    scene->removeObject(kept, false);
    QSignalSpy modified(scene, &Scene::objectModified);
    // Sends a signal from the removed object; the scene must have cut its connection and stay
    // silent.
    kept->getSurfelCollection()->addSurfel(true);
    EXPECT_EQ(modified.count(), 0);
    // With auto-delete off the object belongs to the test after its removal.
    delete kept;
}

TEST_F(SceneTest, SetActiveObjectByName)
{
    Object* a = makeObject("a");
    Object* b = makeObject("b");
    scene->addObject(a, false, false);
    scene->addObject(b, false, false);
    SignalRecorder recorder;
    watchAll(recorder);
    scene->setActiveObject("b", true);
    EXPECT_EQ(recorder.names,
              (QStringList{"activeObjectAboutToChange", "activeObjectChanged", "renderFrame"}));
    EXPECT_EQ(scene->getActiveObject(), b);
    EXPECT_EQ(scene->getActiveObjectID(), 1);

    recorder.names.clear();
    scene->setActiveObject("nobody", true);
    EXPECT_TRUE(recorder.names.isEmpty());
    EXPECT_EQ(scene->getActiveObject(), b);
    // An unknown name sends no signal and keeps the active object, yet the id reads -1 from then
    // on, so the two must not be taken as interchangeable after a failed lookup.
    EXPECT_EQ(scene->getActiveObjectID(), -1);
}

TEST_F(SceneTest, IteratesObjectsInInsertionOrder)
{
    EXPECT_EQ(scene->getFirstObject(), nullptr);
    Object* a = makeObject("a");
    Object* b = makeObject("b");
    scene->addObject(a, false, false);
    scene->addObject(b, false, false);
    EXPECT_EQ(scene->getFirstObject(), a);
    EXPECT_EQ(scene->getNextObject(), b);
    // The scene keeps the position of the walk itself; null marks its end, and also an empty scene
    // at the start.
    EXPECT_EQ(scene->getNextObject(), nullptr);
}

TEST_F(SceneTest, ObjectSignalsReachTheScene)
{
    Object* a = makeObject("a");
    scene->addObject(a, true, false);
    SignalRecorder recorder;
    watchAll(recorder);
    a->translate(1, 0, 0, true);
    a->setName("renamed", true);
    a->getSurfelCollection()->addSurfel(true);
    // A move and a change of surfels are each followed by a frame request; a new name is not.
    EXPECT_EQ(recorder.names, (QStringList{"objectMoved", "renderFrame", "objectRenamed",
                                           "objectModified", "renderFrame"}));
}

TEST_F(SceneTest, CameraSettersAnnounceTheNewTransformation)
{
    const float quarterTurn = 1.5707963f;
    scene->setRotation(quarterTurn, 0, 0, 1, false);
    float m[16];
    scene->getTransformationMatrix(m);
    EXPECT_NEAR(m[1], 1, 1e-6f); // recomputed on demand although nothing was announced

    SignalRecorder recorder;
    watchAll(recorder);
    QSignalSpy moved(scene, &Scene::sceneMoved);
    std::vector<float> announced;
    // The values are copied while the signal is being delivered, since the pointer need not stay
    // valid afterwards.
    QObject::connect(scene, &Scene::sceneMoved,
                     [&](const float* matrix) { announced.assign(matrix, matrix + 16); });
    scene->setScale(2, 2, 2, false);
    // The scale was set silently just before, so the matrix announced here must already include
    // it.
    scene->translate(1, 0, 0, true);
    EXPECT_EQ(recorder.names, (QStringList{"sceneMoved", "renderFrame"}));
    scene->getTransformationMatrix(m);
    ASSERT_EQ(announced.size(), 16u);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(announced[static_cast<size_t>(i)], m[i]);
    }
    // Rotation, then scale; the translation is not scaled.
    EXPECT_NEAR(m[1], 2, 1e-6f);
    EXPECT_EQ(m[12], 1);
    EXPECT_EQ(m[14], -1000);

    // 2 * 0.5 brings the scale back to 1, so the matrix below shows the rotation alone.
    scene->scale(0.5f, 0.5f, 0.5f, false);
    scene->rotate(quarterTurn, 0, 0, 1, false);
    scene->getTransformationMatrix(m);
    // Two quarter turns about z: x goes to -x.
    EXPECT_NEAR(m[0], -1, 1e-6f);
    float rotation[16], scale[16], translation[16];
    scene->getRotationMatrix(rotation);
    scene->getScaleMatrix(scale);
    scene->getTranslationMatrix(translation);
    EXPECT_NEAR(rotation[0], -1, 1e-6f);
    EXPECT_EQ(scale[0], 1);
    EXPECT_EQ(scale[12], 0);
    EXPECT_EQ(translation[12], 1);
    EXPECT_EQ(translation[0], 1);

    MyGeomkit::cameraPosition position = scene->getCameraPosition();
    position.scaleTranslationMatrix[13] = 7;
    // Clears the translation after the snapshot was taken, so the 7 read at the end can only have
    // come from the snapshot.
    scene->setTranslation(0, 0, 0, false);
    scene->setCameraPosition(position, true);
    scene->getTransformationMatrix(m);
    EXPECT_EQ(m[13], 7);
}

TEST_F(SceneTest, SurfelSettersChangeTheSurfelAndAnnounceWhenAsked)
{
    Object* object = makeObject("a", 1);
    // Done before the surfel pointer is fetched, because a change of class replaces the surfels.
    // The rows below need a class that stores colours, coefficients and texture coordinates.
    object->getSurfelCollection()->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    scene->addObject(object, true, false);
    SurfelInterface* s = object->getSurfelCollection()->getFirstSurfel();
    // A local copy, so that the lambdas capture the pointer itself and not the fixture.
    Scene* sc = scene;
    struct Case
    {
        const char* name;
        std::function<void(bool)> set;
        std::function<bool()> check;
    };
    // The rows run in order on the same surfel. Comparing floats with == works because the value
    // read back is the very literal that was stored.
    const Case cases[] = {
        {"position", [=](bool e) { sc->setSurfelPosition(s, Vector3D(1, 2, 3), e); },
         [=] { return s->getPosition() == Vector3D(1, 2, 3); }},
        {"normal", [=](bool e) { sc->setSurfelNormal(s, Vector3D(0, 1, 0), e); },
         [=] { return s->getNormal() == Vector3D(0, 1, 0); }},
        {"radius", [=](bool e) { sc->setSurfelRadius(s, 4, e); },
         [=] { return s->getRadius() == 4; }},
        {"diffuse colour", [=](bool e) { sc->setSurfelDiffuseColor(s, 0xff010203u, e); },
         [=] { return s->getDiffuseColor() == 0xff010203u; }},
        {"specular colour", [=](bool e) { sc->setSurfelSpecularColor(s, 0xff040506u, e); },
         [=] { return s->getSpecularColor() == 0xff040506u; }},
        {"flag on", [=](bool e) { sc->setSurfelFlagOn(s, S::SELECTION_2, true, e); },
         [=] { return s->testFlag(S::SELECTION_2); }},
        {"flags", [=](bool e) { sc->setSurfelFlags(s, 9, e); }, [=] { return s->getFlags() == 9; }},
        {"ambient", [=](bool e) { sc->setSurfelAmbientCoefficient(s, 0.1f, e); },
         [=] { return s->getAmbientCoefficient() == 0.1f; }},
        {"diffuse", [=](bool e) { sc->setSurfelDiffuseCoefficient(s, 0.2f, e); },
         [=] { return s->getDiffuseCoefficient() == 0.2f; }},
        {"specular", [=](bool e) { sc->setSurfelSpecularCoefficient(s, 0.3f, e); },
         [=] { return s->getSpecularCoefficient() == 0.3f; }},
        {"shininess", [=](bool e) { sc->setSurfelShininess(s, 0.4f, e); },
         [=] { return s->getShininess() == 0.4f; }},
        {"texture",
         [=](bool e) {
             sc->setSurfelTextureCoordinate(s, {0.5f, 0.6f}, e);
         },
         [=] { return s->getTextureCoordinate().v == 0.6f; }},
        {"all flags", [=](bool e) { sc->setAllSurfelFlagsOn(S::MARKED, true, e); },
         [=] { return s->testFlag(S::MARKED); }},
    };
    for (const Case& c : cases)
    {
        // The silent pass comes first, so in the second pass the surfel already has the value. The
        // signals are expected all the same: they depend on the argument, not on whether anything
        // changed.
        for (bool emitSignal : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << " " << emitSignal);
            SignalRecorder recorder;
            watchAll(recorder);
            QSignalSpy modified(scene, &Scene::objectModified);
            c.set(emitSignal);
            EXPECT_TRUE(c.check());
            const QStringList expected =
                emitSignal ? QStringList{"objectModified", "renderFrame"} : QStringList{};
            EXPECT_EQ(recorder.names, expected);
            if (emitSignal)
            {
                EXPECT_FALSE(modified.at(0).at(0).toBool());
            }
        }
    }
    // Tangent axes only stick on the elliptical class.
    scene->setSurfelPropertyDescriptor(ElSurfel::PROPERTY_DESCRIPTOR);
    // Fetched again, since the conversion above replaced the surfel that s pointed to.
    s = object->getSurfelCollection()->getFirstSurfel();
    scene->setSurfelTangentAxes(s, Vector3D(2, 0, 0), Vector3D(0, 3, 0), false);
    EXPECT_EQ(s->getTangentAxisU(), Vector3D(2, 0, 0));
    EXPECT_EQ(s->getTangentAxisV(), Vector3D(0, 3, 0));
}

TEST_F(SceneTest, RemovingFlaggedSurfelsVisitsEveryOneOnce)
{
    // The patterns cover all, none, alternating, an inner run, the last one, and both ends of the
    // numbers 0 to 7. Neighbours such as 2 to 5 matter most: a walk that steps on after a removal
    // would skip the surfel that moved up into the gap.
    const std::function<bool(int)> patterns[] = {
        [](int) { return true; },         [](int) { return false; },
        [](int i) { return i % 2 == 0; }, [](int i) { return i >= 2 && i <= 5; },
        [](int i) { return i == 7; },     [](int i) { return i == 0 || i == 6 || i == 7; },
    };
    for (const auto& flagged : patterns)
    {
        scene->reset(false, false);
        Object* a = makeObject("a", 8);
        Object* b = makeObject("b", 8);
        scene->addObject(a, false, false);
        scene->addObject(b, false, false);
        std::vector<int> expected;
        for (Object* object : {a, b})
        {
            SurfelCollection* collection = object->getSurfelCollection();
            for (SurfelInterface* s = collection->getFirstSurfel(); s;
                 s = collection->getNextSurfel())
            {
                const int i = static_cast<int>(s->getPosition().x);
                s->setFlagOn(S::SELECTION_1, flagged(i));
                // Both objects are filled and flagged alike, so the survivors of the first serve
                // as the expected list for both.
                if (object == a && !flagged(i))
                {
                    expected.push_back(i);
                }
            }
        }
        QSignalSpy render(scene, &Scene::renderFrame);
        scene->removeSurfels(S::SELECTION_1, true);
        // One frame request for the whole call, not one per object, and also when no surfel
        // carried the flag.
        EXPECT_EQ(render.count(), 1);
        for (Object* object : {a, b})
        {
            std::vector<int> left;
            SurfelCollection* collection = object->getSurfelCollection();
            for (SurfelInterface* s = collection->getFirstSurfel(); s;
                 s = collection->getNextSurfel())
            {
                EXPECT_FALSE(s->testFlag(S::SELECTION_1));
                left.push_back(static_cast<int>(s->getPosition().x));
            }
            // Compares the order too, so removal must not shuffle the remaining surfels.
            EXPECT_EQ(left, expected);
        }
    }
}

TEST_F(SceneTest, RemovingListedSurfelsFromEveryObject)
{
    Object* a = makeObject("a", 3);
    Object* b = makeObject("b", 3);
    scene->addObject(a, false, false);
    scene->addObject(b, false, false);
    SurfelInterface* a0 = a->getSurfelCollection()->getFirstSurfel();
    SurfelInterface* b2 = b->getSurfelCollection()->getFirstSurfel();
    b->getSurfelCollection()->getNextSurfel();
    // Two steps on from the first surfel, which makes this the third. The walk had to be started
    // by getFirstSurfel() above.
    b2 = b->getSurfelCollection()->getNextSurfel();
    // Listed twice: removed once.
    const QVector<SurfelInterface*> surfels = {b2, a0, b2};
    scene->removeSurfels(&surfels, false);
    EXPECT_EQ(scene->getNofSurfels(), 4u);

    // Fetched after the first removal, because the earlier first surfel of a is gone.
    const QVector<SurfelInterface*> array = {a->getSurfelCollection()->getFirstSurfel(),
                                             b->getSurfelCollection()->getFirstSurfel()};
    SignalRecorder recorder;
    watchAll(recorder);
    // The count of 1 limits the call to the first entry, so only a loses a surfel: 3 - 1 - 1 = 1,
    // while b keeps 2.
    scene->removeSurfels(array, 1, true);
    EXPECT_EQ(scene->getNofSurfels(), 3u);
    EXPECT_EQ(a->getSurfelCollection()->getNofSurfels(), 1u);
    EXPECT_EQ(recorder.names, (QStringList{"objectModified", "renderFrame"}));
}

TEST_F(SceneTest, RemovingFromOneObjectAnnouncesThroughTheObjectAndOnceMoreWhenAsked)
{
    Object* a = makeObject("a", 3);
    scene->addObject(a, true, false);
    for (bool emitSignal : {false, true})
    {
        QList<SurfelInterface*> list = {a->getSurfelCollection()->getFirstSurfel()};
        SignalRecorder recorder;
        watchAll(recorder);
        // The object reports the removal whatever the argument says, and the scene passes that on
        // with a frame request. True adds a second such pair.
        scene->removeSurfels(a, &list, emitSignal);
        QStringList expected{"objectModified", "renderFrame"};
        if (emitSignal)
        {
            expected << "objectModified"
                     << "renderFrame";
        }
        EXPECT_EQ(recorder.names, expected);
    }
    EXPECT_EQ(a->getSurfelCollection()->getNofSurfels(), 1u);
}

TEST_F(SceneTest, AllObjectsShareOneSurfelClass)
{
    EXPECT_EQ(scene->getSurfelPropertyDescriptor(), 0);
    // Has no lasting effect while there are no objects: those added afterwards still have the base
    // class.
    scene->requestSurfelPropertyDescriptor(S::TEXTURE_COORDINATE);
    EXPECT_EQ(scene->getNofObjects(), 0u);

    Object* a = makeObject("a", 2);
    Object* b = makeObject("b", 2);
    scene->addObject(a, false, false);
    scene->addObject(b, false, false);
    EXPECT_EQ(scene->getSurfelPropertyDescriptor(), BaseSurfel::PROPERTY_DESCRIPTOR);

    SignalRecorder recorder;
    watchAll(recorder);
    scene->requestSurfelPropertyDescriptor(S::TEXTURE_COORDINATE);
    EXPECT_EQ(a->getSurfelCollection()->getPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);
    EXPECT_EQ(b->getSurfelCollection()->getPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);
    // Two collections were converted, but listeners hear of it once.
    EXPECT_EQ(recorder.names, (QStringList{"objectModified", "renderFrame"}));

    // Requests only ever add attributes: nothing covers Surfel1 plus tangent axes.
    scene->requestSurfelPropertyDescriptor(S::TANGENT_AXES);
    EXPECT_EQ(scene->getSurfelPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);
    scene->requestSurfelPropertyDescriptor(S::POSITION);
    EXPECT_EQ(scene->getSurfelPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);

    // One collection converting itself makes the scene convert the others, once.
    QSignalSpy typeChangedB(b->getSurfelCollection(), &SurfelCollection::surfelTypeChanged);
    recorder.names.clear();
    // Unlike a request, this may also drop attributes: the collection gives up those of Surfel1
    // that the elliptical class lacks, and b has to follow.
    a->getSurfelCollection()->setPropertyDescriptor(ElSurfel::PROPERTY_DESCRIPTOR);
    EXPECT_EQ(b->getSurfelCollection()->getPropertyDescriptor(), ElSurfel::PROPERTY_DESCRIPTOR);
    // Converting b must not set off another round back through the scene, which would raise this
    // count.
    EXPECT_EQ(typeChangedB.count(), 1);
    EXPECT_EQ(recorder.names, (QStringList{"objectModified", "renderFrame"}));

    // The scene keeps listening after converting.
    b->getSurfelCollection()->setPropertyDescriptor(BaseSurfel::PROPERTY_DESCRIPTOR);
    EXPECT_EQ(a->getSurfelCollection()->getPropertyDescriptor(), BaseSurfel::PROPERTY_DESCRIPTOR);
}

TEST_F(SceneTest, DirectSignalsAndAFreshInstance)
{
    QSignalSpy modified(scene, &Scene::objectModified);
    QSignalSpy render(scene, &Scene::renderFrame);
    scene->emitObjectModifiedSignal(true);
    scene->emitRenderFrameSignal();
    ASSERT_EQ(modified.count(), 1);
    EXPECT_TRUE(modified.at(0).at(0).toBool());
    // The single frame request comes from the direct call above, so emitting the modified signal
    // by hand does not bring one along.
    EXPECT_EQ(render.count(), 1);

    scene->addObject(makeObject("a", 1), true, false);
    Scene::destroyInstance();
    // The old pointer is dangling after the destruction, and the two spies belonged to that
    // instance, so nothing below may use them.
    scene = Scene::getInstance();
    EXPECT_EQ(scene->getNofObjects(), 0u);
}
