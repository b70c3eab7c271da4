#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "HemisphereMapping.h"

namespace
{

const float s = std::sqrt(0.5f);

struct MappingCase
{
    const char* name;
    QPointF position;
    Vector3D direction;
};

void PrintTo(const MappingCase& mappingCase, std::ostream* stream)
{
    *stream << mappingCase.name;
}

// A 400 × 300 viewport: wider than high, so the hemisphere is an ellipse in pixels.
const MappingCase cases[] = {
    {"Centre", {200, 150}, {0, 0, -1}},
    {"LeftEdge", {0, 150}, {1, 0, 0}},
    {"RightEdge", {400, 150}, {-1, 0, 0}},
    {"TopEdge", {200, 0}, {0, -1, 0}},
    {"BottomEdge", {200, 300}, {0, 1, 0}},
    // Corners lie outside the inscribed circle and are pulled onto it, x mirrored.
    {"TopLeftCorner", {0, 0}, {s, -s, 0}},
    {"TopRightCorner", {400, 0}, {-s, -s, 0}},
    {"BottomLeftCorner", {0, 300}, {s, s, 0}},
    {"BottomRightCorner", {400, 300}, {-s, s, 0}},
    // Halfway to the right edge: on the sphere, leaning right.
    {"HalfwayRight", {300, 150}, {-0.5f, 0, -std::sqrt(0.75f)}},
    // Outside the circle but not in a corner: pulled onto the circle along its own line.
    {"RightEdgeHighUp", {400, 75}, {-2.0f / std::sqrt(5.0f), -1.0f / std::sqrt(5.0f), 0}},
};

} // namespace

class HemisphereMappingTest : public ::testing::TestWithParam<MappingCase>
{
};

TEST_P(HemisphereMappingTest, GivesTheUnitDirectionUnderTheMouse)
{
    const MappingCase& expected = GetParam();
    const Vector3D direction = hemisphereDirection(expected.position, QSize(400, 300));
    // Corners sit on the circle, where rounding may leave a hair of z.
    EXPECT_NEAR(direction.x, expected.direction.x, 1e-3f);
    EXPECT_NEAR(direction.y, expected.direction.y, 1e-3f);
    EXPECT_NEAR(direction.z, expected.direction.z, 1e-3f);
    EXPECT_NEAR(direction.getLength(), 1.0f, 1e-5f);
    EXPECT_LE(direction.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Lamp, HemisphereMappingTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<MappingCase>& info)
                         { return std::string(info.param.name); });

TEST(HemisphereMappingGuard, AnEmptyViewportShinesIntoTheScene)
{
    const Vector3D direction = hemisphereDirection(QPointF(0, 0), QSize(0, 0));
    EXPECT_FALSE(std::isnan(direction.x));
    EXPECT_EQ(direction, Vector3D(0, 0, -1));
}
