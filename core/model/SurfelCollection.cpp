/*
 * Holds surfels in a doubly linked list whose links and owner pointer are stored in the surfels
 * themselves, so adding and removing need no search. The surfels in the list belong to the
 * collection and follow its descriptor, which selects the class to create. A single cursor,
 * current, serves iteration and is also moved by edits. Changes to the list draw a new revision
 * from a counter shared by all collections, and the edit history is told before surfels it may
 * refer to are freed.
 */
#include "SurfelCollection.h"

#include <QSet>
#include <atomic>
#include <utility>

#include "BaseSurfel.h"
#include "EditHistory.h"
#include "ElSurfel.h"
#include "StatusBar.h"
#include "Surfel1.h"

namespace
{

// One callback for all collections. It is null until set, so each use checks it first.
SurfelCollection::SurfelReplacedCallback surfelReplacedCallback = nullptr;

const QRgb opaqueGrey = SurfelCore::defaultColor;

// Shared by all collections, so that a new collection never takes the revision of one freed
// at the same address. Atomic: a file read on a worker thread makes collections of its own.
std::atomic<quint64> lastRevision{0};

// True when the descriptor has every requested bit: request 5 is covered by 7 (5 & ~7 is 0) but
// not by 3 (5 & ~3 is 4). A request of 0 is covered by any descriptor.
bool covers(int descriptor, int request)
{
    return (request & ~descriptor) == 0;
}

} // namespace

const MyGeomkit::textureCoordinate SurfelCollection::defaultTextureCoordinate = {0.0f, 0.0f};

void SurfelCollection::setSurfelReplacedCallback(SurfelReplacedCallback callback)
{
    surfelReplacedCallback = callback;
}

SurfelCollection::SurfelCollection()
    : descriptor(BaseSurfel::PROPERTY_DESCRIPTOR), revision(++lastRevision),
      membershipRevision(revision)
{
}

// For changes to the list itself: both revisions move to the same new number, while changed values
// leave membershipRevision alone.
void SurfelCollection::noteChanged()
{
    revision = ++lastRevision;
    membershipRevision = revision;
}

void SurfelCollection::noteValuesChanged()
{
    forgetChangedSurfels();
}

// Value changes become a new revision only when someone asks. However far getValueChanges() has
// moved since the last call, one number is drawn, and a second call without changes returns the
// same one.
quint64 SurfelCollection::getRevision() const
{
    if (getValueChanges() != revisionValueChanges)
    {
        revisionValueChanges = getValueChanges();
        revision = ++lastRevision;
    }
    return revision;
}

// Surfels held outside a collection, such as those of an undone conversion, have no owner to
// inform.
void SurfelCollection::noteSurfelChanged(SurfelInterface* surfel)
{
    if (surfel->collection != nullptr)
    {
        static_cast<SurfelCollection*>(surfel->collection)->noteValuesChanged();
    }
}

SurfelCollection::~SurfelCollection()
{
    clear(false);
}

// Walks the links directly rather than with getFirstSurfel(), so the cursor of this collection
// stays where it is. The caller owns the result.
SurfelCollection* SurfelCollection::copy() const
{
    SurfelCollection* result = new SurfelCollection();
    result->descriptor = descriptor;
    for (SurfelInterface* surfel = first; surfel != nullptr; surfel = surfel->nextSurfel)
    {
        result->append(surfel->copy());
    }
    return result;
}

void SurfelCollection::copy(const SurfelCollection* source, bool emitSignal)
{
    // Clearing first would destroy the very surfels that are to be copied.
    if (source == this)
    {
        announce(emitSignal);
        return;
    }
    clear(false);
    // Set after the old surfels are gone and before the copies arrive, as the copies are of the
    // source's class.
    descriptor = source->descriptor;
    for (SurfelInterface* surfel = source->first; surfel != nullptr; surfel = surfel->nextSurfel)
    {
        append(surfel->copy());
    }
    announce(emitSignal);
}

