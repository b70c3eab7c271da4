// Turns a scan or mesh into a scene of surfels with the program's own plug-ins: read with the
// scan format, scaled to the size of the sample scene, written as a scene file.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "services/Configuration.h"

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 5)
    {
        err << "usage: ScanModelGenerator <file format plug-in directory> <input> <scale>"
               " <output.tly>\n";
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[2]);
    const float scale = QString::fromLocal8Bit(argv[3]).toFloat();
    const QString output = QString::fromLocal8Bit(argv[4]);
    FileFormatPluginManager* manager = FileFormatPluginManager::getInstance();
    bool done = false;
    if (manager->initialize(QString::fromLocal8Bit(argv[1])))
    {
        // The format that reads the input, as File > Open finds it.
        QFile file(input);
        const QByteArray start = file.open(QIODevice::ReadOnly)
                                     ? file.read(FileFormatPluginInterface::probeWindow)
                                     : QByteArray();
        FileFormatPluginInterface* scan = manager->probe(start, file.size(), input);
        if (scan != nullptr && scan->readFromFile(input, false))
        {
            Scene* scene = Scene::getInstance();
            Object* object = scene->getActiveObject();
            // Centred at the origin of the scene, where the camera looks.
            SurfelCollection* surfels = object->getSurfelCollection();
            Vector3D centre;
            for (SurfelInterface* s = surfels->getFirstSurfel(); s != nullptr;
                 s = surfels->getNextSurfel())
            {
                centre += s->getPosition();
            }
            centre = centre / static_cast<float>(qMax(1u, surfels->getNofSurfels()));
            object->setScale(scale, scale, scale, false);
            object->setPosition(-centre.x * scale, -centre.y * scale, -centre.z * scale, false);
            scene->setRotation(0.3f, 1, 0, 0, false);
            FileFormatPluginInterface* tly =
                manager->getFileFormatPlugin(QStringLiteral("Tessaly Scene (*.tly)"));
            QDir().mkpath(QFileInfo(output).absolutePath());
            done = tly != nullptr && tly->writeToFile(output, false);
        }
    }
    FileFormatPluginManager::destroyInstance();
    Scene::destroyInstance();
    Configuration::destroyInstance();
    if (!done)
    {
        err << "Could not turn " << input << " into " << output << "\n";
        return 1;
    }
    return 0;
}
