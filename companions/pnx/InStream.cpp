/*
 * Checks a file's header and set table once on open, then serves sets, resolutions and surfels by
 * seeking to the extents noted on the way. The calls nest: seekSurfelSet, then seekResolution,
 * then readSurfel; setSought and resolutionSought tell which levels are in place, and an outer
 * seek clears the inner one. Surfels are read into buffer a batch at a time, decoded one by one
 * into the single surfel record and brought to the properties wanted. Coordinates pass through
 * conversion, which is rebuilt after the local frame has changed.
 */
#include "InStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "ByteCoding.h"
#include "PnxLayout.h"
#include "RecordCoder.h"

namespace pnx
{

using namespace bytes;

namespace
{

// Needs 128 bytes at p: two 4x4 matrices one after the other, which getMatrix later tells apart as
// part 0 and part 1.
void getMatrices(const unsigned char*& p, float* matrices)
{
    for (int i = 0; i < 32; ++i)
    {
        matrices[i] = getF32(p);
    }
}

} // namespace

// The stream owns file from here on and closes it in its destructor.
InStream::InStream(std::FILE* file, uint64_t size) : file(file), fileSize(size)
{
    std::memset(camera, 0, sizeof(camera));
    std::memset(transform, 0, sizeof(transform));
}

InStream::~InStream()
{
    std::fclose(file);
}

InStream* InStream::open(const char* fileName, const char* options)
{
    StreamOptions parsed;
    std::string why;
    if (fileName == nullptr)
    {
        setLastError("no file name");
        return nullptr;
    }
    if (!parsed.parse(options, &why))
    {
        setLastError(why);
        return nullptr;
    }
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr)
    {
        setLastError(std::string("cannot open ") + fileName + ": " + std::strerror(errno));
        return nullptr;
    }
    struct stat info;
    // Every later bounds check rests on the file's size, which st_size gives reliably only for a
    // regular file.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
    {
        setLastError(std::string(fileName) + " is not a regular file");
        std::fclose(file);
        return nullptr;
    }
    InStream* stream = new InStream(file, static_cast<uint64_t>(info.st_size));
    stream->bufferRecords = parsed.bufferRecords;
    // Like every open that yields no stream, a damaged header is told by getLastError() alone.
    stream->setVerbose(false);
    if (!stream->readHeader())
    {
        // This closes the file as well, so no fclose belongs here.
        delete stream;
        return nullptr;
    }
    stream->setVerbose(!parsed.quiet);
    return stream;
}

int InStream::close(InStream* stream)
{
    if (stream == nullptr)
    {
        return -1;
    }
    delete stream;
    return 0;
}

bool InStream::readAt(uint64_t offset, void* data, size_t size)
{
    // Compared by subtraction because offset + size could wrap. With a file of 100 bytes, offset
    // 90 and size 20 fail since 20 > 10, while size 0 at offset 100 passes.
    if (offset > fileSize || size > fileSize - offset)
    {
        status.fail("the file is truncated");
        return false;
    }
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 ||
        std::fread(data, 1, size, file) != size)
    {
        status.fail(std::ferror(file) ? std::string("cannot read: ") + std::strerror(errno)
                                      : std::string("the file is truncated"));
        return false;
    }
    return true;
}

