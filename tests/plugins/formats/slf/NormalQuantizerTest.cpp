/*
 * Tests how NormalQuantizer turns directions into cell numbers and back. The sphere is cut into
 * bands of theta, four quadrants of phi per band and triangles within a quadrant, and cells are
 * numbered in that order from the +z pole to the -z pole. The table tests start from cell numbers
 * and look at the normals, the parametrised and index tests start from a direction, and a round
 * trip over whole tables ties both together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "NormalQuantizer.h"

namespace
{

const float pi = 3.14159265f;

// Theta is measured from the +z axis and phi from +x towards +y, both in radians; the result has
// length 1.
Vector3D fromAngles(float theta, float phi)
{
    return Vector3D(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                    std::cos(theta));
}

struct IndexCase
{
    int level;
    float theta; // in units of pi
    float phi;   // radians
    int index;
};

class QuantizedIndex : public ::testing::TestWithParam<IndexCase>
{
};

} // namespace

TEST(NormalQuantizerTable, HoldsEightTimesFourToTheLevelCells)
{
    for (int level = 0; level <= 6; ++level)
    {
        // Level 0 has 8 cells and each further level four times as many: 8, 32, 128, up to 32768
        // at level 6.
        EXPECT_EQ(NormalQuantizer(level).getNofCells(), 8 << (2 * level)) << "level " << level;
    }
    EXPECT_EQ(NormalQuantizer(6).getNofCells(), 32768);
}

TEST(NormalQuantizerTable, AcceptsOnlyReasonableLevels)
{
    EXPECT_FALSE(NormalQuantizer::isValidLevel(-1));
    EXPECT_TRUE(NormalQuantizer::isValidLevel(0));
    EXPECT_TRUE(NormalQuantizer::isValidLevel(6));
    EXPECT_TRUE(NormalQuantizer::isValidLevel(NormalQuantizer::MAX_LEVEL));
    EXPECT_FALSE(NormalQuantizer::isValidLevel(NormalQuantizer::MAX_LEVEL + 1));
}

TEST(NormalQuantizerTable, EveryCellNormalFallsIntoItsOwnCell)
{
    for (int level = 0; level <= 6; ++level)
    {
        const NormalQuantizer quantizer(level);
        for (int index = 0; index < quantizer.getNofCells(); ++index)
        {
            ASSERT_EQ(quantizer.getIndex(quantizer.getNormal(index)), index) << "level " << level;
        }
    }
}

TEST(NormalQuantizerTable, CellNormalsAreUnitVectors)
{
    const NormalQuantizer quantizer(6);
    for (int index = 0; index < quantizer.getNofCells(); index += 97)
    {
        EXPECT_NEAR(quantizer.getNormal(index).getLength(), 1.0f, 1e-5f);
    }
}

TEST(NormalQuantizerTable, TheFirstCellNormalIsTheCentreOfItsTriangle)
{
    // Band 0, quadrant 0: vertices (0, pi/4), (h, 0), (h, pi/2) in (theta, phi).
    const float h = pi / 128.0f;
    // The centre is the mean of the three corners: theta (0 + h + h) / 3 and phi (pi/4 + 0 + pi/2)
    // / 3 = pi/4.
    const Vector3D expected = fromAngles(2.0f * h / 3.0f, pi / 4.0f);
    const Vector3D normal = NormalQuantizer(6).getNormal(0);
    EXPECT_NEAR(normal.x, expected.x, 1e-6f);
    EXPECT_NEAR(normal.y, expected.y, 1e-6f);
    EXPECT_NEAR(normal.z, expected.z, 1e-6f);
}

TEST(NormalQuantizerTable, LowerCellsMirrorTheUpperOnes)
{
    const NormalQuantizer quantizer(2);
    // Band 0 holds cells 0-3; the last band (the mirror of band 0) the last four.
    for (int q = 0; q < 4; ++q)
    {
        const Vector3D upper = quantizer.getNormal(q);
        // Level 2 has 128 cells, so cell 0 is compared with 124 and cell 3 with 127: the quadrant
        // order is the same in both hemispheres.
        const Vector3D lower = quantizer.getNormal(quantizer.getNofCells() - 4 + q);
        EXPECT_NEAR(lower.x, upper.x, 1e-6f);
        EXPECT_NEAR(lower.y, upper.y, 1e-6f);
        EXPECT_NEAR(lower.z, -upper.z, 1e-6f);
    }
}

TEST_P(QuantizedIndex, FollowsTheBandsQuadrantsAndTriangles)
{
    const IndexCase c = GetParam();
    EXPECT_EQ(NormalQuantizer(c.level).getIndex(fromAngles(c.theta * pi, c.phi)), c.index);
}

// Level 1 has four bands, each pi/4 high, with 4, 12, 12 and 4 cells, starting at 0, 4, 16 and 28.
// The last case has theta 0.9 pi, so band 3, and phi 3.5, which lies between pi and 1.5 pi, so
// quadrant 2: 28 + 2 = 30.
INSTANTIATE_TEST_SUITE_P(
    Cells, QuantizedIndex,
    ::testing::Values(
        // Level 0: one band per hemisphere, one cell per quadrant.
        IndexCase{0, 0.25f, 0.3f, 0}, IndexCase{0, 0.25f, 2.0f, 1}, IndexCase{0, 0.25f, 3.5f, 2},
        IndexCase{0, 0.25f, 5.0f, 3}, IndexCase{0, 0.75f, 0.3f, 4}, IndexCase{0, 0.75f, 5.0f, 7},
        // Level 1, band 1 (cells 4-15): down cell 0, up cell 1, down cell 2 of quadrant 0.
        IndexCase{1, 0.3f, 0.1f, 4}, IndexCase{1, 0.3f, 0.7f, 5}, IndexCase{1, 0.3f, 1.0f, 5},
        IndexCase{1, 0.45f, 1.0f, 6},
        // Quadrant 1 of band 1 starts three cells later.
        IndexCase{1, 0.3f, 1.6708f, 7},
        // Band 2 mirrors band 1 and starts at 16.
        IndexCase{1, 0.7f, 0.1f, 16}, IndexCase{1, 0.55f, 1.0f, 18},
        // Band 3 mirrors band 0.
        IndexCase{1, 0.9f, 3.5f, 30}),
    [](const ::testing::TestParamInfo<IndexCase>& info)
    {
        // The running number keeps the names unique, as two cases expect cell 5 of level 1.
        return "Level" + std::to_string(info.param.level) + "Cell" +
               std::to_string(info.param.index) + "Case" + std::to_string(info.index);
    });

TEST(NormalQuantizerIndex, ThePolesMapToTheFirstAndLastBand)
{
    const NormalQuantizer quantizer(6);
    EXPECT_EQ(quantizer.getIndex(Vector3D(0, 0, 1)), 0);
    EXPECT_EQ(quantizer.getIndex(Vector3D(0, 0, 5)), 0);
    const int last = quantizer.getIndex(Vector3D(0, 0, -1));
    // Phi has no meaning at the pole, so any of the last band's four cells will do.
    EXPECT_GE(last, quantizer.getNofCells() - 4);
    EXPECT_LT(last, quantizer.getNofCells());
}

TEST(NormalQuantizerIndex, DoesNotDependOnTheLength)
{
    const NormalQuantizer quantizer(6);
    const Vector3D normal(0.3f, -0.5f, 0.2f);
    EXPECT_EQ(quantizer.getIndex(normal), quantizer.getIndex(normal * 7.0f));
}

TEST(NormalQuantizerIndex, StaysInTheTableForDegenerateNormals)
{
    const NormalQuantizer quantizer(6);
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // The zero vector has no direction, NaN and infinity spread through arithmetic, and a tiny
    // negative y gives an angle just below zero, which rounds to a full turn in float when 2 pi is
    // added and would then lie one past the last quadrant.
    const Vector3D cases[] = {Vector3D(0, 0, 0),
                              Vector3D(nan, 0, 1),
                              Vector3D(inf, 0, 0),
                              Vector3D(1, -1e-30f, 0),
                              Vector3D(0.5f, -1e-10f, 0.2f),
                              Vector3D(1, 0, 0),
                              Vector3D(0, 1, 0),
                              Vector3D(-1, 0, 0),
                              Vector3D(0, -1, 0),
                              Vector3D(1e-20f, 1e-20f, -1)};
    for (const Vector3D& normal : cases)
    {
        EXPECT_TRUE(quantizer.isValidIndex(quantizer.getIndex(normal)))
            << normal.x << " " << normal.y << " " << normal.z;
    }
}
