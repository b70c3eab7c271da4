#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Daub.h"
#include "RenderedScene.h"
#include "StatusBar.h"
#include "ToolMouseEvents.h"
#include "model/EditHistory.h"
#include "painting/OrthoMapper.h"
#include "resources/Brush.h"

namespace
{

const QRgb plateColour = 0xff50a0c0u;
const QRgb paintColour = 0xffe02010u;
const int brushSize = 16;

// Everything a stamp may change, compared bit for bit.
struct Attributes
{
    Vector3D position;
    Vector3D normal;
    float radius;
    QRgb diffuseColour;
    QRgb specularColour;
    float ambient;
    float diffuse;
    float specular;
    float shininess;

    explicit Attributes(const SurfelInterface* s)
        : position(s->getPosition()), normal(s->getNormal()), radius(s->getRadius()),
          diffuseColour(s->getDiffuseColor()), specularColour(s->getSpecularColor()),
          ambient(s->getAmbientCoefficient()), diffuse(s->getDiffuseCoefficient()),
          specular(s->getSpecularCoefficient()), shininess(s->getShininess())
    {
    }
    bool operator==(const Attributes& o) const
    {
        auto same = [](const Vector3D& a, const Vector3D& b)
        { return a.x == b.x && a.y == b.y && a.z == b.z; };
        return same(position, o.position) && same(normal, o.normal) && radius == o.radius &&
               diffuseColour == o.diffuseColour && specularColour == o.specularColour &&
               ambient == o.ambient && diffuse == o.diffuse && specular == o.specular &&
               shininess == o.shininess;
    }
};

// The collection in its order, with every surfel's attributes.
typedef std::vector<std::pair<SurfelInterface*, Attributes>> Snapshot;

Snapshot snapshot(Object* object)
{
    Snapshot result;
    SurfelCollection* collection = object->getSurfelCollection();
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        result.emplace_back(s, Attributes(s));
    }
    return result;
}

