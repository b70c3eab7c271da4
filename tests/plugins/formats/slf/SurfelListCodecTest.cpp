/*
 * Tests reading and writing of the binary surfel list format through SurfelListCodec. Files come
 * about in two ways: writeStoredValues lets the codec write the active object of a scene, while
 * makeFile builds the bytes by hand, so that reading is also tested without the codec's own
 * writer. The damaged files start from a hand-made valid one in which a field is changed or the
 * end cut off. The results are checked in the scene, in the bytes on disk and in the status bar,
 * which carries both progress and error messages.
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

#include "BaseSurfel.h"
#include "NormalQuantizer.h"
#include "StatusBar.h"
#include "Surfel1.h"
#include "SurfelListCodec.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

struct Values
{
    Vector3D position;
    Vector3D normal;
    QRgb diffuse;
    QRgb specular;
    float radius;
    float ambient;
    float diffuseCoefficient;
    float specular_;
    float shininess;
};

// The values are picked for what the format drops or changes: alpha bytes other than 0xff, normals
// that are not of unit length, and shininess with a fraction or beyond the range of a signed byte.
const Values stored[] = {
    {{1.5f, -2.25f, 3.125f}, {0, 0, 1}, 0x11223344u, 0x55667788u, 0.75f, 0.1f, 0.2f, 0.3f, 12.7f},
    {{-1e6f, 1e-6f, 0}, {0.3f, -0.4f, -0.8f}, 0xff000000u, 0x00ffffffu, 2.5f, 1, 0, 0.5f, -3.9f},
    {{0, 0, 0}, {-1, 2, 0.5f}, 0x80abcdefu, 0xfffedcbau, 1e-3f, 0.5f, 0.75f, 0.25f, 300.0f},
    {{7, 8, 9}, {0, 0, -1}, 0x00010203u, 0x00040506u, 100.0f, 0.9f, 0.8f, 0.7f, -300.0f},
};
// Shininess is stored in one signed byte: the fraction is cut towards zero (12.7 to 12, -3.9 to
// -3) and values out of range stop at the ends (300 to 127, -300 to -128).
const float shininessReadBack[] = {12, -3, 127, -128};

// Surfel i lies at (i, 1, 2). The other attributes keep what addSurfel gives them, so this serves
// tests that look at counts, sizes or identity.
Object* makeObject(const QString& name, int descriptor, int surfels)
{
    Object* object = new Object(name);
    object->getSurfelCollection()->setPropertyDescriptor(descriptor);
    for (int i = 0; i < surfels; ++i)
    {
        SurfelInterface* surfel = object->getSurfelCollection()->addSurfel(false);
        surfel->setPosition(Vector3D(static_cast<float>(i), 1, 2));
    }
    return object;
}

void putFloat(QByteArray& bytes, float value)
{
    uchar data[4];
    qToLittleEndian<float>(value, data);
    bytes.append(reinterpret_cast<const char*>(data), 4);
}

void putInt(QByteArray& bytes, qint32 value)
{
    uchar data[4];
    qToLittleEndian<qint32>(value, data);
    bytes.append(reinterpret_cast<const char*>(data), 4);
}

struct Record
{
    Vector3D position;
    qint32 normalIndex;
};

// A file as another program would write it.
QByteArray makeFile(qint32 level, const float* a, const QVector<Record>& records)
{
    // The header takes 3 + 4 + 64 + 64 + 4 = 139 bytes, with the level at 3, the matrices at 7 and
    // 71 and the count at 135. A record takes 12 + 4 + 6 + 12 + 1 + 4 = 39 bytes. The offsets used
    // in the tests below follow from these sums.
    QByteArray bytes("SLF");
    putInt(bytes, level);
    for (int i = 0; i < 16; ++i)
    {
        putFloat(bytes, a[i]);
    }
    for (int i = 0; i < 16; ++i)
    {
        putFloat(bytes, 42.0f + static_cast<float>(i)); // matrix B is ignored
    }
    putInt(bytes, records.size());
    for (const Record& record : records)
    {
        putFloat(bytes, record.position.x);
        putFloat(bytes, record.position.y);
        putFloat(bytes, record.position.z);
        putInt(bytes, record.normalIndex);
        // Two colours of three bytes, blue first: 01 02 03 is read as 0xff030201.
        bytes.append("\x01\x02\x03\x04\x05\x06", 6);
        // The diffuse, ambient and specular coefficients, then the shininess byte and the radius.
        putFloat(bytes, 0.75f);
        putFloat(bytes, 0.5f);
        putFloat(bytes, 0.25f);
        bytes.append('\x07');
        putFloat(bytes, 1.0f);
    }
    return bytes;
}

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class SurfelListFile : public SceneFileTest
{
protected:
    // A scene with one object of the given values, written to a file.
    QString writeStoredValues()
    {
        Object* object = makeObject("source", Surfel1::PROPERTY_DESCRIPTOR, 0);
        for (const Values& v : stored)
        {
            SurfelInterface* s = object->getSurfelCollection()->addSurfel(false);
            s->setPosition(v.position);
            s->setNormal(v.normal);
            s->setDiffuseColor(v.diffuse);
            s->setSpecularColor(v.specular);
            s->setRadius(v.radius);
            s->setAmbientCoefficient(v.ambient);
            s->setDiffuseCoefficient(v.diffuseCoefficient);
            s->setSpecularCoefficient(v.specular_);
            s->setShininess(v.shininess);
        }
        scene->addObject(object, true, false);
        const QString file = path("values.slf");
        // EXPECT, since ASSERT returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_TRUE(codec.writeToFile(file, false));
        return file;
    }

    SurfelListCodec codec;
};

} // namespace

TEST_F(SurfelListFile, RoundTripsEveryStoredAttribute)
{
    const QString file = writeStoredValues();
    // Reading without adding replaces the scene, so the single object left is the one from the
    // file.
    ASSERT_TRUE(codec.readFromFile(file, false));
    ASSERT_EQ(scene->getNofObjects(), 1u);
    Object* object = scene->getActiveObject();
    ASSERT_NE(object, nullptr);
    // The format has no field for a name; the object is called after the file and not "source".
    EXPECT_EQ(object->getName(), "values");
    EXPECT_EQ(object->getSurfelCollection()->getPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);
    ASSERT_EQ(object->getSurfelCollection()->getNofSurfels(), std::size(stored));
    // Level 6 is the level the codec writes.
    const NormalQuantizer quantizer(6);
    SurfelInterface* s = object->getSurfelCollection()->getFirstSurfel();
    for (size_t i = 0; i < std::size(stored);
         ++i, s = object->getSurfelCollection()->getNextSurfel())
    {
        const Values& v = stored[i];
        EXPECT_EQ(s->getPosition(), v.position);
        // A normal comes back as the centre of its cell, so it is compared with that and not with
        // the input.
        EXPECT_EQ(s->getNormal(), quantizer.getNormal(quantizer.getIndex(v.normal)));
        // Alpha is not stored and reads as opaque: 0x11223344 becomes 0xff223344.
        EXPECT_EQ(s->getDiffuseColor(), v.diffuse | 0xff000000u);
        EXPECT_EQ(s->getSpecularColor(), v.specular | 0xff000000u);
        EXPECT_EQ(s->getRadius(), v.radius);
        EXPECT_EQ(s->getAmbientCoefficient(), v.ambient);
        EXPECT_EQ(s->getDiffuseCoefficient(), v.diffuseCoefficient);
        EXPECT_EQ(s->getSpecularCoefficient(), v.specular_);
        EXPECT_EQ(s->getShininess(), shininessReadBack[i]);
    }
    EXPECT_EQ(StatusBar::getInstance()->getProgress(), 100);
}

TEST_F(SurfelListFile, WritesTheLittleEndianLayout)
{
    const QByteArray bytes = readBytes(writeStoredValues());
    // Four records make 139 + 156 = 295 bytes. ASSERT, because the reads below would run past a
    // shorter array.
    ASSERT_EQ(bytes.size(), 139 + 39 * static_cast<int>(std::size(stored)));
    EXPECT_EQ(bytes.left(3), "SLF");
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    EXPECT_EQ(qFromLittleEndian<qint32>(data + 3), 6);
    for (int i = 0; i < 32; ++i)
    {
        // Both matrices are written as the identity; i % 16 starts it again for the second.
        EXPECT_EQ(qFromLittleEndian<float>(data + 7 + 4 * i), identity[i % 16]) << i;
    }
    EXPECT_EQ(qFromLittleEndian<qint32>(data + 135), static_cast<qint32>(std::size(stored)));
    const uchar* record = data + 139;
    EXPECT_EQ(qFromLittleEndian<float>(record), 1.5f);
    EXPECT_EQ(qFromLittleEndian<float>(record + 8), 3.125f);
    EXPECT_EQ(qFromLittleEndian<qint32>(record + 12), 0); // (0, 0, 1)
    // Diffuse 0x11223344 and specular 0x55667788, each as blue, green, red without the alpha byte.
    const uchar colours[] = {0x44, 0x33, 0x22, 0x88, 0x77, 0x66};
    EXPECT_EQ(std::memcmp(record + 16, colours, 6), 0);
    EXPECT_EQ(qFromLittleEndian<float>(record + 22), 0.2f); // diffuse before ambient
    EXPECT_EQ(qFromLittleEndian<float>(record + 26), 0.1f);
    EXPECT_EQ(qFromLittleEndian<float>(record + 30), 0.3f);
    EXPECT_EQ(static_cast<qint8>(record[34]), 12);
    EXPECT_EQ(qFromLittleEndian<float>(record + 35), 0.75f);
}

TEST_F(SurfelListFile, AlwaysWritesTheActiveObject)
{
    scene->addObject(makeObject("first", BaseSurfel::PROPERTY_DESCRIPTOR, 2), false, false);
    scene->addObject(makeObject("second", BaseSurfel::PROPERTY_DESCRIPTOR, 5), true, false);
    const QString file = path("active.slf");
    ASSERT_TRUE(codec.writeToFile(file, false));
    // Five records are those of "second", even though the flag passed to writeToFile is false.
    EXPECT_EQ(readBytes(file).size(), 139 + 39 * 5);
}

TEST_F(SurfelListFile, ReadsOtherLevelsWithATableOfThatLevel)
{
    const NormalQuantizer quantizer(3);
    // A level 3 table has 512 cells, so index 0 is the first and 511 the last; at level 6 the same
    // numbers stand for other normals.
    const QVector<Record> records = {{{1, 2, 3}, 0}, {{4, 5, 6}, 100}, {{7, 8, 9}, 511}};
    const QString file = path("level3.slf");
    writeBytes(file, makeFile(3, identity, records));
    ASSERT_TRUE(codec.readFromFile(file, false));
    SurfelCollection* collection = scene->getActiveObject()->getSurfelCollection();
    SurfelInterface* s = collection->getFirstSurfel();
    for (const Record& record : records)
    {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getNormal(), quantizer.getNormal(record.normalIndex));
        EXPECT_EQ(s->getDiffuseColor(), 0xff030201u);
        EXPECT_EQ(s->getSpecularColor(), 0xff060504u);
        EXPECT_EQ(s->getShininess(), 7.0f);
        s = collection->getNextSurfel();
    }
}

TEST_F(SurfelListFile, MovesEveryPositionByTheTranslationOfMatrixA)
{
    float a[16];
    std::memcpy(a, identity, sizeof(a));
    // Entries 3, 7 and 11 end the first three rows, so (1, 2, 3) moves to (1 + 10, 2 - 20, 3 +
    // 0.5).
    a[3] = 10;
    a[7] = -20;
    a[11] = 0.5f;
    a[12] = 99; // not part of the translation column of a row-major matrix
    const QString file = path("moved.slf");
    writeBytes(file, makeFile(6, a, {{{1, 2, 3}, 5}, {{-1, -2, -3}, 6}}));
    ASSERT_TRUE(codec.readFromFile(file, false));
    SurfelCollection* collection = scene->getActiveObject()->getSurfelCollection();
    EXPECT_EQ(collection->getFirstSurfel()->getPosition(), Vector3D(11, -18, 3.5f));
    EXPECT_EQ(collection->getNextSurfel()->getPosition(), Vector3D(9, -22, -2.5f));
}

TEST_F(SurfelListFile, OpeningReplacesTheSceneAndAddingKeepsIt)
{
    const QString file = path("two.slf");
    writeBytes(file, makeFile(6, identity, {{{1, 2, 3}, 5}, {{4, 5, 6}, 6}}));
    scene->addObject(makeObject("old", BaseSurfel::PROPERTY_DESCRIPTOR, 3), true, false);

    // Adding: 3 old surfels and 2 from the file make 5, and the new object becomes the active one.
    ASSERT_TRUE(codec.readFromFile(file, true));
    EXPECT_EQ(scene->getNofObjects(), 2u);
    EXPECT_EQ(scene->getNofSurfels(), 5u);
    EXPECT_EQ(scene->getActiveObject()->getName(), "two");
    // The whole scene now holds the surfel class of the file.
    for (Object* o = scene->getFirstObject(); o != nullptr; o = scene->getNextObject())
    {
        EXPECT_EQ(o->getSurfelCollection()->getPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);
    }

    ASSERT_TRUE(codec.readFromFile(file, false));
    EXPECT_EQ(scene->getNofObjects(), 1u);
    EXPECT_EQ(scene->getNofSurfels(), 2u);
}

TEST_F(SurfelListFile, RecognisesItsHeader)
{
    char header[64] = {};
    EXPECT_FALSE(codec.isReadable(nullptr));
    EXPECT_FALSE(codec.isReadable(header));
    // The three letters are enough; the rest of the header is still zero.
    std::memcpy(header, "SLF", 3);
    EXPECT_TRUE(codec.isReadable(header));
    header[2] = 'X';
    EXPECT_FALSE(codec.isReadable(header));
    EXPECT_EQ(codec.getFileFilter(), "Surfel List File (*.slf)");
    EXPECT_EQ(codec.getFileSuffix(), "slf");
}

namespace
{

struct Corruption
{
    const char* name;
    // A function rather than the bytes, so that a file is built when its test runs and not during
    // static initialisation.
    QByteArray (*make)();
};

QByteArray valid()
{
    return makeFile(6, identity, {{{1, 2, 3}, 5}, {{4, 5, 6}, 6}, {{7, 8, 9}, 7}});
}

QByteArray withInt(qint64 offset, qint32 value)
{
    QByteArray bytes = valid();
    qToLittleEndian<qint32>(value, bytes.data() + offset);
    return bytes;
}

// Changes both fields, since the level sets the range of the index: 0 to 511 at level 3, 0 to
// 32767 at level 6.
QByteArray withLevelAndNormalIndex(qint32 level, qint32 index)
{
    QByteArray bytes = withInt(3, level);
    qToLittleEndian<qint32>(index, bytes.data() + 139 + 12);
    return bytes;
}

// The valid file has three records and 256 bytes. Cutting at 136 leaves one byte of the count, and
// at 237 it leaves two records and 20 bytes of the third. Count 4 asks for one record more than
// there is; 0x7fffffff times 39 does not fit 32 bits. 32768 is one past the last cell of level 6.
// The bad indices at level 6 sit in the second and third record, so good records come before them.
const Corruption corruptions[] = {
    {"Empty", [] { return QByteArray(); }},
    {"MagicOnly", [] { return QByteArray("SLF"); }},
    {"WrongMagic", [] { return QByteArray("SLX") + valid().mid(3); }},
    {"HeaderCutInMatrixA", [] { return valid().left(40); }},
    {"HeaderCutBeforeCount", [] { return valid().left(136); }},
    {"RecordCut", [] { return valid().left(139 + 39 * 2 + 20); }},
    {"RecordsMissing", [] { return valid().left(139 + 39); }},
    {"CountTooLarge", [] { return withInt(135, 4); }},
    {"CountHuge", [] { return withInt(135, 0x7fffffff); }},
    {"CountNegative", [] { return withInt(135, -1); }},
    {"LevelNegative", [] { return withInt(3, -1); }},
    {"LevelTooLarge", [] { return withInt(3, NormalQuantizer::MAX_LEVEL + 1); }},
    {"LevelHuge", [] { return withInt(3, 40); }},
    {"NormalIndexPastTheTable", [] { return withInt(139 + 39 + 12, 32768); }},
    {"NormalIndexNegative", [] { return withInt(139 + 39 * 2 + 12, -5); }},
    // Level 3 holds 512 cells.
    {"NormalIndexPastASmallerTable", [] { return withLevelAndNormalIndex(3, 512); }},
};

class CorruptSurfelListFile : public SurfelListFile,
                              public ::testing::WithParamInterface<Corruption>
{
};

} // namespace

TEST_P(CorruptSurfelListFile, FailsAndLeavesTheSceneAsItWas)
{
    const QByteArray bytes = GetParam().make();
    const QString file = path("corrupt.slf");
    writeBytes(file, bytes);
    // An object of another surfel class than the file's, so that a class change before the failure
    // would show.
    Object* old = makeObject("old", BaseSurfel::PROPERTY_DESCRIPTOR, 3);
    scene->addObject(old, true, false);
    // The status bar is shared between tests, so text from an earlier one is cleared first.
    StatusBar::getInstance()->showMessage(QString(), 1);

    for (bool add : {false, true})
    {
        EXPECT_FALSE(codec.readFromFile(file, add));
        EXPECT_EQ(scene->getNofObjects(), 1u);
        // Compares pointers: the same object must still be there, not an equal one.
        EXPECT_EQ(scene->getActiveObject(), old);
        EXPECT_EQ(scene->getNofSurfels(), 3u);
        EXPECT_EQ(scene->getSurfelPropertyDescriptor(), BaseSurfel::PROPERTY_DESCRIPTOR);
        EXPECT_FALSE(StatusBar::getInstance()->getMessage().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptSurfelListFile, ::testing::ValuesIn(corruptions),
                         [](const ::testing::TestParamInfo<Corruption>& info)
                         { return std::string(info.param.name); });

TEST_F(SurfelListFile, ShowsRisingProgressWhileReadingAndWriting)
{
    scene->addObject(makeObject("many", Surfel1::PROPERTY_DESCRIPTOR, 50000), true, false);
    const QString file = path("many.slf");
    for (int pass = 0; pass < 2; ++pass)
    {
        // A new spy per pass counts from zero. The first pass writes the file that the second
        // reads.
        QSignalSpy progress(StatusBar::getInstance(), &StatusBar::progressChanged);
        ASSERT_TRUE(pass == 0 ? codec.writeToFile(file, false) : codec.readFromFile(file, false));
        ASSERT_GE(progress.count(), 3);
        // Progress follows blocks of surfels, not every surfel.
        EXPECT_LE(progress.count(), 102);
        EXPECT_EQ(progress.first().at(0).toInt(), 0);
        EXPECT_EQ(progress.last().at(0).toInt(), 100);
        for (int i = 1; i < progress.count(); ++i)
        {
            EXPECT_GE(progress.at(i).at(0).toInt(), progress.at(i - 1).at(0).toInt());
        }
    }
}

TEST_F(SurfelListFile, AMissingFileFailsWithAMessage)
{
    EXPECT_FALSE(codec.readFromFile(path("missing.slf"), false));
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("missing.slf"));
}

TEST_F(SurfelListFile, AFailedWriteLeavesThePreviousFileIntact)
{
    scene->addObject(makeObject("small", Surfel1::PROPERTY_DESCRIPTOR, 2), true, false);
    const QString file = path("kept.slf");
    ASSERT_TRUE(codec.writeToFile(file, false));
    const QByteArray before = readBytes(file);

    // A file size limit makes the write of a larger object fail half-way, in a large block or
    // already in the first bytes; the message gives the system's reason.
    scene->addObject(makeObject("large", Surfel1::PROPERTY_DESCRIPTOR, 20000), true, false);
    // The large object needs 139 + 39 * 20000 = 780139 bytes, far over both limits; ten bytes end
    // inside the header.
    for (const rlim_t limit : {rlim_t(64 * 1024), rlim_t(10)})
    {
        bool written = false;
        {
            // The inner block ends the limit's lifetime before the checks below read the file.
            const FileSizeLimit full(limit);
            written = codec.writeToFile(file, false);
        }
        EXPECT_FALSE(written) << limit;
        EXPECT_EQ(readBytes(file), before) << limit;
        const QString message = StatusBar::getInstance()->getMessage();
        EXPECT_TRUE(message.contains("kept.slf: " + QString::fromLocal8Bit(std::strerror(EFBIG))))
            << message.toStdString();
    }
    // No partial or temporary file may stay beside the kept one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.slf"}));
}

TEST_F(SurfelListFile, WritingIntoAMissingDirectoryFails)
{
    scene->addObject(makeObject("o", Surfel1::PROPERTY_DESCRIPTOR, 1), true, false);
    EXPECT_FALSE(codec.writeToFile(path("no/such/dir/o.slf"), false));
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().endsWith(
        "o.slf: " + QString::fromLocal8Bit(std::strerror(ENOENT))));
}

TEST_F(SurfelListFile, WritingWithoutAnObjectFails)
{
    EXPECT_FALSE(codec.writeToFile(path("empty.slf"), false));
    // The refusal must come without creating an empty file.
    EXPECT_FALSE(QFile::exists(path("empty.slf")));
}

TEST_F(SurfelListFile, ReadsOnAWorkerThreadAsInOneCallAndLeavesNoTraceWhenCancelled)
{
    scene->addObject(makeObject("large", Surfel1::PROPERTY_DESCRIPTOR, 40000), true, false);
    const QString file = path("large.slf");
    ASSERT_TRUE(codec.writeToFile(file, false));
    for (const bool add : {false, true})
    {
        SCOPED_TRACE(add);
        // Each pass starts from the same scene, whatever the read before it left behind.
        scene->reset(false, false);
        scene->addObject(makeObject("old", Surfel1::PROPERTY_DESCRIPTOR, 3), true, false);
        expectThreadedReadsLikeOneCall(codec, file, add);
    }
}
