#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "tessalycore_export.h"

class QAction;

// Finds the operation plug-ins (the colour operations) of the plug-in directory and lists them
// in a "&Plugins" menu of the main window's menu bar, sub-directories as sub-menus. Choosing an
// entry runs a fresh plug-in object as one step of the edit history, named by the entry.
class TESSALYCORE_EXPORT PluginManager : public QObject
{
    Q_OBJECT

public:
    static PluginManager* getInstance();
    static void destroyInstance();

    // Builds the menu from the directory. The menu goes into the menu bar once, at its end, and
    // keeps its place when the manager is initialised again for the same bar. menuAction, when
    // not null, receives the bar's action of the menu, to enable or disable it as a whole.
    void initialize(QString directory, QMenuBar* menuBar, QAction** menuAction);
    // Enables each entry exactly when its plug-in is available.
    void checkPluginAvailability();
    QMenu* getMenu() const { return popup; }

    // Runs call and reports whether it returned; an exception thrown by plug-in code is caught
    // and described in what.
    static bool callPlugin(const std::function<void()>& call, QString* what);

public slots:
    void handlePluginSelected(int id);
    void handlePluginDirectoryChanged(const QString directory);

private:
    PluginManager();
    ~PluginManager() override;

    void checkAvailability(QMenu* menu);
    // Removes every entry and sub-menu.
    void clearMenu();

    static PluginManager* instance;

    QPointer<QMenu> popup;
    QPointer<QMenuBar> menuBar;
};
