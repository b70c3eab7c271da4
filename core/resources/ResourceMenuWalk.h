#pragma once

#include <QMenu>
#include <functional>

#include "DirWalk.h"

// What a walk of a resource directory carries: the menu that the current directory's entries
// go into. A sub-directory's walk starts in the sub-menu made for it; back in the parent the
// walk goes on in the parent's menu.
class ResourceMenuUserData : public UserDataInterface
{
public:
    explicit ResourceMenuUserData(QMenu* menu) : menu(menu) {}

    UserDataInterface* copy() const override;
    UserDataInterface& operator=(const UserDataInterface& other) override;

    QMenu* menu;
    // Made by the walker for the sub-directory about to be walked.
    QMenu* subMenu = nullptr;
};

// Walks a brush or bitmap directory (sub-directories first, by name, no symbolic links):
// every sub-directory becomes a sub-menu with a tear-off handle, and every file is handed to
// the handler with the menu it belongs in.
class ResourceMenuWalk : public DirWalk
{
public:
    using FileHandler =
        std::function<void(const QString& directory, const QString& fileName, QMenu* menu)>;

    ResourceMenuWalk(const QString& directory, FileHandler handler);

    // Sub-menus with a tear-off handle, as every resource menu has.
    static QMenu* createMenu(const QString& title, QWidget* parent);

protected:
    void applyFileMethod() override;
    void applyDirectoryMethod() override;
    DirWalk* createDirWalk(const QString& directory, QDir::Filters filter,
                           QDir::SortFlags sort) const override;

private:
    FileHandler handler;
};
