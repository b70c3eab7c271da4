#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "LevelShapes.h"
#include "ParameterizationLevel.h"
#include "neighbourhood/NeighbourHood.h"

namespace
{

// A level over a point set, with its coordinate array.
struct Level
{
    explicit Level(const PlanePoints& points)
        : points(points), neighbourHood(this->points.positions.data(),
                                        static_cast<unsigned int>(this->points.positions.size())),
          coordinates(2 * this->points.positions.size(), 0.0f),
          level(&neighbourHood, this->points.normals.data(), coordinates.data())
    {
    }
    unsigned int m() const { return level.getNofPoints(); }

    PlanePoints points;
    NeighbourHood neighbourHood;
    std::vector<float> coordinates;
    ParameterizationLevel level;
};

struct Affine
{
    float u0, ux, uy, v0, vx, vy;
    float u(float x, float y) const { return u0 + ux * x + uy * y; }
    float v(float x, float y) const { return v0 + vx * x + vy * y; }
};

const Affine someMap{0.2f, 0.55f, 0.1f, 0.15f, -0.05f, 0.6f};

// The level's coordinates set to the map of every point's plane coordinates.
void setToMap(Level& level, const Affine& map)
{
    for (unsigned int i = 0; i < level.m(); ++i)
    {
        level.coordinates[i] = map.u(level.points.x[i], level.points.y[i]);
        level.coordinates[i + level.m()] = map.v(level.points.x[i], level.points.y[i]);
    }
}

// The largest distance of a solution from the map, over u and v.
float largestDeviation(const Level& level, const Affine& map)
{
    float deviation = 0.0f;
    for (unsigned int i = 0; i < level.m(); ++i)
    {
        deviation = std::max(deviation, std::fabs(level.coordinates[i] -
                                                  map.u(level.points.x[i], level.points.y[i])));
        deviation = std::max(deviation, std::fabs(level.coordinates[i + level.m()] -
                                                  map.v(level.points.x[i], level.points.y[i])));
    }
    return deviation;
}

// Three constraints of the map at corners of the plane's patch.
void pinThreeCorners(Level& level, const Affine& map, float size)
{
    const int pins[3] = {pointNear(level.points, 0, 0), pointNear(level.points, size, 0),
                         pointNear(level.points, 0, size)};
    float u[3], v[3];
    for (int c = 0; c < 3; ++c)
    {
        u[c] = map.u(level.points.x[pins[c]], level.points.y[pins[c]]);
        v[c] = map.v(level.points.x[pins[c]], level.points.y[pins[c]]);
    }
    level.level.addFittingConstraints(u, v, pins, 3);
}

} // namespace

TEST(ParameterizationLevel, AFittingConstraintEntersTheScaledRowForUAndV)
{
    Level level(planePoints(6, 6, 1.0f));
    SparseLeastSquares* solver = level.level.getSparseLeastSquares();
    const int p = 10;
    const int q = p + static_cast<int>(level.m());
    const float beforeU = solver->getNormalMatrixEntry(p, p);
    const float beforeV = solver->getNormalMatrixEntry(q, q);
    const float u = 0.5f, v = 0.5f;
    level.level.addFittingConstraints(&u, &v, &p, 1);
    // The row (1/1.5)·x_p = 0.5/1.5.
    const float a = 1.0f / 1.5f;
    const float b = 0.5f / 1.5f;
    EXPECT_FLOAT_EQ(solver->getNormalMatrixEntry(p, p), beforeU + a * a);
    EXPECT_FLOAT_EQ(solver->getNormalMatrixEntry(q, q), beforeV + a * a);
    EXPECT_FLOAT_EQ(solver->getRightHandSide(p), -(b * a));
    EXPECT_FLOAT_EQ(solver->getRightHandSide(q), -(b * a));
    EXPECT_EQ(level.level.getNofFittingConstraints(), 1);
}

TEST(ParameterizationLevel, RemovingTheFittingRowsRestoresTheSmoothnessPart)
{
    Level level(planePoints(8, 7, 0.3f, 0.2f));
    SparseLeastSquares* solver = level.level.getSparseLeastSquares();
    const std::vector<double> smooth = normalEquations(*solver);
    const float u[4] = {0.1f, 0.9f, -0.25f, 0.5f};
    const float v[4] = {0.3f, 0.3f, 1.5f, 0.75f};
    const int points[4] = {3, 17, 17, 40};
    // Entered twice: the second replaces the first.
    level.level.addFittingConstraints(u, v, points, 4);
    level.level.addFittingConstraints(u, v, points, 4);
    EXPECT_NE(normalEquations(*solver), smooth);
    level.level.removeFittingConstraints();
    level.level.removeFittingConstraints();
    const std::vector<double> restored = normalEquations(*solver);
    ASSERT_EQ(restored.size(), smooth.size());
    for (std::size_t i = 0; i < smooth.size(); ++i)
    {
        EXPECT_NEAR(restored[i], smooth[i], 1e-12 * std::max(1.0, std::fabs(smooth[i]))) << i;
    }
    // The copies stay.
    EXPECT_EQ(level.level.getNofFittingConstraints(), 4);
}

