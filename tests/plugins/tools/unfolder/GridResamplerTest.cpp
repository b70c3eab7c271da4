/*
 * Checks how splats of one source surfel become new surfels: each splat adds Gaussian weight to
 * cells of an 11 x 11 grid, and generate() makes a surfel in the cells whose weight passes the
 * threshold of 0.3. The fixture puts an object with a single surfel into the scene singleton and
 * drops the scene after each test. Tests call clear() before the first splat and generate() after
 * the last, then read the weights and the new surfels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "GridResampler.h"
#include "Surfel1.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "resources/Brush.h"

namespace
{

// Coordinates from 0 to 1 span the gridSize - 1 = 10 steps between the first and the last cell, so
// 0.1 in u is one cell.
const int gridSize = 11;

// An active object with one surfel to splat, facing +z, radius 1, in a frame where one unit
// along t1 is one unit of u.
class GridResamplerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Object* object = new Object("patch");
        collection = object->getSurfelCollection();
        collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
        // The specular colour, flag, shininess of 7 and z of 2 are expected again in the generated
        // surfels, so a change here must be carried over to those checks.
        source = collection->addSurfel(Vector3D(5.0f, -3.0f, 2.0f), Vector3D(0, 0, 1), Vector3D(),
                                       Vector3D(), 1.0f, colour, 0xff102030u,
                                       SurfelInterface::SELECTION_2, 0.5f, 0.75f, 0.25f, 7.0f,
                                       {0.0f, 0.0f}, false);
        Scene::getInstance()->addObject(object, true, false);
    }
    void TearDown() override { Scene::destroyInstance(); }

    // A footprint of about `cells` cells across, isotropic unless stretched.
    void splat(GridResampler& resampler, float u, float v, float cells = 1.0f, float stretch = 1.0f)
    {
        // One unit along t1 moves u by cells / 10: with cells = 1.5 that is 0.15, or one and a
        // half cells. The zero off-diagonal terms keep the footprint's axes along u and v.
        float jacobian[4] = {cells / (gridSize - 1), 0.0f, 0.0f, stretch * cells / (gridSize - 1)};
        resampler.splat(source, u, v, jacobian, Vector3D(1, 0, 0), Vector3D(0, 1, 0));
    }
    static float total(const GridResampler& resampler)
    {
        float sum = 0.0f;
        for (int y = 0; y < gridSize; ++y)
        {
            for (int x = 0; x < gridSize; ++x)
            {
                sum += resampler.getCellWeight(x, y);
            }
        }
        return sum;
    }

    static constexpr QRgb colour = 0xff654dffu;
    SurfelCollection* collection = nullptr;
    SurfelInterface* source = nullptr;
};

} // namespace

TEST_F(GridResamplerTest, TheGaussianTableRunsFromAboutOneOverTwoPiToTheCutoff)
{
    GridResampler resampler(gridSize, gridSize, 0.3f);
    EXPECT_FLOAT_EQ(resampler.getGaussian(0), 0.15915494f);
    // The exponent -4.5 is -3²/2, so entry 1023 holds the Gaussian at three standard deviations,
    // about 0.0018 against 0.159 at the centre.
    EXPECT_FLOAT_EQ(resampler.getGaussian(1023),
                    static_cast<float>(std::exp(-4.5) * 0.15915493866300567));
}

TEST_F(GridResamplerTest, ASplatCentresOnTheCellOfItsCoordinates)
{
    struct Case
    {
        float u, v;
        int x, y;
    };
    // The cell is the coordinate times 10: u = 0.5 gives column 5 and v = 0.2 gives row 2. The
    // corners show that 1.0 lands in the last cell, index 10, and not one beyond it.
    const Case cases[] = {{0.0f, 0.0f, 0, 0},
                          {1.0f, 1.0f, gridSize - 1, gridSize - 1},
                          {0.5f, 0.2f, 5, 2},
                          {0.0f, 1.0f, 0, gridSize - 1}};
    for (const Case& c : cases)
    {
        GridResampler resampler(gridSize, gridSize, 0.3f);
        resampler.clear();
        splat(resampler, c.u, c.v);
        const float centre = resampler.getCellWeight(c.x, c.y);
        // One splat alone gives its cell at most G[0], below the default threshold.
        EXPECT_GT(centre, 0.0f) << c.u << ", " << c.v;
        EXPECT_LE(centre, resampler.getGaussian(0));
        EXPECT_LT(centre, 0.3f);
        for (int y = 0; y < gridSize; ++y)
        {
            for (int x = 0; x < gridSize; ++x)
            {
                EXPECT_LE(resampler.getCellWeight(x, y), centre) << x << ", " << y;
            }
        }
        EXPECT_EQ(resampler.getCell(c.x, c.y).sourceSurfel, source);
    }
}

// The derivative does not say where such a surfel goes: it adds to no cell.
TEST_F(GridResamplerTest, DegenerateOrStretchedFootprintsAddNothing)
{
    struct Case
    {
        const char* what;
        float jacobian[4];
    };
    const Case cases[] = {
        {"no derivative", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"a line", {0.1f, 0.1f, 0.1f, 0.1f}},
        {"stretched 30:1 in the conic", {0.3f, 0.0f, 0.0f, 0.3f / 6.0f}},
        {"not a number", {NAN, 0.0f, 0.0f, 0.1f}},
        {"infinite", {INFINITY, 0.0f, 0.0f, 0.1f}},
    };
    for (const Case& c : cases)
    {
        GridResampler resampler(gridSize, gridSize, 0.3f);
        resampler.clear();
        float jacobian[4] = {c.jacobian[0], c.jacobian[1], c.jacobian[2], c.jacobian[3]};
        resampler.splat(source, 0.5f, 0.5f, jacobian, Vector3D(1, 0, 0), Vector3D(0, 1, 0));
        // A NaN that reached a weight would make the sum NaN, which compares unequal to zero, so
        // this fails for it too.
        EXPECT_EQ(total(resampler), 0.0f) << c.what;
    }
    // Within 20:1 it counts.
    GridResampler resampler(gridSize, gridSize, 0.3f);
    resampler.clear();
    // The axes differ by 4:1 and the conic is quadratic in them, so its ratio is 16:1, below the
    // limit of 20:1.
    splat(resampler, 0.5f, 0.5f, 1.0f, 4.0f);
    EXPECT_GT(total(resampler), 0.0f);
}

// Many splats of one surfel make new surfels of its colour exactly: the mean is rounded, where
// truncating would often lose a level.
TEST_F(GridResamplerTest, NewSurfelsTakeTheRoundedMeanColourAndTheSourcesOtherValues)
{
    GridResampler resampler(gridSize, gridSize, 0.3f);
    resampler.clear();
    // The remainders by 7 and 5 give 35 different centres, all within one cell's width of each
    // other, so the footprints overlap and their weights add up past 0.3, which one splat cannot
    // reach.
    for (int i = 0; i < 40; ++i)
    {
        splat(resampler, 0.3f + 0.01f * (i % 7), 0.4f + 0.013f * (i % 5), 1.5f);
    }
    Brush brush("plain", QSize(gridSize, gridSize));
    const int before = static_cast<int>(collection->getNofSurfels());
    ASSERT_TRUE(resampler.generate(&brush, 10.0f));
    ASSERT_GT(resampler.getNofGeneratedSurfels(), 0);
    EXPECT_EQ(static_cast<int>(collection->getNofSurfels()),
              before + resampler.getNofGeneratedSurfels());
    int checked = 0;
    for (int y = 0; y < gridSize; ++y)
    {
        for (int x = 0; x < gridSize; ++x)
        {
            SurfelInterface* s = resampler.getGrid()[x + y * gridSize];
            // The grid is stored row by row. The comparison is strict: a cell at exactly the
            // threshold gets no surfel.
            EXPECT_EQ(s != nullptr, resampler.getCellWeight(x, y) > 0.3f) << x << ", " << y;
            if (s == nullptr)
            {
                continue;
            }
            ++checked;
            EXPECT_EQ(s->getDiffuseColor(), colour) << x << ", " << y;
            EXPECT_EQ(s->getSpecularColor(), 0xff102030u);
            EXPECT_EQ(s->getFlags(), SurfelInterface::SELECTION_2);
            EXPECT_FLOAT_EQ(s->getShininess(), 7.0f);
            EXPECT_FLOAT_EQ(s->getPosition().z, 2.0f);
            EXPECT_NEAR(s->getNormal().z, 1.0f, 1e-6f);
        }
    }
    EXPECT_EQ(checked, resampler.getNofGeneratedSurfels());
}

TEST_F(GridResamplerTest, NothingAboveTheThresholdMakesNoSurfel)
{
    GridResampler resampler(gridSize, gridSize, 0.3f);
    resampler.clear();
    splat(resampler, 0.5f, 0.5f);
    Brush brush("plain", QSize(gridSize, gridSize));
    const int before = static_cast<int>(collection->getNofSurfels());
    // The single splat peaks at G[0] or less, about 0.159 and short of 0.3, so generate() must
    // return false and leave the collection alone.
    EXPECT_FALSE(resampler.generate(&brush, 10.0f));
    EXPECT_EQ(static_cast<int>(collection->getNofSurfels()), before);
}

// The relief is measured in cells of the grid: the same brush raises a grid over a patch of any
// size by the same share of it.
TEST_F(GridResamplerTest, TheSculptScaleCountsCellsOfTheGrid)
{
    QImage white(gridSize, gridSize, QImage::Format_RGB32);
    white.fill(Qt::white);
    Brush brush("raise", QSize(gridSize, gridSize));
    brush.setChannel(SurfelInterface::POSITION, 1.0f, &white);
    for (float cells : {1.5f, 3.0f})
    {
        SCOPED_TRACE(cells);
        GridResampler resampler(gridSize, gridSize, 0.3f);
        resampler.clear();
        for (int i = 0; i < 40; ++i)
        {
            splat(resampler, 0.3f + 0.01f * (i % 7), 0.4f + 0.013f * (i % 5), cells);
        }
        ASSERT_TRUE(resampler.generate(&brush, 10.0f));
        // One unit of the surface is `cells` cells.
        const float cellSize = 1.0f / cells;
        for (SurfelInterface* s : resampler.getGrid())
        {
            if (s != nullptr)
            {
                // With 1.5 cells to the unit a cell measures 0.667 and the lift is 6.67; with 3
                // cells they are 0.333 and 3.33. The 2 taken off is the source surfel's z.
                EXPECT_NEAR(s->getPosition().z - 2.0f, 10.0f * cellSize, 1e-4f);
            }
        }
    }
}
