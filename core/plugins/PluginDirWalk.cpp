/*
 * Turns a directory tree into menu entries that run plug-ins. Each file is loaded through the
 * registry's loader, tried out once, and then either unloaded or registered under an id that its
 * menu action carries. A sub-directory gets its sub-menu before its own walk, and PluginUserData
 * hands that menu on through copy() and forgets it on assignment.
 */
#include "PluginDirWalk.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <memory>

#include "PluginInterface.h"
#include "PluginManager.h"
#include "PluginRegistry.h"
#include "SplashScreen.h"
#include "services/LogCategories.h"

UserDataInterface* PluginUserData::copy() const
{
    // Copies are made only for sub-directory walks.
    return new PluginUserData(subMenu != nullptr ? subMenu : menu, receiver);
}

UserDataInterface& PluginUserData::operator=(const UserDataInterface&)
{
    // The parent keeps its own menu after a sub-directory; nothing else is shared.
    subMenu = nullptr;
    return *this;
}

PluginDirWalk::PluginDirWalk(const QString& directory)
    // By name, so that the menu reads the same on every machine.
    : DirWalk(directory, QDir::Dirs | QDir::Files | QDir::NoSymLinks, QDir::Name)
{
}

void PluginDirWalk::applyFileMethod()
{
    // The cast holds because PluginManager::initialize() passes a PluginUserData and copy() makes
    // the same type.
    auto* data = static_cast<PluginUserData*>(getUserData());
    PluginRegistry* registry = PluginRegistry::getInstance();
    const QString path =
        QDir::toNativeSeparators(getDirectory() + QLatin1Char('/') + getEntryName());
    const PluginLibraryBinding binding = registry->getLoader()->load(path);
    PluginRegistry::Entry entry;
    if (binding.valid)
    {
        entry.createPlugin = binding.get<CreatePluginFunction>(PluginLibraryLoader::CREATE_PLUGIN);
        entry.getPluginName =
            binding.get<GetPluginNameFunction>(PluginLibraryLoader::GET_PLUGIN_NAME);
        entry.getPluginDescription =
            binding.get<GetPluginDescriptionFunction>(PluginLibraryLoader::GET_PLUGIN_DESCRIPTION);
    }
    // A library whose factory makes nothing, or that names nothing, is no plug-in either.
    bool made = false;
    const char* name = nullptr;
    const char* description = nullptr;
    // The trial object is destroyed inside the probe, before the library can be unloaded below,
    // since its destructor is library code.
    const auto probe = [&entry, &made, &name, &description]
    {
        std::unique_ptr<PluginInterface> plugin(entry.createPlugin());
        made = plugin != nullptr;
        name = entry.getPluginName();
        description = entry.getPluginDescription();
    };
    QString what;
    // An invalid binding leaves the factory pointers null, so the probe must not run then; the &&
    // sees to that.
    const bool returned = binding.valid && PluginManager::callPlugin(probe, &what);
    if (!returned || !made || name == nullptr)
    {
        registry->getLoader()->unload(path);
        qCDebug(lcPlugins,
                "PluginDirWalk: applyFileMethod: File %s is not a valid plugin, ignoring it.",
                qPrintable(getEntryName()));
        return;
    }
    entry.valid = true;
    entry.path = path;
    const int id = registry->registerPlugin(entry);
    const QString text = QString::fromUtf8(name);
    QAction* action = data->menu->addAction(text);
    // PluginManager::checkAvailability() reads this id back to find the registry entry.
    action->setData(id);
    action->setWhatsThis(QString::fromUtf8(description != nullptr ? description : ""));
    PluginManager* receiver = data->receiver;
    QObject::connect(action, &QAction::triggered, receiver,
                     [receiver, id] { receiver->handlePluginSelected(id); });
    SplashScreen::getInstance()->showText(QStringLiteral("Plugin %1 registered").arg(text));
}

void PluginDirWalk::applyDirectoryMethod()
{
    auto* data = static_cast<PluginUserData*>(getUserData());
    // Being a child of the parent menu lets PluginManager::clearMenu() find and delete it;
    // addMenu() takes no ownership.
    QMenu* subMenu = new QMenu(getEntryName(), data->menu);
    data->menu->addMenu(subMenu);
    data->subMenu = subMenu;
}

DirWalk* PluginDirWalk::createDirWalk(const QString& directory, QDir::Filters,
                                      QDir::SortFlags) const
{
    // Filter and sort order can be dropped, as the constructor sets the same ones for every walk.
    return new PluginDirWalk(directory);
}
