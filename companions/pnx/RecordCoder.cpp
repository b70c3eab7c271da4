/*
 * Converts between KillerSurfel objects and packed byte records whose layout follows from property
 * hints. The constructor turns the hints once into an ordered field list and a record size; encode
 * and decode both walk that list, so they agree on which bytes belong to which property. A byte
 * pointer passed by reference runs through the put and get calls and has to end each field exactly
 * where the next one starts. checkHints has to come before construction, because the constructor
 * rejects nothing. Only decode takes a frame conversion; encode writes the surfel's vectors as
 * they stand.
 */
#include "RecordCoder.h"

#include "ByteCoding.h"

namespace pnx
{

using namespace bytes;

namespace
{

// Narrows each component to float, so a surfel written this way reads back rounded. The pointer is
// a reference, so the caller goes on behind the 12 bytes written.
void putVector32(unsigned char*& p, const double* v)
{
    for (int i = 0; i < 3; ++i)
    {
        putF32(p, static_cast<float>(v[i]));
    }
}

void putVector64(unsigned char*& p, const double* v)
{
    for (int i = 0; i < 3; ++i)
    {
        putF64(p, v[i]);
    }
}

void getVector32(const unsigned char*& p, double* v)
{
    for (int i = 0; i < 3; ++i)
    {
        v[i] = getF32(p);
    }
}

// The counterpart of putVector64: 24 bytes, with nothing lost between writing and reading.
void getVector64(const unsigned char*& p, double* v)
{
    for (int i = 0; i < 3; ++i)
    {
        v[i] = getF64(p);
    }
}

// Copies the four bytes in array order and moves the pointer itself, since no put call does it
// here.
void putColor(unsigned char*& p, const unsigned char* color)
{
    for (int i = 0; i < 4; ++i)
    {
        p[i] = color[i];
    }
    p += 4;
}

void getColor(const unsigned char*& p, unsigned char* color)
{
    for (int i = 0; i < 4; ++i)
    {
        color[i] = p[i];
    }
    p += 4;
}

} // namespace

// The first failing test decides the message. The results are string literals, so the caller must
// not free them.
const char* RecordCoder::checkHints(unsigned int hints)
{
    // The constructor would pass over an unknown bit such as 0x20 and compute a record size
    // without it, so such hints have to be stopped here.
    if ((hints & ~static_cast<unsigned int>(ALL_HINTS)) != 0)
    {
        return "unknown property hints";
    }
    if ((hints & POSITION) == 0)
    {
        return "surfels without positions";
    }
    // Of the four values of the two-bit code, 0, 0x8 and 0xC are known, which leaves 0x4. The code
    // is accepted without NORMAL too: hints 0x9 pass, and the record then holds a position only.
    if ((hints & NORMAL_COMPRESSION) == 0x4)
    {
        return "unknown normal compression";
    }
    return nullptr;
}

// Appends one field per property present and adds up its bytes. Hints 0x10013, for example, give a
// single position (12), a double normal (24) and a double radius (8), so recordSize becomes 44.
// Changing the order of the table changes the layout of every record with more than one property.
RecordCoder::RecordCoder(unsigned int hints) : cube16(16), cube32(32)
{
    struct Layout
    {
        unsigned int property;
        // Zero for a property with only one way of being stored; its two fields below are then the
        // same.
        unsigned int single;
        // Within this class, Field means its private enum of record fields, which hides the
        // pnx::Field of the stream queries.
        Field singleField;
        Field doubleField;
        // Bytes in single precision; the double form takes twice as many, so only this size is
        // kept.
        size_t singleSize;
    };
    // In the order of the hint bits; normals are handled apart for their compression.
    const Layout layouts[] = {
        {POSITION, SINGLE_POSITION, Field::POSITION_32, Field::POSITION_64, 12},
        {NORMAL, SINGLE_VECTORS, Field::NORMAL_32, Field::NORMAL_64, 12},
        {RADIUS, SINGLE_SCALARS, Field::RADIUS_32, Field::RADIUS_64, 4},
        {TEXTURE_COORDINATE, SINGLE_TEXTURE_COORDINATE, Field::TEXTURE_32, Field::TEXTURE_64, 8},
        {AMBIENT_COEFFICIENT, 0, Field::AMBIENT, Field::AMBIENT, 1},
        {DIFFUSE_COLOR, 0, Field::DIFFUSE_COLOR, Field::DIFFUSE_COLOR, 4},
        {DIFFUSE_COEFFICIENT, 0, Field::DIFFUSE, Field::DIFFUSE, 1},
        {SPECULAR_COLOR, 0, Field::SPECULAR_COLOR, Field::SPECULAR_COLOR, 4},
        {SPECULAR_COEFFICIENT, 0, Field::SPECULAR, Field::SPECULAR, 1},
        {SHININESS, SINGLE_SCALARS, Field::SHININESS_32, Field::SHININESS_64, 4},
        {TANGENT_AXES, SINGLE_VECTORS, Field::AXES_32, Field::AXES_64, 24},
        {FLAGS, 0, Field::FLAGS, Field::FLAGS, 4},
    };
    for (const Layout& layout : layouts)
    {
        if ((hints & layout.property) == 0)
        {
            continue;
        }
        const unsigned int compression = hints & NORMAL_COMPRESSION;
        // Compression is tested before precision, so SINGLE_VECTORS has no effect on a compressed
        // normal and then matters to the tangent axes alone. The unqualified NORMAL_CUBE_16 is the
        // hint, the one behind Field:: the record field.
        if (layout.property == NORMAL && compression == NORMAL_CUBE_16)
        {
            fields.push_back(Field::NORMAL_CUBE_16);
            recordSize += 2;
        }
        else if (layout.property == NORMAL && compression == NORMAL_CUBE_32)
        {
            fields.push_back(Field::NORMAL_CUBE_32);
            recordSize += 4;
        }
        else if (layout.single == 0 || (hints & layout.single) != 0)
        {
            fields.push_back(layout.singleField);
            recordSize += layout.singleSize;
        }
        else
        {
            fields.push_back(layout.doubleField);
            recordSize += 2 * layout.singleSize;
        }
    }
}

// Writes getRecordSize() bytes from p on; the buffer must have room for them, since nothing is
// checked here. A new Field value needs a case both here and in decode, with the size the
// constructor counts for it.
void RecordCoder::encode(const KillerSurfel& s, unsigned char* p) const
{
    for (Field field : fields)
    {
        switch (field)
        {
        case Field::POSITION_32:
            putVector32(p, s.position);
            break;
        case Field::POSITION_64:
            putVector64(p, s.position);
            break;
        case Field::NORMAL_32:
            putVector32(p, s.normal);
            break;
        case Field::NORMAL_64:
            putVector64(p, s.normal);
            break;
        case Field::NORMAL_CUBE_16:
            // The cast keeps the 16 low bits of the code, matching the two bytes counted for this
            // field.
            putU16(p, static_cast<uint16_t>(cube16.encode(s.normal)));
            break;
        case Field::NORMAL_CUBE_32:
            putU32(p, cube32.encode(s.normal));
            break;
        case Field::RADIUS_32:
            putF32(p, static_cast<float>(s.radius));
            break;
        case Field::RADIUS_64:
            putF64(p, s.radius);
            break;
        case Field::TEXTURE_32:
            putF32(p, static_cast<float>(s.textureU));
            putF32(p, static_cast<float>(s.textureV));
            break;
        case Field::TEXTURE_64:
            putF64(p, s.textureU);
            putF64(p, s.textureV);
            break;
        case Field::AMBIENT:
            putU8(p, s.ambientCoefficient);
            break;
        case Field::DIFFUSE_COLOR:
            putColor(p, s.diffuseColor);
            break;
        case Field::DIFFUSE:
            putU8(p, s.diffuseCoefficient);
            break;
        case Field::SPECULAR_COLOR:
            putColor(p, s.specularColor);
            break;
        case Field::SPECULAR:
            putU8(p, s.specularCoefficient);
            break;
        case Field::SHININESS_32:
            putF32(p, static_cast<float>(s.shininess));
            break;
        case Field::SHININESS_64:
            putF64(p, s.shininess);
            break;
        case Field::AXES_32:
            putVector32(p, s.tangentAxisU);
            putVector32(p, s.tangentAxisV);
            break;
        case Field::AXES_64:
            putVector64(p, s.tangentAxisU);
            putVector64(p, s.tangentAxisV);
            break;
        case Field::FLAGS:
            // The signed flags travel as their 32-bit pattern: -1 is stored as 0xFFFFFFFF, and
            // decode casts it back.
            putU32(p, static_cast<uint32_t>(s.flags));
            break;
        }
    }
}

// Reads the fields in the order encode wrote them. Properties the record does not hold are left
// untouched in s, so the caller has to give them their defaults beforehand. A bad normal code does
// not stop the loop: the remaining fields are still read, and the result reports it at the end.
bool RecordCoder::decode(const unsigned char* p, const FrameConversion& conversion,
                         KillerSurfel& s) const
{
    bool valid = true;
    for (Field field : fields)
    {
        switch (field)
        {
        case Field::POSITION_32:
            getVector32(p, s.position);
            // The vector is converted in place, so the stored coordinates are no longer available
            // afterwards.
            conversion.applyToVector(s.position);
            break;
        case Field::POSITION_64:
            getVector64(p, s.position);
            conversion.applyToVector(s.position);
            break;
        case Field::NORMAL_32:
            getVector32(p, s.normal);
            conversion.applyToVector(s.normal);
            break;
        case Field::NORMAL_64:
            getVector64(p, s.normal);
            conversion.applyToVector(s.normal);
            break;
        case Field::NORMAL_CUBE_16:
            // The decode call stands left of && so that it runs, and getU16 takes its bytes from
            // the record, whatever valid holds already.
            valid = cube16.decode(getU16(p), s.normal) && valid;
            conversion.applyToVector(s.normal);
            break;
        case Field::NORMAL_CUBE_32:
            valid = cube32.decode(getU32(p), s.normal) && valid;
            conversion.applyToVector(s.normal);
            break;
        case Field::RADIUS_32:
            // Taken as stored: the conversion is applied to positions, normals and tangent axes,
            // not to scalars.
            s.radius = getF32(p);
            break;
        case Field::RADIUS_64:
            s.radius = getF64(p);
            break;
        case Field::TEXTURE_32:
            s.textureU = getF32(p);
            // Two separate statements fix the order, U before V; as arguments of one call the two
            // reads could happen in either order.
            s.textureV = getF32(p);
            break;
        case Field::TEXTURE_64:
            s.textureU = getF64(p);
            s.textureV = getF64(p);
            break;
        case Field::AMBIENT:
            s.ambientCoefficient = getU8(p);
            break;
        case Field::DIFFUSE_COLOR:
            getColor(p, s.diffuseColor);
            break;
        case Field::DIFFUSE:
            s.diffuseCoefficient = getU8(p);
            break;
        case Field::SPECULAR_COLOR:
            getColor(p, s.specularColor);
            break;
        case Field::SPECULAR:
            s.specularCoefficient = getU8(p);
            break;
        case Field::SHININESS_32:
            s.shininess = getF32(p);
            break;
        case Field::SHININESS_64:
            s.shininess = getF64(p);
            break;
        case Field::AXES_32:
            getVector32(p, s.tangentAxisU);
            // The V axis follows the U axis directly, 12 bytes each, as encode wrote them.
            getVector32(p, s.tangentAxisV);
            conversion.applyToVector(s.tangentAxisU);
            conversion.applyToVector(s.tangentAxisV);
            break;
        case Field::AXES_64:
            getVector64(p, s.tangentAxisU);
            getVector64(p, s.tangentAxisV);
            conversion.applyToVector(s.tangentAxisU);
            conversion.applyToVector(s.tangentAxisV);
            break;
        case Field::FLAGS:
            s.flags = static_cast<int>(getU32(p));
            break;
        }
    }
    return valid;
}

} // namespace pnx