QImage solidImage(QRgb colour)
{
    QImage image(brushSize, brushSize, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A dome: white in the middle, black at the rim and beyond.
QImage domeImage()
{
    QImage image(brushSize, brushSize, QImage::Format_RGB32);
    const float centre = 0.5f * (brushSize - 1);
    for (int y = 0; y < brushSize; ++y)
    {
        for (int x = 0; x < brushSize; ++x)
        {
            const float r = std::hypot(x - centre, y - centre) / (0.5f * brushSize);
            const int grey = int(255.0f * std::max(0.0f, 1.0f - r * r));
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return image;
}

// The brush's dome as a stamp at the tool's default depth raises it: 8 units at its middle,
// nothing from 16 units off.
float domeHeight(float distance)
{
    return 8.0f * std::max(0.0f, 1.0f - (distance / 16.0f) * (distance / 16.0f));
}

// A round hill 12 units high, which stands above the dome in its middle and below it on its
// flanks.
const float hillTop = 12.0f;
const float hillWidth = 6.0f;

float hillHeight(float x, float y)
{
    return hillTop * std::exp(-(x * x + y * y) / (2.0f * hillWidth * hillWidth));
}

} // namespace

// A plate of one colour, 200 units square, seen in the middle of the picture, and the brush
// tool selected on it with a 16 × 16 brush: the tool covers 32 units around the cursor, one
// brush pixel for every 2 units.
class DaubTest : public RenderedScene
{
protected:
    void SetUp() override
    {
        RenderedScene::SetUp();
        colourBrush.setChannel(SurfelInterface::DIFFUSE_COLOR, 1.0f, &paint);
        bumpBrush.setChannel(SurfelInterface::POSITION, 1.0f, &dome);
    }
    void TearDown() override
    {
        daub.deselectTool();
        EditHistory::destroyInstance();
        RenderedScene::TearDown();
    }

    void addPlateEvery(float step)
    {
        plate = addPlate("plate", 0.0f, 0.0f, plateZ, 100.0f, step, plateColour);
    }

    // A plate 80 units square with the hill in its middle, a surfel every unit of x and y
    // (small splats follow the round top closely), each facing away from the slope and wide
    // enough along it to close the surface.
    void addHillyPlate()
    {
        plate = new Object("hill");
        SurfelCollection* collection = plate->getSurfelCollection();
        collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
        const float step = 1.0f;
        for (float y = -40.0f; y <= 40.0f; y += step)
        {
            for (float x = -40.0f; x <= 40.0f; x += step)
            {
                const float h = hillHeight(x, y);
                const float gradientX = -x * h / (hillWidth * hillWidth);
                const float gradientY = -y * h / (hillWidth * hillWidth);
                const Vector3D normal = Vector3D(-gradientX, -gradientY, 1.0f).normalized();
                collection->addSurfel(Vector3D(x, y, objectZ(plateZ) + h), normal, Vector3D(),
                                      Vector3D(), step * 0.8f / normal.z, plateColour, 0xff000000u,
                                      0, 0.5f, 0.75f, 0.25f, 0.0f, {0.0f, 0.0f}, false);
            }
        }
        Scene::getInstance()->addObject(plate, true, false);
        Transformer::getSceneTransformer()->setObjectTransformationMatrix(identity);
    }

    // Renders the scene and selects the tool with the brush, shaped 32 units square and deep;
    // the tool hears the main widget's repaints as under the tool manager.
    void select(const Brush& brush)
    {
        render();
        daub.selectTool();
        chooseBrush(brush);
        QObject::connect(main, &RendererInterface::rendererWidgetRepainted, &daub,
                         &Daub::handleRendererWidgetRepainted);
    }
    // A brush chosen again gives the tool its fresh shape; the cases measure a tool of 32 units.
    void chooseBrush(const Brush& brush)
    {
        daub.handleSelectedBrushChanged(&brush);
        daub.getMapper()->setToolShape(brushSize, brushSize, brushSize);
    }
    void check(const char* name)
    {
        QRadioButton* button = daub.getBrushConfigurationWidget()->findChild<QRadioButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        button->setChecked(true);
    }

    void hover(QPointF p) { sendMouseEvent(daub, QEvent::MouseMove, p, Qt::NoButton, {}); }
    void press(QPointF p)
    {
        sendMouseEvent(daub, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    }
    void drag(QPointF p)
    {
        sendMouseEvent(daub, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    }
    void release(QPointF p)
    {
        sendMouseEvent(daub, QEvent::MouseButtonRelease, p, Qt::LeftButton, {});
    }
    void click(QPointF p)
    {
        hover(p);
        press(p);
        release(p);
    }

    // The viewport position of an object point on the plate.
    QPointF at(float x, float y)
    {
        const Vector2D p = pixelOf(Vector3D(x, y, plateZ));
        return QPointF(p.x, p.y);
    }

    const QImage paint = solidImage(paintColour);
    const QImage dome = domeImage();
    Brush colourBrush{"Paint", QSize(brushSize, brushSize)};
    Brush bumpBrush{"Bump", QSize(brushSize, brushSize)};
    Object* plate = nullptr;
    Daub daub;
};

TEST_F(DaubTest, AColourStampChangesOnlyTheSurfelsUnderTheBrushAndUndoesBitForBit)
{
    addPlateEvery(2.0f);
    const Snapshot before = snapshot(plate);
    select(colourBrush);
    hover(at(0, 0));
    ASSERT_TRUE(daub.isCursorReady());
    click(at(0, 0));

    int painted = 0;
    for (const auto& [surfel, old] : before)
    {
        const Vector3D p = old.position;
        const float reach = std::max(std::fabs(p.x), std::fabs(p.y));
        const Attributes now(surfel);
        // Surfels drawn whole under the tool are painted: their splats reach 1.6 units.
        if (reach <= 11.0f)
        {
            EXPECT_EQ(now.diffuseColour, paintColour) << p.x << ", " << p.y;
        }
        else if (reach >= 18.0f)
        {
            EXPECT_TRUE(now == old) << p.x << ", " << p.y;
        }
        // Only the colour is painted.
        Attributes expected = old;
        expected.diffuseColour = now.diffuseColour;
        EXPECT_TRUE(now == expected);
        painted += now.diffuseColour == paintColour;
    }
    EXPECT_GE(painted, 12 * 12);
    EXPECT_LE(painted, 17 * 17);
    // The picture shows it without a new frame.
    const Vector2D seen = pixelOf(Vector3D(0, 0, plateZ));
    EXPECT_EQ(main->getFrameBuffer()->getColor(int(seen.x), int(seen.y)) & 0xffffff,
              paintColour & 0xffffff);

    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Paint Stroke"));
    const Snapshot after = snapshot(plate);
    stack->undo();
    EXPECT_TRUE(snapshot(plate) == before);
    stack->redo();
    EXPECT_TRUE(snapshot(plate) == after);
}

TEST_F(DaubTest, AStrokeFromPressToReleaseIsOneStep)
{
    addPlateEvery(2.0f);
    const Snapshot before = snapshot(plate);
    select(colourBrush);
    QSignalSpy modified(Scene::getInstance(), &Scene::objectModified);
    hover(at(-40, 0));
    press(at(-40, 0));
    for (int x = -30; x <= 40; x += 10)
    {
        drag(at(float(x), 0));
    }
    EXPECT_TRUE(EditHistory::getInstance()->isRecording());
    release(at(40, 0));
    // Tiling 0: a stamp at the press and every quarter of the tool's width along the way.
    EXPECT_EQ(modified.count(), 1 + 8 * 2);
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    ASSERT_EQ(stack->count(), 1);
    stack->undo();
    EXPECT_TRUE(snapshot(plate) == before);
    click(at(0, 50));
    EXPECT_EQ(stack->count(), 1) << "a new stroke replaces the undone one";
    EXPECT_EQ(stack->index(), 1);
}

// Moves may come far apart when a stamp takes long; the stroke still covers its whole way.
TEST_F(DaubTest, AStrokeCoversItsWayHoweverFarApartTheMovesCome)
{
    addPlateEvery(2.0f);
    select(colourBrush);
    hover(at(-60, 0));
    press(at(-60, 0));
    drag(at(60, 0));
    release(at(60, 0));
    int unpainted = 0;
    SurfelCollection* collection = plate->getSurfelCollection();
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        const Vector3D p = s->getPosition();
        if (std::fabs(p.y) < 4.0f && std::fabs(p.x) < 60.0f)
        {
            unpainted += s->getDiffuseColor() != paintColour;
        }
    }
    EXPECT_EQ(unpainted, 0);
}

TEST_F(DaubTest, TilingSetsTheTravelBetweenStamps)
{
    addPlateEvery(2.0f);
    select(colourBrush);
    // 99: more than 0.99 of the tool's full width, 32 units, from the last patch.
    daub.getBrushConfigurationWidget()->getTilingSpinBox()->setValue(99);
    QSignalSpy modified(Scene::getInstance(), &Scene::objectModified);
    hover(at(-40, 0));
    press(at(-40, 0));
    struct Move
    {
        float x;
        int stamps;
    };
    // The cursor travels along the tool's u axis (the plate's x).
    const Move moves[] = {{-30, 1}, {-15, 1}, {-10, 1}, {-6, 2}, {10, 2}, {29, 3}, {40, 3}};
    for (const Move& move : moves)
    {
        drag(at(move.x, 0));
        EXPECT_EQ(modified.count(), move.stamps) << "at x = " << move.x;
    }
    release(at(40, 0));
    EXPECT_EQ(EditHistory::getInstance()->getUndoStack()->count(), 1);
}

TEST_F(DaubTest, BrushSamplingReplacesASparsePatchByAFullGridAndUndoPutsItBack)
{
    // A surfel every 6 units, with splats wide enough to close the surface: the patch has
    // holes between its samples, where the grid puts new ones.
    addPlateEvery(6.0f);
    const Snapshot before = snapshot(plate);
    const int all = int(before.size());
    check("samplingBrushRadioButton");
    select(colourBrush);
    click(at(0, 0));

    const Snapshot after = snapshot(plate);
    int grid = 0;
    int inside = 0;
    std::vector<float> xs;
    std::vector<float> ys;
    for (const auto& [surfel, now] : after)
    {
        const bool isNew = std::none_of(before.begin(), before.end(),
                                        [s = surfel](const auto& old) { return old.first == s; });
        const float reach = std::max(std::fabs(now.position.x), std::fabs(now.position.y));
        inside += reach < 15.0f;
        if (isNew)
        {
            ++grid;
            EXPECT_LT(reach, 17.0f);
            EXPECT_EQ(now.diffuseColour, paintColour);
            EXPECT_NEAR(now.position.z, objectZ(plateZ), 0.01f);
            xs.push_back(now.position.x);
            ys.push_back(now.position.y);
        }
    }
    EXPECT_EQ(grid, brushSize * brushSize);
    // Samples of the flat plate, one per brush pixel, 2 units apart.
    for (std::vector<float>* coordinates : {&xs, &ys})
    {
        std::sort(coordinates->begin(), coordinates->end());
        std::vector<float> rows{coordinates->front()};
        for (float c : *coordinates)
        {
            if (c - rows.back() > 0.5f)
            {
                EXPECT_NEAR(c - rows.back(), 2.0f, 0.05f);
                rows.push_back(c);
            }
        }
        EXPECT_EQ(int(rows.size()), brushSize);
    }
    // Before, about 5 × 5 samples lay there.
    EXPECT_GE(inside, 14 * 14);
    EXPECT_LT(int(after.size()) - all, brushSize * brushSize);

    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Sculpt Stroke"));
    stack->undo();
    EXPECT_TRUE(snapshot(plate) == before);
    stack->redo();
    EXPECT_TRUE(snapshot(plate) == after);
}

TEST_F(DaubTest, BrushSamplingRaisesABumpAlongTheNormals)
{
    addPlateEvery(2.0f);
    check("samplingBrushRadioButton");
    select(bumpBrush);
    click(at(0, 0));
    // depth 16 · 0.5 units at the dome's top; the rim stays on the plate.
    float top = -1e30f;
    SurfelCollection* collection = plate->getSurfelCollection();
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        const float lift = s->getPosition().z - objectZ(plateZ);
        top = std::max(top, lift);
        if (std::hypot(s->getPosition().x, s->getPosition().y) > 17.0f)
        {
            EXPECT_NEAR(lift, 0.0f, 0.01f);
        }
    }
    EXPECT_NEAR(top, 8.0f, 0.5f);
    // The normals lean outwards on the dome's flanks.
    SurfelInterface* flank = nullptr;
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        if (std::fabs(s->getPosition().x - 8.0f) < 1.5f && std::fabs(s->getPosition().y) < 1.5f)
        {
            flank = s;
        }
    }
    ASSERT_NE(flank, nullptr);
    EXPECT_GT(flank->getNormal().x, 0.2f);
    EXPECT_GT(flank->getNormal().z, 0.5f);
}

// A stamp half past the plate's edge sculpts the half over the plate, says so, and is undone
// whole.
TEST_F(DaubTest, BrushSamplingOverTheEdgeSculptsThePartOverTheSurface)
{
    addPlateEvery(2.0f);
    const Snapshot before = snapshot(plate);
    check("samplingBrushRadioButton");
    select(colourBrush);
    click(at(95, 0));
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("only the part over it"));
    int painted = 0;
    SurfelCollection* collection = plate->getSurfelCollection();
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        if (s->getDiffuseColor() == paintColour)
        {
            ++painted;
            // The plate's last splats reach 1.6 units past its edge; a brush pixel is 2 units.
            EXPECT_LT(s->getPosition().x, 104.0f);
            EXPECT_GT(s->getPosition().x, 78.0f);
            EXPECT_LT(s->getRadius(), 4.0f);
        }
    }
    // The tool spans x = 79 ... 111: 11 or 12 of the grid's 16 columns lie over the plate.
    EXPECT_GE(painted, 16 * 11);
    EXPECT_LE(painted, 16 * 12);
    stack->undo();
    EXPECT_TRUE(snapshot(plate) == before);
}

