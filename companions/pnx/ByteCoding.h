/*
 * Each put function stores a number at the cursor p and each get function loads one; both take the
 * cursor by reference and leave it just past the bytes handled, so a record is coded by a run of
 * calls in field order. Room in the buffer is not checked here: the caller has to make sure of it
 * first. Floating-point values travel as bit patterns through the integer functions.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Little-endian numbers in byte buffers, whatever the machine's own order.
namespace pnx
{
namespace bytes
{

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const bool littleEndianHost = true;
#else
// A compiler that does not define __BYTE_ORDER__ ends up here too; the byte loops give the same
// result on either order.
const bool littleEndianHost = false;
#endif

inline void putU8(unsigned char*& p, uint8_t value)
{
    *p++ = value;
}

inline void putU16(unsigned char*& p, uint16_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p += 2;
}

inline void putU32(unsigned char*& p, uint32_t value)
{
    if (littleEndianHost)
    {
        // memcpy and not a cast pointer, since p may stand at any alignment.
        std::memcpy(p, &value, 4);
        p += 4;
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        // Lowest byte first: 0x11223344 becomes 44 33 22 11.
        p[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    p += 4;
}

inline void putU64(unsigned char*& p, uint64_t value)
{
    if (littleEndianHost)
    {
        std::memcpy(p, &value, 8);
        p += 8;
        return;
    }
    for (int i = 0; i < 8; ++i)
    {
        p[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    p += 8;
}

inline void putF32(unsigned char*& p, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    putU32(p, bits);
}

inline void putF64(unsigned char*& p, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    putU64(p, bits);
}

inline uint8_t getU8(const unsigned char*& p)
{
    return *p++;
}

inline uint16_t getU16(const unsigned char*& p)
{
    const uint16_t value = static_cast<uint16_t>(p[0] | p[1] << 8);
    p += 2;
    return value;
}

inline uint32_t getU32(const unsigned char*& p)
{
    uint32_t value = 0;
    if (littleEndianHost)
    {
        std::memcpy(&value, p, 4);
        p += 4;
        return value;
    }
    for (int i = 0; i < 4; ++i)
    {
        // Widened before the shift: a byte of 0x80 or more moved up by 24 would not fit an int.
        value |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
    p += 4;
    return value;
}

inline uint64_t getU64(const unsigned char*& p)
{
    uint64_t value = 0;
    if (littleEndianHost)
    {
        std::memcpy(&value, p, 8);
        p += 8;
        return value;
    }
    for (int i = 0; i < 8; ++i)
    {
        value |= static_cast<uint64_t>(p[i]) << (8 * i);
    }
    p += 8;
    return value;
}

inline float getF32(const unsigned char*& p)
{
    const uint32_t bits = getU32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

inline double getF64(const unsigned char*& p)
{
    const uint64_t bits = getU64(p);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

} // namespace bytes
} // namespace pnx
