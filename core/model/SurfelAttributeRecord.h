#pragma once

#include <QtGlobal>
#include <vector>

#include "SurfelInterface.h"
#include "SurfelPointerIndex.h"
#include "tessalycore_export.h"

// The old and new values of the attributes an edit touched, for the surfels it touched only.
// Each attribute is a column of its own: the surfels that have it stored and their values as
// raw bytes, so a stroke that paints one colour stores one colour per surfel and nothing else.
class TESSALYCORE_EXPORT SurfelAttributeRecord
{
public:
    static constexpr int nofAttributes = 12;

    // Before the surfel's attributes change: stores the old values of those properties that
    // are not stored for this surfel yet.
    void record(SurfelInterface* surfel, SurfelInterface::PropertyDescriptor properties);
    // Stores the new values of everything recorded and frees what only recording needed.
    void finish();

    void restoreOldValues() const;
    void restoreNewValues() const;

    bool isEmpty() const { return surfels.empty(); }
    int getNofSurfels() const { return static_cast<int>(surfels.size()); }
    // The union of the properties recorded for any surfel.
    SurfelInterface::PropertyDescriptor getProperties() const { return properties; }
    const std::vector<SurfelInterface*>& getSurfels() const { return surfels; }
    qint64 getByteSize() const;

private:
    struct Column
    {
        // Indices into surfels; empty once finish() found that every surfel, in order, has
        // this attribute stored.
        std::vector<int> rows;
        std::vector<unsigned char> oldValues;
        std::vector<unsigned char> newValues;
        int count = 0;
    };

    void restore(bool useNew) const;

    std::vector<SurfelInterface*> surfels;
    // While recording: the properties stored for each surfel.
    std::vector<quint16> stored;
    SurfelPointerIndex index;
    Column columns[nofAttributes];
    SurfelInterface::PropertyDescriptor properties = 0;
};
