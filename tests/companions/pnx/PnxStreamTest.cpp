/*
 * Checks pnx files by writing them with OutStream and reading them back with InStream, and checks
 * that misuse, failed writes and damaged bytes end in reported errors. Writing is strictly nested:
 * header, set list, set, resolution, surfels, each level begun and ended with the announced number
 * of children. Reading opens the file, seeks a set, then a resolution, and then takes surfels one
 * by one from the stream's own surfel object. Most tests get their input from writeTwoSets in a
 * temporary directory and recompute the expected surfels with fill, so nothing has to be
 * remembered between writing and reading.
 */
#include <gtest/gtest.h>

#include "FileSizeLimit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "Pnx.h"

namespace
{

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves only this function; the calling test runs on with the failure recorded.
// The file is closed when the QFile goes out of scope, so the bytes can be read back after the
// return.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void identity(float* m)
{
    for (int i = 0; i < 16; ++i)
    {
        // Elements 0, 5, 10 and 15 are the diagonal of a 4x4 matrix stored as 16 floats. The tests
        // put translations at 12 to 14.
        m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
}

// Distinct values for every property of surfel i.
void fill(pnx::KillerSurfel& s, int i)
{
    const double f = i + 1;
    s.position[0] = f;
    s.position[1] = -2 * f;
    s.position[2] = 0.5 * f;
    s.normal[0] = 0.6;
    s.normal[1] = 0.0;
    s.normal[2] = -0.8;
    for (int c = 0; c < 3; ++c)
    {
        s.tangentAxisU[c] = f + c;
        s.tangentAxisV[c] = -f - c;
    }
    s.radius = 0.25 * f;
    s.shininess = 3 * f;
    s.textureU = 0.125 * f;
    s.textureV = -f;
    for (int c = 0; c < 4; ++c)
    {
        // Colours wrap modulo 256 for larger i: 10 * 26 + 0 is stored as 4. Writer and reader wrap
        // alike, so comparisons still hold.
        s.diffuseColor[c] = static_cast<unsigned char>(10 * i + c);
        s.specularColor[c] = static_cast<unsigned char>(200 - i - c);
    }
    s.ambientCoefficient = static_cast<unsigned char>(i);
    s.diffuseCoefficient = static_cast<unsigned char>(2 * i);
    s.specularCoefficient = static_cast<unsigned char>(3 * i);
    s.flags = 0x10000 + i;
}

const unsigned int everything =
    pnx::ALL_PROPERTIES | pnx::SINGLE_PRECISION; // uncompressed normals, floats

// Gives each test a fresh temporary directory, which is deleted together with the fixture. If it
// cannot be created, the fatal failure in SetUp keeps the test body from running.
class PnxStream : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    std::string file(const char* name) const { return path(name).toStdString(); }

    // A file of two sets: "first" with markers and two resolutions of 3 and 2 surfels,
    // preferring the first; "second" of the given hints with n surfels.
    void writeTwoSets(const std::string& name, unsigned int secondHints, int n = 4)
    {
        pnx::OutStream* out = pnx::OutStream::open(name.c_str(), "quiet");
        ASSERT_NE(out, nullptr);
        float st[16];
        float r[16];
        identity(st);
        identity(r);
        // The two matrices are told apart by one element each: x translation 7 in the first, 0.5
        // at index 1 in the second. Swapping them on the way through the file would show.
        st[12] = 7;
        r[1] = 0.5f;
        ASSERT_EQ(out->beginHeader(), 0);
        ASSERT_EQ(out->setTitle("Two sets"), 0);
        ASSERT_EQ(out->setSceneCameraTransformTwice4x4(st, r), 0);
        ASSERT_EQ(out->endHeader(), 0);
        ASSERT_EQ(out->beginSurfelSetList(2), 0);

        ASSERT_EQ(out->beginSurfelSet(everything, 2), 0);
        ASSERT_EQ(out->setSurfelSetIdentifier("first"), 0);
        // The array is reused, so the first set gets x scale 2 as well as the x translation 7 of
        // the camera.
        st[0] = 2;
        ASSERT_EQ(out->setSurfelSetTransformTwice4x4(st, r), 0);
        // The first marker sits on surfel 2, the last one of resolution 0; the second marker has
        // no surfel. The three marker lists must have the same length.
        const unsigned int indices[] = {2, pnx::NO_MARKER_SURFEL};
        const double us[] = {0.25, 0.5};
        const double vs[] = {0.75, 1.0};
        ASSERT_EQ(out->setSurfelSetMarkerSurfelIndices(2, indices), 0);
        ASSERT_EQ(out->setSurfelSetMarkerSurfelUs(2, us), 0);
        ASSERT_EQ(out->setSurfelSetMarkerSurfelVs(2, vs), 0);
        ASSERT_EQ(out->setSurfelSetPreferredResolution(0), 0);
        for (int resolution = 0; resolution < 2; ++resolution)
        {
            const int count = 3 - resolution;
            ASSERT_EQ(out->beginResolution(count), 0);
            for (int i = 0; i < count; ++i)
            {
                // Resolution 0 holds the patterns 0, 1, 2 and resolution 1 the patterns 10, 11, so
                // a surfel read from the wrong resolution has the wrong values.
                fill(out->getSurfel(), 10 * resolution + i);
                ASSERT_EQ(out->writeSurfel(), 0);
            }
            ASSERT_EQ(out->endResolution(), 0);
        }
        ASSERT_EQ(out->endSurfelSet(), 0);

        // This set gets no transform, markers or preferred resolution, so that reading it shows
        // what stands in for omitted fields.
        ASSERT_EQ(out->beginSurfelSet(secondHints, 1), 0);
        ASSERT_EQ(out->setSurfelSetIdentifier("second"), 0);
        ASSERT_EQ(out->beginResolution(n), 0);
        for (int i = 0; i < n; ++i)
        {
            fill(out->getSurfel(), i);
            ASSERT_EQ(out->writeSurfel(), 0);
        }
        ASSERT_EQ(out->endResolution(), 0);
        ASSERT_EQ(out->endSurfelSet(), 0);
        ASSERT_EQ(out->endSurfelSetList(), 0);
        ASSERT_EQ(pnx::OutStream::close(out), 0);
    }

    QTemporaryDir dir;
};

} // namespace