// On the hill, carving with the dome raises the surface up to the dome where it lies lower
// and leaves it where it stands higher; displacing along the normals would add the dome to the
// hill everywhere.
TEST_F(DaubTest, CarvingCutsTheSurfaceToTheBrushProfile)
{
    addHillyPlate();
    check("samplingBrushRadioButton");
    check("displCarvingRadioButton");
    // Straight at the hill, whose top is too round for a surface normal to be upright just
    // beside it.
    check("orientationFixedRadioButton");
    select(bumpBrush);
    const Snapshot before = snapshot(plate);
    click(at(0, 0));

    std::vector<Vector3D> grid;
    for (const auto& [surfel, now] : snapshot(plate))
    {
        const bool isNew = std::none_of(before.begin(), before.end(),
                                        [s = surfel](const auto& old) { return old.first == s; });
        if (isNew)
        {
            grid.push_back(now.position);
        }
    }
    ASSERT_EQ(int(grid.size()), brushSize * brushSize);
    // The grid lies evenly about the tool's centre.
    float cx = 0.0f;
    float cy = 0.0f;
    for (const Vector3D& p : grid)
    {
        cx += p.x / float(grid.size());
        cy += p.y / float(grid.size());
    }
    float top = -1e30f;
    int raised = 0;
    int kept = 0;
    for (const Vector3D& p : grid)
    {
        const float lift = p.z - objectZ(plateZ);
        top = std::max(top, lift);
        const float hill = hillHeight(p.x, p.y);
        const float dome = domeHeight(std::hypot(p.x - cx, p.y - cy));
        if (std::hypot(p.x, p.y) < 13.0f)
        {
            EXPECT_NEAR(lift, std::max(hill, dome), 0.6f) << p.x << ", " << p.y;
            raised += dome > hill + 1.0f;
            kept += hill > dome + 1.0f;
        }
    }
    EXPECT_NEAR(top, hillTop, 0.5f);
    // Both happen: the flanks rise to the dome and the top stays above it.
    EXPECT_GT(raised, 20);
    EXPECT_GT(kept, 4);
}

