#pragma once

#include <QCoreApplication>

#include "plugins/FileFormatPluginInterface.h"

class Object;
class ScanPoints;

// The point clouds and meshes other tools write: PLY (text and binary, points or faces), PCD,
// plain XYZ text, OBJ, OFF and STL. Points become one object of surfels, meshes are sampled.
// Writes the active object as a binary PLY file with every surfel attribute.
class ScanCodec : public FileFormatPluginInterface
{
    Q_DECLARE_TR_FUNCTIONS(ScanCodec)

public:
    enum Format
    {
        Ply,
        Pcd,
        Xyz,
        Obj,
        Off,
        Stl,
        Unknown
    };
    // The format the start of a file shows; Unknown for a binary STL, which only its size tells.
    static Format recognise(const char* data, int size);
    static Format formatOfSuffix(const QString& fileName);

    ScanCodec();

    bool isReadable(const char* header) override;
    // A file that cannot be read changes nothing in the scene.
    bool readFromFile(QString fileName, bool add) override;
    // Always writes the active object.
    bool writeToFile(QString fileName, bool activeObjectOnly) override;
    QString getFileFilter() override
    {
        return QStringLiteral("Scans and Meshes (*.ply *.pcd *.xyz *.obj *.off *.stl)");
    }
    QString getFileSuffix() override { return QStringLiteral("ply"); }
    // The sampling density of meshes.
    void customize(QWidget* parent) override;
    QString getReadReport() const override { return readReport; }

private:
    bool readPoints(const QString& fileName, ScanPoints& points, QString* error);
    Object* makeObject(const QString& fileName, const ScanPoints& points);
    bool refuse(const QString& reason);

    QString readReport;
};
