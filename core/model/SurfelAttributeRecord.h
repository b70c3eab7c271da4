#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

#include "SurfelInterface.h"
#include "SurfelPointerIndex.h"
#include "tessalycore_export.h"

// The old and new values of the attributes an edit touched, for the surfels it touched only.
// Each attribute is a column of its own: the surfels that have it stored and their values as
// raw bytes, so a stroke that paints one colour stores one colour per surfel and nothing else.
class SurfelCollection;

class TESSALYCORE_EXPORT SurfelAttributeRecord
{
public:
    static constexpr int nofAttributes = 12;

    // Before the surfel's attributes change: stores the old values of those properties that
    // are not stored for this surfel yet.
    void record(SurfelInterface* surfel, SurfelInterface::PropertyDescriptor properties);
    void record(SurfelInterface* const* surfels, int count,
                SurfelInterface::PropertyDescriptor properties);
    // Ends the recording and frees what only recording needed.
    void finish();

    // The first undo also stores the new values: until then they are the surfels' own, so a
    // stroke does not pay for reading them.
    void restoreOldValues();
    void restoreNewValues();

    bool isEmpty() const { return getNofSurfels() == 0; }
    // After finish(): whether any recorded value differs from the surfel's own now. Stops at
    // the first that does, so an edit that changed something pays little.
    bool hasChanged() const;
    // While recording the surfels are in the index, afterwards in the list.
    int getNofSurfels() const { return static_cast<int>(surfels.size()) + index.size(); }
    // The union of the properties recorded for any surfel.
    SurfelInterface::PropertyDescriptor getProperties() const { return properties; }
    // The collections the recorded surfels were in, in the order they were first met.
    const std::vector<const SurfelCollection*>& getCollections() const { return collections; }
    qint64 getByteSize() const;

private:
    struct Column
    {
        // Indices into surfels; empty once finish() found that every surfel, in order, has
        // this attribute stored.
        std::vector<int> rows;
        // Every attribute is a whole number of 32-bit words.
        std::vector<std::uint32_t> oldValues;
        std::vector<std::uint32_t> newValues;
        int count = 0;
    };

    // Makes room for n more surfels, growing by at least half so that batches stay cheap.
    void reserve(int n);
    void noteCollection(const SurfelCollection* collection);
    void takeNewValues();
    void restore(bool useNew);
    // Calls visit(attribute, surfel, column, k) for the k-th value of every column.
    template <typename Visit> void forEachValue(Visit visit);

    std::vector<SurfelInterface*> surfels;
    // While recording: the properties stored for each surfel.
    std::vector<quint16> stored;
    // The rows of the batch being recorded.
    std::vector<int> batchRows;
    SurfelPointerIndex index;
    Column columns[nofAttributes];
    SurfelInterface::PropertyDescriptor properties = 0;
    std::vector<const SurfelCollection*> collections;
    bool newValuesTaken = false;
};
