/*
 * Saves the scene to a pnx file and loads it back. Writing sends a header and then one set per
 * object, with its transform, optional markers and surfels; a failed step discards the stream.
 * Reading has two stages: readFile() builds the objects away from the scene and can be cancelled,
 * then applyRead() hands them over and restores the markers. The descriptor, set count and set
 * index are members that writeSet() and readSet() rely on, so their callers set them first.
 */
#include "PnxCodec.h"

#include <QFile>
#include <QHash>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "PNXCustomizeDialog.h"
#include "Pnx.h"
#include "PnxLog.h"
#include "PnxMarkerStore.h"
#include "PnxSurfelValues.h"
#include "StatusBar.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "services/Configuration.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

namespace
{

const char magic[4] = {'G', 'F', 'L', 'F'};
const char title[] = "Tessaly Scene";
// Progress follows blocks of this many surfels.
const unsigned int progressBlock = 8192;
const int messageTimeout = 5000;
// Always set in the hints of a written set, shifted like the compression code: the surfels'
// coordinates are floats, so single precision keeps them exactly.
const unsigned int singlePrecision = 0x3C000;

// The formula starts near 0 again for each set, so the bar moves only when the value rises. With
// two sets of 16384 surfels, the first reports 25 halfway; the second reports 50 halfway, where
// the first had already ended, and moves the bar only after that.
void updateProgress(unsigned int set, unsigned int sets, unsigned int surfel, unsigned int surfels)
{
    StatusBar* statusBar = StatusBar::getInstance();
    const int progress = static_cast<int>(
        std::floor((set + 1.0) / sets * surfel * 100.0 / static_cast<double>(surfels) + 0.5));
    if (progress > statusBar->getProgress())
    {
        statusBar->setProgress(progress);
    }
}

// Rounds down, so the first of three sets ends at 33, and the last set ends at 100.
void closeProgress(unsigned int set, unsigned int sets)
{
    StatusBar::getInstance()->setProgress(static_cast<int>(std::floor((set + 1.0) / sets * 100.0)),
                                          true);
}

QByteArray toLocalPath(const QString& fileName)
{
    return QFile::encodeName(fileName);
}

QString libraryError(const char* error)
{
    return QString::fromUtf8(error);
}

} // namespace

// The markers of one set as the file has them: a texture position for every slot, and the
// surfel of the set that a slot pins, if any.
struct PnxCodec::SetMarkers
{
    // Null while the set has no markers, which is what readFile() and applyRead() test. The object
    // itself belongs to the read result.
    const Object* object = nullptr;
    QVector<MyGeomkit::textureCoordinate> positions;
    // Runs parallel to positions; a null entry is a slot that pins nothing.
    QVector<SurfelInterface*> surfels;
};

// A null store selects the program's own one.
PnxCodec::PnxCodec(PnxMarkerStore* markers)
    : markerStore(markers != nullptr ? markers : PnxMarkerStore::getProgramStore())
{
}

PnxCodec::~PnxCodec() = default;

// The header needs at least four bytes but no terminator, since exactly the magic is compared.
bool PnxCodec::isReadable(const char* header)
{
    return header != nullptr && std::memcmp(header, magic, sizeof(magic)) == 0;
}

void PnxCodec::customize(QWidget* parent)
{
    PNXCustomizeDialog dialog(parent);
    dialog.setStoreMarkers(storeMarkers);
    dialog.setNormalCompression(normalCompression);
    dialog.exec();
    // Taken however the dialog was closed.
    storeMarkers = dialog.isStoreMarkers();
    normalCompression = dialog.getNormalCompression();
}

// The property bits come from the descriptor and the rest is shifted above the lowest two bits:
// compression 3 contributes (3 | 0x3C000) << 2, which is 0xF000C.
unsigned int PnxCodec::getWriteHints(SurfelInterface::PropertyDescriptor surfelDescriptor) const
{
    return PnxSurfelValues::toHints(surfelDescriptor) |
           ((static_cast<unsigned int>(normalCompression) | singlePrecision) << 2);
}

// The shared failure exit of writing and reading: it finishes the progress, keeps the reason in
// readReport and shows it. It returns false so that a writer can return its result directly.
bool PnxCodec::refuse(const QString& reason)
{
    StatusBar* statusBar = StatusBar::getInstance();
    statusBar->setProgress(100, true);
    readReport = reason;
    statusBar->showMessage(reason, messageTimeout);
    qCDebug(pnxLog, "PnxCodec: %s", qPrintable(reason));
    return false;
}

