#pragma once

#include <QObject>

#include "model/SurfelInterface.h"

class QAction;
class QMainWindow;
class QMenu;
class SelectionTool;

// The "&Select" menu and the selection visualization shortcut of the main window, and whether
// the first selection offers anything to cut or copy.
class SelectionCommands : public QObject
{
    Q_OBJECT

public:
    // Builds the menu (not yet in a menu bar) and puts the shortcut's action on the window.
    explicit SelectionCommands(QMainWindow* window);

    QMenu* getMenu() const { return menu; }
    // Until a scene is loaded on a renderer that can select, the menu and its commands are
    // disabled.
    void setAvailable(bool available);
    // The tool the commands drive; its selectionChanged() is followed. Null: they do nothing.
    void setSelectionTool(SelectionTool* tool);

signals:
    // The first selection became empty or not empty: Cut and Copy follow it.
    void cutAndCopyAvailable(bool available);

public slots:
    void handleSelectAllVisible();
    void handleSelectAllActiveObject();
    void handleSelectNone();
    void handleSelectInvert();
    void handleSelectionChanged(SurfelInterface::Flag flag);
    void handleToggleSelectionVisualization();

private:
    QMenu* menu;
    SelectionTool* tool = nullptr;
};
