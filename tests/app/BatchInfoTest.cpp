// --info as a script sees it: the format, the objects with their counts, classes, attributes and
// bounding boxes, and the camera of a scene, in text and in JSON alike.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cfloat>

#include "BatchFixture.h"
#include "ElSurfel.h"
#include "Surfel1.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

// The expected values come from this process, which builds the scene and writes it. The values
// compared with them come from the program, run as a separate process on the written file. Nothing
// but the file passes between the two, so a value lost in writing or reading shows up here.
class BatchInfoTest : public BatchTest
{
protected:
    // A scene of a placed stone and an active leaf, seen from a turned camera.
    void writeGarden(const QString& file)
    {
        // The objects are added in the order in which the boxes are computed and the JSON lists
        // them: index 0 is the stone, index 1 the leaf. The expectations in the calling test rely
        // on that order.
        Scene* scene = Scene::getInstance();
        Object* stone = makeObject(QStringLiteral("Stone"), 40, 1, Surfel1::PROPERTY_DESCRIPTOR);
        // A position that differs on each axis, together with a scale other than 1, shows whether
        // the reported box has both applied and no axes swapped.
        stone->setPosition(10, 20, 30, false);
        stone->setScale(2, 2, 2, false);
        scene->addObject(stone, false, false);
        scene->addObject(makeObject(QStringLiteral("Leaf ü"), 10, 2, Surfel1::PROPERTY_DESCRIPTOR),
                         true, false);
        // The scene takes the angle in radians, while --info reports degrees, so 30 goes through a
        // float conversion and comes back only nearly as 30.
        scene->setRotation(30.0f * 3.14159265f / 180.0f, 0, 1, 0, false);
        scene->setTranslation(1.5f, -2.0f, -600.0f, false);
        expectedBoxes.clear();
        // The boxes have to be computed before writeScene, which empties the scene and leaves no
        // objects to measure.
        for (Object* object = scene->getFirstObject(); object != nullptr;
             object = scene->getNextObject())
        {
            Box box;
            const Vector3D scale = object->getScale();
            const Vector3D position = object->getPosition();
            SurfelCollection* collection = object->getSurfelCollection();
            for (SurfelInterface* s = collection->getFirstSurfel(); s != nullptr;
                 s = collection->getNextSurfel())
            {
                const Vector3D p = s->getPosition();
                // Scale first, then position: a stone surfel at x = 5 lands at 5 * 2 + 10 = 20.
                // The camera's rotation and translation are left out, since the boxes are in the
                // scene's coordinates and not in the view's.
                box.add(Vector3D(p.x * scale.x + position.x, p.y * scale.y + position.y,
                                 p.z * scale.z + position.z));
            }
            expectedBoxes.push_back(box);
        }
        writeScene(file);
    }

    struct Box
    {
        // The box starts inside out, so the first point added becomes both corners. The upper
        // corner starts at -FLT_MAX because FLT_MIN is a tiny positive number and would hide
        // negative coordinates. A box without points stays inside out.
        Vector3D low{FLT_MAX, FLT_MAX, FLT_MAX};
        Vector3D high{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        void add(const Vector3D& p)
        {
            low = Vector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
    };

    static void expectVector(const QJsonValue& value, const Vector3D& expected)
    {
        // A missing value or one of another type turns into an empty array, so the size check
        // catches it before the elements are read. The assertion leaves only this helper; the
        // calling test goes on.
        const QJsonArray array = value.toArray();
        ASSERT_EQ(array.size(), 3);
        // The JSON number is a double. Narrowing it to float lets it be compared with the float
        // expectation within a few units in the last place.
        EXPECT_FLOAT_EQ(static_cast<float>(array[0].toDouble()), expected.x);
        EXPECT_FLOAT_EQ(static_cast<float>(array[1].toDouble()), expected.y);
        EXPECT_FLOAT_EQ(static_cast<float>(array[2].toDouble()), expected.z);
    }

    // How the text shows a point of the JSON document.
    static QString point(const QJsonValue& value)
    {
        QStringList parts;
        for (const QJsonValue& component : value.toArray())
        {
            // The shortest form that still reads back as the same double, so [1.5, -2, -600]
            // becomes "(1.5, -2, -600)". A fixed precision could differ from the program's text in
            // the last digits.
            parts << QString::number(component.toDouble(), 'g', QLocale::FloatingPointShortest);
        }
        return "(" + parts.join(", ") + ")";
    }

    // Filled by writeGarden in scene order and read by index, so writeGarden must run first.
    std::vector<Box> expectedBoxes;
};

// The order counts: the JSON list is compared element by element, and the text line is this list
// joined with commas.
const QStringList surfel1Attributes{"position",
                                    "normal",
                                    "radius",
                                    "diffuse colour",
                                    "specular colour",
                                    "flags",
                                    "ambient coefficient",
                                    "diffuse coefficient",
                                    "specular coefficient",
                                    "shininess",
                                    "texture coordinate"};

// An item that is no string becomes an empty string and a value that is no array an empty list, so
// either fails the comparison with the expected names.
QStringList strings(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray())
    {
        list << item.toString();
    }
    return list;
}

} // namespace

