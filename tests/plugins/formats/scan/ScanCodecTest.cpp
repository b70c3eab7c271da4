/*
 * Exercises a codec for point clouds and meshes from end to end: small files are built in memory,
 * written to a test folder, read into the scene, and the resulting surfels, status message and
 * read report are compared with what the content implies. Tables of cases drive most tests, and
 * the fixture supplies the scene, the codec and the shortcut from a file to its surfels. The
 * sampling density for meshes lives in static options that outlast a test, so the fixture sets it
 * before and restores it after. Other tests cover writing, format recognition, the density dialog,
 * and reading on a worker thread while this thread computes.
 */
#include <gtest/gtest.h>

#include "AssimpLeaks.h"
#include "FileSizeLimit.h"
#include "ModalDialogs.h"
#include "SceneFileTest.h"
#include "ThreadedRead.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <open3d/geometry/PointCloud.h>
#include <open3d/io/PointCloudIO.h>
#include <random>

#include "ParallelFor.h"
#include "ScanCodec.h"
#include "ScanFiles.h"
#include "ScanOptions.h"
#include "ScanOptionsDialog.h"
#include "ScanProgress.h"
#include "ScanShapes.h"
#include "StatusBar.h"
#include "Surfel1.h"
#include "XyzCodec.h"
#include "model/Object.h"
#include "model/SurfelCollection.h"

namespace
{

using ScanFiles::Property;

// The columns of a bare cloud. Rows written with them need their values in this order, as
// positionsOf and sphereRows give them.
const QVector<Property> positionProperties = {{"x", "float"}, {"y", "float"}, {"z", "float"}};
// Nine columns in the order of squareRows. The colours sit at indices 6 to 8, which
// withFloatColours and withFloatColourProperties rely on; moving a column means changing those
// loops as well.
const QVector<Property> fullProperties = {{"x", "float"},   {"y", "float"},     {"z", "float"},
                                          {"nx", "float"},  {"ny", "float"},    {"nz", "float"},
                                          {"red", "uchar"}, {"green", "uchar"}, {"blue", "uchar"}};
// The corners of a square with side 1 in the plane z = 3.125, normals along +z. The coordinates
// are binary fractions, so text, float and double all hold them exactly and a test may compare
// without a tolerance. Surfel i is checked against row i, so the order matters too.
const QVector<QVector<double>> squareRows = {{1.5, -2.25, 3.125, 0, 0, 1, 10, 20, 30},
                                             {2.5, -2.25, 3.125, 0, 0, 1, 40, 50, 60},
                                             {2.5, -1.25, 3.125, 0, 0, 1, 70, 80, 90},
                                             {1.5, -1.25, 3.125, 0, 0, 1, 100, 110, 120}};

// Cuts rows down to x, y and z, for files whose header lists positionProperties alone.
QVector<QVector<double>> positionsOf(const QVector<QVector<double>>& rows)
{
    QVector<QVector<double>> positions;
    for (const QVector<double>& row : rows)
    {
        positions.append(row.mid(0, 3));
    }
    return positions;
}

// Scales the colour columns from 0..255 to 0..1, so 10 becomes about 0.0392. The test still
// expects 10 after reading, so the reader has to scale back and round to the same integer.
QVector<QVector<double>> withFloatColours(const QVector<QVector<double>>& rows)
{
    // Works on a copy, as squareRows is shared by the other cases.
    QVector<QVector<double>> result = rows;
    for (QVector<double>& row : result)
    {
        for (int i = 6; i < 9; ++i)
        {
            row[i] /= 255.0;
        }
    }
    return result;
}

// The header to go with withFloatColours: the same names and order, with the three colours
// declared as float. Using one without the other would describe the data wrongly.
QVector<Property> withFloatColourProperties()
{
    QVector<Property> properties = fullProperties;
    for (int i = 6; i < 9; ++i)
    {
        properties[i].type = "float";
    }
    return properties;
}

// Writes the square as XYZ text, six columns a line with normals and three without. The first line
// is a comment that a reader has to pass over without counting it, and each data line ends in a
// space before its line break.
QByteArray squareXyz(bool normals)
{
    QByteArray text = "# x y z nx ny nz\n";
    for (const QVector<double>& row : squareRows)
    {
        // Six columns take in the normal, three stop after z. Colours are left out in both forms,
        // so a reader has to supply its own.
        for (int i = 0; i < (normals ? 6 : 3); ++i)
        {
            text += QByteArray::number(row[i]) + ' ';
        }
        text += '\n';
    }
    return text;
}

// The square as an ASCII PCD with normals and no colours. WIDTH times HEIGHT has to equal POINTS,
// here 4 * 1 = 4, and FIELDS, SIZE, TYPE and COUNT each need six entries, one for each column
// written below.
QByteArray squarePcd()
{
    QByteArray text = "# .PCD v0.7\nVERSION 0.7\nFIELDS x y z normal_x normal_y normal_z\n"
                      "SIZE 4 4 4 4 4 4\nTYPE F F F F F F\nCOUNT 1 1 1 1 1 1\nWIDTH 4\n"
                      "HEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS 4\nDATA ascii\n";
    for (const QVector<double>& row : squareRows)
    {
        for (int i = 0; i < 6; ++i)
        {
            // A space follows the first five values and a line break the sixth, so a line holds
            // exactly one point.
            text += QByteArray::number(row[i]) + (i < 5 ? " " : "\n");
        }
    }
    return text;
}

// The density that SetUp puts into the options. A sampled mesh is expected to give exactly this
// many surfels, whatever its number of faces, so the mesh cases use it as their count.
const int meshSurfels = 3000;

// Shortens the calls in the tables. The format is the exporter's own id and the suffix is the
// file's, and the two can differ: "fbxa" is the text form and "fbx" the binary form of files that
// both end in .fbx.
QByteArray exported(const char* format, const char* suffix)
{
    return ScanFiles::exportedTetrahedron(format, suffix);
}

// Every mesh and every bare cloud of these tests is a closed surface around a known point.
struct ReadCase
{
    // Becomes part of the test's name through the generator at the instantiation, so it has to be
    // unique in the table and made of letters and digits.
    const char* name;
    // The name the content is stored under. Its suffix matters, since a reader may use it where
    // the bytes fit several formats.
    const char* fileName;
    QByteArray content;
    // The exact number expected: the points of a cloud, or meshSurfels for a mesh.
    int surfels;
    // The first surfel as the file gives it, when it does.
    bool exact;
    // Looked at only when exact is set: true compares with the colours of squareRows, false
    // expects the default grey.
    bool colours;
    // The centre of the closed surface that bare points and meshes sample.
    Vector3D centre;
};

// A sphere of 400 points with radius 2.75. readCases repeats its centre as sphereCentre, and the
// two have to stay equal or the outward test measures from the wrong point.
std::vector<ShapePoint> smallSphere()
{
    return sampleSphere(400, 2.75f, Vector3D(-40.5f, 12.25f, 300.0f));
}

// The same sphere as rows for a PLY file. Widening the floats to double loses nothing, so the
// double variant of the file carries the very same positions.
QVector<QVector<double>> sphereRows()
{
    QVector<QVector<double>> rows;
    for (const ShapePoint& point : smallSphere())
    {
        rows.append({point.position.x, point.position.y, point.position.z});
    }
    return rows;
}

// Where a case's closed surface has its centre at the samples' centre.
const Vector3D ownCentre(NAN, NAN, NAN);

// GoogleTest calls this while it registers the parameterised tests, before the SetUp of any of
// them. The cases therefore hold finished bytes and cannot use the scene, the options set by the
// fixture or its folder.
std::vector<ReadCase> readCases()
{
    const Vector3D sphereCentre(-40.5f, 12.25f, 300.0f);
    const QByteArray stl = ScanFiles::binaryStl(ScanFiles::tetrahedron());
    // The text STL is put together by hand with facet normals of 0 0 0. They give no direction, so
    // normals that point outwards have to come from the corners.
    QByteArray asciiStl = "solid tetra\n";
    for (const QVector<float>& t : ScanFiles::tetrahedron())
    {
        asciiStl += "facet normal 0 0 0\nouter loop\n";
        // A triangle is nine floats, corner after corner: v = 1 takes t[3], t[4] and t[5].
        for (int v = 0; v < 3; ++v)
        {
            asciiStl += "vertex " + QByteArray::number(t[3 * v]) + ' ' +
                        QByteArray::number(t[3 * v + 1]) + ' ' + QByteArray::number(t[3 * v + 2]) +
                        '\n';
        }
        asciiStl += "endloop\nendfacet\n";
    }
    asciiStl += "endsolid tetra\n";
    // The exact cases leave the centre at its default because they compare with squareRows
    // instead. The others need a point inside the surface, or ownCentre where the format moves or
    // turns the mesh. The glTF case embeds its buffer as base64, so it needs no second file.
    return {
        {"PlyTextWithNormalsAndColours",
         "square.ply",
         ScanFiles::ply("ascii", fullProperties, squareRows),
         4,
         true,
         true,
         {}},
        {"PlyLittleEndianWithNormalsAndColours",
         "square.ply",
         ScanFiles::ply("binary_little_endian", fullProperties, squareRows),
         4,
         true,
         true,
         {}},
        {"PlyBigEndianWithFractionColours",
         "square.ply",
         ScanFiles::ply("binary_big_endian", withFloatColourProperties(),
                        withFloatColours(squareRows)),
         4,
         true,
         true,
         {}},
        {"PlyTextWithoutNormals", "sphere.ply",
         ScanFiles::ply("ascii", positionProperties, sphereRows()), 400, false, false,
         sphereCentre},
        {"PlyBinaryWithoutNormals", "sphere.ply",
         ScanFiles::ply("binary_little_endian", {{"x", "double"}, {"y", "double"}, {"z", "double"}},
                        sphereRows()),
         400, false, false, sphereCentre},
        {"PcdWithNormals", "square.pcd", squarePcd(), 4, true, false, {}},
        {"XyzWithNormals", "square.xyz", squareXyz(true), 4, true, false, {}},
        {"XyzWithoutNormals", "sphere.xyz", xyzText(smallSphere()), 400, false, false,
         sphereCentre},
        {"PlyMesh", "tetrahedron.ply", ScanFiles::tetrahedronPly(), meshSurfels, false, false,
         Vector3D(3, 4, 5)},
        {"OffMesh", "cube.off", ScanFiles::cubeOff(), meshSurfels, false, false,
         Vector3D(10, -20, 5)},
        {"ObjMesh", "cube.obj", ScanFiles::cubeObj(), meshSurfels, false, false,
         Vector3D(10, -20, 5)},
        {"StlBinaryMesh", "tetrahedron.stl", stl, meshSurfels, false, false, Vector3D(3, 4, 5)},
        {"StlTextMesh", "tetrahedron.stl", asciiStl, meshSurfels, false, false, Vector3D(3, 4, 5)},
        {"GltfMesh", "tetrahedron.gltf",
         ScanFiles::tetrahedronGltf("data:application/octet-stream;base64," +
                                    ScanFiles::tetrahedronGltfBuffer().toBase64()),
         meshSurfels, false, false, Vector3D(3, 4, 5)},
        {"GlbMesh", "tetrahedron.glb", exported("glb2", "glb"), meshSurfels, false, false,
         Vector3D(3, 4, 5)},
        {"ColladaMesh", "tetrahedron.dae", exported("collada", "dae"), meshSurfels, false, false,
         Vector3D(3, 4, 5)},
        {"FbxMesh", "tetrahedron.fbx", exported("fbxa", "fbx"), meshSurfels, false, false,
         Vector3D(3, 4, 5)},
        // 3DS keeps the mesh without its node's move, DXF turns it to stand z up: the centre is
        // the samples' own.
        {"ThreeDsMesh", "tetrahedron.3ds", exported("3ds", "3ds"), meshSurfels, false, false,
         ownCentre},
        {"DxfMesh", "tetrahedron.dxf", ScanFiles::tetrahedronDxf(), meshSurfels, false, false,
         ownCentre},
    };
}

// The base of all tests here. GoogleTest makes a new fixture for each test, so the codec starts
// afresh, but the density in ScanOptions is static and has to be set and restored by hand.
class ScanCodecTest : public SceneFileTest
{
protected:
    void SetUp() override
    {
        SceneFileTest::SetUp();
        // A known density makes the mesh counts predictable and keeps the reads short.
        ScanOptions::setMeshSurfels(meshSurfels);
    }
    void TearDown() override
    {
        // Without this the small density would stay in force for whatever test of the same process
        // runs next.
        ScanOptions::setMeshSurfels(ScanOptions::defaultMeshSurfels);
        SceneFileTest::TearDown();
    }

