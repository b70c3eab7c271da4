/*
 * Checks how PnxCodec writes and reads scenes: round trips, hints, damaged files, failed writes,
 * markers, the settings dialog and reading on a worker thread. Expected values are computed anew
 * from object and surfel indices by fillSurfel, makeObject and makeCamera, so the written scene
 * need not survive. Input files come from the codec, from writeSets, which uses the library
 * directly, or from validFile with patched bytes. Scene is a singleton: whoever destroys it must
 * fetch the new instance before going on, and pointers to old objects are void.
 */
#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "SceneFileTest.h"
#include "ThreadedRead.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BaseSurfel.h"
#include "ElSurfel.h"
#include "Pnx.h"
#include "PnxCodec.h"
#include "PnxMarkerStore.h"
#include "StatusBar.h"
#include "Surfel1.h"
#include "markers/Marker2D.h"
#include "markers/Marker3D.h"
#include "markers/MarkerManager.h"
#include "markers/WidgetOverlay.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"

namespace
{

// Distinct values for every attribute of surfel i of object k; coefficients within 0 ... 1.
void fillSurfel(SurfelInterface* s, int k, int i)
{
    // Objects are 100 apart, so values repeat between objects once one has more than 100 surfels:
    // surfel 100 of object 0 equals surfel 0 of object 1 here.
    const float f = static_cast<float>(k * 100 + i);
    s->setPosition(Vector3D(f + 1000.25f, -f, f * 0.5f));
    const float a = 0.1f * f;
    // The length is 1, as 0.6 squared plus 0.8 squared is 1. The angle turns by 0.1 per surfel, so
    // neighbours differ.
    s->setNormal(Vector3D(std::cos(a) * 0.6f, std::sin(a) * 0.6f, -0.8f));
    s->setTangentAxisU(Vector3D(f + 0.25f, 1, 2));
    s->setTangentAxisV(Vector3D(3, f + 0.75f, 4));
    s->setRadius(f + 0.125f);
    // Each step adds 1 to all four bytes, alpha included: surfel 1 gets 0x02030405. A swapped or
    // lost channel therefore shows.
    s->setDiffuseColor(0x01020304u + static_cast<QRgb>(i) * 0x01010101u);
    s->setSpecularColor(0x80706050u + static_cast<QRgb>(k));
    s->setFlags(i % 32);
    s->setAmbientCoefficient(static_cast<float>(i % 11) / 10.0f);
    // Reaches 0.69 at i = 39, the last surfel of the largest object compared. Past i = 70 it would
    // exceed 1 and come back clamped.
    s->setDiffuseCoefficient(0.3f + 0.01f * static_cast<float>(i));
    s->setSpecularCoefficient(1.0f / static_cast<float>(i + 1));
    s->setShininess(f + 0.5f);
    s->setTextureCoordinate({f * 0.01f, -f});
}

// Well conditioned also for nearly equal vectors, unlike the arc cosine of their dot product.
double angleBetween(const Vector3D& a, const Vector3D& b)
{
    // Takes atan2 of the cross product's length and the dot product; both grow with the vectors'
    // lengths, so these cancel out. The casts come before the products, which are then exact in
    // double: identical vectors give exactly 0.
    const double cx = static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y;
    const double cy = static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z;
    const double cz = static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
    const double dot = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                       static_cast<double>(a.z) * b.z;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot);
}

// How far a normal may be off after each compression.
double normalTolerance(int compression)
{
    // Angles in radians: 0.014 is about 0.8 degrees, for the 16-bit codes. Uncompressed normals
    // should come back as written, so their limit merely allows for nothing visible.
    return compression == PnxCodec::CUBE_MAP_16   ? 0.014
           : compression == PnxCodec::CUBE_MAP_32 ? 6e-5
                                                  : 1e-7;
}

// Fills a surfel of the same class with the values for k and i and compares the two. As both sides
// went through the same arithmetic and the same class, attributes stored as plain floats must be
// equal without a tolerance; normals and coefficients get one.
void expectSurfel(const SurfelInterface* s, int descriptor, int compression, int k, int i)
{
    SurfelCollection reference;
    reference.setPropertyDescriptor(descriptor);
    SurfelInterface* e = reference.addSurfel(false);
    fillSurfel(e, k, i);
    EXPECT_EQ(s->getPosition(), e->getPosition());
    EXPECT_LE(angleBetween(s->getNormal(), e->getNormal()), normalTolerance(compression));
    EXPECT_EQ(s->getDiffuseColor(), e->getDiffuseColor());
    EXPECT_EQ(s->getFlags(), e->getFlags());
    // An ElSurfel is compared by its two tangent axes in place of a radius, and the attributes
    // further down do not apply to it.
    if (descriptor == ElSurfel::PROPERTY_DESCRIPTOR)
    {
        EXPECT_EQ(s->getTangentAxisU(), e->getTangentAxisU());
        EXPECT_EQ(s->getTangentAxisV(), e->getTangentAxisV());
        return;
    }
    EXPECT_EQ(s->getRadius(), e->getRadius());
    EXPECT_EQ(s->getSpecularColor(), e->getSpecularColor());
    if (descriptor == Surfel1::PROPERTY_DESCRIPTOR)
    {
        // Rounded to the nearest 255th.
        const float step = 0.5f / 255.0f + 1e-6f;
        // The tolerance is half a step, about 0.00196, plus a little for float rounding. Surfel 1
        // needs it: its ambient 0.1 is 25.5 steps and lies midway between 25 and 26.
        EXPECT_NEAR(s->getAmbientCoefficient(), e->getAmbientCoefficient(), step);
        EXPECT_NEAR(s->getDiffuseCoefficient(), e->getDiffuseCoefficient(), step);
        EXPECT_NEAR(s->getSpecularCoefficient(), e->getSpecularCoefficient(), step);
        EXPECT_EQ(s->getShininess(), e->getShininess());
        EXPECT_EQ(s->getTextureCoordinate().u, e->getTextureCoordinate().u);
        EXPECT_EQ(s->getTextureCoordinate().v, e->getTextureCoordinate().v);
    }
}

// The character outside Latin-1 shows that names pass through the file without loss.
const QString names[] = {QStringLiteral("Hase \u5154"), QStringLiteral("plate"),
                         QStringLiteral("Bunny")};
// Goes with names by index. The object in the middle is empty, so a set without surfels is written
// and read between two others.
const int surfelCounts[] = {3, 0, 40};

// The caller gets the object and must hand it to the scene or delete it. The descriptor is set
// before the first surfel is added, and the placement depends on k, so that mixed-up objects are
// noticed.
Object* makeObject(const QString& name, int descriptor, int k, int surfels)
{
    Object* object = new Object(name);
    object->getSurfelCollection()->setPropertyDescriptor(descriptor);
    for (int i = 0; i < surfels; ++i)
    {
        fillSurfel(object->getSurfelCollection()->addSurfel(false), k, i);
    }
    object->setScale(1.5f + k, 2, 3, false);
    object->setPosition(10.0f * k, -4, 0.25f, false);
    object->setRotation(0.3f + k, 0, 1, 0, false);
    return object;
}

// The numbers need not form a real view: they only have to differ by element and by base, since
// sameCamera compares them as bits.
MyGeomkit::cameraPosition makeCamera(float base)
{
    MyGeomkit::cameraPosition camera;
    for (int i = 0; i < 16; ++i)
    {
        camera.scaleTranslationMatrix[i] = base + 0.5f * i;
        camera.rotationMatrix[i] = 1.0f / (i + base);
    }
    return camera;
}

