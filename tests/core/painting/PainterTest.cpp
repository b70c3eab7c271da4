#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "Surfel1.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "painting/Painter.h"
#include "resources/Brush.h"
#include "services/Configuration.h"

namespace
{

const QSize brushSize(4, 3);

// A brush whose channels hold chosen values: a channel is made from any image and its
// components are then overwritten.
void fill(Brush& brush, int property, bool alpha, std::initializer_list<float> values)
{
    QImage image(brushSize, QImage::Format_RGB32);
    image.fill(Qt::black);
    if (alpha)
    {
        brush.setAlphaChannel(property, &image);
    }
    else
    {
        brush.setChannel(property, 1.0f, &image);
    }
    BrushChannel* channel = alpha ? brush.getAlphaChannel(property) : brush.getChannel(property);
    int i = 0;
    for (float value : values)
    {
        ChannelComponent* component = channel->getComponent(i++);
        for (int k = 0; k < component->getNOfValues(); ++k)
        {
            component->getValues()[k] = value;
        }
    }
}

class PainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        object = new Object("Painted");
        object->getSurfelCollection()->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
        Scene::getInstance()->addObject(object, true, false);
    }
    void TearDown() override
    {
        Scene::destroyInstance();
        Configuration::destroyInstance();
    }

    // A flat grid of the brush size in the z = 0 plane with the given spacing.
    QVector<SurfelInterface*> grid(float spacing)
    {
        QVector<SurfelInterface*> surfels;
        for (int y = 0; y < brushSize.height(); ++y)
        {
            for (int x = 0; x < brushSize.width(); ++x)
            {
                SurfelInterface* surfel = object->getSurfelCollection()->addSurfel(false);
                surfel->setPosition(Vector3D(x * spacing, y * spacing, 0.0f));
                surfel->setNormal(Vector3D(0.0f, 0.0f, 1.0f));
                surfels.append(surfel);
            }
        }
        return surfels;
    }

    SurfelInterface* surfel()
    {
        SurfelInterface* s = object->getSurfelCollection()->addSurfel(false);
        s->setDiffuseColor(0xff204060u);
        s->setShininess(0.75f);
        return s;
    }

    Object* object = nullptr;
    const QVector<MyGeomkit::textureCoordinate> noCoordinates;
};

TEST_F(PainterTest, TextureCoordinatesPaintColoursWithAndWithoutAlpha)
{
    struct Case
    {
        const char* name;
        bool withAlpha;
        float alpha;
        QRgb expected;
    };
    // Brush colour (1, 0.5, 0) is (255, 127, 0); the surfel's old colour is (0x20, 0x40, 0x60).
    const Case cases[] = {
        {"no alpha replaces", false, 0.0f, 0xffff7f00u},
        {"alpha 0 keeps", true, 0.0f, 0xff204060u},
        {"alpha 1 replaces", true, 1.0f, 0xffff7f00u},
        {"alpha 0.5 blends", true, 0.5f, qRgba(143, 95, 48, 0xff)},
    };
    for (const Case& c : cases)
    {
        Brush brush("b", brushSize);
        fill(brush, SurfelInterface::DIFFUSE_COLOR, false, {1.0f, 0.5f, 0.0f});
        if (c.withAlpha)
        {
            fill(brush, SurfelInterface::DIFFUSE_COLOR, true, {c.alpha});
        }
        SurfelInterface* s = surfel();
        s->setDiffuseColor(0x80204060u);
        Painter painter(&brush);
        EXPECT_TRUE(painter.paint({s}, 1, {{1.5f, 2.2f}}, 1.0f, nullptr, false)) << c.name;
        EXPECT_EQ(s->getDiffuseColor(), c.expected) << c.name;
    }
}

TEST_F(PainterTest, ShininessIsInPercentWithCoordinatesAndPlainOnAGrid)
{
    Brush brush("b", brushSize);
    fill(brush, SurfelInterface::SHININESS, false, {0.5f});
    Painter painter(&brush);
    SurfelInterface* s = surfel();
    ASSERT_TRUE(painter.paint({s}, 1, {{0.0f, 0.0f}}, 1.0f, nullptr, false));
    EXPECT_FLOAT_EQ(s->getShininess(), 50.0f);

    const QVector<SurfelInterface*> surfels = grid(1.0f);
    ASSERT_TRUE(painter.paint(surfels, surfels.size(), noCoordinates, 1.0f, nullptr, false));
    for (SurfelInterface* g : surfels)
    {
        EXPECT_FLOAT_EQ(g->getShininess(), 0.5f);
    }
}