bool InStream::readHeader()
{
    unsigned char header[layout::headerSize];
    // Reads no more than there is, so that a file of 3 bytes is told to be no pnx file and one
    // that ends after the magic to be too short, instead of both being called truncated.
    const size_t present = static_cast<size_t>(std::min<uint64_t>(fileSize, sizeof(header)));
    if (!readAt(0, header, present))
    {
        return false;
    }
    if (present < 4 || std::memcmp(header, layout::magic, 4) != 0)
    {
        status.fail("not a pnx file");
        return false;
    }
    if (present < sizeof(header))
    {
        status.fail("the file is too short for a pnx header");
        return false;
    }
    const unsigned char* p = header;
    p += 4;
    const uint16_t major = getU16(p);
    getU16(p); // later minor versions only add what this reader may skip
    if (major != layout::majorVersion)
    {
        status.fail("unsupported pnx version " + std::to_string(major));
        return false;
    }
    hasCamera = (getU32(p) & layout::hasCameraFlag) != 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        // x and y are read in statements of their own because the order in which arguments are
        // evaluated is unspecified; only one getF32 may stand in the call below.
        const double x = getF32(p);
        const double y = getF32(p);
        fileFrame.setAxis(axis, x, y, getF32(p));
    }
    if (!fileFrame.isValid())
    {
        status.fail("the file's right, up and back vectors are no set of axes");
        return false;
    }
    const uint32_t titleLength = getU32(p);
    const uint32_t sets = getU32(p);
    const uint64_t tableOffset = getU64(p);
    // Summed in 64 bits, so even the largest titleLength cannot wrap; the title is allocated only
    // after this end is known to lie within the file.
    uint64_t end = layout::headerSize + static_cast<uint64_t>(titleLength) +
                   (hasCamera ? layout::matrixPairSize : 0);
    if (end > fileSize)
    {
        status.fail("the header is truncated");
        return false;
    }
    title.assign(titleLength, '\0');
    if (!readAt(layout::headerSize, &title[0], titleLength))
    {
        return false;
    }
    if (hasCamera)
    {
        unsigned char matrices[layout::matrixPairSize];
        if (!readAt(layout::headerSize + titleLength, matrices, sizeof(matrices)))
        {
            return false;
        }
        const unsigned char* q = matrices;
        getMatrices(q, camera);
    }
    // The order of the tests matters: tableOffset is known not to exceed fileSize before it is
    // subtracted. Dividing the space left, rather than multiplying sets, keeps the check free of
    // overflow.
    if (tableOffset < end || tableOffset > fileSize ||
        sets > (fileSize - tableOffset) / layout::tableEntrySize)
    {
        status.fail("the set table lies outside the file");
        return false;
    }
    std::vector<unsigned char> table(static_cast<size_t>(sets) * layout::tableEntrySize);
    if (!readAt(tableOffset, table.data(), table.size()))
    {
        return false;
    }
    // From here on end is the lowest offset at which the next set may start. After a set at 1000
    // of size 500 the next may start at 1500 or later; gaps are allowed.
    end = tableOffset + table.size();
    const unsigned char* q = table.data();
    setExtents.resize(2 * static_cast<size_t>(sets));
    for (uint32_t i = 0; i < sets; ++i)
    {
        const uint64_t offset = getU64(q);
        const uint64_t size = getU64(q);
        // In order and apart: a file cannot make its sets count more often than it holds them.
        const std::string set = "surfel set " + std::to_string(i);
        if (offset < end)
        {
            status.fail(set + " overlaps the set table or another set");
            return false;
        }
        if (offset > fileSize || size > fileSize - offset)
        {
            status.fail("the file is truncated: " + set + " ends beyond it");
            return false;
        }
        // seekSurfelSet subtracts setHeaderSize from this size and relies on the result not
        // wrapping.
        if (size < layout::setHeaderSize)
        {
            status.fail(set + " is too short for its header");
            return false;
        }
        setExtents[2 * i] = offset;
        setExtents[2 * i + 1] = size;
        end = offset + size;
    }
    return true;
}

void InStream::setLocalRightVector(double x, double y, double z)
{
    localFrame.setRight(x, y, z);
    // Only marks the conversion as outdated; the next seekSurfelSet or matrix request rebuilds it,
    // and readSurfel goes on with the one last built.
    conversionValid = false;
}

void InStream::setLocalUpVector(double x, double y, double z)
{
    localFrame.setUp(x, y, z);
    conversionValid = false;
}

void InStream::setLocalBackVector(double x, double y, double z)
{
    localFrame.setBack(x, y, z);
    conversionValid = false;
}

bool InStream::updateConversion()
{
    if (conversionValid)
    {
        return true;
    }
    // Checked here and not in the setters, since a frame changed one direction at a time may pass
    // through invalid states: with up set to z, back is still z until it is set too.
    if (!localFrame.isValid())
    {
        status.fail("the local right, up and back vectors are no set of axes");
        return false;
    }
    conversion = FrameConversion(fileFrame, localFrame);
    conversionValid = true;
    return true;
}

bool InStream::hasField(Field field) const
{
    switch (field)
    {
    case SCENE_CAMERA_TRANSFORM:
        return hasCamera;
    case SURFEL_SET_COUNT:
        return true;
    case SURFEL_SET_RESOLUTION_COUNT:
        // The flag decides and not the members, which can still hold values of an earlier set
        // after a failed seek.
        return setSought;
    case SURFEL_SET_PREFERRED_RESOLUTION:
        return setSought && preferredResolution != NO_PREFERRED_RESOLUTION;
    case SURFEL_SET_MARKER_COUNT:
        return setSought;
    case SURFEL_SET_MARKER_SURFEL_INDICES:
    case SURFEL_SET_MARKER_SURFEL_US:
    case SURFEL_SET_MARKER_SURFEL_VS:
        return setSought && !markerIndices.empty();
    case RESOLUTION_SURFEL_COUNT:
        return resolutionSought;
    }
    return false;
}