    // The scene a user had: one object of two surfels.
    Object* addMine()
    {
        // The pointer is handed to the scene and also returned, so that a test can check that this
        // very object is still the active one after a refused read.
        Object* mine = new Object(QStringLiteral("mine"));
        mine->getSurfelCollection()->addSurfel(false);
        mine->getSurfelCollection()->addSurfel(false);
        scene->addObject(mine, true, false);
        return mine;
    }

    // Reads with add set to false, so the file replaces the scene's content. Null stands both for
    // a refused file and for a read that left no active object. The result points into the scene's
    // active object: use it before the next read or reset.
    SurfelCollection* readBack(const QString& file)
    {
        if (!codec.readFromFile(file, false) || scene->getActiveObject() == nullptr)
        {
            return nullptr;
        }
        return scene->getActiveObject()->getSurfelCollection();
    }

    ScanCodec codec;
};

// Combines the fixture with a table row. The second base supplies GetParam and nothing else.
class ScanReadTest : public ScanCodecTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ScanReadTest, ReadsEveryPointAsASurfel)
{
    const ReadCase& c = GetParam();
    writeBytes(path(c.fileName), c.content);
    // An object is put there first, so that a count of 1 after the read proves that the old
    // content was replaced and not added to.
    addMine();
    SurfelCollection* surfels = readBack(path(c.fileName));
    ASSERT_NE(surfels, nullptr) << StatusBar::getInstance()->getMessage().toStdString();
    EXPECT_EQ(scene->getNofObjects(), 1u);
    EXPECT_EQ(scene->getSurfelPropertyDescriptor(), Surfel1::PROPERTY_DESCRIPTOR);
    ASSERT_EQ(surfels->getNofSurfels(), static_cast<unsigned int>(c.surfels));

    Vector3D centre = c.centre;
    // NaN marks ownCentre: the mean of the samples takes its place. It lies inside the convex
    // solid, which is enough for the sign test below.
    if (std::isnan(centre.x))
    {
        centre = Vector3D();
        // The collection keeps the position of this walk itself, as getNextSurfel takes no
        // argument. Two walks over one collection must therefore follow each other and not be
        // nested.
        for (SurfelInterface* s = surfels->getFirstSurfel(); s != nullptr;
             s = surfels->getNextSurfel())
        {
            // Dividing each position before adding gives the mean directly and keeps the running
            // sum near the size of the coordinates.
            centre += s->getPosition() / static_cast<float>(c.surfels);
        }
    }
    // Counts along with the walk, so that surfel i meets row i. This holds as long as the reader
    // keeps the order of the file.
    int i = 0;
    for (SurfelInterface* s = surfels->getFirstSurfel(); s != nullptr;
         s = surfels->getNextSurfel(), ++i)
    {
        // Asserts rather than expects, so a wrong mesh stops at its first bad surfel instead of
        // reporting up to 3000 of them.
        ASSERT_GT(s->getRadius(), 0.0f);
        ASSERT_NEAR(s->getNormal().getLength(), 1.0f, 1e-4f);
        if (c.exact)
        {
            const QVector<double>& row = squareRows[i];
            EXPECT_EQ(s->getPosition(),
                      Vector3D(static_cast<float>(row[0]), static_cast<float>(row[1]),
                               static_cast<float>(row[2])));
            EXPECT_EQ(s->getNormal(), Vector3D(0, 0, 1));
            // Four points are too few to tell a surface's spacing: they show as dots of a tenth
            // of their bounding box (its diagonal is the square's, 1 a side).
            EXPECT_FLOAT_EQ(s->getRadius(), 0.1f * std::sqrt(2.0f));
            // Without colours a surfel gets the opaque grey of a new surfel.
            const QRgb expected = c.colours
                                      ? qRgb(static_cast<int>(row[6]), static_cast<int>(row[7]),
                                             static_cast<int>(row[8]))
                                      : qRgb(204, 204, 204);
            EXPECT_EQ(s->getDiffuseColor(), expected) << i;
        }
        else
        {
            // Bare points and meshes: every normal points out of the closed surface.
            const Vector3D out = s->getPosition() - centre;
            // For a convex solid, the line from an inner point to the surface makes an angle below
            // 90 degrees with the outward normal, so a positive dot product is the whole test. It
            // checks the side, not the exact direction.
            ASSERT_GT(Vector3D::dotProduct(out, s->getNormal()), 0.0f)
                << "surfel " << i << " at " << s->getPosition().x << ", " << s->getPosition().y
                << ", " << s->getPosition().z;
        }
    }
    EXPECT_EQ(StatusBar::getInstance()->getProgress(), 100);
}

