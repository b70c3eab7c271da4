/*
 * Checks the menu that stores camera positions in ten slots and restores them, without opening a
 * window. The menu works on the scene singleton: storing takes the scene's camera, and restoring
 * puts it back by menu action or by a digit key passed straight to handleKey. A slot's restore
 * action is enabled once something is stored in it, and a scene must be present for either
 * direction to work.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <cstring>

#include "CameraPositionMenu.h"
#include "model/Scene.h"
#include "services/Configuration.h"

namespace
{

class CameraPositionMenuTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Both singletons outlive a single test, so they are destroyed here to keep one test's
        // camera from reaching the next. The menu is a member and is destroyed only after this.
        Scene::destroyInstance();
        Configuration::destroyInstance();
    }

    static bool sameCamera(const MyGeomkit::cameraPosition& a, const MyGeomkit::cameraPosition& b)
    {
        // A bytewise comparison: a restored camera must be an exact copy, not merely a close one.
        return std::memcmp(&a, &b, sizeof(a)) == 0;
    }
    static bool press(CameraPositionMenu& menu, int key,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // The result tells whether the menu used the key.
        return menu.handleKey(&event);
    }

    CameraPositionMenu menu{nullptr};
};

} // namespace

TEST_F(CameraPositionMenuTest, TenStoreAndRestoreEntriesWithTheirKeys)
{
    EXPECT_EQ(menu.title(), "Camera Positions");
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), "Store");
    EXPECT_EQ(menu.actions()[1]->text(), "Restore");
    // Slots count from 0 but follow the keyboard's digit row: slot 0 has key 1 and slot 9 has key
    // 0.
    const int keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                        Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
    ASSERT_EQ(menu.getStoreMenu()->actions().size(), 10);
    ASSERT_EQ(menu.getRestoreMenu()->actions().size(), 10);
    for (int slot = 0; slot < 10; ++slot)
    {
        SCOPED_TRACE(slot);
        const QString text = QStringLiteral("Position %1").arg(slot + 1);
        EXPECT_EQ(menu.getStoreMenu()->actions()[slot], menu.getStoreAction(slot));
        EXPECT_EQ(menu.getStoreAction(slot)->text(), text);
        EXPECT_EQ(menu.getRestoreAction(slot)->text(), text);
        EXPECT_EQ(menu.getStoreAction(slot)->shortcut(), QKeySequence(Qt::CTRL | keys[slot]));
        EXPECT_EQ(menu.getRestoreAction(slot)->shortcut(), QKeySequence(keys[slot]));
        EXPECT_TRUE(menu.getStoreAction(slot)->isEnabled());
        EXPECT_FALSE(menu.getRestoreAction(slot)->isEnabled());
    }
}

TEST_F(CameraPositionMenuTest, StoreAndRestoreTheCamera)
{
    Scene* scene = Scene::getInstance();
    const MyGeomkit::cameraPosition home = scene->getCameraPosition();
    // Nothing stored yet: the key does nothing.
    scene->translate(1, 2, 3, false);
    const MyGeomkit::cameraPosition moved = scene->getCameraPosition();
    EXPECT_FALSE(press(menu, Qt::Key_3));
    EXPECT_TRUE(sameCamera(scene->getCameraPosition(), moved));

    // Ctrl+0 is the tenth slot, 0 brings it back.
    menu.getStoreAction(9)->trigger();
    EXPECT_TRUE(menu.getRestoreAction(9)->isEnabled());
    // The camera is moved away first, since otherwise a restore that did nothing would pass too.
    scene->setCameraPosition(home, false);
    EXPECT_TRUE(press(menu, Qt::Key_0));
    EXPECT_TRUE(sameCamera(scene->getCameraPosition(), moved));
    // With Control or Alt a digit is no restore key.
    EXPECT_FALSE(press(menu, Qt::Key_0, Qt::ControlModifier));
    EXPECT_FALSE(press(menu, Qt::Key_0, Qt::AltModifier));

    // The latest store wins.
    menu.handleStore(0);
    // The second store needs a different camera, or it could not be told from the first.
    scene->rotate(0.5f, 0, 1, 0, false);
    const MyGeomkit::cameraPosition turned = scene->getCameraPosition();
    menu.handleStore(0);
    scene->setCameraPosition(home, false);
    menu.getRestoreAction(0)->trigger();
    EXPECT_TRUE(sameCamera(scene->getCameraPosition(), turned));

    // Slots outside the ten are ignored.
    menu.handleStore(10);
    menu.handleStore(-1);
    menu.handleRestore(10);
    EXPECT_TRUE(sameCamera(scene->getCameraPosition(), turned));

    // Without a scene nothing is stored or restored; the slots are kept.
    menu.setScenePresent(false);
    EXPECT_FALSE(menu.getStoreAction(0)->isEnabled());
    EXPECT_FALSE(press(menu, Qt::Key_1));
    menu.setScenePresent(true);
    // Slot 0 was stored before the scene went away and is available again; slot 1 was never stored
    // and stays disabled.
    EXPECT_TRUE(menu.getRestoreAction(0)->isEnabled());
    EXPECT_FALSE(menu.getRestoreAction(1)->isEnabled());
}
