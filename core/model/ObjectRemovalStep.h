#pragma once

#include "EditStep.h"

class Object;

// "Delete Object": the object is kept, not copied, and goes back to its place in the scene's
// list, and becomes active again if it was.
class TESSALYCORE_EXPORT ObjectRemovalStep : public EditStep
{
public:
    // Takes the object out of the scene.
    explicit ObjectRemovalStep(Object* object);
    // Deletes the object when the step holds it.
    ~ObjectRemovalStep() override;

    bool isEmpty() const { return index < 0; }
    void undo() override;
    void redo() override;
    qint64 getByteSize() const override { return byteSize; }

private:
    Object* object;
    int index;
    bool wasActive;
    qint64 byteSize;
    bool done = true;
};
