#pragma once

#include <cstdint>

#include "pnx_export.h"

namespace pnx
{

// Normals compressed to one cell of a cube map: the face the normal points through (+x, -x,
// +y, -y, +z, -z) and a cell of an n x n grid on it. Code = face * n * n + row * n + column; the
// code just above the cells, the largest of the word, stands for a zero normal.
class PNX_EXPORT NormalCubeMap
{
public:
    // bits: 16 or 32.
    explicit NormalCubeMap(int bits);

    // Any direction; a zero, infinite or undefined vector gives the zero code.
    uint32_t encode(const double* normal) const;
    // A unit vector through the cell's centre, (0, 0, 0) for the zero code. False for a code
    // that is neither.
    bool decode(uint32_t code, double* normal) const;

    uint32_t getZeroCode() const { return zeroCode; }
    uint32_t getCellsPerSide() const { return cells; }

private:
    uint32_t cells;
    uint32_t zeroCode;
};

} // namespace pnx
