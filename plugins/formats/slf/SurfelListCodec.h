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
    std::unique_ptr<FileReadResult> readFile(const QString& fileName,
                                             const FileReadControl& control) override;
    bool applyRead(std::unique_ptr<FileReadResult> result, bool add) override;
    // Always writes the active object.
    bool writeToFile(QString fileName, bool activeObjectOnly) override;
    QString getFileFilter() override { return QStringLiteral("Surfel List File (*.slf)"); }
    QString getFileSuffix() override { return QStringLiteral("slf"); }
    void customize(QWidget* parent) override;
    QString getReadReport() const override { return readReport; }

private:
    // Shows why the file is not read; null for the caller to return.
    std::nullptr_t refuse(const QString& fileName, const QString& reason);

    QString readReport;
};
