#pragma once

#include <vector>

#include "EditStep.h"
#include "SurfelAttributeRecord.h"
#include "SurfelInterface.h"

class Object;
class SurfelCollection;

// A step of surfel edits: changed attributes, and surfels inserted into and removed from
// collections, in the order they happened. Removed surfels are kept, not copied, and go back
// to their old place in their list on undo.
class TESSALYCORE_EXPORT SurfelEditStep : public EditStep
{
public:
    explicit SurfelEditStep(QString text) : EditStep(std::move(text)) {}
    // Frees the surfels that are out of their lists in the step's current state.
    ~SurfelEditStep() override;

    // While the step is being recorded.
    void recordChanges(SurfelInterface* const* surfels, int count,
                       SurfelInterface::PropertyDescriptor properties);
    void recordInsertion(Object* object, SurfelInterface* surfel);
    // Takes the surfels that belong to the object out of its collection and keeps them.
    void removeSurfels(Object* object, SurfelInterface* const* surfels, int count);
    // Stores the new attribute values; the step is complete.
    void finish();
    bool isEmpty() const { return attributes.isEmpty() && moves.empty(); }
    // After finish(): whether undo would change anything.
    bool hasChanges() const { return !moves.empty() || attributes.hasChanged(); }

    void undo() override;
    void redo() override;
    qint64 getByteSize() const override;

    int getNofChangedSurfels() const { return attributes.getNofSurfels(); }

private:
    struct Move
    {
        SurfelCollection* collection;
        SurfelInterface* surfel;
        // The surfel it follows in the list; null for the front.
        SurfelInterface* previous;
        bool inserted;
    };

    void announce() const;

    SurfelAttributeRecord attributes;
    std::vector<Move> moves;
    qint64 byteSize = 0;
    bool done = true;
};