// The generator puts the case's name in place of a running number, so a failure shows which file
// was read.
INSTANTIATE_TEST_SUITE_P(SmallFiles, ScanReadTest, ::testing::ValuesIn(readCases()),
                         [](const ::testing::TestParamInfo<ReadCase>& info)
                         { return std::string(info.param.name); });

// Writes three surfels with unlike values, clears the scene, reads the file and compares attribute
// by attribute. Then a second library reads the same file, to show that the extra properties do
// not get in the way of ordinary ones.
TEST_F(ScanCodecTest, PlyRoundTripKeepsEveryAttribute)
{
    Object* object = new Object(QStringLiteral("painted"));
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    // Columns: 0 to 2 position, 3 to 5 unit normal, 6 radius, then the ambient, diffuse and
    // specular coefficients, and shininess last. The values reach from 3.1e-7 to -2.25e6 and
    // include a negative and a fractional shininess, so a writer that rounds or clamps is noticed.
    const float values[3][11] = {
        {1.5f, -2.25e6f, 3.1e-7f, 0.6f, 0.0f, -0.8f, 0.75f, 0.1f, 0.2f, 0.3f, 12.7f},
        {-7, 8, 9, 0.0f, 1.0f, 0.0f, 1e-3f, 1.0f, 0.0f, 0.5f, -3.9f},
        {0, 0, 0, -0.48f, 0.64f, 0.6f, 250.0f, 0.5f, 0.75f, 0.25f, 300}};
    // The alphas 0x11, 0xff and 0x80 differ on purpose: a file that stored just red, green and
    // blue would fail here.
    const QRgb diffuse[3] = {0x11223344u, 0xff000000u, 0x80abcdefu};
    const QRgb specular[3] = {0xff556677u, 0xffffffffu, 0xff010203u};
    for (int i = 0; i < 3; ++i)
    {
        const float* v = values[i];
        // The two empty vectors and the 0 after the specular colour are not compared after
        // reading; the other arguments are.
        collection->addSurfel(Vector3D(v[0], v[1], v[2]), Vector3D(v[3], v[4], v[5]), Vector3D(),
                              Vector3D(), v[6], diffuse[i], specular[i], 0, v[7], v[8], v[9], v[10],
                              {0.25f * static_cast<float>(i), -1.5f}, false);
    }
    scene->addObject(object, true, false);
    const QString file = path("painted.ply");
    ASSERT_TRUE(codec.writeToFile(file, false));

    // Removes the written object, so what is compared later can come only from the file. The
    // fixture's pointer refers to the destroyed scene and has to be renewed at once.
    Scene::destroyInstance();
    scene = Scene::getInstance();
    SurfelCollection* read = readBack(file);
    ASSERT_NE(read, nullptr) << StatusBar::getInstance()->getMessage().toStdString();
    ASSERT_EQ(read->getNofSurfels(), 3u);
    int i = 0;
    for (SurfelInterface* s = read->getFirstSurfel(); s != nullptr; s = read->getNextSurfel(), ++i)
    {
        const float* v = values[i];
        // No tolerance here or in the lines below: the file has to carry enough digits or the
        // bytes themselves.
        EXPECT_EQ(s->getPosition(), Vector3D(v[0], v[1], v[2]));
        EXPECT_EQ(s->getNormal(), Vector3D(v[3], v[4], v[5]));
        EXPECT_EQ(s->getRadius(), v[6]);
        EXPECT_EQ(s->getDiffuseColor(), diffuse[i]);
        EXPECT_EQ(s->getSpecularColor(), specular[i]);
        EXPECT_EQ(s->getAmbientCoefficient(), v[7]);
        EXPECT_EQ(s->getDiffuseCoefficient(), v[8]);
        EXPECT_EQ(s->getSpecularCoefficient(), v[9]);
        EXPECT_EQ(s->getShininess(), v[10]);
        // Follows the formula used when adding: 0, 0.25 and 0.5 for the three surfels.
        EXPECT_EQ(s->getTextureCoordinate().u, 0.25f * static_cast<float>(i));
        EXPECT_EQ(s->getTextureCoordinate().v, -1.5f);
    }
    EXPECT_EQ(scene->getActiveObject()->getName(), QStringLiteral("painted"));

    // Other tools read it as an ordinary cloud with normals and colours.
    open3d::geometry::PointCloud cloud;
    // The library takes a byte string for the path, so the name goes through Qt's encoding for
    // file names.
    ASSERT_TRUE(open3d::io::ReadPointCloud(QFile::encodeName(file).toStdString(), cloud));
    ASSERT_EQ(cloud.points_.size(), 3u);
    ASSERT_EQ(cloud.normals_.size(), 3u);
    ASSERT_EQ(cloud.colors_.size(), 3u);
    EXPECT_FLOAT_EQ(static_cast<float>(cloud.points_[1].x()), -7.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(cloud.normals_[1].y()), 1.0f);
    // Red of 0x11223344 is 0x22, that is 34, and the library holds colours as fractions: 34 / 255
    // is about 0.1333.
    EXPECT_NEAR(cloud.colors_[0].x(), 0x22 / 255.0, 1e-9);
    EXPECT_TRUE(readBytes(file).contains("property float radius\n"));
}

// Writes a small object, then tries to write a large one over it under a file size limit. The old
// bytes have to survive, which rules out truncating the target before the new content is complete.
TEST_F(ScanCodecTest, AFailedWriteLeavesThePreviousFileIntact)
{
    const auto addObject = [this](int surfels)
    {
        Object* object = new Object(QStringLiteral("o"));
        object->getSurfelCollection()->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
        for (int i = 0; i < surfels; ++i)
        {
            object->getSurfelCollection()->addSurfel(false);
        }
        scene->addObject(object, true, false);
    };
    addObject(2);
    for (const char* name : {"kept.ply", "kept.xyz"})
    {
        const QString file = path(name);
        ASSERT_TRUE(codec.writeToFile(file, false));
        // The bytes of the successful write, which both failing writes below are compared with.
        const QByteArray before = readBytes(file);
        // A file size limit makes the write of a larger object fail half-way, in a large block
        // or already in the first bytes; the message gives the system's reason.
        addObject(20000);
        // 64 KiB lets the write begin and fail later: 20,000 XYZ lines of at least six bytes come
        // to 120,000, well over 65,536. Ten bytes are too few even for the start.
        for (const rlim_t limit : {rlim_t(64 * 1024), rlim_t(10)})
        {
            // Declared outside the inner block, so that the limit object is gone before the checks
            // run and their own output is not subject to it.
            bool written = false;
            {
                const FileSizeLimit full(limit);
                written = codec.writeToFile(file, false);
            }
            EXPECT_FALSE(written) << name << limit;
            EXPECT_EQ(readBytes(file), before) << name << limit;
            const QString message = StatusBar::getInstance()->getMessage();
            // The message has to end with the file name and the system's text for EFBIG. An error
            // noticed late and reported with another errno would fail here.
            EXPECT_TRUE(message.endsWith(QLatin1String(name) + ": " +
                                         QString::fromLocal8Bit(std::strerror(EFBIG))))
                << message.toStdString();
        }
        // Goes back to a small object, so that the next name also starts with a small file that a
        // larger one then fails to replace.
        addObject(2);
    }
    // Exactly the two targets may be left: a temporary file that a failed write forgot would show
    // up in this list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.ply", "kept.xyz"}));
}

// Closed surfaces sampled without normals, shuffled and off the origin.
TEST_F(ScanCodecTest, EstimatedNormalsPointOutOfClosedSurfaces)
{
    const struct
    {
        const char* name;
        std::vector<ShapePoint> points;
        // The expected distance between neighbours. For the sphere it is the root of the area per
        // point: 17,671 / 6000 is 2.95, its root 1.72. For the torus it is the outer circumference
        // over its steps, 408.4 / 160 = 2.55, where the points lie farthest apart.
        float spacing;
    } shapes[] = {
        {"sphere", sampleSphere(6000, 37.5f, Vector3D(1234.5f, -678.0f, 90.25f)),
         std::sqrt(4.0f * 3.14159265f * 37.5f * 37.5f / 6000.0f)},
        {"torus", sampleTorus(160, 48, 50.0f, 15.0f, Vector3D(-300.0f, 500.0f, 20.0f)),
         2.0f * 3.14159265f * 65.0f / 160.0f},
    };
    for (const auto& shape : shapes)
    {
        const QString file = path(QStringLiteral("%1.xyz").arg(shape.name));
        writeBytes(file, xyzText(shape.points));
        SurfelCollection* surfels = readBack(file);
        ASSERT_NE(surfels, nullptr) << shape.name;
        ASSERT_EQ(surfels->getNofSurfels(), shape.points.size());
        std::size_t i = 0;
        int inward = 0;
        for (SurfelInterface* s = surfels->getFirstSurfel(); s != nullptr;
             s = surfels->getNextSurfel(), ++i)
        {
            // Each sample brings its own inner point. One centre would not do for the torus, where
            // the normals near the hole rightly point towards the middle.
            const Vector3D out = shape.points[i].position - shape.points[i].inside;
            ASSERT_EQ(s->getPosition(), shape.points[i].position);
            // A normal at a right angle to the outward direction counts as wrong too. Counting
            // instead of asserting shows how many have turned over.
            inward += Vector3D::dotProduct(out, s->getNormal()) <= 0.0f ? 1 : 0;
            // Radii follow the spacing, large enough to close the surface.
            ASSERT_GT(s->getRadius(), 0.7f * shape.spacing) << shape.name;
            // With the lower bound this allows the sphere radii from 1.20 to 5.15: wide enough for
            // uneven neighbourhoods, narrow enough to catch a radius taken from the wrong scale.
            ASSERT_LT(s->getRadius(), 3.0f * shape.spacing) << shape.name;
        }
        EXPECT_EQ(inward, 0) << shape.name;
    }
}

