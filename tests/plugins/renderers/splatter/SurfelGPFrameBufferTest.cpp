/*
 * Renders scenes of a few surfels into a small square picture and reads the frame buffer back
 * pixel by pixel; some tests fill the buffer through its setters instead. The attributes have to
 * be set before rendering, since they choose what is recorded besides the basic pixel data: surfel
 * lists per pixel, splat information or one surfel per pixel. Lists and splat information build up
 * during a frame and are dropped when a new frame starts or a valid buffer is invalidated.
 * Expected values come from the projection, from surfels rendered alone or from the numbers passed
 * in.
 */
#include <gtest/gtest.h>

#include <QList>
#include <algorithm>
#include <cmath>
#include <memory>

#include "SplatRig.h"
#include "model/Scene.h"

namespace
{

const int n = SplatRig::size;

// Copies only the first count entries, because the stored list is allocated in blocks and may be
// longer. A pixel without a list reports a count of 0, so the null pointer is not followed.
QVector<SurfelInterface*> visibleSurfels(const SurfelGPFrameBuffer& frameBuffer, int x, int y)
{
    const QVector<SurfelInterface*>* list = nullptr;
    unsigned int count = 0;
    frameBuffer.getVisibleSurfels(x, y, &list, &count);
    QVector<SurfelInterface*> result;
    for (unsigned int i = 0; i < count; ++i)
    {
        result.append(list->at(i));
    }
    return result;
}

// x of a surfel at depth z whose centre falls on image column u (continuous).
float objectX(float u, float z)
{
    // Inverts the projection u = (x / z + tan 15°) * pixelsPerUnit. Column 0 gives x = -0.268 * z,
    // which is -26.8 at depth 100.
    return (u / SplatRig::pixelsPerUnit() - std::tan(15.0f * 3.14159265f / 180.0f)) * z;
}

const int lists = FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR;

} // namespace

TEST(FrameBufferLists, HoldExactlyTheSurfelsBlendedIntoEachPixelInDrawingOrder)
{
    // a and b lie at one depth and blend; c lies nearer. Drawn in both orders, c's pixels list
    // only c: drawn last it empties the lists it replaces, drawn first it makes a and b fall
    // behind.
    for (bool nearestLast : {true, false})
    {
        SplatRig rig;
        const Vector3D positions[3] = {Vector3D(0, 0, 100), Vector3D(0.5f, 0.3f, 100),
                                       Vector3D(-0.5f, 0.2f, 96)};
        const float radii[3] = {2.0f, 2.0f, 1.5f};
        // Gives 0, 1, 2 when the nearest surfel is drawn last and 2, 0, 1 when it is drawn first;
        // a always comes before b.
        const int order[3] = {nearestLast ? 0 : 2, nearestLast ? 1 : 0, nearestLast ? 2 : 1};
        SurfelInterface* surfels[3];
        std::unique_ptr<SplatRig> alone[3];
        for (int i : order)
        {
            surfels[i] = rig.add(positions[i], radii[i], qRgb(50, 50, 50));
            // Each surfel is also rendered in a rig of its own. Its covered pixels there tell
            // where it would appear if nothing else were drawn, without relying on the lists under
            // test.
            alone[i] = std::make_unique<SplatRig>();
            alone[i]->add(positions[i], radii[i], qRgb(50, 50, 50));
            alone[i]->render();
        }
        rig.frameBuffer.setAttributes(lists);
        rig.render();
        int blended = 0;
        int replaced = 0;
        for (int y = 0; y < n; ++y)
        {
            for (int x = 0; x < n; ++x)
            {
                QVector<SurfelInterface*> expected;
                // Where c covers the pixel it stands alone, whatever lies behind it. Elsewhere a
                // and b are expected in drawing order, and a pixel covered by neither expects an
                // empty list.
                if (alone[2]->frameBuffer.isPixelCovered(x, y))
                {
                    expected.append(surfels[2]);
                    ++replaced;
                }
                else
                {
                    for (int i : order)
                    {
                        if (i != 2 && alone[i]->frameBuffer.isPixelCovered(x, y))
                        {
                            expected.append(surfels[i]);
                        }
                    }
                    blended += expected.size() == 2;
                }
                ASSERT_EQ(visibleSurfels(rig.frameBuffer, x, y), expected)
                    << x << ", " << y << " nearest last " << nearestLast;
            }
        }
        // Make sure the scene really produced both situations; without overlaps the comparison
        // above would pass while testing little.
        EXPECT_GT(blended, 5);
        EXPECT_GT(replaced, 5);
    }
}

