#pragma once

#include <QVector>
#include <vector>

#include "EditStep.h"
#include "SurfelInterface.h"

class SurfelCollection;

// Every object of the scene converted to another surfel class. The surfels of both classes are
// kept, not copied: undo puts the old surfels back into their lists in their order and redo the
// new ones, so every value comes back bit for bit and the other steps of the history, which
// refer to one set or the other, stay valid.
class TESSALYCORE_EXPORT SurfelClassStep : public EditStep
{
public:
    // Converts every collection of the scene to the cheapest class that carries the requested
    // properties; collections of that class already, and every collection when no class carries
    // them, stay as they are.
    SurfelClassStep(QString text, SurfelInterface::PropertyDescriptor requested);
    // Frees the surfels that are out of their lists in the step's current state.
    ~SurfelClassStep() override;

    bool isEmpty() const { return conversions.empty(); }
    void undo() override;
    void redo() override;
    qint64 getByteSize() const override { return byteSize; }

private:
    struct Conversion
    {
        SurfelCollection* collection;
        SurfelInterface::PropertyDescriptor oldDescriptor;
        SurfelInterface::PropertyDescriptor newDescriptor;
        // The surfels of the class the collection does not have at the moment.
        QVector<SurfelInterface*> outside;
    };

    // Swaps every collection's list for the surfels outside it.
    void exchange();

    std::vector<Conversion> conversions;
    qint64 byteSize = 0;
    bool done = true;
};