void SurfelCollection::clear(bool emitSignal)
{
    // Also when empty: the edit history may keep surfels that belong back into this list.
    EditHistory::handleSurfelsFreed(this);
    SurfelInterface* surfel = first;
    while (surfel != nullptr)
    {
        // The link must be read before destroy(), since it lies inside the surfel.
        SurfelInterface* next = surfel->nextSurfel;
        surfel->destroy();
        surfel = next;
    }
    first = last = current = nullptr;
    count = 0;
    announce(emitSignal);
}

// The surfel returned is in no list yet; the caller has to append or destroy it.
SurfelInterface* SurfelCollection::createDefaultSurfel() const
{
    const Vector3D origin(0.0f, 0.0f, 0.0f);
    const Vector3D up(0.0f, 0.0f, 1.0f);
    if (descriptor == ElSurfel::PROPERTY_DESCRIPTOR)
    {
        return ElSurfel::create(origin, up, Vector3D(1.0f, 0.0f, 0.0f), Vector3D(0.0f, 1.0f, 0.0f),
                                opaqueGrey, 0);
    }
    if (descriptor == Surfel1::PROPERTY_DESCRIPTOR)
    {
        return Surfel1::create(
            origin, up, 1.0f, opaqueGrey, opaqueGrey, 0, SurfelCore::defaultAmbientCoefficient,
            SurfelCore::defaultDiffuseCoefficient, SurfelCore::defaultSpecularCoefficient,
            SurfelCore::defaultShininess, Surfel1::defaultTextureCoordinate);
    }
    return BaseSurfel::create(origin, up, 1.0f, opaqueGrey, opaqueGrey, 0);
}

// Takes ownership and overwrites the surfel's links unread, so it must not be in any list. The
// cursor moves to it.
void SurfelCollection::append(SurfelInterface* surfel)
{
    surfel->previousSurfel = last;
    surfel->nextSurfel = nullptr;
    surfel->collection = this;
    if (last != nullptr)
    {
        last->nextSurfel = surfel;
    }
    else
    {
        first = surfel;
    }
    last = surfel;
    current = surfel;
    ++count;
    noteChanged();
}

// Takes the surfel out without destroying it or telling the edit history; that is up to the
// caller. The surfel must be in this list, which is not checked here.
void SurfelCollection::detach(SurfelInterface* surfel)
{
    SurfelInterface* previous = surfel->previousSurfel;
    SurfelInterface* next = surfel->nextSurfel;
    if (previous != nullptr)
    {
        previous->nextSurfel = next;
    }
    else
    {
        first = next;
    }
    if (next != nullptr)
    {
        next->previousSurfel = previous;
    }
    else
    {
        last = previous;
    }
    // The cursor stays at the place of the removal: on the following surfel, or on the new
    // last one when the last was removed.
    current = next != nullptr ? next : previous;
    --count;
    surfel->previousSurfel = surfel->nextSurfel = nullptr;
    surfel->collection = nullptr;
    noteChanged();
}

void SurfelCollection::unlink(SurfelInterface* surfel)
{
    // The history must hear of it while the surfel still exists and is still linked.
    EditHistory::handleSurfelsFreed(this);
    detach(surfel);
    surfel->destroy();
}

// Ownership passes to the caller, who can bring the surfel back with insertSurfel(). No signal is
// sent, but the revision changes.
bool SurfelCollection::takeSurfel(SurfelInterface* surfel)
{
    if (surfel == nullptr || surfel->collection != this)
    {
        return false;
    }
    detach(surfel);
    return true;
}

// Puts the surfel behind previous, or at the front when previous is null. A surfel that is already
// in a collection is left alone, without a signal.
void SurfelCollection::insertSurfel(SurfelInterface* surfel, SurfelInterface* previous,
                                    bool emitSignal)
{
    if (surfel == nullptr || surfel->collection != nullptr)
    {
        return;
    }
    // A predecessor that is itself out of the list gives no place, so the surfel goes to the end.
    // To rebuild A, B, C from A alone, B must therefore go in before C.
    if (previous != nullptr && previous->collection != this)
    {
        append(surfel);
        announce(emitSignal);
        return;
    }
    SurfelInterface* next = previous != nullptr ? previous->nextSurfel : first;
    surfel->previousSurfel = previous;
    surfel->nextSurfel = next;
    surfel->collection = this;
    if (previous != nullptr)
    {
        previous->nextSurfel = surfel;
    }
    else
    {
        first = surfel;
    }
    if (next != nullptr)
    {
        next->previousSurfel = surfel;
    }
    else
    {
        last = surfel;
    }
    current = surfel;
    ++count;
    announce(emitSignal);
}

