/*
 * Keeps the plug-in menu in step with the plug-in directory and runs what is chosen from it.
 * initialize() empties the menu and the registry, lets PluginDirWalk fill both again and then
 * enables the entries; a change of the configured directory takes the same path. Menu actions and
 * registry entries are tied by id, and plug-in objects are made, used and destroyed per call.
 * Creating and executing them goes through callPlugin(), so that an exception becomes a disabled
 * entry or a status message.
 */
#include "PluginManager.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QMenuBar>
#include <exception>
#include <memory>

#include "PluginDirWalk.h"
#include "PluginInterface.h"
#include "PluginRegistry.h"
#include "StatusBar.h"
#include "model/EditTransaction.h"
#include "services/Configuration.h"
#include "services/LogCategories.h"

PluginManager* PluginManager::instance = nullptr;

PluginManager* PluginManager::getInstance()
{
    if (instance == nullptr)
    {
        instance = new PluginManager();
    }
    return instance;
}

void PluginManager::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

PluginManager::PluginManager()
{
    connect(Configuration::getInstance(), &Configuration::pluginDirectoryChanged, this,
            &PluginManager::handlePluginDirectoryChanged);
}

PluginManager::~PluginManager()
{
    // The menu goes before the registry, whose end unloads the libraries that the entries refer
    // to.
    clearMenu();
    // A menu made without a bar has no parent to delete it.
    if (popup != nullptr && popup->parent() == nullptr)
    {
        delete popup;
    }
    PluginRegistry::destroyInstance();
}

// what is written only on failure; results of the call come out through what the lambda captures.
bool PluginManager::callPlugin(const std::function<void()>& call, QString* what)
{
    try
    {
        call();
        return true;
    }
    catch (const std::exception& exception)
    {
        *what = QString::fromLocal8Bit(exception.what());
    }
    catch (...)
    {
        *what = QStringLiteral("unknown exception");
    }
    return false;
}

void PluginManager::clearMenu()
{
    if (popup == nullptr)
    {
        return;
    }
    popup->clear();
    // clear() takes out the sub-menus' actions but does not delete the sub-menus. Direct children
    // are enough, as deeper ones are children of these and go with them.
    const QList<QMenu*> subMenus =
        popup->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(subMenus);
}

void PluginManager::initialize(QString directory, QMenuBar* bar, QAction** menuAction)
{
    // popup is a QPointer and turns null when the bar that owns it is destroyed, so the menu is
    // made anew then too.
    if (popup == nullptr || bar != menuBar)
    {
        popup = new QMenu(QStringLiteral("&Plugins"), bar);
        popup->setObjectName(QStringLiteral("Plugins"));
    }
    menuBar = bar;
    if (bar != nullptr && !bar->actions().contains(popup->menuAction()))
    {
        bar->addMenu(popup);
    }
    if (menuAction != nullptr)
    {
        *menuAction = popup->menuAction();
    }

    clearMenu();
    PluginRegistry::getInstance()->clear();
    PluginUserData data(popup, this);
    PluginDirWalk walk(directory);
    if (!walk.execute(&data))
    {
        qCDebug(lcPlugins,
                "PluginManager: initialize: WARNING: plugin directory %s not found, ignoring "
                "plugins.",
                qPrintable(directory));
    }
    checkPluginAvailability();
}

void PluginManager::checkPluginAvailability()
{
    if (popup != nullptr)
    {
        checkAvailability(popup);
    }
}

void PluginManager::checkAvailability(QMenu* menu)
{
    PluginRegistry* registry = PluginRegistry::getInstance();
    for (QAction* action : menu->actions())
    {
        if (action->menu() != nullptr)
        {
            checkAvailability(action->menu());
            continue;
        }
        bool ok = false;
        const int id = action->data().toInt(&ok);
        const PluginRegistry::Entry* entry = ok ? registry->getEntry(id) : nullptr;
        if (entry == nullptr)
        {
            continue;
        }
        // Stays false when the factory returns null or the plug-in throws, which disables the
        // entry.
        bool available = false;
        QString what;
        callPlugin(
            [entry, &available]
            {
                std::unique_ptr<PluginInterface> plugin(entry->createPlugin());
                available = plugin != nullptr && plugin->isAvailable();
            },
            &what);
        action->setEnabled(available);
    }
}

void PluginManager::handlePluginSelected(int id)
{
    const PluginRegistry::Entry* entry = PluginRegistry::getInstance()->getEntry(id);
    if (entry == nullptr)
    {
        return;
    }
    QString name;
    QString what;
    std::unique_ptr<PluginInterface> plugin;
    const bool created = callPlugin(
        [entry, &name, &plugin]
        {
            // The name is fetched first so that the message below has it even when createPlugin()
            // throws or returns null.
            name = QString::fromUtf8(entry->getPluginName());
            plugin.reset(entry->createPlugin());
        },
        &what);
    if (!created || plugin == nullptr)
    {
        StatusBar::getInstance()->showMessage(
            QStringLiteral("Plugin %1 could not be started.").arg(name), 5000);
        return;
    }
    // Whatever the plug-in sets through the scene is one step, named by its entry; a plug-in
    // that changes nothing adds none.
    EditTransaction transaction(name);
    transaction.recordSceneSetters();
    if (!callPlugin([&plugin] { plugin->execute(); }, &what))
    {
        transaction.rollback();
        StatusBar::getInstance()->resetProgress();
        StatusBar::getInstance()->showMessage(
            QStringLiteral("Plugin %1 failed (%2); its changes were undone.").arg(name, what),
            5000);
        qCDebug(lcPlugins, "PluginManager: handlePluginSelected: plugin %s threw: %s",
                qPrintable(name), qPrintable(what));
    }
    // Declared before transaction, plugin would otherwise outlive it; the reset destroys the
    // plug-in while the transaction still exists.
    plugin.reset();
}

void PluginManager::handlePluginDirectoryChanged(const QString directory)
{
    initialize(directory, menuBar, nullptr);
}
