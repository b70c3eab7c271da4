/*
 * Converts filled SurfelCollections from one surfel class to another and checks the class chosen,
 * the values carried over and the signals sent. The conversion is started by
 * setPropertyDescriptor, which takes a set of property bits as a request and not as the final
 * descriptor. The tests fill a collection with surfels whose values depend on their index, make a
 * request and then walk the collection again. The replacement test also installs a static
 * callback, which outlives the collection and has to be taken out again.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <utility>
#include <vector>

#include "BaseSurfel.h"
#include "ElSurfel.h"
#include "StatusBar.h"
#include "Surfel1.h"
#include "model/SurfelCollection.h"

typedef SurfelInterface S;

namespace
{

// Adds n surfels in the class the collection currently uses, so the descriptor has to be set
// before this call. Position, radius, diffuse colour and flags depend on the index, which lets a
// test notice a changed order. For i = 2 the position is (2, 1, 2), the radius 2.5 and the flags
// 2. The ambient and shininess values differ from the defaults of 0.5 and 0.75, so that losing
// them shows.
void fill(SurfelCollection& collection, int n)
{
    for (int i = 0; i < n; ++i)
    {
        SurfelInterface* s = collection.addSurfel(false);
        s->setPosition(Vector3D(static_cast<float>(i), 1, 2));
        s->setNormal(Vector3D(0, 1, 0));
        s->setRadius(0.5f + static_cast<float>(i));
        s->setDiffuseColor(0xff000000u | static_cast<QRgb>(i));
        s->setSpecularColor(0xff112233u);
        s->setFlags(i % 8);
        s->setAmbientCoefficient(0.125f);
        s->setShininess(0.5f);
        s->setTextureCoordinate({0.3f, 0.4f});
    }
}

} // namespace

TEST(SurfelConversion, PicksTheCheapestClassThatCoversTheRequest)
{
    struct Case
    {
        int start;
        int request;
        int expected;
    };
    // A request lists what is needed at least, and the collection may also go down to a smaller
    // class: a request of 0 turns a Surfel1 collection into a BaseSurfel one. Tangent axes alone
    // lead to ElSurfel, but together with a radius no class offers both.
    const Case cases[] = {
        {Surfel1::PROPERTY_DESCRIPTOR, 0, BaseSurfel::PROPERTY_DESCRIPTOR},
        {Surfel1::PROPERTY_DESCRIPTOR, S::POSITION | S::RADIUS, BaseSurfel::PROPERTY_DESCRIPTOR},
        {BaseSurfel::PROPERTY_DESCRIPTOR, S::TEXTURE_COORDINATE, Surfel1::PROPERTY_DESCRIPTOR},
        {BaseSurfel::PROPERTY_DESCRIPTOR, S::SHININESS | S::FLAGS, Surfel1::PROPERTY_DESCRIPTOR},
        {BaseSurfel::PROPERTY_DESCRIPTOR, S::TANGENT_AXES, ElSurfel::PROPERTY_DESCRIPTOR},
        {ElSurfel::PROPERTY_DESCRIPTOR, S::DIFFUSE_COLOR, BaseSurfel::PROPERTY_DESCRIPTOR},
        // Nothing covers these: no change.
        {BaseSurfel::PROPERTY_DESCRIPTOR, S::TANGENT_AXES | S::RADIUS,
         BaseSurfel::PROPERTY_DESCRIPTOR},
        {Surfel1::PROPERTY_DESCRIPTOR, S::ALL_PROPERTIES, Surfel1::PROPERTY_DESCRIPTOR},
        {ElSurfel::PROPERTY_DESCRIPTOR, 4096, ElSurfel::PROPERTY_DESCRIPTOR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.request);
        SurfelCollection collection;
        collection.setPropertyDescriptor(c.start);
        // Checked on its own because several rows expect the start to be kept; had the start not
        // taken effect, the final comparison would say nothing about the request.
        ASSERT_EQ(collection.getPropertyDescriptor(), c.start);
        // Surfels are added after the start class is in place, so that the second request has
        // objects to convert.
        fill(collection, 2);
        collection.setPropertyDescriptor(c.request);
        EXPECT_EQ(collection.getPropertyDescriptor(), c.expected);
    }
}

TEST(SurfelConversion, KeepsOrderAndCarriedValues)
{
    SurfelCollection collection;
    collection.setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    fill(collection, 5);
    std::vector<SurfelInterface*> before;
    // getNextSurfel takes no argument, so the collection itself holds the position of the walk.
    // Two walks over the same collection therefore cannot be nested.
    for (SurfelInterface* s = collection.getFirstSurfel(); s; s = collection.getNextSurfel())
    {
        before.push_back(s);
    }

    // Asks for nothing, which picks BaseSurfel as the cheapest class.
    collection.setPropertyDescriptor(0);
    ASSERT_EQ(collection.getNofSurfels(), 5u);
    int i = 0;
    // The surfel at place i has to carry what fill gave to index i, so this checks order and
    // values in one walk. The floats can be compared exactly because they are copied and not
    // computed anew.
    for (SurfelInterface* s = collection.getFirstSurfel(); s; s = collection.getNextSurfel(), ++i)
    {
        EXPECT_NE(dynamic_cast<BaseSurfel*>(s), nullptr);
        EXPECT_EQ(dynamic_cast<Surfel1*>(s), nullptr);
        EXPECT_EQ(s->getPosition(), Vector3D(static_cast<float>(i), 1, 2));
        EXPECT_EQ(s->getNormal(), Vector3D(0, 1, 0));
        EXPECT_EQ(s->getRadius(), 0.5f + static_cast<float>(i));
        EXPECT_EQ(s->getDiffuseColor(), 0xff000000u | static_cast<QRgb>(i));
        EXPECT_EQ(s->getSpecularColor(), 0xff112233u);
        EXPECT_EQ(s->getFlags(), i % 8);
        // Lost with the class: the coefficients fall back to the defaults.
        EXPECT_EQ(s->getAmbientCoefficient(), 0.5f);
        EXPECT_EQ(s->getShininess(), 0.75f);
    }
    // getNofSurfels only tells the stored count; this shows that the walk really reached five
    // surfels.
    EXPECT_EQ(i, 5);

    // Back to Surfel1: the coefficients come from what the base class reports, and every
    // texture coordinate is the default one.
    collection.setPropertyDescriptor(S::TEXTURE_COORDINATE);
    SurfelInterface* first = collection.getFirstSurfel();
    EXPECT_NE(dynamic_cast<Surfel1*>(first), nullptr);
    // The value went from 0.125 in fill to 0.5 in the base class, and going back to Surfel1 does
    // not bring the 0.125 back.
    EXPECT_EQ(first->getAmbientCoefficient(), 0.5f);
    // fill set (0.3, 0.4), which was dropped on the way through BaseSurfel.
    EXPECT_EQ(first->getTextureCoordinate().u, Surfel1::defaultTextureCoordinate.u);
    EXPECT_EQ(first->getTextureCoordinate().v, Surfel1::defaultTextureCoordinate.v);
}

TEST(SurfelConversion, AnnouncesTheTypeChangeAndShowsBothMessages)
{
    // An empty collection has nothing to convert but still has to announce its new type and show
    // the same two messages.
    for (int n : {0, 3})
    {
        SCOPED_TRACE(n);
        SurfelCollection collection;
        fill(collection, n);
        // The spies are made after fill, so that they count only what the conversion sends.
        QSignalSpy typeChanged(&collection, &SurfelCollection::surfelTypeChanged);
        QSignalSpy changed(&collection, &SurfelCollection::surfelCollectionChanged);
        QSignalSpy messages(StatusBar::getInstance(), &StatusBar::messageShown);

        collection.setPropertyDescriptor(S::TANGENT_AXES);

        // A hard assertion, since reading entry 0 of an empty spy below would be out of range.
        ASSERT_EQ(typeChanged.count(), 1);
        EXPECT_EQ(typeChanged.at(0).at(0).toInt(), ElSurfel::PROPERTY_DESCRIPTOR);
        // A conversion is reported through surfelTypeChanged alone; listeners to the other signal
        // hear nothing of it.
        EXPECT_EQ(changed.count(), 0);
        ASSERT_EQ(messages.count(), 2);
        EXPECT_EQ(messages.at(0).at(0).toString(), "Converting surfel properties...");
        EXPECT_EQ(messages.at(0).at(1).toInt(), -1);
        EXPECT_EQ(messages.at(1).at(0).toString(), "Surfel properties converted.");
        EXPECT_EQ(messages.at(1).at(1).toInt(), 5000);
        EXPECT_EQ(collection.getNofSurfels(), static_cast<unsigned>(n));
    }
}

// The first request is already covered by the class in use and the second by no class. Both have
// to leave without a signal, without a message and with the same surfel objects, which the
// unchanged address of the first surfel shows.
TEST(SurfelConversion, SameClassOrUncoveredRequestDoesNothingAtAll)
{
    SurfelCollection collection;
    fill(collection, 2);
    SurfelInterface* first = collection.getFirstSurfel();
    QSignalSpy typeChanged(&collection, &SurfelCollection::surfelTypeChanged);
    QSignalSpy messages(StatusBar::getInstance(), &StatusBar::messageShown);
    collection.setPropertyDescriptor(S::POSITION);
    collection.setPropertyDescriptor(S::TANGENT_AXES | S::SHININESS);
    EXPECT_EQ(typeChanged.count(), 0);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(collection.getFirstSurfel(), first);
}

namespace
{
// Filled by recordReplacement, which is a free function and has no object to keep its pairs in.
// The contents stay between tests, so a user has to clear it first.
std::vector<std::pair<SurfelInterface*, SurfelInterface*>> replaced;
void recordReplacement(SurfelInterface* oldSurfel, SurfelInterface* newSurfel)
{
    replaced.emplace_back(oldSurfel, newSurfel);
}
} // namespace

// Pairs each old surfel with its successor. The old addresses are noted before the conversion and
// afterwards only compared, not followed, because the conversion frees the surfels behind them.
TEST(SurfelConversion, ReportsEveryReplacedSurfelBeforeFreeingIt)
{
    SurfelCollection collection;
    fill(collection, 3);
    std::vector<SurfelInterface*> before;
    for (SurfelInterface* s = collection.getFirstSurfel(); s; s = collection.getNextSurfel())
    {
        before.push_back(s);
    }
    replaced.clear();
    SurfelCollection::setSurfelReplacedCallback(&recordReplacement);
    collection.setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    // The callback is static and so shared by collections in general; left in place, it would go
    // on recording the conversions of later tests.
    SurfelCollection::setSurfelReplacedCallback(nullptr);

    // Guards the indexing of `replaced` in the loop below.
    ASSERT_EQ(replaced.size(), 3u);
    int i = 0;
    for (SurfelInterface* s = collection.getFirstSurfel(); s; s = collection.getNextSurfel(), ++i)
    {
        EXPECT_EQ(replaced[static_cast<size_t>(i)].first, before[static_cast<size_t>(i)]);
        EXPECT_EQ(replaced[static_cast<size_t>(i)].second, s);
    }
}
