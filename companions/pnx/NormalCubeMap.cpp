#include "NormalCubeMap.h"

#include <cmath>

namespace pnx
{

namespace
{

// The largest grids whose six faces fit the code word below its zero code.
const uint32_t cells16 = 104;   // 6 * 104^2 = 64896
const uint32_t cells32 = 26754; // 6 * 26754^2 = 4294659096

uint32_t toCell(double t, uint32_t cells)
{
    // t in -1 ... 1; the edge t = 1 belongs to the last cell.
    const double scaled = (t + 1.0) * 0.5 * cells;
    if (!(scaled > 0.0))
    {
        return 0;
    }
    const uint32_t cell = static_cast<uint32_t>(scaled);
    return cell < cells ? cell : cells - 1;
}

// A unit vector through the centre of the cell; false for a code beyond the six faces.
template <uint32_t cells> bool decodeCell(uint32_t code, double* normal)
{
    const uint32_t cellsPerFace = cells * cells;
    const uint32_t face = code / cellsPerFace;
    if (face >= 6)
    {
        return false;
    }
    const uint32_t inFace = code - face * cellsPerFace;
    const uint32_t row = inFace / cells;
    const double cellSize = 2.0 / cells;
    const double a = (row + 0.5) * cellSize - 1.0;
    const double b = (inFace - row * cells + 0.5) * cellSize - 1.0;
    const double major = face % 2 == 0 ? 1.0 : -1.0;
    const double scale = 1.0 / std::sqrt(1.0 + a * a + b * b);
    switch (face / 2)
    {
    case 0:
        normal[0] = major * scale;
        normal[1] = a * scale;
        normal[2] = b * scale;
        break;
    case 1:
        normal[0] = b * scale;
        normal[1] = major * scale;
        normal[2] = a * scale;
        break;
    default:
        normal[0] = a * scale;
        normal[1] = b * scale;
        normal[2] = major * scale;
        break;
    }
    return true;
}

} // namespace

NormalCubeMap::NormalCubeMap(int bits)
    : cells(bits == 16 ? cells16 : cells32), zeroCode(bits == 16 ? 0xFFFFu : 0xFFFFFFFFu)
{
}

uint32_t NormalCubeMap::encode(const double* normal) const
{
    const double x = normal[0];
    const double y = normal[1];
    const double z = normal[2];
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    {
        return zeroCode;
    }
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const double az = std::fabs(z);
    uint32_t face;
    double a;
    double b;
    if (ax >= ay && ax >= az)
    {
        if (!(ax > 0.0))
        {
            return zeroCode;
        }
        face = x > 0.0 ? 0 : 1;
        a = y / ax;
        b = z / ax;
    }
    else if (ay >= az)
    {
        face = y > 0.0 ? 2 : 3;
        a = z / ay;
        b = x / ay;
    }
    else
    {
        face = z > 0.0 ? 4 : 5;
        a = x / az;
        b = y / az;
    }
    return (face * cells + toCell(a, cells)) * cells + toCell(b, cells);
}

bool NormalCubeMap::decode(uint32_t code, double* normal) const
{
    if (code == zeroCode)
    {
        normal[0] = normal[1] = normal[2] = 0.0;
        return true;
    }
    // With the grid size known to the compiler its divisions become multiplications.
    return cells == cells16 ? decodeCell<cells16>(code, normal) : decodeCell<cells32>(code, normal);
}

} // namespace pnx
