/*
 * Checks the matrix routines on flat float arrays with small products worked out by hand and with
 * round trips: a matrix times its inverse, or a rotation times its transpose, must give the
 * identity within a tolerance. The 4x4 arrays are column-major, with the translation in elements
 * 12 to 14, whereas the 3x3 product reads its arrays row by row. Singular input is reported
 * through the return value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MatrixFunctions.h"

namespace
{

void expectMatrixNear(const float* a, const float* b, int n, float tolerance = 1e-5f)
{
    for (int i = 0; i < n; ++i)
    {
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
    }
}

// A rotation, a non-uniform scale and a translation together.
void makeAffine(float* m)
{
    // The product applies its right factor first: a point is rotated, then scaled along the fixed
    // axes, then moved by (4, -5, 6), which is itself not scaled.
    float rotation[16], scale[16];
    MtrCreateRotation4x4fc(0.7f, 1, 2, 3, rotation);
    MtrUnity4x4f(scale);
    scale[0] = 2;
    scale[5] = 0.5f;
    scale[10] = 3;
    scale[12] = 4;
    scale[13] = -5;
    scale[14] = 6;
    MtrMult4x4f(scale, rotation, m);
}

} // namespace

TEST(MatrixFunctions, ProductsAreColumnMajorAndMayOverwriteAnArgument)
{
    float translation[16], scale[16], m[16];
    MtrUnity4x4f(translation);
    translation[12] = 1;
    MtrUnity4x4f(scale);
    scale[0] = 2;
    // translate after scale: x -> 2x + 1
    MtrMult4x4f(translation, scale, m);
    const float point[4] = {3, 0, 0, 1};
    float result[4];
    MtrMultVector4f(m, point, result);
    // x = 3 gives 2 * 3 + 1 = 7.
    EXPECT_FLOAT_EQ(result[0], 7);
    EXPECT_FLOAT_EQ(result[3], 1);
    // scale after translate: x -> 2(x + 1)
    MtrMult4x4f(scale, translation, scale);
    // scale was both a factor and the output of the product; x = 3 now gives 2 * (3 + 1) = 8.
    MtrMultVector4f(scale, point, result);
    EXPECT_FLOAT_EQ(result[0], 8);
}

TEST(MatrixFunctions, InverseUndoesAnAffineMatrixAndReportsSingularOnes)
{
    float m[16], inverse[16], product[16], identity[16];
    makeAffine(m);
    ASSERT_TRUE(MtrInverse4x4f(m, inverse));
    MtrMult4x4f(m, inverse, product);
    MtrUnity4x4f(identity);
    expectMatrixNear(product, identity, 16);
    MtrMult4x4f(inverse, m, product);
    expectMatrixNear(product, identity, 16);

    float singular[16];
    MtrUnity4x4f(singular);
    singular[5] = 0;
    EXPECT_FALSE(MtrInverse4x4f(singular, inverse));
    // A failed inversion leaves the identity in the output, replacing the inverse stored there
    // before.
    expectMatrixNear(inverse, identity, 16);
}

TEST(MatrixFunctions, RotationsTurnCounterClockwiseAboutTheirAxis)
{
    float r[16];
    // A quarter turn in radians. The axis has length 2, so it must be normalised for the turned
    // vector to keep length 1.
    MtrCreateRotation4x4fc(1.5707963f, 0, 0, 2, r);
    const Vector3D turned = MtrMultVector3D(r, Vector3D(1, 0, 0));
    EXPECT_NEAR(turned.x, 0, 1e-6f);
    EXPECT_NEAR(turned.y, 1, 1e-6f);
    float t[16], product[16], identity[16];
    MtrTranspose4x4f(r, t);
    MtrMult4x4f(r, t, product);
    MtrUnity4x4f(identity);
    expectMatrixNear(product, identity, 16);
    // An axis of length zero can't be normalised; the result is the identity.
    MtrCreateRotation4x4fc(1.0f, 0, 0, 0, r);
    expectMatrixNear(r, identity, 16);
    // MtrMultVector3D ignores the translation.
    float m[16];
    MtrUnity4x4f(m);
    m[12] = 5;
    EXPECT_EQ(MtrMultVector3D(m, Vector3D(1, 2, 3)), Vector3D(1, 2, 3));
}

TEST(MatrixFunctions, ThreeByThreeRowByRow)
{
    const float a[9] = {1, 2, 0, 0, 1, 0, 0, 0, 2};
    const float b[9] = {1, 0, 0, 3, 1, 0, 0, 0, 1};
    float product[9];
    MtrMult3x3fr(a, b, product);
    // The first element is row times column: 1 * 1 + 2 * 3 + 0 * 0 = 7. Reading the arrays as
    // column-major would give 1 there.
    const float expected[9] = {7, 2, 0, 3, 1, 0, 0, 0, 2};
    expectMatrixNear(product, expected, 9);

    float inverse[9], identityCheck[9];
    ASSERT_TRUE(MtrInverse3x3f(product, inverse));
    MtrMult3x3fr(product, inverse, identityCheck);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    expectMatrixNear(identityCheck, identity, 9);
    // The second row is twice the first, so the determinant is 0.
    const float singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
    EXPECT_FALSE(MtrInverse3x3f(singular, inverse));

    float transposed[9], scaled[9], copied[9];
    MtrTranspose3x3f(a, transposed);
    // Element 3 is row 1, column 0, and takes the 2 from row 0, column 1.
    EXPECT_EQ(transposed[3], 2);
    MtrMultScal3x3f(a, 0.5f, scaled);
    EXPECT_EQ(scaled[1], 1);
    MtrCopy3x3f(a, copied);
    expectMatrixNear(copied, a, 9, 0);
}
