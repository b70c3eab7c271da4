#pragma once

#include "DirWalk.h"

class PluginManager;
class QMenu;

// What a walk of the plug-in directory carries: the menu that the current directory's entries
// go into and the manager that runs them. A sub-directory's walk starts in the sub-menu made
// for it; back in the parent the walk goes on in the parent's menu.
class PluginUserData : public UserDataInterface
{
public:
    PluginUserData(QMenu* menu, PluginManager* receiver) : menu(menu), receiver(receiver) {}

    UserDataInterface* copy() const override;
    UserDataInterface& operator=(const UserDataInterface& other) override;

    QMenu* menu;
    PluginManager* receiver;
    // Made by the walker for the sub-directory about to be walked.
    QMenu* subMenu = nullptr;
};

// Registers every file of the plug-in directory and its sub-directories that is an operation
// plug-in, with an entry in the menu of its directory.
class PluginDirWalk : public DirWalk
{
public:
    explicit PluginDirWalk(const QString& directory);

protected:
    void applyFileMethod() override;
    void applyDirectoryMethod() override;
    DirWalk* createDirWalk(const QString& directory, QDir::Filters filter,
                           QDir::SortFlags sort) const override;
};
