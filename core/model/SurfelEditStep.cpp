#include "SurfelEditStep.h"

#include <algorithm>
#include <utility>

#include "Object.h"
#include "Scene.h"
#include "SurfelCollection.h"

SurfelEditStep::~SurfelEditStep()
{
    // The step owns a surfel whose last move was a removal when done, or whose first move was
    // an insertion when undone. Each surfel is freed once, though it may have moved often.
    std::vector<std::pair<SurfelInterface*, int>> order;
    order.reserve(moves.size());
    for (int i = 0; i < static_cast<int>(moves.size()); ++i)
    {
        order.emplace_back(moves[i].surfel, i);
    }
    std::sort(order.begin(), order.end());
    for (std::size_t i = 0; i < order.size();)
    {
        std::size_t end = i;
        while (end < order.size() && order[end].first == order[i].first)
        {
            ++end;
        }
        const Move& deciding = moves[order[done ? end - 1 : i].second];
        if (deciding.inserted != done)
        {
            deciding.surfel->destroy();
        }
        i = end;
    }
}

void SurfelEditStep::recordChanges(SurfelInterface* const* surfels, int count,
                                   SurfelInterface::PropertyDescriptor properties)
{
    attributes.record(surfels, count, properties);
    for (const SurfelCollection* collection : attributes.getCollections())
    {
        addCollection(collection);
    }
}

void SurfelEditStep::recordInsertion(Object* object, SurfelInterface* surfel)
{
    SurfelCollection* collection = object->getSurfelCollection();
    if (SurfelCollection::getCollectionOf(surfel) != collection)
    {
        return;
    }
    addCollection(collection);
    moves.push_back({collection, surfel, SurfelCollection::getPreviousSurfel(surfel), true});
}

void SurfelEditStep::removeSurfels(Object* object, SurfelInterface* const* surfels, int count)
{
    SurfelCollection* collection = object->getSurfelCollection();
    addCollection(collection);
    for (int i = 0; i < count; ++i)
    {
        SurfelInterface* surfel = surfels[i];
        // A surfel listed twice is out of the list after its first removal.
        if (SurfelCollection::getCollectionOf(surfel) != collection)
        {
            continue;
        }
        SurfelInterface* previous = SurfelCollection::getPreviousSurfel(surfel);
        collection->takeSurfel(surfel);
        moves.push_back({collection, surfel, previous, false});
    }
}

void SurfelEditStep::finish()
{
    attributes.finish();
    moves.shrink_to_fit();
    byteSize = static_cast<qint64>(sizeof(*this)) + attributes.getByteSize() +
               static_cast<qint64>(moves.capacity() * sizeof(Move));
    // The surfels the step keeps alive, whether or not it holds them at the moment.
    for (const Move& move : moves)
    {
        byteSize += move.collection->getSurfelSize();
    }
}

void SurfelEditStep::undo()
{
    for (auto move = moves.rbegin(); move != moves.rend(); ++move)
    {
        if (move->inserted)
        {
            move->collection->takeSurfel(move->surfel);
        }
        else
        {
            move->collection->insertSurfel(move->surfel, move->previous, false);
        }
    }
    attributes.restoreOldValues();
    done = false;
    announce();
}

void SurfelEditStep::redo()
{
    attributes.restoreNewValues();
    for (const Move& move : moves)
    {
        if (move.inserted)
        {
            move.collection->insertSurfel(move.surfel, move.previous, false);
        }
        else
        {
            move.collection->takeSurfel(move.surfel);
        }
    }
    done = true;
    announce();
}

void SurfelEditStep::announce() const
{
    // Inserted or removed surfels may be selected, so the selection counts may change too.
    const bool selectionChanged =
        !moves.empty() || (attributes.getProperties() & SurfelInterface::FLAGS) != 0;
    Scene* scene = Scene::getInstance();
    scene->emitObjectModifiedSignal(selectionChanged);
    scene->emitRenderFrameSignal();
}

qint64 SurfelEditStep::getByteSize() const
{
    return byteSize;
}
