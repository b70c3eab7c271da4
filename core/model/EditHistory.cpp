/*
 * Turns edits into steps on a QUndoStack, keeps the stack near a memory limit and empties it when
 * recorded surfels are freed elsewhere. Between beginStep() and its matching endStep(), changes
 * gather in one composite step; outside such a pair, object changes become steps of their own and
 * changes of surfel values are not recorded. While a step is undone or redone, the flag applying
 * keeps its effects from being recorded again. The references count, per collection, the steps
 * that use it, which is how freed surfels are matched to the history.
 */
#include "EditHistory.h"

#include <QLoggingCategory>
#include <QThread>
#include <QUndoCommand>
#include <QUndoStack>
#include <vector>

#include "CompositeEditStep.h"
#include "EditStep.h"
#include "ObjectInsertionStep.h"
#include "ObjectMoveStep.h"
#include "ObjectRemovalStep.h"
#include "SurfelClassStep.h"
#include "SurfelEditStep.h"
#include "services/Configuration.h"

Q_LOGGING_CATEGORY(editHistoryLog, "tessaly.edithistory", QtWarningMsg)

// The stack's command around a step. Steps are pushed after their edit was done, so the
// first redo() is skipped; while the stack is rebuilt, commands do nothing at all.
class EditCommand : public QUndoCommand
{
public:
    // The text is read from the parameter before the member takes the step over, because the base
    // class is initialised first.
    EditCommand(EditHistory* history, std::unique_ptr<EditStep> step)
        : QUndoCommand(step->getText()), history(history), step(std::move(step))
    {
    }
    // After release() the step is null and nothing is counted out. Otherwise the step leaves the
    // totals first, and dropping stays raised while it is destroyed, so that surfels freed with it
    // do not make handleSurfelsFreed() empty the whole history.
    ~EditCommand() override
    {
        if (step != nullptr)
        {
            history->track(step.get(), -1);
            ++history->dropping;
            step.reset();
            --history->dropping;
        }
    }

    void undo() override { apply(false); }
    void redo() override { apply(true); }
    std::unique_ptr<EditStep> release() { return std::move(step); }
    const EditStep* getStep() const { return step.get(); }

private:
    void apply(bool forward)
    {
        if (skipRedo)
        {
            skipRedo = false;
            return;
        }
        if (history->rebuilding || history->clearPending || step == nullptr)
        {
            return;
        }
        // Set around the step so that edits arriving meanwhile are refused, and so that freed
        // surfels lead to a queued clear instead of an immediate one.
        history->applying = true;
        forward ? step->redo() : step->undo();
        history->applying = false;
    }

    EditHistory* history;
    std::unique_ptr<EditStep> step;
    bool skipRedo = true;
};

EditHistory* EditHistory::instance = nullptr;

EditHistory* EditHistory::getInstance()
{
    if (instance == nullptr)
    {
        instance = new EditHistory();
    }
    return instance;
}

void EditHistory::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

EditHistory::EditHistory() : stack(new QUndoStack())
{
    // A lowered limit takes effect at once, not only with the next push.
    connect(Configuration::getInstance(), &Configuration::undoMemoryLimitChanged, this,
            &EditHistory::enforceMemoryLimit);
}

EditHistory::~EditHistory()
{
    // Nobody is told about the steps that go with the history.
    stack->blockSignals(true);
    // Done here while the counters still exist, because the destructors of the commands use them.
    clear();
}

void EditHistory::handleSceneReset()
{
    // Looks at the instance directly, since getInstance() would create a history just to empty it.
    if (instance != nullptr)
    {
        instance->clear();
    }
}

void EditHistory::handleSurfelsFreed(const SurfelCollection* collection)
{
    // The collections of a file being read on another thread are no step's yet, and the
    // history is not looked at from there.
    if (instance == nullptr || QThread::currentThread() != instance->thread() ||
        instance->clearing || instance->dropping > 0 || !instance->references.contains(collection))
    {
        return;
    }
    qCDebug(editHistoryLog) << "EditHistory: handleSurfelsFreed: surfels of a recorded object"
                               " freed outside the history; the history is emptied";
    if (instance->applying)
    {
        // Freed by someone answering an undo or redo: the stack is in the middle of it and
        // cannot be emptied now. Nothing runs a step before the queued call does.
        if (!instance->clearPending)
        {
            instance->clearPending = true;
            QMetaObject::invokeMethod(instance, &EditHistory::clear, Qt::QueuedConnection);
        }
        return;
    }
    instance->clear();
}

void EditHistory::clear()
{
    clearPending = false;
    // Deleting steps can free their surfels; with this flag set, handleSurfelsFreed() ignores that
    // and does not enter clear() again.
    clearing = true;
    if (recording != nullptr)
    {
        // The open step stays open, but loses what it had recorded.
        track(recording.get(), -1, false);
        // The depth is left alone and the text is the same, so the pending endStep() calls still
        // close this step.
        recording = std::make_unique<CompositeEditStep>(recordingText);
    }
    if (move != nullptr)
    {
        track(move.get(), -1);
        move.reset();
    }
    // An empty stack counts as clean; the scene still differs from its file if it did.
    const bool wasClean = stack->isClean();
    stack->clear();
    if (!wasClean)
    {
        stack->resetClean();
    }
    clearing = false;
}