TEST_F(ScanCodecTest, InvalidCoordinatesAreDroppedAndCounted)
{
    QByteArray text = squareXyz(false);
    // Three lines that parse as numbers but give no usable position. They are reported as dropped
    // points, unlike lines of words, which are reported as skipped.
    text += "nan 1 2\n1 inf 2\n-inf 0 0\n";
    writeBytes(path("holes.xyz"), text);
    SurfelCollection* surfels = readBack(path("holes.xyz"));
    ASSERT_NE(surfels, nullptr);
    EXPECT_EQ(surfels->getNofSurfels(), 4u);
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("dropped 3 points"))
        << StatusBar::getInstance()->getMessage().toStdString();
}

// A file that has to be refused, with a piece of the reason the user should see.
struct BadCase
{
    const char* name;
    const char* fileName;
    QByteArray content;
    // Searched for as a part of the status message, so the wording around it may change but this
    // piece may not.
    const char* message;
};

std::vector<BadCase> badCases()
{
    // Announces 5,000,000 points of three 4-byte values, that is 60,000,000 bytes, while the cases
    // below add no more than a few bytes of data.
    const QByteArray pcdHeader = "VERSION 0.7\nFIELDS x y z\nSIZE 4 4 4\nTYPE F F F\n"
                                 "COUNT 1 1 1\nWIDTH 5000000\nHEIGHT 1\nPOINTS 5000000\n";
    QByteArray compressed = pcdHeader + "DATA binary_compressed\n";
    // The length is given because the literal contains NUL bytes: without it the array would end
    // after its first byte.
    compressed += QByteArray("\x08\x00\x00\x00\x00\x87\x93\x03", 8) + QByteArray(8, '\0');
    // The last argument of ply and of binaryStl sets the count that the header announces, apart
    // from the rows really written. In PlyTextWithWords it goes with empty rows, and the two
    // lines, one with a word in it, are appended by hand.
    return {
        {"PlyAnnouncingMoreVertices", "big.ply",
         ScanFiles::ply("binary_little_endian", positionProperties, positionsOf(squareRows),
                        4000000000ll),
         "counts beyond the file size"},
        {"PlyTextAnnouncingMoreVertices", "big.ply",
         ScanFiles::ply("ascii", positionProperties, positionsOf(squareRows), 1000000),
         "counts beyond the file size"},
        {"PlyTextWithWords", "words.ply",
         ScanFiles::ply("ascii", positionProperties, {}, 2) + "1 2 3\n4 five 6\n",
         "does not parse"},
        {"PlyWithoutHeader", "plain.ply", "hello world\n", "no PLY header"},
        {"PcdAnnouncingMorePoints", "big.pcd", pcdHeader + "DATA binary\n" + QByteArray(12, '\0'),
         "announces more points"},
        {"PcdCompressedAnnouncingMorePoints", "big.pcd", compressed, "announces more points"},
        {"OffAnnouncingMoreVertices", "big.off", "OFF\n100000000 1 0\n0 0 0\n3 0 0 0\n",
         "announces more points"},
        {"StlAnnouncingMoreTriangles", "big.stl",
         ScanFiles::binaryStl(ScanFiles::tetrahedron(), 90000000), "does not match"},
        // The fuzzer found that the library reads a huge count from this PCD header, where a
        // NUL cuts its WIDTH line short.
        {"PcdThatMadeTheLibraryAllocate", "cut.pcd",
         QByteArray::fromHex("56455253494f0100003f330a4649454c445320782079207a0a53495a45203420"
                             "3420340a545950452046204620460aff43054f554e542031203124310a574944"
                             "544800000000000000012035312032203320340a662031203220350a66203220"
                             "3320350a6f726d616c2030203020310a6f75746572206c6f6f700a7665727465"
                             "78203020302030740a656e64736f6c696420740a48454947485420310a504f49"
                             "4e7a5320340a44415441412061736369690a2031322033343635200a200a3720"
                             "382031300a322091919191919191919191919191919191919191919191919191"
                             "91919191919191919191919191ff43054f554e542031203124310a5749445448"
                             "20350a48454947485420310a504f494e7a5320340a444154412061736369690a"
                             "203132203320919191919191919191919191919191919191919191917202f032"
                             "567f000091919191919191919191919191919191919191919191919191919191"
                             "91919191919191919191919191919191919191cb919191919191919191919191"
                             "9191919191919191919191919191919191919191919191919191919191919133"
                             "20310a"),
         "not text"},
        // The fuzzer found that the library's OBJ reader crashes on this file.
        {"ObjThatCrashedTheLibrary", "broken.obj",
         QByteArray::fromHex("766e203d3d3d3d3d3d3d3d3d3d3d3d3d753d3d3d00000006006030ff34200376"
                             "20310affffff0076200a6620317620310affffff00762030203020310a662031"
                             "2832203320340a662031203220323220332235310a"),
         "holds no points"},
        // The fuzzer found that the library's OFF reader crashes on this file.
        {"OffThatCrashedTheLibrary", "shifted.off",
         "OFF\n4 4 6\n0 4 6\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1\n3 0 1 3\n3 0 3 2\n3 1  1 \n",
         "face 1 does not parse"},
        // The fuzzer found that the library's general importer leaks on this text STL.
        {"StlThatLeakedInTheLibrary", "leak.stl",
         QByteArray::fromHex("736f6c696420740a6661636574206e6f726d616c2030203020310a6f757465685d"
                             "0b004060000072206c6f6f2a080000727465782030203020300a766572746578"
                             "2032203020300a7665727465782030203120300a656e646c6f6f685d0b004060"
                             "000065740a656e64736f6c696420740a"),
         "does not parse"},
        // The fuzzer found that the library's PCD reader writes through a null pointer when a
        // file has two of the three normal fields.
        {"PcdWithPartOfANormal", "part.pcd",
         ScanFiles::open3dPcd(false).replace("normal_z", "normal=z"), "only part of a normal"},
        {"PcdWithoutZ", "flat.pcd",
         ScanFiles::open3dPcd(true).replace("FIELDS x y z", "FIELDS x y w"), "no x, y and z"},
        {"XyzOfWordsOnly", "words.xyz", "x y z\nno points here\n",
         "it holds no points (skipped 2 lines that are not points)"},
        {"PlyWithoutPosition", "colours.ply",
         ScanFiles::ply("ascii", {{"a", "float"}, {"b", "float"}}, {{1, 2}, {3, 4}}),
         "the vertices have no x, y and z properties"},
        {"PlyWithOnlyX", "line.ply", ScanFiles::ply("ascii", {{"x", "float"}}, {{1}, {3}}),
         "the vertices have no y and z properties"},
        {"PlyWithoutZ", "flat.ply",
         ScanFiles::ply("ascii", {{"x", "float"}, {"y", "float"}}, {{1, 2}, {3, 4}}),
         "the vertices have no z property"},
        {"GltfCutShort", "cut.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [",
         "it does not read as a GLTF file"},
        {"GlbCutShort", "cut.glb", exported("glb2", "glb").left(100), "bytes in a file of 100"},
        {"GlbOfWords", "words.glb", "hello world\n", "it does not read as a GLB file"},
        {"FbxCutShort", "cut.fbx", exported("fbxa", "fbx").left(300), "the mesh does not parse"},
        {"XyzOnlyInvalid", "nan.xyz", "nan 0 0\n0 inf 0\n", "no point has valid coordinates"},
        {"Empty", "empty.ply", "", "empty"},
        {"UnknownFormat", "picture.png", QByteArray("\x89PNG\r\n\x1a\n", 8), "not known"},
    };
}

