/*
 * Tests the scene format of TlyCodec: files are written from a scene, inspected or altered as
 * bytes, and read back into the scene. fillSurfel and expectSurfel hold the same formulas, so
 * expected values are computed again from the object number k and the surfel number i. The scene
 * is a singleton that some tests and validScene destroy; the fixture's scene pointer then has to
 * be fetched again before use. The damaged files derive from one valid file, whose first object
 * block has the offsets that the layout test checks.
 */
#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "SceneFileTest.h"
#include "ThreadedRead.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <string>

#include "BaseSurfel.h"
#include "ElSurfel.h"
#include "MatrixFunctions.h"
#include "StatusBar.h"
#include "Surfel1.h"
#include "TlyCodec.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

// Distinct values for every attribute of surfel i of object k.
void fillSurfel(SurfelInterface* s, int k, int i)
{
    // Object 2, surfel 1 gives f = 201. The numbers of two objects overlap as soon as one has more
    // than 100 surfels, which does not matter in the tests that just need many of them.
    const float f = static_cast<float>(k * 100 + i);
    s->setPosition(Vector3D(f, -f, f * 0.5f));
    s->setNormal(Vector3D(0.6f, 0.0f, -0.8f));
    s->setTangentAxisU(Vector3D(f + 0.25f, 1, 2));
    s->setTangentAxisV(Vector3D(3, f + 0.75f, 4));
    s->setRadius(f + 0.125f);
    s->setDiffuseColor(0x01020304u + static_cast<QRgb>(i));
    s->setSpecularColor(0x80706050u + static_cast<QRgb>(k));
    s->setFlags(i % 32);
    s->setAmbientCoefficient(0.1f * f);
    s->setDiffuseCoefficient(0.2f * f);
    s->setSpecularCoefficient(0.3f * f);
    s->setShininess(f + 0.5f);
    s->setTextureCoordinate({f * 0.01f, -f});
}

// Checks what the given surfel class keeps: position, normal, diffuse colour and flags for all
// three, tangent axes for ElSurfel instead of radius and specular colour, and coefficients,
// shininess and texture coordinate for Surfel1 only. The formulas must match those in fillSurfel.
void expectSurfel(const SurfelInterface* s, int descriptor, int k, int i)
{
    const float f = static_cast<float>(k * 100 + i);
    EXPECT_EQ(s->getPosition(), Vector3D(f, -f, f * 0.5f));
    EXPECT_EQ(s->getNormal(), Vector3D(0.6f, 0.0f, -0.8f));
    EXPECT_EQ(s->getDiffuseColor(), 0x01020304u + static_cast<QRgb>(i));
    EXPECT_EQ(s->getFlags(), i % 32);
    if (descriptor == ElSurfel::PROPERTY_DESCRIPTOR)
    {
        EXPECT_EQ(s->getTangentAxisU(), Vector3D(f + 0.25f, 1, 2));
        EXPECT_EQ(s->getTangentAxisV(), Vector3D(3, f + 0.75f, 4));
        return;
    }
    EXPECT_EQ(s->getRadius(), f + 0.125f);
    EXPECT_EQ(s->getSpecularColor(), 0x80706050u + static_cast<QRgb>(k));
    if (descriptor == Surfel1::PROPERTY_DESCRIPTOR)
    {
        // Exact comparison works because both sides compute the same float expression and the file
        // holds floats unrounded.
        EXPECT_EQ(s->getAmbientCoefficient(), 0.1f * f);
        EXPECT_EQ(s->getDiffuseCoefficient(), 0.2f * f);
        EXPECT_EQ(s->getSpecularCoefficient(), 0.3f * f);
        EXPECT_EQ(s->getShininess(), f + 0.5f);
        EXPECT_EQ(s->getTextureCoordinate().u, f * 0.01f);
        EXPECT_EQ(s->getTextureCoordinate().v, -f);
    }
}

// The first name is the null string; the scene keeps it because it comes first.
const QString names[] = {QString(), QStringLiteral("Hase \u5154"), QStringLiteral("Bunny")};
// The object without surfels stands between two that have some, so its block is followed directly
// by the next object's.
const int surfelCounts[] = {3, 0, 2};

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

// Fills each matrix with sixteen different numbers that need not form a real transformation; they
// just have to come back unchanged.
MyGeomkit::cameraPosition makeCamera()
{
    MyGeomkit::cameraPosition camera;
    for (int i = 0; i < 16; ++i)
    {
        camera.scaleTranslationMatrix[i] = 0.5f * i - 3.0f;
        camera.rotationMatrix[i] = 1.0f / (i + 1.0f);
    }
    return camera;
}