TEST_F(BatchInfoTest, TextAndJsonDescribeTheSceneAlike)
{
    writeGarden(path("garden.tly"));
    // The program runs in the working folder, so the bare name is enough, and it is also the name
    // expected back in the output.
    const BatchResult json = run({"--info", "--json", "garden.tly"});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    const QJsonArray files = document.object()["files"].toArray();
    ASSERT_EQ(files.size(), 1);
    const QJsonObject file = files[0].toObject();
    EXPECT_EQ(file["file"].toString(), "garden.tly");
    EXPECT_EQ(file["format"].toString(), "Tessaly Scene (*.tly)");
    EXPECT_EQ(file["surfelClass"].toString(), "Surfel1");
    // 40 surfels of the stone and 10 of the leaf.
    EXPECT_EQ(file["surfels"].toInteger(), 50);
    const QJsonObject camera = file["camera"].toObject();
    expectVector(camera["translation"], Vector3D(1.5f, -2.0f, -600.0f));
    expectVector(camera["scale"], Vector3D(1, 1, 1));
    EXPECT_NEAR(camera["rotation"]["angle"].toDouble(), 30.0, 1e-4);
    expectVector(camera["rotation"]["axis"], Vector3D(0, 1, 0));

    const QJsonArray objects = file["objects"].toArray();
    ASSERT_EQ(objects.size(), 2);
    const char* names[] = {"Stone", "Leaf ü"};
    const int counts[] = {40, 10};
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        const QJsonObject object = objects[k].toObject();
        EXPECT_EQ(object["name"].toString(), QString::fromUtf8(names[k]));
        // Only the leaf, at index 1, was added as the active object.
        EXPECT_EQ(object["active"].toBool(), k == 1);
        EXPECT_EQ(object["surfels"].toInteger(), counts[k]);
        EXPECT_EQ(object["surfelClass"].toString(), "Surfel1");
        EXPECT_EQ(strings(object["attributes"]), surfel1Attributes);
        expectVector(object["boundingBox"]["min"], expectedBoxes[static_cast<size_t>(k)].low);
        expectVector(object["boundingBox"]["max"], expectedBoxes[static_cast<size_t>(k)].high);
    }
    // The scene's box holds both objects' boxes.
    for (int i = 0; i < 3; ++i)
    {
        const double low = file["boundingBox"]["min"][i].toDouble();
        // Both sides are doubles from the same document, so they can be compared exactly.
        EXPECT_EQ(low, std::min(objects[0]["boundingBox"]["min"][i].toDouble(),
                                objects[1]["boundingBox"]["min"][i].toDouble()));
    }

    // The text says the same, number for number.
    const BatchResult text = run({"--info", "garden.tly"});
    ASSERT_EQ(text.status, 0);
    // Splitting into lines makes each contains() below match a whole line. That is why finding the
    // stone's line without "(active)" also shows that the stone is not marked as active.
    const QStringList lines = text.out.split('\n');
    EXPECT_EQ(lines[0], "garden.tly");
    EXPECT_TRUE(lines.contains("  Format: Tessaly Scene (*.tly)"));
    // The angle is taken from the JSON and not written as 30, because the conversion from radians
    // may leave a value slightly off it.
    EXPECT_TRUE(lines.contains("  Camera: translation (1.5, -2, -600), scale (1, 1, 1), rotation " +
                               QString::number(camera["rotation"]["angle"].toDouble(), 'g',
                                               QLocale::FloatingPointShortest) +
                               " degrees about (0, 1, 0)"))
        << text.out.toStdString();
    EXPECT_TRUE(lines.contains("  Surfels: 50 in 2 objects of class Surfel1"));
    EXPECT_TRUE(lines.contains(QString::fromUtf8("  Object \"Leaf ü\" (active)")));
    EXPECT_TRUE(lines.contains("  Object \"Stone\""));
    EXPECT_TRUE(lines.contains("    Surfels: 40 of class Surfel1"));
    EXPECT_TRUE(lines.contains("    Attributes: " + surfel1Attributes.join(", ")));
    for (const QJsonValue& object : objects)
    {
        EXPECT_TRUE(lines.contains("    Bounding box: " + point(object["boundingBox"]["min"]) +
                                   " to " + point(object["boundingBox"]["max"])))
            << text.out.toStdString();
    }
}

