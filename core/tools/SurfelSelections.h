#pragma once

#include <QVector>
#include <vector>

#include "model/SurfelInterface.h"
#include "tessalycore_export.h"

class EditTransaction;

// The three selections of the active object. Membership lives in the surfels' flags: a
// selection's own flag, and SELECTED while the surfel is in any selection. A count and a cached
// list per selection serve the queries; every change of the flags goes through an edit
// transaction, so it is undone as one step and shown.
class TESSALYCORE_EXPORT SurfelSelections
{
public:
    static int flagToIndex(int flag);
    static SurfelInterface::Flag indexToFlag(int index);

    // The surfels that lack the flag get it; returns how many did (a surfel listed twice
    // counts once).
    int join(EditTransaction& transaction, SurfelInterface* const* surfels, int count, int flag);
    // The surfels that have the flag lose it; returns how many did.
    int leave(EditTransaction& transaction, SurfelInterface* const* surfels, int count, int flag);

    // Whole selections of the active object; nothing without one.
    void selectAll(EditTransaction& transaction, int flag);
    void clear(EditTransaction& transaction, int flag);
    void invert(EditTransaction& transaction, int flag);

    // The active object's surfels in the selection, in collection order; null without an
    // active object. The list belongs to this class.
    QVector<SurfelInterface*>* getSelection(int flag);
    void getAllNotSelected(QVector<SurfelInterface*>& surfels, int flag) const;
    // The stored count; recount() counts again from the flags.
    int getSize(int flag) const { return selections[flagToIndex(flag)].size; }
    void setSize(int flag, int size);
    void recount();
    // The cached lists must not outlive the surfels they name.
    void invalidate();

private:
    struct Selection
    {
        QVector<SurfelInterface*> cache;
        bool cacheValid = false;
        int size = 0;
    };

    std::vector<SurfelInterface*> candidates;
    Selection selections[3];
};
