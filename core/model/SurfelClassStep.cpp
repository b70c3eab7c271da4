/*
 * Converts an object's surfels to another class as an undoable step by swapping two sets of
 * surfels between the collection and the step. The constructor builds the converted set and does
 * the first swap itself; undo() and redo() repeat it with the old or new descriptor. Whichever set
 * is outside the collection belongs to the step and is destroyed with it.
 */
#include "SurfelClassStep.h"

#include "Object.h"
#include "Scene.h"
#include "SurfelCollection.h"

SurfelClassStep::SurfelClassStep(Object* object, int requested)
    : EditStep(QStringLiteral("Convert Surfels")), collection(object->getSurfelCollection()),
      oldDescriptor(collection->getPropertyDescriptor())
{
    const int chosen = SurfelCollection::chooseDescriptor(requested);
    newDescriptor = chosen != 0 ? chosen : oldDescriptor;
    if (isEmpty())
    {
        return;
    }
    addCollection(collection);
    // Read before the exchange, because getSurfelSize() follows the collection's current
    // descriptor and reports the new class afterwards.
    const int oldSize = collection->getSurfelSize();
    held.reserve(static_cast<int>(collection->getNofSurfels()));
    for (SurfelInterface* surfel = collection->getFirstSurfel(); surfel != nullptr;
         surfel = collection->getNextSurfel())
    {
        held.append(SurfelCollection::createConverted(surfel, newDescriptor));
    }
    // From here on held contains the old surfels.
    collection->exchangeSurfels(newDescriptor, held);
    // Both generations of surfels live as long as the step.
    byteSize = static_cast<qint64>(sizeof(*this)) +
               static_cast<qint64>(held.capacity()) * static_cast<qint64>(sizeof(void*)) +
               static_cast<qint64>(held.size()) * (oldSize + collection->getSurfelSize());
}

SurfelClassStep::~SurfelClassStep()
{
    for (SurfelInterface* surfel : std::as_const(held))
    {
        surfel->destroy();
    }
}

void SurfelClassStep::exchange(int descriptor)
{
    collection->exchangeSurfels(descriptor, held);
    // Every surfel of the collection is another one now; selections are counted anew.
    Scene* scene = Scene::getInstance();
    scene->emitObjectModifiedSignal(true);
    scene->emitRenderFrameSignal();
}

void SurfelClassStep::undo()
{
    exchange(oldDescriptor);
}

void SurfelClassStep::redo()
{
    exchange(newDescriptor);
}
