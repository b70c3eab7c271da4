#pragma once

#include <memory>
#include <vector>

#include "MyGeomkit.h"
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

    // Hands the objects to the scene, the last one active and announced, for a scene file: add
    // false makes a new scene of the surfel class descriptor seen from camera, add true adds them
    // to the scene, which takes the class only when it has none yet.
    void putIntoScene(bool add, int descriptor, const MyGeomkit::cameraPosition& camera);

    // The objects in the file's order; the last becomes the active object.
    std::vector<std::unique_ptr<Object>> objects;
};
