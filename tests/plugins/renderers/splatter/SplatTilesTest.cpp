/*
 * Draws whole scenes through Splatter and checks that tiled drawing, with any tested number of
 * threads and with or without vector instructions, leaves the same frame as drawing splat by
 * splat. Objects go into the Scene singleton, which the renderers draw from, so two renderers in
 * one test see the same surfels and their frames can be compared even by pointer. A Frame copies
 * the result out of a renderer, and expectSameFrame compares two of them. Further tests change
 * surfels between frames, look for holes in a sphere and set the thread count through the
 * configuration. The fixture destroys the scene after each test.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSpinBox>
#include <QThread>
#include <QUndoStack>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "SplatInstructions.h"
#include "Splatter.h"
#include "Surfel1.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"

namespace
{

const double pi = 3.14159265358979;

struct SurfelSample
{
    Vector3D position;
    Vector3D normal;
};

// Evenly spread points on a sphere of the given radius around the origin (a golden-angle spiral;
// the angle is reduced in double precision, or points pile up on a few meridians).
std::vector<SurfelSample> sphere(int n, float radius)
{
    std::vector<SurfelSample> samples;
    const double golden = pi * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i)
    {
        // Equal steps in y cut a sphere into bands of equal area, so one point per step spreads
        // them evenly. The half step keeps the points off the poles: four points get y = 0.75,
        // 0.25, -0.25 and -0.75, and the root below stays above zero.
        const double y = 1.0 - 2.0 * (i + 0.5) / n;
        const double ring = std::sqrt(1.0 - y * y);
        const double angle = std::fmod(golden * i, 2.0 * pi);
        const Vector3D normal(static_cast<float>(ring * std::cos(angle)), static_cast<float>(y),
                              static_cast<float>(ring * std::sin(angle)));
        samples.push_back({normal * radius, normal});
    }
    return samples;
}

// Adds the samples to a new object in a shuffled order, as a scan delivers them.
Object* addObject(const char* name, std::vector<SurfelSample> samples, float surfelRadius,
                  Vector3D position, bool active, unsigned seed)
{
    // The seeds are fixed, so a failing run can be repeated. Colours come from a second generator,
    // seed + 1, and do not depend on how many numbers the shuffle uses up.
    std::shuffle(samples.begin(), samples.end(), std::mt19937(seed));
    Object* object = new Object(name);
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    std::mt19937 random(seed + 1);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // Every seventh surfel is selected, with the three selection bits taking turns: surfel 0
        // gets 1, surfel 7 gets 2, surfel 14 gets 4.
        const int selections = i % 7 == 0 ? SurfelInterface::SELECTED | (1 << (i % 3)) : 0;
        const QRgb colour = qRgb(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                                 static_cast<int>(random() % 256));
        // The radius runs through 0.8, 0.9, 1.0, 1.1 and 1.2 times the given one, so neighbours
        // differ in size.
        collection->addSurfel(samples[i].position, samples[i].normal, Vector3D(), Vector3D(),
                              surfelRadius * (0.8f + 0.4f * static_cast<float>(i % 5) / 4.0f),
                              colour, 0xffa0a0a0u, selections, 0.3f, 0.7f, 0.4f, 9.0f, {0, 0},
                              false);
    }
    object->setPosition(position, false);
    Scene::getInstance()->addObject(object, active, false);
    return object;
}

// A Splatter ready to draw a square picture, looking down -z: objects at negative z are in front
// of the eye, the reverse of SplatRig. The frustum's aspect of 1 fits square pictures only.
struct Renderer
{
    std::unique_ptr<Splatter> splatter = std::make_unique<Splatter>();

    Renderer(int size, bool tiled, int threads)
    {
        splatter->initialize(false, nullptr);
        splatter->setViewPortSize(QSize(size, size));
        splatter->setViewFrustum({30.0f, 1.0f, 3.0f, 100000.0f});
        splatter->setLightDirection(Vector3D(0.3f, -0.4f, -1.0f));
        splatter->setTilingEnabled(tiled);
        // The thread count is set through the configuration, as the settings page does it, and the
        // splatter follows. Values below 1 end up as 1.
        static_cast<SplatterConfiguration*>(splatter->getRendererConfiguration())
            ->setThreadCount(threads);
    }
};

// Everything a frame leaves in the frame buffer, to compare bit for bit.
struct Frame
{
    std::vector<SplatPixel> pixels;
    QImage image;
    std::vector<Object*> objects;
    std::vector<std::vector<SurfelInterface*>> lists;
    std::vector<SurfelInterface*> splatSurfels;
    std::vector<char> splats;

    explicit Frame(Splatter& splatter)
    {
        auto* frameBuffer = static_cast<SurfelGPFrameBuffer*>(splatter.getFrameBuffer());
        const QSize size = frameBuffer->getSize();
        // A deep copy, so that later frames of the same renderer cannot change the one kept here.
        image = frameBuffer->getImage()->copy();
        const SplatPixel* records = frameBuffer->getSplatPixels();
        for (int y = 0; y < size.height(); ++y)
        {
            for (int x = 0; x < size.width(); ++x)
            {
                // The record of image pixel (x, y) lies in splat-buffer row height - 1 - y.
                pixels.push_back(records[x + (size.height() - 1 - y) * size.width()]);
                objects.push_back(frameBuffer->getObjectAtPixel(x, y));
                const QVector<SurfelInterface*>* list = nullptr;
                unsigned int count = 0;
                frameBuffer->getVisibleSurfels(x, y, &list, &count);
                lists.emplace_back();
                for (unsigned int i = 0; i < count; ++i)
                {
                    lists.back().push_back(list->at(i));
                }
            }
        }
        // Only the first n entries belong to this frame, so the arrays are cut there and not
        // compared to their full length.
        const int n = frameBuffer->getNofSplatInfoEntries();
        splatSurfels.assign(frameBuffer->getSurfelsInViewFrustum().begin(),
                            frameBuffer->getSurfelsInViewFrustum().begin() + n);
        const char* splatBytes =
            reinterpret_cast<const char*>(frameBuffer->getSplatsInViewFrustum().constData());
        splats.assign(splatBytes, splatBytes + n * sizeof(MyGeomkit::splat));
    }
};

// A failed ASSERT leaves only this function, not the calling test, which goes on with its next
// configuration. The size is checked first because the loop indexes both frames by the length of
// the expected one.
void expectSameFrame(const Frame& expected, const Frame& actual, const char* what)
{
    ASSERT_EQ(expected.pixels.size(), actual.pixels.size());
    for (size_t i = 0; i < expected.pixels.size(); ++i)
    {
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different, and
        // no rounding is forgiven. The order in which splats are summed must therefore be the same
        // in both frames.
        ASSERT_EQ(std::memcmp(&expected.pixels[i], &actual.pixels[i], sizeof(SplatPixel)), 0)
            << what << ": pixel record " << i;
        ASSERT_EQ(expected.objects[i], actual.objects[i]) << what << ": object at pixel " << i;
        ASSERT_EQ(expected.lists[i], actual.lists[i]) << what << ": visible surfels at pixel " << i;
    }
    EXPECT_EQ(expected.image, actual.image) << what;
    EXPECT_EQ(expected.splatSurfels, actual.splatSurfels) << what;
    EXPECT_EQ(expected.splats, actual.splats) << what;
}

// The clean-up sits in the destructor so that it also runs when an ASSERT ends a test early; a
// scene left behind would add its objects to the next test's picture.
struct TiledFrames : ::testing::Test
{
    ~TiledFrames() override { Scene::destroyInstance(); }
};

} // namespace

TEST_F(TiledFrames, MatchTheFrameDrawnSplatBySplatWhateverTheNumberOfThreads)
{
    // Three overlapping shuffled objects, one of them reaching past the picture's edges, many
    // splats straddling tiles; the active one keeps lists, pixel surfels and splat information.
    addObject("back", sphere(20000, 40.0f), 1.1f, Vector3D(-30, 10, -260), false, 1);
    addObject("front", sphere(30000, 35.0f), 1.0f, Vector3D(25, -5, -200), true, 2);
    addObject("edge", sphere(8000, 60.0f), 3.0f, Vector3D(95, 60, -230), false, 3);
    const int all = FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR |
                    FrameBufferInterface::PIXEL_SURFEL | FrameBufferInterface::PIXEL_OBJECT |
                    FrameBufferInterface::SPLAT_INFO;
    for (int attributes : {10, all})
    {
        for (int size : {100, 203})
        {
            // The reference is drawn once for each size and attribute set, without tiles and on
            // one thread; each thread count is then compared with it.
            Renderer untiled(size, false, 1);
            untiled.splatter->renderFrame(attributes, true);
            const Frame expected(*untiled.splatter);
            // The maximum guards against a core count below 1, which the configuration would raise
            // to 1 and so fail the check of getThreadCount.
            for (int threads : {1, 2, 7, std::max(QThread::idealThreadCount(), 1)})
            {
                Renderer tiled(size, true, threads);
                ASSERT_EQ(tiled.splatter->getThreadCount(), threads);
                // Drawn twice: the second frame reuses the surfels' arrays and the tile buffers.
                tiled.splatter->renderFrame(attributes, true);
                tiled.splatter->getFrameBuffer()->setValid(false);
                tiled.splatter->renderFrame(attributes, true);
                const Frame actual(*tiled.splatter);
                // The text and its bytes are temporaries that live until the call returns. Keeping
                // constData() in a variable before the call would leave it dangling.
                expectSameFrame(expected, actual,
                                QString("attributes %1, %2 pixels, %3 threads")
                                    .arg(attributes)
                                    .arg(size)
                                    .arg(threads)
                                    .toLocal8Bit()
                                    .constData());
            }
        }
    }
}

TEST_F(TiledFrames, FollowChangesOfTheSurfelsAnnouncedOrNot)
{
    Object* object = addObject("o", sphere(5000, 30.0f), 1.2f, Vector3D(0, 0, -150), true, 4);
    Renderer tiled(96, true, 3);
    Renderer untiled(96, false, 1);
    // Only the tiled renderer draws before the changes, so only it can hold outdated values. The
    // untiled one first draws after them and gives the reference.
    tiled.splatter->renderFrame(10, true);
    Scene* scene = Scene::getInstance();
    SurfelCollection* collection = object->getSurfelCollection();
    // Selected without announcing, as the selection tool does, then half of them removed.
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        scene->setSurfelFlagOn(s, SurfelInterface::SELECTION_2 | SurfelInterface::SELECTED, true,
                               false);
    }
    // Collected first and removed afterwards: getNextSurfel takes no argument, so the collection
    // itself keeps the position of the walk, and removing surfels on the way could upset it. For
    // the same reason two such loops over one collection must not be nested.
    QVector<SurfelInterface*> removed;
    int i = 0;
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        if (i++ % 2 == 0)
        {
            removed.append(s);
        }
    }
    scene->removeSurfels(removed, removed.size(), false);
    tiled.splatter->renderFrame(10, true);
    untiled.splatter->renderFrame(10, true);
    EXPECT_EQ(tiled.splatter->getRenderedImage(), untiled.splatter->getRenderedImage());

    // Painted, then undone: the history writes the old colours back itself.
    EditHistory* history = EditHistory::getInstance();
    history->beginStep("Paint");
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        // Recorded before the new colour is set, since undo has to bring back the value the surfel
        // has at this moment.
        history->recordChange(s, SurfelInterface::DIFFUSE_COLOR);
        scene->setSurfelDiffuseColor(s, qRgb(250, 250, 0), false);
    }
    history->endStep();
    tiled.splatter->renderFrame(10, true);
    const QImage painted = tiled.splatter->getRenderedImage();
    history->getUndoStack()->undo();
    tiled.splatter->renderFrame(10, true);
    untiled.splatter->renderFrame(10, true);
    // Shows that the undo reached the picture. The comparison with the untiled image alone would
    // also pass if the tiled renderer had missed both the painting and the undo.
    EXPECT_NE(tiled.splatter->getRenderedImage(), painted);
    EXPECT_EQ(tiled.splatter->getRenderedImage(), untiled.splatter->getRenderedImage());
    // The fixture destroys only the scene, so the history, whose step refers to this scene's
    // surfels, is ended here while they still exist.
    EditHistory::destroyInstance();
}

TEST_F(TiledFrames, ForgetTheObjectOfPixelsThatNoLongerShowIt)
{
    // Moved out of the picture, the next frame covers nothing; deleted, the scene is empty.
    for (bool tiled : {true, false})
    {
        for (bool deleted : {false, true})
        {
            Object* object =
                addObject("o", sphere(3000, 20.0f), 1.5f, Vector3D(0, 0, -150), true, 5);
            Renderer renderer(64, tiled, 2);
            renderer.splatter->renderFrame(10, true);
            // Without this check the test could pass for an object that was never seen, as every
            // pixel would hold nullptr from the start.
            ASSERT_EQ(renderer.splatter->getFrameBuffer()->getObjectAtPixel(32, 32), object);
            if (deleted)
            {
                Scene::getInstance()->removeObject(object, false);
            }
            else
            {
                // The eye looks down -z, so this puts the object behind it while it stays in the
                // scene.
                object->setPosition(Vector3D(0, 0, 500), false);
            }
            renderer.splatter->renderFrame(10, true);
            for (int y = 0; y < 64; ++y)
            {
                for (int x = 0; x < 64; ++x)
                {
                    ASSERT_EQ(renderer.splatter->getFrameBuffer()->getObjectAtPixel(x, y), nullptr)
                        << x << ", " << y << " tiled " << tiled << " deleted " << deleted;
                }
            }
            // Each round needs a scene with its own object alone; one that was merely moved away
            // would otherwise stay for the next round.
            Scene::destroyInstance();
        }
    }
}

TEST_F(TiledFrames, ACloselySampledSphereLeavesNoHoleInsideItsOutlineFromAnyView)
{
    // The surfel radius is the sample spacing; seen from near and far, in the middle and off it,
    // every pixel whose ray meets the sphere well inside its outline is covered.
    const int n = 40000;
    const float radius = 50.0f;
    // The side of a square with one sample's share of the surface: sqrt(4 pi * 2500 / 40000) is
    // about 0.89. addObject varies the radius around this value, so the smallest surfels have only
    // about 0.71.
    const float spacing = static_cast<float>(std::sqrt(4.0 * pi * radius * radius / n));
    Object* object = addObject("sphere", sphere(n, radius), spacing, Vector3D(), true, 6);
    const int size = 160;
    Renderer renderer(size, true, 4);
    const float tanHalf = static_cast<float>(std::tan(15.0 * pi / 180.0));
    struct View
    {
        Vector3D centre;
        float angle; // about the axis (1, 1, 0)
    };
    // In the closest view the eye is 56 from the centre, so the nearest point of the sphere lies 6
    // away, still beyond the near plane at 3.
    const View views[] = {{Vector3D(0, 0, -400), 0.0f},   {Vector3D(0, 0, -160), 0.7f},
                          {Vector3D(20, -15, -90), 1.9f}, {Vector3D(-30, 25, -70), 2.6f},
                          {Vector3D(0, 0, -56), 4.0f},    {Vector3D(35, 0, -120), 5.1f}};
    for (const View& view : views)
    {
        object->setPosition(view.centre, false);
        object->setRotation(view.angle, 1, 1, 0, false);
        renderer.splatter->renderFrame(10, true);
        const float distance = view.centre.getLength();
        // The width of a pixel at the distance of the sphere's centre, about 1.34 at 400. Two such
        // widths are left out along the outline, where covering a pixel depends on single surfels.
        const float pixel = 2.0f * tanHalf * distance / size;
        int inside = 0;
        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                // The ray through the pixel centre and its distance from the sphere's centre.
                const Vector3D ray = Vector3D((2.0f * (x + 0.5f) / size - 1.0f) * tanHalf,
                                              (1.0f - 2.0f * (y + 0.5f) / size) * tanHalf, -1.0f)
                                         .normalized();
                // The ray has length 1, so the dot product is the distance along it to the point
                // nearest the centre, and the rest is how far it misses the centre. A negative
                // value would mean a sphere behind the eye.
                const float along =
                    ray.x * view.centre.x + ray.y * view.centre.y + ray.z * view.centre.z;
                const float miss = (view.centre - ray * along).getLength();
                if (along > 0.0f && miss < radius - 2.0f * pixel)
                {
                    ++inside;
                    ASSERT_TRUE(renderer.splatter->getFrameBuffer()->isPixelCovered(x, y))
                        << x << ", " << y << " seen from " << view.centre.z;
                }
            }
        }
        // At least a twentieth of the picture, 1280 pixels, must have been tested, or a view that
        // misses the sphere would pass unnoticed.
        EXPECT_GT(inside, size * size / 20) << view.centre.z;
    }
}

TEST_F(TiledFrames, DrawOnAllCoresUnlessThePageSaysOtherwise)
{
    Renderer renderer(32, true, 1);
    auto* configuration =
        static_cast<SplatterConfiguration*>(renderer.splatter->getRendererConfiguration());
    SplatterConfiguration fresh;
    EXPECT_EQ(fresh.getThreadCount(), std::max(QThread::idealThreadCount(), 1));

    QWidget dialog;
    QWidget* page = configuration->createConfigurationWidget(&dialog);
    auto* threads = page->findChild<QSpinBox*>("threadsSpinBox");
    ASSERT_NE(threads, nullptr);
    EXPECT_EQ(threads->value(), 1);
    EXPECT_EQ(threads->minimum(), 1);
    // Counts the announcements through the whole test. The four expected at the end are for 5 from
    // the page, 1 from setThreadCount(0), then 3 and 6 from setOption; applying an unchanged page
    // and the refused options add none.
    QSignalSpy changed(configuration, &SplatterConfiguration::threadCountChanged);
    threads->setValue(5);
    configuration->apply();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 5);
    EXPECT_EQ(renderer.splatter->getThreadCount(), 5);
    // Unchanged, it announces nothing; set from outside, the page follows.
    configuration->apply();
    EXPECT_EQ(changed.count(), 1);
    configuration->setThreadCount(0);
    EXPECT_EQ(configuration->getThreadCount(), 1);
    EXPECT_EQ(threads->value(), 1);
    EXPECT_EQ(renderer.splatter->getThreadCount(), 1);

    // The command line sets it by name; what does not suit leaves it as it is.
    EXPECT_TRUE(configuration->setOption(QStringLiteral("threads"), 3));
    EXPECT_EQ(renderer.splatter->getThreadCount(), 3);
    EXPECT_EQ(threads->value(), 3);
    EXPECT_TRUE(configuration->setOption(QStringLiteral("threads"), QStringLiteral("6")));
    EXPECT_EQ(renderer.splatter->getThreadCount(), 6);
    // Unlike setThreadCount, which raises 0 to 1, setOption refuses values below 1. It also
    // refuses text that is no number, an empty value and an unknown name, and the name must match
    // in case.
    const struct
    {
        const char* name;
        QVariant value;
    } refused[] = {{"threads", 0}, {"threads", -2}, {"threads", QStringLiteral("many")},
                   {"threads", QVariant()}, {"samples", 4}, {"Threads", 4}};
    for (const auto& option : refused)
    {
        EXPECT_FALSE(configuration->setOption(QString::fromLatin1(option.name), option.value))
            << option.name << " " << option.value.toString().toStdString();
    }
    EXPECT_EQ(configuration->getThreadCount(), 6);
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(TiledFrames, AreTheSameWithAndWithoutVectorInstructions)
{
    if (!splatAreVectorInstructionsAvailable())
    {
        GTEST_SKIP() << "the processor has no AVX2";
    }
    // Surfels of every kind the set-up tells apart: odd shininesses, all flags, both sides,
    // degenerate radii, some behind the eye and some at the picture's edges.
    const float shininesses[] = {-5.0f, 0.0f, 0.5f, 7.9f, 200.0f, 255.9f, 300.0f, 1e10f, -1e10f};
    const int flags[] = {
        0, SurfelInterface::SELECTED | SurfelInterface::SELECTION_1,
        SurfelInterface::SELECTED | SurfelInterface::SELECTION_2 | SurfelInterface::SELECTION_3,
        SurfelInterface::SELECTION_2,
        SurfelInterface::MARKED | SurfelInterface::SELECTED | SurfelInterface::SELECTION_3};
    const float radii[] = {1.0f, 0.3f, 2.5f, 0.0f, -1.0f, 9.0f};
    Object* object = new Object("kinds");
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    std::vector<SurfelSample> samples = sphere(12000, 45.0f);
    std::shuffle(samples.begin(), samples.end(), std::mt19937(7));
    std::mt19937 random(8);
    // Radius, flags, ambient coefficient and shininess repeat with periods 6, 5, 7 and 9, so they
    // meet in many combinations. The samples were shuffled before, which scatters the kinds over
    // the sphere instead of laying them in rings.
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const QRgb colour = qRgb(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                                 static_cast<int>(random() % 256));
        const QRgb specular = qRgb(static_cast<int>(random() % 256), 40, 200);
        collection->addSurfel(samples[i].position, samples[i].normal, Vector3D(), Vector3D(),
                              radii[i % 6], colour, specular, flags[i % 5],
                              0.1f * static_cast<float>(i % 7), 0.9f, 0.6f, shininesses[i % 9],
                              {0, 0}, false);
    }
    // Reaching past the picture's edges and behind the eye.
    object->setPosition(Vector3D(20, -10, -60), false);
    Scene::getInstance()->addObject(object, true, false);
    const int all = FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR |
                    FrameBufferInterface::PIXEL_SURFEL | FrameBufferInterface::PIXEL_OBJECT |
                    FrameBufferInterface::SPLAT_INFO;
    // The bits of mode switch shading (1), two-sided normals (2) and selection display (4), so 0
    // to 7 covers every combination; 5 is shading with selection display.
    for (int mode = 0; mode < 8; ++mode)
    {
        for (int attributes : {10, all})
        {
            // Splat by splat, tiled without and tiled with vector instructions.
            std::unique_ptr<Frame> frames[3];
            // Way 0 is the untiled reference, 1 is tiled without and 2 tiled with vector
            // instructions. The switch takes no renderer and so holds for all of them, which is
            // why it is set anew before each drawing.
            for (int way = 0; way < 3; ++way)
            {
                splatSetVectorInstructionsEnabled(way == 2);
                Renderer renderer(97, way > 0, 3);
                renderer.splatter->setShadingEnabled(mode & 1);
                renderer.splatter->setTwoSidedNormalsEnabled(mode & 2);
                renderer.splatter->setSelectionVisualizationEnabled(mode & 4);
                renderer.splatter->renderFrame(attributes, true);
                frames[way] = std::make_unique<Frame>(*renderer.splatter);
            }
            // Restored before the first ASSERT, which may end the test early and would otherwise
            // leave the switch as the loop set it for the tests that follow.
            splatSetVectorInstructionsEnabled(true);
            // Of 9409 pixels more than 1000 must show the object, so that the comparison is not
            // one of nearly empty pictures.
            ASSERT_GT(std::count_if(frames[0]->objects.begin(), frames[0]->objects.end(),
                                    [](Object* o) { return o != nullptr; }),
                      1000);
            for (int way = 1; way < 3; ++way)
            {
                expectSameFrame(*frames[0], *frames[way],
                                QString("mode %1, attributes %2, vector %3")
                                    .arg(mode)
                                    .arg(attributes)
                                    .arg(way == 2)
                                    .toLocal8Bit()
                                    .constData());
            }
        }
    }
}

TEST_F(TiledFrames, FollowASurfelThatNoLongerSharesAValueWithTheOthers)
{
    // Every surfel has the same lighting values and radius, so the renderer keeps each once;
    // then the surfels nearest the middle of the picture get values of their own, one by one.
    std::vector<SurfelSample> samples = sphere(6000, 30.0f);
    std::shuffle(samples.begin(), samples.end(), std::mt19937(11));
    Object* object = new Object("shared");
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    for (const SurfelSample& sample : samples)
    {
        collection->addSurfel(sample.position, sample.normal, Vector3D(), Vector3D(), 1.3f,
                              qRgb(90, 160, 40), 0xffa0a0a0u, 0, 0.3f, 0.7f, 0.4f, 9.0f, {0, 0},
                              false);
    }
    object->setPosition(Vector3D(0, 0, -140), false);
    Scene::getInstance()->addObject(object, true, false);
    Renderer tiled(96, true, 3);
    Renderer untiled(96, false, 1);
    // Draws once while all values are still shared, so that the tiled renderer has something kept
    // that the changes below make outdated.
    tiled.splatter->renderFrame(10, true);
    // The surfel facing the eye most, in the middle of the picture.
    SurfelInterface* middle = nullptr;
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        // The object is not rotated and lies straight ahead, so the normal with the greatest z
        // belongs to the surfel nearest the eye, in the middle of the picture.
        if (middle == nullptr || s->getNormal().z > middle->getNormal().z)
        {
            middle = s;
        }
    }
    // The setters are called on the surfel itself, without telling the scene. All changes go to
    // the same surfel and add up, so the order counts: the radius grows from 1.3 to 4 first, which
    // gives the later changes more pixels to show in.
    const std::function<void(SurfelInterface*)> changes[] = {
        [](SurfelInterface* s) { s->setRadius(4.0f); },
        [](SurfelInterface* s) { s->setDiffuseColor(qRgb(250, 10, 10)); },
        [](SurfelInterface* s) { s->setSpecularColor(qRgb(0, 250, 0)); },
        [](SurfelInterface* s)
        { s->setFlagOn(SurfelInterface::SELECTED | SurfelInterface::SELECTION_3, true); },
        [](SurfelInterface* s) { s->setAmbientCoefficient(1.0f); },
        [](SurfelInterface* s) { s->setDiffuseCoefficient(0.1f); },
        [](SurfelInterface* s) { s->setSpecularCoefficient(1.0f); },
        [](SurfelInterface* s) { s->setShininess(100.0f); }};
    QImage before = tiled.splatter->getRenderedImage();
    for (const auto& change : changes)
    {
        change(middle);
        tiled.splatter->renderFrame(10, true);
        untiled.splatter->renderFrame(10, true);
        const QImage after = tiled.splatter->getRenderedImage();
        // Each change must be visible against the picture just before it; otherwise the equality
        // below could hold without the changed value having been used at all.
        EXPECT_NE(after, before);
        EXPECT_EQ(after, untiled.splatter->getRenderedImage());
        before = after;
    }
}
