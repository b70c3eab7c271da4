/*
 * Keeps camera positions in numbered slots, each with a store and a restore action. Storing copies
 * the scene's camera into a slot and enables its restore action; restoring hands the position back
 * to the scene. updateActions() derives what is enabled from scenePresent and stored, so it must
 * follow each change to either. The restore keys do not work as menu shortcuts but come in through
 * handleKey().
 */
#include "CameraPositionMenu.h"

#include <QAction>
#include <QKeyEvent>

#include "model/Scene.h"

namespace
{

// Slot 0 is on the key 1, slot 9 on the key 0.
int keyOf(int slot)
{
    // Slot 3 gives the key 4. Slot 9 needs its own case because Qt's code for 0 comes before that
    // for 1, not after that for 9.
    return slot == 9 ? Qt::Key_0 : Qt::Key_1 + slot;
}

} // namespace

CameraPositionMenu::CameraPositionMenu(QWidget* parent)
    : QMenu(QStringLiteral("Camera Positions"), parent),
      storeMenu(addMenu(QStringLiteral("Store"))), restoreMenu(addMenu(QStringLiteral("Restore")))
{
    setObjectName(QStringLiteral("Camera Positions"));
    storeMenu->setObjectName(QStringLiteral("Store"));
    restoreMenu->setObjectName(QStringLiteral("Restore"));
    for (int slot = 0; slot < nofSlots; ++slot)
    {
        const QString text = QStringLiteral("Position %1").arg(slot + 1);
        QAction* store = storeMenu->addAction(text);
        // Both menus use the same texts, so the prefix is what tells the two actions of a slot
        // apart by object name.
        store->setObjectName(QStringLiteral("Store ") + text);
        store->setShortcut(QKeySequence(Qt::CTRL | keyOf(slot)));
        connect(store, &QAction::triggered, this, [this, slot] { handleStore(slot); });
        storeActions[slot] = store;

        QAction* restore = restoreMenu->addAction(text);
        restore->setObjectName(QStringLiteral("Restore ") + text);
        restore->setShortcut(QKeySequence(keyOf(slot)));
        // Shown in the menu, but the key reaches the current tool first (handleKey()).
        restore->setShortcutContext(Qt::WidgetShortcut);
        connect(restore, &QAction::triggered, this, [this, slot] { handleRestore(slot); });
        restoreActions[slot] = restore;
    }
    updateActions();
}

void CameraPositionMenu::updateActions()
{
    for (int slot = 0; slot < nofSlots; ++slot)
    {
        storeActions[slot]->setEnabled(scenePresent);
        restoreActions[slot]->setEnabled(scenePresent && stored[slot]);
    }
}

void CameraPositionMenu::setScenePresent(bool present)
{
    // The stored positions are kept when the scene goes, so their restore actions come back with
    // the next one.
    scenePresent = present;
    updateActions();
}

void CameraPositionMenu::handleStore(int slot)
{
    if (slot < 0 || slot >= nofSlots)
    {
        return;
    }
    positions[slot] = Scene::getInstance()->getCameraPosition();
    stored[slot] = true;
    updateActions();
}

void CameraPositionMenu::handleRestore(int slot)
{
    if (slot < 0 || slot >= nofSlots || !stored[slot])
    {
        return;
    }
    Scene::getInstance()->setCameraPosition(positions[slot], true);
}

bool CameraPositionMenu::handleKey(const QKeyEvent* event)
{
    // Ctrl with a digit belongs to the store actions, so it must not restore here.
    if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
    {
        return false;
    }
    for (int slot = 0; slot < nofSlots; ++slot)
    {
        if (event->key() == keyOf(slot))
        {
            if (!restoreActions[slot]->isEnabled())
            {
                // Returning false for an empty slot or an absent scene tells the caller that the
                // key was not used.
                return false;
            }
            restoreActions[slot]->trigger();
            return true;
        }
    }
    return false;
}