TEST(FrameBufferLists, GrowBeyondTheirFirstBlockAndIgnorePixelsOutside)
{
    SplatRig rig;
    QVector<SurfelInterface*> surfels;
    for (int i = 0; i < 70; ++i)
    {
        surfels.append(rig.add(Vector3D(i, 0, 100), 1.0f, 0));
        // The list is filled directly, without rendering, so its length is known exactly.
        rig.frameBuffer.addVisibleSurfel(3, 4, surfels.last());
    }
    EXPECT_EQ(visibleSurfels(rig.frameBuffer, 3, 4), surfels);
    const QVector<SurfelInterface*>* list = nullptr;
    unsigned int count = 0;
    rig.frameBuffer.getVisibleSurfels(3, 4, &list, &count);
    // Room is added 32 entries at a time: 70 surfels do not fit into 64, so the list has 96 slots.
    // The count, not size(), tells how many are in use.
    EXPECT_EQ(list->size(), 96);

    // One pixel beyond each edge. Writing and resetting there must do nothing, and reading must
    // overwrite both outputs, since list still points to the list of pixel (3, 4) on the first
    // pass.
    const int outside[][2] = {{-1, 0}, {0, -1}, {n, 0}, {0, n}};
    for (const auto& p : outside)
    {
        rig.frameBuffer.addVisibleSurfel(p[0], p[1], surfels[0]);
        rig.frameBuffer.resetPosition(p[0], p[1]);
        rig.frameBuffer.getVisibleSurfels(p[0], p[1], &list, &count);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(rig.frameBuffer.isPixelCovered(p[0], p[1]));
    }
    rig.frameBuffer.resetPosition(3, 4);
    EXPECT_TRUE(visibleSurfels(rig.frameBuffer, 3, 4).isEmpty());
    rig.frameBuffer.getVisibleSurfels(3, 4, &list, &count);
    EXPECT_EQ(list, nullptr);

    // An emptied pixel starts a new first block, with nothing of the old list in it.
    rig.frameBuffer.addVisibleSurfel(3, 4, surfels[69]);
    rig.frameBuffer.getVisibleSurfels(3, 4, &list, &count);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), 32);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(visibleSurfels(rig.frameBuffer, 3, 4), QVector<SurfelInterface*>{surfels[69]});
    // The 32 slots of the new block hold one surfel and 31 null pointers, so no pointer from the
    // earlier 70 shows through.
    EXPECT_EQ(std::count(list->begin(), list->end(), nullptr), 31);
    // So does every pixel of a new frame.
    rig.frameBuffer.startFrame();
    rig.frameBuffer.getVisibleSurfels(3, 4, &list, &count);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(FrameBufferValidity, InvalidatingAValidBufferEmptiesItsListsOnce)
{
    struct Case
    {
        bool valid;
        int attributes;
        bool emptied;
    };
    // Lists kept while drawing with other attributes are emptied as well.
    const Case cases[] = {{true, lists, true}, {false, lists, false}, {true, 2, true}};
    for (const Case& c : cases)
    {
        SplatRig rig;
        rig.add(Vector3D(0, 0, 100), 2.0f, 0);
        rig.frameBuffer.setAttributes(lists | FrameBufferInterface::SPLAT_INFO);
        rig.render();
        // Both stores must hold something first, or finding them empty later would prove nothing.
        ASSERT_EQ(visibleSurfels(rig.frameBuffer, n / 2, n / 2).size(), 1);
        ASSERT_EQ(rig.frameBuffer.getNofSplatInfoEntries(), 1);
        rig.frameBuffer.setAttributes(c.attributes);
        rig.frameBuffer.setValid(c.valid);
        rig.frameBuffer.setValid(false);
        EXPECT_FALSE(rig.frameBuffer.isValid());
        EXPECT_EQ(visibleSurfels(rig.frameBuffer, n / 2, n / 2).isEmpty(), c.emptied);
        // Emptying also takes VISIBLE_SURFELS out of the attributes, so the buffer no longer
        // claims lists it has dropped. The other bits stay.
        EXPECT_EQ(rig.frameBuffer.getAttributes(),
                  c.emptied ? (c.attributes & ~FrameBufferInterface::VISIBLE_SURFELS)
                            : c.attributes);
        EXPECT_EQ(rig.frameBuffer.getNofSplatInfoEntries(), c.valid ? 0 : 1);
    }
}