unsigned int InStream::getFieldUInt32(Field field, unsigned int defaultValue) const
{
    if (!hasField(field))
    {
        return defaultValue;
    }
    switch (field)
    {
    case SURFEL_SET_COUNT:
        return static_cast<unsigned int>(setExtents.size() / 2);
    case SURFEL_SET_RESOLUTION_COUNT:
        return static_cast<unsigned int>(resolutionExtents.size() / 2);
    case SURFEL_SET_PREFERRED_RESOLUTION:
        return preferredResolution;
    case SURFEL_SET_MARKER_COUNT:
        return static_cast<unsigned int>(markerIndices.size());
    case RESOLUTION_SURFEL_COUNT:
        // Loses nothing, because seekSurfelSet refuses counts above UINT32_MAX.
        return static_cast<unsigned int>(surfelCount);
    default:
        return defaultValue;
    }
}

unsigned int InStream::getFieldUInt32ArrIdx(Field field, unsigned int index,
                                            unsigned int defaultValue) const
{
    if (field != SURFEL_SET_MARKER_SURFEL_INDICES || !hasField(field) ||
        index >= markerIndices.size())
    {
        return defaultValue;
    }
    return markerIndices[index];
}

double InStream::getFieldDoubleArrIdx(Field field, unsigned int index, double defaultValue) const
{
    // One bound serves both lists, as seekSurfelSet gives markerUs and markerVs the size of
    // markerIndices.
    if (!hasField(field) || index >= markerIndices.size())
    {
        return defaultValue;
    }
    if (field == SURFEL_SET_MARKER_SURFEL_US)
    {
        return markerUs[index];
    }
    if (field == SURFEL_SET_MARKER_SURFEL_VS)
    {
        return markerVs[index];
    }
    return defaultValue;
}

int InStream::seekSurfelSet(unsigned int index)
{
    // Both flags go down first and setSought comes up only at the very end, so a seek that fails
    // at any step leaves no set sought.
    setSought = false;
    resolutionSought = false;
    if (index >= setExtents.size() / 2)
    {
        return status.fail("seekSurfelSet: there is no set " + std::to_string(index));
    }
    // Done before any surfel can be read, because readSurfel hands conversion to the coder without
    // checking it.
    if (!updateConversion())
    {
        return -1;
    }
    const std::string where = "surfel set " + std::to_string(index) + ": ";
    const uint64_t start = setExtents[2 * index];
    const uint64_t size = setExtents[2 * index + 1];
    unsigned char fixed[layout::setHeaderSize];
    if (!readAt(start, fixed, sizeof(fixed)))
    {
        return -1;
    }
    const unsigned char* p = fixed;
    const uint32_t hints = getU32(p);
    const uint32_t identifierLength = getU32(p);
    const uint32_t markers = getU32(p);
    const uint32_t resolutions = getU32(p);
    const uint32_t preferred = getU32(p);
    // Read only to move p on to the matrices, which are taken from there once the lists have been
    // checked.
    getU32(p);
    if (const char* why = RecordCoder::checkHints(hints))
    {
        return status.fail(where + why);
    }
    // Every length fits the block before anything is allocated for it.
    const uint64_t variable = static_cast<uint64_t>(identifierLength) +
                              static_cast<uint64_t>(markers) * layout::markerSize +
                              static_cast<uint64_t>(resolutions) * layout::resolutionEntrySize;
    // A set's size was checked on open to be at least setHeaderSize, so the difference cannot
    // wrap.
    if (variable > size - layout::setHeaderSize)
    {
        return status.fail(where + "its lists are longer than its block");
    }
    if (preferred != NO_PREFERRED_RESOLUTION && preferred >= resolutions)
    {
        return status.fail(where + "its preferred resolution does not exist");
    }
    std::vector<unsigned char> rest(static_cast<size_t>(variable));
    if (!readAt(start + layout::setHeaderSize, rest.data(), rest.size()))
    {
        return -1;
    }
    getMatrices(p, transform);
    // The lists follow each other without gaps: identifier, all indices, all u, all v, then the
    // resolution table. q runs through them once, so the loops must keep this order.
    const unsigned char* q = rest.data();
    identifier.assign(reinterpret_cast<const char*>(q), identifierLength);
    q += identifierLength;
    markerIndices.resize(markers);
    markerUs.resize(markers);
    markerVs.resize(markers);
    for (uint32_t& markerIndex : markerIndices)
    {
        markerIndex = getU32(q);
    }
    for (double& u : markerUs)
    {
        u = getF64(q);
    }
    for (double& v : markerVs)
    {
        v = getF64(q);
    }
    coder.reset(new RecordCoder(hints));
    const uint64_t recordSize = coder->getRecordSize();
    const uint64_t blockEnd = start + size;
    uint64_t end = start + layout::setHeaderSize + variable;
    resolutionExtents.resize(2 * static_cast<size_t>(resolutions));
    for (uint32_t r = 0; r < resolutions; ++r)
    {
        const uint64_t offset = getU64(q);
        const uint64_t count = getU64(q);
        // Resolutions must come in order, without overlap and inside the block. Dividing avoids an
        // overflow of count * recordSize: with 100 bytes left and records of 20, a count of 5
        // passes and 6 fails.
        if (offset < end || offset > blockEnd || count > (blockEnd - offset) / recordSize)
        {
            return status.fail(where + "resolution " + std::to_string(r) +
                               " lies outside its block");
        }
        if (count > UINT32_MAX)
        {
            return status.fail(where + "resolution " + std::to_string(r) + " has too many surfels");
        }
        resolutionExtents[2 * r] = offset;
        resolutionExtents[2 * r + 1] = count;
        end = offset + count * recordSize;
    }
    setHints = hints;
    preferredResolution = preferred;
    // The false marks the record as one being read, which makes applyConversions go from the set's
    // properties to the user's.
    surfel.setStreamHints(hints, false);
    setSought = true;
    return 0;
}

