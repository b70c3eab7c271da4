/*
 * Runs the program as a child process and gives the batch tests the means to build, save, load and
 * compare scenes in their own process. A test makes objects, adds them to the scene and writes a
 * file, lets the program work on it, then reads the result back and takes plain copies of its
 * values. Scene and plug-in manager are singletons shared by all these steps, so SetUp has to load
 * the plug-ins before a file can be written or read, and TearDown removes both. Writing and
 * reading each reset the scene, so values needed later must be taken beforehand.
 */
#include "BatchFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <random>

#include "FileTools.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"

// Waits for the program to end and returns its status and both outputs. Callers should look at
// finished first, since the status means something only for a process that has ended. childSetUp
// may be empty; variables are NAME=value texts.
BatchResult runTessaly(const QStringList& arguments, const QString& workingFolder,
                       const std::function<void()>& childSetUp, const QStringList& variables)
{
    QProcess process;
    process.setProgram(QStringLiteral(TESSALY_PROGRAM));
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    // The program inherits the test's environment without the display settings, so it behaves
    // alike on a desktop and on a machine with no screen. The caller's variables are inserted
    // after the removal, so a test can put one of these back.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    {
        environment.remove(QString::fromLatin1(name));
    }
    for (const QString& variable : variables)
    {
        // Only the first "=" separates: "A=b=c" sets A to "b=c".
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    }
    process.setProcessEnvironment(environment);
    if (childSetUp)
    {
        process.setChildProcessModifier(childSetUp);
    }
    process.start();
    BatchResult result;
    // Long enough for a sanitizer build.
    result.finished = process.waitForFinished(300000);
    // A crash has no exit code of its own and becomes -1, which no test can mistake for the
    // program's own 0, 1 or 2.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Floating-point values are compared exactly and without a tolerance, because a value that a
// format stores has to come back unchanged. A NaN coefficient would make a surfel differ even from
// its own copy.
bool SurfelValues::operator==(const SurfelValues& o) const
{
    return position == o.position && normal == o.normal && tangentU == o.tangentU &&
           tangentV == o.tangentV && radius == o.radius && ambient == o.ambient &&
           diffuse == o.diffuse && specular == o.specular && shininess == o.shininess &&
           diffuseColour == o.diffuseColour && specularColour == o.specularColour &&
           flags == o.flags && texture.u == o.texture.u && texture.v == o.texture.v;
}

// GoogleTest finds this function by its name and uses it in failure messages. The tangents are
// compared but not printed, so two surfels that look alike in a message may differ there. The
// stream goes back to decimal after the colours, or the flags would come out in hexadecimal.
void PrintTo(const SurfelValues& v, std::ostream* out)
{
    *out << "position (" << v.position.x << ", " << v.position.y << ", " << v.position.z
         << ") normal (" << v.normal.x << ", " << v.normal.y << ", " << v.normal.z << ") radius "
         << v.radius << " colours " << std::hex << v.diffuseColour << "/" << v.specularColour
         << std::dec << " flags " << v.flags << " coefficients " << v.ambient << "/" << v.diffuse
         << "/" << v.specular << " shininess " << v.shininess << " texture " << v.texture.u << "/"
         << v.texture.v;
}

// Copies everything out, so the result stays valid after the scene is reset. The scene and the
// collection keep the place of the walk themselves, so no second walk over the same one may start
// inside these loops.
std::vector<ObjectValues> takeSceneValues()
{
    std::vector<ObjectValues> objects;
    Scene* scene = Scene::getInstance();
    for (Object* object = scene->getFirstObject(); object != nullptr;
         object = scene->getNextObject())
    {
        ObjectValues values;
        values.name = object->getName();
        SurfelCollection* collection = object->getSurfelCollection();
        values.descriptor = collection->getPropertyDescriptor();
        for (SurfelInterface* s = collection->getFirstSurfel(); s != nullptr;
             s = collection->getNextSurfel())
        {
            // The values fill the fields by position. Many of them are plain floats, so a swapped
            // pair would still compile.
            values.surfels.push_back(
                {s->getPosition(), s->getNormal(), s->getTangentAxisU(), s->getTangentAxisV(),
                 s->getRadius(), s->getAmbientCoefficient(), s->getDiffuseCoefficient(),
                 s->getSpecularCoefficient(), s->getShininess(), s->getDiffuseColor(),
                 s->getSpecularColor(), s->getFlags(), s->getTextureCoordinate()});
        }
        objects.push_back(values);
    }
    return objects;
}

