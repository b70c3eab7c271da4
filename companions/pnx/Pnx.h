#pragma once

// The pnx surfel file library: a header with a title, the coordinate frame and an optional
// scene camera, then a list of surfel sets; each set has an identifier, a transformation,
// optional marker lists and one or more resolutions of fixed-size surfel records.
//
// Writing: pnx::OutStream. Reading: pnx::InStream. Both exchange surfels through their current
// record, a pnx::KillerSurfel that holds every property there is. The library depends on the
// C++ standard library and POSIX only.
//
// File layout. Every number is little-endian; f32 and f64 are IEEE floats, u16, u32, u64 and
// i32 integers. Matrices are 16 f32 in column-major order. A reader checks every count, offset
// and length below against the file's size before it allocates for it.
//
// Header, at offset 0:
//   0    4   magic "GFLF"
//   4    2   u16 major version (1); a reader refuses any other
//   6    2   u16 minor version (0); later minor versions only add what older readers may skip
//   8    4   u32 flags; bit 0: the header holds a scene camera
//   12   36  9 f32: the file's right, up and back vectors; each a unit axis (+-x, +-y, +-z),
//            the three on different axes
//   48   4   u32 title length T in bytes (UTF-8, no terminating zero)
//   52   4   u32 number K of surfel sets
//   56   8   u64 offset of the set table
//   64   T   title
//   then, with flag bit 0, the scene camera: 128 bytes, a scale-and-translation matrix and a
//   rotation matrix
//
// Set table: K entries of 16 bytes, u64 offset and u64 size of each set's block. The blocks
// follow the table in table order and do not overlap.
//
// Set block:
//   0    4   u32 property hints of the set's records (Hint below)
//   4    4   u32 identifier length I in bytes (UTF-8)
//   8    4   u32 marker count m
//   12   4   u32 resolution count R
//   16   4   u32 preferred resolution, 0xFFFFFFFF for none
//   20   4   reserved, 0
//   24   128 transformation: scale-and-translation matrix, rotation matrix
//   152  I   identifier
//   then 4m bytes u32 marker surfel indices (NO_MARKER_SURFEL: the marker's surfel is not in
//   this set), 8m bytes f64 marker u, 8m bytes f64 marker v, and the resolution table: R entries
//   of 16 bytes, u64 offset (from the start of the file) and u64 surfel count of each
//   resolution. The records of the resolutions follow inside the block, in table order, without
//   overlapping.
//
// Surfel record: the fields of the hinted properties in the order of their hint bits:
//   POSITION            3 coordinates
//   NORMAL              uncompressed: 3 coordinates; NORMAL_CUBE_16: u16; NORMAL_CUBE_32: u32
//                       (cube-map cells, see NormalCubeMap.h)
//   RADIUS              1 coordinate
//   TEXTURE_COORDINATE  2 coordinates, u and v
//   AMBIENT_COEFFICIENT u8
//   DIFFUSE_COLOR       4 u8: red, green, blue, alpha
//   DIFFUSE_COEFFICIENT u8
//   SPECULAR_COLOR      4 u8
//   SPECULAR_COEFFICIENT u8
//   SHININESS           1 coordinate
//   TANGENT_AXES        6 coordinates, axis u then axis v
//   FLAGS               i32
// A coordinate is f32 when the property's SINGLE_* hint is set, else f64. Every record holds a
// position.

#include "InStream.h"
#include "KillerSurfel.h"
#include "OutStream.h"
#include "PnxTypes.h"
