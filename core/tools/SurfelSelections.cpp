/*
 * Keeps the three selections as flag bits on the surfels, with a stored count and a cached list
 * beside each. Whole-selection commands first walk the active object's collection into a vector,
 * then hand it to join or leave, which record the surfels with the transaction before the scene
 * sets their flags. Both adjust the count by the surfels that really changed and drop the cached
 * list, which getSelection rebuilds on demand. The counts and lists don't note which object they
 * came from, so a change of active object calls for recount().
 */
#include "SurfelSelections.h"

#include "ToolsLog.h"
#include "model/EditTransaction.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

// Used by the first pass of join. With 100 surfels, step 0 asks for number 16 and step 83 for
// number 99; later steps ask for nothing.
const int prefetchDistance = 16;

// The flags of a surfel that leaves the selection: SELECTED stays while it is in another.
int flagsWithout(int flags, int flag)
{
    // With SELECTION_1 and SELECTION_2 set, taking away SELECTION_1 leaves SELECTION_2, so
    // SELECTED is kept. Taking away SELECTION_2 as well leaves no selection flag, and SELECTED
    // goes with it.
    flags &= ~flag;
    if (flags & SurfelInterface::getSelectionFlags())
    {
        return flags | SurfelInterface::SELECTED;
    }
    return flags & ~SurfelInterface::SELECTED;
}

// Looked up afresh on each call, so nothing here holds on to the collection of an object that is
// no longer active.
SurfelCollection* activeCollection()
{
    Object* object = Scene::getInstance()->getActiveObject();
    return object != nullptr ? object->getSurfelCollection() : nullptr;
}

} // namespace

// The result is used as an array index. SELECTION_1 and any value that is not exactly one of the
// other two flags, such as two flags combined, give 0, so it stays within 0 to 2.
int SurfelSelections::flagToIndex(int flag)
{
    switch (flag)
    {
    case SurfelInterface::SELECTION_2:
        return 1;
    case SurfelInterface::SELECTION_3:
        return 2;
    default:
        return 0;
    }
}

// The inverse of flagToIndex for 0 to 2; an index outside that range falls back to the first
// selection.
SurfelInterface::Flag SurfelSelections::indexToFlag(int index)
{
    switch (index)
    {
    case 1:
        return SurfelInterface::SELECTION_2;
    case 2:
        return SurfelInterface::SELECTION_3;
    default:
        return SurfelInterface::SELECTION_1;
    }
}

// Works in two passes, because the transaction must hear of the surfels while they still have
// their old flags. For the list a, a, b with b already a member, the candidates are a, a; the
// second pass changes a once and returns 1.
int SurfelSelections::join(EditTransaction& transaction, SurfelInterface* const* surfels, int count,
                           int flag)
{
    // The surfels that change are recorded at once, which is much cheaper than one by one.
    candidates.clear();
    for (int i = 0; i < count; ++i)
    {
        // Surfels lie anywhere in memory: they are fetched ahead of their turn.
        if (i + prefetchDistance < count)
        {
            // The bound matters for more than speed: the pointer is read from the array to form
            // the address, so it must lie within count.
            __builtin_prefetch(surfels[i + prefetchDistance]);
        }
        if (!surfels[i]->testFlag(flag))
        {
            candidates.push_back(surfels[i]);
        }
    }
    transaction.aboutToChange(candidates.data(), static_cast<int>(candidates.size()),
                              SurfelInterface::FLAGS);
    Scene* scene = Scene::getInstance();
    int joined = 0;
    for (SurfelInterface* surfel : candidates)
    {
        // The flags are read again here because an earlier turn of this loop may have set them,
        // when a surfel is listed twice.
        const int old = surfel->getFlags();
        if (!(old & flag))
        {
            scene->setSurfelFlags(surfel, old | flag | SurfelInterface::SELECTED, false);
            ++joined;
        }
    }
    // Only real changes are added, so a shape drawn over existing members does not inflate the
    // count.
    selections[flagToIndex(flag)].size += joined;
    selections[flagToIndex(flag)].cacheValid = false;
    return joined;
}

// The mirror of join: the candidates have the flag, and a repeated surfel is found without it on
// its second turn, so it is subtracted once.
int SurfelSelections::leave(EditTransaction& transaction, SurfelInterface* const* surfels,
                            int count, int flag)
{
    candidates.clear();
    for (int i = 0; i < count; ++i)
    {
        if (surfels[i]->testFlag(flag))
        {
            candidates.push_back(surfels[i]);
        }
    }
    transaction.aboutToChange(candidates.data(), static_cast<int>(candidates.size()),
                              SurfelInterface::FLAGS);
    Scene* scene = Scene::getInstance();
    int left = 0;
    for (SurfelInterface* surfel : candidates)
    {
        const int old = surfel->getFlags();
        if (old & flag)
        {
            // The other selections' flags are carried over from old; only this flag, and SELECTED
            // if no other selection holds the surfel, are removed.
            scene->setSurfelFlags(surfel, flagsWithout(old, flag), false);
            ++left;
        }
    }
    selections[flagToIndex(flag)].size -= left;
    selections[flagToIndex(flag)].cacheValid = false;
    return left;
}

