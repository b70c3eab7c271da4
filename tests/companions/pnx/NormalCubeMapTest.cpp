/*
 * Checks that a normal encoded as a cube map cell decodes to a unit vector close to the original
 * direction, and that zero or undefined normals get a code of their own. Both tests take the code
 * width as their parameter and build a map from it, so they run once for 16 and once for 32. The
 * permitted error comes from the map's own cell count, which lets the same test fit both widths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "NormalCubeMap.h"

namespace
{

// Returns the angle in radians between two vectors of any nonzero length.
double angle(const double* a, const double* b)
{
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. A zero
    // vector makes the quotient NaN; std::max then returns its first argument, -1, and the result
    // is pi, so a decoded zero fails the bound.
    return std::acos(std::min(1.0, std::max(-1.0, dot / (la * lb))));
}

class CubeMap : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P(CubeMap, EveryDirectionComesBackWithinHalfACellDiagonal)
{
    const pnx::NormalCubeMap map(GetParam());
    // A cell spans 2/n of the face's tangent plane at unit distance; its centre is at most half
    // a diagonal away from any of its directions.
    const double bound = std::sqrt(2.0) / map.getCellsPerSide() * 1.0001;
    // The fixed seed repeats the same directions on every run with a given standard library. Three
    // independent Gaussian coordinates favour no direction, so the samples spread evenly over the
    // sphere.
    std::mt19937 random(7);
    std::normal_distribution<double> gauss;
    double largest = 0;
    for (int i = 0; i < 200000; ++i)
    {
        const double n[3] = {gauss(random), gauss(random), gauss(random)};
        double back[3];
        ASSERT_TRUE(map.decode(map.encode(n), back));
        EXPECT_NEAR(back[0] * back[0] + back[1] * back[1] + back[2] * back[2], 1.0, 1e-12);
        // Only the largest error is kept and checked after the loop, so a bad map gives one
        // failure instead of thousands.
        largest = std::max(largest, angle(n, back));
    }
    EXPECT_LE(largest, bound);
    // Axes, face edges and corners, and vectors of any length.
    const double special[][3] = {{1, 0, 0},    {-1, 0, 0},    {0, 1, 0},          {0, -1, 0},
                                 {0, 0, 1},    {0, 0, -1},    {1, 1, 0},          {1, -1, 1},
                                 {-1, -1, -1}, {1e-30, 0, 0}, {1e30, 2e30, -3e30}};
    // The lengths 1e-30 and 1e30 have squares that underflow or overflow a float but not a double.
    // On edges and corners two or three coordinates tie for the largest.
    for (const auto& n : special)
    {
        double back[3];
        ASSERT_TRUE(map.decode(map.encode(n), back));
        EXPECT_LE(angle(n, back), bound) << n[0] << " " << n[1] << " " << n[2];
    }
}

TEST_P(CubeMap, AZeroOrUndefinedNormalHasItsOwnCodeAndOtherCodesAreRefused)
{
    const pnx::NormalCubeMap map(GetParam());
    const double bad[][3] = {{0, 0, 0}, {NAN, 0, 1}, {INFINITY, 0, 0}, {-0.0, 0.0, -0.0}};
    for (const auto& n : bad)
    {
        EXPECT_EQ(map.encode(n), map.getZeroCode());
    }
    // Starts as ones, so the zeros expected below must have been written by decode.
    double back[3] = {1, 1, 1};
    ASSERT_TRUE(map.decode(map.getZeroCode(), back));
    EXPECT_EQ(back[0], 0.0);
    EXPECT_EQ(back[2], 0.0);
    const uint32_t cells = map.getCellsPerSide();
    // Cells take the codes 0 to 6n² - 1 for n cells per side. The first code after them is
    // refused, and so is the one just below the zero code.
    EXPECT_TRUE(map.decode(6 * cells * cells - 1, back));
    EXPECT_FALSE(map.decode(6 * cells * cells, back));
    EXPECT_FALSE(map.decode(map.getZeroCode() - 1, back));
}

// The parameter value also names the test instance, so a failure shows which width it belongs to.
INSTANTIATE_TEST_SUITE_P(Bits, CubeMap, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return info.param == 16 ? "Cube16" : "Cube32"; });
