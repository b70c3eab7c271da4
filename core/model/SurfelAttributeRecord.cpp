/*
 * Keeps the attribute values of edited surfels so that an edit can be undone and redone without
 * copying whole surfels. record() gives each surfel a row through the pointer index and appends
 * the values not yet stored to one column per attribute; finish() turns the index into the surfel
 * list, which hasChanged() and the restore methods read. A table of read and write functions,
 * ordered by property bit, moves the values as raw 32-bit words. The calls must come in the order
 * record, finish, undo, redo, and the surfels are held by plain pointer, so they must stay alive
 * as long as the record is used.
 */
#include "SurfelAttributeRecord.h"

#include <algorithm>
#include <cstring>

#include "SurfelCollection.h"

namespace
{

// How one attribute is read from and written to a surfel, as raw bytes.
struct Attribute
{
    // In 32-bit words.
    int words;
    // Must fill words * 4 bytes at out: the callers store and compare that many, so a shorter read
    // would bring stray stack bytes into the record.
    void (*read)(const SurfelInterface* surfel, unsigned char* out);
    void (*write)(SurfelInterface* surfel, const unsigned char* in);
};

// The word counts in the table are sizes divided by 4; a remainder would be cut off and the last
// bytes of a value lost.
static_assert(sizeof(Vector3D) % 4 == 0 && sizeof(MyGeomkit::textureCoordinate) % 4 == 0,
              "attributes are stored as 32-bit words");

template <typename T> void put(unsigned char* out, const T& value)
{
    // memcpy is valid for a buffer of another type and any alignment, which writing through a cast
    // pointer is not.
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
    {sizeof(Vector3D) / 4,
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getPosition()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setPosition(take<Vector3D>(i)); }},
    {sizeof(Vector3D) / 4,
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getNormal()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setNormal(take<Vector3D>(i)); }},
    {sizeof(float) / 4, [](const SurfelInterface* s, unsigned char* o) { put(o, s->getRadius()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setRadius(take<float>(i)); }},
    {sizeof(QRgb) / 4,
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getDiffuseColor()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setDiffuseColor(take<QRgb>(i)); }},
    {sizeof(QRgb) / 4,
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getSpecularColor()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setSpecularColor(take<QRgb>(i)); }},
    {sizeof(int) / 4, [](const SurfelInterface* s, unsigned char* o) { put(o, s->getFlags()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setFlags(take<int>(i)); }},
    {sizeof(float) / 4,
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getAmbientCoefficient()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setAmbientCoefficient(take<float>(i)); }},
    {sizeof(float) / 4,
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getDiffuseCoefficient()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setDiffuseCoefficient(take<float>(i)); }},
    {sizeof(float) / 4,
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getSpecularCoefficient()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setSpecularCoefficient(take<float>(i)); }},
    {sizeof(float) / 4,
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getShininess()); },
     [](SurfelInterface* s, const unsigned char* i) { s->setShininess(take<float>(i)); }},
    {sizeof(MyGeomkit::textureCoordinate) / 4,
     [](const SurfelInterface* s, unsigned char* o) { put(o, s->getTextureCoordinate()); },
     [](SurfelInterface* s, const unsigned char* i)
     { s->setTextureCoordinate(take<MyGeomkit::textureCoordinate>(i)); }},
    {2 * sizeof(Vector3D) / 4,
     [](const SurfelInterface* s, unsigned char* o)
     {
         // One property bit covers both axes: U comes first and V directly behind it, and the
         // write function below relies on the same layout.
         put(o, s->getTangentAxisU());
         put(o + sizeof(Vector3D), s->getTangentAxisV());
     },
     [](SurfelInterface* s, const unsigned char* i)
     {
         s->setTangentAxisU(take<Vector3D>(i));
         s->setTangentAxisV(take<Vector3D>(i + sizeof(Vector3D)));
     }},
};

// Twelve attributes give (1 << 12) - 1 = 4095, the low twelve bits. They fit the 16 bits that are
// kept per surfel in stored.
const int attributeBits = (1 << SurfelAttributeRecord::nofAttributes) - 1;

// Counts the capacity rather than the size, since that is what the vector really occupies.
template <typename T> qint64 bytesOf(const std::vector<T>& v)
{
    return static_cast<qint64>(v.capacity() * sizeof(T));
}

} // namespace

