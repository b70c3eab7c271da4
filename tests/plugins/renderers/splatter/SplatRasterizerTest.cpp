/*
 * Draws one or a few surfels into a 64 by 64 picture and compares pixels, depth records,
 * rectangles and splat information with values worked out by hand. A drawing test fills a
 * SplatRig, sets the engine's options and then calls render, which clears the frame, splats the
 * object's collection and resolves the sums into colours, so options must be set before that call.
 * The subtract and add tests go on from a finished frame with apply, which does not clear it. Each
 * rig has its own engine, object and frame buffer, so one test can compare several.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SplatRig.h"

namespace
{

// The size is even, so the middle of the picture is a corner shared by four pixels. Pixel (32, 32)
// has its centre at 32.5, close to the peak of a centred surfel but not on it.
const int n = SplatRig::size;
const QRgb background = 0x8598B5;

// The screen radius of a facing surfel of radius r at depth z, in pixels.
float screenRadius(float r, float z)
{
    // One unit of x / z is about 119.4 pixels here, so radius 2 at depth 100 gives about 2.39
    // pixels.
    return r * SplatRig::pixelsPerUnit() / z;
}

} // namespace

TEST(SplatResolve, EmptyFrameIsTheBackgroundEverywhere)
{
    SplatRig rig;
    const SplatRect rect = rig.render();
    // The rectangle starts inverted, as (63, 63, 0, 0), and stays so when no splat touches a
    // pixel.
    EXPECT_GT(rect.x0, rect.x1);
    for (int y = 0; y < n; ++y)
    {
        for (int x = 0; x < n; ++x)
        {
            ASSERT_EQ(rig.colour(x, y), background) << x << ", " << y;
            ASSERT_FALSE(rig.frameBuffer.isPixelCovered(x, y));
        }
    }
}

TEST(SplatResolve, ColourSumsAboveTheTopAreWrittenAsTheTop)
{
    SplatRig rig;
    SurfelInterface* surfel = rig.add(Vector3D(0, 0, 100), 2.0f, qRgb(200, 100, 250));
    // The ambient coefficient counts by half, the diffuse one in full. The rig's surfels have a
    // black specular colour, so their specular coefficient adds nothing. Red sums to 300 and must
    // stop at 255 rather than wrap round to 44; green reaches 150 and is kept.
    surfel->setAmbientCoefficient(1.0f);
    surfel->setDiffuseCoefficient(1.0f);
    splatSetShadingEnabled(rig.engine, true);
    rig.render();
    // 0.5 * c + 1.0 * c
    EXPECT_EQ(rig.colour(n / 2, n / 2), static_cast<QRgb>(qRgb(255, 150, 255) & 0xffffff));
}

TEST(SplatFootprint, FacingSurfelInTheMiddleGivesARoundCentredGaussian)
{
    SplatRig rig;
    const QRgb colour = qRgb(201, 37, 119) & 0xffffff;
    rig.add(Vector3D(0, 0, 100), 2.0f, colour);
    const SplatRect rect = rig.render();

    // The kernel of radius rho convolved with the unit low-pass filter covers the pixel centres
    // closer than sqrt(rho^2 + 1) to the middle of the picture; its weight is the table's
    // Gaussian scaled by rho^2 / (rho^2 + 1).
    const float rho = screenRadius(2.0f, 100.0f);
    const float variance = rho * rho + 1.0f;
    const float scale = rho * rho / variance;
    int covered = 0;
    for (int y = 0; y < n; ++y)
    {
        for (int x = 0; x < n; ++x)
        {
            const float dx = x + 0.5f - n / 2;
            const float dy = y + 0.5f - n / 2;
            const float q = (dx * dx + dy * dy) / variance;
            if (q < 1.0f)
            {
                ++covered;
                // Repeats the table lookup: q below 1 picks entry trunc(q * 1024), at most 1023,
                // and entry i holds exp(-i / 1023) at the default cutoff radius. Next to the
                // middle q is 0.5 / 6.71, which picks entry 76 and gives 0.928 * 0.851, about
                // 0.79. Without the truncation the value could be off by nearly 0.001, more than
                // the tolerance.
                const float expected = scale * std::exp(-std::trunc(q * 1024.0f) / 1023.0f);
                ASSERT_NEAR(rig.weight(x, y), expected, 1e-4f) << x << ", " << y;
                ASSERT_EQ(rig.colour(x, y), colour) << x << ", " << y;
                ASSERT_EQ(rig.frameBuffer.getObjectAtPixel(x, y), &rig.object);
            }
            else
            {
                ASSERT_FALSE(rig.frameBuffer.isPixelCovered(x, y)) << x << ", " << y;
                ASSERT_EQ(rig.colour(x, y), background);
            }
        }
    }
    // rho^2 + 1 lies between 6.5 and 8.5: the centres at squared distances 0.5, 2.5, 4.5, 6.5.
    EXPECT_EQ(covered, 24);
    // The covered pixels run from 29 to 34, yet the upper bound is 35: the rectangle encloses the
    // splat but may reach a pixel past it.
    EXPECT_EQ(rect.x0, n / 2 - 3);
    EXPECT_EQ(rect.x1, n / 2 + 3);
    EXPECT_EQ(rect.y0, n / 2 - 3);
    EXPECT_EQ(rect.y1, n / 2 + 3);
}

// The interval reaches half an object unit to either side, so it grows with the object's scale:
// scale 2 at depth 100 gives 99 to 101, scale 0.5 at depth 60 gives 59.75 to 60.25.
TEST(SplatFootprint, FacingSurfelGetsTheDepthIntervalOfOneObjectUnit)
{
    struct Case
    {
        float scale;
        float z;
    };
    const Case cases[] = {{1.0f, 100.0f}, {2.0f, 100.0f}, {0.5f, 60.0f}};
    for (const Case& c : cases)
    {
        SplatRig rig;
        // Dividing by the scale cancels the transformation below: 50 in the object becomes depth
        // 100 at scale 2.
        rig.add(Vector3D(0, 0, c.z / c.scale), 2.0f, qRgb(1, 2, 3));
        const float rows[12] = {c.scale, 0, 0, 0, 0, c.scale, 0, 0, 0, 0, c.scale, 0};
        splatSetObjectTransformation(rig.engine, rows);
        rig.render();
        const SplatPixel& pixel = rig.pixel(n / 2, n / 2);
        EXPECT_NEAR(pixel.zMin, c.z - 0.5f * c.scale, 1e-3f) << c.scale;
        EXPECT_NEAR(pixel.zMax, c.z + 0.5f * c.scale, 1e-3f) << c.scale;
        EXPECT_NEAR(pixel.depthSum / pixel.weightSum, c.z, 1e-3f);
    }
}

TEST(SplatVisibility, SecondSurfelBlendsReplacesOrIsDiscardedByDepth)
{
    // The second surfel keeps the screen size of the first at its own depth.
    struct Case
    {
        const char* name;
        float secondZ;
        bool blended;
        bool secondWins;
    };
    // A facing surfel's depth interval reaches half a unit each way, so 96.5 to 97.5 cannot meet
    // 99.5 to 100.5. A step of 3 units is thus clearly nearer or farther.
    const Case cases[] = {{"same depth", 100.0f, true, false},
                          {"nearer", 97.0f, false, true},
                          {"farther", 103.0f, false, false}};
    const QRgb first = qRgb(240, 10, 10);
    const QRgb second = qRgb(10, 10, 240);
    for (const Case& c : cases)
    {
        // Each surfel is drawn alone first to learn the weight it brings to each pixel; the shared
        // picture is then predicted from w1 and w2.
        SplatRig single;
        single.add(Vector3D(0, 0, 100), 2.0f, first);
        single.render();
        SplatRig other;
        other.add(Vector3D(0.3f, 0, c.secondZ), 2.0f * c.secondZ / 100.0f, second);
        other.render();

        SplatRig rig;
        rig.add(Vector3D(0, 0, 100), 2.0f, first);
        // Drawn second, so the nearer case has to throw out sums already in the buffer and the
        // farther case has to leave them untouched.
        rig.add(Vector3D(0.3f, 0, c.secondZ), 2.0f * c.secondZ / 100.0f, second);
        rig.render();
        int both = 0;
        for (int y = 0; y < n; ++y)
        {
            for (int x = 0; x < n; ++x)
            {
                const float w1 = single.weight(x, y);
                const float w2 = other.weight(x, y);
                // Pixels reached by one surfel alone say nothing about blending. Counting the
                // shared ones keeps the test from passing with nothing compared.
                if (w1 == 0.0f || w2 == 0.0f)
                {
                    continue;
                }
                ++both;
                if (c.blended)
                {
                    ASSERT_NEAR(rig.weight(x, y), w1 + w2, 1e-5f) << c.name;
                    const float red = (w1 * 240 + w2 * 10) / (w1 + w2);
                    const float blue = (w1 * 10 + w2 * 240) / (w1 + w2);
                    ASSERT_NEAR(qRed(rig.colour(x, y)), red, 1.0f) << c.name;
                    ASSERT_NEAR(qBlue(rig.colour(x, y)), blue, 1.0f) << c.name;
                }
                else
                {
                    const float w = c.secondWins ? w2 : w1;
                    const QRgb colour = c.secondWins ? second : first;
                    ASSERT_FLOAT_EQ(rig.weight(x, y), w) << c.name;
                    ASSERT_EQ(rig.colour(x, y), colour & 0xffffff) << c.name;
                }
            }
        }
        EXPECT_GT(both, 10) << c.name;
    }
}

TEST(SplatVisibility, BackFacesFollowTheTwoSidedFlag)
{
    struct Case
    {
        Vector3D normal;
        bool twoSided;
        bool drawn;
    };
    // A negative z faces the eye. The tilted back face shows that the whole normal is turned, not
    // just its z; the edge-on surfel stays undrawn even with two sides.
    const Case cases[] = {{Vector3D(0, 0, -1), false, true},
                          {Vector3D(0, 0, 1), false, false},
                          {Vector3D(0, 0, 1), true, true},
                          {Vector3D(0, 0.6f, 0.8f), true, true},
                          {Vector3D(1, 0, 0), true, false}}; // edge-on
    for (const Case& c : cases)
    {
        SplatRig rig;
        rig.add(Vector3D(0, 0, 100), 2.0f, qRgb(100, 40, 200), 0, c.normal);
        splatSetModeBits(rig.engine, SPLAT_TWO_SIDED_NORMALS, c.twoSided);
        splatSetShadingEnabled(rig.engine, true);
        rig.render();
        EXPECT_EQ(rig.frameBuffer.isPixelCovered(n / 2, n / 2), c.drawn)
            << c.normal.y << " " << c.normal.z << " " << c.twoSided;
        if (c.drawn)
        {
            // Lit with the normal that faces the eye: (0, 0, -1) is lit like the front face.
            SplatRig front;
            // Gives the eye-facing twin of a back face: (0, 0.6, 0.8) becomes (0, -0.6, -0.8). For
            // a normal that already faces the eye this holds only while x and y are 0, as in the
            // first case.
            front.add(Vector3D(0, 0, 100), 2.0f, qRgb(100, 40, 200), 0,
                      Vector3D(-c.normal.x, -c.normal.y, -std::fabs(c.normal.z)));
            splatSetShadingEnabled(front.engine, true);
            front.render();
            EXPECT_EQ(rig.colour(n / 2, n / 2), front.colour(n / 2, n / 2));
        }
    }
}

TEST(SplatVisibility, SurfelsOutsideTheDepthRangeOrThePictureDrawNothing)
{
    struct Case
    {
        Vector3D position;
        bool drawn;
        bool clipped;
    };
    const float r = 2.0f;
    const float z = 100.0f;
    // x at which the centre lies s pixels left of the picture.
    auto leftOf = [&](float pixels)
    { return (-pixels / SplatRig::pixelsPerUnit() - std::tan(15.0f * 3.14159265f / 180)) * z; };
    // The rig's planes stand at 3 and 100000, so the first two depths fall outside. Half a radius
    // puts the centre about 1.2 pixels off the picture, within the splat's reach of about 2.6; one
    // and a half radii are 3.6 pixels, beyond it.
    const Case cases[] = {{Vector3D(0, 0, 2.5f), false, false},
                          {Vector3D(0, 0, 200000.0f), false, false},
                          {Vector3D(leftOf(0.5f * screenRadius(r, z)), 0, z), true, true},
                          {Vector3D(leftOf(1.5f * screenRadius(r, z)), 0, z), false, false},
                          {Vector3D(0, 0, z), true, false}};
    for (const Case& c : cases)
    {
        SplatRig rig;
        rig.add(c.position, r, qRgb(9, 9, 9));
        rig.frameBuffer.setAttributes(FrameBufferInterface::COLOR |
                                      FrameBufferInterface::SPLAT_INFO);
        const SplatRect rect = rig.render();
        EXPECT_EQ(rect.x0 <= rect.x1, c.drawn) << c.position.x << " " << c.position.z;
        // A splat cut by the picture's edge is drawn but not recorded, so the third case expects
        // pixels and no entry.
        EXPECT_EQ(rig.frameBuffer.getNofSplatInfoEntries(), c.drawn && !c.clipped ? 1 : 0);
        if (c.drawn)
        {
            // The rectangle counts rows from the bottom, isPixelCovered from the top, hence the
            // flip. The middle row is used because the rectangle's corners lie outside a round
            // splat.
            EXPECT_TRUE(rig.frameBuffer.isPixelCovered(rect.x0, n - 1 - (rect.y0 + rect.y1) / 2));
        }
    }
}

TEST(SplatColour, SelectionTintAndShadowMarking)
{
    struct Case
    {
        int flags;
        int mode;
        QRgb expected;
    };
    const int selected = SurfelInterface::SELECTED;
    // Each selection halves the colour and adds 122 to its own channel, in the order red, green,
    // blue. From (100, 40, 200) the first gives (172, 20, 100), the second then (86, 132, 50) and
    // the third (43, 66, 147), the result for flags 7. Without SELECTED or without the mode bit
    // the selection flags change nothing.
    const Case cases[] = {
        {selected | SurfelInterface::SELECTION_1, SPLAT_SELECTION_TINT, qRgb(172, 20, 100)},
        {selected | SurfelInterface::SELECTION_1 | SurfelInterface::SELECTION_2,
         SPLAT_SELECTION_TINT, qRgb(86, 132, 50)},
        {selected | SurfelInterface::SELECTION_3, SPLAT_SELECTION_TINT, qRgb(50, 20, 222)},
        {selected | 7, SPLAT_SELECTION_TINT, qRgb(43, 66, 147)},
        {SurfelInterface::SELECTION_1, SPLAT_SELECTION_TINT, qRgb(100, 40, 200)},
        {selected | SurfelInterface::SELECTION_1, 0, qRgb(100, 40, 200)},
        {SurfelInterface::MARKED, SPLAT_SHADOW_MARKING, qRgb(0, 0, 0)},
        {SurfelInterface::MARKED, 0, qRgb(100, 40, 200)},
    };
    for (const Case& c : cases)
    {
        SplatRig rig;
        rig.add(Vector3D(0, 0, 100), 2.0f, qRgb(100, 40, 200), c.flags);
        splatSetModeBits(rig.engine, c.mode, true);
        rig.render();
        EXPECT_EQ(rig.colour(n / 2, n / 2), c.expected & 0xffffff) << c.flags << " " << c.mode;
    }
}

TEST(SplatColour, LightingOncePerSurfelAtItsCentre)
{
    struct Case
    {
        Vector3D light;
        bool on;
        QRgb expected;
    };
    // ka 0.2, kd 0.5, ks 0.4, exponent 3 + 1, specular colour 50: with the light along the
    // view direction colour = 0.6 c + 20; with the light at cos 0.8: 0.5 c + 20 * 0.8^4; a light
    // behind the surface leaves the ambient part only.
    const Case cases[] = {{Vector3D(0, 0, -1), true, qRgb(80, 44, 140)},
                          {Vector3D(0, 0.6f, -0.8f), true, qRgb(58, 28, 108)},
                          {Vector3D(0, 0, 1), true, qRgb(10, 4, 20)},
                          {Vector3D(0, 0, -1), false, qRgb(0, 0, 0)}};
    for (const Case& c : cases)
    {
        SplatRig rig;
        SurfelInterface* surfel = rig.add(Vector3D(0, 0, 100), 2.0f, qRgb(100, 40, 200));
        surfel->setSpecularColor(qRgb(50, 50, 50));
        surfel->setAmbientCoefficient(0.2f);
        surfel->setDiffuseCoefficient(0.5f);
        surfel->setSpecularCoefficient(0.4f);
        surfel->setShininess(3.7f);
        splatSetShadingEnabled(rig.engine, true);
        splatSetLightVector(rig.engine, rig.lightId, c.light.x, c.light.y, c.light.z);
        splatSwitchLight(rig.engine, rig.lightId, c.on);
        rig.render();
        EXPECT_EQ(rig.colour(n / 2, n / 2), c.expected & 0xffffff) << c.light.y << " " << c.on;
    }
}

TEST(SplatLights, NewLightsTakeTheSmallestFreeId)
{
    SplatRig rig;
    EXPECT_EQ(rig.lightId, 0);
    EXPECT_EQ(splatAddLight(rig.engine), 1);
    EXPECT_EQ(splatAddLight(rig.engine), 2);
    splatRemoveLight(rig.engine, 1);
    EXPECT_EQ(splatAddLight(rig.engine), 1);
    EXPECT_EQ(splatAddLight(rig.engine), 3);
}

TEST(SplatTable, HoldsTheGaussianOfTheCutoffRadius)
{
    SplatRig rig;
    // One engine goes through all the radii, so each setting has to rebuild the table. The first
    // entry is 1 for any radius; the last is exp(-radius^2), about 0.37 for 1 and 0.018 for 2.
    for (float cutoff : {1.0f, 2.0f, 0.5f})
    {
        splatSetCutoffRadius(rig.engine, cutoff);
        EXPECT_EQ(splatGetCutoffRadius(rig.engine), cutoff);
        const std::vector<float>& table = rig.engine->buffer.table;
        ASSERT_EQ(table.size(), 1024u);
        for (int i : {0, 1, 511, 1023})
        {
            EXPECT_FLOAT_EQ(table[i], std::exp(-cutoff * cutoff * i / 1023.0f));
        }
    }
}

TEST(SplatSettings, DefaultsOfANewEngine)
{
    SplatRig rig;
    float low, high, depth;
    splatGetBlendingThresholds(rig.engine, &low, &high, &depth);
    EXPECT_EQ(low, 0.4f);
    EXPECT_EQ(high, 2.0f);
    EXPECT_EQ(depth, 8.0f);
    EXPECT_EQ(splatGetMode(rig.engine), 0);
    EXPECT_EQ(splatGetCutoffRadius(rig.engine), 1.0f);
    // The rig sets its own frustum, so the camera's defaults need a bare engine. Unequal sides
    // would also show width and height being swapped.
    SurfelGPFrameBuffer frameBuffer(QSize(8, 4));
    SplatEngine* engine = splatCreateEngine(&frameBuffer);
    EXPECT_EQ(engine->camera.fieldOfView, 45.0f);
    EXPECT_EQ(engine->camera.nearPlane, 3.0f);
    EXPECT_EQ(engine->camera.farPlane, 14000.0f);
    EXPECT_EQ(engine->camera.width, 8);
    EXPECT_EQ(engine->camera.height, 4);
    EXPECT_EQ(engine->buffer.pixels.size(), 32u);
    splatFreeEngine(engine);
}

TEST(SplatSubtract, SubtractingEverySurfelRestoresTheClearedFrame)
{
    SplatRig rig;
    QVector<SurfelInterface*> surfels;
    // The centres lie within 0.2 in depth, so overlapping splats blend. Had one replaced another,
    // the sums would hold nothing of the lost one to take away.
    surfels.append(rig.add(Vector3D(0, 0, 100), 2.0f, qRgb(200, 10, 10)));
    surfels.append(rig.add(Vector3D(0.5f, 0.2f, 100), 2.5f, qRgb(10, 200, 10)));
    surfels.append(rig.add(Vector3D(-0.4f, 0.1f, 99.8f), 1.5f, qRgb(10, 10, 200), 0,
                           Vector3D(0.3f, 0, -0.954f)));
    surfels.append(rig.add(Vector3D(3, -2, 100), 2.0f, qRgb(90, 90, 90)));
    splatSetShadingEnabled(rig.engine, true);
    rig.frameBuffer.setAttributes(FrameBufferInterface::COLOR |
                                  FrameBufferInterface::VISIBLE_SURFELS);
    rig.render();
    ASSERT_TRUE(rig.frameBuffer.isPixelCovered(n / 2, n / 2));

    QVector<SurfelInterface*> reversed(surfels.rbegin(), surfels.rend());
    rig.apply(reversed, SPLAT_SUBTRACT);
    for (int y = 0; y < n; ++y)
    {
        for (int x = 0; x < n; ++x)
        {
            const SplatPixel& pixel = rig.pixel(x, y);
            // Compared exactly on purpose: subtracting floats can leave a small rest, and a pixel
            // with such a rest would still count as covered instead of showing the background.
            ASSERT_EQ(pixel.weightSum, 0.0f) << x << ", " << y;
            ASSERT_EQ(pixel.depthSum, 100000.0f);
            ASSERT_EQ(pixel.zMin, 1000000.0f);
            ASSERT_EQ(pixel.zMax, 1000000.0f);
            ASSERT_EQ(pixel.colourSum[0], 0.0f);
            ASSERT_EQ(rig.colour(x, y), background);
            const QVector<SurfelInterface*>* list;
            unsigned int count;
            rig.frameBuffer.getVisibleSurfels(x, y, &list, &count);
            ASSERT_EQ(count, 0u);
        }
    }
}

TEST(SplatSubtract, AddingToAFrameEqualsDrawingItWhole)
{
    SplatRig whole;
    whole.add(Vector3D(0, 0, 100), 2.0f, qRgb(200, 10, 10));
    whole.add(Vector3D(0.5f, 0.2f, 100), 2.5f, qRgb(10, 200, 10));
    whole.render();

    SplatRig rig;
    rig.add(Vector3D(0, 0, 100), 2.0f, qRgb(200, 10, 10));
    rig.render();
    QVector<SurfelInterface*> added;
    // Added after the frame was drawn, so only the array brings this surfel into the picture.
    // Pixels outside the touched rectangle are not resolved again and have to keep their colours.
    added.append(rig.add(Vector3D(0.5f, 0.2f, 100), 2.5f, qRgb(10, 200, 10)));
    const SplatRect rect = rig.apply(added, SPLAT_ADD);
    EXPECT_LE(rect.x0, rect.x1);
    for (int y = 0; y < n; ++y)
    {
        for (int x = 0; x < n; ++x)
        {
            ASSERT_EQ(rig.colour(x, y), whole.colour(x, y)) << x << ", " << y;
        }
    }
}

TEST(SplatInfo, RecordsWholeSplatsWithoutDrawingWhenOnlyAskedForThem)
{
    SplatRig rig;
    SurfelInterface* surfel = rig.add(Vector3D(0, 0, 100), 2.0f, qRgb(9, 9, 9));
    rig.frameBuffer.setAttributes(FrameBufferInterface::SPLAT_INFO);
    const SplatRect rect = rig.render();
    EXPECT_FALSE(rig.frameBuffer.isPixelCovered(n / 2, n / 2));
    ASSERT_EQ(rig.frameBuffer.getNofSplatInfoEntries(), 1);
    EXPECT_EQ(rig.frameBuffer.getSurfelsInViewFrustum()[0], surfel);
    const MyGeomkit::splat& splat = rig.frameBuffer.getSplatsInViewFrustum()[0];
    const float rho = screenRadius(2.0f, 100.0f);
    EXPECT_NEAR(splat.depth, 100.0f, 1e-4f);
    // The conic is a 2 by 2 matrix that gives 1 on the splat's outline. For a round splat both
    // diagonal entries are 1 / 6.71, about 0.149, and the mixed ones are 0.
    EXPECT_NEAR(splat.conic[0], 1.0f / (rho * rho + 1.0f), 1e-5f);
    EXPECT_NEAR(splat.conic[1], 0.0f, 1e-6f);
    EXPECT_NEAR(splat.conic[2], 0.0f, 1e-6f);
    EXPECT_NEAR(splat.conic[3], 1.0f / (rho * rho + 1.0f), 1e-5f);
    const int bounds[4] = {rect.x0, rect.y0, rect.x1, rect.y1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(splat.bounds[i], bounds[i]);
    }
    const MyGeomkit::textureCoordinate centre =
        rig.frameBuffer.getTextureCoordinatesInViewFrustum()[0];
    EXPECT_NEAR(centre.u, n / 2, 1e-3f);
    EXPECT_NEAR(centre.v, n / 2, 1e-3f);
}
