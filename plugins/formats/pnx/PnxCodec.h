#pragma once

#include <QCoreApplication>
#include <memory>
#include <vector>

#include "model/SurfelInterface.h"
#include "plugins/FileFormatPluginInterface.h"

class Object;
class PnxMarkerStore;

namespace pnx
{
class InStream;
class OutStream;
} // namespace pnx

// Scenes in the pnx surfel file format, through the pnx library: the camera, and every object
// as a surfel set of one resolution with its name, placement, the surfels of the scene's class
// and, on request, the fitting constraints.
class PnxCodec : public FileFormatPluginInterface
{
    Q_DECLARE_TR_FUNCTIONS(PnxCodec)

public:
    // Normal compressions of the options.
    enum
    {
        NO_COMPRESSION = 0,
        CUBE_MAP_16 = 2,
        CUBE_MAP_32 = 3
    };

    // markers: where the constraints are found and put back; the program's own when null.
    explicit PnxCodec(PnxMarkerStore* markers = nullptr);
    ~PnxCodec() override;

    bool isReadable(const char* header) override;
    // The whole file is read and checked before the scene changes; a file that fails leaves
    // the scene as it was.
    std::unique_ptr<FileReadResult> readFile(const QString& fileName,
                                             const FileReadControl& control) override;
    bool applyRead(std::unique_ptr<FileReadResult> result, bool add) override;
    // A file that cannot be written whole leaves the previous one as it was.
    bool writeToFile(QString fileName, bool activeObjectOnly) override;
    QString getFileFilter() override { return QStringLiteral("Surfel File Format (*.pnx)"); }
    QString getFileSuffix() override { return QStringLiteral("pnx"); }
    // The options dialog.
    void customize(QWidget* parent) override;
    bool holdsSeveralObjects() const override { return true; }
    // A file need not hold a camera: false after reading one without.
    bool storesCamera() const override { return lastReadHadCamera; }
    QString getReadReport() const override { return readReport; }

    void setStoreMarkers(bool on) { storeMarkers = on; }
    bool isStoreMarkers() const { return storeMarkers; }
    // NO_COMPRESSION, CUBE_MAP_16 or CUBE_MAP_32.
    void setNormalCompression(int compression) { normalCompression = compression; }
    int getNormalCompression() const { return normalCompression; }
    // The hints a set of the descriptor's surfels is written with under the options.
    unsigned int getWriteHints(SurfelInterface::PropertyDescriptor descriptor) const;

private:
    struct SetMarkers;
    struct ReadResult;

    bool writeSet(pnx::OutStream* out, Object* object);
    // Null when the set cannot be read whole or the read is cancelled.
    std::unique_ptr<Object> readSet(pnx::InStream* in, SetMarkers* markers,
                                    const FileReadControl& control);
    void restoreMarkers(const SetMarkers& markers);
    bool refuse(const QString& reason);

    PnxMarkerStore* markerStore;
    bool storeMarkers = false;
    int normalCompression = CUBE_MAP_32;

    // While reading or writing.
    SurfelInterface::PropertyDescriptor descriptor = 0;
    unsigned int nofSets = 0;
    unsigned int setIndex = 0;

    bool lastReadHadCamera = true;
    QString readReport;
};