// The shortest complete sequence of calls: even a file without sets needs its header and set list
// begun and ended.
TEST_F(PnxStream, ABareHeaderAndAnEmptySetListIsAValidFile)
{
    pnx::OutStream* out = pnx::OutStream::open(file("empty.pnx").c_str(), "");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->beginHeader(), 0);
    EXPECT_EQ(out->endHeader(), 0);
    EXPECT_EQ(out->beginSurfelSetList(0), 0);
    EXPECT_EQ(out->endSurfelSetList(), 0);
    EXPECT_EQ(pnx::OutStream::close(out), 0);
    const QByteArray bytes = readAll(path("empty.pnx"));
    ASSERT_EQ(bytes.size(), 64);
    EXPECT_EQ(bytes.left(4), "GFLF");

    pnx::InStream* in = pnx::InStream::open(file("empty.pnx").c_str(), "");
    ASSERT_NE(in, nullptr);
    EXPECT_FALSE(in->hasField(pnx::SCENE_CAMERA_TRANSFORM));
    // The fallback 99 would come back if the field were absent; 0 shows that the count was really
    // stored. An absent transform, by contrast, is reported as an error by its getter.
    EXPECT_EQ(in->getFieldUInt32(pnx::SURFEL_SET_COUNT, 99), 0u);
    EXPECT_STREQ(in->getTitle(), "");
    float matrix[16];
    EXPECT_NE(in->apiGetRotation4x4(pnx::Transform::SCENE_CAMERA, matrix), 0);
    EXPECT_NE(in->seekSurfelSet(0), 0);
    EXPECT_EQ(pnx::InStream::close(in), 0);
}