// Stricter than comparing floats: 0 and -0 count as different, and a NaN equals itself if its bits
// do.
bool sameCamera(const MyGeomkit::cameraPosition& a, const MyGeomkit::cameraPosition& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Steps from the first surfel with the collection's cursor and thereby ends a walk in progress
// over the same object. Gives null when the index lies past the end.
SurfelInterface* surfelAt(Object* object, int index)
{
    SurfelCollection* collection = object->getSurfelCollection();
    SurfelInterface* s = collection->getFirstSurfel();
    for (int i = 0; i < index && s != nullptr; ++i)
    {
        s = collection->getNextSurfel();
    }
    return s;
}

// A set as another program might write it, without a camera: surfel i lies at x = i.
struct SetSpec
{
    unsigned int hints;
    int surfels;
    // The three marker lists run in parallel, one element per slot. writeSets takes the count from
    // this one, so the other two must be at least as long.
    std::vector<unsigned int> markerIndices;
    std::vector<double> markerUs;
    std::vector<double> markerVs;
};

// Uses the library without the codec, so files can hold what the codec would not write, such as
// marker slots without a surfel. The ASSERTs leave just this helper; the calling test goes on.
void writeSets(const QString& file, const std::vector<SetSpec>& sets)
{
    pnx::OutStream* out = pnx::OutStream::open(file.toLocal8Bit().constData(), "");
    ASSERT_NE(out, nullptr);
    out->beginHeader();
    out->endHeader();
    out->beginSurfelSetList(static_cast<unsigned int>(sets.size()));
    for (const SetSpec& set : sets)
    {
        out->beginSurfelSet(set.hints, 1);
        if (!set.markerIndices.empty())
        {
            // Markers are given before the resolution begins; in the file they also lie ahead of
            // the resolution table (see firstResolutionTableAt).
            const unsigned int m = static_cast<unsigned int>(set.markerIndices.size());
            out->setSurfelSetMarkerSurfelIndices(m, set.markerIndices.data());
            out->setSurfelSetMarkerSurfelUs(m, set.markerUs.data());
            out->setSurfelSetMarkerSurfelVs(m, set.markerVs.data());
        }
        out->beginResolution(static_cast<unsigned int>(set.surfels));
        for (int i = 0; i < set.surfels; ++i)
        {
            out->getSurfel().position[0] = i;
            out->writeSurfel();
        }
        out->endResolution();
        out->endSurfelSet();
    }
    out->endSurfelSetList();
    ASSERT_EQ(pnx::OutStream::close(out), 0);
}

// Stands for the program's markers; notes what the codec puts back and when.
class FakeMarkers : public PnxMarkerStore
{
public:
    QVector<Constraint> getConstraints() const override { return constraints; }
    void replaceConstraints(const QVector<MyGeomkit::textureCoordinate>& newPositions,
                            const QVector<SurfelInterface*>& newSurfels) override
    {
        ++replaced;
        positions = newPositions;
        surfels = newSurfels;
        // The scene's state is noted at the moment of the call. That lets a test tell whether the
        // objects had joined before the markers were put back.
        Scene* scene = Scene::getInstance();
        objectsWhenReplaced = scene->getNofObjects();
        activeWhenReplaced = scene->getActiveObject();
    }

    // What a codec gets to write; tests fill it before writeToFile.
    QVector<Constraint> constraints;
    // Stays 0 if a read fails or the file holds no markers, which is how tests see that the codec
    // left the markers alone.
    int replaced = 0;
    QVector<MyGeomkit::textureCoordinate> positions;
    // May be shorter than positions: entry i pairs with positions[i], and the positions beyond its
    // end have no surfel.
    QVector<SurfelInterface*> surfels;
    unsigned int objectsWhenReplaced = 0;
    Object* activeWhenReplaced = nullptr;
};

class PnxFile : public SceneFileTest
{
protected:
    void SetUp() override
    {
        SceneFileTest::SetUp();
        // The home position is kept in this singleton, so it is dropped before and after each
        // test; otherwise one test's setting would reach the next.
        Configuration::destroyInstance();
    }
    void TearDown() override
    {
        SceneFileTest::TearDown();
        Configuration::destroyInstance();
    }

    // Three objects with the names above and the given surfel class, the second active.
    void buildScene(int descriptor)
    {
        for (int k = 0; k < 3; ++k)
        {
            scene->addObject(makeObject(names[k], descriptor, k, surfelCounts[k]), k == 1, false);
        }
        scene->setCameraPosition(makeCamera(-3.0f), false);
    }

    void freshScene()
    {
        // Pointers to objects and surfels of the old scene must not be used after this. Take
        // expected positions before the call, and attach signal spies after it.
        Scene::destroyInstance();
        scene = Scene::getInstance();
    }

    FakeMarkers markers;
    // Declared after markers, whose address it keeps, so it is built later and destroyed earlier
    // than the store.
    PnxCodec codec{&markers};
};

struct RoundTripCase
{
    int descriptor;
    int compression;
};

class PnxRoundTrip : public PnxFile, public ::testing::WithParamInterface<RoundTripCase>
{
};

} // namespace

TEST_P(PnxRoundTrip, KeepsObjectsPlacementsCameraAndEverySurfelAttribute)
{
    const int descriptor = GetParam().descriptor;
    const int compression = GetParam().compression;
    buildScene(descriptor);
    codec.setNormalCompression(compression);
    const QString file = path("scene.pnx");
    ASSERT_TRUE(codec.writeToFile(file, false));
    freshScene();
    // The spy belongs to the new scene, so it has to be made after freshScene.
    QSignalSpy added(scene, &Scene::objectAdded);

    // This codec was not told the compression; it has to find it in the file.
    PnxCodec reader(&markers);
    ASSERT_TRUE(reader.readFromFile(file, false));
    EXPECT_TRUE(reader.storesCamera());
    // One signal for three objects: the read announces its result as a whole.
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(scene->getSurfelPropertyDescriptor(), descriptor);
    EXPECT_TRUE(sameCamera(scene->getCameraPosition(), makeCamera(-3.0f)));
    ASSERT_EQ(scene->getNofObjects(), 3u);
    // Counted from 0, this is the last object. The second was active when written, but that is not
    // kept: the last set read becomes active.
    EXPECT_EQ(scene->getActiveObjectID(), 2);
    int k = 0;
    for (Object* object = scene->getFirstObject(); object != nullptr;
         object = scene->getNextObject(), ++k)
    {
        // Made without surfels, as it serves for the placement alone.
        Object* expected = makeObject(names[k], descriptor, k, 0);
        EXPECT_EQ(object->getName(), names[k]);
        EXPECT_EQ(object->getScale(), expected->getScale());
        EXPECT_EQ(object->getPosition(), expected->getPosition());
        float rotation[16], expectedRotation[16];
        object->getRotationMatrix(rotation);
        expected->getRotationMatrix(expectedRotation);
        EXPECT_EQ(std::memcmp(rotation, expectedRotation, sizeof(rotation)), 0);
        // It never joined the scene, so it is deleted here, ahead of the ASSERT below that could
        // leave the test.
        delete expected;

        SurfelCollection* collection = object->getSurfelCollection();
        EXPECT_EQ(collection->getPropertyDescriptor(), descriptor);
        ASSERT_EQ(collection->getNofSurfels(), static_cast<unsigned int>(surfelCounts[k]));
        int i = 0;
        for (SurfelInterface* s = collection->getFirstSurfel(); s != nullptr;
             s = collection->getNextSurfel(), ++i)
        {
            expectSurfel(s, descriptor, compression, k, i);
        }
    }
    EXPECT_EQ(markers.replaced, 0);
}

