#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

#include "SurfelInterface.h"
#include "tessalycore_export.h"

class CompositeEditStep;
class EditStep;
class Object;
class ObjectMoveStep;
class QUndoStack;
class SurfelCollection;

// The scene's undo history: every completed user action is one step on a QUndoStack. A step
// stores only what it changed; surfels and objects it removed are kept alive by it, not
// copied. The history is bounded by memory (Configuration::getUndoMemoryLimit()): the oldest
// steps are dropped. Anything that frees surfels the history refers to, behind its back, empties
// it, so that no step is left pointing at freed surfels. Edits reach it through EditTransaction,
// which also updates the picture and announces them.
class TESSALYCORE_EXPORT EditHistory : public QObject
{
    Q_OBJECT

public:
    static EditHistory* getInstance();
    static void destroyInstance();

    QUndoStack* getUndoStack() { return stack.get(); }

    // A step of edits ("Paint Stroke", "Selection", ...). Steps begun while one is being
    // recorded become part of it; everything recorded until the outermost endStep() is undone
    // at once.
    void beginStep(const QString& text);
    // Before changing attributes of a surfel: stores the old values the first time the surfel
    // is recorded in this step (later calls add properties not yet stored).
    void recordChange(SurfelInterface* surfel, SurfelInterface::PropertyDescriptor properties);
    void recordChanges(SurfelInterface* const* surfels, int count,
                       SurfelInterface::PropertyDescriptor properties);
    // After adding a surfel to an object's collection; surfels added together are recorded in
    // the order they were added.
    void recordInsertion(Object* object, SurfelInterface* surfel);
    // Instead of SurfelCollection::removeSurfel(s): takes the surfels out of the object's
    // collection and keeps them in the step. Nothing is announced; the caller announces once it
    // is done, as with emitSignal false. Outside a step, this is a step of its own.
    void removeSurfels(Object* object, SurfelInterface* const* surfels, int count);
    // Pushes the step; an empty step pushes nothing. The new values are the surfels' own from
    // here on and are stored when the step is first undone, so changes after endStep() belong
    // to the next step.
    void endStep();
    // Ends the step as endStep() does, but undoes what was recorded in it and keeps nothing: for
    // an edit that failed half way. Inside an outer step it only ends this one, and what was
    // changed stays part of the outer step.
    void abortStep();
    // The open step keeps no surfel edit whose values all end as they were (a value set to
    // what it already was); with nothing else in it, it adds no step.
    void skipUnchangedValues();
    bool isRecording() const { return depth > 0; }

    // "Delete Object": takes the object out of the scene and keeps it. Inside a step, part of it.
    void removeObject(Object* object);
    // Adds the object to the scene; undo takes it out again. Inside a step, part of it.
    void insertObject(Object* object, bool makeActive);
    // Converts the object's surfels to the class that holds the requested properties (as
    // SurfelCollection::setPropertyDescriptor() chooses it) and keeps the old ones for undo.
    // Inside a step, part of it.
    void convertSurfels(Object* object, int requested);
    // Before an object moves. Inside a step, its placement before and after the step become part
    // of it. Outside one, a "Move Object" step if the object moved by endObjectMove(); a move
    // still pending is ended first, so no part of a move goes unrecorded.
    void beginObjectMove(Object* object);
    void endObjectMove();
    bool isObjectMovePending() const { return move != nullptr; }

    // Drops every step.
    void clear();
    // True while a step is being undone or redone.
    bool isApplying() const { return applying; }
    qint64 getMemoryUsage() const { return memoryUsage; }

    // Called by the scene model: the scene is reset or destroyed, or a collection is about to
    // free or give away surfels.
    static void handleSceneReset();
    static void handleSurfelsFreed(const SurfelCollection* collection);

signals:
    // Recording began or ended; undo and redo wait until a step is complete.
    void recordingChanged(bool recording);

private:
    friend class EditCommand;

    EditHistory();
    ~EditHistory() override;

    void push(std::unique_ptr<EditStep> step);
    // Adds a complete part to the step being recorded, or pushes it alone.
    void add(std::unique_ptr<EditStep> step);
    // Counts the steps' references to collections and their memory in or out; the step being
    // recorded counts only its references.
    void track(const EditStep* step, int sign, bool memory = true);
    // Counts the collections the open step began to refer to since it referred to known ones.
    void countNewCollections(int known);
    void enforceMemoryLimit();
    // Drops the n oldest steps; QUndoStack cannot, so the stack is rebuilt around the
    // remaining steps without running them again.
    void dropOldest(int n);

    static EditHistory* instance;

    std::unique_ptr<QUndoStack> stack;
    std::unique_ptr<CompositeEditStep> recording;
    std::unique_ptr<ObjectMoveStep> move;
    QString recordingText;
    int depth = 0;
    bool applying = false;
    bool rebuilding = false;
    bool clearing = false;
    bool clearPending = false;
    // Steps being dropped free what only they kept; other steps cannot refer to it.
    int dropping = 0;
    qint64 memoryUsage = 0;
    // How many steps refer to each collection.
    QHash<const SurfelCollection*, int> references;
};