TEST_F(PnxStream, SetsComeBackWithTheirFieldsResolutionsAndSurfels)
{
    writeTwoSets(file("two.pnx"), everything);
    pnx::InStream* in = pnx::InStream::open(file("two.pnx").c_str(), "");
    ASSERT_NE(in, nullptr);
    EXPECT_STREQ(in->getTitle(), "Two sets");
    ASSERT_TRUE(in->hasField(pnx::SCENE_CAMERA_TRANSFORM));
    float matrix[16];
    ASSERT_EQ(in->apiGetScalationTranslation4x4(pnx::Transform::SCENE_CAMERA, matrix), 0);
    EXPECT_EQ(matrix[12], 7.0f);
    ASSERT_EQ(in->apiGetRotation4x4(pnx::Transform::SCENE_CAMERA, matrix), 0);
    EXPECT_EQ(matrix[1], 0.5f);
    ASSERT_EQ(in->getFieldUInt32(pnx::SURFEL_SET_COUNT, 0), 2u);

    // The second set first: sets are sought in any order.
    ASSERT_EQ(in->seekSurfelSet(1), 0);
    // The identifier belongs to the caller and has to be released with pnx::memFree.
    char* identifier = in->getSurfelSetIdentifier();
    EXPECT_STREQ(identifier, "second");
    pnx::memFree(identifier);
    EXPECT_FALSE(in->hasField(pnx::SURFEL_SET_PREFERRED_RESOLUTION));
    // The two fallbacks tell the cases apart: the marker count exists and is 0, while the
    // preferred resolution is absent and gives back the 5. The omitted transform reads as
    // identity.
    EXPECT_EQ(in->getFieldUInt32(pnx::SURFEL_SET_MARKER_COUNT, 9), 0u);
    EXPECT_EQ(in->getFieldUInt32(pnx::SURFEL_SET_PREFERRED_RESOLUTION, 5), 5u);
    ASSERT_EQ(in->apiGetScalationTranslation4x4(pnx::Transform::SURFEL_SET, matrix), 0);
    EXPECT_EQ(matrix[0], 1.0f);

    ASSERT_EQ(in->seekSurfelSet(0), 0);
    EXPECT_EQ(in->getSurfelSetHints(), everything);
    ASSERT_EQ(in->apiGetScalationTranslation4x4(pnx::Transform::SURFEL_SET, matrix), 0);
    EXPECT_EQ(matrix[0], 2.0f);
    EXPECT_EQ(in->getFieldUInt32(pnx::SURFEL_SET_RESOLUTION_COUNT, 0), 2u);
    EXPECT_EQ(in->getFieldUInt32(pnx::SURFEL_SET_PREFERRED_RESOLUTION, 5), 0u);
    ASSERT_EQ(in->getFieldUInt32(pnx::SURFEL_SET_MARKER_COUNT, 0), 2u);
    EXPECT_EQ(in->getFieldUInt32ArrIdx(pnx::SURFEL_SET_MARKER_SURFEL_INDICES, 0, 9), 2u);
    EXPECT_EQ(in->getFieldUInt32ArrIdx(pnx::SURFEL_SET_MARKER_SURFEL_INDICES, 1, 9),
              pnx::NO_MARKER_SURFEL);
    // Index 2 is one past the two markers, so the fallback 9 is returned.
    EXPECT_EQ(in->getFieldUInt32ArrIdx(pnx::SURFEL_SET_MARKER_SURFEL_INDICES, 2, 9), 9u);
    EXPECT_EQ(in->getFieldDoubleArrIdx(pnx::SURFEL_SET_MARKER_SURFEL_US, 1, -1), 0.5);
    EXPECT_EQ(in->getFieldDoubleArrIdx(pnx::SURFEL_SET_MARKER_SURFEL_VS, 0, -1), 0.75);

    ASSERT_EQ(in->seekResolution(1), 0);
    ASSERT_EQ(in->getFieldUInt32(pnx::RESOLUTION_SURFEL_COUNT, 0), 2u);
    pnx::KillerSurfel expected;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(in->readSurfel(), 0);
        // Resolution 1 was written with patterns 10 and 11. For i = 0 this gives position[1] =
        // -22, tangentAxisV[2] = -13 and radius 2.75.
        fill(expected, 10 + i);
        const pnx::KillerSurfel& s = in->getSurfel();
        EXPECT_EQ(s.position[1], expected.position[1]);
        EXPECT_EQ(s.tangentAxisV[2], expected.tangentAxisV[2]);
        EXPECT_EQ(s.radius, expected.radius);
        EXPECT_EQ(s.textureU, expected.textureU);
        EXPECT_EQ(s.shininess, expected.shininess);
        EXPECT_EQ(std::memcmp(s.diffuseColor, expected.diffuseColor, 4), 0);
        EXPECT_EQ(std::memcmp(s.specularColor, expected.specularColor, 4), 0);
        EXPECT_EQ(s.specularCoefficient, expected.specularCoefficient);
        EXPECT_EQ(s.flags, expected.flags);
    }
    // The resolution announced two surfels, so a third read fails and leaves a message in the
    // stream.
    EXPECT_NE(in->readSurfel(), 0);
    EXPECT_NE(std::string(in->getError()), "");
    EXPECT_NE(in->seekResolution(2), 0);
    pnx::InStream::close(in);
}

