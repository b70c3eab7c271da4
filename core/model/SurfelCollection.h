#pragma once

#include <QList>
#include <QObject>
#include <QVector>

#include "MyGeomkit.h"
#include "SurfelInterface.h"
#include "Vector3D.h"
#include "tessalycore_export.h"

// The surfels of one object, all of one class, in an intrusive doubly linked list with a single
// cursor shared by all users. The collection is the only place where surfels are created and
// freed.
class TESSALYCORE_EXPORT SurfelCollection : public QObject, public SurfelValueChanges
{
    Q_OBJECT

public:
    static const MyGeomkit::textureCoordinate defaultTextureCoordinate;

    // Told about every surfel that a conversion replaces, so that references to it (markers)
    // can follow the new surfel. Null for none.
    typedef void (*SurfelReplacedCallback)(SurfelInterface* oldSurfel, SurfelInterface* newSurfel);
    static void setSurfelReplacedCallback(SurfelReplacedCallback callback);

    SurfelCollection();
    ~SurfelCollection() override;

    // A new collection with copies of all surfels and the same descriptor; the caller owns it.
    SurfelCollection* copy() const;
    void copy(const SurfelCollection* source, bool emitSignal);
    void clear(bool emitSignal);

    SurfelInterface* addSurfel(bool emitSignal);
    SurfelInterface* addSurfel(const SurfelInterface* source, bool emitSignal);
    SurfelInterface* addSurfel(Vector3D position, Vector3D normal, Vector3D tangentAxisU,
                               Vector3D tangentAxisV, float radius, unsigned int diffuseColor,
                               unsigned int specularColor, int flags, float ambientCoefficient,
                               float diffuseCoefficient, float specularCoefficient, float shininess,
                               MyGeomkit::textureCoordinate textureCoordinate, bool emitSignal);
    void addSurfels(const QVector<SurfelInterface*>* surfels, bool emitSignal);

    // False, and nothing changes, when the surfel is not one of this collection's.
    bool removeSurfel(SurfelInterface* surfel, bool emitSignal);
    void removeCurrentSurfel();
    void removeSurfels(const QList<SurfelInterface*>* surfels, bool emitSignal);
    void removeSurfels(const QVector<SurfelInterface*>& surfels, int count, bool emitSignal);

    // Takes the surfel out of the list without freeing it; the caller owns it afterwards. The
    // cursor moves as on a removal. False, and nothing changes, for a surfel of another list.
    bool takeSurfel(SurfelInterface* surfel);
    // Puts a surfel that belongs to no collection back into the list right after previous, or
    // at the front when previous is null; the collection owns it again. A previous that is not
    // in this list appends it at the end. The surfel must be of this collection's class.
    void insertSurfel(SurfelInterface* surfel, SurfelInterface* previous, bool emitSignal);
    // The collection a surfel is chained in, or null.
    static const SurfelCollection* getCollectionOf(const SurfelInterface* surfel)
    {
        return surfel != nullptr ? static_cast<const SurfelCollection*>(surfel->collection)
                                 : nullptr;
    }
    static SurfelInterface* getPreviousSurfel(const SurfelInterface* surfel)
    {
        return surfel != nullptr ? surfel->previousSurfel : nullptr;
    }
    // The bytes one surfel of this collection's class takes.
    int getSurfelSize() const;

    // Moves all surfels of other to the end of this list; other is left empty. Surfels of
    // another class are converted to this collection's class first.
    void merge(SurfelCollection* other, bool emitSignal);

    SurfelInterface* getFirstSurfel();
    SurfelInterface* getNextSurfel();
    SurfelInterface* getCurrentSurfel() const { return current; }
    bool contains(const SurfelInterface* surfel);
    unsigned int getNofSurfels() const { return count; }
    SurfelInterface::PropertyDescriptor getPropertyDescriptor() const { return descriptor; }
    // Changes whenever a surfel is added, removed or converted, or a value of one of its surfels
    // is set, by the scene's setters or the surfel's own, announced or not; no two collections
    // ever share a value. Renderers keep copies of the surfels' attributes and refill them when
    // it changes.
    quint64 getRevision() const;
    // Changes whenever a surfel is added, removed or converted, or the order changes; not when
    // values change. Copies of the list of surfels stay good while it stays the same.
    quint64 getMembershipRevision() const { return membershipRevision; }
    // After surfels were added, removed, converted or reordered behind the collection's back.
    void noteChanged();
    // After values of its surfels were set behind their setters.
    void noteValuesChanged();
    // Notes a change of the collection that holds the surfel, if any: for values written behind
    // the surfel's setters.
    static void noteSurfelChanged(SurfelInterface* surfel);
    // Converts every surfel to the cheapest class that covers the requested properties.
    void setPropertyDescriptor(int requested);
    // That class's descriptor, or 0 when no class covers them all.
    static int chooseDescriptor(int requested);
    // A new surfel of the descriptor's class with the old one's values, as far as the class
    // holds them; the caller owns it.
    static SurfelInterface* createConverted(const SurfelInterface* old, int descriptor);
    // Puts the given surfels, which belong to no collection and are all of the class of
    // descriptor, in place of this collection's, in their order, and hands this collection's
    // surfels back in the vector, in their order; nothing is freed or announced. The
    // collection's class becomes the descriptor's. References to the i-th old surfel follow the
    // i-th new one, as on a conversion.
    void exchangeSurfels(int descriptor, QVector<SurfelInterface*>& surfels);

signals:
    void surfelCollectionChanged();
    void surfelTypeChanged(const SurfelInterface::PropertyDescriptor descriptor);

private:
    SurfelInterface* createDefaultSurfel() const;
    void append(SurfelInterface* surfel);
    // Unlinks the surfel and puts the cursor where it was.
    void detach(SurfelInterface* surfel);
    // Unlinks and frees the surfel.
    void unlink(SurfelInterface* surfel);
    void announce(bool emitSignal);
    void removeEach(SurfelInterface* const* surfels, int n);

    SurfelInterface::PropertyDescriptor descriptor;
    SurfelInterface* first = nullptr;
    SurfelInterface* last = nullptr;
    SurfelInterface* current = nullptr;
    unsigned int count = 0;
    // Taken anew when the surfels' value changes moved on since it was last taken.
    mutable quint64 revision;
    mutable quint64 revisionValueChanges = 0;
    quint64 membershipRevision;
};
