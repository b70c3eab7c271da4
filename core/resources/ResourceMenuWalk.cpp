/*
 * Turns a directory walk into nested menus, with the current menu carried in the user data.
 * applyDirectoryMethod() makes a sub-menu and leaves it in subMenu, copy() makes it the menu of
 * the nested walk's data, and the assignment clears it so that the parent goes on with its own
 * menu.
 */
#include "ResourceMenuWalk.h"

UserDataInterface* ResourceMenuUserData::copy() const
{
    // Copies are made only for sub-directory walks.
    return new ResourceMenuUserData(subMenu != nullptr ? subMenu : menu);
}

UserDataInterface& ResourceMenuUserData::operator=(const UserDataInterface&)
{
    // The parent keeps its own menu after a sub-directory; nothing else is shared.
    subMenu = nullptr;
    return *this;
}

ResourceMenuWalk::ResourceMenuWalk(const QString& directory, FileHandler handler)
    : DirWalk(directory, QDir::Dirs | QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::DirsFirst),
      handler(std::move(handler))
{
}

QMenu* ResourceMenuWalk::createMenu(const QString& title, QWidget* parent)
{
    QMenu* menu = new QMenu(title, parent);
    menu->setTearOffEnabled(true);
    return menu;
}

void ResourceMenuWalk::applyFileMethod()
{
    auto* data = static_cast<ResourceMenuUserData*>(getUserData());
    handler(getDirectory(), getEntryName(), data->menu);
}

void ResourceMenuWalk::applyDirectoryMethod()
{
    auto* data = static_cast<ResourceMenuUserData*>(getUserData());
    QMenu* subMenu = createMenu(getEntryName(), data->menu);
    // Qt does not pass a widget's own style to its children, so each level hands it on.
    if (data->menu->testAttribute(Qt::WA_SetStyle))
    {
        subMenu->setStyle(data->menu->style());
    }
    data->menu->addMenu(subMenu);
    data->subMenu = subMenu;
}

DirWalk* ResourceMenuWalk::createDirWalk(const QString& directory, QDir::Filters,
                                         QDir::SortFlags) const
{
    // The nested walk gets the same handler, so files at every depth reach it; filter and order
    // are fixed by the constructor.
    return new ResourceMenuWalk(directory, handler);
}
