#pragma once

#include <QVector>

#include "EditStep.h"
#include "SurfelInterface.h"

class Object;
class SurfelCollection;

// An object's surfels converted to another class, so that it can share the scene with objects
// of that class. The old surfels are kept, not copied: undo puts them back in place of the
// converted ones, so that the steps before, which refer to them, still hold.
class TESSALYCORE_EXPORT SurfelClassStep : public EditStep
{
public:
    // Converts the object's surfels to the class SurfelCollection::chooseDescriptor() picks for
    // the requested properties; nothing when that is their class already or no class holds them.
    SurfelClassStep(Object* object, int requested);
    // Frees the surfels that are out of the collection in the step's current state.
    ~SurfelClassStep() override;

    bool isEmpty() const { return oldDescriptor == newDescriptor; }
    void undo() override;
    void redo() override;
    qint64 getByteSize() const override { return byteSize; }

private:
    void exchange(int descriptor);

    SurfelCollection* collection;
    int oldDescriptor;
    int newDescriptor;
    // The surfels out of the collection: the old ones while done, the converted ones while
    // undone.
    QVector<SurfelInterface*> held;
    qint64 byteSize = 0;
};
