#include "SurfelAttributeRecord.h"

#include <cstring>

namespace
{

// How one attribute is read from and written to a surfel, as raw bytes.
struct Attribute
{
    int size;
    void (*read)(const SurfelInterface* surfel, unsigned char* out);
    void (*write)(SurfelInterface* surfel, const unsigned char* in);
};

template <typename T> void put(unsigned char* out, const T& value)
{
    std::memcpy(out, &value, sizeof(T));
}

template <typename T> T take(const unsigned char* in)
{
    T value;
    std::memcpy(&value, in, sizeof(T));
    return value;
}

// In the order of the property bits 0 to 11.
const Attribute attributes[SurfelAttributeRecord::nofAttributes] = {
    {sizeof(Vector3D), [](const SurfelInterface* s, unsigned char* o) { put(o, s->getPosition()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setPosition(take<Vector3D>(i)); }},
    {sizeof(Vector3D), [](const SurfelInterface* s, unsigned char* o) { put(o, s->getNormal()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setNormal(take<Vector3D>(i)); }},
    {sizeof(float), [](const SurfelInterface* s, unsigned char* o) { put(o, s->getRadius()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setRadius(take<float>(i)); }},
    {sizeof(QRgb), [](const SurfelInterface* s, unsigned char* o) { put(o, s->getDiffuseColor()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setDiffuseColor(take<QRgb>(i)); }},
    {sizeof(QRgb),
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getSpecularColor()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setSpecularColor(take<QRgb>(i)); }},
    {sizeof(int), [](const SurfelInterface* s, unsigned char* o) { put(o, s->getFlags()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setFlags(take<int>(i)); }},
    {sizeof(float),
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getAmbientCoefficient()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setAmbientCoefficient(take<float>(i)); }},
    {sizeof(float),
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getDiffuseCoefficient()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setDiffuseCoefficient(take<float>(i)); }},
    {sizeof(float),
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getSpecularCoefficient()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setSpecularCoefficient(take<float>(i)); }},
    {sizeof(float), [](const SurfelInterface* s, unsigned char* o) { put(o, s->getShininess()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setShininess(take<float>(i)); }},
    {sizeof(MyGeomkit::textureCoordinate),
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getTextureCoordinate()); },
     [](SurfelInterface* s, const unsigned char* i)
     { s->setTextureCoordinate(take<MyGeomkit::textureCoordinate>(i)); }},
    {2 * sizeof(Vector3D),
     [](const SurfelInterface* s, unsigned char* o)
     {
         put(o, s->getTangentAxisU());
         put(o + sizeof(Vector3D), s->getTangentAxisV());
     },
     [](SurfelInterface* s, const unsigned char* i)
     {
         s->setTangentAxisU(take<Vector3D>(i));
         s->setTangentAxisV(take<Vector3D>(i + sizeof(Vector3D)));
     }},
};

const int attributeBits = (1 << SurfelAttributeRecord::nofAttributes) - 1;

template <typename T> qint64 bytesOf(const std::vector<T>& v)
{
    return static_cast<qint64>(v.capacity() * sizeof(T));
}

} // namespace

void SurfelAttributeRecord::record(SurfelInterface* surfel,
                                   SurfelInterface::PropertyDescriptor requested)
{
    const int wanted = requested & attributeBits;
    if (surfel == nullptr || wanted == 0)
    {
        return;
    }
    bool added = false;
    const int row = index.insert(surfel, &added);
    if (added)
    {
        surfels.push_back(surfel);
        stored.push_back(0);
    }
    const int missing = wanted & ~stored[row];
    if (missing == 0)
    {
        return;
    }
    stored[row] = static_cast<quint16>(stored[row] | missing);
    properties |= missing;
    for (int a = 0; a < nofAttributes; ++a)
    {
        if ((missing & (1 << a)) == 0)
        {
            continue;
        }
        Column& column = columns[a];
        const std::size_t at = column.oldValues.size();
        column.oldValues.resize(at + attributes[a].size);
        attributes[a].read(surfel, column.oldValues.data() + at);
        column.rows.push_back(row);
        ++column.count;
    }
}

void SurfelAttributeRecord::finish()
{
    for (int a = 0; a < nofAttributes; ++a)
    {
        Column& column = columns[a];
        if (column.count == 0)
        {
            continue;
        }
        column.newValues.resize(column.oldValues.size());
        bool inOrder = column.count == getNofSurfels();
        for (int k = 0; k < column.count; ++k)
        {
            attributes[a].read(surfels[column.rows[k]],
                               column.newValues.data() + k * attributes[a].size);
            inOrder = inOrder && column.rows[k] == k;
        }
        if (inOrder)
        {
            std::vector<int>().swap(column.rows);
        }
        column.rows.shrink_to_fit();
        column.oldValues.shrink_to_fit();
    }
    surfels.shrink_to_fit();
    std::vector<quint16>().swap(stored);
    index.clear();
}

void SurfelAttributeRecord::restore(bool useNew) const
{
    for (int a = 0; a < nofAttributes; ++a)
    {
        const Column& column = columns[a];
        const unsigned char* value = useNew ? column.newValues.data() : column.oldValues.data();
        const bool everySurfel = column.rows.empty();
        for (int k = 0; k < column.count; ++k, value += attributes[a].size)
        {
            attributes[a].write(surfels[everySurfel ? k : column.rows[k]], value);
        }
    }
}

void SurfelAttributeRecord::restoreOldValues() const
{
    restore(false);
}

void SurfelAttributeRecord::restoreNewValues() const
{
    restore(true);
}

qint64 SurfelAttributeRecord::getByteSize() const
{
    qint64 bytes = bytesOf(surfels) + bytesOf(stored);
    for (const Column& column : columns)
    {
        bytes += bytesOf(column.rows) + bytesOf(column.oldValues) + bytesOf(column.newValues);
    }
    return bytes;
}
