// Writes small valid files of every reader into <directory>/slf, <directory>/tly,
// <directory>/pnx, <directory>/scan and <directory>/kvb, the starting corpus of the fuzz targets.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>

#include "BaseSurfel.h"
#include "BrushFuzzSeed.h"
#include "ElSurfel.h"
#include "PnxCodec.h"
#include "PnxMarkerStore.h"
#include "ScanCodec.h"
#include "ScanFiles.h"
#include "Surfel1.h"
#include "SurfelListCodec.h"
#include "TlyCodec.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

// Replaces the global scene with a small fixed one. The codecs are given only a path, so whatever
// this leaves in the singleton is what the next write stores; call it before each write. Pointers
// into the previous scene are invalid afterwards. With no objects the scene stays empty and the
// descriptor is not used.
void buildScene(int descriptor, int objects, int surfels)
{
    Scene::destroyInstance();
    Scene* scene = Scene::getInstance();
    for (int k = 0; k < objects; ++k)
    {
        // The first object has an empty name and the second is "object 1", so seeds with two
        // objects cover both cases.
        Object* object = new Object(k == 0 ? QString() : QStringLiteral("object %1").arg(k));
        object->getSurfelCollection()->setPropertyDescriptor(descriptor);
        for (int i = 0; i < surfels; ++i)
        {
            SurfelInterface* surfel = object->getSurfelCollection()->addSurfel(false);
            // Counts from 1, so no surfel lies at the origin: the first is at (1, -1, 0.5), the
            // second at (2, -2, 1).
            const float f = static_cast<float>(i + 1);
            surfel->setPosition(Vector3D(f, -f, 0.5f * f));
            surfel->setNormal(Vector3D(0.3f * f, 1.0f, -0.2f));
            // Unsigned multiplication wraps, so the alpha byte changes as well: the second surfel
            // gets 0xfe204060, the third 0xfd306090.
            surfel->setDiffuseColor(0xff102030u * static_cast<QRgb>(i + 1));
            surfel->setShininess(3.0f * f);
            surfel->setFlags(i);
        }
        object->setPosition(static_cast<float>(k), 2, 3, false);
        scene->addObject(object, true, false);
    }
}

// Two constraints on the first surfels of the active object, so that a seed holds markers.
class SeedMarkers : public PnxMarkerStore
{
public:
    // Needs an active object with at least two surfels. getNextSurfel() continues from
    // getFirstSurfel(), so the first has to be fetched before it. The pointers refer to surfels of
    // the current scene and do not outlast it.
    QVector<Constraint> getConstraints() const override
    {
        SurfelCollection* surfels = Scene::getInstance()->getActiveObject()->getSurfelCollection();
        const SurfelInterface* first = surfels->getFirstSurfel();
        return {{first, {0.25f, 0.5f}}, {surfels->getNextSurfel(), {0.75f, 1.0f}}};
    }
    // Left empty because this program only writes files and never reads markers back.
    void replaceConstraints(const QVector<MyGeomkit::textureCoordinate>&,
                            const QVector<SurfelInterface*>&) override
    {
    }
};

// A scan fuzz input: the byte that chooses the suffix (see ScanReaderFuzz.cpp), then the file.
enum ScanSuffix : char
{
    // The values are stored in the seeds, from 0 for Ply to 12 for NoSuffix. Inserting or moving
    // an entry renumbers those after it, so the order has to stay in step with the fuzz target and
    // with any corpus already written.
    Ply,
    Pcd,
    Xyz,
    Obj,
    Off,
    Stl,
    Gltf,
    Glb,
    Fbx,
    Dae,
    ThreeDs,
    Dxf,
    NoSuffix
};

