/*
 * Carries one edit from its recording in the undo history to the picture and the signals that
 * announce it. Calls made around a change record it and set flags for what it touched; flush()
 * turns those flags into picture updates and signals, then resets them, and commit() or rollback()
 * closes the step. Under PATCH_PICTURE, changed surfels are subtracted from the main renderer's
 * frame and added back by flush(), until something sets redraw and a whole new frame is drawn
 * instead. Once the step is closed, nothing more is recorded.
 */
#include "EditTransaction.h"

#include "EditHistory.h"
#include "Object.h"
#include "Scene.h"
#include "SurfelCollection.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/ViewFraming.h"

EditTransaction::EditTransaction(const QString& text, PictureUpdate update)
    : history(EditHistory::getInstance()), update(update)
{
    history->beginStep(text);
}

EditTransaction::~EditTransaction()
{
    commit();
}

bool EditTransaction::patching()
{
    // redraw sticks until flush() or rollback() clears it, so after the first change that cannot
    // be patched the renderer is not asked again. Under REDRAW_PICTURE this returns false without
    // setting redraw; flush() checks the mode itself.
    if (update != PATCH_PICTURE || redraw)
    {
        return false;
    }
    // While the preview renderer draws, the main renderer's picture is not the one shown.
    RendererManager* manager = RendererManager::getInstance();
    redraw = manager->isPreviewRendererEnabled() || manager->getMainRenderer() == nullptr;
    return !redraw;
}

void EditTransaction::takeOutOfPicture(SurfelInterface* const* surfels, int count)
{
    if (!patching())
    {
        return;
    }
    const Object* active = Scene::getInstance()->getActiveObject();
    const SurfelCollection* collection =
        active != nullptr ? active->getSurfelCollection() : nullptr;
    batch.clear();
    for (int i = 0; i < count; ++i)
    {
        if (SurfelCollection::getCollectionOf(surfels[i]) != collection)
        {
            // Only the active object's surfels can be drawn on their own.
            redraw = true;
            // Surfels this call already put into patched need no cleanup: with redraw set, flush()
            // skips the patch.
            return;
        }
        // If one call passes A and B and the next B and C before a flush, the second subtracts
        // only C; subtracting B twice would take out more than was drawn.
        bool added = false;
        patched.insert(surfels[i], &added);
        if (added)
        {
            batch.append(surfels[i]);
        }
    }
    if (!batch.isEmpty())
    {
        RendererManager::getInstance()->getMainRenderer()->subtractFromFrame(
            &batch, static_cast<int>(batch.size()), FrameBufferInterface::COLOR, false);
    }
}

void EditTransaction::noteSelections(SurfelInterface* const* surfels, int count)
{
    // One selected surfel is enough, so the loop stops there, and it does not start if the flag is
    // already set.
    for (int i = 0; i < count && !selectionChanged; ++i)
    {
        selectionChanged = surfels[i]->isSelected();
    }
}

void EditTransaction::aboutToChange(SurfelInterface* const* surfels, int count,
                                    SurfelInterface::PropertyDescriptor properties)
{
    if (!open || count <= 0 || properties == 0)
    {
        return;
    }
    // Subtraction has to happen while the surfels still have the values they were drawn with, so
    // before the caller sets new ones.
    takeOutOfPicture(surfels, count);
    history->recordChanges(surfels, count, properties);
    surfelsChanged = true;
    selectionChanged = selectionChanged || (properties & SurfelInterface::FLAGS) != 0;
}

void EditTransaction::aboutToChange(const QVector<SurfelInterface*>& surfels,
                                    SurfelInterface::PropertyDescriptor properties)
{
    aboutToChange(surfels.constData(), static_cast<int>(surfels.size()), properties);
}

// An equal value is skipped, so it adds nothing to the step and causes no picture update.
void EditTransaction::setFlags(SurfelInterface* surfel, int flags)
{
    if (surfel->getFlags() != flags)
    {
        aboutToChange(&surfel, 1, SurfelInterface::FLAGS);
        Scene::getInstance()->setSurfelFlags(surfel, flags, false);
    }
}

void EditTransaction::setDiffuseColor(SurfelInterface* surfel, QRgb color)
{
    if (surfel->getDiffuseColor() != color)
    {
        aboutToChange(&surfel, 1, SurfelInterface::DIFFUSE_COLOR);
        Scene::getInstance()->setSurfelDiffuseColor(surfel, color, false);
    }
}

void EditTransaction::surfelsAdded(Object* object, SurfelInterface* const* surfels, int count)
{
    if (!open || object == nullptr || count <= 0)
    {
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        history->recordInsertion(object, surfels[i]);
    }
    surfelsChanged = true;
    noteSelections(surfels, count);
    if (object != Scene::getInstance()->getActiveObject())
    {
        redraw = true;
    }
    else if (patching())
    {
        // New surfels are not in the picture yet; they are only drawn.
        for (int i = 0; i < count; ++i)
        {
            // Being in patched also keeps a later aboutToChange() from subtracting a surfel that
            // has not been drawn yet, so the result in added is not needed.
            bool added = false;
            patched.insert(surfels[i], &added);
        }
    }
}

