#pragma once

#include <QRgb>
#include <QString>
#include <QVector>

#include "SurfelInterface.h"
#include "SurfelPointerIndex.h"
#include "tessalycore_export.h"

class EditHistory;
class Object;

// The one way an edit reaches the scene. A transaction opens a named step of the edit history
// (or joins the step already open), records what the change will touch before it is made,
// makes the change through the scene without announcing each surfel, brings the main
// renderer's picture up to date and announces the change once. An edit that goes through it
// gets undo and a correct picture without further work.
//
// A command makes a transaction, changes the scene through it and lets it go; a tool's stroke
// keeps one open from press to release and calls flush() after every stamp, so that the picture
// follows the stroke while the stroke stays one step of the history.
class TESSALYCORE_EXPORT EditTransaction
{
public:
    enum PictureUpdate
    {
        // The changed surfels of the active object leave the main renderer's picture before the
        // change and are drawn again after it: cheap for small changes, as a stroke makes them.
        // Anything else (another object, objects added, removed or moved) draws a new picture.
        PATCH_PICTURE,
        // A new picture once the change is done.
        REDRAW_PICTURE
    };

    explicit EditTransaction(const QString& text, PictureUpdate update = REDRAW_PICTURE);
    // Commits.
    ~EditTransaction();
    EditTransaction(const EditTransaction&) = delete;
    EditTransaction& operator=(const EditTransaction&) = delete;

    // Before the surfels' values change: their old values of these properties are recorded.
    // The caller then sets the new values, through the scene's setters or the surfels' own.
    void aboutToChange(SurfelInterface* const* surfels, int count,
                       SurfelInterface::PropertyDescriptor properties);
    void aboutToChange(const QVector<SurfelInterface*>& surfels,
                       SurfelInterface::PropertyDescriptor properties);
    // Records and sets one value.
    void setFlags(SurfelInterface* surfel, int flags);
    void setDiffuseColor(SurfelInterface* surfel, QRgb color);

    // After the surfels were added to the object's collection, unannounced.
    void surfelsAdded(Object* object, SurfelInterface* const* surfels, int count);
    // Takes the object's surfels out of its collection; the edit history keeps them for undo.
    void removeSurfels(Object* object, SurfelInterface* const* surfels, int count);

    // Adds the object to the scene, which owns it from here on.
    void addObject(Object* object, bool makeActive);
    // Takes the object out of the scene; the edit history keeps it for undo.
    void removeObject(Object* object);
    // Before the object's placement changes; the caller then moves it, unannounced.
    void aboutToMove(Object* object);
    // Converts the object's surfels to the class that holds the requested properties, as
    // SurfelCollection::setPropertyDescriptor() chooses it; undo brings the old surfels back.
    void convertSurfels(Object* object, int requested);

    // From here until the transaction ends, every surfel value set through the scene's setters
    // is recorded before it changes: for code that knows nothing of transactions, such as a
    // plug-in's execute(). Values that end as they were are no edit: a run that changes nothing
    // adds no step.
    void recordSceneSetters();
    // Undoes everything recorded and closes the step without keeping it, for an edit that
    // failed half way. Nested in another step, it only closes this one.
    void rollback();
    // Converts the surfels of every object to the cheapest class that carries the requested
    // properties; values the new class lacks are dropped, and come back on undo. Nothing changes
    // when no class carries them all. Returns the scene's descriptor afterwards.
    SurfelInterface::PropertyDescriptor
    convertSurfels(SurfelInterface::PropertyDescriptor requested);

    // Brings the picture up to date and announces what changed since the last flush; the step
    // stays open.
    void flush();
    // Flushes and closes the step; the transaction records nothing more.
    void commit();
    bool isOpen() const { return open; }

private:
    // Whether the picture is still patched; false from the first change that needs a new one.
    bool patching();
    // Takes the active object's surfels among these out of the picture, once each.
    void takeOutOfPicture(SurfelInterface* const* surfels, int count);
    void noteSelections(SurfelInterface* const* surfels, int count);
    void stopRecordingSceneSetters();

    EditHistory* history;
    PictureUpdate update;
    bool open = true;
    bool recordingSetters = false;
    // The scene's recorder before this one took over.
    EditTransaction* previousRecorder = nullptr;

    // What happened since the last flush.
    bool surfelsChanged = false;
    bool selectionChanged = false;
    bool objectsChanged = false;
    bool moved = false;
    bool redraw = false;
    // The surfels taken out of the picture, and those added, to be drawn again.
    SurfelPointerIndex patched;
    QVector<SurfelInterface*> batch;
};
