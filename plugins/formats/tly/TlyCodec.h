#pragma once

#include <QCoreApplication>

#include "plugins/FileFormatPluginInterface.h"

class Object;
class QDataStream;
class QFileDevice;

// The whole scene - surfel class, camera and every object with its placement and surfels - in
// one big-endian file.
class TlyCodec : public FileFormatPluginInterface
{
    Q_DECLARE_TR_FUNCTIONS(TlyCodec)

public:
    bool isReadable(const char* header) override;
    std::unique_ptr<FileReadResult> readFile(const QString& fileName,
                                             const FileReadControl& control) override;
    bool applyRead(std::unique_ptr<FileReadResult> result, bool add) override;
    bool writeToFile(QString fileName, bool activeObjectOnly) override;
    bool holdsSeveralObjects() const override { return true; }
    bool storesCamera() const override { return true; }
    QString getFileFilter() override { return QStringLiteral("Tessaly Scene (*.tly)"); }
    QString getFileSuffix() override { return QStringLiteral("tly"); }
    void customize(QWidget* parent) override;
    QString getReadReport() const override { return readReport; }

private:
    // Reads one object block into a new object that the caller owns; null when the block is
    // cut short, its counts do not fit the file, or the read is cancelled.
    Object* readObject(QDataStream& stream, const QFileDevice& file, int descriptor, int k,
                       int nofObjects, const FileReadControl& control);
    bool writeObject(QDataStream& stream, Object* object, int descriptor, int k, int nofObjects);
    // Shows why the file is not read; null for the caller to return.
    std::nullptr_t refuse(const QString& fileName, const QString& reason);

    QString readReport;
};
