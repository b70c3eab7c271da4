/*
 * Owns a menu with its style and rebuilds the entries from a directory walk, while static helpers
 * make single entries and their icons.
 */
#include "ResourceMenu.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "ResourceMenuStyle.h"

ResourceMenu::ResourceMenu(const QString& title)
    : title(title), style(std::make_unique<ResourceMenuStyle>()),
      menu(ResourceMenuWalk::createMenu(title, nullptr))
{
    menu->setStyle(style.get());
}

ResourceMenu::~ResourceMenu() = default;

bool ResourceMenu::refill(const QString& directory, const ResourceMenuWalk::FileHandler& handler)
{
    menu->clear();
    // clear() leaves the sub-menus alive, since each owns its own menu action. Only direct
    // children are deleted here, because nested menus go with their parents and would otherwise be
    // deleted twice.
    qDeleteAll(menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    menu->setTitle(title);
    ResourceMenuUserData data(menu.get());
    ResourceMenuWalk walk(directory, handler);
    return walk.execute(&data);
}

QAction* ResourceMenu::addEntry(QMenu* into, int id)
{
    QAction* action = into->addAction(QString());
    action->setData(id);
    return action;
}

QIcon ResourceMenu::pictureIcon(const QImage& picture)
{
    QIcon icon;
    if (!picture.isNull())
    {
        const QPixmap pixmap = QPixmap::fromImage(picture);
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(pixmap, QIcon::Active);
    }
    return icon;
}

int ResourceMenu::clampSelection(unsigned index, int count)
{
    if (count <= 0)
    {
        return -1;
    }
    // Of 3 entries, index 7 selects 2. A -1 converted to unsigned is huge and selects the last
    // entry too.
    return static_cast<int>(qMin(index, static_cast<unsigned>(count - 1)));
}
