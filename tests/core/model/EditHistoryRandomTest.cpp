/*
 * Seeded pseudo-random edits run against the undo history, and the scene is compared through the
 * bytes of its saved file, so a value the file carries need not be checked by name. RandomEdits
 * makes the edits through the history's recording calls, using one random generator for both the
 * choice of edit and its values. The parameterised test saves the scene before and after a run of
 * edits, then undoes and redoes them all and expects the same bytes each time. Last, it branches
 * off from the middle of the stack.
 */
#include "EditHistoryFixture.h"

#include <QTemporaryDir>
#include <random>

#include "SceneFileTest.h"
#include "TlyCodec.h"

typedef SurfelInterface S;

namespace
{

// A seeded sequence of the edits the tools make, each one step, on a scene of three objects.
class RandomEdits
{
public:
    // Within one build the same seed gives the same edits, so a failing seed can be run again.
    explicit RandomEdits(unsigned seed) : random(seed) {}

    void fill(SurfelInterface* s)
    {
        s->setPosition(Vector3D(real(), real(), real()));
        s->setNormal(Vector3D(real(), real(), real()));
        s->setRadius(real());
        s->setDiffuseColor(word());
        s->setSpecularColor(word());
        // The mask keeps the four lowest bits, giving flags from 0 to 15.
        s->setFlags(static_cast<int>(word() & 15));
        s->setAmbientCoefficient(real());
        s->setDiffuseCoefficient(real());
        s->setSpecularCoefficient(real());
        s->setShininess(real());
        s->setTextureCoordinate({real(), real()});
    }

    // An edit that always changes the scene.
    void paintOne(Scene* scene, EditHistory* history)
    {
        // Needs an object in the scene and at least one surfel in its collection.
        S* s = scene->getFirstObject()->getSurfelCollection()->getFirstSurfel();
        history->beginStep("Paint Stroke");
        history->recordChange(s, S::DIFFUSE_COLOR);
        // The complement differs from the old colour in every bit, whereas a random colour could
        // happen to be the same.
        s->setDiffuseColor(~s->getDiffuseColor());
        history->endStep();
    }

    void edit(Scene* scene, EditHistory* history)
    {
        Object* object = pickObject(scene);
        // Values 0 to 4 have a case of their own and 5 takes the default, the object move.
        switch (below(6))
        {
        case 0:
            paint(object, history);
            break;
        case 1:
            select(object, history);
            break;
        case 2:
            removeSome(object, history);
            break;
        case 3:
            replaceSome(object, history);
            break;
        case 4:
            // The last object is painted instead of removed, because pickObject() can't choose
            // from an empty scene: below(0) would divide by zero.
            if (scene->getNofObjects() > 1)
            {
                history->removeObject(object);
                break;
            }
            paint(object, history);
            break;
        default:
            // The begin and end calls make the step themselves, so no beginStep() is needed around
            // the rotation and translation.
            history->beginObjectMove(object);
            object->rotate(real(), 0, 1, 0, true);
            object->translate(real(), real(), real(), true);
            history->endObjectMove();
            break;
        }
    }

private:
    // Gives 0 to n - 1; n must be positive.
    int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
    float real() { return std::uniform_real_distribution<float>(-100.0f, 100.0f)(random); }
    QRgb word() { return static_cast<QRgb>(random()); }

    Object* pickObject(Scene* scene)
    {
        const int k = below(static_cast<int>(scene->getNofObjects()));
        Object* object = scene->getFirstObject();
        for (int i = 0; i < k; ++i)
        {
            object = scene->getNextObject();
        }
        return object;
    }

    std::vector<S*> someSurfels(Object* object)
    {
        std::vector<S*> chosen;
        SurfelCollection* collection = object->getSurfelCollection();
        // A stride of 3, for example, looks at surfels 0, 3, 6 and so on, and about half of those
        // are kept. The result may be empty.
        const int stride = 1 + below(5);
        int i = 0;
        for (S* s = collection->getFirstSurfel(); s != nullptr; s = collection->getNextSurfel())
        {
            if (i++ % stride == 0 && below(2) == 0)
            {
                chosen.push_back(s);
            }
        }
        // The history gets the surfels out of list order, so undo can't depend on the order in
        // which they were passed.
        std::shuffle(chosen.begin(), chosen.end(), random);
        return chosen;
    }

    void paint(Object* object, EditHistory* history)
    {
        history->beginStep("Paint Stroke");
        // Several stamps over the same surfels, each with attributes of its own.
        for (int stamp = 0; stamp < 3; ++stamp)
        {
            // One attribute bit, 0 to 10 places above POSITION, plus the diffuse colour. With the
            // colour in each stamp, a surfel hit twice has it recorded again after it has already
            // changed, and undo must still give the value from before the step.
            const int properties = (S::POSITION << below(11)) | S::DIFFUSE_COLOR;
            for (S* s : someSurfels(object))
            {
                // Recording comes first because it has to see the old values.
                history->recordChange(s, properties);
                change(s, properties);
            }
        }
        history->endStep();
    }

