#include <gtest/gtest.h>

#include "MyMathTools.h"
#include "TrackBall.h"
#include "Version.h"

TEST(TrackBall, DraggingRightTurnsAboutTheUpAxisAndDraggingDownAboutX)
{
    float angle, x, y, z;
    ASSERT_TRUE(TrackBall::calculateRotationMatrix(0, 0, 0.5f, 0, &angle, &x, &y, &z));
    EXPECT_GT(angle, 0);
    EXPECT_LT(angle, 90);
    EXPECT_NEAR(y, 1, 1e-5f);
    EXPECT_NEAR(x, 0, 1e-5f);

    // y grows downwards on the screen: dragging down turns the front toward -y.
    ASSERT_TRUE(TrackBall::calculateRotationMatrix(0, 0, 0, 0.5f, &angle, &x, &y, &z));
    EXPECT_NEAR(x, 1, 1e-5f);

    // Outside the sphere the hyperbolic sheet still gives a rotation.
    EXPECT_TRUE(TrackBall::calculateRotationMatrix(0.9f, 0.9f, 1.0f, 0.9f, &angle, &x, &y, &z));
    EXPECT_GT(angle, 0);
}

TEST(TrackBall, NoMoveNoRotation)
{
    float angle = -1, x, y, z;
    EXPECT_FALSE(TrackBall::calculateRotationMatrix(0.3f, -0.2f, 0.3f, -0.2f, &angle, &x, &y, &z));
}

TEST(MyMathTools, SquaredDistances)
{
    EXPECT_FLOAT_EQ(MyMathTools::squaredEuklideanDistance2D(Vector2D(1, 1), Vector2D(4, 5)), 25);
    EXPECT_FLOAT_EQ(MyMathTools::squaredEuklideanDistance3D(Vector3D(1, 2, 3), Vector3D(2, 4, 6)),
                    14);
    EXPECT_FALSE(Version::toString().isEmpty());
}