// Not every combination is listed: each class runs with 32-bit normals, and the two other
// compressions are each tried with one class.
INSTANTIATE_TEST_SUITE_P(
    SurfelClasses, PnxRoundTrip,
    ::testing::Values(RoundTripCase{BaseSurfel::PROPERTY_DESCRIPTOR, PnxCodec::CUBE_MAP_32},
                      RoundTripCase{Surfel1::PROPERTY_DESCRIPTOR, PnxCodec::CUBE_MAP_32},
                      RoundTripCase{ElSurfel::PROPERTY_DESCRIPTOR, PnxCodec::CUBE_MAP_32},
                      RoundTripCase{Surfel1::PROPERTY_DESCRIPTOR, PnxCodec::CUBE_MAP_16},
                      RoundTripCase{ElSurfel::PROPERTY_DESCRIPTOR, PnxCodec::NO_COMPRESSION}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info)
    {
        // Test names must be unique and made of letters and digits, hence the class joined with
        // the compression's number.
        const int d = info.param.descriptor;
        return std::string(d == BaseSurfel::PROPERTY_DESCRIPTOR ? "BaseSurfel"
                           : d == Surfel1::PROPERTY_DESCRIPTOR  ? "Surfel1"
                                                                : "ElSurfel") +
               "Compression" + std::to_string(info.param.compression);
    });

TEST_F(PnxFile, HintsCarryTheCompressionAndTheFixedBits)
{
    buildScene(Surfel1::PROPERTY_DESCRIPTOR);
    const struct
    {
        int compression;
        unsigned int bits;
    } cases[] = {{0, 0x0}, {2, 0x8}, {3, 0xC}};
    for (const auto& c : cases)
    {
        codec.setNormalCompression(c.compression);
        const unsigned int hints = codec.getWriteHints(Surfel1::PROPERTY_DESCRIPTOR);
        // The compression sits in bits 2 and 3, as its number times 4: 2 gives 0x8 and 3 gives
        // 0xC.
        EXPECT_EQ(hints & 0xCu, c.bits);
        EXPECT_EQ(hints & 0xF0000u, 0xF0000u);
        // position, normal, radius, both colours, flags, coefficients, shininess, texture.
        EXPECT_EQ(hints & ~0xF000Cu, 0x1u | 0x2u | 0x10u | 0x400u | 0x1000u | 0x8000000u | 0x200u |
                                         0x800u | 0x2000u | 0x8000u | 0x80u);

        const QString file = path("hints.pnx");
        ASSERT_TRUE(codec.writeToFile(file, false));
        pnx::InStream* in = pnx::InStream::open(file.toLocal8Bit().constData(), "");
        ASSERT_NE(in, nullptr);
        // Sets count from 0, so this is the third object. Its hints as read by the library must
        // equal those the codec reported.
        ASSERT_EQ(in->seekSurfelSet(2), 0);
        EXPECT_EQ(in->getSurfelSetHints(), hints);
        pnx::InStream::close(in);
    }
    // Compared with Surfel1, the radius, the specular colour, the coefficients, the shininess and
    // the texture bits are absent, and 0x1000000 comes in for the tangent axes.
    EXPECT_EQ(codec.getWriteHints(ElSurfel::PROPERTY_DESCRIPTOR) & ~0xF000Cu,
              0x1u | 0x2u | 0x1000000u | 0x400u | 0x8000000u);
}

TEST_F(PnxFile, CompressionShrinksTheFile)
{
    scene->addObject(makeObject("many", BaseSurfel::PROPERTY_DESCRIPTOR, 0, 1000), true, false);
    qint64 sizes[3];
    const int compressions[] = {0, 2, 3};
    for (int c = 0; c < 3; ++c)
    {
        codec.setNormalCompression(compressions[c]);
        ASSERT_TRUE(codec.writeToFile(path("sized.pnx"), false));
        sizes[c] = readBytes(path("sized.pnx")).size();
    }
    // A plain normal takes three floats, 12 bytes. The 32-bit code takes 4, which saves 8 per
    // surfel, and the 16-bit code saves another 2. Any other growth of the file would be the same
    // in all three and cancels out.
    EXPECT_EQ(sizes[0] - sizes[2], 1000 * 8);
    EXPECT_EQ(sizes[2] - sizes[1], 1000 * 2);
}

TEST_F(PnxFile, CoefficientsOutsideZeroToOneAreClampedNotWrapped)
{
    Object* object = makeObject("clamped", Surfel1::PROPERTY_DESCRIPTOR, 0, 1);
    SurfelInterface* s = object->getSurfelCollection()->getFirstSurfel();
    s->setAmbientCoefficient(1.5f);
    s->setDiffuseCoefficient(-0.25f);
    // NaN fails ordered comparisons, so clamping by less and greater alone would let it through to
    // the conversion; the rule is that it becomes 0.
    s->setSpecularCoefficient(NAN);
    scene->addObject(object, true, false);
    ASSERT_TRUE(codec.writeToFile(path("clamped.pnx"), false));
    ASSERT_TRUE(codec.readFromFile(path("clamped.pnx"), false));
    // Reading replaced the scene's objects, so s still points to a surfel of the old one and has
    // to be fetched again.
    s = scene->getActiveObject()->getSurfelCollection()->getFirstSurfel();
    EXPECT_EQ(s->getAmbientCoefficient(), 1.0f);
    EXPECT_EQ(s->getDiffuseCoefficient(), 0.0f);
    EXPECT_EQ(s->getSpecularCoefficient(), 0.0f);
}

TEST_F(PnxFile, TheActiveObjectAloneIsWrittenAsOneSet)
{
    buildScene(Surfel1::PROPERTY_DESCRIPTOR);
    const QString file = path("active.pnx");
    // The second object is the active one and has no surfels, so the name is what identifies it.
    ASSERT_TRUE(codec.writeToFile(file, true));
    ASSERT_TRUE(codec.readFromFile(file, false));
    ASSERT_EQ(scene->getNofObjects(), 1u);
    EXPECT_EQ(scene->getActiveObject()->getName(), names[1]);

    // Without an active object the scene is written empty.
    freshScene();
    ASSERT_TRUE(codec.writeToFile(file, true));
    // Something must be in the scene beforehand; otherwise the read of an empty file could not be
    // seen to clear it.
    scene->addObject(makeObject("old", BaseSurfel::PROPERTY_DESCRIPTOR, 0, 1), true, false);
    ASSERT_TRUE(codec.readFromFile(file, false));
    EXPECT_EQ(scene->getNofObjects(), 0u);
    EXPECT_EQ(scene->getActiveObject(), nullptr);
}

TEST_F(PnxFile, AFileWithoutSetsGivesNoObjectAndSucceeds)
{
    const QString file = path("no-sets.pnx");
    writeSets(file, {});

    scene->addObject(makeObject("mine", BaseSurfel::PROPERTY_DESCRIPTOR, 0, 2), true, false);
    // Adding no sets keeps the user's object, while the replacing read further down empties the
    // scene. Both count as success.
    ASSERT_TRUE(codec.readFromFile(file, true));
    EXPECT_EQ(scene->getNofObjects(), 1u);
    ASSERT_TRUE(codec.readFromFile(file, false));
    EXPECT_EQ(scene->getNofObjects(), 0u);
}

TEST_F(PnxFile, AFileWithoutCameraOpensAtTheHomePosition)
{
    const MyGeomkit::cameraPosition home = makeCamera(7.0f);
    Configuration::getInstance()->setHomePosition(home);
    const QString file = path("no-camera.pnx");
    writeSets(file, {{pnx::POSITION | pnx::NORMAL, 1, {}, {}, {}}});

    // A third camera, unlike the home position, so that the home position can only have come from
    // the read.
    scene->setCameraPosition(makeCamera(-9.0f), false);
    ASSERT_TRUE(codec.readFromFile(file, false));
    EXPECT_TRUE(sameCamera(scene->getCameraPosition(), home));
    // Tells about the file last read: it is true after the round trip, whose file holds a camera,
    // and false here.
    EXPECT_FALSE(codec.storesCamera());
    ASSERT_EQ(scene->getNofObjects(), 1u);
    // A set of positions and normals fills the rest with the library's defaults.
    EXPECT_EQ(scene->getActiveObject()->getSurfelCollection()->getNofSurfels(), 1u);
}