TEST_F(PnxStream, RecordsTakeTheSizeTheirHintsGive)
{
    // One combination of property hints and the number of bytes a single surfel then takes in the
    // file.
    struct Case
    {
        unsigned int hints;
        int recordSize;
    };
    // Three floats take 12 bytes and three doubles 24. A cube-coded normal adds 2 or 4 bytes
    // instead of 12, giving 14 or 16. Position, colour, one coefficient and flags make 12 + 4 + 1
    // + 4 = 21.
    const Case cases[] = {
        {pnx::POSITION | pnx::SINGLE_POSITION, 12},
        {pnx::POSITION, 24},
        {pnx::POSITION | pnx::NORMAL | pnx::SINGLE_PRECISION, 24},
        {pnx::POSITION | pnx::NORMAL | pnx::NORMAL_CUBE_16 | pnx::SINGLE_PRECISION, 14},
        {pnx::POSITION | pnx::NORMAL | pnx::NORMAL_CUBE_32 | pnx::SINGLE_PRECISION, 16},
        {pnx::POSITION | pnx::DIFFUSE_COLOR | pnx::AMBIENT_COEFFICIENT | pnx::FLAGS |
             pnx::SINGLE_PRECISION,
         21},
        {everything, 12 + 12 + 4 + 8 + 1 + 4 + 1 + 4 + 1 + 4 + 24 + 4},
    };
    for (const Case& c : cases)
    {
        // The files differ only in having 1 or 3 surfels in the second set, so header, tables and
        // first set cancel out and two records remain. With all properties in single precision
        // that is 2 * 79 = 158 bytes.
        writeTwoSets(file("size-a.pnx"), c.hints, 1);
        writeTwoSets(file("size-b.pnx"), c.hints, 3);
        EXPECT_EQ(readAll(path("size-b.pnx")).size() - readAll(path("size-a.pnx")).size(),
                  2 * c.recordSize)
            << std::hex << c.hints;
    }
}

// One surfel is enough, because fill gives each of them the same normal.
TEST_F(PnxStream, CompressedNormalsComeBackCloseToTheirDirection)
{
    for (unsigned int compression : {0u, static_cast<unsigned int>(pnx::NORMAL_CUBE_16),
                                     static_cast<unsigned int>(pnx::NORMAL_CUBE_32)})
    {
        writeTwoSets(file("normals.pnx"), pnx::POSITION | pnx::NORMAL | compression);
        pnx::InStream* in = pnx::InStream::open(file("normals.pnx").c_str(), "");
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(in->seekSurfelSet(1), 0);
        ASSERT_EQ(in->seekResolution(0), 0);
        ASSERT_EQ(in->readSurfel(), 0);
        // Points into the stream's own surfel, so it may be used only until the stream is closed.
        const double* n = in->getSurfel().normal;
        // Without compression the normal is stored as doubles and comes back practically
        // unchanged. The cube codes round it to a cell, a much coarser one with 16 bits than with
        // 32.
        const double tolerance = compression == pnx::NORMAL_CUBE_16   ? 0.02
                                 : compression == pnx::NORMAL_CUBE_32 ? 1e-4
                                                                      : 1e-15;
        EXPECT_NEAR(n[0], 0.6, tolerance);
        EXPECT_NEAR(n[1], 0.0, tolerance);
        EXPECT_NEAR(n[2], -0.8, tolerance);
        pnx::InStream::close(in);
    }
}