TEST(ParameterizationLevel, AConstraintOnAPointOutsideTheLevelIsLeftOut)
{
    Level level(planePoints(4, 4, 1.0f));
    const std::vector<double> smooth = normalEquations(*level.level.getSparseLeastSquares());
    const float u = 0.5f, v = 0.5f;
    for (int outside : {-1, 16})
    {
        level.level.addFittingConstraints(&u, &v, &outside, 1);
        EXPECT_EQ(level.level.getNofFittingConstraints(), 0);
    }
    EXPECT_EQ(normalEquations(*level.level.getSparseLeastSquares()), smooth);
}

TEST(ParameterizationLevel, BoundaryPointsAreFlaggedForTheDirectionsWithoutAFarSide)
{
    const int n = 12;
    Level level(planePoints(n, n, 1.0f));
    for (unsigned int i = 0; i < level.m(); ++i)
    {
        const float x = level.points.x[i], y = level.points.y[i];
        const bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
        // A point two rows in has its whole ring of neighbours and the points beyond them.
        const bool inner = x >= 2 && y >= 2 && x <= n - 3 && y <= n - 3;
        if (edge)
        {
            EXPECT_EQ(level.level.getFlags(i) & 2, 2) << x << "," << y;
        }
        if (inner)
        {
            EXPECT_EQ(level.level.getFlags(i), 0) << x << "," << y;
        }
    }
}

TEST(ParameterizationLevel, EverySmoothnessEquationHoldsForAffineFunctionsOnAPlane)
{
    // A regular grid, and scattered points, of a tilted plane off the origin.
    for (float jitter : {0.0f, 0.3f})
    {
        Level level(planePoints(15, 13, 0.1f, jitter));
        setToMap(level, someMap);
        // |A·f|² = fᵀ·N·f without fitting rows: every equation's own error, squared and summed;
        // compared with what the rows' terms add up to when their signs do not cancel.
        SparseLeastSquares* solver = level.level.getSparseLeastSquares();
        double error = 0.0, scale = 0.0;
        for (int row = 0; row < solver->getNofUnknowns(); ++row)
        {
            for (int e = 0; e < solver->getRowLength(row); ++e)
            {
                const double term =
                    solver->getRowValues(row)[e] * level.coordinates[solver->getRowColumns(row)[e]];
                error += level.coordinates[row] * term;
                scale += std::fabs(level.coordinates[row] * term);
            }
        }
        EXPECT_GT(scale, 1.0);
        // The rows and the coordinates are floats: their rounding, 2⁻²⁴ relative, leaves an
        // error far below 10⁻⁵ of the scale.
        EXPECT_LT(std::fabs(error), 1e-5 * scale) << "jitter " << jitter;
    }
}

TEST(ParameterizationLevel, ThreeConstraintsOfAnAffineMapGiveTheMapEverywhere)
{
    // 20 × 20 points on one unit of the plane; the map spreads them over about 0.6 of the
    // bitmap.
    Level level(planePoints(20, 20, 1.0f / 19.0f, 0.2f));
    pinThreeCorners(level, someMap, 1.0f);
    level.level.setTolerance(1e-8f);
    EXPECT_GT(level.level.solve(), 0);
    // The map satisfies every equation, so it is the exact solution. The equations' coefficients
    // are floats, good to 2⁻²⁴ relative; through the system's condition that leaves the solution
    // some 10⁻⁶ from the map (measured: 4.7·10⁻⁶ on these points).
    EXPECT_LT(largestDeviation(level, someMap), 2e-5f);
}

TEST(ParameterizationLevel, OnAGentlyCurvedPatchTheSolutionStaysCloseToTheProjection)
{
    // The patch rises by 0.01·(x² + y²), 0.02 at its far corner, with slopes up to 0.028: its
    // lengths exceed those of its projection by at most 0.028²/2 = 4·10⁻⁴ of themselves, so a
    // solution that follows the surface strays from the projection's map by at most that share
    // of the map's range of 0.6 (measured: 3.5·10⁻⁵).
    Level level(planePoints(20, 20, 1.0f / 19.0f, 0.2f, 0.01f));
    pinThreeCorners(level, someMap, 1.0f);
    level.level.setTolerance(1e-8f);
    level.level.solve();
    EXPECT_LT(largestDeviation(level, someMap), 2.5e-4f);
}

TEST(ParameterizationLevel, SolvingStopsAtTheToleranceRelativeToTheRightHandSide)
{
    Level level(planePoints(10, 10, 0.1f, 0.25f));
    pinThreeCorners(level, someMap, 0.9f);
    for (float tolerance : {1e-3f, 1e-5f})
    {
        std::fill(level.coordinates.begin(), level.coordinates.end(), 0.0f);
        level.level.setTolerance(tolerance);
        EXPECT_EQ(level.level.getTolerance(), tolerance);
        level.level.solve();
        SparseLeastSquares* solver = level.level.getSparseLeastSquares();
        double bb = 0.0;
        for (int k = 0; k < solver->getNofUnknowns(); ++k)
        {
            bb += static_cast<double>(solver->getRightHandSide(k)) * solver->getRightHandSide(k);
        }
        // The coordinates go back to floats after the solve.
        EXPECT_LT(std::sqrt(solver->getSquaredResidual(level.coordinates.data()) / bb),
                  tolerance * 1.01);
    }
}

TEST(ParameterizationLevel, WithoutConstraintsZeroIsKeptWithoutIterating)
{
    Level level(planePoints(10, 10, 0.1f));
    level.level.setTolerance(0.001f);
    EXPECT_EQ(level.level.solve(), 0);
    for (float value : level.coordinates)
    {
        ASSERT_EQ(value, 0.0f);
    }
}