// Builds n surfels on a ball, the same for the same arguments, and hands the object to the caller,
// who normally gives it to the scene. The surfels are added in shuffled order, so their index i
// cannot be recovered by sorting and a format that reorders them is caught.
Object* makeObject(const QString& name, int n, int seed, int descriptor)
{
    Object* object = new Object(name);
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(descriptor);
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        order[static_cast<std::size_t>(i)] = i;
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(seed)));
    // About 2.4 radians, the golden angle. Turning by it from one surfel to the next spreads them
    // evenly in a spiral from pole to pole.
    const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
    const Vector3D centre(140.0f + seed, -37.5f, 812.25f);
    for (int i : order)
    {
        // A ball, so that a picture of it shows something from every side.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        // The half step keeps y off the poles: for n = 200 it runs from 0.995 down to -0.995, so
        // the root is taken of a positive number and ring is never zero.
        const float ring = std::sqrt(1.0f - y * y);
        const float angle = golden * static_cast<float>(i);
        const Vector3D normal(ring * std::cos(angle), y, ring * std::sin(angle));
        SurfelInterface* s = collection->addSurfel(false);
        s->setPosition(centre + normal * (20.0f + 0.01f * static_cast<float>(i % 7)));
        s->setNormal(normal);
        // The tangents and the values below change with i, so a surfel that got its neighbour's
        // data shows up in a comparison.
        s->setTangentAxisU(Vector3D(1.5f + i, 0.25f, -0.5f));
        s->setTangentAxisV(Vector3D(-0.25f, 2.0f + i, 0.75f));
        s->setRadius(2.0f + 0.03125f * static_cast<float>(i % 13));
        // The remainders keep each channel within a byte for any i: red 40 to 239, green 51 to
        // 200, blue 0 to 238, alpha 253 to 255.
        s->setDiffuseColor(qRgba(40 + i % 200, 200 - i % 150, 17 * (i % 15), 255 - i % 3));
        s->setSpecularColor(qRgba(i % 256, 128, 255 - i % 256, 255));
        s->setFlags(i % 3 == 0 ? SurfelInterface::SELECTION_2 : 0);
        s->setAmbientCoefficient(0.25f + 0.001f * i);
        s->setDiffuseCoefficient(0.5f + 0.002f * i);
        s->setSpecularCoefficient(0.125f + 0.0005f * i);
        s->setShininess(static_cast<float>(5 + i % 90));
        s->setTextureCoordinate({0.5f + 0.01f * i, 0.25f - 0.003f * i});
    }
    return object;
}

// A failed assertion here keeps the test body from running. The scene is destroyed first so that
// each test starts with a new one, and the plug-ins come from the folder of the program under
// test.
void BatchTest::SetUp()
{
    ASSERT_TRUE(work.isValid());
    Scene::destroyInstance();
    ASSERT_TRUE(FileFormatPluginManager::getInstance()->initialize(
        QStringLiteral(TESSALY_RUNTIME_DIR "/FileFormatPlugins")));
}

void BatchTest::TearDown()
{
    FileFormatPluginManager::destroyInstance();
    Scene::destroyInstance();
}

// Writes the current scene in the format that the file's suffix names, then empties the scene.
// Objects added before the call should not be used after it.
void BatchTest::writeScene(const QString& file)
{
    const QString suffix = FileTools::getSuffix(FileTools::getFileName(file));
    const QList<FileFormatPluginInterface*>* formats =
        FileFormatPluginManager::getInstance()->getFileFormatPlugins();
    // The listed plug-ins are deleted before the writing starts, so only the filter text of the
    // first match is kept, and the plug-in that writes is fetched anew with it.
    QString filter;
    for (FileFormatPluginInterface* format : *formats)
    {
        if (filter.isEmpty() && format->getFileSuffix() == suffix)
        {
            filter = format->getFileFilter();
        }
    }
    qDeleteAll(*formats);
    delete formats;
    FileFormatPluginInterface* format =
        FileFormatPluginManager::getInstance()->getFileFormatPlugin(filter);
    ASSERT_NE(format, nullptr) << suffix.toStdString();
    ASSERT_TRUE(format->writeToFile(file, false)) << file.toStdString();
    Scene::getInstance()->reset(false, false);
}

// Chooses the format by the contents and not by the suffix. The reset comes first, so a file that
// cannot be opened leaves an empty scene instead of the previous one.
bool BatchTest::readScene(const QString& file)
{
    Scene::getInstance()->reset(false, false);
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
    {
        return false;
    }
    // The buffer starts as zeros, so for a file shorter than 64 bytes the probe sees zeros behind
    // the data and no stray memory.
    char header[64] = {};
    input.read(header, sizeof(header));
    FileFormatPluginInterface* format = FileFormatPluginManager::getInstance()->probe(header);
    return format != nullptr && format->readFromFile(file, false);
}

// Lists each suffix once even if several plug-ins share it. The test of failed writes relies on
// this when it counts one kept file per suffix.
QStringList BatchTest::formatSuffixes()
{
    QStringList suffixes;
    const QList<FileFormatPluginInterface*>* formats =
        FileFormatPluginManager::getInstance()->getFileFormatPlugins();
    for (FileFormatPluginInterface* format : *formats)
    {
        if (!suffixes.contains(format->getFileSuffix()))
        {
            suffixes << format->getFileSuffix();
        }
    }
    qDeleteAll(*formats);
    delete formats;
    return suffixes;
}
