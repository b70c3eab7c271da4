/*
 * Places an OrthoMapper tool on a rendered plate and checks its shape, its outline on the screen
 * and the patch of surface it picks up. A cursor is drawn at a pixel first, which sets the tool on
 * the surface seen there; reconstructSurfaceFunction then reads that surface into a grid of brush
 * pixels, from which positions, normals, colours, distances and new surfels are taken. The results
 * rest on the last rendered picture, so the tests render again after changing the scene. Expected
 * values are in camera units, except in the last test, where the object is scaled and its own
 * units count.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "RenderedScene.h"
#include "painting/OrthoMapper.h"
#include "resources/ChannelComponent.h"
#include "services/ViewFraming.h"

namespace
{

// Three different channels, so that swapped channels would not go unnoticed.
const QRgb plateColour = 0xffc08040u;

// One drag of the mouse and the shape it has to lead to. `delta` is the drag in pixels, `kind`
// tells what it changes, and the remaining values are the expected state of the whole tool, so
// that an unwanted side effect shows as well.
struct ShapeCase
{
    const char* name;
    OrthoMapper::_cursor kind;
    int delta;
    float halfWidth, halfHeight, depth, angle;
};

class OrthoMapperTest : public RenderedScene
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the plate is added to its scene. Rendering comes
        // last, since the mapper reads depths and objects from the finished picture.
        RenderedScene::SetUp();
        plate = addPlate("plate", 0.0f, 0.0f, plateZ, 100.0f, 2.0f, plateColour);
        render();
    }

    // The half pixel points at the middle of a pixel and not at its corner.
    Vector2D centre() const { return Vector2D(viewSize / 2 + 0.5f, viewSize / 2 + 0.5f); }

    // Most cases measure a tool as wide and high, in camera units, as its buffer in pixels, and
    // as deep as its smaller side.
    static void shapeLikeItsBuffer(OrthoMapper& mapper)
    {
        const QSize size = mapper.getBufferSize();
        // setToolShape takes half extents. A 16 x 16 buffer thus gives a tool that reaches 16
        // units to each side, 32 in all, or two camera units per brush pixel; many expected values
        // below rest on this factor of two.
        mapper.setToolShape(float(size.width()), float(size.height()),
                            float(std::min(size.width(), size.height())));
    }

    Object* plate = nullptr;
};

// A fresh tool takes a tenth of the scene's radius, as the camera sees it, along the buffer's
// longer side, whatever units the scan comes in.
TEST_F(OrthoMapperTest, AFreshToolTakesAShareOfTheScenesSize)
{
    for (float scale : {0.01f, 1.0f, 1000.0f})
    {
        SCOPED_TRACE(scale);
        Scene::getInstance()->setScale(scale, scale, scale, false);
        Scene::getInstance()->emitObjectModifiedSignal(false);
        const float half = 0.1f * ViewFraming::getSceneRadius();
        // The plate reaches 100 units from its centre to each side, so its corners are sqrt(2) *
        // 100 away. At scale 1 this gives a half width of about 14.14.
        EXPECT_NEAR(half, 0.1f * std::sqrt(2.0f) * 100.0f * scale, 0.01f * half);
        OrthoMapper mapper(QSize(32, 16), OrthoMapper::PYRAMID);
        EXPECT_FLOAT_EQ(mapper.getHalfWidth(), half);
        // The shape follows the buffer's proportions: 32 x 16 makes the height half the width, and
        // the depth takes the smaller of both.
        EXPECT_FLOAT_EQ(mapper.getHalfHeight(), half / 2.0f);
        EXPECT_FLOAT_EQ(mapper.getDepth(), half / 2.0f);
        // Creating a mapper also resizes the auxiliary renderer to the brush buffer.
        EXPECT_EQ(
            RendererManager::getInstance()->getAuxiliaryRenderer()->getFrameBuffer()->getSize(),
            QSize(32, 16));
    }
}

// Framed in the view, scans of a hundredth, one and a thousand units across get outlines of the
// same size on the screen.
TEST_F(OrthoMapperTest, TheFreshOutlineCoversTheSameShareOfTheFramedViewAtAnyScale)
{
    std::vector<int> widths;
    for (float size : {0.01f, 1.0f, 1000.0f})
    {
        SCOPED_TRACE(size);
        Scene::getInstance()->reset(true, false);
        // A plate of 50 x 50 surfels, somewhere off the origin in the scan's own units.
        Object* scan = new Object("scan");
        // The spacing of the surfels, equal to the 0.02 * size used for the positions. The radius
        // of 0.8 steps makes neighbours overlap, so the plate has no holes at any of the sizes.
        const float step = size / 50.0f;
        for (int y = 0; y < 50; ++y)
        {
            for (int x = 0; x < 50; ++x)
            {
                scan->getSurfelCollection()->addSurfel(
                    Vector3D((3.0f + x * 0.02f) * size, (-7.0f + y * 0.02f) * size, 5.0f * size),
                    Vector3D(0, 0, 1), Vector3D(), Vector3D(), 0.8f * step, plateColour,
                    0xff000000u, 0, 0.5f, 0.75f, 0.25f, 0.0f, {0.0f, 0.0f}, false);
            }
        }
        Scene::getInstance()->addObject(scan, true, true);
        // The view has to be framed before rendering, because the outline is measured in pixels of
        // this view.
        ASSERT_TRUE(ViewFraming::frameVisibleObjects(true));
        render();
        OrthoMapper mapper(QSize(16, 16), OrthoMapper::LINE);
        ASSERT_TRUE(mapper.drawCursor(centre(), 0.0f));
        const QPolygon& outline = mapper.getCursorPolygon();
        // Points 0 and 2 are opposite corners of the outline, so their distance in x is its width.
        widths.push_back(std::abs(outline.point(2).x() - outline.point(0).x()));
    }
    // The first width is held between fixed limits, since three equally wrong outlines would
    // otherwise pass. The other two may differ from it by one pixel of rounding.
    EXPECT_GT(widths[0], 10);
    EXPECT_LT(widths[0], viewSize / 3);
    EXPECT_NEAR(widths[1], widths[0], 1);
    EXPECT_NEAR(widths[2], widths[0], 1);
}

// Every pixel of a drag scales by the same factor, 60 pixels double and 60 halve; nothing goes
// below a thousandth of the fresh size, from where it grows again.
TEST_F(OrthoMapperTest, AdjustingTheShape)
{
    OrthoMapper fresh(QSize(32, 16), OrthoMapper::LINE);
    const float w = fresh.getHalfWidth();
    const float h = fresh.getHalfHeight();
    const float d = fresh.getDepth();
    const float smallest = w * 1e-3f;
    // A drag multiplies by 2 to the power of delta / 60: -120 gives 1/4, 30 gives sqrt(2) and 180
    // gives 8. The lower limit works in two ways. A single side stops at it, whereas a change of
    // size that would cross it is refused as a whole, which keeps the proportions. The angle is
    // added and not multiplied, 150 pixels making 1.5.
    const ShapeCase cases[] = {
        {"size doubles", OrthoMapper::SIZE, 60, 2 * w, 2 * h, 2 * d, 0.0f},
        {"size halves", OrthoMapper::SIZE, -60, w / 2, h / 2, d / 2, 0.0f},
        {"size far below the smallest is refused", OrthoMapper::SIZE, -1200, w, h, d, 0.0f},
        {"width", OrthoMapper::WIDTH, -120, w / 4, h, d, 0.0f},
        {"width stops at the smallest", OrthoMapper::WIDTH, -2000, smallest, h, d, 0.0f},
        {"height", OrthoMapper::HEIGHT, 30, w, h * std::sqrt(2.0f), d, 0.0f},
        {"depth", OrthoMapper::DEPTH, 180, w, h, 8 * d, 0.0f},
        {"angle in hundredths of a radian", OrthoMapper::ANGLE, 150, w, h, d, 1.5f},
    };
    for (const ShapeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        OrthoMapper mapper(QSize(32, 16), OrthoMapper::LINE);
        // Stores the shape that the following deltas refer to.
        mapper.initAdjustCursorShape();
        // Only the way from the drag's start counts.
        mapper.adjustCursorShape(c.kind, c.delta / 2);
        // The second call replaces the first. If the deltas added up, 30 and then 60 pixels would
        // scale by 2 to the power of 1.5 and not by 2.
        mapper.adjustCursorShape(c.kind, c.delta);
        EXPECT_FLOAT_EQ(mapper.getHalfWidth(), c.halfWidth);
        EXPECT_FLOAT_EQ(mapper.getHalfHeight(), c.halfHeight);
        EXPECT_FLOAT_EQ(mapper.getDepth(), c.depth);
        EXPECT_FLOAT_EQ(mapper.getAngle(), c.angle);
    }
}

TEST_F(OrthoMapperTest, TheSmallestWidthGrowsAgainAndInvertDepthFlipsIt)
{
    OrthoMapper mapper(QSize(32, 16), OrthoMapper::LINE);
    const float w = mapper.getHalfWidth();
    const float d = mapper.getDepth();
    mapper.initAdjustCursorShape();
    mapper.adjustCursorShape(OrthoMapper::WIDTH, -2000);
    // Begins a new drag at the clamped width. 600 pixels are ten doublings, a factor of 1024,
    // which brings a thousandth back to 1.024 times the fresh width.
    mapper.initAdjustCursorShape();
    mapper.adjustCursorShape(OrthoMapper::WIDTH, 600);
    EXPECT_FLOAT_EQ(mapper.getHalfWidth(), w * 1e-3f * 1024.0f);
    mapper.invertDepth();
    EXPECT_FLOAT_EQ(mapper.getDepth(), -d);
    // The depth keeps its side when it is dragged.
    mapper.initAdjustCursorShape();
    // Scaling keeps the sign, so an inverted tool stays inverted: -d doubles to -2d.
    mapper.adjustCursorShape(OrthoMapper::DEPTH, 60);
    EXPECT_FLOAT_EQ(mapper.getDepth(), -2 * d);
}

// Covers the three cursor states: 2 is solid over the active object, 1 dotted over another one and
// 0 not drawn. drawCursor returns true only for the solid one.
TEST_F(OrthoMapperTest, CursorIsSolidOnlyOverTheActiveObject)
{
    // A smaller plate ten units nearer the eye hides the middle of the first one. The last
    // argument leaves the first plate active.
    Object* other = addPlate("other", 0.0f, 0.0f, plateZ + 10.0f, 20.0f, 2.0f, 0xff2050a0u, false);
    render();
    OrthoMapper mapper(QSize(16, 16), OrthoMapper::LINE);
    shapeLikeItsBuffer(mapper);

    EXPECT_TRUE(mapper.drawCursor(Vector2D(50.5f, 50.5f), 0.0f));
    EXPECT_EQ(mapper.getCursorState(), 2);
    EXPECT_TRUE(mapper.isCursorDrawn());
    const int solid = overlayPixels();
    EXPECT_GT(solid, 100);

    // Makes sure that the other object really is what the picture shows there; otherwise the
    // dotted state below could have another cause.
    ASSERT_EQ(main->getFrameBuffer()->getObjectAtPixel(100, 100), other);
    EXPECT_FALSE(mapper.drawCursor(centre(), 0.0f));
    EXPECT_EQ(mapper.getCursorState(), 1);
    const int dotted = overlayPixels();
    EXPECT_GT(dotted, 0);
    // A dotted outline sets clearly fewer pixels than a solid one of the same tool.
    EXPECT_LT(dotted, solid * 3 / 4);

    // No object lies under this pixel near the corner. The dotted outline from before has to
    // vanish too, hence the check for an empty overlay.
    EXPECT_FALSE(mapper.drawCursor(Vector2D(1.5f, 1.5f), 0.0f));
    EXPECT_EQ(mapper.getCursorState(), 0);
    EXPECT_FALSE(mapper.isCursorDrawn());
    EXPECT_EQ(overlayPixels(), 0);

    // A position outside the view has no pixel to look up and counts as no object.
    EXPECT_FALSE(mapper.drawCursor(Vector2D(-3.0f, 50.0f), 0.0f));
    EXPECT_EQ(mapper.getCursorState(), 0);
}

// Drawing works as a toggle: renderCursor repeats the outline at the same place, which removes it
// and clears the drawn flag. A caller therefore has to keep drawing and erasing in pairs.
TEST_F(OrthoMapperTest, DrawingTwiceErasesTheOutline)
{
    OrthoMapper mapper(QSize(16, 16), OrthoMapper::PYRAMID);
    shapeLikeItsBuffer(mapper);
    ASSERT_TRUE(mapper.drawCursor(centre(), 0.0f));
    mapper.renderCursor();
    EXPECT_FALSE(mapper.isCursorDrawn());
    EXPECT_EQ(overlayPixels(), 0);
}

TEST_F(OrthoMapperTest, OutlineSpansTheToolOnScreen)
{
    OrthoMapper mapper(QSize(16, 8), OrthoMapper::LINE);
    shapeLikeItsBuffer(mapper);
    ASSERT_TRUE(mapper.drawCursor(centre(), 0.0f));
    // A tool of 32 x 16 camera units on the plate, seen at plateZ.
    const Vector2D corner = pixelOf(Vector3D(-16.0f, -8.0f, plateZ));
    const Vector2D opposite = pixelOf(Vector3D(16.0f, 8.0f, plateZ));
    const QPolygon& outline = mapper.getCursorPolygon();
    EXPECT_NEAR(outline.point(0).x(), corner.x, 1.5);
    EXPECT_NEAR(outline.point(0).y(), corner.y, 1.5);
    EXPECT_NEAR(outline.point(2).x(), opposite.x, 1.5);
    EXPECT_NEAR(outline.point(2).y(), opposite.y, 1.5);
}

// A spacing of 1 asks for a full tool width between patches. Ten pixels from the last patch are
// too few and the cursor turns dotted, even though it is over the active object; 40 pixels are
// enough. The other tests pass 0, which switches this off.
TEST_F(OrthoMapperTest, SpacingHoldsTheCursorNearTheLastPatch)
{
    OrthoMapper mapper(QSize(16, 16), OrthoMapper::LINE);
    shapeLikeItsBuffer(mapper);
    ASSERT_TRUE(mapper.drawCursor(centre(), 1.0f));
    bool allCovered = false;
    // The distance is measured from a patch, so one has to be taken before the spacing can hold
    // the cursor back.
    ASSERT_TRUE(mapper.reconstructSurfaceFunction(allCovered));
    // The tool is 32 units wide, about 30 pixels.
    EXPECT_FALSE(mapper.drawCursor(centre() + Vector2D(10.0f, 0.0f), 1.0f));
    EXPECT_EQ(mapper.getCursorState(), 1);
    EXPECT_TRUE(mapper.drawCursor(centre() + Vector2D(40.0f, 0.0f), 1.0f));
}

TEST_F(OrthoMapperTest, PatchMapsBrushPixelsOntoTheSurface)
{
    OrthoMapper mapper(QSize(16, 16), OrthoMapper::LINE);
    shapeLikeItsBuffer(mapper);
    ASSERT_TRUE(mapper.drawCursor(centre(), 0.0f));
    bool allCovered = false;
    ASSERT_TRUE(mapper.reconstructSurfaceFunction(allCovered));
    EXPECT_TRUE(allCovered);

    // The camera point under the cursor, worked out from the depth of the pixel it is on. The
    // patch is centred there.
    const Vector3D under = Transformer::getSceneTransformer()->viewPortToCamera(
        centre(), main->getFrameBuffer()->getDepth(100, 100));
    // Brush pixel (x, y) covers two camera units; rows run downwards.
    const struct
    {
        int x, y;
    } pixels[] = {{8, 8}, {0, 0}, {15, 0}, {4, 12}};
    for (const auto& p : pixels)
    {
        const Vector3D position = mapper.getSurfacePosition(p.x, p.y);
        // The + 0.5f goes to the middle of a brush pixel and 8 is half the buffer. Pixel (0, 0)
        // lies (0.5 - 8) * 2 = -15 units from the centre in x and, as y is subtracted, 15 units
        // above it.
        EXPECT_NEAR(position.x, under.x + (p.x + 0.5f - 8.0f) * 2.0f, 0.3f);
        EXPECT_NEAR(position.y, under.y - (p.y + 0.5f - 8.0f) * 2.0f, 0.3f);
        EXPECT_NEAR(position.z, objectZ(plateZ), 0.3f);
        const Vector3D normal = mapper.getSurfaceNormal(p.x, p.y);
        EXPECT_NEAR(normal.z, 1.0f, 1e-3f);
        // The mask leaves the alpha byte out of the comparison.
        EXPECT_EQ(mapper.getSurfaceDiffuseColor(p.x, p.y) & 0xffffffu, plateColour & 0xffffffu);
    }

    SurfelCollection* collection = plate->getSurfelCollection();
    const unsigned int before = collection->getNofSurfels();
    SurfelInterface* inserted = mapper.insertNewSurfel(collection, 4, 12);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(collection->getNofSurfels(), before + 1);
    // The new surfel sits where the patch has its surface for the same brush pixel.
    EXPECT_NEAR(inserted->getPosition().x, mapper.getSurfacePosition(4, 12).x, 1e-4f);
    EXPECT_NEAR(inserted->getPosition().z, objectZ(plateZ), 0.3f);
}

TEST_F(OrthoMapperTest, VisibleSurfelsAreTheOnesUnderTheTool)
{
    OrthoMapper mapper(QSize(16, 16), OrthoMapper::LINE);
    shapeLikeItsBuffer(mapper);
    ASSERT_TRUE(mapper.drawCursor(centre(), 0.0f));
    const Vector3D under = Transformer::getSceneTransformer()->viewPortToCamera(
        centre(), main->getFrameBuffer()->getDepth(100, 100));
    QVector<SurfelInterface*> surfels;
    // Starts at a value no count can have, so that the call has to write it.
    int count = -1;
    mapper.computeAllVisibleSurfels(surfels, count);
    int inner = 0;
    SurfelCollection* collection = plate->getSurfelCollection();
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        const Vector3D d = s->getPosition() - under;
        // Adds 1 for a surfel at most 10 units away in x and y, well inside the tool's 16. These
        // have to be listed, while the rim between 10 and 16 is left open; nothing beyond 16 may
        // appear.
        inner += std::fabs(d.x) < 10.0f && std::fabs(d.y) < 10.0f;
    }
    ASSERT_GE(count, inner);
    // The walk is bounded by `count` and not by the size of the vector.
    for (int i = 0; i < count; ++i)
    {
        const Vector3D d = surfels[i]->getPosition() - under;
        EXPECT_LE(std::fabs(d.x), 16.0f);
        EXPECT_LE(std::fabs(d.y), 16.0f);
    }
}

// A tool without width, or one whose normal runs along the camera's x axis, has no usable frame.
// The reconstruction then has to report failure, and the surfel list has to come back empty
// instead of repeating the previous patch.
TEST_F(OrthoMapperTest, DegenerateToolFrameRendersAndListsNothing)
{
    const struct
    {
        const char* name;
        bool zeroWidth;
        bool normalAlongX;
    } cases[] = {{"zero width", true, false}, {"normal along the camera x axis", false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        OrthoMapper mapper(QSize(16, 16), OrthoMapper::LINE);
        shapeLikeItsBuffer(mapper);
        QVector<SurfelInterface*> surfels;
        int count = -1;
        // A good patch first, so that a stale one could be handed out.
        ASSERT_TRUE(mapper.drawCursor(centre(), 0.0f));
        mapper.computeAllVisibleSurfels(surfels, count);
        ASSERT_GT(count, 0);
        if (c.zeroWidth)
        {
            mapper.setToolShape(0.0f, 16.0f, 16.0f);
        }
        if (c.normalAlongX)
        {
            // Turns off following the surface, so that the fixed normal is used.
            mapper.setToolOrientation(false);
            mapper.setFixedToolNormal(Vector3D(1.0f, 0.0f, 0.0f));
        }
        // The return value is not looked at; the call only has to put the tool into its degenerate
        // state.
        mapper.drawCursor(centre(), 0.0f);
        // Set to true so that the failing call has to clear it.
        bool allCovered = true;
        EXPECT_FALSE(mapper.reconstructSurfaceFunction(allCovered));
        EXPECT_FALSE(allCovered);
        mapper.computeAllVisibleSurfels(surfels, count);
        EXPECT_EQ(count, 0);
    }
}

TEST_F(OrthoMapperTest, ReferenceCopyKeepsTheTouchingPoint)
{
    OrthoMapper mapper(QSize(16, 16), OrthoMapper::LINE);
    shapeLikeItsBuffer(mapper);
    // The mapper keeps a copy of the surface from here on and places the cursor by that copy and
    // not by the current picture.
    mapper.setTouchingPointAlignment(true);
    ASSERT_TRUE(mapper.drawCursor(centre(), 0.0f));
    const QPolygon before = mapper.getCursorPolygon();
    // The surface comes nearer; the copy still describes it as it was.
    plate->translate(0.0f, 0.0f, 150.0f, false);
    render();
    ASSERT_TRUE(mapper.drawCursor(centre(), 0.0f));
    EXPECT_EQ(mapper.getCursorPolygon().point(0), before.point(0));
    // Drops the copy. The next cursor is placed on the moved plate, which is nearer and gives
    // another outline.
    mapper.reset();
    ASSERT_TRUE(mapper.drawCursor(centre(), 0.0f));
    EXPECT_NE(mapper.getCursorPolygon().point(0), before.point(0));
}

// The plane goes through the farthest point of the patch, or through the nearest one when the
// depth is inverted. With a step of 4 units the middle is at 4 and the rim at 0, or the middle at
// 0 and the rim at -4. The direction returned points towards the eye in both cases.
TEST_F(OrthoMapperTest, DistancesToTheToolPlaneMeasureFromTheFarthestOrNearestPoint)
{
    // A raised square in the middle of the plate, four units nearer the eye.
    fillPlate(plate, 0.0f, 0.0f, plateZ + 4.0f, 6.0f, 1.0f, plateColour);
    render();
    const struct
    {
        const char* name;
        bool inverted;
        float centre, rim;
    } cases[] = {{"above the farthest point", false, 4.0f, 0.0f},
                 {"below the nearest point", true, 0.0f, -4.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        OrthoMapper mapper(QSize(16, 16), OrthoMapper::LINE);
        shapeLikeItsBuffer(mapper);
        if (c.inverted)
        {
            mapper.invertDepth();
        }
        ASSERT_TRUE(mapper.drawCursor(centre(), 0.0f));
        bool allCovered = false;
        ASSERT_TRUE(mapper.reconstructSurfaceFunction(allCovered));
        ASSERT_TRUE(allCovered);
        ChannelComponent heights(QSize(16, 16));
        const Vector3D axis = mapper.setDistancesToToolPlane(&heights);
        // Brush pixel (8, 8) is one unit off the middle and so on the square, which reaches 6
        // units. The other two are 15 units away in x and lie on the plate.
        EXPECT_NEAR(heights.getValue(8, 8), c.centre, 0.2f);
        EXPECT_NEAR(heights.getValue(0, 0), c.rim, 0.2f);
        EXPECT_NEAR(heights.getValue(15, 3), c.rim, 0.2f);
        EXPECT_NEAR(axis.z, 1.0f, 1e-3f);
    }
}

// Both viewers are windows of the same title, told apart by their object names. Counting exactly
// two among the visible windows also shows that none is opened twice.
TEST_F(OrthoMapperTest, VisualizedPatchShowsBothViewers)
{
    OrthoMapper mapper(QSize(16, 16), OrthoMapper::LINE);
    shapeLikeItsBuffer(mapper);
    mapper.setVisualizePatchEnable(true);
    ASSERT_TRUE(mapper.drawCursor(centre(), 0.0f));
    bool allCovered = false;
    ASSERT_TRUE(mapper.reconstructSurfaceFunction(allCovered));
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (widget->windowTitle() == "Image Viewer" && widget->isVisible())
        {
            ++shown;
            EXPECT_TRUE(widget->objectName() == "RGB Viewer" || widget->objectName() == "Z Viewer");
        }
    }
    EXPECT_EQ(shown, 2);
}

} // namespace

TEST_F(OrthoMapperTest, DepthsAreMeasuredInTheActiveObjectsUnits)
{
    // The plate made four times smaller in its own coordinates and scaled up by its object,
    // with a square in the middle raised 2 object units (8 camera units) toward the eye: the
    // picture is the same as of a plate in camera units, but one camera unit is a quarter of
    // an object unit.
    Scene::getInstance()->removeObject(plate, false);
    Object* scaled = new Object("scaled");
    SurfelCollection* collection = scaled->getSurfelCollection();
    // Chosen before the surfels are added, so that they are created in this class.
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    const float plateZInObject = objectZ(plateZ) / 4.0f;
    const struct
    {
        // Scaled by 4, the first layer reaches 100 units with a step of 2, like the fixture's
        // plate. The second reaches 12 units and stands 2 * 4 = 8 units nearer the eye.
        float half, step, z;
    } layers[] = {{25.0f, 0.5f, plateZInObject}, {3.0f, 0.25f, plateZInObject + 2.0f}};
    for (const auto& layer : layers)
    {
        // The small margin keeps the last row even if the summed steps end slightly above the
        // edge.
        for (float y = -layer.half; y <= layer.half + 1e-4f; y += layer.step)
        {
            for (float x = -layer.half; x <= layer.half + 1e-4f; x += layer.step)
            {
                collection->addSurfel(Vector3D(x, y, layer.z), Vector3D(0, 0, 1), Vector3D(),
                                      Vector3D(), 0.8f * layer.step, plateColour, 0xff000000u, 0,
                                      0.5f, 0.75f, 0.25f, 0.0f, {0.0f, 0.0f}, false);
            }
        }
    }
    scaled->setScale(4.0f, 4.0f, 4.0f, false);
    Scene::getInstance()->addObject(scaled, true, false);
    float matrix[16];
    scaled->getTransformationMatrix(matrix);
    // Hands the object's matrix to the transformer before rendering, so that camera and object
    // coordinates can be converted with the factor of 4.
    Transformer::getSceneTransformer()->setObjectTransformationMatrix(matrix);
    render();

    OrthoMapper mapper(QSize(32, 16), OrthoMapper::PYRAMID);

    shapeLikeItsBuffer(mapper);
    ASSERT_TRUE(mapper.drawCursor(centre(), 0.0f));
    bool allCovered = false;
    ASSERT_TRUE(mapper.reconstructSurfaceFunction(allCovered));
    ASSERT_TRUE(allCovered);
    // One camera unit is 1 / 4 of an object unit, and the square's 8 camera units of height make 8
    // * 0.25 = 2 in the line below.
    EXPECT_NEAR(mapper.objectUnitsPerCameraUnit(), 0.25f, 1e-4f);
    EXPECT_NEAR(mapper.getZScale(), 2.0f, 1e-4f);
    // Carving distances and their direction are in object units too: the square stands
    // 2 units above the plate, the plate lies at its own farthest point, and the direction is
    // a unit one.
    ChannelComponent distances(QSize(32, 16));
    const Vector3D direction = mapper.setDistancesToToolPlane(&distances);
    EXPECT_NEAR(direction.getLength(), 1.0f, 1e-5f);
    EXPECT_NEAR(direction.z, 1.0f, 1e-3f);
    // The tool is 64 x 32 camera units, 2 a brush pixel; the square 24 x 24 in the middle.
    EXPECT_NEAR(distances.getValue(16, 8), 2.0f, 0.05f);
    // Pixel (13, 5) is (13.5 - 16) * 2 = -5 units off the middle in x and (5.5 - 8) * 2 = -5 in y,
    // still on the square. The corner pixels are 31 and 15 units away, beyond its 12.
    EXPECT_NEAR(distances.getValue(13, 5), 2.0f, 0.05f);
    EXPECT_NEAR(distances.getValue(0, 0), 0.0f, 0.05f);
    EXPECT_NEAR(distances.getValue(31, 15), 0.0f, 0.05f);
    // A surfel put on the square lies on it, in object coordinates.
    SurfelInterface* inserted = mapper.insertNewSurfel(collection, 16, 8);
    ASSERT_NE(inserted, nullptr);
    EXPECT_NEAR(inserted->getPosition().z, plateZInObject + 2.0f, 0.05f);
}