bool PnxCodec::writeToFile(QString fileName, bool activeObjectOnly)
{
    StatusBar::getInstance()->resetProgress();
    Scene* scene = Scene::getInstance();
    // Without an active object the scene is written empty.
    const QList<Object*> objects = scene->getObjects(activeObjectOnly);

    // The encoded path is a temporary that lives until the end of this statement, so its pointer
    // is good for the call only.
    pnx::OutStream* out = pnx::OutStream::open(toLocalPath(fileName).constData(), "");
    if (out == nullptr)
    {
        return refuse(tr("Cannot write %1: %2").arg(fileName, libraryError(pnx::getLastError())));
    }
    // Failures reach the status bar, not the terminal.
    out->setVerbose(false);

    // Taken once for the whole scene: every set is written with the same surfel properties,
    // whichever object it comes from.
    descriptor = scene->getSurfelPropertyDescriptor();
    nofSets = static_cast<unsigned int>(objects.size());
    const MyGeomkit::cameraPosition camera = scene->getCameraPosition();
    // The chain stops at the first call that fails, and the loop below is then skipped. The three
    // axes are the ones readFile() sets as its local vectors, so coordinates come back in the same
    // orientation.
    bool written = out->beginHeader() == 0 && out->setTitle(title) == 0 &&
                   out->setRightVec3(1, 0, 0) == 0 && out->setUpVec3(0, 1, 0) == 0 &&
                   out->setBackVec3(0, 0, 1) == 0 &&
                   out->setSceneCameraTransformTwice4x4(camera.scaleTranslationMatrix,
                                                        camera.rotationMatrix) == 0 &&
                   out->endHeader() == 0 && out->beginSurfelSetList(nofSets) == 0;
    for (setIndex = 0; written && setIndex < nofSets; ++setIndex)
    {
        written = writeSet(out, objects[static_cast<int>(setIndex)]);
        closeProgress(setIndex, nofSets);
    }
    written = written && out->endSurfelSetList() == 0;
    if (!written)
    {
        // The reason is copied into a string before the stream is given up.
        const QString why = libraryError(out->getError());
        pnx::OutStream::discard(out);
        return refuse(tr("Cannot write %1: %2").arg(fileName, why));
    }
    // Only a complete file takes the previous one's place.
    if (pnx::OutStream::close(out) != 0)
    {
        // The stream has been handed to close() by now, so the reason comes from the library and
        // not from the stream.
        return refuse(tr("Cannot write %1: %2").arg(fileName, libraryError(pnx::getLastError())));
    }
    StatusBar::getInstance()->setProgress(100, true);
    qCDebug(pnxLog, "PnxCodec: writeToFile: %u sets written to %s", nofSets, qPrintable(fileName));
    return true;
}