bool writeScanSeed(const QString& path, char suffix, const QByteArray& content)
{
    QFile file(path);
    // Puts the single suffix byte in front: an Xyz seed starts with the byte 2, followed by the
    // text of the file.
    const QByteArray bytes = suffix + content;
    // Empty content counts as a failure, which is how an unsuccessful readAndRemove() comes to
    // light. It is tested first, so no file is created then. A short write fails too.
    return !content.isEmpty() && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

// Gives an empty array if the file cannot be opened, and removes the file either way.
QByteArray readAndRemove(const QString& path)
{
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.remove();
    return bytes;
}

bool writeScanSeeds(const QDir& dir)
{
    // The codec writes to a path, but a seed needs its suffix byte in front. The file is therefore
    // written here first, read back and removed, so that it does not stay in the corpus as a seed
    // of its own.
    const QString ply = dir.filePath("scan/written.tmp");
    ScanCodec scan;
    buildScene(Surfel1::PROPERTY_DESCRIPTOR, 1, 3);
    if (!scan.writeToFile(ply, false))
    {
        return false;
    }
    const QByteArray binary = readAndRemove(ply);
    // Four points, matching WIDTH 4 and POINTS 4 in the PCD header below.
    const QByteArray points = "1 2 3\n4 5 6\n7 8 10\n2 3 1\n";
    QByteArray solidHeader = ScanFiles::binaryStl(ScanFiles::tetrahedron());
    // The new text is 14 characters long as well, so the 80-byte header of a binary STL keeps its
    // length and the triangles stay in place. Text STL files also begin with "solid", so this seed
    // looks like one at its start.
    solidHeader.replace(0, 14, "solid made by ");
    // The name only labels the file in the corpus; the suffix byte is what goes into it. The last
    // entry pairs a glb export with NoSuffix instead of Glb, and "commented.xyz" ends in a line
    // that is not all numbers.
    const struct
    {
        const char* name;
        char suffix;
        QByteArray content;
    } seeds[] = {
        {"binary.ply", Ply, binary},
        {"text.ply", Ply,
         "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
         "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
         "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
         "0 0 0 255 0 0\n1 0 0 0 255 0\n0 1 0 0 0 255\n0 0 1 9 9 9\n3 0 1 2\n"},
        {"points.pcd", Pcd,
         "VERSION 0.7\nFIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH 4\n"
         "HEIGHT 1\nPOINTS 4\nDATA ascii\n" +
             points},
        {"binary.pcd", Pcd, ScanFiles::open3dPcd(false)},
        {"compressed.pcd", Pcd, ScanFiles::open3dPcd(true)},
        {"points.xyz", Xyz, points},
        {"normals.xyz", Xyz, "1 2 3 0 0 1\n4 5 6 0 1 0\n7 8 9 1 0 0\n"},
        {"commented.xyz", Xyz, "// x y z\n# a scanner\nx y z\n" + points + "1 bad 3\n"},
        {"cube.obj", Obj,
         "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nf 1 2 3 4\nf 1 2 5\nf 2 3 5\n"},
        {"tetra.off", Off,
         "OFF\n4 4 6\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n"
         "3 0 3 2\n3 1 2 3\n"},
        {"tetra.stl", Stl,
         "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
         "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid t\n"},
        {"open3d.stl", Stl, ScanFiles::open3dStl()},
        {"solid-header.stl", Stl, solidHeader},
        {"tetra.gltf", Gltf,
         ScanFiles::tetrahedronGltf("data:application/octet-stream;base64," +
                                    ScanFiles::tetrahedronGltfBuffer().toBase64())},
        {"tetra.glb", Glb, ScanFiles::exportedTetrahedron("glb2", "glb")},
        {"binary.fbx", Fbx, ScanFiles::exportedTetrahedron("fbx", "fbx")},
        {"text.fbx", Fbx, ScanFiles::exportedTetrahedron("fbxa", "fbx")},
        {"tetra.dae", Dae, ScanFiles::exportedTetrahedron("collada", "dae")},
        {"tetra.3ds", ThreeDs, ScanFiles::exportedTetrahedron("3ds", "3ds")},
        {"tetra.dxf", Dxf, ScanFiles::tetrahedronDxf()},
        {"glb-without-suffix", NoSuffix, ScanFiles::exportedTetrahedron("glb2", "glb")},
    };
    bool all = true;
    for (const auto& seed : seeds)
    {
        if (!writeScanSeed(dir.filePath(QStringLiteral("scan/") + seed.name), seed.suffix,
                           seed.content))
        {
            std::fprintf(stderr, "cannot write the seed %s\n", seed.name);
            // Goes on after a failure, so that one run reports each seed that could not be
            // written.
            all = false;
        }
    }
    return all;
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
    // The folder is deleted when the function returns, so the definition has to be copied out
    // before that.
    QTemporaryDir scratch;
    // save() reports success as 1, and the file is named after the brush, "Seed". QFile::copy()
    // does not overwrite, so the target must not exist yet.
    if (makeSeedBrush(slotMask)->save(scratch.path()) != 1 ||
        !QFile::copy(scratch.filePath(QStringLiteral("Seed.kvb")), path))
    {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

// Returns 2 for a wrong call, 1 if a directory or a seed could not be written and 0 if all were.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath("slf") || !dir.mkpath("tly") || !dir.mkpath("pnx") || !dir.mkpath("scan") ||
        !dir.mkpath("kvb"))
    {
        return 1;
    }
    SurfelListCodec surfelList;
    TlyCodec tly;
    bool written = true;
    buildScene(Surfel1::PROPERTY_DESCRIPTOR, 1, 3);
    // Unlike &&, &= still calls the writer after an earlier failure, so the remaining seeds are
    // written and reported as well.
    written &= write(&surfelList, dir.filePath("slf/three.slf"));
    buildScene(Surfel1::PROPERTY_DESCRIPTOR, 1, 0);
    written &= write(&surfelList, dir.filePath("slf/empty.slf"));

    const int descriptors[] = {BaseSurfel::PROPERTY_DESCRIPTOR, Surfel1::PROPERTY_DESCRIPTOR,
                               ElSurfel::PROPERTY_DESCRIPTOR};
    for (int descriptor : descriptors)
    {
        buildScene(descriptor, 2, 2);
        // The descriptor in the name keeps the three scenes from overwriting each other.
        written &= write(&tly, dir.filePath(QStringLiteral("tly/scene-%1.tly").arg(descriptor)));
    }
    buildScene(BaseSurfel::PROPERTY_DESCRIPTOR, 0, 0);
    written &= write(&tly, dir.filePath("tly/empty.tly"));
    // Each surfel class with its own normal compression.
    PnxCodec pnx;
    const int compressions[] = {PnxCodec::NO_COMPRESSION, PnxCodec::CUBE_MAP_16,
                                PnxCodec::CUBE_MAP_32};
    // Walks both arrays by the same index, so they must keep equal length and matching order;
    // index 1, for example, writes Surfel1 with CUBE_MAP_16.
    for (int i = 0; i < 3; ++i)
    {
        buildScene(descriptors[i], 2, 2);
        pnx.setNormalCompression(compressions[i]);
        written &=
            write(&pnx, dir.filePath(QStringLiteral("pnx/scene-%1.pnx").arg(descriptors[i])));
    }
    buildScene(BaseSurfel::PROPERTY_DESCRIPTOR, 0, 0);
    written &= write(&pnx, dir.filePath("pnx/empty.pnx"));
    // Declared before the codec that gets its address, so it is destroyed after it.
    SeedMarkers markers;
    PnxCodec marked(&markers);
    marked.setStoreMarkers(true);
    // Both objects have three surfels, so whichever is active has the two that SeedMarkers needs.
    buildScene(Surfel1::PROPERTY_DESCRIPTOR, 2, 3);
    written &= write(&marked, dir.filePath("pnx/marked.pnx"));
    written &= writeScanSeeds(dir);
    Scene::destroyInstance();
    // One channel, colour and position, and every slot.
    for (int mask : {0x01, 0x03, 0x7F, 0x00})
    {
        // Each bit of the mask turns on one slot: 0x03 gives slots 0 and 1, of which only the even
        // slot 0 also gets an alpha channel, and 0x00 gives a brush without channels. The name
        // shows the mask in decimal, so 0x7F becomes seed-127.kvb.
        written &= writeBrushSeed(mask, dir.filePath(QStringLiteral("kvb/seed-%1.kvb").arg(mask)));
    }
    return written ? 0 : 1;
}