TEST_F(DaubTest, AdjustmentDragsAndKeysChangeOnlyTheirPartOfTheTool)
{
    addPlateEvery(2.0f);
    select(colourBrush);
    const QPointF centre = at(0, 0);
    hover(centre);
    OrthoMapper* mapper = daub.getMapper();
    ASSERT_NE(mapper, nullptr);
    struct Drag
    {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        float halfWidth, halfHeight, depth, angle;
    };
    // 60 pixels down from the press double what the drag changes, 60 up halve it.
    const Drag drags[] = {
        {"middle: size", Qt::MiddleButton, Qt::NoModifier, 32, 32, 32, 0},
        {"shift middle: width", Qt::MiddleButton, Qt::ShiftModifier, 32, 16, 16, 0},
        {"control middle: height", Qt::MiddleButton, Qt::ControlModifier, 16, 32, 16, 0},
        {"alt middle: depth", Qt::MiddleButton, Qt::AltModifier, 16, 16, 32, 0},
        {"right: angle", Qt::RightButton, Qt::NoModifier, 16, 16, 16, 0.6f},
        {"shift right: moves only", Qt::RightButton, Qt::ShiftModifier, 16, 16, 16, 0},
    };
    for (const Drag& d : drags)
    {
        SCOPED_TRACE(d.name);
        for (int direction : {1, -1})
        {
            chooseBrush(colourBrush); // back to the 16-unit shape
            hover(centre);
            const QPointF end = centre + QPointF(0, 60 * direction);
            sendMouseEvent(daub, QEvent::MouseButtonPress, centre, d.button, d.button, d.modifiers);
            // Any way between counts only by where the drag ends.
            sendMouseEvent(daub, QEvent::MouseMove, centre + QPointF(0, 13), Qt::NoButton, d.button,
                           d.modifiers);
            sendMouseEvent(daub, QEvent::MouseMove, end, Qt::NoButton, d.button, d.modifiers);
            sendMouseEvent(daub, QEvent::MouseButtonRelease, end, d.button, {}, d.modifiers);
            const auto scaled = [direction](float doubled)
            { return direction > 0 ? doubled : 16.0f * 16.0f / doubled; };
            EXPECT_FLOAT_EQ(mapper->getHalfWidth(), scaled(d.halfWidth)) << direction;
            EXPECT_FLOAT_EQ(mapper->getHalfHeight(), scaled(d.halfHeight)) << direction;
            EXPECT_FLOAT_EQ(mapper->getDepth(), scaled(d.depth)) << direction;
            EXPECT_FLOAT_EQ(mapper->getAngle(), direction * d.angle) << direction;
        }
    }
    EXPECT_EQ(EditHistory::getInstance()->getUndoStack()->count(), 0) << "adjusting paints nothing";

    chooseBrush(colourBrush);
    QKeyEvent invert(QEvent::KeyPress, Qt::Key_I, Qt::NoModifier, "i");
    daub.handleKeyPressEvent(&invert);
    EXPECT_FLOAT_EQ(mapper->getDepth(), -16.0f);

    // The fixed direction tilts by 0.01 rad per key.
    struct Key
    {
        int key;
        float polar, azimuth;
    };
    const Key keys[] = {
        {Qt::Key_8, 0.01f, 0.0f}, {Qt::Key_6, 0.01f, 0.01f}, {Qt::Key_2, 0.0f, 0.01f}};
    mapper->setFixedToolNormal(Vector3D::polarToCartesian(Vector3D(1, 0.5f, 0)));
    for (const Key& k : keys)
    {
        QKeyEvent event(QEvent::KeyPress, k.key, Qt::NoModifier);
        daub.handleKeyPressEvent(&event);
        const Vector3D polar = Vector3D::cartesianToPolar(mapper->getFixedToolNormal());
        EXPECT_NEAR(polar.x, 1.0f, 1e-5f);
        EXPECT_NEAR(polar.y, 0.5f + k.polar, 1e-5f);
        EXPECT_NEAR(polar.z, k.azimuth, 1e-5f);
    }
}

