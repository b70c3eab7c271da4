#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "model/SurfelInterface.h"

class QAction;
class QComboBox;
class QMenu;
class QStackedWidget;
class QToolBar;
class QWidget;
class CameraPositionMenu;
class ClipboardCommands;
class DialogCommands;
class EditActions;
class FileCommands;
class NoToolConfigurationWidget;
class RecentFilesMenu;
class SelectionCommands;
class ToolInterface;

// The main window: brings the whole program up in its constructor and down in its destructor,
// owns the menus and tool bars, hands the file commands to FileCommands, and moves the camera
// with the keyboard. The settings of the last run are taken up at start-up and stored again when
// the window closes.
class TessalyWindow : public QMainWindow
{
    Q_OBJECT

public:
    // resetSettings: the stored settings are dropped and the run starts from the defaults.
    explicit TessalyWindow(bool resetSettings = false);
    ~TessalyWindow() override;

    // False when start-up found no renderer or no file format; the program then ends with -1.
    bool isStartedUp() const { return startedUp; }

    // How a file name appears in messages: whole in quotes up to 16 characters, else two dots
    // and its last 14 characters in quotes.
    static QString getDisplayName(const QString& fileName);

    QString getCurrentFileName() const;
    QString getCurrentFileFilter() const;
    void setCurrentFileFilter(const QString& filter);
    bool isModified() const;
    bool isScenePresent() const;
    // The entries that open the dialogs, and the dialogs.
    DialogCommands* getDialogCommands() const { return dialogCommands; }
    RecentFilesMenu* getRecentFilesMenu() const { return recentFilesMenu; }

public slots:
    void handleToolChanged(const ToolInterface* tool);
    void handleMainRendererChanged();
    void handlePreviewRendererChanged();
    void load();
    void load(const QString fileName);
    void add();
    void add(const QString fileName);
    bool save();
    bool saveAs();
    void close();
    void handleSelectAllVisible();
    void handleSelectAllActiveObject();
    void handleSelectNone();
    void handleSelectInvert();
    void handleConfiguration();
    void handleToolSettings();
    void handleImageExport();
    void handleAnimation();
    void handleStatistics();
    void handleSurfelProperties();
    void handleViewBrush();
    void handleCut();
    void handleCutObject();
    void handleCopy();
    void handleCopyObject();
    void handlePaste();
    void handleDeleteObject();
    void handleEnablePreviewRenderer();
    void about();
    void aboutQt();
    void handleObjectModified();
    void handleObjectRenamed();
    void handleObjectAdded();
    void handleObjectRemoved();
    void handleObjectMoved();
    void handleObjectChosen(const QString& name);
    void handleSelectionChanged(SurfelInterface::Flag flag);
    void handlePreviewRendererEnabled(const bool on);
    void handleToggleSelectionVisualization();
    void handleFitToView();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool startUp(bool resetSettings);
    void createToolBars();
    void createMenus();
    void createActions();
    void createObjectChooser();
    void connectSignals();

    void handleScenePresentChanged(bool present);
    void handleModifiedChanged(bool on);
    // The Select menu needs a scene and a main renderer that answers the selection tool.
    void updateSelectMenu();
    // Shows the settings note when the status bar has nothing else to say.
    void handleStatusMessageChanged(const QString& message);
    enum class CameraKey
    {
        None,   // not a camera key
        Moved,  // the camera moved
        Unknown // a camera key with a modifier combination it does not know
    };
    CameraKey handleCameraKey(QKeyEvent* event);
    // The renderer whose widget is shown: the preview renderer while it is enabled.
    void raiseRendererWidget(bool preview);
    QWidget* getVisibleRendererWidget() const;
    // The render widget shows the tool's cursor while the tool is current.
    static void showToolCursor(QWidget* widget, const ToolInterface* tool);
    void refillObjectChooser();

    bool startedUp = false;
    bool rendererReady = false;
    FileCommands* fileCommands = nullptr;
    EditActions* editActions = nullptr;
    SelectionCommands* selectionCommands = nullptr;
    ClipboardCommands* clipboardCommands = nullptr;
    CameraPositionMenu* cameraPositionMenu = nullptr;
    DialogCommands* dialogCommands = nullptr;
    RecentFilesMenu* recentFilesMenu = nullptr;
    QString settingsNote;

    QStackedWidget* widgetStack = nullptr;
    QToolBar* fileToolBar = nullptr;
    QToolBar* miscToolBar = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* editMenu = nullptr;
    QMenu* cameraMenu = nullptr;
    QMenu* viewMenu = nullptr;
    QMenu* helpMenu = nullptr;
    // The menu bar's entry of the plug-in menu, which the plug-in manager makes.
    QAction* pluginsMenuAction = nullptr;
    QComboBox* objectChooser = nullptr;
    std::unique_ptr<NoToolConfigurationWidget> noToolConfigurationWidget;

    QAction* openAction = nullptr;
    QAction* addAction = nullptr;
    QAction* closeAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* quitAction = nullptr;
    QAction* deleteObjectAction = nullptr;
    QAction* fitToViewAction = nullptr;
    QAction* previewRendererAction = nullptr;
    QAction* toolSettingsAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* aboutQtAction = nullptr;
    QAction* whatsThisAction = nullptr;
};