bool PnxCodec::writeSet(pnx::OutStream* out, Object* object)
{
    float scaleTranslation[16];
    float rotation[16];
    object->getTranslationMatrix(scaleTranslation);
    // One matrix carries both parts: the scale overwrites the diagonal entries 0, 5 and 10, while
    // the translation stays in 12 to 14. The rotation travels in a matrix of its own. readSet()
    // takes them apart by the same indices.
    object->getScale(&scaleTranslation[0], &scaleTranslation[5], &scaleTranslation[10]);
    object->getRotationMatrix(rotation);
    if (out->beginSurfelSet(getWriteHints(descriptor), 1) != 0 ||
        out->setSurfelSetIdentifier(object->getName().toUtf8().constData()) != 0 ||
        out->setSurfelSetTransformTwice4x4(scaleTranslation, rotation) != 0)
    {
        return false;
    }

    SurfelCollection* collection = object->getSurfelCollection();
    // Each set gets the whole list of constraints, not just those on its own surfels. Without
    // constraints, or with storing switched off, no marker fields are written.
    const QVector<PnxMarkerStore::Constraint> constraints =
        storeMarkers ? markerStore->getConstraints() : QVector<PnxMarkerStore::Constraint>();
    if (!constraints.isEmpty())
    {
        const int g = static_cast<int>(constraints.size());
        // A slot keeps this value when its surfel is null or belongs to another object, because
        // the walk below never meets it.
        QVector<unsigned int> indices(g, pnx::NO_MARKER_SURFEL);
        QVector<double> us(g);
        QVector<double> vs(g);
        // A multi-hash, since several constraints may name the same surfel. If slots 0 and 2 both
        // pin the third surfel, the indices become 2, NO_MARKER_SURFEL, 2.
        QMultiHash<const SurfelInterface*, int> markerSlots;
        for (int k = 0; k < g; ++k)
        {
            us[k] = constraints[k].position.u;
            vs[k] = constraints[k].position.v;
            markerSlots.insert(constraints[k].surfel, k);
        }
        // Counts in the order of the collection's walk, which is also the order in which the
        // records are written below. readSet() matches markers by that position, so both walks
        // must keep the same order.
        unsigned int index = 0;
        for (SurfelInterface* s = collection->getFirstSurfel(); s != nullptr;
             s = collection->getNextSurfel(), ++index)
        {
            // Equal keys lie next to each other in the hash, so the loop ends at the first
            // different key.
            for (auto slot = markerSlots.constFind(s);
                 slot != markerSlots.cend() && slot.key() == s; ++slot)
            {
                indices[slot.value()] = index;
            }
        }
        const unsigned int count = static_cast<unsigned int>(g);
        if (out->setSurfelSetMarkerSurfelIndices(count, indices.constData()) != 0 ||
            out->setSurfelSetMarkerSurfelUs(count, us.constData()) != 0 ||
            out->setSurfelSetMarkerSurfelVs(count, vs.constData()) != 0)
        {
            return false;
        }
    }

    // The count is announced before the records, so the walk below has to write exactly this many.
    const unsigned int n = collection->getNofSurfels();
    if (out->beginResolution(n) != 0)
    {
        return false;
    }
    // A reference to the stream's own record: every surfel is filled into it and writeSurfel()
    // sends it, so nothing is passed along. Its hints are the property bits alone, without the
    // compression and precision bits of the set.
    pnx::KillerSurfel& record = out->getSurfel();
    record.setPropertyHints(PnxSurfelValues::toHints(descriptor));
    unsigned int t = 0;
    for (SurfelInterface* s = collection->getFirstSurfel(); s != nullptr;
         s = collection->getNextSurfel())
    {
        PnxSurfelValues::fillRecord(s, descriptor, record);
        record.applyConversions();
        if (out->writeSurfel() != 0)
        {
            return false;
        }
        // The counter has already moved on, so t - 1 is the index of the surfel just written: 8191
        // after the first block.
        if (++t % progressBlock == 0)
        {
            updateProgress(setIndex, nofSets, t - 1, n);
        }
    }
    return out->endResolution() == 0 && out->endSurfelSet() == 0;
}

// A whole pnx file, before the scene sees it.
struct PnxCodec::ReadResult : public FileReadResult
{
    SurfelInterface::PropertyDescriptor descriptor = 0;
    // When false, camera holds nothing usable and applyRead() takes the configured home position
    // instead.
    bool hasCamera = false;
    MyGeomkit::cameraPosition camera;
    // Those of the last set that has any.
    SetMarkers markers;
};

