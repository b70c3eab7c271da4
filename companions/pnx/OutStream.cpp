/*
 * Writes a surfel file front to back into a temporary file beside its target and renames it over
 * the target once everything has been written. A state field, checked at the start of the calls
 * that build the file, enforces their order, and the first failure is kept in a status object that
 * makes later calls fail. Sizes and offsets unknown in advance are handled by writing zeroed
 * tables first and overwriting them once the data behind them is out. A running byte position
 * supplies those offsets, so appended data has to pass through the one function that advances it.
 * Surfels are encoded from one shared record into a memory buffer that is flushed when full and at
 * the end of a resolution.
 */
#include "OutStream.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "ByteCoding.h"
#include "PnxLayout.h"
#include "RecordCoder.h"

namespace pnx
{

using namespace bytes;

namespace
{

void setIdentity(float* matrix)
{
    // The diagonal of a 4x4 matrix lies at indices 0, 5, 10 and 15, the multiples of 5, so the
    // result is the same in row or column order.
    for (int i = 0; i < 16; ++i)
    {
        matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
}

// Writes both matrices of a pair, 32 floats or 128 bytes, and leaves p just behind them because it
// is taken by reference.
void putMatrices(unsigned char*& p, const float* matrices)
{
    for (int i = 0; i < 32; ++i)
    {
        putF32(p, matrices[i]);
    }
}

// The file a name stands for: a symbolic link is replaced by a new file where it points, as
// an editor saving through it would expect.
std::string resolveTarget(const char* fileName)
{
    struct stat info;
    // lstat looks at the link itself; stat would follow it and never report one. A plain name, a
    // name that does not exist yet and a link that cannot be resolved all fall through to the name
    // as given.
    if (lstat(fileName, &info) == 0 && S_ISLNK(info.st_mode))
    {
        char resolved[PATH_MAX];
        if (realpath(fileName, resolved) != nullptr)
        {
            return resolved;
        }
    }
    return fileName;
}

// A new file beside the target, made by this call alone; its descriptor, or -1.
int createTemporary(const std::string& target, std::string* name)
{
    std::random_device device;
    // The clock is mixed into the seed because random_device may be deterministic on some
    // platforms, which would make separate runs try the same names.
    std::mt19937_64 random(
        device() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // O_EXCL makes open fail with EEXIST when the name is taken, and only that error is worth
    // another name. Others, such as a missing directory, end the loop at once with errno still set
    // for the caller's message.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[32];
        // The mask keeps 48 bits, which is at most 12 hex digits, so the suffix has 14 characters
        // and fits the array with its terminating zero.
        std::snprintf(suffix, sizeof(suffix), ".%012llx~",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        *name = target + suffix;
        // The mode is that of any new file, narrowed by the umask.
        const int descriptor = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
        {
            return descriptor;
        }
    }
    return -1;
}

} // namespace

OutStream::OutStream(std::FILE* file, std::string target, std::string temporary)
    : file(file), target(std::move(target)), temporary(std::move(temporary))
{
    setIdentity(camera);
    setIdentity(camera + 16);
    // Until beginSurfelSet narrows the hints to those of a set, the record is set up for all
    // properties.
    surfel.setStreamHints(ALL_PROPERTIES, true);
}

// Both close and discard have set file to null by the time they delete the stream, so the fclose
// here is only a backstop against leaking the handle.
OutStream::~OutStream()
{
    if (file != nullptr)
    {
        std::fclose(file);
    }
}

OutStream* OutStream::open(const char* fileName, const char* options)
{
    StreamOptions parsed;
    std::string why;
    if (fileName == nullptr || *fileName == '\0')
    {
        setLastError("no file name");
        return nullptr;
    }
    // Options are parsed before anything is created, so a rejected string leaves no file on disk.
    if (!parsed.parse(options, &why))
    {
        setLastError(why);
        return nullptr;
    }
    const std::string target = resolveTarget(fileName);
    std::string temporary;
    const int descriptor = createTemporary(target, &temporary);
    if (descriptor < 0)
    {
        setLastError("cannot create " + target + ": " + std::strerror(errno));
        return nullptr;
    }
    // A file being replaced keeps its permissions.
    struct stat info;
    if (stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    {
        // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
        fchmod(descriptor, info.st_mode & 07777);
    }
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr)
    {
        // The message is built before the cleanup calls, which could overwrite errno. The
        // descriptor must be closed by hand because a failed fdopen does not take it over.
        setLastError("cannot write " + target + ": " + std::strerror(errno));
        ::close(descriptor);
        unlink(temporary.c_str());
        return nullptr;
    }
    OutStream* stream = new OutStream(file, target, temporary);
    stream->setVerbose(!parsed.quiet);
    stream->bufferRecords = parsed.bufferRecords;
    return stream;
}

int OutStream::close(OutStream* stream)
{
    if (stream == nullptr)
    {
        return -1;
    }
    // An incomplete file is turned into a failure here, so the test below skips the rename and the
    // temporary file is removed like that of any other failed stream.
    if (!stream->status.hasFailed() && stream->state != State::DONE)
    {
        stream->status.fail("close: the file is incomplete");
    }
    if (!stream->status.hasFailed())
    {
        std::FILE* file = stream->file;
        // Cleared before fclose, which invalidates the handle even when it fails; otherwise
        // removeTemporary or the destructor would close it a second time.
        stream->file = nullptr;
        const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
        // Saved because fclose may change errno. fclose stands first in the condition below so
        // that it runs even after a failed flush.
        const int error = errno;
        if (std::fclose(file) != 0 || !flushed)
        {
            stream->status.fail("cannot write " + stream->target + ": " +
                                std::strerror(flushed ? errno : error));
        }
        else if (std::rename(stream->temporary.c_str(), stream->target.c_str()) != 0)
        {
            stream->status.fail("cannot replace " + stream->target + ": " + std::strerror(errno));
        }
    }
    // Read again because flushing, closing or renaming may have failed since the last test.
    const bool failed = stream->status.hasFailed();
    if (failed)
    {
        stream->removeTemporary();
    }
    delete stream;
    return failed ? -1 : 0;
}

void OutStream::discard(OutStream* stream)
{
    if (stream != nullptr)
    {
        stream->removeTemporary();
        delete stream;
    }
}

void OutStream::removeTemporary()
{
    if (file != nullptr)
    {
        std::fclose(file);
        file = nullptr;
    }
    unlink(temporary.c_str());
}

bool OutStream::mayCall(State expected, const char* call, bool beforeSetHeader)
{
    // An earlier failure returns without a new message, so the first error remains the one
    // reported.
    if (status.hasFailed())
    {
        return false;
    }
    // The state alone does not protect the set's header: after the first endResolution the state
    // is SET again, yet a call like setSurfelSetIdentifier must fail because the header is already
    // in the file.
    if (state != expected || (beforeSetHeader && setHeaderWritten))
    {
        status.fail(std::string(call) + ": called out of order");
        return false;
    }
    return true;
}

bool OutStream::writeBytes(const void* data, size_t size)
{
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
    {
        status.fail("cannot write " + target + ": " + std::strerror(errno));
        return false;
    }
    // Advanced only after a full write. Table offsets and block sizes are computed from this
    // value, so it has to equal the file's length.
    position += size;
    return true;
}

bool OutStream::patch(uint64_t offset, const std::vector<unsigned char>& data)
{
    // Only overwrites bytes already reserved, so position stays unchanged. The final seek is
    // essential: without it the next append would land behind the patched table and overwrite
    // data.
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 ||
        std::fwrite(data.data(), 1, data.size(), file) != data.size() ||
        fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        status.fail("cannot write " + target + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

int OutStream::beginHeader()
{
    if (!mayCall(State::START, "beginHeader"))
    {
        return -1;
    }
    state = State::HEADER;
    return 0;
}

int OutStream::setTitle(const char* text)
{
    if (!mayCall(State::HEADER, "setTitle"))
    {
        return -1;
    }
    title = text != nullptr ? text : "";
    // The length is stored in the header as a u32.
    if (title.size() > UINT32_MAX)
    {
        return status.fail("setTitle: the title is too long");
    }
    return 0;
}

int OutStream::setRightVec3(double x, double y, double z)
{
    if (!mayCall(State::HEADER, "setRightVec3"))
    {
        return -1;
    }
    frame.setRight(x, y, z);
    return 0;
}

int OutStream::setUpVec3(double x, double y, double z)
{
    if (!mayCall(State::HEADER, "setUpVec3"))
    {
        return -1;
    }
    frame.setUp(x, y, z);
    return 0;
}

int OutStream::setBackVec3(double x, double y, double z)
{
    if (!mayCall(State::HEADER, "setBackVec3"))
    {
        return -1;
    }
    frame.setBack(x, y, z);
    return 0;
}

int OutStream::setSceneCameraTransformTwice4x4(const float* scaleTranslation, const float* rotation)
{
    if (!mayCall(State::HEADER, "setSceneCameraTransformTwice4x4"))
    {
        return -1;
    }
    std::memcpy(camera, scaleTranslation, 16 * sizeof(float));
    std::memcpy(camera + 16, rotation, 16 * sizeof(float));
    hasCamera = true;
    return 0;
}

int OutStream::endHeader()
{
    if (!mayCall(State::HEADER, "endHeader"))
    {
        return -1;
    }
    // The axes are checked only here since they arrive one at a time. Swapping right and up, for
    // instance, leaves both along y between the two calls.
    if (!frame.isValid())
    {
        return status.fail("endHeader: the right, up and back vectors must lie along three "
                           "different axes");
    }
    state = State::AFTER_HEADER;
    return 0;
}

int OutStream::beginSurfelSetList(unsigned int count)
{
    if (!mayCall(State::AFTER_HEADER, "beginSurfelSetList"))
    {
        return -1;
    }
    // The header goes out now that it knows where the set table lies: right behind it.
    tableOffset = layout::headerSize + title.size() + (hasCamera ? layout::matrixPairSize : 0);
    // With a title of 10 bytes and a camera the table starts at 64 + 10 + 128 = 202, which is also
    // the size of this buffer.
    std::vector<unsigned char> header(static_cast<size_t>(tableOffset));
    unsigned char* p = header.data();
    std::memcpy(p, layout::magic, 4);
    p += 4;
    putU16(p, layout::majorVersion);
    putU16(p, layout::minorVersion);
    putU32(p, hasCamera ? layout::hasCameraFlag : 0);
    for (int axis = 0; axis < 3; ++axis)
    {
        for (int i = 0; i < 3; ++i)
        {
            putF32(p, static_cast<float>(frame.getAxis(axis)[i]));
        }
    }
    putU32(p, static_cast<uint32_t>(title.size()));
    putU32(p, count);
    putU64(p, tableOffset);
    std::memcpy(p, title.data(), title.size());
    p += title.size();
    if (hasCamera)
    {
        putMatrices(p, camera);
    }
    if (!writeBytes(header.data(), header.size()))
    {
        return -1;
    }
    // The table is filled in as the sets are done.
    const std::vector<unsigned char> zeros(64 * 1024, 0);
    // Writes the empty table in pieces, so a large count needs no large allocation. For 5000 sets
    // it takes 80000 bytes: one piece of 65536, then one of 14464.
    for (uint64_t left = static_cast<uint64_t>(count) * layout::tableEntrySize; left > 0;)
    {
        const size_t now = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
        if (!writeBytes(zeros.data(), now))
        {
            return -1;
        }
        left -= now;
    }
    setCount = count;
    setExtents.clear();
    state = State::LIST;
    return 0;
}

int OutStream::endSurfelSetList()
{
    if (!mayCall(State::LIST, "endSurfelSetList"))
    {
        return -1;
    }
    // Each finished set adds two values, offset and size, so 3 announced sets need 6 entries here.
    if (setExtents.size() != 2 * static_cast<size_t>(setCount))
    {
        return status.fail("endSurfelSetList: fewer sets than announced");
    }
    if (setCount > 0)
    {
        std::vector<unsigned char> table(setExtents.size() * 8);
        unsigned char* p = table.data();
        for (uint64_t value : setExtents)
        {
            putU64(p, value);
        }
        if (!patch(tableOffset, table))
        {
            return -1;
        }
    }
    state = State::DONE;
    return 0;
}

int OutStream::beginSurfelSet(unsigned int hints, unsigned int count)
{
    if (!mayCall(State::LIST, "beginSurfelSet"))
    {
        return -1;
    }
    if (setExtents.size() >= 2 * static_cast<size_t>(setCount))
    {
        return status.fail("beginSurfelSet: more sets than announced");
    }
    // checkHints returns null for usable hints, otherwise the reason they are refused.
    if (const char* why = RecordCoder::checkHints(hints))
    {
        return status.fail(std::string("beginSurfelSet: ") + why);
    }
    setHints = hints;
    resolutionCount = count;
    // Everything optional is reset, so a set never inherits the identifier, transformation or
    // markers of the one before it.
    preferredResolution = NO_PREFERRED_RESOLUTION;
    identifier.clear();
    setIdentity(transform);
    setIdentity(transform + 16);
    markerIndices.clear();
    markerUs.clear();
    markerVs.clear();
    markerListsGiven[0] = markerListsGiven[1] = markerListsGiven[2] = false;
    setHeaderWritten = false;
    // The set's header is written later, but nothing else is written in between, so the block does
    // begin at the current end of the file.
    setStart = position;
    resolutionExtents.clear();
    // The record size depends on the hints, so each set gets its own coder.
    coder.reset(new RecordCoder(hints));
    surfel.setStreamHints(hints, true);
    state = State::SET;
    return 0;
}

int OutStream::setSurfelSetIdentifier(const char* text)
{
    if (!mayCall(State::SET, "setSurfelSetIdentifier", true))
    {
        return -1;
    }
    identifier = text != nullptr ? text : "";
    if (identifier.size() > UINT32_MAX)
    {
        return status.fail("setSurfelSetIdentifier: the identifier is too long");
    }
    return 0;
}

int OutStream::setSurfelSetTransformTwice4x4(const float* scaleTranslation, const float* rotation)
{
    if (!mayCall(State::SET, "setSurfelSetTransformTwice4x4", true))
    {
        return -1;
    }
    std::memcpy(transform, scaleTranslation, 16 * sizeof(float));
    std::memcpy(transform + 16, rotation, 16 * sizeof(float));
    return 0;
}

int OutStream::setSurfelSetMarkerSurfelIndices(unsigned int count, const unsigned int* indices)
{
    if (!mayCall(State::SET, "setSurfelSetMarkerSurfelIndices", true))
    {
        return -1;
    }
    markerIndices.assign(indices, indices + count);
    markerListsGiven[0] = true;
    return 0;
}

int OutStream::setSurfelSetMarkerSurfelUs(unsigned int count, const double* us)
{
    if (!mayCall(State::SET, "setSurfelSetMarkerSurfelUs", true))
    {
        return -1;
    }
    markerUs.assign(us, us + count);
    markerListsGiven[1] = true;
    return 0;
}

int OutStream::setSurfelSetMarkerSurfelVs(unsigned int count, const double* vs)
{
    if (!mayCall(State::SET, "setSurfelSetMarkerSurfelVs", true))
    {
        return -1;
    }
    markerVs.assign(vs, vs + count);
    markerListsGiven[2] = true;
    return 0;
}

int OutStream::setSurfelSetPreferredResolution(unsigned int resolution)
{
    if (!mayCall(State::SET, "setSurfelSetPreferredResolution", true))
    {
        return -1;
    }
    // Checked against the announced count, not the resolutions written so far: with 3 announced, 0
    // to 2 are accepted. To have no preference, leave the call out.
    if (resolution >= resolutionCount)
    {
        return status.fail("setSurfelSetPreferredResolution: no such resolution");
    }
    preferredResolution = resolution;
    return 0;
}

// Called late, by the first beginResolution or by endSurfelSet when there was none, because the
// optional setters may come in any order and change the header's size.
int OutStream::writeSetHeader()
{
    const size_t markers = markerIndices.size();
    if (markerUs.size() != markers || markerVs.size() != markers)
    {
        return status.fail("the marker lists of a set differ in length");
    }
    // Dividing the limit avoids an overflow that multiplying the marker count could cause, and it
    // also ensures that the count fits its u32 field.
    if (markers > (UINT32_MAX - layout::setHeaderSize) / layout::markerSize)
    {
        return status.fail("too many markers");
    }
    // For example, a 5-byte identifier, 2 markers and 3 resolutions give 152 + 5 + 40 + 48 = 245
    // bytes.
    const size_t size = layout::setHeaderSize + identifier.size() + markers * layout::markerSize +
                        static_cast<size_t>(resolutionCount) * layout::resolutionEntrySize;
    std::vector<unsigned char> header(size, 0);
    unsigned char* p = header.data();
    putU32(p, setHints);
    putU32(p, static_cast<uint32_t>(identifier.size()));
    putU32(p, static_cast<uint32_t>(markers));
    putU32(p, resolutionCount);
    putU32(p, preferredResolution);
    putU32(p, 0);
    putMatrices(p, transform);
    std::memcpy(p, identifier.data(), identifier.size());
    p += identifier.size();
    // The markers are stored list by list, all indices, then all u, then all v, not marker by
    // marker.
    for (uint32_t index : markerIndices)
    {
        putU32(p, index);
    }
    for (double u : markerUs)
    {
        putF64(p, u);
    }
    for (double v : markerVs)
    {
        putF64(p, v);
    }
    // The resolution table stays zero until the resolutions are done.
    resolutionTableOffset = position + static_cast<uint64_t>(p - header.data());
    if (!writeBytes(header.data(), header.size()))
    {
        return -1;
    }
    setHeaderWritten = true;
    return 0;
}

int OutStream::endSurfelSet()
{
    if (!mayCall(State::SET, "endSurfelSet"))
    {
        return -1;
    }
    // A set without resolutions still needs its header, which no beginResolution has written.
    if (!setHeaderWritten && writeSetHeader() != 0)
    {
        return -1;
    }
    if (resolutionExtents.size() != 2 * static_cast<size_t>(resolutionCount))
    {
        return status.fail("endSurfelSet: fewer resolutions than announced");
    }
    if (resolutionCount > 0)
    {
        std::vector<unsigned char> table(resolutionExtents.size() * 8);
        unsigned char* p = table.data();
        for (uint64_t value : resolutionExtents)
        {
            putU64(p, value);
        }
        if (!patch(resolutionTableOffset, table))
        {
            return -1;
        }
    }
    setExtents.push_back(setStart);
    // The size spans header, tables and records. patch returns to the end, so position still marks
    // the end of the block.
    setExtents.push_back(position - setStart);
    coder.reset();
    state = State::LIST;
    return 0;
}

int OutStream::beginResolution(unsigned int surfelCount)
{
    if (!mayCall(State::SET, "beginResolution"))
    {
        return -1;
    }
    // Must come before resolutionStart is taken, since writing the header moves position.
    if (!setHeaderWritten && writeSetHeader() != 0)
    {
        return -1;
    }
    if (resolutionExtents.size() >= 2 * static_cast<size_t>(resolutionCount))
    {
        return status.fail("beginResolution: more resolutions than announced");
    }
    declaredSurfels = surfelCount;
    writtenSurfels = 0;
    resolutionStart = position;
    // Small resolutions get a buffer of just their own size, and the lower bound of 1 keeps room
    // for a record when no surfels are announced.
    const size_t records = std::min<size_t>(bufferRecords, std::max(surfelCount, 1u));
    buffer.resize(records * coder->getRecordSize());
    bufferedRecords = 0;
    state = State::RESOLUTION;
    return 0;
}

int OutStream::writeSurfel()
{
    if (!mayCall(State::RESOLUTION, "writeSurfel"))
    {
        return -1;
    }
    if (writtenSurfels >= declaredSurfels)
    {
        return status.fail("writeSurfel: more surfels than announced");
    }
    const size_t recordSize = coder->getRecordSize();
    // Flushes only when the next record would not fit. With 8192 buffered records and 10000
    // surfels, the 8193rd call writes the first 8192, and endResolution writes the remaining 1808.
    if ((bufferedRecords + 1) * recordSize > buffer.size() && flushRwBuffer0() != 0)
    {
        return -1;
    }
    // The slot is computed after a possible flush, which sets bufferedRecords back to 0.
    coder->encode(surfel, buffer.data() + bufferedRecords * recordSize);
    ++bufferedRecords;
    ++writtenSurfels;
    return 0;
}

int OutStream::flushRwBuffer0()
{
    if (!writeBytes(buffer.data(), bufferedRecords * coder->getRecordSize()))
    {
        return -1;
    }
    bufferedRecords = 0;
    return 0;
}

int OutStream::endResolution()
{
    if (!mayCall(State::RESOLUTION, "endResolution"))
    {
        return -1;
    }
    // The last records must be out before the set's size is taken or another resolution starts, as
    // both rely on position.
    if (flushRwBuffer0() != 0)
    {
        return -1;
    }
    if (writtenSurfels != declaredSurfels)
    {
        return status.fail("endResolution: fewer surfels than announced");
    }
    resolutionExtents.push_back(resolutionStart);
    // The second value is the number of surfels, unlike the set table, which stores a size in
    // bytes.
    resolutionExtents.push_back(declaredSurfels);
    state = State::SET;
    return 0;
}

} // namespace pnx