TEST(FrameBufferValidity, StartingAFrameEmptiesListsAndSplatInformation)
{
    SplatRig rig;
    rig.add(Vector3D(0, 0, 100), 2.0f, 0);
    rig.frameBuffer.setAttributes(lists | FrameBufferInterface::SPLAT_INFO);
    rig.render();
    // Unlike invalidation, this must empty both stores whatever the validity was; the test never
    // calls setValid().
    rig.frameBuffer.startFrame();
    EXPECT_TRUE(visibleSurfels(rig.frameBuffer, n / 2, n / 2).isEmpty());
    EXPECT_EQ(rig.frameBuffer.getNofSplatInfoEntries(), 0);
}

TEST(FrameBufferLists, AllVisibleSurfelsListsEachOnceInTheOrderFirstMet)
{
    SplatRig rig;
    // Top of the picture is +y: the upper surfel is met first although it is drawn last.
    SurfelInterface* lower = rig.add(Vector3D(0, -3, 100), 2.0f, 0, SurfelInterface::MARKED);
    SurfelInterface* upper = rig.add(Vector3D(0, 3, 100), 2.0f, 0);
    // Lies behind upper at the same x and y with the same radius, so it projects smaller and is
    // covered completely.
    SurfelInterface* hidden = rig.add(Vector3D(0, 3, 110), 2.0f, 0);
    rig.frameBuffer.setAttributes(lists);
    rig.render();
    // The caller owns the returned list.
    std::unique_ptr<QList<SurfelInterface*>> visible(rig.frameBuffer.getAllVisibleSurfels());
    ASSERT_EQ(visible->size(), 2);
    EXPECT_EQ(visible->at(0), upper);
    EXPECT_EQ(visible->at(1), lower);
    EXPECT_TRUE(upper->testFlag(SurfelInterface::MARKED));
    EXPECT_TRUE(lower->testFlag(SurfelInterface::MARKED));
    EXPECT_FALSE(hidden->testFlag(SurfelInterface::MARKED));
    Scene::destroyInstance();
}

TEST(FrameBufferLists, MarkAllSurfelsMarksEveryListedSurfel)
{
    SplatRig rig;
    SurfelInterface* a = rig.add(Vector3D(0, 0, 100), 2.0f, 0);
    SurfelInterface* b = rig.add(Vector3D(0.5f, 0, 100), 2.0f, 0);
    // Ends up in no pixel's list at this depth, so it must stay unmarked.
    SurfelInterface* off = rig.add(Vector3D(0, 0, 1.0f), 2.0f, 0);
    rig.frameBuffer.setAttributes(lists);
    rig.render();
    rig.frameBuffer.markAllSurfels();
    EXPECT_TRUE(a->testFlag(SurfelInterface::MARKED));
    EXPECT_TRUE(b->testFlag(SurfelInterface::MARKED));
    EXPECT_FALSE(off->testFlag(SurfelInterface::MARKED));
    Scene::destroyInstance();
}

TEST(FrameBufferSplatInfo, SplatsTouchingTheBorderAreDrawnButNotRecorded)
{
    struct Case
    {
        float u;
        float v;
        bool recorded;
    };
    // One centre lies well inside; the others lie close to the left, bottom, right and top edge in
    // turn, near enough for the splat to reach the border.
    const Case cases[] = {{10.5f, 20.5f, true},
                          {1.0f, 20.5f, false},
                          {10.5f, 63.0f, false},
                          {62.5f, 30.0f, false},
                          {30.5f, 1.5f, false}};
    for (const Case& c : cases)
    {
        SplatRig rig;
        // Image row v is splat-buffer height - v.
        const float y = objectX(n - c.v, 100.0f);
        rig.add(Vector3D(objectX(c.u, 100.0f), y, 100), 2.0f, 0);
        rig.frameBuffer.setAttributes(FrameBufferInterface::COLOR |
                                      FrameBufferInterface::SPLAT_INFO);
        rig.render();
        EXPECT_TRUE(rig.frameBuffer.isPixelCovered(static_cast<int>(c.u), static_cast<int>(c.v)));
        ASSERT_EQ(rig.frameBuffer.getNofSplatInfoEntries(), c.recorded ? 1 : 0)
            << c.u << " " << c.v;
        if (c.recorded)
        {
            // Recorded centres are in image coordinates with rows counted from the top, so they
            // match u and v without another flip.
            const MyGeomkit::textureCoordinate centre =
                rig.frameBuffer.getTextureCoordinatesInViewFrustum()[0];
            EXPECT_NEAR(centre.u, c.u, 1e-3f);
            EXPECT_NEAR(centre.v, c.v, 1e-3f);
        }
    }
}

