#pragma once

#include <QMenu>

#include "MyGeomkit.h"

class QAction;
class QKeyEvent;

// The "Camera Positions" menu: ten slots for the camera, filled with Store (Ctrl+1 ... Ctrl+9,
// Ctrl+0) and recalled with Restore (1 ... 9, 0). The plain digits belong to the current tool
// first: the window hands a digit here only when the tool did not use it. The slots live in
// memory only and survive opening and closing scenes.
class CameraPositionMenu : public QMenu
{
    Q_OBJECT

public:
    static constexpr int nofSlots = 10;

    explicit CameraPositionMenu(QWidget* parent);

    QMenu* getStoreMenu() const { return storeMenu; }
    QMenu* getRestoreMenu() const { return restoreMenu; }
    // Slot 0 is "Position 1", slot 9 "Position 10".
    QAction* getStoreAction(int slot) const { return storeActions[slot]; }
    QAction* getRestoreAction(int slot) const { return restoreActions[slot]; }

    // Without a scene nothing is stored or restored.
    void setScenePresent(bool present);
    // A digit without Control, Alt or Meta restores its slot when that was stored; true when
    // the key was a restore key that could act.
    bool handleKey(const QKeyEvent* event);

public slots:
    // A slot outside 0 to 9 is ignored.
    void handleStore(int slot);
    void handleRestore(int slot);

private:
    void updateActions();

    QMenu* storeMenu;
    QMenu* restoreMenu;
    QAction* storeActions[nofSlots];
    QAction* restoreActions[nofSlots];
    // Undefined until stored.
    MyGeomkit::cameraPosition positions[nofSlots];
    bool stored[nofSlots] = {};
    bool scenePresent = true;
};
