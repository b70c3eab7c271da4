/*
 * Checks a SurfelCollection from outside, through its public calls: surfels are added, walked,
 * removed, merged, copied, taken out and put back, and the resulting order, cursor, signals and
 * revision counters are compared. Surfels are mostly told apart by their x coordinate, which the
 * helpers below write and read. The collection has one cursor that getFirstSurfel, getNextSurfel,
 * contains and the changing calls share, so the order of calls inside a test matters: reading the
 * contents also moves the cursor. The last two tests cover the counters and the change log that
 * let a reader refresh only what changed.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>
#include <vector>

#include "BaseSurfel.h"
#include "ElSurfel.h"
#include "Surfel1.h"
#include "model/SurfelCollection.h"

namespace
{

// A collection of n surfels whose x coordinates are 0, 1, ..., n - 1.
void fill(SurfelCollection& collection, int n)
{
    for (int i = 0; i < n; ++i)
    {
        // The new surfel is returned, so its position can be set after it has joined the
        // collection. The false argument keeps filling silent.
        collection.addSurfel(false)->setPosition(Vector3D(static_cast<float>(i), 0, 0));
    }
}

// Walks with the collection's own cursor and so leaves it on the last surfel. Check the cursor
// before calling this, not after. An empty collection gives an empty vector.
std::vector<int> positions(SurfelCollection& collection)
{
    std::vector<int> result;
    for (SurfelInterface* s = collection.getFirstSurfel(); s != nullptr;
         s = collection.getNextSurfel())
    {
        result.push_back(static_cast<int>(s->getPosition().x));
    }
    return result;
}

// Null maps to -1, which cannot be mistaken for a surfel, since the coordinates used in these
// tests start at 0.
int x(const SurfelInterface* surfel)
{
    return surfel == nullptr ? -1 : static_cast<int>(surfel->getPosition().x);
}

} // namespace

TEST(SurfelCollection, StartsEmptyWithTheBaseClass)
{
    SurfelCollection collection;
    EXPECT_EQ(collection.getPropertyDescriptor(), BaseSurfel::PROPERTY_DESCRIPTOR);
    EXPECT_EQ(collection.getNofSurfels(), 0u);
    EXPECT_EQ(collection.getFirstSurfel(), nullptr);
    EXPECT_EQ(collection.getNextSurfel(), nullptr);
    EXPECT_EQ(collection.getCurrentSurfel(), nullptr);
    // Without a current surfel the removal must do nothing. The count is unsigned, so a stray
    // decrement would show up as a huge number rather than as -1.
    collection.removeCurrentSurfel();
    EXPECT_EQ(collection.getNofSurfels(), 0u);
}

TEST(SurfelCollection, NewSurfelsCarryTheDefaultsOfTheirClass)
{
    struct Case
    {
        int descriptor;
        float radius;
        QRgb specular;
        float ambient, diffuse, specularCoefficient, shininess;
        Vector3D axisU, axisV;
    };
    // The empty braces for the axes in the first two rows are placeholders: the axes are compared
    // only for ElSurfel.
    const Case cases[] = {
        {BaseSurfel::PROPERTY_DESCRIPTOR, 1.0f, 0xffccccccu, 0.5f, 0.75f, 0.25f, 0.75f, {}, {}},
        {Surfel1::PROPERTY_DESCRIPTOR, 1.0f, 0xffccccccu, 0.5f, 0.75f, 0.25f, 0.75f, {}, {}},
        {ElSurfel::PROPERTY_DESCRIPTOR,
         1.0f,
         0xffccccccu,
         0.5f,
         0.75f,
         0.25f,
         0.75f,
         {1, 0, 0},
         {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.descriptor);
        SurfelCollection collection;
        collection.setPropertyDescriptor(c.descriptor);
        SurfelInterface* s = collection.addSurfel(false);
        // Adding moves the cursor to the new surfel.
        EXPECT_EQ(collection.getCurrentSurfel(), s);
        EXPECT_EQ(s->getPosition(), Vector3D(0, 0, 0));
        EXPECT_EQ(s->getNormal(), Vector3D(0, 0, 1));
        EXPECT_EQ(s->getRadius(), c.radius);
        EXPECT_EQ(s->getDiffuseColor(), 0xffccccccu);
        EXPECT_EQ(s->getSpecularColor(), c.specular);
        EXPECT_EQ(s->getFlags(), 0);
        EXPECT_EQ(s->getAmbientCoefficient(), c.ambient);
        EXPECT_EQ(s->getDiffuseCoefficient(), c.diffuse);
        EXPECT_EQ(s->getSpecularCoefficient(), c.specularCoefficient);
        EXPECT_EQ(s->getShininess(), c.shininess);
        EXPECT_EQ(s->getTextureCoordinate().u, SurfelCollection::defaultTextureCoordinate.u);
        if (c.descriptor == ElSurfel::PROPERTY_DESCRIPTOR)
        {
            EXPECT_EQ(s->getTangentAxisU(), c.axisU);
            EXPECT_EQ(s->getTangentAxisV(), c.axisV);
        }
    }
}

// The same argument list is passed to two classes. Values that a class has no room for are dropped
// without an error, and its getters go on returning the defaults.
TEST(SurfelCollection, AddingFromArgumentsUsesWhatTheClassCarries)
{
    SurfelCollection collection;
    SurfelInterface* s = collection.addSurfel(
        Vector3D(1, 2, 3), Vector3D(0, 1, 0), Vector3D(5, 0, 0), Vector3D(0, 0, 5), 0.5f,
        0xff112233u, 0xff445566u, 4, 0.1f, 0.2f, 0.3f, 0.4f, {0.5f, 0.6f}, false);
    EXPECT_EQ(s->getPosition(), Vector3D(1, 2, 3));
    EXPECT_EQ(s->getRadius(), 0.5f);
    EXPECT_EQ(s->getSpecularColor(), 0xff445566u);
    EXPECT_EQ(s->getFlags(), 4);
    // The shininess passed in was 0.4, but a BaseSurfel does not carry it and reports the default
    // 0.75. Radius, specular color and flags were taken over.
    EXPECT_EQ(s->getShininess(), 0.75f);

    // The switch converts the collection while it already holds a surfel. The pointer s from
    // before is not used again after this point.
    collection.setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    SurfelInterface* rich = collection.addSurfel(
        Vector3D(1, 2, 3), Vector3D(0, 1, 0), Vector3D(5, 0, 0), Vector3D(0, 0, 5), 0.5f,
        0xff112233u, 0xff445566u, 4, 0.1f, 0.2f, 0.3f, 0.4f, {0.5f, 0.6f}, false);
    EXPECT_EQ(rich->getDiffuseCoefficient(), 0.2f);
    EXPECT_EQ(rich->getTextureCoordinate().v, 0.6f);
}

TEST(SurfelCollection, AddSurfelsCopiesAndEmitsOnce)
{
    SurfelCollection source;
    fill(source, 3);
    QVector<SurfelInterface*> pointers;
    for (SurfelInterface* s = source.getFirstSurfel(); s != nullptr; s = source.getNextSurfel())
    {
        pointers.append(s);
    }
    SurfelCollection target;
    QSignalSpy changed(&target, &SurfelCollection::surfelCollectionChanged);
    // One call adds three surfels and must emit once, not once per surfel.
    target.addSurfels(&pointers, true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(positions(target), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(source.getNofSurfels(), 3u);
    // Different addresses show that the target holds copies. The source keeps its own three
    // surfels, so each collection can be changed without touching the other.
    EXPECT_NE(target.getFirstSurfel(), source.getFirstSurfel());
}

// Running off the end returns null but does not clear the cursor, and repeating the call gives the
// same result. After a finished walk the current surfel is therefore the last one, not null.
TEST(SurfelCollection, NextAtTheEndKeepsTheCursorOnTheLastSurfel)
{
    SurfelCollection collection;
    fill(collection, 2);
    EXPECT_EQ(x(collection.getFirstSurfel()), 0);
    EXPECT_EQ(x(collection.getNextSurfel()), 1);
    EXPECT_EQ(collection.getNextSurfel(), nullptr);
    EXPECT_EQ(x(collection.getCurrentSurfel()), 1);
    EXPECT_EQ(collection.getNextSurfel(), nullptr);
    EXPECT_EQ(x(collection.getCurrentSurfel()), 1);
}

TEST(SurfelCollection, CursorAfterRemovalStaysAtThePlaceOfTheRemovedSurfel)
{
    struct Case
    {
        int size;
        int removed;
        int cursorAfter; // -1: no cursor
    };
    // With surfels 0, 1, 2, removing 0 puts the cursor on 1 and removing 1 puts it on 2, the
    // successor each time. Removing 2 leaves no successor, so the cursor falls back to 1. Removing
    // the only surfel leaves no cursor.
    const Case cases[] = {{1, 0, -1}, {3, 0, 1}, {3, 1, 2}, {3, 2, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.removed);
        SurfelCollection collection;
        fill(collection, c.size);
        // The walk to the victim also places the cursor on it, so the removal below hits the
        // current surfel.
        SurfelInterface* victim = collection.getFirstSurfel();
        for (int i = 0; i < c.removed; ++i)
        {
            victim = collection.getNextSurfel();
        }
        EXPECT_TRUE(collection.removeSurfel(victim, false));
        EXPECT_EQ(x(collection.getCurrentSurfel()), c.cursorAfter);
        EXPECT_EQ(collection.getNofSurfels(), static_cast<unsigned>(c.size - 1));
    }
}

// The loop the scene's flag removal uses: as many steps as there were surfels, each one either
// removing the current surfel and going on with the cursor, or stepping on. Every surfel must
// be visited exactly once, whatever the pattern of removals.
TEST(SurfelCollection, RemovalLoopVisitsEverySurfelOnce)
{
    // The patterns remove all, none, every other surfel from either start, only the first, only
    // the last, and a run in the middle, 3 to 6.
    const std::function<bool(int)> patterns[] = {
        [](int) { return true; },
        [](int) { return false; },
        [](int i) { return i % 2 == 0; },
        [](int i) { return i % 2 == 1; },
        [](int i) { return i == 0; },
        [](int i) { return i == 9; },
        [](int i) { return i >= 3 && i <= 6; },
    };
    for (const auto& remove : patterns)
    {
        SurfelCollection collection;
        fill(collection, 10);
        std::vector<int> visited, kept;
        SurfelInterface* s = collection.getFirstSurfel();
        // The number of steps is read once, before the count starts to fall. Waiting for null
        // would not do: when surfel 9 is removed the cursor falls back to 8 if that was kept, and
        // 8 would be visited a second time.
        for (unsigned int step = 0, n = collection.getNofSurfels(); step < n; ++step)
        {
            ASSERT_NE(s, nullptr);
            const int i = x(s);
            visited.push_back(i);
            if (remove(i))
            {
                collection.removeCurrentSurfel();
                // The removal has already moved the cursor to the successor. After removing 0 it
                // stands on 1, and calling getNextSurfel here would skip to 2.
                s = collection.getCurrentSurfel();
            }
            else
            {
                kept.push_back(i);
                s = collection.getNextSurfel();
            }
        }
        EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_EQ(positions(collection), kept);
        EXPECT_EQ(collection.getNofSurfels(), kept.size());
    }
}

TEST(SurfelCollection, RemovingASurfelOfAnotherCollectionChangesNeither)
{
    SurfelCollection a, b;
    fill(a, 3);
    fill(b, 2);
    SurfelInterface* foreign = b.getFirstSurfel();
    QSignalSpy changedA(&a, &SurfelCollection::surfelCollectionChanged);
    // The signal is requested, yet a refused removal must not emit it. The same holds for a null
    // surfel in the next call.
    EXPECT_FALSE(a.removeSurfel(foreign, true));
    EXPECT_FALSE(a.removeSurfel(nullptr, true));
    EXPECT_EQ(changedA.count(), 0);
    EXPECT_FALSE(a.contains(foreign));
    EXPECT_EQ(positions(a), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(positions(b), (std::vector<int>{0, 1}));
    EXPECT_TRUE(b.contains(foreign));
}

TEST(SurfelCollection, ContainsMovesTheCursorToTheFoundSurfel)
{
    SurfelCollection collection;
    fill(collection, 3);
    collection.getFirstSurfel();
    SurfelInterface* middle = collection.getNextSurfel();
    // Moves the cursor past the middle surfel to the last one, so that contains has to bring it
    // back for the checks below to hold.
    collection.getNextSurfel();
    // A successful search is not a pure query: it changes the current surfel. A caller in the
    // middle of a walk goes on from the found surfel, here from x 1 to x 2.
    EXPECT_TRUE(collection.contains(middle));
    EXPECT_EQ(collection.getCurrentSurfel(), middle);
    EXPECT_EQ(x(collection.getNextSurfel()), 2);
}

TEST(SurfelCollection, RemovingByListAndByArrayPrefix)
{
    SurfelCollection collection;
    fill(collection, 6);
    // The pointers are gathered in walking order before anything is removed, so all[i] is the
    // surfel with x equal to i.
    QVector<SurfelInterface*> all;
    for (SurfelInterface* s = collection.getFirstSurfel(); s != nullptr;
         s = collection.getNextSurfel())
    {
        all.append(s);
    }
    QSignalSpy changed(&collection, &SurfelCollection::surfelCollectionChanged);
    // Surfel 4 is listed twice. Its second entry names a surfel that is already gone and must have
    // no effect, so 0 to 5 shrinks to 1, 2, 3, 5.
    const QList<SurfelInterface*> list = {all[4], all[0], all[4]};
    collection.removeSurfels(&list, true);
    EXPECT_EQ(positions(collection), (std::vector<int>{1, 2, 3, 5}));
    const QVector<SurfelInterface*> array = {all[1], all[5], all[2]};
    // The count 2 covers only the first two entries, all[1] and all[5]. Surfel 2 is in the array
    // but beyond the count, so it stays.
    collection.removeSurfels(array, 2, false);
    EXPECT_EQ(positions(collection), (std::vector<int>{2, 3}));
    // A count beyond the array is cut to its size.
    collection.removeSurfels(QVector<SurfelInterface*>{all[2]}, 10, true);
    EXPECT_EQ(positions(collection), (std::vector<int>{3}));
    // Three removals ran, but the middle one was told not to emit.
    EXPECT_EQ(changed.count(), 2);
}

TEST(SurfelCollection, MergeRelinksTheOtherCollectionsSurfels)
{
    struct Case
    {
        int own;
        int other;
    };
    // Each side is also tried empty, because joining a list to an empty one has no end to link to.
    for (const Case c : {Case{3, 2}, Case{0, 2}, Case{3, 0}, Case{0, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.own << " + " << c.other);
        SurfelCollection collection, other;
        fill(collection, c.own);
        for (int i = 0; i < c.other; ++i)
        {
            // Coordinates from 10 upwards keep the merged surfels distinct from the collection's
            // own, which start at 0.
            other.addSurfel(false)->setPosition(Vector3D(static_cast<float>(10 + i), 0, 0));
        }
        SurfelInterface* otherFirst = other.getFirstSurfel();
        collection.getFirstSurfel();
        // Null when the collection starts empty. Merging an empty collection must leave even that
        // unchanged.
        SurfelInterface* cursorBefore = collection.getCurrentSurfel();
        collection.merge(&other, false);

        EXPECT_EQ(collection.getNofSurfels(), static_cast<unsigned>(c.own + c.other));
        EXPECT_EQ(other.getNofSurfels(), 0u);
        EXPECT_EQ(other.getFirstSurfel(), nullptr);
        if (c.other == 0)
        {
            EXPECT_EQ(collection.getCurrentSurfel(), cursorBefore);
        }
        else
        {
            // The cursor ends on the last merged surfel: with two of them at 10 and 11, it is on
            // 11. This has to be checked before contains, which moves the cursor.
            EXPECT_EQ(x(collection.getCurrentSurfel()), 10 + c.other - 1);
            EXPECT_TRUE(collection.contains(otherFirst));
        }
        if (c.own == 0 && c.other > 0)
        {
            // The same pointer comes back, so surfels of the same class are moved over and not
            // copied. Pointers held to them remain usable after the merge.
            EXPECT_EQ(collection.getFirstSurfel(), otherFirst);
        }
        const std::vector<int> all = positions(collection);
        EXPECT_EQ(all.size(), static_cast<size_t>(c.own + c.other));
        // The merged surfels are now this collection's to remove.
        if (otherFirst != nullptr)
        {
            EXPECT_TRUE(collection.removeSurfel(otherFirst, false));
        }
    }
}

// Relinking works only between collections of one class. Here the other collection holds Surfel1,
// so its surfel has to arrive as the class of the receiving collection, with its values kept.
TEST(SurfelCollection, MergeConvertsSurfelsOfAnotherClass)
{
    SurfelCollection collection, other;
    other.setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    other.addSurfel(false)->setDiffuseColor(0xff010203u);
    collection.merge(&other, false);
    SurfelInterface* s = collection.getFirstSurfel();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getDiffuseColor(), 0xff010203u);
    EXPECT_NE(dynamic_cast<BaseSurfel*>(s), nullptr);
    // The cast to BaseSurfel alone would also succeed for a class derived from it, so this second
    // cast rules out an unconverted Surfel1.
    EXPECT_EQ(dynamic_cast<Surfel1*>(s), nullptr);
}

TEST(SurfelCollection, CopiesHoldNewSurfelsAndCopyingFromASourceAdoptsItsClassQuietly)
{
    SurfelCollection source;
    source.setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    fill(source, 3);
    // 0.1 differs from the default shininess of 0.75, so finding it in the copy shows that values
    // were copied and not merely set up anew.
    source.getFirstSurfel()->setShininess(0.1f);

    // The copy without arguments returns a new collection that the caller owns, hence the
    // unique_ptr.
    std::unique_ptr<SurfelCollection> standalone(source.copy());
    EXPECT_EQ(standalone->getPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);
    EXPECT_EQ(positions(*standalone), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(standalone->getFirstSurfel()->getShininess(), 0.1f);
    EXPECT_NE(standalone->getFirstSurfel(), source.getFirstSurfel());

    SurfelCollection target;
    // The target starts with five surfels of the base class. Copying into it replaces them: three
    // remain afterwards, not eight, and the descriptor becomes the source's.
    fill(target, 5);
    QSignalSpy changed(&target, &SurfelCollection::surfelCollectionChanged);
    QSignalSpy typeChanged(&target, &SurfelCollection::surfelTypeChanged);
    target.copy(&source, true);
    EXPECT_EQ(target.getPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);
    EXPECT_EQ(positions(target), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(changed.count(), 1);
    // The class of the target did change, but surfelTypeChanged stays silent. A listener learns of
    // it only through the single surfelCollectionChanged.
    EXPECT_EQ(typeChanged.count(), 0);

    target.clear(true);
    EXPECT_EQ(target.getNofSurfels(), 0u);
    EXPECT_EQ(target.getCurrentSurfel(), nullptr);
    EXPECT_EQ(changed.count(), 2);
}

TEST(SurfelCollection, ChangeSignalFollowsTheEmitArgument)
{
    SurfelCollection collection;
    QSignalSpy changed(&collection, &SurfelCollection::surfelCollectionChanged);
    SurfelInterface* a = collection.addSurfel(false);
    collection.addSurfel(true);
    collection.addSurfel(a, true);
    collection.removeSurfel(a, false);
    // This call takes no emit argument and sends no signal. Only the two additions called with
    // true are counted.
    collection.removeCurrentSurfel();
    EXPECT_EQ(changed.count(), 2);
}

TEST(SurfelCollection, TakenSurfelsGoBackAfterTheGivenSurfel)
{
    SurfelCollection collection;
    SurfelCollection other;
    fill(collection, 4);
    fill(other, 1);
    SurfelInterface* first = collection.getFirstSurfel();
    SurfelInterface* second = collection.getNextSurfel();
    SurfelInterface* last = collection.getNextSurfel();
    // The second step is intended: the first one lands on surfel 2, which stays in the collection,
    // and this one reaches surfel 3.
    last = collection.getNextSurfel();

    EXPECT_FALSE(other.takeSurfel(second));
    // Taking unlinks a surfel without destroying it, so the pointers stay valid and can be
    // inserted again below. It fails for a collection that does not hold the surfel, and for a
    // surfel that was already taken.
    ASSERT_TRUE(collection.takeSurfel(second));
    ASSERT_TRUE(collection.takeSurfel(first));
    ASSERT_TRUE(collection.takeSurfel(last));
    EXPECT_FALSE(collection.takeSurfel(second));
    EXPECT_EQ(positions(collection), (std::vector<int>{2}));
    // A taken surfel belongs to no collection until it is inserted again.
    EXPECT_EQ(SurfelCollection::getCollectionOf(second), nullptr);

    QSignalSpy changed(&collection, &SurfelCollection::surfelCollectionChanged);
    // A null place means the front, so the order becomes 0, 2. The inserted surfel becomes the
    // current one.
    collection.insertSurfel(first, nullptr, false);
    EXPECT_EQ(x(collection.getCurrentSurfel()), 0);
    // Goes directly behind the given surfel, which turns 0, 2 into 0, 1, 2. This is the only
    // insertion here that asks for the signal.
    collection.insertSurfel(second, first, true);
    EXPECT_EQ(changed.count(), 1);
    // A surfel still in a list is not inserted twice.
    collection.insertSurfel(first, second, false);
    // A place in another list appends.
    collection.insertSurfel(last, other.getFirstSurfel(), false);
    EXPECT_EQ(positions(collection), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(collection.getNofSurfels(), 4u);
    EXPECT_EQ(SurfelCollection::getPreviousSurfel(second), first);
    EXPECT_EQ(SurfelCollection::getCollectionOf(last), &collection);
}

// Renderers keep the list of surfels while only values change and take it anew otherwise; both
// revisions must move when they should, or pictures show surfels that are gone.
TEST(SurfelCollectionRevisions, TheMembershipRevisionMovesWithTheListAndNotWithValues)
{
    struct Case
    {
        const char* change;
        // Tells whether the membership revision must move. The general revision has to move in
        // every case.
        bool listChanges;
        std::function<void(SurfelCollection&)> apply;
    };
    const Case cases[] = {
        {"a setter", false,
         [](SurfelCollection& c) { c.getFirstSurfel()->setDiffuseColor(qRgb(1, 2, 3)); }},
        {"values written behind the setters", false,
         [](SurfelCollection& c) { SurfelCollection::noteSurfelChanged(c.getFirstSurfel()); }},
        {"an added surfel", true, [](SurfelCollection& c) { c.addSurfel(false); }},
        {"a removed surfel", true,
         [](SurfelCollection& c)
         {
             QVector<SurfelInterface*> first = {c.getFirstSurfel()};
             c.removeSurfels(first, 1, false);
         }},
        {"a taken and reinserted surfel", true,
         [](SurfelCollection& c)
         {
             // The surfel returns to the front, so the list ends up exactly as it was. The
             // revision must move all the same: it records that the list was touched, not whether
             // its contents differ.
             SurfelInterface* first = c.getFirstSurfel();
             c.takeSurfel(first);
             c.insertSurfel(first, nullptr, false);
         }},
        {"a conversion", true,
         [](SurfelCollection& c) { c.setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR); }},
        {"a merge", true,
         [](SurfelCollection& c)
         {
             // This collection dies at the end of the lambda, after its surfels have passed to c.
             SurfelCollection other;
             fill(other, 2);
             c.merge(&other, false);
         }},
    };
    for (const Case& test : cases)
    {
        SurfelCollection collection;
        fill(collection, 4);
        // Both revisions are read after filling, since adding surfels moves them too. They are
        // compared only for being different, not for a particular step.
        const quint64 revision = collection.getRevision();
        const quint64 membership = collection.getMembershipRevision();
        test.apply(collection);
        EXPECT_NE(collection.getRevision(), revision) << test.change;
        EXPECT_EQ(collection.getMembershipRevision() != membership, test.listChanges)
            << test.change;
    }
}

// Renderers read again only the surfels the log names; a change the log cannot name must make
// it refuse, or a picture keeps an old value.
TEST(SurfelCollectionRevisions, TheLogNamesTheChangedSurfelsOrRefuses)
{
    SurfelCollection collection;
    fill(collection, 4);
    SurfelInterface* first = collection.getFirstSurfel();
    SurfelInterface* second = collection.getNextSurfel();
    // Copies the range that the log hands out into a vector. An empty result is ambiguous by
    // itself: named is true when nothing changed and false when the log refuses, so both have to
    // be looked at.
    auto changedSince = [&collection](quint64 since, bool* named)
    {
        const SurfelInterface* const* begin = nullptr;
        const SurfelInterface* const* end = nullptr;
        *named = collection.getChangedSurfels(since, begin, end);
        return *named ? std::vector<const SurfelInterface*>(begin, end)
                      : std::vector<const SurfelInterface*>();
    };
    bool named = false;
    // A reader remembers this count and later asks for what came after it. Taking it here leaves
    // out the positions written while filling.
    const quint64 start = collection.getValueChanges();
    first->setRadius(2.0f);
    second->setDiffuseColor(qRgb(1, 2, 3));
    first->setFlagOn(SurfelInterface::SELECTED, true);
    const quint64 afterThree = collection.getValueChanges();
    // The log keeps the order of the changes and does not merge repeats, so a surfel changed twice
    // is named twice.
    EXPECT_EQ(changedSince(start, &named),
              (std::vector<const SurfelInterface*>{first, second, first}));
    EXPECT_TRUE(named);
    // Each of the three setter calls advanced the count by one. Starting two further on leaves
    // only the last change, the flag on first.
    EXPECT_EQ(changedSince(start + 2, &named), (std::vector<const SurfelInterface*>{first}));
    // A reader that is up to date gets an empty range, which is an answer and not a refusal.
    EXPECT_TRUE(changedSince(afterThree, &named).empty());
    EXPECT_TRUE(named);

    // Values written behind the setters: no surfel can be named for them.
    SurfelCollection::noteSurfelChanged(second);
    changedSince(afterThree, &named);
    EXPECT_FALSE(named);
    // A refusal concerns only readers from before the unnamed change. With a fresh count the log
    // can name surfels again.
    const quint64 afterForget = collection.getValueChanges();
    second->setRadius(3.0f);
    EXPECT_EQ(changedSince(afterForget, &named), (std::vector<const SurfelInterface*>{second}));

    // A log that grew too long starts anew; a reader from before it reads everything.
    for (int i = 0; i < (1 << 16) + 1; ++i)
    {
        first->setRadius(static_cast<float>(i));
    }
    changedSince(afterForget, &named);
    EXPECT_FALSE(named);
    const quint64 now = collection.getValueChanges();
    second->setRadius(1.0f);
    EXPECT_EQ(changedSince(now, &named), (std::vector<const SurfelInterface*>{second}));
}
