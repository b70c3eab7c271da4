#include "SurfelClassStep.h"

#include "Object.h"
#include "Scene.h"
#include "StatusBar.h"
#include "SurfelCollection.h"

SurfelClassStep::SurfelClassStep(QString text, SurfelInterface::PropertyDescriptor requested)
    : EditStep(std::move(text))
{
    const SurfelInterface::PropertyDescriptor chosen =
        SurfelCollection::getCoveringDescriptor(requested);
    if (chosen == 0)
    {
        return;
    }
    Scene* scene = Scene::getInstance();
    for (Object* object = scene->getFirstObject(); object != nullptr;
         object = scene->getNextObject())
    {
        SurfelCollection* collection = object->getSurfelCollection();
        if (collection->getPropertyDescriptor() != chosen)
        {
            conversions.push_back({collection, collection->getPropertyDescriptor(), chosen, {}});
        }
    }
    if (conversions.empty())
    {
        return;
    }
    StatusBar::getInstance()->showMessage(QStringLiteral("Converting surfel properties..."), -1);
    byteSize = static_cast<qint64>(sizeof(*this));
    for (Conversion& conversion : conversions)
    {
        SurfelCollection* collection = conversion.collection;
        const int oldSize = collection->getSurfelSize();
        conversion.outside.reserve(collection->getNofSurfels());
        for (SurfelInterface* surfel = collection->getFirstSurfel(); surfel != nullptr;
             surfel = collection->getNextSurfel())
        {
            conversion.outside.append(SurfelCollection::createSurfel(chosen, surfel));
        }
        collection->exchangeSurfels(chosen, &conversion.outside);
        // Both sets stay alive as long as the step: one in the list, the other here.
        byteSize +=
            static_cast<qint64>(conversion.outside.size()) *
            (oldSize + collection->getSurfelSize() + static_cast<qint64>(sizeof(SurfelInterface*)));
        addCollection(collection);
    }
    StatusBar::getInstance()->showMessage(QStringLiteral("Surfel properties converted."), 5000);
}

SurfelClassStep::~SurfelClassStep()
{
    for (Conversion& conversion : conversions)
    {
        for (SurfelInterface* surfel : std::as_const(conversion.outside))
        {
            surfel->destroy();
        }
    }
}

void SurfelClassStep::exchange()
{
    for (Conversion& conversion : conversions)
    {
        conversion.collection->exchangeSurfels(
            done ? conversion.oldDescriptor : conversion.newDescriptor, &conversion.outside);
    }
    done = !done;
    Scene* scene = Scene::getInstance();
    // The selection flags came along; who keeps lists of surfels must take them anew.
    scene->emitObjectModifiedSignal(false);
    scene->emitRenderFrameSignal();
}

void SurfelClassStep::undo()
{
    if (done)
    {
        exchange();
    }
}

void SurfelClassStep::redo()
{
    if (!done)
    {
        exchange();
    }
}