TEST_F(PnxFile, AddingKeepsTheSceneAndAppendsTheFilesObjects)
{
    buildScene(ElSurfel::PROPERTY_DESCRIPTOR);
    const QString file = path("added.pnx");
    ASSERT_TRUE(codec.writeToFile(file, false));
    freshScene();
    Object* mine = makeObject("mine", BaseSurfel::PROPERTY_DESCRIPTOR, 5, 4);
    scene->addObject(mine, true, false);
    scene->setCameraPosition(makeCamera(2.0f), false);

    ASSERT_TRUE(codec.readFromFile(file, true));
    EXPECT_EQ(scene->getNofObjects(), 4u);
    // The file holds ElSurfel objects, yet the scene keeps its own class and camera when objects
    // are added.
    EXPECT_EQ(scene->getSurfelPropertyDescriptor(), BaseSurfel::PROPERTY_DESCRIPTOR);
    EXPECT_TRUE(sameCamera(scene->getCameraPosition(), makeCamera(2.0f)));
    EXPECT_EQ(scene->getFirstObject(), mine);
    // As with a replacing read, the last object of the file becomes the active one.
    EXPECT_EQ(scene->getActiveObject()->getName(), names[2]);
    EXPECT_EQ(scene->getNofSurfels(), 4u + 3u + 40u);
}

TEST_F(PnxFile, RecognisesItsHeader)
{
    char header[64] = {};
    EXPECT_FALSE(codec.isReadable(nullptr));
    // Zero bytes are refused as well as a null pointer; the four letters at the start decide.
    EXPECT_FALSE(codec.isReadable(header));
    std::memcpy(header, "GFLF", 4);
    EXPECT_TRUE(codec.isReadable(header));
    header[3] = 'X';
    EXPECT_FALSE(codec.isReadable(header));
    EXPECT_EQ(codec.getFileFilter(), "Surfel File Format (*.pnx)");
    EXPECT_EQ(codec.getFileSuffix(), "pnx");
    EXPECT_TRUE(codec.holdsSeveralObjects());
}

TEST_F(PnxFile, ShowsRisingProgressWhileReadingAndWriting)
{
    scene->addObject(makeObject("a", BaseSurfel::PROPERTY_DESCRIPTOR, 0, 30000), true, false);
    scene->addObject(makeObject("b", BaseSurfel::PROPERTY_DESCRIPTOR, 1, 30000), true, false);
    const QString file = path("many.pnx");
    for (int pass = 0; pass < 2; ++pass)
    {
        QSignalSpy progress(StatusBar::getInstance(), &StatusBar::progressChanged);
        ASSERT_TRUE(pass == 0 ? codec.writeToFile(file, false) : codec.readFromFile(file, false));
        // For 60000 surfels a handful of updates is wanted: enough to see movement, but not one
        // per surfel. Equal neighbouring values are allowed, falling ones are not.
        ASSERT_GE(progress.count(), 4);
        EXPECT_LE(progress.count(), 20);
        int previous = -1;
        for (const QList<QVariant>& value : progress)
        {
            EXPECT_GE(value.at(0).toInt(), previous);
            previous = value.at(0).toInt();
        }
        EXPECT_EQ(progress.first().at(0).toInt(), 0);
        EXPECT_EQ(previous, 100);
    }
}

TEST_F(PnxFile, AFailedWriteLeavesThePreviousFileIntact)
{
    scene->addObject(makeObject("small", Surfel1::PROPERTY_DESCRIPTOR, 0, 2), true, false);
    const QString file = path("kept.pnx");
    ASSERT_TRUE(codec.writeToFile(file, false));
    const QByteArray before = readBytes(file);

    // Far too large for the limit below: the positions alone take 20000 times 12, or 240000 bytes,
    // against 65536.
    scene->addObject(makeObject("large", Surfel1::PROPERTY_DESCRIPTOR, 1, 20000), true, false);
    bool written = false;
    {
        // The limit applies within this block, so that the checks, which read the file and may
        // print, run after it is lifted.
        const FileSizeLimit full(64 * 1024);
        written = codec.writeToFile(file, false);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(readBytes(file), before);
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("kept.pnx"));
    // The listing shows that the failed write leaves no partly written file beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.pnx"}));
    EXPECT_FALSE(codec.writeToFile(path("no/such/dir/scene.pnx"), false));
}

TEST_F(PnxFile, AMissingFileFailsWithAMessage)
{
    EXPECT_FALSE(codec.readFromFile(path("missing.pnx"), false));
    EXPECT_TRUE(codec.getReadReport().contains("missing.pnx"));
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("missing.pnx"));
}

