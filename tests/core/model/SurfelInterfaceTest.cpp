/*
 * Checks the static lookups of SurfelInterface: property values to texts and back, the editable
 * properties, the selections and the number of brush components. No surfel is created, since these
 * answers depend only on the arguments. Properties are bits that can be combined, but the lookups
 * accept single ones, so a combination such as 3 gets the fallback answer.
 */
#include <gtest/gtest.h>

#include "model/SurfelInterface.h"

typedef SurfelInterface S;

TEST(SurfelProperties, TextsMapBackToTheirValuesExceptTangentAxesAndAllProperties)
{
    struct Case
    {
        int property;
        const char* text;
        // What the text is read back as. It differs from `property` where the way back is missing,
        // as for the tangent axes, and the result is then NO_PROPERTY.
        int readBack;
    };
    const Case cases[] = {
        {S::NO_PROPERTY, "No property", S::NO_PROPERTY},
        {S::POSITION, "Position", S::POSITION},
        {S::NORMAL, "Normal", S::NORMAL},
        {S::RADIUS, "Radius", S::RADIUS},
        {S::DIFFUSE_COLOR, "Diff.Color", S::DIFFUSE_COLOR},
        {S::SPECULAR_COLOR, "Spec.Color", S::SPECULAR_COLOR},
        {S::FLAGS, "Surfel flags", S::FLAGS},
        {S::AMBIENT_COEFFICIENT, "Ambient", S::AMBIENT_COEFFICIENT},
        {S::DIFFUSE_COEFFICIENT, "Diffuse", S::DIFFUSE_COEFFICIENT},
        {S::SPECULAR_COEFFICIENT, "Specular", S::SPECULAR_COEFFICIENT},
        {S::SHININESS, "Shininess", S::SHININESS},
        {S::TEXTURE_COORDINATE, "Texture coordinate", S::TEXTURE_COORDINATE},
        {S::TANGENT_AXES, "Tangent Axes", S::NO_PROPERTY},
        {S::ALL_PROPERTIES, "All properties", S::NO_PROPERTY},
        {3, "Not supported property", S::NO_PROPERTY},
        {4096, "Not supported property", S::NO_PROPERTY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(S::getUserReadableProperty(c.property), QString::fromLatin1(c.text));
        EXPECT_EQ(S::getSystemProperty(S::getUserReadableProperty(c.property)), c.readBack);
    }
}

// The lookup neither trims nor ignores case, and an empty text is no property either. The text is
// streamed into the failure message because the loop has no trace of its own.
TEST(SurfelProperties, SystemPropertyNeedsTheExactText)
{
    for (const char* text : {"position", "Position ", " Position", "", "DIFF.COLOR"})
    {
        EXPECT_EQ(S::getSystemProperty(QString::fromLatin1(text)), S::NO_PROPERTY) << text;
    }
}

// The descriptor is the union of the listed properties: 985 = 512 + 256 + 128 + 64 + 16 + 8 + 1,
// seven bits for seven texts. In the same way the selection flags 7 = 4 + 2 + 1 stand for three
// selections. Adding an editable property means changing the list, the sum and the count together.
TEST(SurfelProperties, EditablePropertiesComeInTheirListOrder)
{
    const QStringList expected = {"Diff.Color", "Position", "Spec.Color", "Ambient",
                                  "Diffuse",    "Specular", "Shininess"};
    EXPECT_EQ(S::getEditableProperties(), expected);
    EXPECT_EQ(S::getEditablePropertyDescriptor(), 985);
    EXPECT_EQ(S::getNumOfEditableProperties(), 7);
    EXPECT_EQ(S::getSelectionFlags(), 7);
    EXPECT_EQ(S::getNumOfSelections(), 3);
}

TEST(SurfelProperties, BrushComponentsPerProperty)
{
    // A value that is no single property, such as 3, has 0 components and not the sum of its
    // parts.
    const std::pair<int, int> cases[] = {
        {S::POSITION, 2},
        {S::TEXTURE_COORDINATE, 2},
        {S::NORMAL, 3},
        {S::DIFFUSE_COLOR, 3},
        {S::SPECULAR_COLOR, 3},
        {S::RADIUS, 1},
        {S::AMBIENT_COEFFICIENT, 1},
        {S::DIFFUSE_COEFFICIENT, 1},
        {S::SPECULAR_COEFFICIENT, 1},
        {S::SHININESS, 1},
        {S::FLAGS, 0},
        {S::TANGENT_AXES, 0},
        {S::NO_PROPERTY, 0},
        {S::ALL_PROPERTIES, 0},
        {3, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(S::getNumOfPropertyBrushComponents(c.first), c.second) << c.first;
    }
}