// The same fixture with the table of refused files. It is a class of its own because a
// parameterised suite has one type of parameter.
class ScanBadFileTest : public ScanCodecTest, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(ScanBadFileTest, FailsWithAMessageAndChangesNothing)
{
    const BadCase& c = GetParam();
    writeBytes(path(c.fileName), c.content);
    // Both ways of opening have to leave the scene alone. Replacing is the harder one: the old
    // content may go only after the new file has been read in full.
    for (bool add : {false, true})
    {
        // The scene holds just this object when the read starts, which the counts of 1 object and
        // 2 surfels below depend on.
        Object* mine = addMine();
        EXPECT_FALSE(codec.readFromFile(path(c.fileName), add));
        EXPECT_EQ(scene->getNofObjects(), 1u);
        EXPECT_EQ(scene->getActiveObject(), mine);
        EXPECT_EQ(scene->getNofSurfels(), 2u);
        const QString message = StatusBar::getInstance()->getMessage();
        EXPECT_TRUE(message.contains(c.fileName)) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << message.toStdString();
        // Empties the scene, so that the second round does not find two objects.
        scene->reset(true, false);
    }
}

INSTANTIATE_TEST_SUITE_P(BadFiles, ScanBadFileTest, ::testing::ValuesIn(badCases()),
                         [](const ::testing::TestParamInfo<BadCase>& info)
                         { return std::string(info.param.name); });

// The fuzzer found that the library's PLY mesh reader crashes on this file: a short vertex line
// shifts the face list. This plug-in reads PLY meshes itself and keeps every corner in range.
TEST_F(ScanCodecTest, ReadsThePlyMeshThatCrashedTheLibrary)
{
    writeBytes(
        path("shifted.ply"),
        QByteArray::fromHex("706c790a666f726d617420617363696920312e300a656c656d656e7420766572"
                            "74657820340a70726f706572747920666c6f617420780a70726f706572747920"
                            "666c6f617420790a70726f706572747920666c6f6174207a0a70726f70657274"
                            "79207563686172207265640a70726f706572747920756368617220677265656e"
                            "0a70726f706572747920756368617220626c75650a656c656d656e7420666163"
                            "6520310a70726f7065727479206c69737420756368617220696e742076657274"
                            "65785f696e64696365730a656e645f6865616465720a30203020302032353520"
                            "3020300a313030203020302032353520300a302031203020302030203235350a"
                            "30203020312039203920390a332030203120320a"));
    SurfelCollection* surfels = readBack(path("shifted.ply"));
    ASSERT_NE(surfels, nullptr) << StatusBar::getInstance()->getMessage().toStdString();
    // Read word by word, the face has no corners left: the four vertices are the points.
    EXPECT_EQ(surfels->getNofSurfels(), 4u);
}

// A small COLLADA file that declares far more values than it could hold would make the mesh
// library reserve gigabytes before it reads one: it is refused first.
TEST_F(ScanCodecTest, AColladaFileDeclaringMoreValuesThanItHoldsIsRefused)
{
    // The array holds nine numbers and declares 900,000,000. The claim can be checked against the
    // size of the text before anything is reserved.
    writeBytes(
        path("claims.dae"),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
        "<library_geometries><geometry id=\"g\"><mesh><source id=\"p\">\n"
        "<float_array id=\"a\" count=\"900000000\">0 0 0 1 0 0 0 1 0</float_array>\n"
        "</source></mesh></geometry></library_geometries></COLLADA>\n");
    // Null alone does not tell a refusal from an empty scene, so the message is checked for the
    // declared number as well.
    EXPECT_EQ(readBack(path("claims.dae")), nullptr);
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("declares 900000000 values"))
        << StatusBar::getInstance()->getMessage().toStdString();

    // A word in a list of indices, which the library reads as a count of milliards.
    writeBytes(
        path("word.dae"),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
        "<library_geometries><geometry id=\"g\"><mesh>\n"
        "<triangles count=\"1\"><p>0 1 ply 2</p></triangles>\n"
        "</mesh></geometry></library_geometries></COLLADA>\n");
    EXPECT_EQ(readBack(path("word.dae")), nullptr);
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("\"ply\", which is no number"))
        << StatusBar::getInstance()->getMessage().toStdString();
}

// A binary glTF header or chunk that declares more bytes than the file holds: the mesh library
// would reserve them all before reading.
TEST_F(ScanCodecTest, ABinaryGltfFileDeclaringMoreBytesThanItHoldsIsRefused)
{
    // Builds a binary glTF by hand with two lengths that can be chosen freely: that of the whole
    // file in the header and that of the first chunk. The rest stays the same, so a refusal can be
    // traced to the lengths.
    auto glb = [](quint32 length, quint32 chunkLength)
    {
        QByteArray bytes("glTF");
        auto add = [&bytes](quint32 value)
        {
            for (int i = 0; i < 4; ++i)
            {
                // Takes the lowest byte first, as glTF stores its numbers in little-endian order:
                // 2 becomes the bytes 2, 0, 0, 0 on whatever machine runs the test.
                bytes.append(char((value >> (8 * i)) & 0xff));
            }
        };
        add(2);
        add(length);
        add(chunkLength);
        bytes.append("JSON");
        bytes.append("{\"asset\":{\"version\":\"2.0\"}}");
        return bytes;
    };
    // 0x800003d4 has its top bit set and would turn negative in a signed 32-bit number, while
    // 0x7fffffff is the largest positive one. A check has to hold for both.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"chunk.glb", glb(48, 0x800003d4u)},
        {"header.glb", glb(0x7fffffffu, 28)},
        // Content decides: the same file without a suffix.
        {"nosuffix", glb(48, 0x800003d4u)},
    };
    for (const auto& c : cases)
    {
        writeBytes(path(c.name), c.bytes);
        EXPECT_EQ(readBack(path(c.name)), nullptr) << c.name;
        EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("declares"))
            << c.name << ": " << StatusBar::getInstance()->getMessage().toStdString();
    }
}