// Returns null on failure and on cancelling. Only a failure leaves a reason in readReport; a
// cancelled read ends quietly.
std::unique_ptr<FileReadResult> PnxCodec::readFile(const QString& fileName,
                                                   const FileReadControl& control)
{
    StatusBar::getInstance()->resetProgress();
    readReport.clear();
    pnx::InStream* in = pnx::InStream::open(toLocalPath(fileName).constData(), "");
    if (in == nullptr)
    {
        refuse(tr("Cannot read %1: %2").arg(fileName, libraryError(pnx::getLastError())));
        return nullptr;
    }
    in->setVerbose(false);
    in->setLocalRightVector(1, 0, 0);
    in->setLocalUpVector(0, 1, 0);
    in->setLocalBackVector(0, 0, 1);

    // The surfel class that holds what every set has.
    auto result = std::make_unique<ReadResult>();
    // A first pass over all sets, before any surfel is read, joins their properties with OR: sets
    // with the bits 1 and 2 give 3. Every object then gets the same descriptor, whatever its own
    // set stores.
    nofSets = in->getFieldUInt32(pnx::SURFEL_SET_COUNT, 0);
    descriptor = 0;
    for (setIndex = 0; setIndex < nofSets; ++setIndex)
    {
        if (in->seekSurfelSet(setIndex) != 0)
        {
            break;
        }
        descriptor |= PnxSurfelValues::toDescriptor(in->getSurfelSetHints());
    }
    result->descriptor = descriptor;

    // An early break leaves setIndex below nofSets and so marks the read as failed. A file without
    // sets passes and gives a result without objects.
    bool read = setIndex == nofSets;
    for (setIndex = 0; read && setIndex < nofSets; ++setIndex)
    {
        SetMarkers setMarkers;
        std::unique_ptr<Object> object = !control.isCancelled() && in->seekSurfelSet(setIndex) == 0
                                             ? readSet(in, &setMarkers, control)
                                             : nullptr;
        if (object == nullptr)
        {
            read = false;
            break;
        }
        // A set with markers replaces those of the sets before it.
        if (setMarkers.object != nullptr)
        {
            result->markers = setMarkers;
        }
        // Moving the pointer leaves the object at its address, so the object and surfel pointers
        // kept in the markers stay valid.
        result->objects.push_back(std::move(object));
        closeProgress(setIndex, nofSets);
    }
    result->hasCamera = in->hasField(pnx::SCENE_CAMERA_TRANSFORM);
    // A camera that is present but cannot be read fails the whole file; an absent one does not.
    if (read && result->hasCamera)
    {
        read =
            in->apiGetScalationTranslation4x4(pnx::Transform::SCENE_CAMERA,
                                              result->camera.scaleTranslationMatrix) == 0 &&
            in->apiGetRotation4x4(pnx::Transform::SCENE_CAMERA, result->camera.rotationMatrix) == 0;
    }
    // Fetched before close() ends the stream, although it is needed only on failure.
    const QString why = libraryError(in->getError());
    pnx::InStream::close(in);
    if (control.isCancelled())
    {
        return nullptr;
    }
    if (!read)
    {
        refuse(tr("Cannot read %1: %2").arg(fileName, why));
        return nullptr;
    }
    StatusBar::getInstance()->setProgress(100, true);
    qCDebug(pnxLog, "PnxCodec: readFile: %u sets read from %s", nofSets, qPrintable(fileName));
    return result;
}

bool PnxCodec::applyRead(std::unique_ptr<FileReadResult> read, bool add)
{
    // Gives null both for an empty pointer and for a result of another kind; the scene is then
    // left untouched.
    auto* result = dynamic_cast<ReadResult*>(read.get());
    if (result == nullptr)
    {
        return false;
    }
    result->putIntoScene(add, result->descriptor,
                         result->hasCamera ? result->camera
                                           : Configuration::getInstance()->getHomePosition());
    // Only now: the scene drops the 3D markers whenever the active object changes.
    if (result->markers.object != nullptr)
    {
        restoreMarkers(result->markers);
    }
    if (SelectionTool* selectionTool = CoreTools::getInstance()->getSelectionTool())
    {
        // The flags read may carry selections.
        selectionTool->emitAllSelectionsChanged();
    }
    lastReadHadCamera = result->hasCamera;
    return true;
}