TEST_F(PainterTest, CoordinatesOnOrPastTheEdgeReadTheLastPixel)
{
    Brush brush("b", brushSize);
    fill(brush, SurfelInterface::SPECULAR_COEFFICIENT, false, {0.0f});
    // Only the last column and row hold 0.9.
    ChannelComponent* component =
        brush.getChannel(SurfelInterface::SPECULAR_COEFFICIENT)->getComponent(0);
    component->setValue(brushSize.width() - 1, brushSize.height() - 1, 0.9f);
    Painter painter(&brush);
    const MyGeomkit::textureCoordinate coordinates[] = {
        {4.0f, 3.0f}, {1000.0f, 1e9f}, {3.999f, 2.5f}};
    for (const MyGeomkit::textureCoordinate& c : coordinates)
    {
        SurfelInterface* s = surfel();
        ASSERT_TRUE(painter.paint({s}, 1, {c}, 1.0f, nullptr, false));
        EXPECT_FLOAT_EQ(s->getSpecularCoefficient(), 0.9f) << c.u << ", " << c.v;
    }
    SurfelInterface* s = surfel();
    ASSERT_TRUE(painter.paint({s}, 1, {{-3.0f, -0.5f}}, 1.0f, nullptr, false));
    EXPECT_FLOAT_EQ(s->getSpecularCoefficient(), 0.0f);
}

TEST_F(PainterTest, NoCoordinatesToPaintChangesNothing)
{
    Brush brush("b", brushSize);
    fill(brush, SurfelInterface::DIFFUSE_COLOR, false, {1.0f, 1.0f, 1.0f});
    Painter painter(&brush);
    SurfelInterface* s = surfel();
    EXPECT_TRUE(painter.paint({s}, 0, {{1.0f, 1.0f}}, 1.0f, nullptr, false));
    EXPECT_EQ(s->getDiffuseColor(), 0xff204060u);
}

TEST_F(PainterTest, AGridWithoutPositionChannelKeepsPlaceAndNormalsButGetsRadii)
{
    Brush brush("b", brushSize);
    fill(brush, SurfelInterface::DIFFUSE_COLOR, false, {0.0f, 1.0f, 0.0f});
    Painter painter(&brush);
    const QVector<SurfelInterface*> surfels = grid(2.0f);
    for (SurfelInterface* s : surfels)
    {
        s->setNormal(Vector3D(0.6f, 0.0f, 0.8f));
    }
    ASSERT_TRUE(painter.paint(surfels, surfels.size(), noCoordinates, 1.0f, nullptr, false));
    for (int i = 0; i < surfels.size(); ++i)
    {
        const int x = i % brushSize.width();
        const int y = i / brushSize.width();
        EXPECT_EQ(surfels[i]->getPosition(), Vector3D(x * 2.0f, y * 2.0f, 0.0f));
        EXPECT_EQ(surfels[i]->getNormal(), Vector3D(0.6f, 0.0f, 0.8f));
        // Half of a central difference, or of twice the one-sided one at the border.
        EXPECT_FLOAT_EQ(surfels[i]->getRadius(), 2.0f);
        EXPECT_EQ(surfels[i]->getDiffuseColor(), 0xff00ff00u);
    }
}