void SurfelAttributeRecord::reserve(int n)
{
    // With 1000 rows in a full capacity of 1000 and n = 10, needed is 1010 but 1500 are reserved,
    // so the next batches of ten cause no reallocation.
    const std::size_t needed = stored.size() + static_cast<std::size_t>(n);
    if (needed > stored.capacity())
    {
        stored.reserve(std::max(needed, stored.capacity() * 3 / 2));
    }
    index.reserve(n);
}

void SurfelAttributeRecord::record(SurfelInterface* surfel,
                                   SurfelInterface::PropertyDescriptor requested)
{
    record(&surfel, 1, requested);
}

// A surfel may come again, in this batch or a later one: it gets the same row, and attributes
// already stored for it are skipped. The first value recorded therefore stays, which is the one
// from before the edit.
void SurfelAttributeRecord::record(SurfelInterface* const* batch, int count,
                                   SurfelInterface::PropertyDescriptor requested)
{
    const int wanted = requested & attributeBits;
    // Leaving before any row is handed out keeps surfels without a stored attribute from entering
    // the record, so isEmpty() stays true.
    if (wanted == 0 || count <= 0)
    {
        return;
    }
    reserve(count);
    // Surfels of a stroke lie anywhere in memory. First every surfel gets its row, which needs
    // only the table; then the values are read, touching each surfel once. Both passes fetch
    // some entries ahead, so that they do not wait for memory one by one.
    const int ahead = 16;
    // A member rather than a local, so that the batches of one stroke reuse its memory.
    batchRows.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        if (i + ahead < count)
        {
            index.prefetch(batch[i + ahead]);
        }
        bool added = false;
        // Null entries get row -1 instead of being left out, so that batchRows[i] still belongs to
        // batch[i] in the second pass.
        batchRows[i] = batch[i] == nullptr ? -1 : index.insert(batch[i], &added);
        if (added)
        {
            // One entry for each new row, in step with the index; the second pass uses the row as
            // a position in stored.
            stored.push_back(0);
        }
    }
    for (int i = 0; i < count; ++i)
    {
        if (i + ahead < count)
        {
            // A surfel may straddle two cache lines.
            const char* next = reinterpret_cast<const char*>(batch[i + ahead]);
            __builtin_prefetch(next);
            __builtin_prefetch(next + 63);
        }
        const int row = batchRows[i];
        if (row < 0)
        {
            continue;
        }
        // If bit 3 is stored and bits 0 and 3 are wanted, 9 & ~8 leaves 1, and only attribute 0 is
        // read.
        const int missing = wanted & ~stored[row];
        if (missing == 0)
        {
            continue;
        }
        SurfelInterface* surfel = batch[i];
        // Zero means the surfel is met for the first time. Since missing is not zero here, its
        // entry never returns to zero, and its collection is noted once.
        if (stored[row] == 0)
        {
            noteCollection(SurfelCollection::getCollectionOf(surfel));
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
            // Room for the widest attribute, the two tangent axes. A wider entry in the table
            // needs a larger buffer here and in hasChanged().
            std::uint32_t value[6];
            attributes[a].read(surfel, reinterpret_cast<unsigned char*>(value));
            for (int w = 0; w < attributes[a].words; ++w)
            {
                column.oldValues.push_back(value[w]);
            }
            // The k-th row belongs to the k-th group of words in oldValues, so both must grow
            // together.
            column.rows.push_back(row);
            ++column.count;
        }
    }
}

void SurfelAttributeRecord::noteCollection(const SurfelCollection* collection)
{
    // A run of surfels from the same collection is settled here without searching the list.
    if (!collections.empty() && collections.back() == collection)
    {
        return;
    }
    if (std::find(collections.begin(), collections.end(), collection) == collections.end())
    {
        collections.push_back(collection);
    }
}

void SurfelAttributeRecord::finish()
{
    // The list takes over the index's surfels, and rows in the columns must be positions in it.
    // From here on the values are reached through this list.
    surfels = index.takeSurfels();
    surfels.shrink_to_fit();
    for (Column& column : columns)
    {
        // With three surfels, rows 0, 1, 2 can be dropped because k says the same; rows 0, 2 or 1,
        // 0, 2 must stay.
        bool inOrder = column.count == getNofSurfels();
        for (int k = 0; inOrder && k < column.count; ++k)
        {
            inOrder = column.rows[k] == k;
        }
        if (inOrder)
        {
            // Swapping with an empty vector gives the memory back, while clear() would keep the
            // capacity.
            std::vector<int>().swap(column.rows);
        }
        column.rows.shrink_to_fit();
        column.oldValues.shrink_to_fit();
    }
    std::vector<quint16>().swap(stored);
    std::vector<int>().swap(batchRows);
}

