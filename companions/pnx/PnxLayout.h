#pragma once

#include <cstddef>
#include <cstdint>

// Sizes and offsets of the file layout documented in Pnx.h, shared by both streams.
namespace pnx
{
namespace layout
{

const char magic[4] = {'G', 'F', 'L', 'F'};
const uint16_t majorVersion = 1;
const uint16_t minorVersion = 0;
const uint32_t hasCameraFlag = 0x1;

const size_t headerSize = 64;
const size_t matrixPairSize = 128;
const size_t tableEntrySize = 16;
const size_t setHeaderSize = 24 + matrixPairSize;
// Index, u and v of one marker.
const size_t markerSize = 4 + 8 + 8;
const size_t resolutionEntrySize = 16;

} // namespace layout
} // namespace pnx