// Reads the set that the stream has been positioned on into a new object. Every early return of
// null also destroys the half-built object, and the markers are filled in only once all surfels
// have been read.
std::unique_ptr<Object> PnxCodec::readSet(pnx::InStream* in, SetMarkers* markers,
                                          const FileReadControl& control)
{
    char* identifier = in->getSurfelSetIdentifier();
    auto object = std::make_unique<Object>(QString());
    object->setName(QString::fromUtf8(identifier), false);
    // The identifier was allocated by the library and goes back to it once the name has been
    // copied.
    pnx::memFree(identifier);
    float scaleTranslation[16];
    float rotation[16];
    if (in->apiGetScalationTranslation4x4(pnx::Transform::SURFEL_SET, scaleTranslation) != 0 ||
        in->apiGetRotation4x4(pnx::Transform::SURFEL_SET, rotation) != 0)
    {
        return nullptr;
    }
    object->setScale(scaleTranslation[0], scaleTranslation[5], scaleTranslation[10], false);
    object->setPosition(scaleTranslation[12], scaleTranslation[13], scaleTranslation[14], false);
    object->setRotationMatrix(rotation, false);

    // The first slot that names a surfel pins it.
    const unsigned int m = in->getFieldUInt32(pnx::SURFEL_SET_MARKER_COUNT, 0);
    // Turns the file's slot-to-surfel list round, so that each surfel read can find its slot.
    // Indices 7, NO_MARKER_SURFEL, 7 give the single entry 7 to 0; slots 1 and 2 then pin nothing
    // but keep their positions.
    QHash<unsigned int, int> slotOfSurfel;
    QVector<SurfelInterface*> pinned(static_cast<int>(m), nullptr);
    for (unsigned int k = 0; k < m; ++k)
    {
        const unsigned int index =
            in->getFieldUInt32ArrIdx(pnx::SURFEL_SET_MARKER_SURFEL_INDICES, k, 0);
        if (index != pnx::NO_MARKER_SURFEL && !slotOfSurfel.contains(index))
        {
            slotOfSurfel.insert(index, static_cast<int>(k));
        }
    }

    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(descriptor);
    // The record's hints follow what the collection reports after the call, not what was asked of
    // it, so that the record and the surfels made from it agree.
    const SurfelInterface::PropertyDescriptor own = collection->getPropertyDescriptor();
    pnx::KillerSurfel& record = in->getSurfel();
    record.setPropertyHints(PnxSurfelValues::toHints(own));
    const unsigned int resolutions = in->getFieldUInt32(pnx::SURFEL_SET_RESOLUTION_COUNT, 0);
    // A set without resolutions gives an object without surfels. The test also keeps resolutions -
    // 1 from wrapping round; that last resolution is the fallback when the file names no preferred
    // one.
    if (resolutions > 0)
    {
        const unsigned int resolution =
            in->getFieldUInt32(pnx::SURFEL_SET_PREFERRED_RESOLUTION, resolutions - 1);
        if (in->seekResolution(resolution) != 0)
        {
            return nullptr;
        }
        const unsigned int s = in->getFieldUInt32(pnx::RESOLUTION_SURFEL_COUNT, 0);
        for (unsigned int t = 0; t < s; ++t)
        {
            if (in->readSurfel() != 0)
            {
                return nullptr;
            }
            // The record is reused by the next readSurfel(), so its values must go into the
            // collection now.
            SurfelInterface* surfel = PnxSurfelValues::addSurfel(record, collection);
            if (!slotOfSurfel.isEmpty())
            {
                const auto slot = slotOfSurfel.constFind(t);
                if (slot != slotOfSurfel.cend())
                {
                    pinned[slot.value()] = surfel;
                }
            }
            // Cancelling is noticed only at the end of a block, so a set of fewer than 8192
            // surfels is read to its end once begun.
            if ((t + 1) % progressBlock == 0)
            {
                updateProgress(setIndex, nofSets, t, s);
                if (control.isCancelled())
                {
                    return nullptr;
                }
            }
        }
    }

    if (m > 0)
    {
        markers->object = object.get();
        for (unsigned int k = 0; k < m; ++k)
        {
            // The file holds doubles and the program floats, so the positions are narrowed here.
            markers->positions.append({static_cast<float>(in->getFieldDoubleArrIdx(
                                           pnx::SURFEL_SET_MARKER_SURFEL_US, k, 0)),
                                       static_cast<float>(in->getFieldDoubleArrIdx(
                                           pnx::SURFEL_SET_MARKER_SURFEL_VS, k, 0))});
        }
        // A slot whose index lies beyond the surfels read is still null here and counts as pinning
        // nothing.
        markers->surfels = pinned;
    }
    return object;
}

void PnxCodec::restoreMarkers(const SetMarkers& markers)
{
    // 3D markers belong to the active object; a marked set of another object gives back its
    // texture positions alone.
    const bool active = markers.object == Scene::getInstance()->getActiveObject();
    // With slots 0 and 2 pinned and slot 1 free, the positions come out in the order 0, 2, 1 and
    // the surfels in the order 0, 2, so equal indices belong together and the surplus positions
    // are the free ones.
    QVector<MyGeomkit::textureCoordinate> positions;
    QVector<SurfelInterface*> surfels;
    if (active)
    {
        // The pinned constraints first, in slot order, so that every 3D marker pairs with its
        // own position; the positions that pin nothing follow.
        for (int k = 0; k < markers.positions.size(); ++k)
        {
            if (markers.surfels[k] != nullptr)
            {
                positions.append(markers.positions[k]);
                surfels.append(markers.surfels[k]);
            }
        }
        for (int k = 0; k < markers.positions.size(); ++k)
        {
            if (markers.surfels[k] == nullptr)
            {
                positions.append(markers.positions[k]);
            }
        }
    }
    else
    {
        positions = markers.positions;
    }
    // The surfel list may be shorter than the position list, and is empty when the marked object
    // is not the active one.
    markerStore->replaceConstraints(positions, surfels);
}
