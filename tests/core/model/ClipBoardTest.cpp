#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUndoStack>
#include <functional>

#include "BaseSurfel.h"
#include "ElSurfel.h"
#include "RenderedScene.h"
#include "StringTools.h"
#include "model/ClipBoard.h"
#include "model/EditTransaction.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

namespace
{

typedef SurfelInterface S;

// Two plates on the real renderer, the front one active, with a selection tool to cut from.
class ClipBoardTest : public RenderedScene
{
public:
    void SetUp() override
    {
        RenderedScene::SetUp();
        main->setShadingEnabled(true);
        tool = std::make_unique<SelectionTool>();
        CoreTools::getInstance()->setSelectionTool(tool.get());
        other =
            addPlate("other", -110.0f, -110.0f, plateZ - 100.0f, 30.0f, 2.0f, 0xff3060a0u, false);
        plate = addPlate("plate", 0.0f, 0.0f, plateZ, 60.0f, 2.0f, 0xffc08040u);
        // Values only the plate's class holds, which a cut must keep.
        SurfelCollection* collection = plate->getSurfelCollection();
        float u = 0.0f;
        for (S* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            s->setAmbientCoefficient(0.9f);
            s->setShininess(0.3f);
            s->setTextureCoordinate({u, 1.0f - u});
            u += 0.0001f;
        }
        render();
    }
    void TearDown() override
    {
        ClipBoard::destroyInstance();
        CoreTools::destroyInstance();
        tool.reset();
        RenderedScene::TearDown();
    }

    // Selects the plate's middle into the given selection, as one step of its own.
    QVector<S*> selectMiddle(int flag = S::SELECTION_1, float half = 20.0f)
    {
        QVector<S*> middle;
        SurfelCollection* collection = plate->getSurfelCollection();
        EditTransaction transaction("Selection");
        for (S* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            if (std::abs(s->getPosition().x) <= half && std::abs(s->getPosition().y) <= half)
            {
                transaction.setFlags(s, flag | S::SELECTED | S::MARKED);
                middle.append(s);
            }
        }
        return middle;
    }

    static QStringList names()
    {
        QStringList result;
        Scene* scene = Scene::getInstance();
        for (Object* object = scene->getFirstObject(); object; object = scene->getNextObject())
        {
            result << object->getName();
        }
        return result;
    }

    static QVector<S*> surfelsOf(const Object* object)
    {
        QVector<S*> result;
        SurfelCollection* collection = const_cast<Object*>(object)->getSurfelCollection();
        for (S* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            result.append(s);
        }
        return result;
    }

    // Every value of a surfel, whatever its class.
    static QByteArray valuesOf(const S* s)
    {
        QByteArray bytes;
        const auto put = [&bytes](const auto& value)
        { bytes.append(reinterpret_cast<const char*>(&value), sizeof(value)); };
        put(s->getPosition());
        put(s->getNormal());
        put(s->getRadius());
        put(s->getDiffuseColor());
        put(s->getSpecularColor());
        put(s->getFlags());
        put(s->getAmbientCoefficient());
        put(s->getDiffuseCoefficient());
        put(s->getSpecularCoefficient());
        put(s->getShininess());
        put(s->getTextureCoordinate());
        return bytes;
    }

    QUndoStack* stack() const { return EditHistory::getInstance()->getUndoStack(); }

    std::unique_ptr<SelectionTool> tool;
    Object* plate = nullptr;
    Object* other = nullptr;
};

struct ClipEdit
{
    const char* name;
    // Done before the edit is measured.
    std::function<void(ClipBoardTest&)> prepare;
    std::function<void()> edit;
};

} // namespace