void EditTransaction::removeSurfels(Object* object, SurfelInterface* const* surfels, int count)
{
    if (!open || object == nullptr || count <= 0)
    {
        return;
    }
    // Must come before the removal: it compares each surfel's collection with the active object's,
    // and a removed surfel would no longer match.
    takeOutOfPicture(surfels, count);
    noteSelections(surfels, count);
    history->removeSurfels(object, surfels, count);
    surfelsChanged = true;
}

void EditTransaction::addObject(Object* object, bool makeActive)
{
    if (!open || object == nullptr)
    {
        return;
    }
    history->insertObject(object, makeActive);
    objectsChanged = true;
    redraw = true;
}

void EditTransaction::removeObject(Object* object)
{
    if (!open || object == nullptr)
    {
        return;
    }
    history->removeObject(object);
    objectsChanged = true;
    redraw = true;
}

void EditTransaction::aboutToMove(Object* object)
{
    if (!open || object == nullptr)
    {
        return;
    }
    history->beginObjectMove(object);
    moved = true;
}

void EditTransaction::convertSurfels(Object* object, int requested)
{
    if (!open || object == nullptr)
    {
        return;
    }
    history->convertSurfels(object, requested);
    // Every surfel of the object is another one now.
    surfelsChanged = true;
    selectionChanged = true;
    // patched may still hold the replaced surfels; redraw keeps flush() from drawing them.
    redraw = true;
}

void EditTransaction::recordSceneSetters()
{
    // A second call must not get through: it would store this transaction as its own
    // previousRecorder, and stopping would then leave it installed.
    if (!open || recordingSetters)
    {
        return;
    }
    Scene* scene = Scene::getInstance();
    previousRecorder = scene->getChangeRecorder();
    scene->setChangeRecorder(this);
    recordingSetters = true;
    // The setters record every value they set, also one that stays as it was.
    history->skipUnchangedValues();
}

void EditTransaction::stopRecordingSceneSetters()
{
    if (!recordingSetters)
    {
        return;
    }
    Scene* scene = Scene::getInstance();
    // The earlier recorder comes back only if this one is still installed; one set later is left
    // in place.
    if (scene->getChangeRecorder() == this)
    {
        scene->setChangeRecorder(previousRecorder);
    }
    recordingSetters = false;
}

void EditTransaction::rollback()
{
    if (!open)
    {
        return;
    }
    // The scene stops reporting here and open is cleared before abortStep() puts old values back,
    // so the undoing is not recorded through this transaction.
    stopRecordingSceneSetters();
    open = false;
    history->abortStep();
    // Undoing announced what it took back; the picture, patched or not, is drawn anew.
    patched = SurfelPointerIndex();
    batch.clear();
    surfelsChanged = selectionChanged = objectsChanged = moved = redraw = false;
    // Objects may have come and gone and come back.
    ViewFraming::fitClipPlanes();
    Scene* scene = Scene::getInstance();
    scene->emitObjectModifiedSignal(true);
    scene->emitRenderFrameSignal();
    RendererManager::getInstance()->renderPendingFrame();
}

SurfelInterface::PropertyDescriptor
EditTransaction::convertSurfels(SurfelInterface::PropertyDescriptor requested)
{
    Scene* scene = Scene::getInstance();
    if (open && SurfelCollection::chooseDescriptor(requested) != 0)
    {
        for (Object* object : scene->getObjects(false))
        {
            convertSurfels(object, requested);
        }
    }
    return scene->getSurfelPropertyDescriptor();
}

void EditTransaction::flush()
{
    if (!surfelsChanged && !objectsChanged && !moved && !redraw)
    {
        return;
    }
    Scene* scene = Scene::getInstance();
    RendererManager* manager = RendererManager::getInstance();
    RendererInterface* renderer = manager->getMainRenderer();
    if (surfelsChanged && !redraw && patched.size() > 0 && renderer != nullptr)
    {
        // Surfels that left their collection stay out of the picture.
        const Object* active = scene->getActiveObject();
        const SurfelCollection* collection =
            active != nullptr ? active->getSurfelCollection() : nullptr;
        batch.clear();
        for (SurfelInterface* surfel : patched.getSurfels())
        {
            if (SurfelCollection::getCollectionOf(surfel) == collection)
            {
                batch.append(surfel);
            }
        }
        renderer->addToFrame(&batch, static_cast<int>(batch.size()), FrameBufferInterface::COLOR,
                             true);
    }
    patched = SurfelPointerIndex();
    batch.clear();
    if (objectsChanged)
    {
        ViewFraming::fitClipPlanes();
    }
    if (surfelsChanged)
    {
        scene->emitObjectModifiedSignal(selectionChanged);
    }
    if (moved)
    {
        scene->emitObjectMovedSignal();
    }
    // Under PATCH_PICTURE, surfel changes alone end without a new frame, because the patch above
    // has already corrected the picture.
    if (redraw || (surfelsChanged && update == REDRAW_PICTURE))
    {
        scene->emitRenderFrameSignal();
        manager->renderPendingFrame();
    }
    // Clearing redraw lets the next stamp of a stroke patch again, even if this one needed a whole
    // frame.
    surfelsChanged = selectionChanged = objectsChanged = moved = redraw = false;
}

void EditTransaction::commit()
{
    if (!open)
    {
        return;
    }
    // The recorder goes first, so that setters called in response to flush()'s signals are not
    // recorded through it. endStep() comes last, so undo and redo, which wait for a complete step,
    // find the picture and announcements finished.
    stopRecordingSceneSetters();
    flush();
    open = false;
    history->endStep();
}
