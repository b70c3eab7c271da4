#pragma once

#include <QCoreApplication>

#include "plugins/FileFormatPluginInterface.h"

// One object as a flat little-endian list of surfels whose normals are stored as indices of a
// NormalQuantizer.
class SurfelListCodec : public FileFormatPluginInterface
{
    Q_DECLARE_TR_FUNCTIONS(SurfelListCodec)

public:
    bool isReadable(const char* header) override;
    // A file that cannot be read whole changes nothing in the scene.
    bool readFromFile(QString fileName, bool add) override;
    // Always writes the active object.
    bool writeToFile(QString fileName, bool activeObjectOnly) override;
    QString getFileFilter() override { return QStringLiteral("Surfel List File (*.slf)"); }
    QString getFileSuffix() override { return QStringLiteral("slf"); }
    void customize(QWidget* parent) override;
};
