/*
 * Checks how an Object builds its matrix from rotation, scale and position, when its setters send
 * signals, and what its copies share with their source. Each test makes its own objects and needs
 * no scene. Matrices are arrays of 16 floats with the translation in elements 12 to 14, which the
 * index checks rely on. Signals are counted by spies that must be attached before the calls they
 * count.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

#include "BaseSurfel.h"
#include "ElSurfel.h"
#include "MatrixFunctions.h"
#include "model/Object.h"

namespace
{

// The fourth component is 1, so the translation part takes effect. That of the result is dropped
// without a division, which suits matrices made only of rotation, scale and translation.
Vector3D transform(const float* m, const Vector3D& p)
{
    const float v[4] = {p.x, p.y, p.z, 1.0f};
    float r[4];
    MtrMultVector4f(m, v, r);
    return {r[0], r[1], r[2]};
}

// The tolerance is absolute. Near 30, the largest value compared here, neighbouring floats lie
// about 2e-6 apart, so 1e-5 leaves room for a few rounding steps.
void expectNear(const Vector3D& a, const Vector3D& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// Half of pi rounded to a float, so the cosine comes out tiny but not exactly 0; results of a
// rotation by it need a tolerance.
const float quarterTurn = 1.5707963f;

} // namespace

TEST(Object, StartsAtTheIdentityWithAnEmptyBaseCollection)
{
    Object object("Bunny");
    EXPECT_EQ(object.getName(), "Bunny");
    EXPECT_EQ(object.getPosition(), Vector3D(0, 0, 0));
    EXPECT_EQ(object.getScale(), Vector3D(1, 1, 1));
    float m[16], identity[16];
    MtrUnity4x4f(identity);
    object.getTransformationMatrix(m);
    for (int i = 0; i < 16; ++i)
    {
        // Exact comparison is possible because a new object's matrix involves no rounding.
        EXPECT_EQ(m[i], identity[i]);
    }
    EXPECT_EQ(object.getSurfelCollection()->getNofSurfels(), 0u);
    EXPECT_EQ(object.getSurfelCollection()->getPropertyDescriptor(),
              BaseSurfel::PROPERTY_DESCRIPTOR);
}

TEST(Object, RotatesThenScalesThenMoves)
{
    Object object("o");
    object.setRotation(quarterTurn, 0, 0, 1, false);
    object.setScale(2, 3, 4, false);
    object.setPosition(10, 20, 30, false);
    float m[16];
    object.getTransformationMatrix(m);
    // (1, 0, 0) turns to (0, 1, 0), scales to (0, 3, 0), moves to (10, 23, 30).
    expectNear(transform(m, Vector3D(1, 0, 0)), Vector3D(10, 23, 30));

    float scale[16], translation[16];
    object.getScaleMatrix(scale);
    object.getTranslationMatrix(translation);
    EXPECT_EQ(scale[0], 2);
    EXPECT_EQ(scale[10], 4);
    // Each partial matrix must hold its own part alone: no translation in the scale matrix, and a
    // 1 on the diagonal of the translation matrix although y is scaled by 3.
    EXPECT_EQ(scale[12], 0);
    EXPECT_EQ(translation[13], 20);
    EXPECT_EQ(translation[5], 1);
}

TEST(Object, TranslationIsNotScaledAndScalingKeepsThePosition)
{
    Object object("o");
    object.setScale(2, 2, 2, false);
    // Moves by 1 and not by 2, even though the scale is already 2.
    object.translate(1, 0, 0, false);
    EXPECT_EQ(object.getPosition(), Vector3D(1, 0, 0));
    // Multiplies axis by axis onto the scale in place: 2 * 3 = 6, 2 * 1 = 2, 2 * 0.5 = 1.
    object.scale(Vector3D(3, 1, 0.5f), false);
    EXPECT_EQ(object.getScale(), Vector3D(6, 2, 1));
    EXPECT_EQ(object.getPosition(), Vector3D(1, 0, 0));
    object.translate(Vector3D(0, 2, 0), false);
    float x, y, z;
    object.getPosition(&x, &y, &z);
    EXPECT_EQ(Vector3D(x, y, z), Vector3D(1, 2, 0));
}

TEST(Object, RotateAppliesAfterTheOldRotation)
{
    Object twice("a"), once("b");
    twice.rotate(quarterTurn, 0, 1, 0, false);
    twice.rotate(quarterTurn, 0, 1, 0, false);
    once.setRotation(2 * quarterTurn, 0, 1, 0, false);
    float a[16], b[16];
    twice.getRotationMatrix(a);
    once.getRotationMatrix(b);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(a[i], b[i], 1e-6f);
    }

    // About different axes the order shows: first about z, then about x.
    Object ordered("c");
    ordered.rotate(quarterTurn, 0, 0, 1, false);
    // In the opposite order the x turn would leave (1, 0, 0) alone and the z turn would take it to
    // (0, 1, 0), so the check below tells the two orders apart.
    ordered.rotate(quarterTurn, 1, 0, 0, false);
    float m[16];
    ordered.getRotationMatrix(m);
    // (1,0,0) -z-> (0,1,0) -x-> (0,0,1)
    expectNear(transform(m, Vector3D(1, 0, 0)), Vector3D(0, 0, 1));

    float copied[16];
    Object other("d");
    other.setRotationMatrix(m, false);
    other.getRotationMatrix(copied);
    for (int i = 0; i < 16; ++i)
    {
        // Exact, because the given matrix must be stored as it is; recomputing it from an angle
        // could change the last bits.
        EXPECT_EQ(copied[i], m[i]);
    }
}

TEST(Object, SettersAnnounceOnlyWhenAsked)
{
    for (bool emitSignal : {false, true})
    {
        Object object("o");
        QSignalSpy moved(&object, &Object::objectMoved);
        QSignalSpy renamed(&object, &Object::objectRenamed);
        QSignalSpy modified(&object, &Object::objectModified);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        object.setRotation(1, 0, 0, 1, emitSignal);
        object.rotate(1, 0, 0, 1, emitSignal);
        object.setRotationMatrix(identity, emitSignal);
        object.setPosition(1, 2, 3, emitSignal);
        object.setPosition(Vector3D(1, 2, 3), emitSignal);
        object.translate(1, 2, 3, emitSignal);
        object.translate(Vector3D(1, 2, 3), emitSignal);
        object.setScale(1, 2, 3, emitSignal);
        object.setScale(Vector3D(1, 2, 3), emitSignal);
        object.scale(1, 2, 3, emitSignal);
        object.scale(Vector3D(1, 2, 3), emitSignal);
        object.setName("p", emitSignal);
        // Three rotation calls, four for the position and four for the scale make 11. An overload
        // that forwards to another must therefore not signal twice.
        EXPECT_EQ(moved.count(), emitSignal ? 11 : 0);
        EXPECT_EQ(renamed.count(), emitSignal ? 1 : 0);
        EXPECT_EQ(modified.count(), 0);
        EXPECT_EQ(object.getName(), "p");
    }
}

TEST(Object, CollectionChangesBecomeObjectModified)
{
    Object object("o");
    QSignalSpy modified(&object, &Object::objectModified);
    object.getSurfelCollection()->addSurfel(true);
    object.getSurfelCollection()->addSurfel(false);
    // Only the first of the two surfels was added with a signal, and the object passes that one
    // on.
    EXPECT_EQ(modified.count(), 1);
}

TEST(Object, CopyFromASourceAlwaysAnnouncesTheCollectionCopy)
{
    Object source("Source");
    source.getSurfelCollection()->addSurfel(false)->setRadius(7);
    source.setPosition(1, 2, 3, false);
    source.setRotation(quarterTurn, 1, 0, 0, false);
    for (bool emitSignal : {false, true})
    {
        Object target("Target");
        QSignalSpy modified(&target, &Object::objectModified);
        target.copy(&source, emitSignal);
        // Copying the surfels signals once whatever the argument says; true adds one signal for
        // the object itself.
        EXPECT_EQ(modified.count(), emitSignal ? 2 : 1);
        EXPECT_EQ(target.getName(), "Source");
        EXPECT_EQ(target.getPosition(), Vector3D(1, 2, 3));
        EXPECT_EQ(target.getSurfelCollection()->getFirstSurfel()->getRadius(), 7);
        float a[16], b[16];
        target.getRotationMatrix(a);
        source.getRotationMatrix(b);
        // For a turn about x these elements hold the cosine and the sine, so a target left at the
        // identity, with 1 and 0, would not match.
        EXPECT_EQ(a[5], b[5]);
        EXPECT_EQ(a[6], b[6]);
    }
}

TEST(Object, StandaloneCopyHasItsOwnSurfelsAndMatrices)
{
    Object source("Source");
    source.getSurfelCollection()->setPropertyDescriptor(ElSurfel::PROPERTY_DESCRIPTOR);
    source.getSurfelCollection()->addSurfel(false);
    source.setScale(2, 2, 2, false);
    // The caller owns the returned object, hence the smart pointer.
    std::unique_ptr<Object> copy(source.copy());
    EXPECT_EQ(copy->getName(), "Source");
    EXPECT_EQ(copy->getScale(), Vector3D(2, 2, 2));
    EXPECT_EQ(copy->getSurfelCollection()->getPropertyDescriptor(), ElSurfel::PROPERTY_DESCRIPTOR);
    EXPECT_EQ(copy->getSurfelCollection()->getNofSurfels(), 1u);
    EXPECT_NE(copy->getSurfelCollection()->getFirstSurfel(),
              source.getSurfelCollection()->getFirstSurfel());
}

TEST(Object, SettingTheCollectionCopiesIntoTheCollectionsClass)
{
    SurfelCollection elliptical;
    elliptical.setPropertyDescriptor(ElSurfel::PROPERTY_DESCRIPTOR);
    SurfelInterface* e = elliptical.addSurfel(false);
    e->setPosition(Vector3D(4, 5, 6));
    e->setDiffuseColor(0xffabcdefu);
    // No radius is set on this surfel. The 3 read from the copy below is the length of this axis.
    e->setTangentAxisU(Vector3D(3, 0, 0));
    const QVector<SurfelInterface*> surfels = {e};

    Object object("o");
    // Two surfels that must be gone afterwards: the count below is 1, so the list replaces the
    // contents and does not add to them.
    object.getSurfelCollection()->addSurfel(false);
    object.getSurfelCollection()->addSurfel(false);
    for (bool emitSignal : {false, true})
    {
        QSignalSpy modified(&object, &Object::objectModified);
        object.setSurfelCollection(&surfels, emitSignal);
        EXPECT_EQ(modified.count(), emitSignal ? 1 : 0);
        SurfelCollection* collection = object.getSurfelCollection();
        ASSERT_EQ(collection->getNofSurfels(), 1u);
        SurfelInterface* s = collection->getFirstSurfel();
        // The values are carried over but the object keeps its own surfel class; the elliptical
        // class of the source does not come along.
        EXPECT_NE(dynamic_cast<BaseSurfel*>(s), nullptr);
        EXPECT_EQ(s->getPosition(), Vector3D(4, 5, 6));
        EXPECT_EQ(s->getDiffuseColor(), 0xffabcdefu);
        EXPECT_EQ(s->getRadius(), 3.0f);
    }
    EXPECT_EQ(elliptical.getNofSurfels(), 1u);
}
