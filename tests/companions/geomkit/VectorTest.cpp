/*
 * Checks vector arithmetic, products, normalization and polar conversion, and the
 * matrix-times-point product, against small results that can be worked out by hand. Each test
 * builds its own values and shares no state, so they can run in any order. The polar test goes
 * there and back through both conversions and compares within tolerances, since trigonometry
 * rounds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Matrix.h"
#include "Vector3D.h"

// The inputs and results here are exactly representable as floats, so rounding plays no part in
// these comparisons.
TEST(Vector3D, ArithmeticReturnsNewVectorsAndCompoundOperatorsChangeTheLeftOne)
{
    const Vector3D a(1, 2, 3);
    const Vector3D b(4, 5, 6);
    EXPECT_EQ(a + b, Vector3D(5, 7, 9));
    EXPECT_EQ(b - a, Vector3D(3, 3, 3));
    EXPECT_EQ(-a, Vector3D(-1, -2, -3));
    EXPECT_EQ(a * 2.0f, Vector3D(2, 4, 6));
    EXPECT_EQ(b / 2.0f, Vector3D(2, 2.5f, 3));
    Vector3D c = a;
    c += b;
    EXPECT_EQ(c, Vector3D(5, 7, 9));
    c -= b;
    EXPECT_EQ(c, a);
}

TEST(Vector3D, CrossProductIsRightHanded)
{
    EXPECT_EQ(Vector3D::crossProduct(Vector3D(1, 0, 0), Vector3D(0, 1, 0)), Vector3D(0, 0, 1));
    EXPECT_EQ(Vector3D::crossProduct(Vector3D(0, 1, 0), Vector3D(0, 0, 1)), Vector3D(1, 0, 0));
    // 1*4 + 2*(-5) + 3*6 = 12; the negative term shows that signs survive the sum.
    EXPECT_FLOAT_EQ(Vector3D::dotProduct(Vector3D(1, 2, 3), Vector3D(4, -5, 6)), 12.0f);
}

TEST(Vector3D, NormalizingKeepsTheZeroVector)
{
    Vector3D zero;
    zero.normalize();
    EXPECT_EQ(zero, Vector3D(0, 0, 0));
    EXPECT_FLOAT_EQ(Vector3D(0, 3, 4).normalized().y, 0.6f);
}

TEST(Vector3D, PolarConversionIsInvertibleAndSmallAngleStepsStayClose)
{
    // Two samples lie on the z axis, one on each side, and the others mix signs and lengths from 1
    // to 13.
    const Vector3D samples[] = {{1, 0, 0}, {0, 0, 1}, {0, 0, -2}, {-0.3f, 0.4f, 0.5f}, {3, -4, 12}};
    for (const Vector3D& v : samples)
    {
        Vector3D polar = Vector3D::cartesianToPolar(v);
        EXPECT_NEAR(polar.x, v.getLength(), 1e-5f);
        const Vector3D back = Vector3D::polarToCartesian(polar);
        EXPECT_NEAR(back.x, v.x, 1e-5f);
        EXPECT_NEAR(back.y, v.y, 1e-5f);
        EXPECT_NEAR(back.z, v.z, 1e-5f);
        // Callers nudge one angle by 0.01 and expect a nearby direction of the same length.
        polar.y += 0.01f;
        const Vector3D nudged = Vector3D::polarToCartesian(polar);
        EXPECT_NEAR(nudged.getLength(), v.getLength(), 1e-4f);
        // Turning a vector of length L by 0.01 radians moves its tip by at most about 0.01 L, so
        // 0.011 leaves a tenth for rounding.
        EXPECT_LT((nudged - v).getLength(), 0.011f * v.getLength());
    }
}

TEST(Matrix, TransformPointMultipliesRowByRow)
{
    Matrix m;
    const float values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 9; ++i)
    {
        m.elements[i] = values[i];
    }
    // Each row gives -2, for example 4*1 + 5*0 + 6*(-1). Multiplying by columns would give 1 - 7 =
    // -6, so a transposed layout fails here.
    EXPECT_EQ(m.transformPoint(Vector3D(1, 0, -1)), Vector3D(-2, -2, -2));
    EXPECT_EQ(Matrix().transformPoint(Vector3D(3, 4, 5)), Vector3D(3, 4, 5));
}