TEST_F(ScanCodecTest, RecognisesTheFormatsByTheirFirstBytes)
{
    // Covers signatures, comment lines before the signature, and plain text that starts with
    // numbers. Words without numbers and an empty start have to be refused.
    const struct
    {
        QByteArray header;
        bool readable;
    } cases[] = {
        {"ply\nformat ascii 1.0\n", true},
        {"# .PCD v0.7 - Point Cloud Data\nVERSION 0.7\n", true},
        {"OFF\n8 6 12\n", true},
        {"# made by hand\nCOFF\n", true},
        {"solid cube\nfacet normal 0 0 1\n", true},
        {"# Blender\nmtllib cube.mtl\no Cube\n", true},
        {"v 1 2 3\nv 4 5 6\n", true},
        {"1.5 -2e3 4\n5 6 7\n", true},
        {"# x y z\n1 2 3 0 0 1\n", true},
        {"Tessaly Scene", false},
        {"SLF", false},
        {"hello world", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        // The probe gets a 64-byte buffer filled with zeros, so a short header ends in NULs. The
        // copy below has no check of its own, so a new case has to stay under 64 bytes.
        char header[64] = {};
        std::memcpy(header, c.header.constData(), static_cast<std::size_t>(c.header.size()));
        EXPECT_EQ(codec.isReadable(header), c.readable) << c.header.constData();
    }
}

TEST_F(ScanCodecTest, MeshDensityComesFromTheOptionsDialog)
{
    // SetUp has put 3000 there. Going back to the default makes it clear that the dialog starts
    // from the option's present value.
    ScanOptions::setMeshSurfels(ScanOptions::defaultMeshSurfels);
    {
        ScanOptionsDialog dialog(nullptr);
        QSpinBox* box = dialog.getMeshSurfelsBox();
        EXPECT_EQ(box->value(), ScanOptions::defaultMeshSurfels);
        box->setValue(2500);
        // A rejected dialog has to leave the option untouched although the box was changed.
        dialog.reject();
        EXPECT_EQ(ScanOptions::getMeshSurfels(), ScanOptions::defaultMeshSurfels);
        // Set again, so that the accepted value does not depend on what the rejection left in the
        // box.
        box->setValue(2500);
        dialog.accept();
        EXPECT_EQ(ScanOptions::getMeshSurfels(), 2500);
    }
    writeBytes(path("cube.off"), ScanFiles::cubeOff());
    SurfelCollection* surfels = readBack(path("cube.off"));
    ASSERT_NE(surfels, nullptr);
    // Shows that the reader takes the density at the time of the read, without being told of the
    // change.
    EXPECT_EQ(surfels->getNofSurfels(), 2500u);
}

// What a reader passes over is counted in its message: lines that are not points, points at the
// same place, faces with corners the file does not hold.
TEST_F(ScanCodecTest, TheMessageCountsWhatWasPassedOver)
{
    const QByteArray square = squareXyz(false);
    // Worked through: three copies of the square are 12 points, of which 4 stay and 8 are merged.
    // Comment lines are not counted, but a heading without a comment sign, two numbers and four
    // numbers are, hence 3. OBJ corners count from 1, OFF and PLY corners from 0, so corner 3 of
    // three vertices is already out of range in the PLY. Where no valid face is left, as in
    // unsound.obj, the vertices are taken as points.
    const struct
    {
        const char* fileName;
        QByteArray content;
        unsigned int surfels;
        const char* note;
    } cases[] = {
        {"one.xyz", square + "1.5 two 3\n", 4, "skipped 1 line that is not a point"},
        {"columns.xyz", "// x y z\nx y z\n" + square + "1 2\n1 2 3 4\n", 4,
         "skipped 3 lines that are not points"},
        {"twice.xyz", square + square + square, 4, "merged 8 duplicate points"},
        {"holes.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 9\nf 4 5 6\n", meshSurfels,
         "left out 2 faces with missing or invalid corners"},
        {"unsound.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 7\n", 3,
         "left out 1 face with missing or invalid corners"},
        {"holes.off", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 5\n", meshSurfels,
         "left out 1 face with missing or invalid corners"},
        {"holes.ply",
         "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
         "property float z\nelement face 2\nproperty list uchar int vertex_indices\n"
         "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 3\n",
         meshSurfels, "left out 1 face with missing or invalid corners"},
    };
    for (const auto& c : cases)
    {
        writeBytes(path(c.fileName), c.content);
        SurfelCollection* surfels = readBack(path(c.fileName));
        ASSERT_NE(surfels, nullptr) << c.fileName;
        EXPECT_EQ(surfels->getNofSurfels(), c.surfels) << c.fileName;
        // The report has to be this note and nothing more, while the status message may have other
        // text in front of it.
        EXPECT_EQ(codec.getReadReport(), QLatin1String(c.note)) << c.fileName;
        EXPECT_TRUE(StatusBar::getInstance()->getMessage().endsWith(QLatin1String(c.note)))
            << StatusBar::getInstance()->getMessage().toStdString();
    }
}

// Many points at one place used to make every neighbour search there slow.
TEST_F(ScanCodecTest, PointsAtOnePlaceBecomeOneSurfel)
{
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
    {
        text += "1234.5 -6.25 0.125\n";
    }
    // A second place one unit away, so that the merged points have a neighbour and the cloud has
    // an extent.
    text += "1235.5 -6.25 0.125\n";
    writeBytes(path("same.xyz"), text);
    SurfelCollection* surfels = readBack(path("same.xyz"));
    ASSERT_NE(surfels, nullptr);
    EXPECT_EQ(surfels->getNofSurfels(), 2u);
    // Of 20,000 equal points one stays, so 19,999 are merged. The number is built with the same
    // locale as the message, since its digit grouping differs between languages.
    EXPECT_EQ(codec.getReadReport(),
              QStringLiteral("merged %1 duplicate points").arg(QLocale().toString(19999)));
    for (SurfelInterface* s = surfels->getFirstSurfel(); s != nullptr; s = surfels->getNextSurfel())
    {
        // A tenth of the box, whose diagonal is 1. Half the way to the neighbour would be 0.5, so
        // the smaller bound decides.
        EXPECT_FLOAT_EQ(s->getRadius(), 0.1f);
    }
}

// A cloud of a few points, or of points on a line, tells no surface spacing: it shows as dots
// that reach half-way to their nearest neighbours at most and a tenth of the bounding box at
// most, facing the view a new file gets (+z); a single point keeps a splat of its own size.
TEST_F(ScanCodecTest, TinyAndThinCloudsGetSplatsOfTheirSpacing)
{
    QByteArray line;
    for (int i = 0; i < 50; ++i)
    {
        // Off the origin, along a slanted line, 0.02 apart.
        line += QByteArray::number(250.0 + 0.012 * i, 'g', 12) + ' ' +
                QByteArray::number(-40.0 + 0.016 * i, 'g', 12) + " 7\n";
    }
    const struct
    {
        const char* name;
        QByteArray content;
        unsigned int surfels;
        // The smaller of half the neighbour distance and a tenth of the box diagonal. two.xyz: 2
        // against 0.4. three.xyz: 0.0015 against a tenth of 0.005. close.xyz: 0.0015 against 0.1,
        // and the distant third point is expected to get the same small radius. line.xyz: 0.01
        // against 0.098.
        float radius;
    } cases[] = {
        {"one.xyz", "10 20 30\n", 1, 1.0f},
        {"two.xyz", "10 20 30\n14 20 30\n", 2, 0.4f},
        {"three.xyz", "0.5 0 0\n0.5 0.003 0\n0.504 0 0\n", 3, 0.0005f},
        {"close.xyz", "0 0 0\n0 0.003 0\n1 0 0\n", 3, 0.0015f},
        {"line.xyz", line, 50, 0.01f},
    };
    for (const auto& c : cases)
    {
        writeBytes(path(c.name), c.content);
        SurfelCollection* surfels = readBack(path(c.name));
        ASSERT_NE(surfels, nullptr) << c.name;
        ASSERT_EQ(surfels->getNofSurfels(), c.surfels) << c.name;
        for (SurfelInterface* s = surfels->getFirstSurfel(); s != nullptr;
             s = surfels->getNextSurfel())
        {
            // The tolerance grows with the radius, because the cases span from 0.0005 to 1 and an
            // absolute one would be too loose for the smallest.
            EXPECT_NEAR(s->getRadius(), c.radius, 1e-3f * c.radius) << c.name;
            EXPECT_NEAR(s->getNormal().getLength(), 1.0f, 1e-5f) << c.name;
            EXPECT_GT(s->getNormal().z, 0.0f) << c.name;
        }
    }
    // On the line the normals stand across it.
    for (SurfelInterface* s = scene->getActiveObject()->getSurfelCollection()->getFirstSurfel();
         s != nullptr; s = scene->getActiveObject()->getSurfelCollection()->getNextSurfel())
    {
        EXPECT_NEAR(Vector3D::dotProduct(s->getNormal(), Vector3D(0.6f, 0.8f, 0)), 0.0f, 1e-4f);
    }
}

// A scan whose noise exceeds its spacing: a sphere of 21,000 points, noise of 4% of its radius
// in every direction, shuffled and off the origin.
TEST_F(ScanCodecTest, NormalsOfANoisyClosedScanPointOutward)
{
    const Vector3D centre(-812.5f, 40.25f, 3.0f);
    const float radius = 12.5f;
    std::vector<ShapePoint> points = sampleSphere(21000, radius, centre);
    // A constant seed, so a failure can be repeated with the same sequence of random numbers.
    std::mt19937 random(4);
    // The standard deviation is 0.04 * 12.5 = 0.5. The spacing, the root of 1963.5 / 21,000, is
    // about 0.31, so neighbours are displaced by more than the distance between them.
    std::normal_distribution<float> noise(0.0f, 0.04f * radius);
    for (ShapePoint& point : points)
    {
        point.position += Vector3D(noise(random), noise(random), noise(random));
    }
    writeBytes(path("noisy.xyz"), xyzText(points));
    SurfelCollection* surfels = readBack(path("noisy.xyz"));
    ASSERT_NE(surfels, nullptr);
    ASSERT_EQ(surfels->getNofSurfels(), points.size());
    unsigned int outward = 0;
    for (SurfelInterface* s = surfels->getFirstSurfel(); s != nullptr; s = surfels->getNextSurfel())
    {
        // Measured from the true centre and not from the mean of the noisy points, so the noise
        // does not shift the yardstick.
        outward += Vector3D::dotProduct(s->getPosition() - centre, s->getNormal()) > 0.0f ? 1 : 0;
    }
    // Up to one in a hundred may point inwards, 210 of the 21,000: with this much noise a few
    // points have no clear side.
    EXPECT_GE(outward, 0.99 * points.size());
}

// A name ending in .xyz is written as XYZ text that reads back as it was; the names of formats
// that are only read are refused, and no file is made.
TEST_F(ScanCodecTest, WritesXyzTextToANameEndingInXyz)
{
    Object* object = new Object(QStringLiteral("kit"));
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    const float values[3][6] = {{1.5f, -2.25e6f, 3.1e-7f, 0.6f, 0.0f, -0.8f},
                                {-7.1f, 8, 9.3f, 0.0f, 1.0f, 0.0f},
                                {0.1f, 0.2f, 0.3f, -0.48f, 0.64f, 0.6f}};
    // All three are opaque, as an XYZ line carries red, green and blue but no alpha.
    const QRgb colours[3] = {0xff112233u, 0xff000000u, 0xffabcdefu};
    for (int i = 0; i < 3; ++i)
    {
        const float* v = values[i];
        collection->addSurfel(Vector3D(v[0], v[1], v[2]), Vector3D(v[3], v[4], v[5]), Vector3D(),
                              Vector3D(), 0.5f, colours[i], 0xffffffffu, 0, 0.2f, 0.7f, 0.3f, 16,
                              {0, 0}, false);
    }
    scene->addObject(object, true, false);
    XyzCodec xyzCodec;
    // Both codecs go through the common interface, and the casts give the list one element type.
    // The second one writes the object that was read back from the first one's file, so its values
    // have to have survived a full round already.
    for (FileFormatPluginInterface* writer : {static_cast<FileFormatPluginInterface*>(&codec),
                                              static_cast<FileFormatPluginInterface*>(&xyzCodec)})
    {
        const QString file = path("kit.xyz");
        ASSERT_TRUE(writer->writeToFile(file, false));
        const QByteArray first = readBytes(file).split('\n').first();
        // -0.8 appears as -0.800000012 because nine significant digits are enough to restore any
        // float exactly. The colour 0x112233 ends the line as 17 34 51.
        EXPECT_TRUE(first.startsWith("1.5 -2250000 ") && first.endsWith(" 0 -0.800000012 17 34 51"))
            << first.constData();
        // As in the PLY round trip, the scene is made anew, so that the values compared below come
        // from the file.
        Scene::destroyInstance();
        scene = Scene::getInstance();
        SurfelCollection* read = readBack(file);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->getNofSurfels(), 3u);
        int i = 0;
        for (SurfelInterface* s = read->getFirstSurfel(); s != nullptr;
             s = read->getNextSurfel(), ++i)
        {
            const float* v = values[i];
            EXPECT_EQ(s->getPosition(), Vector3D(v[0], v[1], v[2]));
            EXPECT_EQ(s->getNormal(), Vector3D(v[3], v[4], v[5]));
            EXPECT_EQ(s->getDiffuseColor(), colours[i]);
        }
        EXPECT_EQ(xyzCodec.getFileSuffix(), QStringLiteral("xyz"));
    }

    for (const char* name : {"kit.obj", "kit.stl", "kit.glb", "kit.pcd"})
    {
        EXPECT_FALSE(codec.writeToFile(path(name), false)) << name;
        // The name has to be refused before the file is opened for writing, or an empty file would
        // be left behind.
        EXPECT_FALSE(QFile::exists(path(name))) << name;
        EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("save as PLY or XYZ"))
            << StatusBar::getInstance()->getMessage().toStdString();
    }
}