namespace
{

// A file of two BaseSurfel sets "ab" (2 surfels, with a marker on its second surfel) and "c"
// (1 surfel), 16-bit normals.
QByteArray validFile()
{
    // Destroys the scene before and after its work, so callers must fetch Scene::getInstance()
    // again after it and put their own objects into the scene later. The offsets below depend on
    // the names, marker and compression chosen here.
    Scene::destroyInstance();
    Scene* scene = Scene::getInstance();
    Object* first = makeObject("ab", BaseSurfel::PROPERTY_DESCRIPTOR, 0, 2);
    scene->addObject(first, true, false);
    scene->addObject(makeObject("c", BaseSurfel::PROPERTY_DESCRIPTOR, 1, 1), true, false);
    FakeMarkers markers;
    markers.constraints = {{surfelAt(first, 1), {0.25f, 0.5f}}};
    PnxCodec codec(&markers);
    codec.setStoreMarkers(true);
    codec.setNormalCompression(PnxCodec::CUBE_MAP_16);
    // The directory and its file vanish on return, after the return value has been read.
    QTemporaryDir dir;
    codec.writeToFile(dir.filePath("valid.pnx"), false);
    Scene::destroyInstance();
    return readBytes(dir.filePath("valid.pnx"));
}

// Reads a little-endian number without checking the range: the offset must leave 8 bytes. It is
// meant for the intact file, not for patched ones.
quint64 u64At(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint64>(bytes.constData() + offset);
}

// Where the parts of validFile() lie.
qsizetype setTableAt(const QByteArray& bytes)
{
    // Byte 56 of the file header holds the place of the set table, counted from the start of the
    // file.
    return static_cast<qsizetype>(u64At(bytes, 56));
}

qsizetype firstSetAt(const QByteArray& bytes)
{
    // A table entry takes 16 bytes, the set's place and then its size, so the second set's place
    // is at 16.
    return static_cast<qsizetype>(u64At(bytes, setTableAt(bytes)));
}

// The first set's resolution table: behind its header, the identifier "ab" and one marker.
qsizetype firstResolutionTableAt(const QByteArray& bytes)
{
    // 152 bytes of set header, 2 for "ab" and 20 for the marker, which is a 4-byte index and two
    // 8-byte coordinates. A change of name or marker in validFile needs a change here.
    return firstSetAt(bytes) + 152 + 2 + 20;
}

// Makes a fresh valid file, lets at find a part of it and overwrites the 4 bytes that lie plus
// bytes further on. The place is worked out before the patch, while the offsets are still good.
QByteArray withU32(qsizetype (*at)(const QByteArray&), qsizetype plus, quint32 value)
{
    QByteArray bytes = validFile();
    qToLittleEndian<quint32>(value, bytes.data() + at(bytes) + plus);
    return bytes;
}

QByteArray withU64(qsizetype (*at)(const QByteArray&), qsizetype plus, quint64 value)
{
    QByteArray bytes = validFile();
    qToLittleEndian<quint64>(value, bytes.data() + at(bytes) + plus);
    return bytes;
}

// Lets the patch functions address the file header in the same way as the other parts.
qsizetype start(const QByteArray&)
{
    return 0;
}

struct Corruption
{
    const char* name;
    // A function rather than the bytes, so that the file is made inside the running test and not
    // while the table is initialised.
    std::function<QByteArray()> make;
    // A part of the report that must appear, so that a file refused for another reason fails the
    // test.
    const char* reason;
};

// Each entry changes one thing in the valid file, except the empty one. The very large values test
// sums as well as limits: with 64 bits, a place of 100 plus a size of ~0ull wraps to 99 and would
// look as if it fitted. Counts just past the limit matter too, such as 3 surfels where there are
// 2.
const Corruption corruptions[] = {
    {"Empty", [] { return QByteArray(); }, "not a pnx file"},
    {"OtherMagic", [] { return validFile().replace(0, 4, "GFLX"); }, "not a pnx file"},
    {"HeaderCut", [] { return validFile().left(40); }, "too short"},
    {"LaterVersion", [] { return withU32(start, 4, 2); }, "version"},
    {"FrameOffTheAxes", [] { return withU32(start, 16, 0x3f000000); }, "axes"},
    {"TitleLengthHuge", [] { return withU32(start, 48, 0xfffffff0u); }, "header"},
    {"SetCountHuge", [] { return withU32(start, 52, 0x7fffffff); }, "set table"},
    {"SetTableBeyondTheFile", [] { return withU64(start, 56, 1u << 30); }, "set table"},
    {"SetBeyondTheFile", [] { return withU64(setTableAt, 0, 1u << 30); }, "surfel set 0"},
    {"SetsOverlapping", [] { return withU64(setTableAt, 16, 300); }, "surfel set 1"},
    {"SetSizeHuge", [] { return withU64(setTableAt, 8, ~0ull); }, "surfel set 0"},
    {"UnknownHints", [] { return withU32(firstSetAt, 0, 0x20 | 0x1); }, "hints"},
    {"NoPositions", [] { return withU32(firstSetAt, 0, 0x2); }, "positions"},
    {"IdentifierHuge", [] { return withU32(firstSetAt, 4, 0x7fffffff); }, "longer"},
    {"MarkerCountHuge", [] { return withU32(firstSetAt, 8, 0x7fffffff); }, "longer"},
    {"ResolutionCountHuge", [] { return withU32(firstSetAt, 12, 0x7fffffff); }, "longer"},
    {"PreferredResolutionMissing", [] { return withU32(firstSetAt, 16, 5); }, "preferred"},
    {"SurfelCountHuge", [] { return withU64(firstResolutionTableAt, 8, 1ull << 40); }, "outside"},
    {"SurfelCountOneTooMany", [] { return withU64(firstResolutionTableAt, 8, 3); }, "outside"},
    {"RecordsBeforeTheirTable", [] { return withU64(firstResolutionTableAt, 0, 10); }, "outside"},
    {"NormalCodeOutside",
     []
     {
         // The first record's normal follows its position.
         QByteArray bytes = validFile();
         // The resolution table starts with the place of the records. The position takes three
         // floats, so the 16-bit normal code is at byte 12 of the record.
         const qsizetype record =
             static_cast<qsizetype>(u64At(bytes, firstResolutionTableAt(bytes)));
         qToLittleEndian<quint16>(0xFFF0, bytes.data() + record + 12);
         return bytes;
     },
     "normal code"},
    {"LastByteMissing", [] { return validFile().chopped(1); }, "surfel set 1"},
};

class CorruptPnxFile : public PnxFile, public ::testing::WithParamInterface<Corruption>
{
};

// Fills the scene with the user's work; checks that it stayed so.
class UsersScene
{
public:
    // Build it after validFile, which destroys the scene. Besides the object, the camera and the
    // surfel class differ from those of the valid file, so a partly applied read shows.
    UsersScene()
    {
        Scene* scene = Scene::getInstance();
        old = makeObject("old", Surfel1::PROPERTY_DESCRIPTOR, 7, 3);
        scene->addObject(old, true, false);
        scene->setCameraPosition(makeCamera(5.0f), false);
    }
    void expectUnchanged() const
    {
        Scene* scene = Scene::getInstance();
        EXPECT_EQ(scene->getNofObjects(), 1u);
        EXPECT_EQ(scene->getActiveObject(), old);
        EXPECT_EQ(scene->getNofSurfels(), 3u);
        EXPECT_EQ(scene->getSurfelPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);
        EXPECT_TRUE(sameCamera(scene->getCameraPosition(), makeCamera(5.0f)));
    }

private:
    // Owned by the scene; kept here to recognise the object by its address.
    Object* old;
};

} // namespace