char* InStream::getSurfelSetIdentifier() const
{
    // One byte more for the terminating zero, so an empty identifier still gives a valid string;
    // null comes back only when malloc fails.
    char* copy = static_cast<char*>(std::malloc(identifier.size() + 1));
    if (copy != nullptr)
    {
        std::memcpy(copy, identifier.c_str(), identifier.size() + 1);
    }
    return copy;
}

int InStream::getMatrix(Transform which, int part, float* matrix)
{
    const float* source = nullptr;
    if (which == Transform::SCENE_CAMERA)
    {
        source = hasCamera ? camera : nullptr;
    }
    else
    {
        source = setSought ? transform : nullptr;
    }
    if (source == nullptr)
    {
        // A missing camera or set gives -1 without a failure in status, unlike an invalid local
        // frame. In both cases matrix is left untouched.
        return -1;
    }
    if (!updateConversion())
    {
        return -1;
    }
    std::memcpy(matrix, source + 16 * part, 16 * sizeof(float));
    conversion.applyToMatrix(matrix);
    return 0;
}

int InStream::apiGetScalationTranslation4x4(Transform which, float* matrix)
{
    return getMatrix(which, 0, matrix);
}

int InStream::apiGetRotation4x4(Transform which, float* matrix)
{
    return getMatrix(which, 1, matrix);
}

int InStream::seekResolution(unsigned int index)
{
    resolutionSought = false;
    // resolutionExtents counts only while a set is sought, so setSought is tested before its size.
    if (!setSought || index >= resolutionExtents.size() / 2)
    {
        return status.fail("seekResolution: there is no resolution " + std::to_string(index));
    }
    resolutionOffset = resolutionExtents[2 * index];
    surfelCount = resolutionExtents[2 * index + 1];
    surfelsRead = 0;
    // With both counters at 0 the buffer counts as used up, and the first readSurfel fills it.
    bufferedRecords = 0;
    nextRecord = 0;
    // A small resolution gets a small buffer: 100 surfels take 100 records even when bufferRecords
    // is 8192.
    const uint64_t records = std::min<uint64_t>(bufferRecords, surfelCount);
    buffer.resize(static_cast<size_t>(records * coder->getRecordSize()));
    surfel.reset();
    resolutionSought = true;
    return 0;
}

int InStream::fillRwBuffer()
{
    const size_t recordSize = coder->getRecordSize();
    // The last batch may be shorter: 20000 surfels with room for 8192 records come as 8192, 8192
    // and 3616.
    const uint64_t records =
        std::min<uint64_t>(buffer.size() / recordSize, surfelCount - surfelsRead);
    // surfelsRead counts surfels already delivered, so it is also the index of the first record to
    // fetch, provided the buffer is used up. A failed read leaves the counters alone, and the next
    // readSurfel tries again.
    if (!readAt(resolutionOffset + surfelsRead * recordSize, buffer.data(),
                static_cast<size_t>(records * recordSize)))
    {
        return -1;
    }
    bufferedRecords = static_cast<size_t>(records);
    nextRecord = 0;
    return 0;
}

int InStream::readSurfel()
{
    if (!resolutionSought || surfelsRead >= surfelCount)
    {
        return status.fail("readSurfel: no surfel left in the resolution");
    }
    if (nextRecord >= bufferedRecords && fillRwBuffer() != 0)
    {
        return -1;
    }
    const unsigned char* record = buffer.data() + nextRecord * coder->getRecordSize();
    // On failure neither counter moves, so another call meets the same record again.
    if (!coder->decode(record, conversion, surfel))
    {
        return status.fail("surfel " + std::to_string(surfelsRead) +
                           " has a normal code outside the cube map");
    }
    // Comes after decoding, since missing properties may be derived from the values just read.
    surfel.applyConversions();
    ++nextRecord;
    ++surfelsRead;
    return 0;
}

} // namespace pnx
