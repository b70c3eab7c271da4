/*
 * Checks what the surfel classes store, what they report for properties they don't carry, and how
 * flags and tangent axes behave. A collection's property descriptor selects the class of the
 * surfels it makes, and the tests then use them through the common interface. The collections own
 * those surfels; only a clone made with copy() is destroyed by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BaseSurfel.h"
#include "ElSurfel.h"
#include "Surfel1.h"
#include "model/SurfelCollection.h"

// Surfels are made and freed only through collections.
class SurfelClasses : public ::testing::Test
{
protected:
    // The descriptor has to be set before the surfel is added, as it decides the class. The surfel
    // belongs to the fixture's collection and must not be used beyond the test.
    SurfelInterface* make(int descriptor)
    {
        collection.setPropertyDescriptor(descriptor);
        return collection.addSurfel(false);
    }
    SurfelCollection collection;
};

TEST_F(SurfelClasses, DescriptorsAreTheBitSetsOfWhatEachClassCarries)
{
    typedef SurfelInterface S;
    EXPECT_EQ(BaseSurfel::PROPERTY_DESCRIPTOR, S::POSITION | S::NORMAL | S::RADIUS |
                                                   S::DIFFUSE_COLOR | S::SPECULAR_COLOR | S::FLAGS);
    EXPECT_EQ(ElSurfel::PROPERTY_DESCRIPTOR,
              S::POSITION | S::NORMAL | S::TANGENT_AXES | S::DIFFUSE_COLOR | S::FLAGS);
    EXPECT_EQ(Surfel1::PROPERTY_DESCRIPTOR,
              BaseSurfel::PROPERTY_DESCRIPTOR | S::AMBIENT_COEFFICIENT | S::DIFFUSE_COEFFICIENT |
                  S::SPECULAR_COEFFICIENT | S::SHININESS | S::TEXTURE_COORDINATE);
    EXPECT_EQ(Surfel1::defaultTextureCoordinate.u, 0.0f);
    EXPECT_EQ(Surfel1::defaultTextureCoordinate.v, 0.0f);
}

TEST_F(SurfelClasses, CopyFromAnotherClassTakesOnlyWhatTheClassCarries)
{
    // A second collection, since one collection has a single descriptor and the two surfels need
    // different classes.
    SurfelCollection source;
    source.setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    SurfelInterface* rich = source.addSurfel(false);
    rich->setPosition(Vector3D(1, 2, 3));
    rich->setNormal(Vector3D(0, 1, 0));
    rich->setRadius(2.5f);
    rich->setDiffuseColor(0xff102030u);
    rich->setSpecularColor(0xff405060u);
    rich->setFlags(SurfelInterface::SELECTION_2 | SurfelInterface::SELECTED);
    rich->setAmbientCoefficient(0.1f);
    rich->setShininess(0.9f);
    rich->setTextureCoordinate({0.25f, 0.75f});

    SurfelInterface* base = make(BaseSurfel::PROPERTY_DESCRIPTOR);
    base->copy(rich);
    EXPECT_EQ(base->getPosition(), Vector3D(1, 2, 3));
    EXPECT_EQ(base->getNormal(), Vector3D(0, 1, 0));
    EXPECT_EQ(base->getRadius(), 2.5f);
    EXPECT_EQ(base->getDiffuseColor(), 0xff102030u);
    EXPECT_EQ(base->getSpecularColor(), 0xff405060u);
    EXPECT_EQ(base->getFlags(), SurfelInterface::SELECTION_2 | SurfelInterface::SELECTED);
    // Not carried: the class reports its defaults and ignores setters.
    EXPECT_EQ(base->getAmbientCoefficient(), 0.5f);
    base->setShininess(0.1f);
    EXPECT_EQ(base->getShininess(), 0.75f);
    EXPECT_EQ(base->getTextureCoordinate().u, 0.0f);

    // Unlike copy(rich), which fills an existing surfel, copy() without an argument makes a new
    // one of the same class, so the properties that the base class lacks survive.
    SurfelInterface* clone = rich->copy();
    EXPECT_EQ(clone->getTextureCoordinate().v, 0.75f);
    EXPECT_EQ(clone->getAmbientCoefficient(), 0.1f);
    EXPECT_EQ(clone->getFlags(), rich->getFlags());
    // The clone was not added through a collection here, so the test frees it itself.
    clone->destroy();
}

TEST_F(SurfelClasses, FlagsAreSetAndClearedBitByBit)
{
    SurfelInterface* s = make(BaseSurfel::PROPERTY_DESCRIPTOR);
    EXPECT_FALSE(s->isSelected());
    s->setFlagOn(SurfelInterface::SELECTION_3 | SurfelInterface::SELECTED, true);
    EXPECT_TRUE(s->isSelected());
    EXPECT_TRUE(s->testFlag(SurfelInterface::SELECTED));
    // isSelected() goes by the SELECTION bits and not by SELECTED: with SELECTION_3 cleared it is
    // false, although SELECTED is still set.
    s->setFlagOn(SurfelInterface::SELECTION_3, false);
    EXPECT_FALSE(s->isSelected());
    EXPECT_EQ(s->getFlags(), static_cast<int>(SurfelInterface::SELECTED));
    s->setFlagOn(SurfelInterface::MARKED, true);
    EXPECT_FALSE(s->isSelected());
}

TEST_F(SurfelClasses, RoundSurfelsReportTangentAxesOfTheirRadiusPerpendicularToTheNormal)
{
    // The last normal has a length of about 1.73, so the axes must get their length from the
    // radius alone and not scale with the normal. The others include two along coordinate axes,
    // where a fixed helper vector could turn out parallel to the normal.
    const Vector3D normals[] = {{0, 0, 1}, {1, 0, 0}, {0.6f, 0.8f, 0}, {-1, -1, 1}};
    SurfelInterface* s = make(BaseSurfel::PROPERTY_DESCRIPTOR);
    s->setRadius(3.0f);
    for (const Vector3D& n : normals)
    {
        s->setNormal(n);
        const Vector3D u = s->getTangentAxisU();
        const Vector3D v = s->getTangentAxisV();
        EXPECT_NEAR(u.getLength(), 3.0f, 1e-5f);
        EXPECT_NEAR(v.getLength(), 3.0f, 1e-5f);
        EXPECT_NEAR(Vector3D::dotProduct(u, n), 0.0f, 1e-5f);
        EXPECT_NEAR(Vector3D::dotProduct(v, n), 0.0f, 1e-5f);
        // With the two checks above, this makes u, v and the normal mutually perpendicular.
        EXPECT_NEAR(Vector3D::dotProduct(u, v), 0.0f, 1e-5f);
    }
}

TEST_F(SurfelClasses, EllipticalSurfelsReportTheirLongerAxisAsRadius)
{
    SurfelInterface* s = make(ElSurfel::PROPERTY_DESCRIPTOR);
    // The axes are 2 and 0.5 long, so the radius reported is 2, and the U axis reads back
    // unchanged.
    s->setTangentAxisU(Vector3D(2, 0, 0));
    s->setTangentAxisV(Vector3D(0, 0.5f, 0));
    EXPECT_FLOAT_EQ(s->getRadius(), 2.0f);
    EXPECT_EQ(s->getTangentAxisU(), Vector3D(2, 0, 0));
}
