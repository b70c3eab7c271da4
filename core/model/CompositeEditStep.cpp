/*
 * Gathers the changes of one action as an ordered list of parts, replayed backwards for undo and
 * forwards for redo. Surfel edits collect in one open part until a change of another kind or the
 * end closes it. Object moves wait in a list of their own and are appended last, by finish().
 */
#include "CompositeEditStep.h"

#include "ObjectMoveStep.h"
#include "SurfelEditStep.h"

CompositeEditStep::CompositeEditStep(QString text) : EditStep(std::move(text))
{
}

CompositeEditStep::~CompositeEditStep() = default;

SurfelEditStep* CompositeEditStep::getSurfelPart()
{
    if (surfelPart == nullptr)
    {
        surfelPart = std::make_unique<SurfelEditStep>(getText());
    }
    return surfelPart.get();
}

void CompositeEditStep::closeSurfelPart()
{
    if (surfelPart == nullptr)
    {
        return;
    }
    // Taken over while the part still exists: EditHistory counts references by this list, so it
    // must keep the collections even of a part that is dropped below.
    updateCollections();
    std::unique_ptr<SurfelEditStep> part = std::move(surfelPart);
    if (part->isEmpty())
    {
        return;
    }
    part->finish();
    if (!skipUnchanged || part->hasChanges())
    {
        byteSize += part->getByteSize();
        parts.push_back(std::move(part));
    }
}

void CompositeEditStep::append(std::unique_ptr<EditStep> part)
{
    closeSurfelPart();
    addCollections(*part);
    byteSize += part->getByteSize();
    parts.push_back(std::move(part));
}

void CompositeEditStep::beginMove(Object* object)
{
    // The first placement taken in an action is kept, so several moves of one object become a
    // single part.
    for (const std::unique_ptr<ObjectMoveStep>& move : moves)
    {
        if (move->getObject() == object)
        {
            return;
        }
    }
    moves.push_back(std::make_unique<ObjectMoveStep>(object));
    addCollections(*moves.back());
}

const QVector<const SurfelCollection*>& CompositeEditStep::updateCollections()
{
    if (surfelPart != nullptr)
    {
        addCollections(*surfelPart);
    }
    return getCollections();
}

std::unique_ptr<EditStep> CompositeEditStep::finish(std::unique_ptr<CompositeEditStep> step)
{
    step->closeSurfelPart();
    for (std::unique_ptr<ObjectMoveStep>& move : step->moves)
    {
        // A move whose finish() returns false is left out, so it alone does not make a step.
        if (move->finish())
        {
            step->append(std::move(move));
        }
    }
    step->moves.clear();
    if (step->parts.empty())
    {
        return nullptr;
    }
    return step;
}

void CompositeEditStep::undo()
{
    // Each part must find the scene as it left it: parts A, B, C are undone as C, B, A.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
    {
        (*part)->undo();
    }
}

void CompositeEditStep::redo()
{
    for (const std::unique_ptr<EditStep>& part : parts)
    {
        part->redo();
    }
}