// Each clipboard edit is one step: undo takes it back and redo repeats it, values, classes,
// names and picture bit for bit.
TEST_F(ClipBoardTest, EditsAreUndoneAndRedoneExactly)
{
    // The clipboard is made anew for every case.
    const auto clip = [] { return ClipBoard::getInstance(); };
    const ClipEdit edits[] = {
        {"Cut", [](ClipBoardTest& t) { t.selectMiddle(); }, [clip] { clip()->cut(); }},
        {"Cut Object", nullptr, [clip] { clip()->cutObject(); }},
        // The copy comes back where the plate was before it moved away.
        {"Paste",
         [clip](ClipBoardTest& t)
         {
             clip()->copyObject();
             t.plate->translate(0.0f, 45.0f, 0.0f, true);
         },
         [clip] { clip()->paste(); }},
        {"Paste",
         [clip](ClipBoardTest& t)
         {
             t.selectMiddle();
             clip()->cut();
         },
         [clip] { clip()->paste(); }},
        // The held surfels carry more than the scene's: the whole scene takes their class.
        {"Paste",
         [clip](ClipBoardTest&)
         {
             clip()->copyObject();
             Scene::getInstance()->setSurfelPropertyDescriptor(BaseSurfel::PROPERTY_DESCRIPTOR);
         },
         [clip] { clip()->paste(); }},
    };
    for (const ClipEdit& edit : edits)
    {
        SCOPED_TRACE(edit.name);
        TearDown();
        SetUp();
        if (edit.prepare)
        {
            edit.prepare(*this);
        }
        expectUndoneAndRedoneExactly(edit.name, edit.edit);
    }
}

TEST_F(ClipBoardTest, CutKeepsEveryValueAndFlagCopyClearsTheSelections)
{
    const QVector<S*> middle = selectMiddle();
    ClipBoard* clip = ClipBoard::getInstance();
    clip->cut();
    ASSERT_NE(clip->getObject(), nullptr);
    EXPECT_EQ(clip->getObject()->getName(), "NewObject");
    const QVector<S*> held = surfelsOf(clip->getObject());
    ASSERT_EQ(held.size(), middle.size());
    EXPECT_EQ(clip->getObject()->getSurfelCollection()->getPropertyDescriptor(),
              Surfel1::PROPERTY_DESCRIPTOR);
    // The cut surfels live on in the history, so they can be compared.
    for (int i = 0; i < held.size(); ++i)
    {
        EXPECT_EQ(valuesOf(held[i]), valuesOf(middle[i]));
        EXPECT_EQ(held[i]->getFlags(), S::SELECTION_1 | S::SELECTED | S::MARKED);
    }
    // Out of the scene: the rest of the plate stays, the selection is empty.
    EXPECT_EQ(tool->getSelectionSize(S::SELECTION_1), 0);
    clip->paste();
    const QVector<S*> pasted = surfelsOf(Scene::getInstance()->getActiveObject());
    ASSERT_EQ(pasted.size(), held.size());
    for (int i = 0; i < pasted.size(); ++i)
    {
        EXPECT_EQ(valuesOf(pasted[i]), valuesOf(held[i]));
    }

    stack()->undo();
    stack()->undo();
    selectMiddle();
    clip->copy();
    for (const S* s : surfelsOf(clip->getObject()))
    {
        // The marker flag is no selection and stays.
        EXPECT_EQ(s->getFlags(), S::MARKED);
    }
    // Copying changed nothing in the scene and is no step.
    EXPECT_EQ(stack()->undoText(), "Selection");
    EXPECT_EQ(tool->getSelectionSize(S::SELECTION_1), middle.size());
}

TEST_F(ClipBoardTest, PastedObjectsGetNumberedNamesAndTheClipboardKeepsItsObject)
{
    ClipBoard* clip = ClipBoard::getInstance();
    clip->copyObject();
    EXPECT_EQ(clip->getObject()->getSurfelCollection()->getPropertyDescriptor(),
              Surfel1::PROPERTY_DESCRIPTOR);
    clip->paste();
    clip->paste();
    EXPECT_EQ(names(),
              (QStringList{"other", "plate", StringTools::appendSequenceNumber("plate", 2, 5),
                           StringTools::appendSequenceNumber("plate", 3, 5)}));
    EXPECT_EQ(Scene::getInstance()->getActiveObjectID(), 3);
    EXPECT_EQ(stack()->count(), 2);

    // Into an empty scene, where the copy is the only and active object.
    Scene::getInstance()->reset(true, true);
    EXPECT_FALSE(clip->isEmpty());
    clip->paste();
    EXPECT_EQ(names(), QStringList{"plate"});
    EXPECT_EQ(Scene::getInstance()->getActiveObject()->getName(), "plate");
    EXPECT_EQ(Scene::getInstance()->getActiveObject()->getSurfelCollection()->getNofSurfels(),
              clip->getObject()->getSurfelCollection()->getNofSurfels());
}