// In bytes, for one surfel of the current class.
int SurfelCollection::getSurfelSize() const
{
    if (descriptor == ElSurfel::PROPERTY_DESCRIPTOR)
    {
        return static_cast<int>(sizeof(ElSurfel));
    }
    if (descriptor == Surfel1::PROPERTY_DESCRIPTOR)
    {
        return static_cast<int>(sizeof(Surfel1));
    }
    return static_cast<int>(sizeof(BaseSurfel));
}

// Draws a new revision even if the caller changed nothing, for instance when addSurfels() was
// given null.
void SurfelCollection::announce(bool emitSignal)
{
    noteChanged();
    if (emitSignal)
    {
        emit surfelCollectionChanged();
    }
}

SurfelInterface* SurfelCollection::addSurfel(bool emitSignal)
{
    SurfelInterface* surfel = createDefaultSurfel();
    append(surfel);
    announce(emitSignal);
    return surfel;
}

SurfelInterface* SurfelCollection::addSurfel(const SurfelInterface* source, bool emitSignal)
{
    // Created in this collection's class, whatever class the source has, so that the list stays of
    // one class.
    SurfelInterface* surfel = createDefaultSurfel();
    surfel->copy(source);
    append(surfel);
    announce(emitSignal);
    return surfel;
}

SurfelInterface*
SurfelCollection::addSurfel(Vector3D position, Vector3D normal, Vector3D tangentAxisU,
                            Vector3D tangentAxisV, float radius, unsigned int diffuseColor,
                            unsigned int specularColor, int flags, float ambientCoefficient,
                            float diffuseCoefficient, float specularCoefficient, float shininess,
                            MyGeomkit::textureCoordinate textureCoordinate, bool emitSignal)
{
    SurfelInterface* surfel;
    // Each class takes just the arguments it has: ElSurfel drops radius, specular colour and
    // coefficients, Surfel1 drops the tangent axes, and BaseSurfel drops the axes, coefficients,
    // shininess and texture coordinate.
    if (descriptor == ElSurfel::PROPERTY_DESCRIPTOR)
    {
        surfel =
            ElSurfel::create(position, normal, tangentAxisU, tangentAxisV, diffuseColor, flags);
    }
    else if (descriptor == Surfel1::PROPERTY_DESCRIPTOR)
    {
        surfel = Surfel1::create(position, normal, radius, diffuseColor, specularColor, flags,
                                 ambientCoefficient, diffuseCoefficient, specularCoefficient,
                                 shininess, textureCoordinate);
    }
    else
    {
        surfel = BaseSurfel::create(position, normal, radius, diffuseColor, specularColor, flags);
    }
    append(surfel);
    announce(emitSignal);
    return surfel;
}

// The given surfels are copied and stay with the caller. The signal is held back for each one and
// sent once at the end.
void SurfelCollection::addSurfels(const QVector<SurfelInterface*>* surfels, bool emitSignal)
{
    if (surfels != nullptr)
    {
        for (const SurfelInterface* surfel : *surfels)
        {
            addSurfel(surfel, false);
        }
    }
    announce(emitSignal);
}

bool SurfelCollection::removeSurfel(SurfelInterface* surfel, bool emitSignal)
{
    // This reads the surfel, so the pointer must refer to a living one even if it belongs
    // elsewhere.
    if (surfel == nullptr || surfel->collection != this)
    {
        return false;
    }
    unlink(surfel);
    announce(emitSignal);
    return true;
}

void SurfelCollection::removeCurrentSurfel()
{
    if (current != nullptr)
    {
        // Passed by value, so unlink() still destroys the right surfel after detach() has moved
        // the cursor. No signal is sent.
        unlink(current);
    }
}

