/*
 * Records an object's pose in the constructor and again in finish(), and writes one or the other
 * back on undo and redo. Until finish() runs both poses are equal.
 */
#include "ObjectMoveStep.h"

#include <cstring>

#include "Object.h"

ObjectMoveStep::ObjectMoveStep(Object* object)
    : EditStep(QStringLiteral("Move Object")), object(object), before(poseOf(object)), after(before)
{
    addCollection(object->getSurfelCollection());
}

ObjectMoveStep::Pose ObjectMoveStep::poseOf(const Object* object)
{
    Pose pose;
    object->getRotationMatrix(pose.rotation);
    object->getScale(&pose.scale[0], &pose.scale[1], &pose.scale[2]);
    object->getPosition(&pose.position[0], &pose.position[1], &pose.position[2]);
    return pose;
}

bool ObjectMoveStep::finish()
{
    after = poseOf(object);
    // Bytes can be compared because Pose is 22 floats without padding; 0.0 and -0.0 count as
    // different.
    return std::memcmp(&before, &after, sizeof(Pose)) != 0;
}

void ObjectMoveStep::apply(const Pose& pose)
{
    object->setRotationMatrix(pose.rotation, false);
    object->setScale(pose.scale[0], pose.scale[1], pose.scale[2], false);
    object->setPosition(pose.position[0], pose.position[1], pose.position[2], true);
}

void ObjectMoveStep::undo()
{
    apply(before);
}

void ObjectMoveStep::redo()
{
    apply(after);
}
