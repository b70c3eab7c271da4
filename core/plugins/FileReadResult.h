#pragma once

#include <memory>
#include <vector>

#include "tessalycore_export.h"

class Object;
class QThread;

// What the first phase of a read made of a whole, checked file, before the scene sees any of it.
// Formats derive their own results from it for what else a file holds (a camera, markers).
class TESSALYCORE_EXPORT FileReadResult
{
public:
    FileReadResult();
    FileReadResult(const FileReadResult&) = delete;
    FileReadResult& operator=(const FileReadResult&) = delete;
    virtual ~FileReadResult();

    // Hands every object made by the read to the thread, so that the scene there can take them.
    // Called on the thread that read the file, which still owns them.
    virtual void moveToThread(QThread* thread);

    // The objects in the file's order; the last becomes the active object.
    std::vector<std::unique_ptr<Object>> objects;
};