TEST(FrameBufferSplatInfo, GrowsInBlocksAndKeepsEveryEntry)
{
    SurfelGPFrameBuffer frameBuffer(QSize(16, 8));
    const int bounds[4] = {1, 2, 3, 4};
    for (int i = 0; i < 1500; ++i)
    {
        frameBuffer.setSplatInfo(nullptr, 1.0f * i, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, bounds);
    }
    EXPECT_EQ(frameBuffer.getNofSplatInfoEntries(), 1500);
    // This is the allocated length. Only the first 1500 entries are filled, so readers have to
    // stop at getNofSplatInfoEntries().
    EXPECT_EQ(frameBuffer.getSplatsInViewFrustum().size(), 2048);
    const MyGeomkit::splat& last = frameBuffer.getSplatsInViewFrustum()[1499];
    EXPECT_EQ(last.depth, 3.0f);
    // The three values 4, 5, 6 are stored as a symmetric 2 x 2 matrix, with 5 in both mixed
    // places.
    EXPECT_EQ(last.conic[0], 4.0f);
    EXPECT_EQ(last.conic[1], 5.0f);
    EXPECT_EQ(last.conic[2], 5.0f);
    EXPECT_EQ(last.conic[3], 6.0f);
    EXPECT_EQ(last.bounds[3], 4);
    EXPECT_EQ(frameBuffer.getTextureCoordinatesInViewFrustum()[1499].u, 1499.0f);
    // The row is flipped on storing: height 8 minus the given 2 is 6.
    EXPECT_EQ(frameBuffer.getTextureCoordinatesInViewFrustum()[1499].v, 6.0f);
}

TEST(FrameBufferDepth, ZImageMapsTheNearestPixelTo255AndTheFarthestTo0)
{
    SplatRig rig;
    // Radius over depth is 0.02 for all three, so they project to the same size, and the columns
    // 16, 48 and 32 keep them apart.
    rig.add(Vector3D(objectX(16, 50), 0, 50), 1.0f, 0);
    rig.add(Vector3D(objectX(48, 100), 0, 100), 2.0f, 0);
    rig.add(Vector3D(objectX(32, 75), 0, 75), 1.5f, 0);
    rig.render();
    std::unique_ptr<QImage> z(rig.frameBuffer.getZImage());
    ASSERT_EQ(z->format(), QImage::Format_Indexed8);
    ASSERT_EQ(z->size(), QSize(n, n));
    EXPECT_EQ(z->colorCount(), 256);
    EXPECT_EQ(z->color(200), qRgb(200, 200, 200));
    EXPECT_EQ(z->pixelIndex(16, n / 2), 255);
    EXPECT_EQ(z->pixelIndex(48, n / 2), 0);
    // Depth 75 is halfway between 50 and 100: 255 * (100 - 75) / 50 is 127.5, and the tolerance
    // allows rounding either way.
    EXPECT_NEAR(z->pixelIndex(32, n / 2), 127, 1);
    // An uncovered pixel gets 0 as well, the same as the farthest covered one, so the image alone
    // cannot tell them apart.
    EXPECT_EQ(z->pixelIndex(0, 0), 0);
    EXPECT_NEAR(rig.frameBuffer.getMinZValue(), 50.0f, 1e-3f);
    // Uncovered pixels count towards this maximum and make it infinite. The image scale has to
    // leave them out, or depth 75 could not land in the middle.
    EXPECT_TRUE(std::isinf(rig.frameBuffer.getMaxZValue()));
    EXPECT_FALSE(rig.frameBuffer.allPixelsCovered());
}

TEST(FrameBufferDepth, OneDepthGivesABlackZImage)
{
    SplatRig rig;
    rig.add(Vector3D(0, 0, 100), 2.0f, 0);
    rig.render();
    for (int y = 0; y < n; ++y)
    {
        for (int x = 0; x < n; ++x)
        {
            if (rig.frameBuffer.isPixelCovered(x, y))
            {
                // Sets every covered pixel to exactly one depth, so that no rounding from
                // rendering is left. The range is then zero, and scaling must give 0 rather than
                // divide by it.
                rig.frameBuffer.setWeight(x, y, 1.0f);
                rig.frameBuffer.setDepth(x, y, -100.0f);
            }
        }
    }
    std::unique_ptr<QImage> z(rig.frameBuffer.getZImage());
    EXPECT_EQ(z->pixelIndex(n / 2, n / 2), 0);
}

