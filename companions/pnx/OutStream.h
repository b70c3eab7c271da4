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

// Writes one pnx file. The calls follow the file's structure:
//
//   beginHeader, [setTitle, setRightVec3, setUpVec3, setBackVec3,
//   setSceneCameraTransformTwice4x4], endHeader,
//   beginSurfelSetList(K), K times {
//       beginSurfelSet(hints, R), [setSurfelSetIdentifier, setSurfelSetTransformTwice4x4,
//       setSurfelSetMarkerSurfelIndices, ...Us, ...Vs, setSurfelSetPreferredResolution],
//       R times { beginResolution(N), N times { fill getSurfel(), writeSurfel }, endResolution },
//       endSurfelSet },
//   endSurfelSetList, close.
//
// The file is written beside its target and takes the target's place only when close finds
// it complete and written without a fault; until then, and after any failure, the previous
// file stays as it was. Every call returns 0 on success; after the first failure every call
// fails.
class PNX_EXPORT OutStream
{
public:
    // Null, with the reason in getLastError(), when the file cannot be made or the options are
    // not understood (see StreamOptions).
    static OutStream* open(const char* fileName, const char* options);
    // Finishes the file, puts it in the target's place and frees the stream; 0 on success. A
    // stream that failed or is incomplete leaves nothing behind and gives -1.
    static int close(OutStream* stream);
    // Abandons the file: nothing is left behind, the target is untouched; frees the stream.
    static void discard(OutStream* stream);

    // A verbose stream (the default) tells its first failure on stderr.
    void setVerbose(bool on) { status.setVerbose(on); }
    bool isVerbose() const { return status.isVerbose(); }
    // The first failure, empty while there was none.
    const char* getError() const { return status.getError(); }

    int beginHeader();
    int setTitle(const char* title);
    // The directions of the file's coordinates; x right, y up, z back unless set. Each must
    // lie along an axis, the three on different axes.
    int setRightVec3(double x, double y, double z);
    int setUpVec3(double x, double y, double z);
    int setBackVec3(double x, double y, double z);
    // 16 floats each, column-major.
    int setSceneCameraTransformTwice4x4(const float* scaleTranslation, const float* rotation);
    int endHeader();

    int beginSurfelSetList(unsigned int count);
    int endSurfelSetList();

    // hints: the Hint bits of the set's records; every record holds a position.
    int beginSurfelSet(unsigned int hints, unsigned int resolutionCount);
    int setSurfelSetIdentifier(const char* identifier);
    int setSurfelSetTransformTwice4x4(const float* scaleTranslation, const float* rotation);
    // The three marker lists must have the same length. NO_MARKER_SURFEL marks a marker whose
    // surfel is not in the set.
    int setSurfelSetMarkerSurfelIndices(unsigned int count, const unsigned int* indices);
    int setSurfelSetMarkerSurfelUs(unsigned int count, const double* us);
    int setSurfelSetMarkerSurfelVs(unsigned int count, const double* vs);
    int setSurfelSetPreferredResolution(unsigned int resolution);
    int endSurfelSet();

    int beginResolution(unsigned int surfelCount);
    // The record the next writeSurfel writes; its values persist from one surfel to the next.
    KillerSurfel& getSurfel() { return surfel; }
    // Writes the record as it is (applyConversions first where the user's properties differ
    // from the set's).
    int writeSurfel();
    int endResolution();

private:
    enum class State
    {
        START,
        HEADER,
        AFTER_HEADER,
        LIST,
        SET,
        RESOLUTION,
        DONE
    };

    OutStream(std::FILE* file, std::string target, std::string temporary);
    ~OutStream();

    // Whether the call fits the state the stream is in; a call that does not fails the stream.
    // beforeSetHeader: the call sets what the set's header holds, written by the first
    // resolution.
    bool mayCall(State expected, const char* call, bool beforeSetHeader = false);
    bool writeBytes(const void* data, size_t size);
    // Writes at an earlier offset and comes back to the end.
    bool patch(uint64_t offset, const std::vector<unsigned char>& data);
    int writeSetHeader();
    int flushRwBuffer0();
    void removeTemporary();

    std::FILE* file;
    std::string target;
    std::string temporary;
    StreamStatus status;
    State state = State::START;
    uint64_t position = 0;
    size_t bufferRecords = 8192;

    std::string title;
    Frame frame;
    bool hasCamera = false;
    float camera[32];

    unsigned int setCount = 0;
    uint64_t tableOffset = 0;
    std::vector<uint64_t> setExtents; // offset and size of each set written

    unsigned int setHints = 0;
    unsigned int resolutionCount = 0;
    unsigned int preferredResolution = NO_PREFERRED_RESOLUTION;
    std::string identifier;
    float transform[32];
    std::vector<uint32_t> markerIndices;
    std::vector<double> markerUs;
    std::vector<double> markerVs;
    bool markerListsGiven[3] = {false, false, false};
    bool setHeaderWritten = false;
    uint64_t setStart = 0;
    uint64_t resolutionTableOffset = 0;
    std::vector<uint64_t> resolutionExtents; // offset and count of each resolution written

    unsigned int declaredSurfels = 0;
    unsigned int writtenSurfels = 0;
    uint64_t resolutionStart = 0;
    std::unique_ptr<RecordCoder> coder;
    std::vector<unsigned char> buffer;
    size_t bufferedRecords = 0;
    KillerSurfel surfel;
};

} // namespace pnx
