#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

// The per-point values a scan or a mesh sampling gives, one row of floats per point, before they
// become surfels. Colours are on the scale 0 to 255.
class ScanPoints
{
public:
    enum Field
    {
        X,
        Y,
        Z,
        NormalX,
        NormalY,
        NormalZ,
        Red,
        Green,
        Blue,
        Alpha,
        Radius,
        SpecularRed,
        SpecularGreen,
        SpecularBlue,
        AmbientCoefficient,
        DiffuseCoefficient,
        SpecularCoefficient,
        Shininess,
        TextureU,
        TextureV,
        FieldCount
    };
    // Bits of the fields a file gave (position always).
    static unsigned int bit(Field field) { return 1u << field; }
    static const unsigned int normalBits = 1u << NormalX | 1u << NormalY | 1u << NormalZ;
    static const unsigned int colourBits = 1u << Red | 1u << Green | 1u << Blue;

    std::size_t size() const { return values.size() / FieldCount; }
    bool has(Field field) const { return (fields & bit(field)) != 0; }
    bool hasNormals() const { return (fields & normalBits) == normalBits; }

    float* point(std::size_t index) { return values.data() + index * FieldCount; }
    const float* point(std::size_t index) const { return values.data() + index * FieldCount; }
    // A new point filled with the defaults of the fields the file does not give.
    float* append();
    void reserve(std::size_t count) { values.reserve(count * FieldCount); }

    // A value of the file as a float; beyond the float range it becomes infinite, and such
    // points are dropped.
    static float toFloat(double value)
    {
        if (!(std::fabs(value) <= std::numeric_limits<float>::max()))
        {
            return std::isnan(value) ? std::numeric_limits<float>::quiet_NaN()
                                     : std::numeric_limits<float>::infinity();
        }
        return static_cast<float>(value);
    }

    // Removes the points whose position or normal is not finite; returns how many.
    std::size_t dropInvalid();
    // Keeps the first of the points at exactly the same place (with the same normal, where the
    // file gives normals) and removes the others; returns how many. A neighbour search cannot
    // tell such points apart, and many of them make it slow.
    std::size_t mergeDuplicates();

    std::vector<float> values;
    unsigned int fields = 1u << X | 1u << Y | 1u << Z;
    // What the reader passed over, for its message: lines that are not points, and faces with
    // corners the file does not hold.
    std::size_t skippedLines = 0;
    std::size_t leftOutFaces = 0;
};