TEST_F(ClipBoardTest, NothingHappensWithoutAnActiveObjectOrAFirstSelection)
{
    ClipBoard* clip = ClipBoard::getInstance();
    // The second selection is no matter for the clipboard.
    selectMiddle(S::SELECTION_2);
    const QByteArray before = sceneState();
    const int steps = stack()->count();
    clip->cut();
    ASSERT_NE(clip->getObject(), nullptr);
    EXPECT_EQ(clip->getObject()->getName(), "NewObject");
    EXPECT_EQ(clip->getObject()->getSurfelCollection()->getNofSurfels(), 0u);
    EXPECT_EQ(sceneState(), before);
    EXPECT_EQ(stack()->count(), steps);

    clip->copyObject();
    const Object* held = clip->getObject();
    Scene::getInstance()->reset(true, true);
    const struct
    {
        const char* name;
        void (ClipBoard::*call)();
    } calls[] = {{"cut", &ClipBoard::cut},
                 {"copy", &ClipBoard::copy},
                 {"cut object", &ClipBoard::cutObject},
                 {"copy object", &ClipBoard::copyObject}};
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.name);
        (clip->*call.call)();
        EXPECT_EQ(clip->getObject(), held);
        EXPECT_EQ(Scene::getInstance()->getNofObjects(), 0u);
    }
    EXPECT_EQ(stack()->count(), 0);
    clip->clear();
    clip->paste();
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 0u);
}

// Whatever classes the held object and the scene have, after a paste they have one.
TEST_F(ClipBoardTest, PasteBringsTheSceneToOneClass)
{
    const struct
    {
        const char* name;
        int held;
        int scene;
        int shared;
    } cases[] = {
        {"plainer into richer", BaseSurfel::PROPERTY_DESCRIPTOR, Surfel1::PROPERTY_DESCRIPTOR,
         Surfel1::PROPERTY_DESCRIPTOR},
        {"richer into plainer", Surfel1::PROPERTY_DESCRIPTOR, BaseSurfel::PROPERTY_DESCRIPTOR,
         Surfel1::PROPERTY_DESCRIPTOR},
        // No class holds both tangent axes and a specular colour: the scene's class stays.
        {"elliptical into round", ElSurfel::PROPERTY_DESCRIPTOR, BaseSurfel::PROPERTY_DESCRIPTOR,
         BaseSurfel::PROPERTY_DESCRIPTOR},
        {"round into elliptical", BaseSurfel::PROPERTY_DESCRIPTOR, ElSurfel::PROPERTY_DESCRIPTOR,
         ElSurfel::PROPERTY_DESCRIPTOR},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Scene* scene = Scene::getInstance();
        ClipBoard* clip = ClipBoard::getInstance();
        scene->setSurfelPropertyDescriptor(c.held);
        clip->copyObject();
        scene->setSurfelPropertyDescriptor(c.scene);
        ASSERT_EQ(scene->getSurfelPropertyDescriptor(), c.scene);
        clip->paste();
        for (Object* object = scene->getFirstObject(); object; object = scene->getNextObject())
        {
            EXPECT_EQ(object->getSurfelCollection()->getPropertyDescriptor(), c.shared)
                << object->getName().toStdString();
        }
        // The held object keeps its own class for further pastes.
        EXPECT_EQ(clip->getObject()->getSurfelCollection()->getPropertyDescriptor(), c.held);
        stack()->undo();
        EXPECT_EQ(scene->getNofObjects(), 2u);
        EXPECT_EQ(scene->getSurfelPropertyDescriptor(), c.scene);
    }
}