TEST_F(PnxStream, AReaderGetsPointsVectorsAndMatricesInItsOwnFrame)
{
    // The file has z up and y pointing away from the viewer.
    pnx::OutStream* out = pnx::OutStream::open(file("zup.pnx").c_str(), "");
    ASSERT_NE(out, nullptr);
    float st[16];
    float r[16];
    identity(st);
    identity(r);
    // Three different scales, so that each can be traced to the axis it lands on.
    st[0] = 2; // x scale
    st[5] = 3; // y scale
    st[10] = 4;
    st[13] = 5; // y translation
    ASSERT_EQ(out->beginHeader(), 0);
    // The frame is part of the header and is checked by endHeader. The three directions must be
    // axes, each used once; here right x up = back, so the frame is right-handed.
    ASSERT_EQ(out->setRightVec3(1, 0, 0), 0);
    ASSERT_EQ(out->setUpVec3(0, 0, 1), 0);
    ASSERT_EQ(out->setBackVec3(0, -1, 0), 0);
    ASSERT_EQ(out->endHeader(), 0);
    ASSERT_EQ(out->beginSurfelSetList(1), 0);
    ASSERT_EQ(out->beginSurfelSet(pnx::POSITION | pnx::NORMAL, 1), 0);
    ASSERT_EQ(out->setSurfelSetTransformTwice4x4(st, r), 0);
    ASSERT_EQ(out->beginResolution(1), 0);
    pnx::KillerSurfel& s = out->getSurfel();
    s.position[0] = 1;
    s.position[1] = 2;
    s.position[2] = 3;
    s.normal[0] = 0;
    s.normal[1] = 0;
    s.normal[2] = 1; // up
    ASSERT_EQ(out->writeSurfel(), 0);
    ASSERT_EQ(out->endResolution(), 0);
    ASSERT_EQ(out->endSurfelSet(), 0);
    ASSERT_EQ(out->endSurfelSetList(), 0);
    ASSERT_EQ(pnx::OutStream::close(out), 0);

    pnx::InStream* in = pnx::InStream::open(file("zup.pnx").c_str(), "");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(in->seekSurfelSet(0), 0);
    ASSERT_EQ(in->apiGetScalationTranslation4x4(pnx::Transform::SURFEL_SET, st), 0);
    EXPECT_EQ(st[0], 2.0f);
    EXPECT_EQ(st[5], 4.0f);   // the file's z scale is the reader's y scale
    EXPECT_EQ(st[10], 3.0f);  // and the file's y the reader's -z
    EXPECT_EQ(st[14], -5.0f); // a move away from the viewer
    ASSERT_EQ(in->seekResolution(0), 0);
    ASSERT_EQ(in->readSurfel(), 0);
    const pnx::KillerSurfel& read = in->getSurfel();
    // The reader's default frame has x right, y up and z towards the viewer. The point (1, 2, 3)
    // lies 1 to the right, 3 up and 2 away, which makes (1, 3, -2).
    EXPECT_EQ(read.position[0], 1.0);
    EXPECT_EQ(read.position[1], 3.0);
    EXPECT_EQ(read.position[2], -2.0);
    EXPECT_EQ(read.normal[1], 1.0);
    pnx::InStream::close(in);

    // A local frame that is no set of axes fails the first call that needs it.
    in = pnx::InStream::open(file("zup.pnx").c_str(), "quiet");
    ASSERT_NE(in, nullptr);
    // Up now falls on x, which is already the right direction. The setter returns nothing, so the
    // conflict shows only when seekSurfelSet needs the frame.
    in->setLocalUpVector(1, 0, 0);
    EXPECT_NE(in->seekSurfelSet(0), 0);
    pnx::InStream::close(in);
}

