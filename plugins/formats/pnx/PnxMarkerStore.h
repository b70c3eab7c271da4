#pragma once

#include <QVector>

#include "MyGeomkit.h"

class SurfelInterface;

// Where the codec finds the fitting constraints it stores and puts back those it reads: the
// i-th 2D marker (a texture position) and the i-th 3D marker (a surfel) form one constraint.
class PnxMarkerStore
{
public:
    struct Constraint
    {
        const SurfelInterface* surfel;
        MyGeomkit::textureCoordinate position;
    };

    // The one that holds the program's markers.
    static PnxMarkerStore* getProgramStore();

    virtual ~PnxMarkerStore() = default;

    // The complete constraints, in order.
    virtual QVector<Constraint> getConstraints() const = 0;
    // Replaces every marker: a 2D marker at each position, in order, and a 3D marker on each
    // surfel, which pairs with the position of the same place.
    virtual void replaceConstraints(const QVector<MyGeomkit::textureCoordinate>& positions,
                                    const QVector<SurfelInterface*>& surfels) = 0;
};
