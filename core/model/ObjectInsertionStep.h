#pragma once

#include "EditStep.h"

class Object;

// An object added to the scene ("Paste"): undo takes it out again and keeps it, redo puts it
// back at its place.
class TESSALYCORE_EXPORT ObjectInsertionStep : public EditStep
{
public:
    // Adds the object to the scene, which owns it from here on.
    ObjectInsertionStep(Object* object, bool makeActive);
    // Deletes the object when the step holds it.
    ~ObjectInsertionStep() override;

    void undo() override;
    void redo() override;
    qint64 getByteSize() const override { return byteSize; }

private:
    Object* object;
    // Undo runs after every later step was undone, so this object is in the scene again.
    Object* previousActive = nullptr;
    int index;
    bool active;
    qint64 byteSize;
    bool done = true;
};
