#pragma once

#include "EditStep.h"

class Object;

// "Move Object": the object's rotation, scale and position before and after a drag.
class TESSALYCORE_EXPORT ObjectMoveStep : public EditStep
{
public:
    // Takes the placement before the move.
    explicit ObjectMoveStep(Object* object);

    // Takes the placement after the move; false when the object did not move.
    bool finish();
    void undo() override;
    void redo() override;
    qint64 getByteSize() const override { return sizeof(*this); }

    Object* getObject() const { return object; }

private:
    struct Pose
    {
        float rotation[16];
        float scale[3];
        float position[3];
    };

    static Pose poseOf(const Object* object);
    void apply(const Pose& pose);

    Object* object;
    Pose before;
    Pose after;
};