// Adds a step to the totals with sign 1 and takes it off with -1; the two must pair up. A
// collection used by two steps has count 2, and its entry goes when both are counted out. Open
// recordings pass false for memory, because their size was never added.
void EditHistory::track(const EditStep* step, int sign, bool memory)
{
    for (const SurfelCollection* collection : step->getCollections())
    {
        int& count = references[collection];
        count += sign;
        if (count <= 0)
        {
            // Comes last in the loop, since count refers into the container and is invalid after
            // the removal.
            references.remove(collection);
        }
    }
    if (memory)
    {
        memoryUsage += sign * step->getByteSize();
    }
}

void EditHistory::beginStep(const QString& text)
{
    if (applying)
    {
        return;
    }
    // Nested calls only raise the depth; the outermost call makes the recording and its text names
    // the step.
    if (depth++ > 0)
    {
        return;
    }
    recordingText = text;
    recording = std::make_unique<CompositeEditStep>(text);
    emit recordingChanged(true);
}

void EditHistory::recordChange(SurfelInterface* surfel,
                               SurfelInterface::PropertyDescriptor properties)
{
    recordChanges(&surfel, 1, properties);
}

void EditHistory::recordChanges(SurfelInterface* const* surfels, int count,
                                SurfelInterface::PropertyDescriptor properties)
{
    if (recording == nullptr)
    {
        return;
    }
    // The size before the edit marks where new collections will start. With 2 known and 3
    // afterwards, only index 2 gets a reference, so repeated edits of one object count it once per
    // step.
    const int known = static_cast<int>(recording->getCollections().size());
    recording->getSurfelPart()->recordChanges(surfels, count, properties);
    countNewCollections(known);
}

void EditHistory::countNewCollections(int known)
{
    const QVector<const SurfelCollection*>& collections = recording->updateCollections();
    for (int i = known; i < collections.size(); ++i)
    {
        ++references[collections.at(i)];
    }
}

void EditHistory::recordInsertion(Object* object, SurfelInterface* surfel)
{
    if (recording == nullptr || object == nullptr)
    {
        return;
    }
    const int known = static_cast<int>(recording->getCollections().size());
    recording->getSurfelPart()->recordInsertion(object, surfel);
    countNewCollections(known);
}

void EditHistory::removeSurfels(Object* object, SurfelInterface* const* surfels, int count)
{
    if (object == nullptr || applying)
    {
        return;
    }
    // A removal is always recorded: without an open step it gets one of its own, whereas value
    // changes outside a step are ignored.
    const bool ownStep = recording == nullptr;
    if (ownStep)
    {
        beginStep(QStringLiteral("Delete Surfels"));
    }
    const int known = static_cast<int>(recording->getCollections().size());
    recording->getSurfelPart()->removeSurfels(object, surfels, count);
    countNewCollections(known);
    if (ownStep)
    {
        endStep();
    }
}

void EditHistory::endStep()
{
    // A call without an open step is ignored. At depth 2 it only lowers the depth to 1, and the
    // outer step goes on recording.
    if (depth == 0 || --depth > 0)
    {
        return;
    }
    // Counted again as a whole when pushed.
    track(recording.get(), -1, false);
    // Moving the recording out leaves it null, so those who answer recordingChanged(false) already
    // find no open step.
    std::unique_ptr<EditStep> step = CompositeEditStep::finish(std::move(recording));
    emit recordingChanged(false);
    if (step != nullptr)
    {
        push(std::move(step));
    }
}

void EditHistory::skipUnchangedValues()
{
    if (recording != nullptr)
    {
        recording->skipUnchangedValues();
    }
}

void EditHistory::abortStep()
{
    if (depth == 0)
    {
        return;
    }
    // An inner abort only ends its own level; what it recorded stays in the outer step and is
    // undone only if that is aborted too.
    if (depth > 1)
    {
        endStep();
        return;
    }
    depth = 0;
    track(recording.get(), -1, false);
    std::unique_ptr<EditStep> step = CompositeEditStep::finish(std::move(recording));
    emit recordingChanged(false);
    if (step == nullptr)
    {
        return;
    }
    // The step never reached the stack, so it is undone directly, with the same flag that guards
    // an ordinary undo.
    applying = true;
    step->undo();
    applying = false;
    // What the undone step still holds (surfels it had added, an object it had pasted) goes
    // with it; no other step can refer to that.
    ++dropping;
    step.reset();
    --dropping;
}

void EditHistory::add(std::unique_ptr<EditStep> step)
{
    // The change is already made when the step arrives here: it becomes a part of the open
    // recording or goes straight onto the stack.
    if (recording == nullptr)
    {
        push(std::move(step));
        return;
    }
    const int known = static_cast<int>(recording->getCollections().size());
    recording->append(std::move(step));
    countNewCollections(known);
}