TEST_P(CorruptPnxFile, FailsNamingTheFaultAndLeavesTheSceneAsItWas)
{
    // Making the bytes replaces the scene singleton, so the fixture's pointer is fetched again
    // right after.
    const QByteArray bytes = GetParam().make();
    scene = Scene::getInstance();
    const QString file = path("corrupt.pnx");
    writeBytes(file, bytes);
    const UsersScene users;
    for (bool add : {false, true})
    {
        // Clears the message, or the second pass could be satisfied by the one left from the
        // first.
        StatusBar::getInstance()->showMessage(QString(), 1);
        EXPECT_FALSE(codec.readFromFile(file, add));
        users.expectUnchanged();
        EXPECT_TRUE(codec.getReadReport().contains(QString::fromLatin1(GetParam().reason)))
            << qPrintable(codec.getReadReport());
        EXPECT_EQ(StatusBar::getInstance()->getMessage(), codec.getReadReport());
    }
    EXPECT_EQ(markers.replaced, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptPnxFile, ::testing::ValuesIn(corruptions),
                         [](const ::testing::TestParamInfo<Corruption>& info)
                         { return std::string(info.param.name); });

// Without this the corruption cases would prove little: if the unpatched file were refused, they
// could fail for that and not for their patch.
TEST_F(PnxFile, TheValidFileOfTheCorruptionTableReads)
{
    const QString file = path("valid.pnx");
    writeBytes(file, validFile());
    scene = Scene::getInstance();
    ASSERT_TRUE(codec.readFromFile(file, false));
    EXPECT_EQ(scene->getNofObjects(), 2u);
    EXPECT_EQ(scene->getNofSurfels(), 3u);
}

TEST_F(PnxFile, TruncatedAndFlippedFilesNeverCrashAndNeverHalfFillTheScene)
{
    const QByteArray whole = validFile();
    scene = Scene::getInstance();
    const QString file = path("damaged.pnx");
    const UsersScene users;
    // Tries each shorter length from 0 up; the full length is left out because that file reads.
    // Adding, not replacing, keeps the user's object in place for the next round.
    for (qsizetype length = 0; length < whole.size(); ++length)
    {
        writeBytes(file, whole.left(length));
        EXPECT_FALSE(codec.readFromFile(file, true)) << length;
        users.expectUnchanged();
    }
    int refused = 0;
    for (qsizetype offset = 0; offset < whole.size(); ++offset)
    {
        QByteArray bytes = whole;
        // Flips bits 0 and 6 of one byte, which therefore differs from the original whatever it
        // was.
        bytes[offset] = static_cast<char>(bytes[offset] ^ 0x41);
        writeBytes(file, bytes);
        // Accepted files pile up in the scene, so the count is taken anew for each one. A read
        // must bring both objects or none.
        const unsigned int before = scene->getNofObjects();
        if (codec.readFromFile(file, true))
        {
            // A flip in a value: the file's two objects joined the scene whole.
            EXPECT_EQ(scene->getNofObjects(), before + 2);
        }
        else
        {
            ++refused;
            EXPECT_EQ(scene->getNofObjects(), before);
        }
    }
    // Makes sure that the loop met the reader's checks and did not pass by accepting nearly
    // everything.
    EXPECT_GT(refused, 50);
}

namespace
{

class PnxMarkers : public PnxFile
{
protected:
    // One object of ten surfels with constraints on its surfels 5 and 2, and a second object.
    Object* buildMarkedScene(bool markedObjectLast)
    {
        Object* marked = makeObject("marked", Surfel1::PROPERTY_DESCRIPTOR, 0, 10);
        Object* other = makeObject("other", Surfel1::PROPERTY_DESCRIPTOR, 1, 4);
        scene->addObject(markedObjectLast ? other : marked, false, false);
        scene->addObject(markedObjectLast ? marked : other, false, false);
        // Surfel 5 comes before surfel 2 on purpose: the markers must keep their own order and not
        // that of the surfels.
        markers.constraints = {{surfelAt(marked, 5), {0.25f, 0.75f}},
                               {surfelAt(marked, 2), {0.5f, 0.125f}}};
        return marked;
    }

    // The positions of the surfels the markers came back on.
    QVector<Vector3D> markedPositions() const
    {
        QVector<Vector3D> positions;
        for (SurfelInterface* s : markers.surfels)
        {
            positions.append(s->getPosition());
        }
        return positions;
    }
};

// Copies the values, which stay usable after the scene is gone. Surfels that were read back have
// new addresses, so the tests recognise them by position.
QVector<Vector3D> positionsOf(Object* object, std::initializer_list<int> indices)
{
    QVector<Vector3D> positions;
    for (int i : indices)
    {
        positions.append(surfelAt(object, i)->getPosition());
    }
    return positions;
}

// None of the file's first sets holds markers.
void expectUnmarked(const QString& file, unsigned int sets)
{
    // Looks with the library and not with the codec, which could ignore markers that are in the
    // file.
    pnx::InStream* in = pnx::InStream::open(file.toLocal8Bit().constData(), "");
    ASSERT_NE(in, nullptr);
    for (unsigned int set = 0; set < sets; ++set)
    {
        ASSERT_EQ(in->seekSurfelSet(set), 0);
        EXPECT_EQ(in->getFieldUInt32(pnx::SURFEL_SET_MARKER_COUNT, 9), 0u);
    }
    pnx::InStream::close(in);
}

} // namespace

TEST_F(PnxMarkers, AreWrittenOnlyWithStoreMarkers)
{
    buildMarkedScene(true);
    const QString file = path("unmarked.pnx");
    // There are constraints to write, but setStoreMarkers has not been called, and it is off to
    // begin with.
    ASSERT_TRUE(codec.writeToFile(file, false));
    expectUnmarked(file, 2);
    ASSERT_TRUE(codec.readFromFile(file, false));
    EXPECT_EQ(markers.replaced, 0);
}

TEST_F(PnxMarkers, ComeBackOnTheActiveObjectAfterItJoinedTheScene)
{
    Object* marked = buildMarkedScene(true);
    const QVector<Vector3D> expected = positionsOf(marked, {5, 2});
    codec.setStoreMarkers(true);
    const QString file = path("marked.pnx");
    ASSERT_TRUE(codec.writeToFile(file, false));
    freshScene();

    ASSERT_TRUE(codec.readFromFile(file, false));
    ASSERT_EQ(markers.replaced, 1);
    // Both objects were in the scene by then, so the markers could be tied to surfels that belong
    // to it.
    EXPECT_EQ(markers.objectsWhenReplaced, 2u);
    EXPECT_EQ(markers.activeWhenReplaced, scene->getActiveObject());
    ASSERT_EQ(markers.positions.size(), 2);
    EXPECT_EQ(markers.positions[0].u, 0.25f);
    EXPECT_EQ(markers.positions[0].v, 0.75f);
    EXPECT_EQ(markers.positions[1].u, 0.5f);
    EXPECT_EQ(markedPositions(), expected);
    for (SurfelInterface* s : markers.surfels)
    {
        // The pointers must be those of the scene's own surfels, not of copies used while reading.
        EXPECT_TRUE(scene->getActiveObject()->getSurfelCollection()->contains(s));
    }
}

TEST_F(PnxMarkers, OfAnotherThanTheActiveObjectComeBackWithoutSurfels)
{
    // The marked object is written first; the last set becomes the active object.
    buildMarkedScene(false);
    codec.setStoreMarkers(true);
    const QString file = path("first-marked.pnx");
    ASSERT_TRUE(codec.writeToFile(file, false));
    freshScene();
    ASSERT_TRUE(codec.readFromFile(file, false));
    ASSERT_EQ(markers.replaced, 1);
    // Both texture positions return even so, but a surfel can be pinned only on the active object,
    // which here is "other".
    EXPECT_EQ(markers.positions.size(), 2);
    EXPECT_TRUE(markers.surfels.isEmpty());
}

TEST_F(PnxMarkers, OnlyTheLastMarkedSetsMarkersRemain)
{
    // Set 0 and set 1 with markers, set 2 without: set 1's remain, and as set 2 is active they
    // pin no surfel.
    const QString file = path("three.pnx");
    writeSets(file, {{pnx::POSITION, 1, {0}, {0.125}, {0.25}},
                     {pnx::POSITION, 1, {0}, {0.625}, {0.875}},
                     {pnx::POSITION, 1, {}, {}, {}}});

    ASSERT_TRUE(codec.readFromFile(file, false));
    ASSERT_EQ(markers.replaced, 1);
    ASSERT_EQ(markers.positions.size(), 1);
    EXPECT_EQ(markers.positions[0].u, 0.625f);
    EXPECT_EQ(markers.positions[0].v, 0.875f);
    EXPECT_TRUE(markers.surfels.isEmpty());
}

TEST_F(PnxMarkers, SlotsWithoutSurfelFollowThePinnedOnes)
{
    // On the active (last) set: slot 0 names no surfel, slot 1 surfel 1, slot 2 surfel 1 again
    // (only the first slot pins a surfel), slot 3 a surfel beyond the set.
    const QString file = path("slots.pnx");
    writeSets(file, {{pnx::POSITION,
                      3,
                      {pnx::NO_MARKER_SURFEL, 1, 1, 99},
                      {0.0, 0.1, 0.2, 0.3},
                      {1.0, 1.1, 1.2, 1.3}}});

    ASSERT_TRUE(codec.readFromFile(file, false));
    // Four positions but one surfel: slot 1 moves to the front to pair with it, and slots 0, 2 and
    // 3 follow in their old order. That gives the coordinates 0.1, 0.0, 0.2, 0.3.
    ASSERT_EQ(markers.surfels.size(), 1);
    EXPECT_EQ(markers.surfels[0]->getPosition().x, 1.0f);
    ASSERT_EQ(markers.positions.size(), 4);
    const float expectedUs[] = {0.1f, 0.0f, 0.2f, 0.3f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(markers.positions[i].u, expectedUs[i]);
    }
}

namespace
{

// What a widget's XOR layer changes on its picture: the colour bits.
QImage drawingOf(QWidget* w)
{
    // Drops the alpha byte, so two drawings compare by the bits that change the picture.
    const QImage& layer = WidgetOverlay::of(w)->getImage();
    QImage drawing(layer.size(), QImage::Format_RGB32);
    for (int y = 0; y < layer.height(); ++y)
    {
        for (int x = 0; x < layer.width(); ++x)
        {
            drawing.setPixel(x, y, layer.pixel(x, y) & 0x00ffffffu);
        }
    }
    return drawing;
}

bool isBlank(const QImage& drawing)
{
    for (int y = 0; y < drawing.height(); ++y)
    {
        for (int x = 0; x < drawing.width(); ++x)
        {
            // An RGB32 image reads as opaque, so a pixel without colour bits is 0xff000000 and not
            // 0.
            if (drawing.pixel(x, y) != 0xff000000u)
            {
                return false;
            }
        }
    }
    return true;
}

// The program's own markers in the marker manager, the 2D ones on a bitmap view.
class ProgramMarkers : public PnxFile
{
protected:
    void SetUp() override
    {
        PnxFile::SetUp();
        // Both widgets have the same size, because the markers' relative positions must fall on
        // the same pixels for the drawings to be comparable.
        view.resize(200, 100);
        reference.resize(200, 100);
        manager = MarkerManager::getInstance();
        manager->setWidget2D(&view);
    }
    void TearDown() override
    {
        // The manager goes first, as it was given the view and its 3D markers point to surfels of
        // the scene that the base class takes down.
        MarkerManager::destroyInstance();
        RendererManager::destroyInstance();
        PnxFile::TearDown();
    }

    // Objects "marked" (ten surfels, active) and "other" (four surfels), the marked one first
    // or last, with constraints on the marked one's surfels 5 and 2 and a third 2D marker that
    // pairs with nothing. The 2D markers are drawn, as the program keeps them.
    Object* markScene(bool markedLast)
    {
        Object* marked = makeObject("marked", Surfel1::PROPERTY_DESCRIPTOR, 0, 10);
        Object* other = makeObject("other", Surfel1::PROPERTY_DESCRIPTOR, 1, 4);
        scene->addObject(markedLast ? other : marked, !markedLast, false);
        scene->addObject(markedLast ? marked : other, markedLast, false);
        // The numbers start at 1, and a 2D marker pairs with the 3D marker of the same number.
        // Numbers 1 and 2 get partners below; 3 stays alone and so is not written.
        for (int k = 0; k < 3; ++k)
        {
            manager->addFittingConstraint2D(new Marker2D(
                positions[k], false, static_cast<unsigned int>(k + 1), MarkerInterface::CIRCLE));
        }
        manager->addFittingConstraint3D(
            new Marker3D(surfelAt(marked, 5), false, 1, MarkerInterface::CIRCLE));
        manager->addFittingConstraint3D(
            new Marker3D(surfelAt(marked, 2), false, 2, MarkerInterface::CIRCLE));
        // Drawing is by XOR, so this runs once, after all three exist; a second call would wipe
        // them out again.
        manager->toggleAllFittingConstraint2DVisualization();
        return marked;
    }

    // The complete constraints of markScene are back, on surfels at these positions, and the
    // 3D markers pin surfels of the active object.
    void expectConstraints(const QVector<Vector3D>& surfelPositions, qsizetype nof3D)
    {
        const QList<Marker2D*>& list2D = *manager->getFittingConstraints2D();
        const QList<Marker3D*>& list3D = *manager->getFittingConstraints3D();
        // The third, unpaired 2D marker must be gone: the read replaces the list and does not add
        // to it.
        ASSERT_EQ(list2D.size(), 2);
        ASSERT_EQ(list3D.size(), nof3D);
        SurfelCollection* active = scene->getActiveObject()->getSurfelCollection();
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ(list2D[k]->getNormalX(), positions[k].u);
            EXPECT_EQ(list2D[k]->getNormalY(), positions[k].v);
            EXPECT_EQ(list2D[k]->getID(), static_cast<unsigned int>(k + 1));
            EXPECT_EQ(list2D[k]->getStyle(), MarkerInterface::CIRCLE);
            EXPECT_FALSE(list2D[k]->isSelected());
        }
        // The positions must number at least nof3D. With nof3D 0 the loop does nothing, as the
        // size was checked above.
        for (qsizetype k = 0; k < nof3D; ++k)
        {
            EXPECT_TRUE(active->contains(list3D[k]->getSurfel()));
            EXPECT_EQ(list3D[k]->getSurfel()->getPosition(), surfelPositions[k]);
            EXPECT_EQ(list3D[k]->getID(), static_cast<unsigned int>(k + 1));
            EXPECT_EQ(list3D[k]->getStyle(), MarkerInterface::CIRCLE);
            EXPECT_FALSE(list3D[k]->isSelected());
        }
    }

    // The bitmap view shows exactly the 2D markers of the list.
    void expectDrawnAsListed()
    {
        // Draws the listed markers on the blank reference widget and compares. As drawing toggles
        // and the reference is not cleared, call this once per test.
        for (Marker2D* marker : *manager->getFittingConstraints2D())
        {
            marker->togglePainting(&reference);
        }
        const QImage drawing = drawingOf(&view);
        // Two empty drawings would be equal too, so the view must show something.
        EXPECT_FALSE(isBlank(drawing));
        EXPECT_TRUE(drawing == drawingOf(&reference));
    }

    const MyGeomkit::textureCoordinate positions[3] = {
        {0.25f, 0.75f}, {0.5f, 0.125f}, {0.875f, 0.5f}};
    QWidget view;
    QWidget reference;
    MarkerManager* manager = nullptr;
    // Given no store, unlike the fixture's codec, so it works on the program's MarkerManager.
    PnxCodec programCodec;
};

} // namespace