// Surfels that already have the flag are filtered out by join, so they are not recorded in the
// transaction.
void SurfelSelections::selectAll(EditTransaction& transaction, int flag)
{
    SurfelCollection* collection = activeCollection();
    if (collection == nullptr)
    {
        return;
    }
    std::vector<SurfelInterface*> all;
    all.reserve(collection->getNofSurfels());
    // The collection keeps the position of this walk, since getNextSurfel() takes no argument. The
    // list is therefore finished before any flag is changed, and no other walk may start inside
    // the loop.
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        all.push_back(s);
    }
    join(transaction, all.data(), static_cast<int>(all.size()), flag);
    // Also the surfels that had the flag without being counted.
    setSize(flag, static_cast<int>(collection->getNofSurfels()));
}

void SurfelSelections::clear(EditTransaction& transaction, int flag)
{
    if (SurfelCollection* collection = activeCollection())
    {
        std::vector<SurfelInterface*> members;
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            if (s->testFlag(flag))
            {
                members.push_back(s);
            }
        }
        leave(transaction, members.data(), static_cast<int>(members.size()), flag);
    }
    // Set outright, not left to the subtraction, so a count that was out of step ends at 0 too. It
    // also runs without an active object.
    setSize(flag, 0);
}

void SurfelSelections::invert(EditTransaction& transaction, int flag)
{
    SurfelCollection* collection = activeCollection();
    if (collection == nullptr)
    {
        return;
    }
    // Both sides are sorted out before either changes. A walk for the others made after leave
    // would also find the old members and select everything. With 10 surfels and 3 members, 3
    // leave, 7 join and the size becomes 7.
    std::vector<SurfelInterface*> members;
    std::vector<SurfelInterface*> others;
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        (s->testFlag(flag) ? members : others).push_back(s);
    }
    leave(transaction, members.data(), static_cast<int>(members.size()), flag);
    join(transaction, others.data(), static_cast<int>(others.size()), flag);
    setSize(flag, static_cast<int>(others.size()));
}

// Stores the count without touching any flag. The list is dropped with it, and the next
// getSelection() replaces the count by the length of the list it builds.
void SurfelSelections::setSize(int flag, int size)
{
    Selection& selection = selections[flagToIndex(flag)];
    selection.size = size;
    selection.cacheValid = false;
}

// The returned pointer refers to the cache itself, so a later rebuild changes the list in the
// caller's hands. An object with nothing selected gives an empty list, not null.
QVector<SurfelInterface*>* SurfelSelections::getSelection(int flag)
{
    SurfelCollection* collection = activeCollection();
    if (collection == nullptr)
    {
        return nullptr;
    }
    Selection& selection = selections[flagToIndex(flag)];
    if (!selection.cacheValid)
    {
        qCDebug(toolsLog, "getSelection : recompute ...");
        selection.cache.clear();
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            if (s->testFlag(flag))
            {
                selection.cache.append(s);
            }
        }
        // The walk has just counted the members, so the stored size is corrected at no extra cost.
        selection.size = static_cast<int>(selection.cache.size());
        selection.cacheValid = true;
        qCDebug(toolsLog, "getSelection : ... finished");
    }
    return &selection.cache;
}

// Built anew on each call and not cached. The caller's list is emptied first, so it comes back
// empty without an active object.
void SurfelSelections::getAllNotSelected(QVector<SurfelInterface*>& surfels, int flag) const
{
    surfels.clear();
    SurfelCollection* collection = activeCollection();
    if (collection == nullptr)
    {
        return;
    }
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        if (!s->testFlag(flag))
        {
            surfels.append(s);
        }
    }
}

void SurfelSelections::recount()
{
    // Without an active object nothing is selected.
    int sizes[3] = {0, 0, 0};
    if (SurfelCollection* collection = activeCollection())
    {
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            const int flags = s->getFlags();
            for (int i = 0; i < 3; ++i)
            {
                // The comparison adds 0 or 1. A surfel in the first and third selections adds 1 to
                // both, so the three sizes may sum to more than the number of surfels.
                sizes[i] += (flags & indexToFlag(i)) != 0;
            }
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        selections[i].size = sizes[i];
    }
    invalidate();
}

// Only marks the lists as stale: their old pointers stay in them until the next getSelection()
// clears them, and the counts are left alone.
void SurfelSelections::invalidate()
{
    for (Selection& selection : selections)
    {
        selection.cacheValid = false;
    }
}
