#pragma once

#include <memory>
#include <vector>

#include "EditStep.h"

class Object;
class ObjectMoveStep;
class SurfelEditStep;

// One user action made of several kinds of change (surfels edited, objects added, removed or
// moved), kept as parts in the order they happened and undone last part first. While the action
// is recorded, surfel edits go to an open surfel part; another kind of change closes it, so that
// undo sees every change in its place.
class TESSALYCORE_EXPORT CompositeEditStep : public EditStep
{
public:
    explicit CompositeEditStep(QString text);
    ~CompositeEditStep() override;

    // While recording: the open surfel part, made on first use.
    SurfelEditStep* getSurfelPart();
    // Closes the open surfel part and appends a part that is complete and done.
    void append(std::unique_ptr<EditStep> part);
    // Takes the object's placement, unless a move of it is already recorded in this action.
    void beginMove(Object* object);
    // Surfel edits whose values all equal the surfels' own when the part closes are dropped:
    // for recordings that store every value set, changed or not.
    void skipUnchangedValues() { skipUnchanged = true; }
    // The collections the parts refer to, the open parts' included.
    const QVector<const SurfelCollection*>& updateCollections();

    // Closes every part. What the history keeps of the action: nothing when nothing changed.
    static std::unique_ptr<EditStep> finish(std::unique_ptr<CompositeEditStep> step);

    void undo() override;
    void redo() override;
    qint64 getByteSize() const override { return byteSize; }

private:
    void closeSurfelPart();

    std::vector<std::unique_ptr<EditStep>> parts;
    std::unique_ptr<SurfelEditStep> surfelPart;
    std::vector<std::unique_ptr<ObjectMoveStep>> moves;
    qint64 byteSize = 0;
    bool skipUnchanged = false;
};