// Saving asks nothing: the density of sampled meshes is a matter of reading.
TEST_F(ScanCodecTest, SavingAsksNothing)
{
    bool asked = false;
    // Runs as soon as events are processed. Should customize open a modal dialog, the dialog's own
    // event loop fires this timer, which closes it, so the test fails instead of waiting for a
    // user.
    QTimer::singleShot(0,
                       [&asked]()
                       {
                           if (QWidget* modal = QApplication::activeModalWidget())
                           {
                               asked = true;
                               modal->close();
                           }
                       });
    codec.customize(nullptr);
    // Without a dialog the timer is still pending and runs here, while the variable it refers to
    // still exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
}

// Opening a mesh asks how densely to sample it; points open without a question, and a cancel
// leaves the density as it was and the file unread.
TEST_F(ScanCodecTest, AMeshAsksForItsDensityBeforeItIsReadAndPointsOpenWithoutAQuestion)
{
    struct Case
    {
        const char* fileName;
        QByteArray content;
        // Whether the question has to come. It follows from faces in the content: points.ply
        // declares a face element but with a count of 0, so it opens as points.
        bool mesh;
    };
    const Case cases[] = {
        {"points.xyz", "0 0 0\n1 0 0\n0 1 0\n", false},
        {"points.ply",
         "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
         "property float z\nelement face 0\nproperty list uchar int vertex_indices\n"
         "end_header\n0 0 0\n1 0 0\n0 1 0\n",
         false},
        {"tetrahedron.ply", ScanFiles::tetrahedronPly(), true},
        {"cube.off", ScanFiles::cubeOff(), true},
        {"cube.obj", ScanFiles::cubeObj(), true},
        // The content decides: an OFF mesh named as points is still sampled.
        {"cube.xyz", ScanFiles::cubeOff(), true},
    };
    for (const Case& c : cases)
    {
        // Starts each file from the default, so that 3000 afterwards can only have come from the
        // dialog's answer, and an unchanged value shows that points left the option alone.
        ScanOptions::setMeshSurfels(ScanOptions::defaultMeshSurfels);
        writeBytes(path(c.fileName), c.content);
        {
            // The answer is registered before the call that opens the dialog, since that call does
            // not return until the dialog is closed.
            ModalDialogs dialogs;
            QString said;
            if (c.mesh)
            {
                dialogs.answer<ScanOptionsDialog>(
                    [&said](ScanOptionsDialog* dialog)
                    {
                        // The label is copied while the dialog exists and is checked after it has
                        // closed.
                        said = dialog->findChild<QLabel*>("meshName")->text();
                        dialog->getMeshSurfelsBox()->setValue(3000);
                        dialog->accept();
                    });
            }
            EXPECT_TRUE(codec.askReadOptions(nullptr, path(c.fileName))) << c.fileName;
            EXPECT_EQ(ScanOptions::getMeshSurfels(),
                      c.mesh ? 3000 : ScanOptions::defaultMeshSurfels)
                << c.fileName;
            if (c.mesh)
            {
                EXPECT_TRUE(said.startsWith(QString::fromLatin1(c.fileName))) << c.fileName;
            }
        }
        if (c.mesh)
        {
            ModalDialogs dialogs;
            dialogs.answer<ScanOptionsDialog>(
                [](ScanOptionsDialog* dialog)
                {
                    // A value is entered and then cancelled: the density has to stay at the 3000
                    // accepted just before, not go to 9000 or back to the default.
                    dialog->getMeshSurfelsBox()->setValue(9000);
                    dialog->reject();
                });
            EXPECT_FALSE(codec.askReadOptions(nullptr, path(c.fileName))) << c.fileName;
            EXPECT_EQ(ScanOptions::getMeshSurfels(), 3000) << c.fileName;
        }
    }
    ScanOptions::setMeshSurfels(ScanOptions::defaultMeshSurfels);
}

// A caller without a window sets the density of sampled meshes as an option.
TEST_F(ScanCodecTest, TheSampleCountIsAnOption)
{
    // Sets the same static density that the dialog sets, so the next read uses it and TearDown
    // restores it.
    EXPECT_TRUE(codec.setOption(QStringLiteral("samples"), 1500));
    writeBytes(path("cube.off"), ScanFiles::cubeOff());
    SurfelCollection* surfels = readBack(path("cube.off"));
    ASSERT_NE(surfels, nullptr);
    EXPECT_EQ(surfels->getNofSurfels(), 1500u);
    // One value below the accepted range, one just above its upper end, and text that is no
    // number. A refusal has to leave the 1500 set above in place, which the last line of the test
    // confirms.
    for (const QVariant& refused : {QVariant(10), QVariant(ScanOptions::largestMeshSurfels + 1),
                                    QVariant(QStringLiteral("many"))})
    {
        EXPECT_FALSE(codec.setOption(QStringLiteral("samples"), refused))
            << refused.toString().toStdString();
    }
    // An unknown name is refused even with a value that would suit the density.
    EXPECT_FALSE(codec.setOption(QStringLiteral("density"), 2000));
    EXPECT_EQ(ScanOptions::getMeshSurfels(), 1500);
}

// The colour of a mesh's material colours its surfels, as other programs would show it.
TEST_F(ScanCodecTest, ExchangedMeshesTakeTheirMaterialsColour)
{
    const struct
    {
        const char* format;
        const char* suffix;
    } formats[] = {{"collada", "dae"}, {"glb2", "glb"}, {"fbxa", "fbx"}, {"3ds", "3ds"}};
    for (const auto& f : formats)
    {
        const QString file = path(QStringLiteral("painted.") + QLatin1String(f.suffix));
        // Writes the tetrahedron in the given format with a painted material, straight to the file
        // that is read next.
        ASSERT_TRUE(ScanFiles::exportTetrahedron(f.format, file, qRgb(200, 40, 90))) << f.format;
        SurfelCollection* surfels = readBack(file);
        ASSERT_NE(surfels, nullptr)
            << f.format << ": " << StatusBar::getInstance()->getMessage().toStdString();
        ASSERT_EQ(surfels->getNofSurfels(), static_cast<unsigned int>(meshSurfels));
        // Compared without a tolerance: where a format stores colours as fractions, the way back
        // has to round to the same three bytes.
        EXPECT_EQ(surfels->getFirstSurfel()->getDiffuseColor(), qRgb(200, 40, 90)) << f.format;
    }
}