TEST_F(ProgramMarkers, WithoutStoreMarkersTheFileHoldsNoneAndReadingKeepsThe2DMarkers)
{
    markScene(true);
    const QString file = path("unmarked.pnx");
    ASSERT_TRUE(programCodec.writeToFile(file, false));
    expectUnmarked(file, 2);

    // A copy of the pointers: the comparison below asks for the very same markers, not for equal
    // ones.
    const QList<Marker2D*> before = *manager->getFittingConstraints2D();
    const QImage drawn = drawingOf(&view);
    ASSERT_TRUE(programCodec.readFromFile(file, false));
    // The 3D markers went with the objects they pinned; the bitmap's stay as they were.
    EXPECT_TRUE(manager->getFittingConstraints3D()->isEmpty());
    EXPECT_EQ(*manager->getFittingConstraints2D(), before);
    EXPECT_TRUE(drawingOf(&view) == drawn);
}

namespace
{

struct MarkedCase
{
    const char* name;
    bool markedLast;
    bool activeObjectOnly;
    bool add;
    // 3D markers back on the active object: all, or none when the marked object is not the
    // last set read (only its texture positions come back then).
    qsizetype nof3D;
};

// Found by gtest through the parameter's namespace. Without it the raw bytes would be printed,
// among them addresses that change between runs.
void PrintTo(const MarkedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramMarkersRoundTrip : public ProgramMarkers,
                                public ::testing::WithParamInterface<MarkedCase>
{
};

} // namespace

TEST_P(ProgramMarkersRoundTrip, ReplaceTheMarkersWith3DMarkersOnlyOnTheActiveObject)
{
    const MarkedCase& c = GetParam();
    Object* marked = markScene(c.markedLast);
    // Taken before the read, which frees these surfels when it replaces the scene.
    const QVector<Vector3D> pinned = positionsOf(marked, {5, 2});
    programCodec.setStoreMarkers(true);
    const QString file = path("marked.pnx");
    ASSERT_TRUE(programCodec.writeToFile(file, c.activeObjectOnly));

    if (c.add)
    {
        // The user's own scene, with markers on its active object.
        scene->reset(false, false);
        Object* mine = makeObject("mine", Surfel1::PROPERTY_DESCRIPTOR, 5, 6);
        scene->addObject(mine, true, false);
        // It bears the number 1, like the first marker in the file, and must give way to the
        // file's markers although its object stays.
        manager->addFittingConstraint3D(
            new Marker3D(surfelAt(mine, 0), false, 1, MarkerInterface::CIRCLE));
    }
    // The frames asked for while reading, with the 3D markers there were at each.
    QVector<qsizetype> markersAtFrame;
    // Ends the connection when it is destroyed. It is declared after the list it guards, so it
    // goes first and no late signal can reach a dead list.
    const QObject watcher;
    QObject::connect(scene, &Scene::renderFrame, &watcher,
                     [&] { markersAtFrame.append(manager->getFittingConstraints3D()->size()); });
    ASSERT_TRUE(programCodec.readFromFile(file, c.add));
    expectConstraints(pinned, c.nof3D);
    expectDrawnAsListed();
    // The last frame shows the 3D markers, which the tool draws on every new frame.
    ASSERT_FALSE(markersAtFrame.isEmpty());
    EXPECT_EQ(markersAtFrame.last(), c.nof3D);
}

// The number of 3D markers depends on whether the marked object is the last set read. Written
// alone it is the last one even if it came first in the scene, so both markers return.
INSTANTIATE_TEST_SUITE_P(Scenes, ProgramMarkersRoundTrip,
                         ::testing::Values(MarkedCase{"MarkedObjectLast", true, false, false, 2},
                                           MarkedCase{"MarkedObjectFirst", false, false, false, 0},
                                           MarkedCase{"MarkedObjectFirstWrittenAlone", false, true,
                                                      false, 2},
                                           MarkedCase{"AddedToAScene", true, false, true, 2}),
                         [](const ::testing::TestParamInfo<MarkedCase>& info)
                         { return std::string(info.param.name); });

TEST_F(ProgramMarkers, OnlyTheLastMarkedSetsMarkersRemain)
{
    // Every set marked: the last one's two constraints replace the others'.
    const QString file = path("three.pnx");
    // The last set's coordinates pair up to (0.25, 0.75) and (0.5, 0.125), the first two of
    // positions, which expectConstraints looks for. Its indices 3 and 1 give surfels at x = 3 and
    // x = 1.
    writeSets(file, {{pnx::POSITION, 3, {0, 1, 2}, {0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}},
                     {pnx::POSITION, 2, {1}, {0.7}, {0.8}},
                     {pnx::POSITION, 4, {3, 1}, {0.25, 0.5}, {0.75, 0.125}}});
    markScene(true);
    ASSERT_TRUE(programCodec.readFromFile(file, false));
    expectConstraints({Vector3D(3, 0, 0), Vector3D(1, 0, 0)}, 2);
    expectDrawnAsListed();
}

TEST_F(ProgramMarkers, AFailedReadLeavesTheMarkersAsTheyWere)
{
    markScene(true);
    programCodec.setStoreMarkers(true);
    const QString file = path("damaged.pnx");
    ASSERT_TRUE(programCodec.writeToFile(file, false));
    // One missing byte at the end damages the last set, so the fault is found although the start
    // of the file is in order.
    writeBytes(file, readBytes(file).chopped(1));

    const QList<Marker2D*> before2D = *manager->getFittingConstraints2D();
    const QList<Marker3D*> before3D = *manager->getFittingConstraints3D();
    const QImage drawn = drawingOf(&view);
    QSignalSpy changed2D(manager, &MarkerManager::fittingConstraints2DChanged);
    QSignalSpy changed3D(manager, &MarkerManager::fittingConstraints3DChanged);
    for (bool add : {false, true})
    {
        EXPECT_FALSE(programCodec.readFromFile(file, add));
        EXPECT_FALSE(programCodec.readFromFile(path("missing.pnx"), add));
    }
    EXPECT_EQ(*manager->getFittingConstraints2D(), before2D);
    EXPECT_EQ(*manager->getFittingConstraints3D(), before3D);
    // No signal at all: markers that were taken away and then restored would leave equal lists but
    // be counted here.
    EXPECT_EQ(changed2D.count(), 0);
    EXPECT_EQ(changed3D.count(), 0);
    EXPECT_TRUE(drawingOf(&view) == drawn);
}

namespace
{

// Runs the dialog that customize shows: checks its controls, then lets act close it.
void whenDialogShows(const std::function<void(QDialog*)>& act)
{
    // Must be called before customize, which blocks while the dialog is open; the timer fires in
    // the dialog's event loop. The function is captured by value because the reference is gone by
    // then, and act has to close the dialog or customize will not return.
    QTimer::singleShot(0,
                       [act]()
                       {
                           QDialog* dialog =
                               qobject_cast<QDialog*>(QApplication::activeModalWidget());
                           ASSERT_NE(dialog, nullptr);
                           act(dialog);
                       });
}

} // namespace

TEST_F(PnxFile, TheDialogShowsTheOptionsAndGivesThemBackHoweverItCloses)
{
    codec.setStoreMarkers(false);
    codec.setNormalCompression(PnxCodec::CUBE_MAP_16);
    whenDialogShows(
        [](QDialog* dialog)
        {
            EXPECT_EQ(dialog->objectName(), "customizeDialog");
            EXPECT_EQ(dialog->windowTitle(), "PNX Format Settings");
            auto* store = dialog->findChild<QCheckBox*>("storeMarkersCheckBox");
            auto* none = dialog->findChild<QRadioButton*>("normalNoneRadioButton");
            auto* cube16 = dialog->findChild<QRadioButton*>("normalCube16RadioButton");
            auto* cube32 = dialog->findChild<QRadioButton*>("normalCube32RadioButton");
            auto* ok = dialog->findChild<QPushButton*>("buttonOk");
            auto* help = dialog->findChild<QPushButton*>("buttonC");
            ASSERT_TRUE(store && none && cube16 && cube32 && ok && help);
            EXPECT_EQ(store->text(), "Store Markers");
            EXPECT_EQ(none->text(), "None");
            EXPECT_EQ(cube16->text(), "Cube Map 16Bit");
            EXPECT_EQ(cube32->text(), "Cube Map 32Bit");
            EXPECT_EQ(ok->text(), "&Store");
            EXPECT_EQ(help->text(), "&Help");
            EXPECT_TRUE(ok->isDefault());
            EXPECT_FALSE(store->isChecked());
            EXPECT_TRUE(cube16->isChecked());
            // Help must leave the dialog open, since the clicks after it still need it.
            help->click();
            EXPECT_TRUE(dialog->isVisible());
            store->click();
            none->click();
            ok->click();
        });
    codec.customize(nullptr);
    EXPECT_TRUE(codec.isStoreMarkers());
    EXPECT_EQ(codec.getNormalCompression(), PnxCodec::NO_COMPRESSION);

    whenDialogShows(
        [](QDialog* dialog)
        {
            EXPECT_TRUE(dialog->findChild<QCheckBox*>("storeMarkersCheckBox")->isChecked());
            EXPECT_TRUE(dialog->findChild<QRadioButton*>("normalNoneRadioButton")->isChecked());
            dialog->findChild<QRadioButton*>("normalCube32RadioButton")->click();
            // Closing by Escape does not discard the choice: the codec is expected to have taken
            // the 32-bit setting just as with the button.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
    codec.customize(nullptr);
    EXPECT_EQ(codec.getNormalCompression(), PnxCodec::CUBE_MAP_32);
}

TEST_F(PnxFile, ReadsOnAWorkerThreadAsInOneCallAndLeavesNoTraceWhenCancelled)
{
    scene->addObject(makeObject("a", BaseSurfel::PROPERTY_DESCRIPTOR, 0, 30000), true, false);
    scene->addObject(makeObject("b", BaseSurfel::PROPERTY_DESCRIPTOR, 1, 30000), true, false);
    const QString file = path("large.pnx");
    ASSERT_TRUE(codec.writeToFile(file, false));
    for (const bool add : {false, true})
    {
        SCOPED_TRACE(add);
        // Each mode starts from its own scene with one old object, so the second pass does not
        // build on what the first one read.
        freshScene();
        scene->addObject(makeObject("old", BaseSurfel::PROPERTY_DESCRIPTOR, 5, 3), true, false);
        expectThreadedReadsLikeOneCall(codec, file, add);
    }
}