// After a bump, the outline on its flank stays where it was with the reference touching point
// and rises with the surface otherwise. With the surface normal its depth tip leans as the
// surface under it does (the plate as it was, with the reference; the bump's flank, otherwise);
// with the fixed direction it keeps that direction.
TEST_F(DaubTest, TheTouchingPointAndTheOrientationFollowTheSettings)
{
    enum Lean
    {
        UPRIGHT,
        WITH_THE_FLANK,
        ALONG_THE_FIXED_DIRECTION
    };
    struct Case
    {
        const char* touching;
        const char* orientation;
        bool outlineMoves;
        Lean lean;
    };
    const Case cases[] = {
        {"touchingReferenceRadioButton", "orientationNormalRadioButton", false, UPRIGHT},
        {"touchingSurfaceRadioButton", "orientationNormalRadioButton", true, WITH_THE_FLANK},
        {"touchingReferenceRadioButton", "orientationFixedRadioButton", false,
         ALONG_THE_FIXED_DIRECTION},
        {"touchingSurfaceRadioButton", "orientationFixedRadioButton", true,
         ALONG_THE_FIXED_DIRECTION}};
    addPlateEvery(2.0f);
    check("samplingBrushRadioButton");
    select(bumpBrush);
    // Half a radian off the plate's normal, away from the flank's lean.
    const Vector3D fixedDirection(-std::sin(0.5f), 0.0f, std::cos(0.5f));
    daub.getMapper()->setFixedToolNormal(fixedDirection);
    const float depth = daub.getMapper()->getDepth();
    for (int i = 0; i < 4; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.touching) + ", " + c.orientation);
        check(c.touching);
        check(c.orientation);
        // Each bump off the last one; the outline is looked at 8 units beside the bump's top,
        // where the bump's normal leans towards +x.
        const float x = -60.0f + 40.0f * float(i);
        const float y = -50.0f;
        hover(at(x + 8.0f, y));
        const QPolygon before = daub.getMapper()->getCursorPolygon();
        click(at(x, y));
        hover(at(x + 8.0f, y));
        const QPolygon after = daub.getMapper()->getCursorPolygon();
        EXPECT_EQ(after != before, c.outlineMoves)
            << before.point(5).y() << " " << after.point(5).y();

        // The depth tip (point 4) seen from the touching point (point 5), against the tip of an
        // upright and of a fixed-direction tool there.
        const Vector3D foot(x + 8.0f, y, plateZ);
        const Vector2D seenFoot = pixelOf(foot);
        const Vector2D upright = pixelOf(foot + Vector3D(0.0f, 0.0f, depth)) - seenFoot;
        const Vector2D fixed = pixelOf(foot + fixedDirection * depth) - seenFoot;
        const QPoint tip = after.point(4) - after.point(5);
        switch (c.lean)
        {
        case UPRIGHT:
            EXPECT_NEAR(tip.x(), upright.x, 1.5f);
            EXPECT_NEAR(tip.y(), upright.y, 1.5f);
            break;
        case WITH_THE_FLANK:
            // The flank rises by about a half: its normal leans by about 0.45 towards +x.
            EXPECT_GT(tip.x() - upright.x, 4.0f);
            EXPECT_LT(tip.x() - upright.x, 12.0f);
            EXPECT_NEAR(tip.y(), upright.y, 1.5f);
            break;
        case ALONG_THE_FIXED_DIRECTION:
            EXPECT_NEAR(tip.x(), fixed.x, 1.5f);
            EXPECT_NEAR(tip.y(), fixed.y, 1.5f);
            break;
        }
    }
    // Each stamp took the depth at its own place: four strokes.
    EXPECT_EQ(EditHistory::getInstance()->getUndoStack()->count(), 4);
}

TEST_F(DaubTest, NothingHappensAwayFromTheActiveObjectOrAfterDeselecting)
{
    addPlateEvery(2.0f);
    Object* other = addPlate("other", 0, 0, plateZ + 10, 20, 2, 0xff2050a0u, false);
    select(colourBrush);
    QSignalSpy modified(Scene::getInstance(), &Scene::objectModified);
    for (QPointF position : {at(0, 0), QPointF(1.5, 1.5)})
    {
        hover(position);
        EXPECT_FALSE(daub.isCursorReady());
        press(position);
        release(position);
    }
    EXPECT_EQ(modified.count(), 0);
    daub.deselectTool();
    EXPECT_EQ(daub.getMapper(), nullptr);
    Scene::getInstance()->setActiveObject(other->getName(), true);
    click(at(0, 0));
    EXPECT_EQ(EditHistory::getInstance()->getUndoStack()->count(), 0);
}
