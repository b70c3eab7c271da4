#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

#include "tessalycore_export.h"

class SurfelCollection;

// One completed user action in the edit history. A step is made after its edit was done and
// starts in the done state; undo() and redo() alternate. What it keeps alive (removed surfels,
// a deleted object) it frees when it is dropped.
class TESSALYCORE_EXPORT EditStep
{
public:
    explicit EditStep(QString text) : text(std::move(text)) {}
    virtual ~EditStep() = default;
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

    QString getText() const { return text; }
    virtual void undo() = 0;
    virtual void redo() = 0;
    // What the step holds in memory, fixed once the step is complete.
    virtual qint64 getByteSize() const = 0;
    // The collections whose surfels or object the step refers to; freeing surfels of one of
    // them behind the history's back makes the step invalid.
    const QVector<const SurfelCollection*>& getCollections() const { return collections; }

protected:
    void addCollection(const SurfelCollection* collection)
    {
        if (collection != nullptr && !collections.contains(collection))
        {
            collections.append(collection);
        }
    }
    void addCollections(const EditStep& other)
    {
        for (const SurfelCollection* collection : other.collections)
        {
            addCollection(collection);
        }
    }

private:
    QString text;
    QVector<const SurfelCollection*> collections;
};