TEST_F(BatchInfoTest, SurfelCountsArePlainNumbersAndClassesHaveTheirNames)
{
    Scene* scene = Scene::getInstance();
    scene->setSurfelPropertyDescriptor(ElSurfel::PROPERTY_DESCRIPTOR);
    // Five digits are needed for a separator to appear at all: German grouping would print 12.345.
    scene->addObject(makeObject("Disc", 12345, 3, ElSurfel::PROPERTY_DESCRIPTOR), true, false);
    writeScene(path("discs.tly"));
    scene->addObject(makeObject("Plain", 7, 4, Surfel1::PROPERTY_DESCRIPTOR), true, false);
    writeScene(path("plain.slf"));

    // In a German locale too: no thousands separators in what scripts read.
    const BatchResult text =
        run({"--info", "discs.tly", "plain.slf"}, nullptr, {"LC_ALL=de_DE.UTF-8"});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    // The line break right after the class name, and after "flags" below, makes sure that nothing
    // follows on the line.
    EXPECT_TRUE(text.out.contains("    Surfels: 12345 of class ElSurfel\n"));
    EXPECT_TRUE(text.out.contains("    Attributes: position, normal, tangent axes, diffuse colour, "
                                  "flags\n"));
    // A file without a camera says so; files are set apart by a blank line.
    EXPECT_TRUE(text.out.contains("\n\nplain.slf\n  Format: Surfel List File (*.slf)\n  Camera: "
                                  "none stored"))
        << text.out.toStdString();

    const BatchResult json = run({"--info", "--json", "plain.slf"});
    const QJsonObject file = QJsonDocument::fromJson(json.out.toUtf8())["files"][0].toObject();
    // A missing camera is left out of the JSON altogether, where the text says "none stored".
    EXPECT_FALSE(file.contains("camera"));
    // The object was written as "Plain" but comes back as "plain", the file's name without its
    // suffix, so the name given in the scene does not survive this format.
    EXPECT_EQ(file["objects"][0]["name"].toString(), "plain");
    EXPECT_EQ(file["objects"][0]["surfels"].toInteger(), 7);
}

TEST_F(BatchInfoTest, AFileThatCannotBeReadIsNamedAndTheOthersAreStillDescribed)
{
    Scene::getInstance()->addObject(makeObject("Ball", 5, 1, 0), true, false);
    writeScene(path("ball.slf"));
    // The missing file comes first, so the second entry shows that the program carries on after a
    // failure.
    const BatchResult json = run({"--info", "--json", "missing.tly", "ball.slf"});
    EXPECT_EQ(json.status, 1);
    EXPECT_TRUE(json.err.contains("tessaly: cannot read missing.tly: there is no such file\n"));
    const QJsonArray files = QJsonDocument::fromJson(json.out.toUtf8())["files"].toArray();
    // The failed file keeps its place in the array, with an error in place of a description, so
    // results still match the arguments by index.
    ASSERT_EQ(files.size(), 2) << json.out.toStdString();
    EXPECT_EQ(files[0]["error"].toString(), "there is no such file");
    EXPECT_EQ(files[1]["objects"][0]["surfels"].toInteger(), 5);

    const BatchResult text = run({"--info", "missing.tly", "ball.slf"});
    EXPECT_EQ(text.status, 1);
    // In text the failure goes to standard error alone, and standard output begins with the file
    // that could be read.
    EXPECT_TRUE(text.out.startsWith("ball.slf\n")) << text.out.toStdString();
}

// The batch commands find a file's format as the window does, beyond its first bytes: a text
// file whose points follow a long comment header is read.
TEST_F(BatchInfoTest, AFormatIsFoundBeyondALongCommentHeader)
{
    QFile file(path("commented.xyz"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Forty lines of 68 bytes put 2720 bytes of comment before the first point.
    for (int i = 0; i < 40; ++i)
    {
        file.write("# a comment line that a scanner's software writes before the points\n");
    }
    file.write("0 0 0\n1 0 0\n0 1 0\n1 1 0\n");
    // Closing flushes the points to disk before the other process opens the file.
    file.close();
    const BatchResult result = run({"--info", "--json", "commented.xyz"});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(result.out.toUtf8())["files"].toArray();
    ASSERT_EQ(files.size(), 1) << result.out.toStdString();
    // One surfel for each of the four points; the comment lines add none.
    EXPECT_EQ(files[0]["objects"][0]["surfels"].toInteger(), 4);
}