bool sameCamera(const MyGeomkit::cameraPosition& a, const MyGeomkit::cameraPosition& b)
{
    // Compares bytes, which is stricter than comparing floats: 0 and -0 differ. A member that
    // makeCamera leaves unset would take part as well.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

class TlyFile : public SceneFileTest
{
protected:
    // Three objects with the names above and the given surfel class, and a camera.
    void buildScene(int descriptor)
    {
        for (int k = 0; k < 3; ++k)
        {
            scene->addObject(makeObject(names[k], descriptor, k, surfelCounts[k]), k == 1, false);
        }
        scene->setCameraPosition(makeCamera(), false);
    }

    TlyCodec codec;
};

class TlyRoundTrip : public TlyFile, public ::testing::WithParamInterface<int>
{
};

} // namespace

TEST_P(TlyRoundTrip, KeepsObjectsPlacementsCameraAndEverySurfelAttribute)
{
    const int descriptor = GetParam();
    buildScene(descriptor);
    const QString file = path("scene.tly");
    ASSERT_TRUE(codec.writeToFile(file, false));
    // A new scene shows that everything below comes from the file. The old pointer is no longer
    // valid after this, and the spy must watch the new instance.
    Scene::destroyInstance();
    scene = Scene::getInstance();
    QSignalSpy added(scene, &Scene::objectAdded);

    ASSERT_TRUE(codec.readFromFile(file, false));
    // Three objects arrive, yet the scene announces them with one signal.
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(scene->getSurfelPropertyDescriptor(), descriptor);
    EXPECT_TRUE(sameCamera(scene->getCameraPosition(), makeCamera()));
    ASSERT_EQ(scene->getNofObjects(), 3u);
    // The layout has no field for the active object, so this ID results from reading and not from
    // the flag buildScene set.
    EXPECT_EQ(scene->getActiveObjectID(), 2);
    int k = 0;
    for (Object* object = scene->getFirstObject(); object != nullptr;
         object = scene->getNextObject(), ++k)
    {
        // Built again the way it was written, but never given to the scene, so it is deleted here.
        // The checks before the delete are EXPECTs, which do not return early.
        Object* expected = makeObject(names[k], descriptor, k, surfelCounts[k]);
        EXPECT_EQ(object->getName(), names[k]);
        // QString compares a null and an empty string as equal, so null has to be checked by
        // itself.
        EXPECT_EQ(object->getName().isNull(), names[k].isNull());
        EXPECT_EQ(object->getScale(), expected->getScale());
        EXPECT_EQ(object->getPosition(), expected->getPosition());
        float rotation[16], expectedRotation[16];
        object->getRotationMatrix(rotation);
        expected->getRotationMatrix(expectedRotation);
        EXPECT_EQ(std::memcmp(rotation, expectedRotation, sizeof(rotation)), 0);
        delete expected;

        SurfelCollection* collection = object->getSurfelCollection();
        EXPECT_EQ(collection->getPropertyDescriptor(), descriptor);
        ASSERT_EQ(collection->getNofSurfels(), static_cast<unsigned int>(surfelCounts[k]));
        int i = 0;
        for (SurfelInterface* s = collection->getFirstSurfel(); s != nullptr;
             s = collection->getNextSurfel(), ++i)
        {
            expectSurfel(s, descriptor, k, i);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SurfelClasses, TlyRoundTrip,
                         ::testing::Values(BaseSurfel::PROPERTY_DESCRIPTOR,
                                           Surfel1::PROPERTY_DESCRIPTOR,
                                           ElSurfel::PROPERTY_DESCRIPTOR),
                         [](const ::testing::TestParamInfo<int>& info)
                         {
                             return info.param == BaseSurfel::PROPERTY_DESCRIPTOR ? "BaseSurfel"
                                    : info.param == Surfel1::PROPERTY_DESCRIPTOR  ? "Surfel1"
                                                                                  : "ElSurfel";
                         });

TEST_F(TlyFile, AnEmptyNameStaysEmptyAndIsNotNull)
{
    scene->addObject(makeObject(QStringLiteral(""), BaseSurfel::PROPERTY_DESCRIPTOR, 0, 1), true,
                     false);
    const QString file = path("empty-name.tly");
    ASSERT_TRUE(codec.writeToFile(file, false));
    // Length 0 stands for an empty name; a null name is stored as length 0xffffffff, which is what
    // keeps the two apart.
    EXPECT_EQ(qFromBigEndian<quint32>(readBytes(file).constData() + 150), 0u);
    ASSERT_TRUE(codec.readFromFile(file, false));
    EXPECT_TRUE(scene->getActiveObject()->getName().isEmpty());
    EXPECT_FALSE(scene->getActiveObject()->getName().isNull());
}

TEST_F(TlyFile, WritesTheBigEndianLayout)
{
    scene->addObject(makeObject("ab", BaseSurfel::PROPERTY_DESCRIPTOR, 0, 2), true, false);
    scene->setCameraPosition(makeCamera(), false);
    const QString file = path("layout.tly");
    ASSERT_TRUE(codec.writeToFile(file, false));
    const QByteArray bytes = readBytes(file);
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    // Magic, surfel class, camera, object count, name length and text, two object matrices, surfel
    // count and two records of 40 bytes: 370 in all.
    ASSERT_EQ(bytes.size(), 14 + 4 + 128 + 4 + (4 + 4) + 128 + 4 + 2 * 40);
    EXPECT_EQ(std::memcmp(data, "Tessaly Scene\0", 14), 0);
    EXPECT_EQ(qFromBigEndian<qint32>(data + 14), BaseSurfel::PROPERTY_DESCRIPTOR);
    // The camera's first matrix starts at 18 and its second 64 bytes later, so these are element 1
    // of one and element 0 of the other.
    EXPECT_EQ(qFromBigEndian<float>(data + 18 + 4), makeCamera().scaleTranslationMatrix[1]);
    EXPECT_EQ(qFromBigEndian<float>(data + 18 + 64), makeCamera().rotationMatrix[0]);
    EXPECT_EQ(qFromBigEndian<qint32>(data + 146), 1);
    // Names are stored as big-endian UTF-16, and the length before them counts bytes: 4 for "ab".
    EXPECT_EQ(qFromBigEndian<quint32>(data + 150), 4u);
    EXPECT_EQ(std::memcmp(data + 154, "\0a\0b", 4), 0);
    EXPECT_EQ(qFromBigEndian<float>(data + 158), 1.5f);       // scale x
    // Byte 48 is element 12 of the object's first matrix: elements 12 and 13 hold the x and y of
    // the position.
    EXPECT_EQ(qFromBigEndian<float>(data + 158 + 48), 0.0f);  // position x
    EXPECT_EQ(qFromBigEndian<float>(data + 158 + 52), -4.0f); // position y
    EXPECT_EQ(qFromBigEndian<qint32>(data + 286), 2);
    // The first surfel has f = 0 and many zero fields. The second has f = 1, so x is 1, the radius
    // 1 + 0.125, the diffuse colour ends in 05 and the flags are 1.
    const uchar* record = data + 290 + 40; // the second surfel
    EXPECT_EQ(qFromBigEndian<float>(record), 1.0f);
    EXPECT_EQ(qFromBigEndian<float>(record + 24), 1.125f); // radius
    EXPECT_EQ(qFromBigEndian<quint32>(record + 28), 0x01020305u);
    EXPECT_EQ(qFromBigEndian<qint32>(record + 36), 1);
}

TEST_F(TlyFile, TheActiveObjectAloneIsWrittenAsOneObject)
{
    buildScene(Surfel1::PROPERTY_DESCRIPTOR);
    const QString file = path("active.tly");
    ASSERT_TRUE(codec.writeToFile(file, true));
    const QByteArray bytes = readBytes(file);
    EXPECT_EQ(qFromBigEndian<qint32>(bytes.constData() + 146), 1);
    ASSERT_TRUE(codec.readFromFile(file, false));
    ASSERT_EQ(scene->getNofObjects(), 1u);
    EXPECT_EQ(scene->getActiveObject()->getName(), names[1]);
}

TEST_F(TlyFile, AnEmptySceneRoundTrips)
{
    const QString file = path("empty.tly");
    ASSERT_TRUE(codec.writeToFile(file, false));
    EXPECT_EQ(readBytes(file).size(), 150);
    // Something to lose, so that the read of the empty file has to clear the scene.
    scene->addObject(makeObject("old", BaseSurfel::PROPERTY_DESCRIPTOR, 0, 1), true, false);
    ASSERT_TRUE(codec.readFromFile(file, false));
    EXPECT_EQ(scene->getNofObjects(), 0u);
    EXPECT_EQ(scene->getActiveObject(), nullptr);
}

TEST_F(TlyFile, AddingKeepsTheCameraAndTheSurfelClassOfTheScene)
{
    buildScene(ElSurfel::PROPERTY_DESCRIPTOR);
    const QString file = path("added.tly");
    ASSERT_TRUE(codec.writeToFile(file, false));
    Scene::destroyInstance();
    scene = Scene::getInstance();
    // Differs from the file in surfel class, so a change of either would show.
    scene->addObject(makeObject("mine", BaseSurfel::PROPERTY_DESCRIPTOR, 5, 4), true, false);
    const MyGeomkit::cameraPosition camera = scene->getCameraPosition();

    ASSERT_TRUE(codec.readFromFile(file, true));
    EXPECT_EQ(scene->getNofObjects(), 4u);
    EXPECT_EQ(scene->getSurfelPropertyDescriptor(), BaseSurfel::PROPERTY_DESCRIPTOR);
    EXPECT_TRUE(sameCamera(scene->getCameraPosition(), camera));
    // The old object stays in front and the file's three follow it. They keep the class they were
    // written with, so one scene can hold objects of different classes.
    Object* object = scene->getFirstObject();
    EXPECT_EQ(object->getName(), "mine");
    for (object = scene->getNextObject(); object != nullptr; object = scene->getNextObject())
    {
        EXPECT_EQ(object->getSurfelCollection()->getPropertyDescriptor(),
                  ElSurfel::PROPERTY_DESCRIPTOR);
    }
}

TEST_F(TlyFile, AddingToAnEmptySceneTakesTheFilesSurfelClass)
{
    buildScene(Surfel1::PROPERTY_DESCRIPTOR);
    const QString file = path("into-empty.tly");
    ASSERT_TRUE(codec.writeToFile(file, false));
    Scene::destroyInstance();
    scene = Scene::getInstance();
    ASSERT_TRUE(codec.readFromFile(file, true));
    // With no object to fix the class, the file's takes over, unlike in the test above.
    EXPECT_EQ(scene->getSurfelPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);
}

TEST_F(TlyFile, AnUnknownSurfelClassStoresObjectsWithoutSurfels)
{
    buildScene(BaseSurfel::PROPERTY_DESCRIPTOR);
    const QString file = path("unknown.tly");
    ASSERT_TRUE(codec.writeToFile(file, false));
    // Another descriptor and no records: only the counts stay.
    QByteArray bytes = readBytes(file);
    qToBigEndian<qint32>(12345, bytes.data() + 14);
    QByteArray stripped = bytes.left(150);
    qsizetype at = 150;
    for (int k = 0; k < 3; ++k)
    {
        const quint32 nameBytes = qFromBigEndian<quint32>(bytes.constData() + at);
        // A block is the name length, the name, the matrices and the surfel count; a null name has
        // the length 0xffffffff and no text. The first object's block is 4 + 0 + 128 + 4 = 136
        // bytes, and its 3 records of 40 are skipped, so the next starts at 150 + 136 + 120 = 406.
        const qsizetype block = 4 + (nameBytes == 0xffffffffu ? 0 : nameBytes) + 128 + 4;
        stripped += bytes.mid(at, block);
        at += block + 40 * surfelCounts[k];
    }
    writeBytes(file, stripped);

    ASSERT_TRUE(codec.readFromFile(file, false));
    EXPECT_EQ(scene->getNofObjects(), 3u);
    // The counts 3, 0 and 2 are still in the file, but add no surfels to the scene.
    EXPECT_EQ(scene->getNofSurfels(), 0u);
}

TEST_F(TlyFile, RecognisesItsHeader)
{
    char header[64] = {};
    EXPECT_FALSE(codec.isReadable(nullptr));
    EXPECT_FALSE(codec.isReadable(header));
    // Copies 14 bytes, the 13 characters and the terminating zero, which belongs to the magic.
    std::memcpy(header, "Tessaly Scene", 14);
    EXPECT_TRUE(codec.isReadable(header));
    // Overwrites that zero, which alone is enough to be refused.
    header[13] = ' ';
    EXPECT_FALSE(codec.isReadable(header));
    EXPECT_EQ(codec.getFileFilter(), "Tessaly Scene (*.tly)");
    EXPECT_EQ(codec.getFileSuffix(), "tly");
}

namespace
{

// A scene file of two BaseSurfel objects named "ab" (2 surfels) and "c" (1 surfel); the first
// object block starts at 150, its surfel count lies at 286 and its records at 290.
QByteArray validScene()
{
    // Starts from a fresh scene and leaves none behind, so a Scene pointer held by the caller is
    // invalid after this call.
    Scene::destroyInstance();
    Scene* scene = Scene::getInstance();
    scene->addObject(makeObject("ab", BaseSurfel::PROPERTY_DESCRIPTOR, 0, 2), true, false);
    scene->addObject(makeObject("c", BaseSurfel::PROPERTY_DESCRIPTOR, 1, 1), true, false);
    QTemporaryDir dir;
    TlyCodec codec;
    codec.writeToFile(dir.filePath("valid.tly"), false);
    Scene::destroyInstance();
    QFile file(dir.filePath("valid.tly"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray withInt(qsizetype offset, qint32 value)
{
    QByteArray bytes = validScene();
    qToBigEndian<qint32>(value, bytes.data() + offset);
    return bytes;
}

struct Corruption
{
    const char* name;
    // Called when the test runs, because validScene works on the scene singleton.
    QByteArray (*make)();
};

// The valid file has 548 bytes: the first object's records end at 370 and the second object takes
// 178 more. Cutting at 370 therefore ends exactly after one object while the count still says two.
// With 5 surfels the first object's records would reach 490, still inside the file, but the 58
// bytes left are too few for the second object. Name length 3 is odd and cannot hold two-byte
// characters; 0x7ffffffe is even, so its size alone is wrong.
const Corruption corruptions[] = {
    {"Empty", [] { return QByteArray(); }},
    {"MagicCut", [] { return QByteArray("Tessaly"); }},
    {"MagicWithoutZero", [] { return validScene().replace(13, 1, "!"); }},
    {"CameraCut", [] { return validScene().left(100); }},
    {"ObjectCountMissing", [] { return validScene().left(148); }},
    {"NameLengthCut", [] { return validScene().left(152); }},
    {"NameCut", [] { return validScene().left(156); }},
    {"MatrixCut", [] { return validScene().left(200); }},
    {"SurfelCountCut", [] { return validScene().left(288); }},
    {"RecordCut", [] { return validScene().left(290 + 60); }},
    {"SecondObjectMissing", [] { return validScene().left(370); }},
    {"LastRecordShort", [] { return validScene().chopped(1); }},
    {"ObjectCountTooLarge", [] { return withInt(146, 3); }},
    {"ObjectCountHuge", [] { return withInt(146, 0x7fffffff); }},
    {"ObjectCountNegative", [] { return withInt(146, -2); }},
    {"NameLengthOdd", [] { return withInt(150, 3); }},
    {"NameLengthHuge", [] { return withInt(150, 0x7ffffffe); }},
    {"SurfelCountTooLarge", [] { return withInt(286, 5); }},
    {"SurfelCountHuge", [] { return withInt(286, 0x7fffffff); }},
    {"SurfelCountNegative", [] { return withInt(286, -1); }},
};

class CorruptTlyFile : public TlyFile, public ::testing::WithParamInterface<Corruption>
{
};

} // namespace

TEST_P(CorruptTlyFile, FailsAndLeavesTheSceneAsItWas)
{
    // Has to come first: the makers based on validScene destroy the scene, so the pointer is
    // fetched after it and the old object added after that.
    const QByteArray bytes = GetParam().make();
    scene = Scene::getInstance();
    const QString file = path("corrupt.tly");
    writeBytes(file, bytes);
    // Another surfel class than the file's BaseSurfel and, below, a camera of its own, so that a
    // half-applied read shows.
    Object* old = makeObject("old", Surfel1::PROPERTY_DESCRIPTOR, 7, 3);
    scene->addObject(old, true, false);
    const MyGeomkit::cameraPosition camera = makeCamera();
    scene->setCameraPosition(camera, false);
    StatusBar::getInstance()->showMessage(QString(), 1);

    for (bool add : {false, true})
    {
        EXPECT_FALSE(codec.readFromFile(file, add));
        EXPECT_EQ(scene->getNofObjects(), 1u);
        EXPECT_EQ(scene->getActiveObject(), old);
        EXPECT_EQ(scene->getNofSurfels(), 3u);
        EXPECT_EQ(scene->getSurfelPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);
        EXPECT_TRUE(sameCamera(scene->getCameraPosition(), camera));
        EXPECT_FALSE(StatusBar::getInstance()->getMessage().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptTlyFile, ::testing::ValuesIn(corruptions),
                         [](const ::testing::TestParamInfo<Corruption>& info)
                         { return std::string(info.param.name); });

// If the unaltered file did not read, the corrupt cases would fail for a reason other than their
// change.
TEST_F(TlyFile, TheValidSceneOfTheCorruptionTableReads)
{
    const QString file = path("valid.tly");
    writeBytes(file, validScene());
    scene = Scene::getInstance();
    ASSERT_TRUE(codec.readFromFile(file, false));
    EXPECT_EQ(scene->getNofObjects(), 2u);
    EXPECT_EQ(scene->getNofSurfels(), 3u);
}

TEST_F(TlyFile, ShowsRisingProgressWhileReadingAndWriting)
{
    scene->addObject(makeObject("a", BaseSurfel::PROPERTY_DESCRIPTOR, 0, 30000), true, false);
    scene->addObject(makeObject("b", BaseSurfel::PROPERTY_DESCRIPTOR, 1, 30000), true, false);
    const QString file = path("many.tly");
    for (int pass = 0; pass < 2; ++pass)
    {
        QSignalSpy progress(StatusBar::getInstance(), &StatusBar::progressChanged);
        ASSERT_TRUE(pass == 0 ? codec.writeToFile(file, false) : codec.readFromFile(file, false));
        ASSERT_GE(progress.count(), 4);
        // Progress follows blocks of surfels, not every surfel.
        EXPECT_LE(progress.count(), 20);
        EXPECT_EQ(progress.first().at(0).toInt(), 0);
        EXPECT_EQ(progress.last().at(0).toInt(), 100);
    }
}

TEST_F(TlyFile, AMissingFileFailsWithAMessage)
{
    EXPECT_FALSE(codec.readFromFile(path("missing.tly"), false));
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("missing.tly"));
}

TEST_F(TlyFile, AFailedWriteLeavesThePreviousFileIntact)
{
    scene->addObject(makeObject("small", Surfel1::PROPERTY_DESCRIPTOR, 0, 2), true, false);
    const QString file = path("kept.tly");
    ASSERT_TRUE(codec.writeToFile(file, false));
    const QByteArray before = readBytes(file);

    // A file size limit makes the write of a larger scene fail half-way, in a large block or
    // already in the first bytes; the message gives the system's reason.
    scene->addObject(makeObject("large", Surfel1::PROPERTY_DESCRIPTOR, 1, 20000), true, false);
    for (const rlim_t limit : {rlim_t(64 * 1024), rlim_t(10)})
    {
        bool written = false;
        {
            // Destroyed at the end of the inner block, so the limit covers the codec's write and
            // not the checks.
            const FileSizeLimit full(limit);
            written = codec.writeToFile(file, false);
        }
        EXPECT_FALSE(written) << limit;
        EXPECT_EQ(readBytes(file), before) << limit;
        const QString message = StatusBar::getInstance()->getMessage();
        EXPECT_TRUE(message.contains("kept.tly: " + QString::fromLocal8Bit(std::strerror(EFBIG))))
            << message.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.tly"}));
}

TEST_F(TlyFile, WritingIntoAMissingDirectoryFails)
{
    // The scene is empty, which is no obstacle to writing here, so the directory is what makes it
    // fail.
    EXPECT_FALSE(codec.writeToFile(path("no/such/dir/scene.tly"), false));
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().endsWith(
        "scene.tly: " + QString::fromLocal8Bit(std::strerror(ENOENT))));
}

TEST_F(TlyFile, ReadsOnAWorkerThreadAsInOneCallAndLeavesNoTraceWhenCancelled)
{
    scene->addObject(makeObject("a", Surfel1::PROPERTY_DESCRIPTOR, 0, 20000), true, false);
    scene->addObject(makeObject("b", Surfel1::PROPERTY_DESCRIPTOR, 1, 20000), true, false);
    scene->setCameraPosition(makeCamera(), false);
    const QString file = path("large.tly");
    ASSERT_TRUE(codec.writeToFile(file, false));
    for (const bool add : {false, true})
    {
        SCOPED_TRACE(add);
        scene->reset(false, false);
        // The old object's class differs from the file's Surfel1, so the two passes have to
        // differ: replacing takes the file's class, adding keeps the scene's.
        scene->addObject(makeObject("old", ElSurfel::PROPERTY_DESCRIPTOR, 7, 3), true, false);
        expectThreadedReadsLikeOneCall(codec, file, add);
    }
}