bool SurfelAttributeRecord::hasChanged() const
{
    for (int a = 0; a < nofAttributes; ++a)
    {
        const Column& column = columns[a];
        const Attribute& attribute = attributes[a];
        const bool everySurfel = column.rows.empty();
        const std::size_t bytes = static_cast<std::size_t>(attribute.words) * 4;
        for (int k = 0; k < column.count; ++k)
        {
            std::uint32_t value[6];
            attribute.read(surfels[everySurfel ? k : column.rows[k]],
                           reinterpret_cast<unsigned char*>(value));
            // The comparison is by bytes, so 0.0f and -0.0f count as different. For an attribute
            // of two words, value k = 3 starts at word 6.
            if (std::memcmp(value, column.oldValues.data() + k * attribute.words, bytes) != 0)
            {
                return true;
            }
        }
    }
    return false;
}

// Must run while the surfels still hold the result of the edit, that is before restore(false)
// overwrites them.
void SurfelAttributeRecord::takeNewValues()
{
    for (Column& column : columns)
    {
        // The new values get the same layout as the old ones, so one k addresses both and rows
        // serves both.
        column.newValues.resize(column.oldValues.size());
    }
    forEachValue(
        [](const Attribute& attribute, SurfelInterface* surfel, Column& column, int k)
        {
            attribute.read(surfel, reinterpret_cast<unsigned char*>(column.newValues.data() +
                                                                    k * attribute.words));
        });
    newValuesTaken = true;
}

void SurfelAttributeRecord::restore(bool useNew)
{
    forEachValue(
        [useNew](const Attribute& attribute, SurfelInterface* surfel, Column& column, int k)
        {
            const std::uint32_t* values =
                useNew ? column.newValues.data() : column.oldValues.data();
            attribute.write(surfel,
                            reinterpret_cast<const unsigned char*>(values + k * attribute.words));
            // Called after each value is written, so that the collection the surfel is in learns
            // of it; a surfel outside any collection is passed over.
            SurfelCollection::noteSurfelChanged(surfel);
        });
}

template <typename Visit> void SurfelAttributeRecord::forEachValue(Visit visit)
{
    // When every column holds every surfel (a stroke that paints the same attributes all
    // along), each surfel is visited once for all of them; else column by column.
    bool everyColumnFull = true;
    for (const Column& column : columns)
    {
        // A column without values does not matter here, as it is skipped below; one that kept its
        // rows forces the walk by columns.
        everyColumnFull = everyColumnFull && (column.count == 0 || column.rows.empty());
    }
    const int n = getNofSurfels();
    if (everyColumnFull)
    {
        for (int k = 0; k < n; ++k)
        {
            if (k + 8 < n)
            {
                __builtin_prefetch(surfels[k + 8]);
            }
            for (int a = 0; a < nofAttributes; ++a)
            {
                if (columns[a].count != 0)
                {
                    // Without rows, k is both the position of the surfel and that of its value.
                    visit(attributes[a], surfels[k], columns[a], k);
                }
            }
        }
        return;
    }
    for (int a = 0; a < nofAttributes; ++a)
    {
        Column& column = columns[a];
        const bool everySurfel = column.rows.empty();
        for (int k = 0; k < column.count; ++k)
        {
            if (k + 8 < column.count)
            {
                // The prefetch goes through rows as well, or it would fetch surfels that this
                // column does not visit.
                __builtin_prefetch(surfels[everySurfel ? k + 8 : column.rows[k + 8]]);
            }
            visit(attributes[a], surfels[everySurfel ? k : column.rows[k]], column, k);
        }
    }
}

void SurfelAttributeRecord::restoreOldValues()
{
    // Only the first undo reads the new values; later ones find them stored and just write the old
    // ones.
    if (!newValuesTaken)
    {
        takeNewValues();
    }
    restore(false);
}

void SurfelAttributeRecord::restoreNewValues()
{
    // Before the first undo there is nothing to redo: the surfels still have their new values and
    // newValues is empty.
    if (newValuesTaken)
    {
        restore(true);
    }
}

// The new values are counted from the start, so the reported size does not jump when the first
// undo stores them.
qint64 SurfelAttributeRecord::getByteSize() const
{
    qint64 bytes = bytesOf(surfels) + bytesOf(stored) + bytesOf(collections);
    for (const Column& column : columns)
    {
        // The new values take as much as the old ones once the step was undone.
        bytes += bytesOf(column.rows) + 2 * bytesOf(column.oldValues);
    }
    return bytes;
}
