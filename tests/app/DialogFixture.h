#pragma once

#include <QAction>
#include <QApplication>
#include <QImage>

#include "DialogCommands.h"
#include "ModalDialogs.h"
#include "WindowFixture.h"

class Object;

// The child of that name and type; a failure of the test when there is none.
template <typename T> T* childOf(const QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The main window on the real renderer with the dialogs of its menus; the brush directory is
// one of the test's own (empty unless a test fills it).
class DialogTest : public WindowTest
{
protected:
    void SetUp() override;

    // Starts the window on a scene file of one plate of n × n surfels of the given class, with
    // values that differ from surfel to surfel; false when it did not load.
    bool startWithPlate(int descriptor, int n = 20);
    // The entry of a menu of the menu bar, by its text without the "&".
    QAction* menuEntry(const QString& menu, const QString& entry) const;
    // Triggers the entry and returns the dialog it shows.
    template <typename Dialog> Dialog* open(const QString& menu, const QString& entry)
    {
        QAction* action = menuEntry(menu, entry);
        EXPECT_NE(action, nullptr) << entry.toStdString();
        if (action == nullptr)
        {
            return nullptr;
        }
        action->trigger();
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (Dialog* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            {
                return dialog;
            }
        }
        ADD_FAILURE() << entry.toStdString() << " showed no dialog";
        return nullptr;
    }
    // The main renderer's picture once every frame asked for is drawn.
    static QImage picture();

    QTemporaryDir brushes;
    ModalDialogs dialogs;
};
