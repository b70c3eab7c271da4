#pragma once

#include <QString>
#include <memory>

#include "ResourceMenuWalk.h"

class QAction;
class QIcon;
class QImage;
class ResourceMenuStyle;

// The menu of a resource tool: a tear-off menu whose entries show pictures at their own size,
// refilled from a walk of the tool's directory.
class ResourceMenu
{
public:
    explicit ResourceMenu(const QString& title);
    ~ResourceMenu();

    QMenu* getMenu() const { return menu.get(); }

    // Empties the menu, deletes its sub-menus and walks the directory; false when the
    // directory cannot be read.
    bool refill(const QString& directory, const ResourceMenuWalk::FileHandler& handler);

    // An entry of the menu with the given id in its data.
    static QAction* addEntry(QMenu* into, int id);
    // The picture of an entry in the normal and the active look; no picture for a null image.
    static QIcon pictureIcon(const QImage& picture);
    // The index that selecting index among count entries gives: the last one past the end,
    // -1 when there are none.
    static int clampSelection(unsigned index, int count);

private:
    QString title;
    // Declared first: the menus are drawn with it until they are gone.
    std::unique_ptr<ResourceMenuStyle> style;
    std::unique_ptr<QMenu> menu;
};