TEST_F(PainterTest, NormalDisplacementMovesAlongTheNormalsAndTurnsThem)
{
    Brush brush("b", brushSize);
    fill(brush, SurfelInterface::POSITION, false, {0.0f});
    // A ridge along the second row.
    ChannelComponent* height = brush.getChannel(SurfelInterface::POSITION)->getComponent(0);
    for (int x = 0; x < brushSize.width(); ++x)
    {
        height->setValue(x, 1, 0.25f);
    }
    Painter painter(&brush);
    const QVector<SurfelInterface*> surfels = grid(1.0f);
    ASSERT_TRUE(painter.paint(surfels, surfels.size(), noCoordinates, 2.0f, nullptr, false));
    EXPECT_EQ(surfels[0]->getPosition(), Vector3D(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(surfels[5]->getPosition(), Vector3D(1.0f, 1.0f, 0.5f));
    // At (1, 0): tX = (2, 0, 0) between its row neighbours, tY = 2 ((1, 1, 0.5) - (1, 0, 0)) =
    // (0, 2, 1) at the border; the surface there rises towards the ridge, so its normal, on
    // the side of the normals the grid had, is (0, -2, 4) normalized.
    const Vector3D normal = surfels[1]->getNormal();
    EXPECT_NEAR(normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(normal.y, -2.0f / std::sqrt(20.0f), 1e-6f);
    EXPECT_NEAR(normal.z, 4.0f / std::sqrt(20.0f), 1e-6f);
}

// A grid sampled from splats is faceted: its differences give the facets' normals, not the
// surface's. Where the brush leaves it in place it keeps the normals it had, so it shades
// like the surface around it; where the brush lifts it, its normals turn as the lift does.
TEST_F(PainterTest, DisplacementTurnsTheNormalsTheGridHadAndKeepsThemWhereItDoesNotMove)
{
    Brush brush("b", brushSize);
    fill(brush, SurfelInterface::POSITION, false, {0.0f});
    ChannelComponent* height = brush.getChannel(SurfelInterface::POSITION)->getComponent(0);
    for (int x = 0; x < brushSize.width(); ++x)
    {
        height->setValue(x, 2, 0.5f);
    }
    Painter painter(&brush);
    const QVector<SurfelInterface*> surfels = grid(1.0f);
    const Vector3D leaning = Vector3D(0.6f, 0.0f, 0.8f);
    for (SurfelInterface* s : surfels)
    {
        s->setNormal(leaning);
    }
    ASSERT_TRUE(painter.paint(surfels, surfels.size(), noCoordinates, 1.0f, nullptr, false));
    // Row 0 and its neighbour row 1 stay where they were.
    for (int x = 0; x < brushSize.width(); ++x)
    {
        const Vector3D n = surfels[x]->getNormal();
        EXPECT_NEAR(n.x, 0.6f, 1e-6f) << x;
        EXPECT_NEAR(n.y, 0.0f, 1e-6f) << x;
        EXPECT_NEAR(n.z, 0.8f, 1e-6f) << x;
    }
    // Row 1 sees the lifted row 2 ahead: it leans back from it, by what the lift turned.
    const Vector3D n = surfels[brushSize.width() + 1]->getNormal();
    EXPECT_LT(n.y, -0.1f);
    EXPECT_NEAR(n.getLength(), 1.0f, 1e-5f);
}

TEST_F(PainterTest, AStretchedCompleteGridIsRejectedBeforeItsColours)
{
    Brush brush("b", brushSize);
    fill(brush, SurfelInterface::POSITION, false, {0.0f});
    fill(brush, SurfelInterface::DIFFUSE_COLOR, false, {1.0f, 1.0f, 1.0f});
    brush.getChannel(SurfelInterface::POSITION)->getComponent(0)->setValue(1, 1, 1.0f);
    Painter painter(&brush);
    const QVector<SurfelInterface*> surfels = grid(1.0f);
    // One pixel lifted by 40 grid spacings makes its neighbours' tangents far too long.
    EXPECT_FALSE(painter.paint(surfels, surfels.size(), noCoordinates, 40.0f, nullptr, false));
    for (SurfelInterface* s : surfels)
    {
        EXPECT_EQ(s->getDiffuseColor(), 0xffccccccu);
    }
    // The same lift on a grid with holes is never rejected.
    const QVector<SurfelInterface*> again = grid(1.0f);
    EXPECT_TRUE(painter.paint(again, again.size(), noCoordinates, 40.0f, nullptr, true));
    EXPECT_EQ(again[0]->getDiffuseColor(), 0xffffffffu);
}

TEST_F(PainterTest, HolesOfASparseGridAreSkippedAndLonelySurfelsKeepTheirShape)
{
    Brush brush("b", brushSize);
    fill(brush, SurfelInterface::POSITION, false, {0.0f});
    fill(brush, SurfelInterface::DIFFUSE_COLOR, false, {1.0f, 0.0f, 0.0f});
    Painter painter(&brush);
    QVector<SurfelInterface*> surfels = grid(1.0f);
    for (SurfelInterface* s : surfels)
    {
        s->setRadius(7.0f);
    }
    // Row 1 loses its middle; surfel (0, 2) keeps only its right neighbour horizontally and
    // none vertically once (0, 1) is gone too.
    surfels[1 * 4 + 1] = nullptr;
    surfels[1 * 4 + 2] = nullptr;
    surfels[1 * 4 + 0] = nullptr;
    ASSERT_TRUE(painter.paint(surfels, surfels.size(), noCoordinates, 1.0f, nullptr, true));
    // (0, 2): a right neighbour but no vertical one: unchanged shape, still painted.
    SurfelInterface* lonely = surfels[2 * 4 + 0];
    EXPECT_FLOAT_EQ(lonely->getRadius(), 7.0f);
    EXPECT_EQ(lonely->getNormal(), Vector3D(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(lonely->getDiffuseColor(), 0xffff0000u);
    // (3, 1): left neighbour missing, right outside; up and down there: no horizontal tangent.
    EXPECT_FLOAT_EQ(surfels[1 * 4 + 3]->getRadius(), 7.0f);
    // (1, 0): both horizontal neighbours, but nothing above and the one below is gone.
    EXPECT_FLOAT_EQ(surfels[0 * 4 + 1]->getRadius(), 7.0f);
}

} // namespace
