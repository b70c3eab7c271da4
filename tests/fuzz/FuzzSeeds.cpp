// Writes small valid files of every reader into <directory>/slf, <directory>/tly and
// <directory>/kvb, the starting corpus of the fuzz targets.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>

#include "BaseSurfel.h"
#include "BrushFuzzSeed.h"
#include "ElSurfel.h"
#include "Surfel1.h"
#include "SurfelListCodec.h"
#include "TlyCodec.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

void buildScene(int descriptor, int objects, int surfels)
{
    Scene::destroyInstance();
    Scene* scene = Scene::getInstance();
    for (int k = 0; k < objects; ++k)
    {
        Object* object = new Object(k == 0 ? QString() : QStringLiteral("object %1").arg(k));
        object->getSurfelCollection()->setPropertyDescriptor(descriptor);
        for (int i = 0; i < surfels; ++i)
        {
            SurfelInterface* surfel = object->getSurfelCollection()->addSurfel(false);
            const float f = static_cast<float>(i + 1);
            surfel->setPosition(Vector3D(f, -f, 0.5f * f));
            surfel->setNormal(Vector3D(0.3f * f, 1.0f, -0.2f));
            surfel->setDiffuseColor(0xff102030u * static_cast<QRgb>(i + 1));
            surfel->setShininess(3.0f * f);
            surfel->setFlags(i);
        }
        object->setPosition(static_cast<float>(k), 2, 3, false);
        scene->addObject(object, true, false);
    }
}

bool write(FileFormatPluginInterface* codec, const QString& path)
{
    if (!codec->writeToFile(path, false))
    {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A brush definition as the program writes it; its bitmaps stay behind in a temporary folder.
bool writeBrushSeed(int slotMask, const QString& path)
{
    QTemporaryDir scratch;
    if (makeSeedBrush(slotMask)->save(scratch.path()) != 1 ||
        !QFile::copy(scratch.filePath(QStringLiteral("Seed.kvb")), path))
    {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath("slf") || !dir.mkpath("tly") || !dir.mkpath("kvb"))
    {
        return 1;
    }
    SurfelListCodec surfelList;
    TlyCodec tly;
    bool written = true;
    buildScene(Surfel1::PROPERTY_DESCRIPTOR, 1, 3);
    written &= write(&surfelList, dir.filePath("slf/three.slf"));
    buildScene(Surfel1::PROPERTY_DESCRIPTOR, 1, 0);
    written &= write(&surfelList, dir.filePath("slf/empty.slf"));

    const int descriptors[] = {BaseSurfel::PROPERTY_DESCRIPTOR, Surfel1::PROPERTY_DESCRIPTOR,
                               ElSurfel::PROPERTY_DESCRIPTOR};
    for (int descriptor : descriptors)
    {
        buildScene(descriptor, 2, 2);
        written &= write(&tly, dir.filePath(QStringLiteral("tly/scene-%1.tly").arg(descriptor)));
    }
    buildScene(BaseSurfel::PROPERTY_DESCRIPTOR, 0, 0);
    written &= write(&tly, dir.filePath("tly/empty.tly"));
    Scene::destroyInstance();
    // One channel, colour and position, and every slot.
    for (int mask : {0x01, 0x03, 0x7F, 0x00})
    {
        written &= writeBrushSeed(mask, dir.filePath(QStringLiteral("kvb/seed-%1.kvb").arg(mask)));
    }
    return written ? 0 : 1;
}