TEST(FrameBufferPixels, DepthNormalAndWeightUseTheEyeSpaceConvention)
{
    SplatRig rig;
    rig.add(Vector3D(0, 0, 100), 2.0f, 0);
    rig.render();
    const int x = n / 2;
    const int y = n / 2;
    // The rasterizer's depths are positive, eye-space z is negative in front of the eye.
    EXPECT_NEAR(rig.frameBuffer.getDepth(x, y), -100.0f, 1e-3f);
    const Vector3D normal = rig.frameBuffer.getNormal(x, y);
    EXPECT_NEAR(normal.z, 1.0f, 1e-6f);
    rig.frameBuffer.setDepth(x, y, -42.0f);
    EXPECT_NEAR(rig.frameBuffer.getDepth(x, y), -42.0f, 1e-4f);
    // Read back at unit length: (0, 3, 4) has length 5, hence 0.6 and 0.8. The stored sum keeps
    // its length and has z negated, hence the -4 below.
    rig.frameBuffer.setNormal(x, y, Vector3D(0, 3, 4));
    const Vector3D set = rig.frameBuffer.getNormal(x, y);
    EXPECT_NEAR(set.y, 0.6f, 1e-6f);
    EXPECT_NEAR(set.z, 0.8f, 1e-6f);
    EXPECT_EQ(rig.pixel(x, y).normalSum[2], -4.0f);
    rig.frameBuffer.setWeight(x, y, 2.0f);
    rig.frameBuffer.addWeight(x, y, 0.5f);
    // Weights add up: 2 + 0.5. Both are exact in binary, so the test can compare for equality.
    EXPECT_EQ(rig.frameBuffer.getWeight(x, y), 2.5f);
    EXPECT_EQ(rig.frameBuffer.getSurfel(x, y), nullptr); // only kept under PIXEL_SURFEL
}

TEST(FrameBufferPixels, PixelSurfelIsKeptOnlyWhenAskedFor)
{
    SplatRig rig;
    SurfelInterface* surfel = rig.add(Vector3D(0, 0, 100), 2.0f, 0);
    rig.frameBuffer.setAttributes(FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_SURFEL);
    rig.render();
    EXPECT_EQ(rig.frameBuffer.getSurfel(n / 2, n / 2), surfel);
    // A recorded surfel does not imply an object; this lookup gives null here even though the
    // pixel has its surfel.
    EXPECT_EQ(rig.frameBuffer.getObjectAtPixel(n / 2, n / 2), nullptr);
}

TEST(FrameBufferPixels, AllPixelsCoveredByOneLargeSurfel)
{
    SplatRig rig;
    // At depth 100 the picture reaches about 26.8 units from the middle to each side and 37.9 to a
    // corner, so a radius of 100 covers it all.
    rig.add(Vector3D(0, 0, 100), 100.0f, 0);
    rig.render();
    EXPECT_TRUE(rig.frameBuffer.allPixelsCovered());
}

TEST(FrameBufferImage, ColoursAreOpaqueAndSizeChangesRecreateTheBuffer)
{
    // A size of -1 by -1 gives a null image, and clearing it must be harmless.
    SurfelGPFrameBuffer frameBuffer(QSize(-1, -1));
    EXPECT_TRUE(frameBuffer.getImage()->isNull());
    EXPECT_FALSE(frameBuffer.isValid());
    EXPECT_EQ(frameBuffer.getAttributes(), 0);
    frameBuffer.clearImage(0x55);
    frameBuffer.setSize(QSize(5, 3));
    EXPECT_EQ(frameBuffer.getImage()->size(), QSize(5, 3));
    EXPECT_EQ(frameBuffer.getImage()->format(), QImage::Format_RGB32);
    frameBuffer.clearImage(0x55);
    // The last pixel of the 5 x 3 image, so the fill has reached the end. Alpha is set to 0xff
    // although the given colour has none.
    EXPECT_EQ(frameBuffer.getColor(4, 2), 0xff000055u);
    frameBuffer.setColor(1, 2, 0x8598B5);
    EXPECT_EQ(frameBuffer.getColor(1, 2), 0xff8598B5u);
    EXPECT_EQ(frameBuffer.getImage()->pixel(1, 2), 0xff8598B5u);

    frameBuffer.setValid(true);
    // Setting the same size again keeps the buffer valid; only a real change, here from 5 to 6
    // columns, makes its contents invalid.
    frameBuffer.setSize(QSize(5, 3));
    EXPECT_TRUE(frameBuffer.isValid());
    frameBuffer.setSize(QSize(6, 3));
    EXPECT_FALSE(frameBuffer.isValid());
    EXPECT_EQ(frameBuffer.getSize(), QSize(6, 3));
}
