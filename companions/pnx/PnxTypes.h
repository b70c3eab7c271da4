#pragma once

// The hint bits, field identifiers and helpers that every part of the pnx library shares; the
// file layout they describe is documented in Pnx.h.

#include "pnx_export.h"

namespace pnx
{

// Bits of a set's property hints: which properties its records hold and how.
enum Hint : unsigned int
{
    POSITION = 0x1,
    NORMAL = 0x2,
    // Bits 2 and 3: the normal compression code (0 none, 2 cube map of 16 bits, 3 of 32 bits).
    NORMAL_COMPRESSION = 0xC,
    NORMAL_CUBE_16 = 0x8,
    NORMAL_CUBE_32 = 0xC,
    RADIUS = 0x10,
    TEXTURE_COORDINATE = 0x80,
    AMBIENT_COEFFICIENT = 0x200,
    DIFFUSE_COLOR = 0x400,
    DIFFUSE_COEFFICIENT = 0x800,
    SPECULAR_COLOR = 0x1000,
    SPECULAR_COEFFICIENT = 0x2000,
    SHININESS = 0x8000,
    // Single instead of double precision, per group of coordinates.
    SINGLE_POSITION = 0x10000,
    SINGLE_VECTORS = 0x20000, // uncompressed normals and tangent axes
    SINGLE_SCALARS = 0x40000, // radius and shininess
    SINGLE_TEXTURE_COORDINATE = 0x80000,
    TANGENT_AXES = 0x1000000,
    FLAGS = 0x8000000,

    // The properties, without the bits that say how they are stored.
    ALL_PROPERTIES = POSITION | NORMAL | RADIUS | TEXTURE_COORDINATE | AMBIENT_COEFFICIENT |
                     DIFFUSE_COLOR | DIFFUSE_COEFFICIENT | SPECULAR_COLOR | SPECULAR_COEFFICIENT |
                     SHININESS | TANGENT_AXES | FLAGS,
    SINGLE_PRECISION =
        SINGLE_POSITION | SINGLE_VECTORS | SINGLE_SCALARS | SINGLE_TEXTURE_COORDINATE,
    ALL_HINTS = ALL_PROPERTIES | NORMAL_COMPRESSION | SINGLE_PRECISION
};

// What InStream's field queries ask for.
enum Field : unsigned int
{
    // Of the file.
    SCENE_CAMERA_TRANSFORM = 277,
    SURFEL_SET_COUNT = 304,
    // Of the set sought last.
    SURFEL_SET_RESOLUTION_COUNT = 320,
    SURFEL_SET_PREFERRED_RESOLUTION = 321,
    SURFEL_SET_MARKER_COUNT = 354,
    SURFEL_SET_MARKER_SURFEL_INDICES = 355,
    SURFEL_SET_MARKER_SURFEL_US = 356,
    SURFEL_SET_MARKER_SURFEL_VS = 357,
    // Of the resolution sought last.
    RESOLUTION_SURFEL_COUNT = 336
};

// The marker surfel index of a marker whose surfel lies in no surfel of the set.
const unsigned int NO_MARKER_SURFEL = 0xFFFFFFFFu;
// The preferred resolution of a set that names none.
const unsigned int NO_PREFERRED_RESOLUTION = 0xFFFFFFFFu;

// Which transformation InStream's matrix getters give.
enum class Transform
{
    SCENE_CAMERA,
    SURFEL_SET
};

// Frees what the library allocated for the caller (identifiers).
PNX_EXPORT void memFree(void* memory);

// Why the last failed call of this thread failed, also a failed open; empty when none failed.
PNX_EXPORT const char* getLastError();

} // namespace pnx