TEST_F(PnxStream, AReaderGetsThePropertiesItAsksFor)
{
    // Tangent axes only, read as radii; radii only, read as tangent axes.
    writeTwoSets(file("axes.pnx"), pnx::POSITION | pnx::NORMAL | pnx::TANGENT_AXES);
    writeTwoSets(file("radius.pnx"), pnx::POSITION | pnx::NORMAL | pnx::RADIUS);
    pnx::KillerSurfel expected;
    fill(expected, 0);

    pnx::InStream* in = pnx::InStream::open(file("axes.pnx").c_str(), "");
    ASSERT_NE(in, nullptr);
    // The hints on the stream's surfel state what the reader wants, whatever the file holds. They
    // are set before seeking, so they are in place when the set is opened.
    in->getSurfel().setPropertyHints(pnx::POSITION | pnx::RADIUS | pnx::DIFFUSE_COLOR);
    ASSERT_EQ(in->seekSurfelSet(1), 0);
    ASSERT_EQ(in->seekResolution(0), 0);
    ASSERT_EQ(in->readSurfel(), 0);
    // |u| = |v| = sqrt(1 + 4 + 9)
    EXPECT_NEAR(in->getSurfel().radius, std::sqrt(14.0), 1e-12);
    // The file has no colours, so the requested one is filled with the default.
    EXPECT_EQ(std::memcmp(in->getSurfel().diffuseColor, pnx::KillerSurfel::defaultColor, 4), 0);
    pnx::InStream::close(in);

    in = pnx::InStream::open(file("radius.pnx").c_str(), "");
    ASSERT_NE(in, nullptr);
    // A radius alone does not fix the direction of the tangents. The checks therefore ask only for
    // two axes perpendicular to the normal and to each other, each as long as the radius, here
    // 0.25.
    in->getSurfel().setPropertyHints(pnx::POSITION | pnx::NORMAL | pnx::TANGENT_AXES);
    ASSERT_EQ(in->seekSurfelSet(1), 0);
    ASSERT_EQ(in->seekResolution(0), 0);
    ASSERT_EQ(in->readSurfel(), 0);
    const pnx::KillerSurfel& s = in->getSurfel();
    auto dot = [](const double* a, const double* b)
    { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    EXPECT_NEAR(dot(s.tangentAxisU, s.normal), 0.0, 1e-12);
    EXPECT_NEAR(dot(s.tangentAxisV, s.normal), 0.0, 1e-12);
    EXPECT_NEAR(dot(s.tangentAxisU, s.tangentAxisV), 0.0, 1e-12);
    EXPECT_NEAR(std::sqrt(dot(s.tangentAxisU, s.tangentAxisU)), expected.radius, 1e-12);
    EXPECT_NEAR(std::sqrt(dot(s.tangentAxisV, s.tangentAxisV)), expected.radius, 1e-12);
    pnx::InStream::close(in);
}

TEST_F(PnxStream, MisusedCallsFailAndLeaveNoFile)
{
    // A named wrong sequence of calls. The lambdas capture nothing, so they convert to a plain
    // function pointer and work on the stream alone.
    struct Case
    {
        const char* name;
        void (*misuse)(pnx::OutStream*);
    };
    const Case cases[] = {
        {"SetOutsideTheList",
         [](pnx::OutStream* out) { EXPECT_NE(out->beginSurfelSet(pnx::POSITION, 1), 0); }},
        {"FewerSets",
         [](pnx::OutStream* out)
         {
             out->beginHeader();
             out->endHeader();
             out->beginSurfelSetList(2);
             // Two sets were announced and none written; the count is compared when the list ends.
             EXPECT_NE(out->endSurfelSetList(), 0);
         }},
        {"UnknownHints",
         [](pnx::OutStream* out)
         {
             out->beginHeader();
             out->endHeader();
             out->beginSurfelSetList(1);
             EXPECT_NE(out->beginSurfelSet(pnx::POSITION | 0x20, 1), 0);
         }},
        {"NoPositions",
         [](pnx::OutStream* out)
         {
             out->beginHeader();
             out->endHeader();
             out->beginSurfelSetList(1);
             EXPECT_NE(out->beginSurfelSet(pnx::NORMAL, 1), 0);
         }},
        {"MoreSurfels",
         [](pnx::OutStream* out)
         {
             out->beginHeader();
             out->endHeader();
             out->beginSurfelSetList(1);
             out->beginSurfelSet(pnx::POSITION, 1);
             out->beginResolution(1);
             EXPECT_EQ(out->writeSurfel(), 0);
             // The one announced surfel is accepted and the next is refused at once. Too few
             // surfels, as in the following case, can be noticed only by endResolution.
             EXPECT_NE(out->writeSurfel(), 0);
         }},
        {"FewerSurfels",
         [](pnx::OutStream* out)
         {
             out->beginHeader();
             out->endHeader();
             out->beginSurfelSetList(1);
             out->beginSurfelSet(pnx::POSITION, 1);
             out->beginResolution(2);
             out->writeSurfel();
             EXPECT_NE(out->endResolution(), 0);
         }},
        {"MarkerListsOfDifferentLengths",
         [](pnx::OutStream* out)
         {
             out->beginHeader();
             out->endHeader();
             out->beginSurfelSetList(1);
             out->beginSurfelSet(pnx::POSITION, 0);
             const unsigned int index = 0;
             const double u = 0;
             out->setSurfelSetMarkerSurfelIndices(1, &index);
             out->setSurfelSetMarkerSurfelUs(1, &u);
             // Indices and u values are given for one marker but no v values. The lists arrive in
             // separate calls, so their lengths are compared when the set ends.
             EXPECT_NE(out->endSurfelSet(), 0);
         }},
        {"FrameOffTheAxes",
         [](pnx::OutStream* out)
         {
             out->beginHeader();
             // This vector has unit length, 0.36 + 0.64 = 1, but lies between two axes. Only axis
             // directions are accepted.
             out->setUpVec3(0, 0.6, 0.8);
             EXPECT_NE(out->endHeader(), 0);
         }},
        {"SameAxisTwice",
         [](pnx::OutStream* out)
         {
             out->beginHeader();
             // Up keeps its default, y, so back falls on the same axis and none is left for z.
             out->setBackVec3(0, -1, 0);
             EXPECT_NE(out->endHeader(), 0);
         }},
        {"Unfinished", [](pnx::OutStream* out) { out->beginHeader(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pnx::OutStream* out = pnx::OutStream::open(file("misused.pnx").c_str(), "quiet");
        ASSERT_NE(out, nullptr);
        c.misuse(out);
        // Once failed, always failed.
        EXPECT_NE(out->beginHeader(), 0);
        // close is still called on a failed stream, and its result tells that no file was made.
        // The stream must not be used afterwards, so the reason is taken from pnx::getLastError.
        EXPECT_NE(pnx::OutStream::close(out), 0);
        EXPECT_NE(std::string(pnx::getLastError()), "");
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

// The target may change only when a stream is closed successfully. Discarding and failing must
// both leave the old bytes in place.
TEST_F(PnxStream, AFailedOrDiscardedWriteKeepsThePreviousFile)
{
    writeTwoSets(file("kept.pnx"), everything);
    const QByteArray before = readAll(path("kept.pnx"));
    chmod(file("kept.pnx").c_str(), 0640);

    pnx::OutStream* out = pnx::OutStream::open(file("kept.pnx").c_str(), "quiet");
    ASSERT_NE(out, nullptr);
    out->beginHeader();
    pnx::OutStream::discard(out);
    EXPECT_EQ(readAll(path("kept.pnx")), before);

    // A write that fails half-way: the file may grow no further than 32 KiB.
    out = pnx::OutStream::open(file("kept.pnx").c_str(), "quiet");
    ASSERT_NE(out, nullptr);
    // Declared outside the block because it is checked after the size limit has ended.
    int failed = 0;
    {
        // The braces end the life of this object before close is called and before the last write
        // of the test, which must succeed.
        const FileSizeLimit full(32 * 1024);
        out->beginHeader();
        out->endHeader();
        out->beginSurfelSetList(1);
        out->beginSurfelSet(everything, 1);
        // 100000 records of 79 bytes are about 7.9 MB, far over the 32768 bytes allowed. Buffering
        // may delay the error past the record that crosses the limit, so the loop stops at the
        // first failure wherever it comes.
        out->beginResolution(100000);
        for (int i = 0; i < 100000 && failed == 0; ++i)
        {
            failed = out->writeSurfel();
        }
    }
    EXPECT_NE(failed, 0);
    EXPECT_NE(std::string(out->getError()).find("cannot write"), std::string::npos);
    EXPECT_NE(pnx::OutStream::close(out), 0);
    EXPECT_EQ(readAll(path("kept.pnx")), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.pnx"}));

    // A successful write keeps the permissions of the file it replaces.
    writeTwoSets(file("kept.pnx"), pnx::POSITION);
    struct stat info;
    ASSERT_EQ(stat(file("kept.pnx").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions. 0640 is set by chmod above, so
    // finding it here shows that it was carried over to the new file.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_NE(readAll(path("kept.pnx")), before);
}

// Each open returns null, and the reason is read from pnx::getLastError, as there is no stream to
// ask. The message names the file or option at fault.
TEST_F(PnxStream, OpenFailsWithAReason)
{
    EXPECT_EQ(pnx::InStream::open(file("missing.pnx").c_str(), ""), nullptr);
    EXPECT_NE(std::string(pnx::getLastError()).find("missing.pnx"), std::string::npos);
    EXPECT_EQ(pnx::OutStream::open(file("no/such/dir/x.pnx").c_str(), ""), nullptr);
    EXPECT_EQ(pnx::OutStream::open(file("x.pnx").c_str(), "loud"), nullptr);
    EXPECT_NE(std::string(pnx::getLastError()).find("loud"), std::string::npos);
    EXPECT_EQ(pnx::OutStream::open(file("x.pnx").c_str(), "buffer=0"), nullptr);
    // The fourth byte is X where a pnx file starts with GFLF.
    writeAll(path("text.pnx"), "GFLX and then some more bytes to fill a header of sixty-four..");
    EXPECT_EQ(pnx::InStream::open(file("text.pnx").c_str(), ""), nullptr);
    EXPECT_EQ(std::string(pnx::getLastError()), "not a pnx file");
}

TEST_F(PnxStream, ATinyBufferReadsAndWritesTheSameFile)
{
    writeTwoSets(file("normal.pnx"), everything, 50);
    const QByteArray expected = readAll(path("normal.pnx"));
    // Options form one comma-separated string; quiet turns verbose output off.
    pnx::InStream* in = pnx::InStream::open(file("normal.pnx").c_str(), "buffer=3,quiet");
    ASSERT_NE(in, nullptr);
    EXPECT_FALSE(in->isVerbose());
    ASSERT_EQ(in->seekSurfelSet(1), 0);
    ASSERT_EQ(in->seekResolution(0), 0);
    pnx::KillerSurfel reference;
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_EQ(in->readSurfel(), 0);
        fill(reference, i);
        // position[0] is i + 1, so a surfel skipped or read twice at a buffer boundary would shift
        // the values that follow.
        EXPECT_EQ(in->getSurfel().position[0], reference.position[0]);
    }
    pnx::InStream::close(in);
}

namespace
{

// Every way of reading a whole file: each set, each resolution, each surfel.
bool readWhole(const std::string& name)
{
    pnx::InStream* in = pnx::InStream::open(name.c_str(), "quiet");
    if (in == nullptr)
    {
        return false;
    }
    bool ok = true;
    const unsigned int sets = in->getFieldUInt32(pnx::SURFEL_SET_COUNT, 0);
    for (unsigned int i = 0; ok && i < sets; ++i)
    {
        ok = in->seekSurfelSet(i) == 0;
        // Asked even after a failed seek; the test of ok in the loop condition keeps the number
        // from being used then.
        const unsigned int resolutions = in->getFieldUInt32(pnx::SURFEL_SET_RESOLUTION_COUNT, 0);
        for (unsigned int r = 0; ok && r < resolutions; ++r)
        {
            ok = in->seekResolution(r) == 0;
            const unsigned int n = in->getFieldUInt32(pnx::RESOLUTION_SURFEL_COUNT, 0);
            for (unsigned int t = 0; ok && t < n; ++t)
            {
                ok = in->readSurfel() == 0;
            }
        }
    }
    pnx::InStream::close(in);
    return ok;
}

} // namespace

TEST_F(PnxStream, TruncatedFilesFailAtEveryLength)
{
    writeTwoSets(file("whole.pnx"), pnx::POSITION | pnx::NORMAL | pnx::NORMAL_CUBE_16, 2);
    const QByteArray whole = readAll(path("whole.pnx"));
    // The whole file must read without error first, otherwise the failures below would prove
    // nothing about the cuts.
    ASSERT_TRUE(readWhole(file("whole.pnx")));
    for (int length = 0; length < whole.size(); ++length)
    {
        // Opening for writing truncates, so nothing of the previous, shorter or longer, content
        // remains. The lengths run from 0 to one byte less than the whole file.
        writeAll(path("cut.pnx"), whole.left(length));
        EXPECT_FALSE(readWhole(file("cut.pnx"))) << length;
    }
}

TEST_F(PnxStream, FlippedBytesNeverCrashOrReadBeyondTheFile)
{
    writeTwoSets(file("whole.pnx"), pnx::POSITION | pnx::NORMAL | pnx::NORMAL_CUBE_16, 2);
    const QByteArray whole = readAll(path("whole.pnx"));
    int refused = 0;
    for (int offset = 0; offset < whole.size(); ++offset)
    {
        // Flips the lowest bit, the highest bit and all bits in turn: 0x47 becomes 0x46, 0xC7 and
        // 0xB8. Small and large changes to counts and offsets are both tried.
        for (unsigned char flip : {0x01, 0x80, 0xFF})
        {
            // A fresh copy each time, so just one byte differs from the good file.
            QByteArray bytes = whole;
            bytes[offset] = static_cast<char>(bytes[offset] ^ flip);
            writeAll(path("flipped.pnx"), bytes);
            refused += readWhole(file("flipped.pnx")) ? 0 : 1;
        }
    }
    // Flips in the header, the tables and the counts are caught; those in values are not.
    EXPECT_GT(refused, 100);
}