// A model's other files are read from its folder and below, never from elsewhere.
TEST_F(ScanCodecTest, AGltfModelReadsItsBufferOnlyFromItsOwnFolder)
{
    QDir(dir.path()).mkpath(QStringLiteral("model/buffers"));
    writeBytes(path("model/buffers/tetrahedron.bin"), ScanFiles::tetrahedronGltfBuffer());
    // The same valid buffer as the inner one, so the refusals below can be due only to where it
    // lies.
    writeBytes(path("outside.bin"), ScanFiles::tetrahedronGltfBuffer());
    writeBytes(path("model/inside.gltf"), ScanFiles::tetrahedronGltf("buffers/tetrahedron.bin"));
    writeBytes(path("model/outside.gltf"), ScanFiles::tetrahedronGltf("../outside.bin"));
    // An absolute path names the same file without any step upwards, so looking for ".." in the
    // name would not be enough.
    writeBytes(path("model/absolute.gltf"), ScanFiles::tetrahedronGltf(path("outside.bin")));

    SurfelCollection* surfels = readBack(path("model/inside.gltf"));
    ASSERT_NE(surfels, nullptr) << StatusBar::getInstance()->getMessage().toStdString();
    EXPECT_EQ(surfels->getNofSurfels(), static_cast<unsigned int>(meshSurfels));
    for (const char* name : {"model/outside.gltf", "model/absolute.gltf"})
    {
        // Read with add set to true, so that an object already there can show that a refused model
        // changes nothing.
        Object* mine = addMine();
        EXPECT_FALSE(codec.readFromFile(path(name), true)) << name;
        EXPECT_EQ(scene->getActiveObject(), mine);
        EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("does not parse"))
            << StatusBar::getInstance()->getMessage().toStdString();
        scene->reset(true, false);
    }
}

// The format is told from a window of the file's start, its size and its name: files whose
// first 64 bytes are comments, binary STL of any header, and the suffix where the bytes fit
// several formats.
TEST_F(ScanCodecTest, RecognisesFilesByAWindowOfTheirStartTheirSizeAndTheirName)
{
    // Forty lines of over 50 bytes, about 2,200 in all: far past the first 64 bytes, so the kind
    // of content shows only in a larger window.
    QByteArray comments;
    for (int i = 0; i < 40; ++i)
    {
        comments +=
            "# made by a scanner that writes a long header, line " + QByteArray::number(i) + "\n";
    }
    QByteArray longComments;
    // Grows until it fills the probe window, so that the data line added after it is cut off
    // before the probe sees it.
    while (longComments.size() < FileFormatPluginInterface::probeWindow)
    {
        longComments += comments;
    }
    const QByteArray open3dStl =
        ScanFiles::binaryStl(ScanFiles::tetrahedron()).replace(0, 14, "Created by Ope");
    // A binary STL has 84 bytes and 50 more for each triangle, 284 for four. One byte less no
    // longer agrees with the count, so cut.stl is refused in spite of its suffix.
    const struct
    {
        const char* fileName;
        QByteArray content;
        bool readable;
    } cases[] = {
        {"commented.obj", comments + "v 1 2 3\nv 4 5 6\nf 1 2 1\n", true},
        {"commented.xyz", comments + "1 2 3\n", true},
        {"commented", comments + "1 2 3\n", true},
        {"slashes.xyz", "// CloudCompare\n" + comments + "1,2,3\n", true},
        {"header.txt", "X Y Z\n1 2 3\n", true},
        {"binary.stl", open3dStl, true},
        {"binary", open3dStl, true},
        {"cut.stl", open3dStl.left(open3dStl.size() - 1), false},
        // Only comments in the window: the suffix decides, else nothing does.
        {"long.obj", longComments + "v 1 2 3\n", true},
        {"long.xyz", longComments + "1 2 3\n", true},
        {"long", longComments + "1 2 3\n", false},
        {"long.tly", longComments + "1 2 3\n", false},
        {"model.gltf", "{\n  \"asset\": {\"version\": \"2.0\"}}", true},
        {"model.glb", exported("glb2", "glb"), true},
        {"model.dae", exported("collada", "dae"), true},
        {"model.fbx", exported("fbx", "fbx"), true},
        {"text.fbx", exported("fbxa", "fbx"), true},
        {"model.3ds", exported("3ds", "3ds"), true},
        // 3MF is not read: the library aborts on a zip archive whose check sum is wrong.
        {"model.3mf", exported("3mf", "3mf"), false},
        {"drawing.dxf", ScanFiles::tetrahedronDxf(), true},
        {"archive.zip", QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x'), false},
        {"words.txt", "hello world\nno numbers\n", false},
    };
    for (const auto& c : cases)
    {
        // The codec gets the start of the file and the full size separately, just as a caller
        // would pass them for a file larger than the window.
        EXPECT_EQ(codec.isReadableFile(c.content.left(FileFormatPluginInterface::probeWindow),
                                       c.content.size(), QLatin1String(c.fileName)),
                  c.readable)
            << c.fileName;
    }
}
} // namespace

TEST_F(ScanCodecTest, ReadsOnAWorkerThreadAsInOneCallAndLeavesNoTraceWhenCancelled)
{
    // Without normals, so that the read also estimates and orients them on all cores.
    const QString file = path("sphere.xyz");
    writeBytes(file, xyzText(sampleSphere(20000, 3.5f, Vector3D(40.5f, -7.25f, 12.0f))));
    for (const bool add : {false, true})
    {
        SCOPED_TRACE(add);
        // Both modes start from the same small scene, so that the result of the first does not
        // become the starting point of the second.
        scene->reset(false, false);
        addMine();
        expectThreadedReadsLikeOneCall(codec, file, add);
    }
}

// Reads a file on a worker while this thread keeps running parallel loops. Both sides have to come
// out right: the loops fill their own values completely, and the read gives the same scene as one
// that ran alone.
TEST_F(ScanCodecTest, AReadOnAWorkerThreadAndParallelLoopsHereDoNotDisturbEachOther)
{
    const QString file = path("sphere.xyz");
    writeBytes(file, xyzText(sampleSphere(20000, 3.5f, Vector3D(40.5f, -7.25f, 12.0f))));
    ASSERT_TRUE(codec.readFromFile(file, false));
    // The reference, taken from a read in one call with nothing else running. It has to be taken
    // before the worker's result replaces the scene.
    const SceneContent alone = SceneContent::take();

    const FileReadControl control;
    // Written by the worker and looked at here only after the join, so it needs no lock.
    std::unique_ptr<FileReadResult> result;
    std::atomic<bool> done(false);
    // Noted before the worker starts, as the same call inside the worker would name the worker's
    // thread.
    QThread* here = QThread::currentThread();
    std::thread worker(
        [&]
        {
            result = codec.readFile(file, control);
            if (result != nullptr)
            {
                // Qt lets an object be moved to another thread only from the thread it belongs to,
                // so the worker has to hand the result over before it ends.
                result->moveToThread(here);
            }
            // Set even when the read gave nothing, since the loop below would otherwise not end.
            done.store(true);
        });
    // Meanwhile this thread runs loops of its own over all cores, as a frame does.
    int rounds = 0;
    bool right = true;
    // The second condition ensures at least one round, even if the read is finished before this
    // thread gets here.
    while (!done.load() || rounds == 0)
    {
        std::vector<std::size_t> values(50000, 0);
        // Each index writes its own element, so the cores share no data and the result does not
        // depend on how the range is split.
        parallelFor(
            values.size(), [&values](std::size_t i) { values[i] = i * i; },
            ScanProgress(QString(), 0, 1));
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            // Gathers the outcome over all rounds and reports it after the join: leaving the test
            // early would destroy a thread that is still running, which ends the program.
            right = right && values[i] == i * i;
        }
        ++rounds;
    }
    // Has to come before the result is used, and before the variables that the worker refers to go
    // out of scope.
    worker.join();
    EXPECT_TRUE(right);
    ASSERT_NE(result, nullptr);
    // The scene changes here and not in the worker. Ownership of the result passes to the codec,
    // and add is false, so the content of the reference read is replaced.
    ASSERT_TRUE(codec.applyRead(std::move(result), false));
    EXPECT_TRUE(SceneContent::take().hasSameValues(alone));
}
