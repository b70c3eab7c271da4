#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Frame.h"
#include "KillerSurfel.h"
#include "PnxTypes.h"
#include "StreamStatus.h"
#include "pnx_export.h"

namespace pnx
{

class RecordCoder;

// Reads one pnx file: the header on open, then any set (seekSurfelSet), any of its resolutions
// (seekResolution) and their surfels one after the other (readSurfel). Every count, offset and
// length is checked against the file's size before it is used, so a damaged file fails a call
// instead of allocating beyond its size. Every call returns 0 on success.
class PNX_EXPORT InStream
{
public:
    // Null, with the reason in getLastError(), when the file cannot be opened, is no pnx file,
    // or its header or set table is damaged; options as for OutStream.
    static InStream* open(const char* fileName, const char* options);
    // Frees the stream; 0 on success.
    static int close(InStream* stream);

    // A verbose stream (the default) tells its first failure on stderr.
    void setVerbose(bool on) { status.setVerbose(on); }
    bool isVerbose() const { return status.isVerbose(); }
    // The first failure, empty while there was none.
    const char* getError() const { return status.getError(); }

    // The directions of the reader's own coordinates, x right, y up, z back unless set; points,
    // vectors and matrices come in these. Each must lie along an axis, the three on different
    // axes, by the time a set is sought or a matrix asked for.
    void setLocalRightVector(double x, double y, double z);
    void setLocalUpVector(double x, double y, double z);
    void setLocalBackVector(double x, double y, double z);

    const char* getTitle() const { return title.c_str(); }
    // Whether the file, the set sought or the resolution sought has the field.
    bool hasField(Field field) const;
    unsigned int getFieldUInt32(Field field, unsigned int defaultValue) const;
    // Element index of a list field, or the default beyond its end.
    unsigned int getFieldUInt32ArrIdx(Field field, unsigned int index,
                                      unsigned int defaultValue) const;
    double getFieldDoubleArrIdx(Field field, unsigned int index, double defaultValue) const;

    // Sets count from 0.
    int seekSurfelSet(unsigned int index);
    unsigned int getSurfelSetHints() const { return setHints; }
    // The set's identifier as a new zero-terminated string; release it with memFree.
    char* getSurfelSetIdentifier() const;

    // The scale-and-translation and the rotation matrix (16 floats, column-major) of the scene
    // camera or of the set sought; -1 when there is none.
    int apiGetScalationTranslation4x4(Transform which, float* matrix);
    int apiGetRotation4x4(Transform which, float* matrix);

    int seekResolution(unsigned int index);
    // The record readSurfel fills; set its property hints to the properties wanted.
    KillerSurfel& getSurfel() { return surfel; }
    // Reads the next surfel of the resolution into getSurfel(), converted to the properties
    // wanted.
    int readSurfel();

private:
    InStream(std::FILE* file, uint64_t size);
    ~InStream();

    // Reads the header and the set table; false with the reason in status.
    bool readHeader();
    bool readAt(uint64_t offset, void* data, size_t size);
    bool updateConversion();
    int getMatrix(Transform which, int part, float* matrix);
    int fillRwBuffer();

    std::FILE* file;
    uint64_t fileSize;
    StreamStatus status;
    size_t bufferRecords = 8192;

    std::string title;
    Frame fileFrame;
    Frame localFrame;
    FrameConversion conversion;
    bool conversionValid = false;
    bool hasCamera = false;
    float camera[32];
    std::vector<uint64_t> setExtents; // offset and size of each set

    bool setSought = false;
    unsigned int setHints = 0;
    std::string identifier;
    float transform[32];
    unsigned int preferredResolution = NO_PREFERRED_RESOLUTION;
    std::vector<uint32_t> markerIndices;
    std::vector<double> markerUs;
    std::vector<double> markerVs;
    std::vector<uint64_t> resolutionExtents; // offset and count of each resolution
    std::unique_ptr<RecordCoder> coder;

    bool resolutionSought = false;
    uint64_t resolutionOffset = 0;
    uint64_t surfelCount = 0;
    uint64_t surfelsRead = 0;
    std::vector<unsigned char> buffer;
    size_t bufferedRecords = 0;
    size_t nextRecord = 0;
    KillerSurfel surfel;
};

} // namespace pnx