    // New values for the given attributes only.
    void change(S* s, int properties)
    {
        if (properties & S::POSITION)
            s->setPosition(Vector3D(real(), real(), real()));
        if (properties & S::NORMAL)
            s->setNormal(Vector3D(real(), 1, 0));
        if (properties & S::RADIUS)
            s->setRadius(real());
        if (properties & S::DIFFUSE_COLOR)
            s->setDiffuseColor(word());
        if (properties & S::SPECULAR_COLOR)
            s->setSpecularColor(word());
        // Flips a single bit: 5 becomes 7, and 7 becomes 5 again.
        if (properties & S::FLAGS)
            s->setFlags(s->getFlags() ^ 2);
        if (properties & S::AMBIENT_COEFFICIENT)
            s->setAmbientCoefficient(real());
        if (properties & S::DIFFUSE_COEFFICIENT)
            s->setDiffuseCoefficient(real());
        if (properties & S::SPECULAR_COEFFICIENT)
            s->setSpecularCoefficient(real());
        if (properties & S::SHININESS)
            s->setShininess(real());
        if (properties & S::TEXTURE_COORDINATE)
            s->setTextureCoordinate({real(), real()});
    }

    void select(Object* object, EditHistory* history)
    {
        history->beginStep("Selection");
        const int flag = S::SELECTION_1 << below(3);
        const std::vector<S*> chosen = someSurfels(object);
        history->recordChanges(chosen.data(), static_cast<int>(chosen.size()), S::FLAGS);
        for (S* s : chosen)
        {
            // Toggles per surfel: one that carries the flag loses it together with SELECTED, the
            // others gain both.
            s->setFlagOn(flag | S::SELECTED, !s->testFlag(flag));
        }
        history->endStep();
    }

    void removeSome(Object* object, EditHistory* history)
    {
        const std::vector<S*> chosen = someSurfels(object);
        history->beginStep("Cut");
        // With nothing chosen the step stays empty and isn't pushed, so a run can have fewer steps
        // than edits.
        history->removeSurfels(object, chosen.data(), static_cast<int>(chosen.size()));
        history->endStep();
    }

    // Brush sampling: new surfels in, the old ones of the patch out, some of them painted first.
    void replaceSome(Object* object, EditHistory* history)
    {
        history->beginStep("Sculpt Stroke");
        // Chosen before the new surfels are added, so the removal below takes out only old ones.
        const std::vector<S*> chosen = someSurfels(object);
        // Rounds down: of 7 chosen surfels 3 are painted, yet all 7 are removed. Undo must give
        // the painted ones both their place and their old colour back.
        const int painted = static_cast<int>(chosen.size()) / 2;
        history->recordChanges(chosen.data(), painted, S::DIFFUSE_COLOR);
        for (int i = 0; i < painted; ++i)
        {
            chosen[i]->setDiffuseColor(word());
        }
        const int n = 1 + below(20);
        for (int i = 0; i < n; ++i)
        {
            S* s = object->getSurfelCollection()->addSurfel(false);
            fill(s);
            // Reported after the surfel is in the collection and has its values.
            history->recordInsertion(object, s);
        }
        history->removeSurfels(object, chosen.data(), static_cast<int>(chosen.size()));
        history->endStep();
    }

    // Each draw moves the generator on, so an added or reordered draw changes all the edits that
    // follow for a seed.
    std::mt19937 random;
};

class EditHistoryRandomTest : public EditHistoryTest, public ::testing::WithParamInterface<unsigned>
{
protected:
    QByteArray saved()
    {
        // The counter gives each save a file of its own: scene0.tly, scene1.tly and so on.
        const QString file = dir.filePath(QStringLiteral("scene%1.tly").arg(files++));
        TlyCodec codec;
        EXPECT_TRUE(codec.writeToFile(file, false));
        return readBytes(file);
    }

    void undoAll()
    {
        while (stack->canUndo())
        {
            stack->undo();
        }
    }

    QTemporaryDir dir;
    int files = 0;
};

} // namespace

TEST_P(EditHistoryRandomTest, UndoAllGivesTheOriginalFileAndRedoAllTheEditedOne)
{
    RandomEdits edits(GetParam());
    for (const char* name : {"Bunny", "Dragon", "Plate"})
    {
        Object* object = addObject(name, 300);
        for (S* s : surfelsOf(object))
        {
            edits.fill(s);
        }
    }
    // Objects and values so far were set outside any step, so this is the state that undoing
    // everything must reach.
    const QByteArray original = saved();
    const int nofEdits = 60;
    for (int i = 0; i < nofEdits; ++i)
    {
        edits.edit(scene, history);
    }
    const QByteArray edited = saved();
    // Without a real difference the comparisons below would prove nothing.
    ASSERT_NE(edited, original);
    const int steps = stack->count();
    // Empty steps are allowed for, but more than 30 of the 60 edits must have been recorded.
    ASSERT_GT(steps, nofEdits / 2);

    undoAll();
    EXPECT_EQ(saved(), original);
    while (stack->canRedo())
    {
        stack->redo();
    }
    EXPECT_EQ(saved(), edited);

    // Undo to the middle, then a new edit: the undone steps are gone for good.
    const int middle = steps / 2;
    // Undoes down to that index: with 57 steps the middle is 28, and the new edit makes 29.
    stack->setIndex(middle);
    edits.paintOne(scene, history);
    EXPECT_FALSE(stack->canRedo());
    EXPECT_EQ(stack->count(), middle + 1);
    // The steps below the branch must still work after those above them were dropped.
    undoAll();
    EXPECT_EQ(saved(), original);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EditHistoryRandomTest, ::testing::Values(1u, 7u, 2026u));
