#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "MyGeomkit.h"
#include "Vector3D.h"

class Object;

// What the program printed and how it ended.
struct BatchResult
{
    bool finished = false;
    int status = -1;
    QString out;
    QString err;
    // The first line on standard error.
    QString firstError() const { return err.section(QLatin1Char('\n'), 0, 0); }
};

// Runs the built program as a process in the working folder, with no display and no platform
// chosen for it, and the variables ("NAME=value") added to its environment. childSetUp runs in
// the child before the program starts; it may only make system calls.
BatchResult runTessaly(const QStringList& arguments, const QString& workingFolder,
                       const std::function<void()>& childSetUp = nullptr,
                       const QStringList& variables = QStringList());

// Every value of one surfel.
struct SurfelValues
{
    Vector3D position, normal, tangentU, tangentV;
    float radius, ambient, diffuse, specular, shininess;
    unsigned int diffuseColour, specularColour;
    int flags;
    MyGeomkit::textureCoordinate texture;
    bool operator==(const SurfelValues& other) const;
};
void PrintTo(const SurfelValues& values, std::ostream* out);

struct ObjectValues
{
    QString name;
    int descriptor = 0;
    std::vector<SurfelValues> surfels;
};

// The scene's objects in order with all their surfels.
std::vector<ObjectValues> takeSceneValues();

// An object of n surfels with a distinct value in every attribute, in shuffled order and off the
// origin, of the surfel class of the descriptor.
Object* makeObject(const QString& name, int n, int seed, int descriptor);

// A working folder of its own, away from the program's folder, and the program's own formats
// loaded into this process to make and check the files.
class BatchTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& name) const { return work.filePath(name); }
    BatchResult run(const QStringList& arguments, const std::function<void()>& childSetUp = nullptr,
                    const QStringList& variables = QStringList()) const
    {
        return runTessaly(arguments, work.path(), childSetUp, variables);
    }

    // Writes the scene as it stands with the format of the file's suffix, then empties it.
    void writeScene(const QString& file);
    // Reads the file with the format that recognises it, in place of the scene.
    bool readScene(const QString& file);
    // The suffixes of the formats, each once, in the formats' order.
    static QStringList formatSuffixes();

    QTemporaryDir work;
};