void SurfelCollection::removeSurfels(const QList<SurfelInterface*>* surfels, bool emitSignal)
{
    if (surfels != nullptr)
    {
        removeEach(surfels->constData(), static_cast<int>(surfels->size()));
    }
    announce(emitSignal);
}

void SurfelCollection::removeSurfels(const QVector<SurfelInterface*>& surfels, int count,
                                     bool emitSignal)
{
    // A count beyond the list is cut down: 10 with 4 entries removes 4.
    removeEach(surfels.constData(),
               count < surfels.size() ? count : static_cast<int>(surfels.size()));
    announce(emitSignal);
}

void SurfelCollection::removeEach(SurfelInterface* const* surfels, int n)
{
    // A surfel listed twice is freed by its first removal and must not be looked at again.
    QSet<SurfelInterface*> removed;
    removed.reserve(n);
    for (int i = 0; i < n; ++i)
    {
        // Compares the pointer only, which is allowed even after the surfel was freed.
        if (!removed.contains(surfels[i]))
        {
            removed.insert(surfels[i]);
            removeSurfel(surfels[i], false);
        }
    }
}

// Moves the other collection's surfels to the end of this list without copying them, apart from a
// conversion when the classes differ. The other collection is left empty and is not deleted.
void SurfelCollection::merge(SurfelCollection* other, bool emitSignal)
{
    if (other == nullptr || other == this || other->first == nullptr)
    {
        announce(emitSignal);
        return;
    }
    // The surfels leave the other list, where the edit history may expect them.
    EditHistory::handleSurfelsFreed(other);
    if (other->descriptor != descriptor)
    {
        // Must come before the lists are joined, because the conversion replaces each surfel and
        // with it other->first and other->last.
        other->setPropertyDescriptor(descriptor);
    }
    for (SurfelInterface* surfel = other->first; surfel != nullptr; surfel = surfel->nextSurfel)
    {
        // The owner pointer is kept per surfel, so it has to be set one by one, although joining
        // the lists takes only a few links.
        surfel->collection = this;
    }
    other->first->previousSurfel = last;
    if (last != nullptr)
    {
        last->nextSurfel = other->first;
    }
    else
    {
        first = other->first;
    }
    last = other->last;
    current = last;
    count += other->count;
    // Without this both collections would own the same surfels and destroy them twice.
    other->first = other->last = other->current = nullptr;
    other->count = 0;
    other->noteChanged();
    announce(emitSignal);
}

// Starts an iteration with the shared cursor. A nested loop over the same collection, or an edit
// inside the loop, moves the cursor of the outer one.
SurfelInterface* SurfelCollection::getFirstSurfel()
{
    current = first;
    return current;
}

// At the end it returns null and leaves the cursor on the last surfel, so removeCurrentSurfel()
// would then remove that one.
SurfelInterface* SurfelCollection::getNextSurfel()
{
    if (current == nullptr || current->nextSurfel == nullptr)
    {
        return nullptr;
    }
    current = current->nextSurfel;
    return current;
}

// Answers from the owner pointer without a search. A hit also makes the surfel the current one,
// which disturbs a running iteration.
bool SurfelCollection::contains(const SurfelInterface* surfel)
{
    if (surfel == nullptr || surfel->collection != this)
    {
        return false;
    }
    current = const_cast<SurfelInterface*>(surfel);
    return true;
}

// Returns the descriptor of the cheapest class that has all requested properties, or 0 when none
// has. A request of 0 gives BaseSurfel, at cost 64; one that only the other two covered would give
// ElSurfel, as 88 is below 92.
int SurfelCollection::chooseDescriptor(int requested)
{
    struct Candidate
    {
        int descriptor;
        int cost;
    };
    // Checked in this order; a later class wins only when it is cheaper than the choice so far.
    const Candidate candidates[] = {{BaseSurfel::PROPERTY_DESCRIPTOR, 64},
                                    {Surfel1::PROPERTY_DESCRIPTOR, 92},
                                    {ElSurfel::PROPERTY_DESCRIPTOR, 88}};
    int bestCost = 1000000;
    int chosen = 0;
    for (const Candidate& candidate : candidates)
    {
        if (covers(candidate.descriptor, requested) && bestCost > candidate.cost)
        {
            bestCost = candidate.cost;
            chosen = candidate.descriptor;
        }
    }
    return chosen;
}

