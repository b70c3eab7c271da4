#pragma once

#include <cstddef>
#include <vector>

#include "Frame.h"
#include "KillerSurfel.h"
#include "NormalCubeMap.h"
#include "pnx_export.h"

namespace pnx
{

// Turns a set's property hints into its record layout, and records into surfels and back.
class PNX_EXPORT RecordCoder
{
public:
    // Null when the hints describe a valid record, else why not.
    static const char* checkHints(unsigned int hints);

    // hints must be valid.
    explicit RecordCoder(unsigned int hints);

    size_t getRecordSize() const { return recordSize; }
    void encode(const KillerSurfel& surfel, unsigned char* record) const;
    // Sets the stored properties of surfel, in the frame the conversion leads to; false for a
    // record whose normal code is no cell of the cube map.
    bool decode(const unsigned char* record, const FrameConversion& conversion,
                KillerSurfel& surfel) const;

private:
    enum class Field
    {
        POSITION_32,
        POSITION_64,
        NORMAL_32,
        NORMAL_64,
        NORMAL_CUBE_16,
        NORMAL_CUBE_32,
        RADIUS_32,
        RADIUS_64,
        TEXTURE_32,
        TEXTURE_64,
        AMBIENT,
        DIFFUSE_COLOR,
        DIFFUSE,
        SPECULAR_COLOR,
        SPECULAR,
        SHININESS_32,
        SHININESS_64,
        AXES_32,
        AXES_64,
        FLAGS
    };

    std::vector<Field> fields;
    size_t recordSize = 0;
    NormalCubeMap cube16;
    NormalCubeMap cube32;
};

} // namespace pnx