void EditHistory::removeObject(Object* object)
{
    if (object == nullptr || applying)
    {
        return;
    }
    // Constructing the step carries out the removal; the stack skips the first redo(), so nothing
    // later would do it. An empty step is not recorded.
    std::unique_ptr<ObjectRemovalStep> step = std::make_unique<ObjectRemovalStep>(object);
    if (!step->isEmpty())
    {
        add(std::move(step));
    }
}

void EditHistory::insertObject(Object* object, bool makeActive)
{
    if (object == nullptr || applying)
    {
        return;
    }
    add(std::make_unique<ObjectInsertionStep>(object, makeActive));
}

void EditHistory::convertSurfels(Object* object, int requested)
{
    if (object == nullptr || applying)
    {
        return;
    }
    std::unique_ptr<SurfelClassStep> step = std::make_unique<SurfelClassStep>(object, requested);
    if (!step->isEmpty())
    {
        add(std::move(step));
    }
}

void EditHistory::beginObjectMove(Object* object)
{
    if (object == nullptr || applying)
    {
        return;
    }
    // Inside a recording the move is finished by the outermost endStep(), not by endObjectMove().
    if (recording != nullptr)
    {
        const int known = static_cast<int>(recording->getCollections().size());
        recording->beginMove(object);
        countNewCollections(known);
        return;
    }
    // An interrupted move ends its step before the next one begins.
    endObjectMove();
    move = std::make_unique<ObjectMoveStep>(object);
    // Counted while still pending, so that freeing the object's surfels during the move is
    // noticed.
    track(move.get(), 1);
}

void EditHistory::endObjectMove()
{
    if (move == nullptr)
    {
        return;
    }
    std::unique_ptr<ObjectMoveStep> step = std::move(move);
    // The pending count is taken off first; push() counts the step anew, and a move that is not
    // kept stays counted out.
    track(step.get(), -1);
    if (step->finish())
    {
        push(std::move(step));
    }
}

void EditHistory::push(std::unique_ptr<EditStep> step)
{
    // Must come before the push, which takes the step over and leaves the pointer null.
    track(step.get(), 1);
    // Pushing drops the steps that were undone; their commands count themselves out.
    stack->push(new EditCommand(this, std::move(step)));
    enforceMemoryLimit();
}

void EditHistory::enforceMemoryLimit()
{
    // The limit is shifted by 20 bits, so 64 becomes 67108864 bytes. It is widened first because
    // 2048 would already overflow an int.
    const qint64 limit = static_cast<qint64>(Configuration::getInstance()->getUndoMemoryLimit())
                         << 20;
    // Only steps that are done go, and the last one done always stays, so that there is
    // something to undo.
    const int droppable = qMin(stack->index() - 1, stack->count() - 1);
    qint64 usage = memoryUsage;
    int n = 0;
    // With 5 commands of which 3 are done, at most 2 may go; with none done the bound is -1 and
    // nothing goes. Three done steps of 40, 30 and 30 bytes against a limit of 50 bring the usage
    // from 100 to 60 to 30, so n becomes 2.
    while (n < droppable && usage > limit)
    {
        usage -= static_cast<const EditCommand*>(stack->command(n))->getStep()->getByteSize();
        ++n;
    }
    if (n > 0)
    {
        dropOldest(n);
    }
}

// QUndoStack cannot remove its oldest commands, so the steps are taken out of them, the stack is
// emptied and the remaining steps are pushed again in new commands. The clean mark and the current
// position are carried over, both shifted by n.
void EditHistory::dropOldest(int n)
{
    const int count = stack->count();
    const int index = stack->index();
    const int clean = stack->cleanIndex();
    std::vector<std::unique_ptr<EditStep>> steps;
    for (int i = 0; i < count; ++i)
    {
        steps.push_back(
            static_cast<EditCommand*>(const_cast<QUndoCommand*>(stack->command(i)))->release());
    }
    rebuilding = true;
    clearing = true;
    // The commands have given up their steps by now, so this deletes empty shells and leaves the
    // totals unchanged.
    stack->clear();
    for (int i = 0; i < n; ++i)
    {
        track(steps[i].get(), -1);
        steps[i].reset();
    }
    clearing = false;
    for (int i = n; i < count; ++i)
    {
        // Pushed directly and not through push(): these steps were never counted out and would be
        // counted twice.
        stack->push(new EditCommand(this, std::move(steps[i])));
        // The clean index is a number of commands. With n = 2 and clean = 4 the mark is set after
        // i = 3, where the new stack holds 2 commands.
        if (i + 1 == clean)
        {
            stack->setClean();
        }
    }
    // The clean state lay among the dropped steps, or there was none (-1). The emptied stack
    // counts as clean at 0, which is right only when clean equals n.
    if (clean < n)
    {
        stack->resetClean();
    }
    // Pushing left every step marked as done; this steps back over those that were undone. With
    // index 5 and n = 2 the new index is 3, and rebuilding keeps the commands from touching the
    // scene.
    stack->setIndex(index - n);
    rebuilding = false;
    qCDebug(editHistoryLog) << "EditHistory: dropOldest: dropped" << n << "steps, now"
                            << memoryUsage << "bytes";
}