// Builds a separate surfel and leaves the old one as it is. Properties the new class lacks are
// lost, so converting back does not recover them; SurfelClassStep keeps the old surfels for that
// reason.
SurfelInterface* SurfelCollection::createConverted(const SurfelInterface* old, int descriptor)
{
    if (descriptor == ElSurfel::PROPERTY_DESCRIPTOR)
    {
        return ElSurfel::create(old->getPosition(), old->getNormal(), old->getTangentAxisU(),
                                old->getTangentAxisV(), old->getDiffuseColor(), old->getFlags());
    }
    if (descriptor == Surfel1::PROPERTY_DESCRIPTOR)
    {
        return Surfel1::create(old->getPosition(), old->getNormal(), old->getRadius(),
                               old->getDiffuseColor(), old->getSpecularColor(), old->getFlags(),
                               old->getAmbientCoefficient(), old->getDiffuseCoefficient(),
                               old->getSpecularCoefficient(), old->getShininess(),
                               Surfel1::defaultTextureCoordinate);
    }
    return BaseSurfel::create(old->getPosition(), old->getNormal(), old->getRadius(),
                              old->getDiffuseColor(), old->getSpecularColor(), old->getFlags());
}

// Swaps the whole content with the given surfels, which must be in no collection and of the new
// class. Afterwards the vector holds the former content and its owner must destroy it. Nothing is
// freed, so the edit history is not told, and no signal is sent. A second call with the former
// descriptor reverses the first.
void SurfelCollection::exchangeSurfels(int newDescriptor, QVector<SurfelInterface*>& surfels)
{
    QVector<SurfelInterface*> old;
    old.reserve(count);
    for (SurfelInterface* surfel = first; surfel != nullptr;)
    {
        // Read first, because the next line clears the link.
        SurfelInterface* next = surfel->nextSurfel;
        surfel->previousSurfel = surfel->nextSurfel = nullptr;
        surfel->collection = nullptr;
        old.append(surfel);
        surfel = next;
    }
    first = last = current = nullptr;
    count = 0;
    descriptor = newDescriptor;
    // as_const keeps the loop from detaching the vector, which would copy its data if it were
    // shared.
    for (SurfelInterface* surfel : std::as_const(surfels))
    {
        append(surfel);
    }
    // append() left the cursor on the last surfel.
    current = first;
    // Old and new surfels are paired by position, which makes sense only for equal numbers. Both
    // of a pair are alive during the call.
    if (surfelReplacedCallback != nullptr && old.size() == surfels.size())
    {
        for (int i = 0; i < old.size(); ++i)
        {
            surfelReplacedCallback(old.at(i), surfels.at(i));
        }
    }
    surfels.swap(old);
    noteChanged();
}

// Converts in place and destroys the old surfels, unlike exchangeSurfels(). Nothing happens when
// no class covers the request or the chosen one is already in use.
void SurfelCollection::setPropertyDescriptor(int requested)
{
    const int chosen = chooseDescriptor(requested);
    if (chosen == 0 || chosen == descriptor)
    {
        return;
    }

    StatusBar::getInstance()->showMessage(QStringLiteral("Converting surfel properties..."), -1);
    EditHistory::handleSurfelsFreed(this);
    descriptor = chosen;
    const unsigned int n = count;
    for (unsigned int i = 0; i < n; ++i)
    {
        // Taking the first and appending its replacement keeps the order: A, B, C becomes B, C,
        // A', then C, A', B', then A', B', C'. The number of rounds is fixed beforehand, as the
        // list itself never runs out.
        SurfelInterface* old = first;
        SurfelInterface* replacement = createConverted(old, chosen);
        if (surfelReplacedCallback != nullptr)
        {
            // Before unlink(), which destroys the old surfel, so that the callback can still read
            // both.
            surfelReplacedCallback(old, replacement);
        }
        unlink(old);
        append(replacement);
    }
    emit surfelTypeChanged(descriptor);
    StatusBar::getInstance()->showMessage(QStringLiteral("Surfel properties converted."), 5000);
}
