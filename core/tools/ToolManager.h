#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QToolBar>
#include <memory>

#include "tessalycore_export.h"

class CoreTools;
class QButtonGroup;
class QKeyEvent;
class QMainWindow;
class QToolButton;
class ToolInterface;

// Owns every tool: the built-in colour picker, selection and navigation tools and those of
// the tool plug-ins. Gives each a button in one exclusive tool bar on the left of the main
// window, keeps exactly one tool current, switches on button clicks and the keys C, N and S,
// hands the other keys to the current tool and keeps it connected to the main renderer's
// repaint signal.
class TESSALYCORE_EXPORT ToolManager : public QObject
{
    Q_OBJECT

public:
    static ToolManager* getInstance();
    static void destroyInstance();

    // Rebuilds everything: the bar in window, the built-in tools, then one tool per plug-in
    // library of toolDirectory. The navigation tool is current afterwards.
    void initialize(QString toolDirectory, QMainWindow* window);
    // Null only before initialize().
    ToolInterface* getCurrentTool() const { return currentTool; }
    QToolBar* getToolBar() const { return toolBar; }
    // Enables each tool's button exactly when the tool is available.
    void checkToolAvailability();

    void handleKeyPressEvent(QKeyEvent* event);
    void handleKeyReleaseEvent(QKeyEvent* event);

signals:
    void toolChanged(const ToolInterface* tool);

public slots:
    void handleToolChanged(int id);
    void handleToolDirectoryChanged(const QString directory);
    void handleMainRendererChanged();

private:
    ToolManager();
    ~ToolManager() override;

    void prepareToolBar(QMainWindow* window);
    // Deletes the buttons, then the tools, while their libraries are still loaded.
    void clearTools();
    void addCoreTools();
    // Gives the tool its button and the next id; returns the id.
    int addCoreTool(ToolInterface* tool);
    template <typename Tool> int addCoreTool(Tool* tool, void (CoreTools::*remember)(Tool*));
    // A key shortcut: selects the tool and switches its button on when the tool is available.
    void switchTo(int id);
    void selectWithButton(int id);
    bool isCurrentToolEnabled() const;

    static ToolManager* instance;

    QPointer<QToolBar> toolBar;
    QPointer<QMainWindow> window;
    std::unique_ptr<QButtonGroup> buttonGroup;
    ToolInterface* currentTool = nullptr;
    int colorPickerId = -1;
    int selectionId = -1;
    int navigationId = -1;
};
