#pragma once

#include <QCoreApplication>
#include <memory>

#include "plugins/FileFormatPluginInterface.h"

class Object;
class ScanPoints;

// The point clouds and meshes other tools write: PLY (text and binary, points or faces), PCD,
// plain XYZ text, OBJ, OFF and STL, and through Assimp glTF and GLB, FBX, COLLADA, 3DS and DXF.
// Points become one object of surfels, meshes are sampled. Writes the active object as a binary PLY
// file with every surfel attribute, or as XYZ text to a name ending in .xyz.
class ScanCodec : public FileFormatPluginInterface
{
    Q_DECLARE_TR_FUNCTIONS(ScanCodec)

public:
    bool isReadable(const char* header) override;
    bool isReadableFile(const QByteArray& start, qint64 fileSize, const QString& fileName) override;
    std::unique_ptr<FileReadResult> readFile(const QString& fileName,
                                             const FileReadControl& control) override;
    bool applyRead(std::unique_ptr<FileReadResult> result, bool add) override;
    // Always writes the active object. A name with the suffix of a format that is only read
    // (an OBJ mesh, ...) is refused, so that the file is not overwritten by another format.
    bool writeToFile(QString fileName, bool activeObjectOnly) override;
    QString getFileFilter() override
    {
        return QStringLiteral("Scans and Meshes (*.ply *.pcd *.xyz *.obj *.off *.stl *.gltf *.glb "
                              "*.fbx *.dae *.3ds *.dxf)");
    }
    QString getFileSuffix() override { return QStringLiteral("ply"); }
    // Saving asks nothing: the density of sampled meshes is a matter of reading.
    void customize(QWidget* parent) override;
    // A mesh is sampled into surfels: the user chooses how many before it is read.
    bool askReadOptions(QWidget* parent, const QString& fileName) override;
    // "samples": the surfels a mesh is sampled into, within the range the options allow.
    bool setOption(const QString& name, const QVariant& value) override;
    QString getReadReport() const override { return readReport; }

protected:
    // Writes XYZ text, or PLY when xyz is false; the message on failure names the file.
    bool writeActiveObject(const QString& fileName, bool xyz);

private:
    // Whether the file holds faces to sample; false for points and for files it cannot tell.
    static bool isMeshFile(const QString& fileName);
    // False when the file cannot be read, or the read was cancelled.
    bool readPoints(const QString& fileName, ScanPoints& points, QString* error,
                    const FileReadControl& control);
    // Null when the read was cancelled.
    std::unique_ptr<Object> makeObject(const QString& fileName, const ScanPoints& points,
                                       const FileReadControl& control);
    std::nullptr_t refuse(const QString& reason);

    QString readReport;
};
