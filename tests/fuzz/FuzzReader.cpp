#include "FuzzReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/FileFormatPluginInterface.h"

namespace
{

// The scene a user had before opening the file: one object of two surfels.
Object* prepareScene()
{
    Scene::destroyInstance();
    Object* object = new Object(QStringLiteral("mine"));
    object->getSurfelCollection()->addSurfel(false);
    object->getSurfelCollection()->addSurfel(false);
    Scene::getInstance()->addObject(object, true, false);
    return object;
}

} // namespace

void fuzzReader(FileFormatPluginInterface* codec, const uint8_t* data, size_t size,
                const char* fileName)
{
    // A file in memory, where the system has such a place, keeps the disk out of the loop.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tessaly-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tessaly-fuzz-XXXXXX"));
    const QString path = dir.filePath(QString::fromLatin1(fileName));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size))
        {
            std::abort();
        }
    }
    Object* mine = prepareScene();
    Scene* scene = Scene::getInstance();
    const int descriptor = scene->getSurfelPropertyDescriptor();
    // Both opening and adding, chosen by the input so that the corpus explores each.
    const bool add = size % 2 == 1;
    if (!codec->readFromFile(path, add))
    {
        if (scene->getNofObjects() != 1 || scene->getActiveObject() != mine ||
            scene->getNofSurfels() != 2 || scene->getSurfelPropertyDescriptor() != descriptor)
        {
            std::abort();
        }
    }
}
