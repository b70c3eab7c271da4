#pragma once

#include <memory>

#include "tessalycore_export.h"

class Object;

// The editor's own clipboard (not the system's): at most one object, taken from the first
// selection or from the active object, and pasted as a new object as often as asked. Cut, Cut
// Object and Paste are each one step of the edit history; copying changes nothing in the scene.
class TESSALYCORE_EXPORT ClipBoard
{
public:
    static ClipBoard* getInstance();
    static void destroyInstance();

    void clear();
    // The first selection's surfels into a new object named "NewObject", of the class of the
    // active object's surfels; cut then takes them out of the scene. Nothing happens without
    // an active object. Cut keeps the surfels' selection flags, copy clears them.
    void cut();
    void copy();
    // A copy of the active object; cutObject() then takes it out of the scene. Nothing happens
    // without an active object.
    void cutObject();
    void copyObject();
    // A copy of the held object becomes the active object under a unique name. When its surfels
    // and the scene's are of different classes, both take the class that holds what either
    // holds; when no class does, the copy takes the scene's class.
    void paste();

    bool isEmpty() const { return object == nullptr; }
    const Object* getObject() const { return object.get(); }

private:
    ClipBoard();
    ~ClipBoard();

    // Holds a new object with copies of the first selection's surfels; false without an active
    // object or a selection tool.
    bool holdSelection();

    static ClipBoard* instance;
    std::unique_ptr<Object> object;
};
