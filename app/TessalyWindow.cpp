/*
 * Runs the main window: it starts the program's managers in a fixed order, builds menus, tool bars
 * and actions, and routes events to whoever handles them. startUp loads, builds and connects, and
 * returns early when no renderer or file format loads. After that, user commands go to command
 * objects for files, editing, selection, clipboard and dialogs, while signals from the scene,
 * renderers and tools come back to handlers that update actions, the object chooser and the
 * stacked renderer widgets. Keys are tried as camera keys first, then by the tools, then as camera
 * positions. Closing stores the settings, and the destructor takes the shared instances down.
 */
#include "TessalyWindow.h"

#include "CameraPositionMenu.h"
#include "ClipboardCommands.h"
#include "DialogCommands.h"
#include "EditActions.h"
#include "FileCommands.h"
#include "RecentFilesMenu.h"
#include "SelectionCommands.h"
#include "StoredSettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWhatsThis>

#include "NoToolConfigurationWidget.h"
#include "ResourceToolBar.h"
#include "SplashScreen.h"
#include "StatusBar.h"
#include "ToolSettingsWindow.h"
#include "Version.h"
#include "model/ClipBoard.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginManager.h"
#include "plugins/PluginManager.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "plugins/ToolInterface.h"
#include "resources/BitmapManagerTool.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"
#include "services/Transformer.h"
#include "services/ViewFraming.h"
#include "tools/CoreTools.h"
#include "tools/ToolManager.h"

namespace
{

const int messageTimeout = 2000;
// Long enough to read a sentence about the settings.
const int noteTimeout = 10000;

// Camera keys: the scene operation for each modifier combination the key knows.
enum class CameraMove
{
    None,
    Rotate,
    Translate
};

// A translation's distances are counted in navigation units; handleCameraKey scales them by the
// scene's size before the scene sees them. The default value is the step that does nothing.
struct CameraStep
{
    CameraMove move = CameraMove::None;
    float a = 0, x = 0, y = 0, z = 0; // rotate: angle and axis; translate: x, y, z
};

// Both angles are in radians: 10 * pi / 180 is about 0.1745, and pi / 2 is about 1.5708.
const float tenDegrees = 0.17453294f;
const float quarterTurn = 1.5707964f;

CameraStep rotation(float angle, float x, float y, float z)
{
    return {CameraMove::Rotate, angle, x, y, z};
}

CameraStep translation(float x, float y, float z)
{
    return {CameraMove::Translate, 0, x, y, z};
}

// Modifier combinations in the order no modifier, Shift, Ctrl, Ctrl+Shift, Alt, Alt+Shift.
int modifierColumn(Qt::KeyboardModifiers modifiers)
{
    // Other modifier bits are masked off, so an arrow key on the keypad, which Qt marks with
    // KeypadModifier, still lands in column 0.
    const Qt::KeyboardModifiers relevant =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (relevant == Qt::NoModifier)
        return 0;
    if (relevant == Qt::ShiftModifier)
        return 1;
    if (relevant == Qt::ControlModifier)
        return 2;
    if (relevant == (Qt::ControlModifier | Qt::ShiftModifier))
        return 3;
    if (relevant == Qt::AltModifier)
        return 4;
    if (relevant == (Qt::AltModifier | Qt::ShiftModifier))
        return 5;
    // Ctrl+Alt, with or without Shift, has no column; cameraStep turns -1 into the empty step.
    return -1;
}

// The camera step of a key and modifier column; false when the key is not a camera key.
bool cameraStep(int key, int column, CameraStep* step)
{
    CameraStep none;
    // All six columns start as the empty step, so a key fills in only the combinations it knows.
    // Ctrl+Left reads row[2], a translation of -10 in x; Alt+Left reads row[4], which stays empty.
    CameraStep row[6] = {none, none, none, none, none, none};
    switch (key)
    {
    case Qt::Key_Left:
        row[0] = rotation(-tenDegrees, 0, 1, 0);
        row[1] = rotation(-quarterTurn, 0, 1, 0);
        row[2] = translation(-10, 0, 0);
        row[3] = translation(-50, 0, 0);
        break;
    case Qt::Key_Right:
        row[0] = rotation(tenDegrees, 0, 1, 0);
        row[1] = rotation(quarterTurn, 0, 1, 0);
        row[2] = translation(10, 0, 0);
        row[3] = translation(50, 0, 0);
        break;
    case Qt::Key_Up:
        row[0] = rotation(-tenDegrees, 1, 0, 0);
        row[1] = rotation(-quarterTurn, 1, 0, 0);
        row[2] = translation(0, 10, 0);
        row[3] = translation(0, 50, 0);
        row[4] = translation(0, 0, 10);
        row[5] = translation(0, 0, 50);
        break;
    case Qt::Key_Down:
        row[0] = rotation(tenDegrees, 1, 0, 0);
        row[1] = rotation(quarterTurn, 1, 0, 0);
        row[2] = translation(0, -10, 0);
        row[3] = translation(0, -50, 0);
        row[4] = translation(0, 0, -10);
        row[5] = translation(0, 0, -50);
        break;
    case Qt::Key_PageUp:
        row[0] = translation(0, 0, 10);
        row[1] = translation(0, 0, 50);
        break;
    case Qt::Key_PageDown:
        row[0] = translation(0, 0, -10);
        row[1] = translation(0, 0, -50);
        break;
    default:
        // The caller's step is left untouched here, so the return value has to be looked at first.
        return false;
    }
    *step = column < 0 ? none : row[column];
    // True even for an empty step: the key belongs to the camera though the combination does
    // nothing, and handleCameraKey needs that difference to keep the key from the tools.
    return true;
}

QIcon icon(const QString& file, const QString& disabledFile = QString())
{
    QIcon result(file);
    if (!disabledFile.isEmpty())
    {
        // Without a file of its own, Qt derives the disabled look from the normal picture.
        result.addFile(disabledFile, QSize(), QIcon::Disabled);
    }
    return result;
}

QAction* makeAction(QObject* parent, const QString& text, const QString& menuText,
                    const QString& objectName)
{
    // menuText, with its mnemonic, is the action's text and shows in menus; text becomes the icon
    // text, which tool buttons use.
    QAction* action = new QAction(menuText, parent);
    action->setObjectName(objectName);
    action->setIconText(text);
    // A tip is read, not typed: the text without its mnemonic.
    const QString tip = QString(text).remove(QLatin1Char('&'));
    action->setToolTip(tip);
    action->setStatusTip(tip);
    return action;
}

} // namespace

TessalyWindow::TessalyWindow(bool resetSettings)
{
    setObjectName(QStringLiteral("Tessaly"));
    // Closing deletes the window, which runs the destructor and its teardown; the window must
    // therefore live on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(960, 800);
    // closeEvent reads this: a start that failed must not write its half-built state over the
    // stored settings.
    startedUp = startUp(resetSettings);
}

// Returns false as soon as a plug-in stage fails, and what later stages would make is then not
// there, which is why closeEvent and the destructor test their pointers. The order matters:
// directories before plug-ins, viewing settings before the first renderer widget is raised, tool
// bars and menus before the actions that fill them, and signals only once the objects their
// handlers touch exist.
bool TessalyWindow::startUp(bool resetSettings)
{
    SplashScreen::getInstance()->show();
    SplashScreen::getInstance()->showText(QStringLiteral("Loading Tessaly..."));
    StatusBar::getInstance()->setStatusBar(statusBar());
    // The directories of the last run, before anything is loaded from them.
    StoredSettings stored(resetSettings);
    stored.restoreDirectories();

    widgetStack = new QStackedWidget(this);
    setCentralWidget(widgetStack);

    Configuration* configuration = Configuration::getInstance();
    RendererManager* rendererManager = RendererManager::getInstance();
    if (!rendererManager->initialize(configuration->getRendererPluginDirectory(), widgetStack))
    {
        // The splash screen is taken down here because this return skips the call at the end of
        // startUp.
        SplashScreen::destroyInstance();
        QMessageBox::critical(this, QStringLiteral("No renderer found!"),
                              QStringLiteral("No renderer found! Install a renderer plugin in the "
                                             "%1 subdirectory first and restart Tessaly.")
                                  .arg(configuration->getRendererPluginDirectory()));
        return false;
    }
    // resizeEvent checks this before it touches widgetStack, since the stack does not exist from
    // the beginning.
    rendererReady = true;
    // The renderers are made with the viewing settings of the last run.
    stored.restoreViewing();
    // The tools are not loaded yet, so there may be no current tool; showToolCursor accepts that,
    // and handleToolChanged sets the cursor further down.
    raiseRendererWidget(false);

    if (!FileFormatPluginManager::getInstance()->initialize(
            configuration->getFileFormatPluginDirectory()))
    {
        SplashScreen::destroyInstance();
        QMessageBox::critical(this, QStringLiteral("No file format plugins found!"),
                              QStringLiteral("No file format plugins found! Install a file format "
                                             "plugin in the 'FileFormatPlugins' subdirectory first "
                                             "and restart Tessaly."));
        return false;
    }

    fileCommands = new FileCommands(this);
    const StoredSettings::DialogFolders folders = stored.restoreDialogFolders();
    // An empty scene folder is not passed on, so fileCommands keeps its own starting path; the
    // other two folders are handed over even when empty.
    if (!folders.scenes.isEmpty())
    {
        fileCommands->setDialogPath(folders.scenes);
    }
    editActions = new EditActions(this, fileCommands);
    dialogCommands = new DialogCommands(this);
    dialogCommands->setImageFolder(folders.images);
    dialogCommands->setAnimationDirectory(folders.animation);
    setAcceptDrops(true);

    // Comes first because it loads the tools and makes the bars that createActions and
    // createObjectChooser fill.
    createToolBars();
    stored.restoreBrushDisplay(CoreResourceTools::getInstance()->getBrushChooserTool());
    SplashScreen::getInstance()->showText(QStringLiteral("Toolbars initialized"));
    createMenus();
    createActions();
    createObjectChooser();
    stored.restoreWindow(this);
    // toolChanged is not connected yet, so the tool that is current after loading is taken up by
    // hand.
    handleToolChanged(ToolManager::getInstance()->getCurrentTool());
    SplashScreen::getInstance()->showText(QStringLiteral("Graphical user interface initialized."));

    connectSignals();

    SplashScreen::getInstance()->showText(QStringLiteral("Activating renderer..."));
    // Called by hand for the first time: it brings the tools, plug-ins and Select menu in line
    // with the renderer and draws a first frame unless the preview is on.
    handleMainRendererChanged();
    SplashScreen::getInstance()->showText(QStringLiteral("Renderer activated."));

    setWindowIcon(QIcon(QStringLiteral("Resources/TessalyIcon.png")));
    // Both calls follow connectSignals, since the window's actions learn of these states through
    // the signals of fileCommands.
    fileCommands->setScenePresent(false);
    fileCommands->setModified(false);

    SplashScreen::getInstance()->showText(QStringLiteral("Reading brush bitmaps..."));
    if (BitmapManagerTool* builder = CoreResourceTools::getInstance()->getBitmapManagerTool())
    {
        builder->readBrushBitmaps();
    }

    statusBar()->showMessage(QStringLiteral("Ready"), messageTimeout);
    // What became of the stored settings is said once "Ready" has gone.
    settingsNote = stored.getNote();
    // Connected after "Ready" is shown, so the first thing this slot can react to is that message
    // ending or being replaced.
    connect(statusBar(), &QStatusBar::messageChanged, this,
            &TessalyWindow::handleStatusMessageChanged);
    setFocusPolicy(Qt::StrongFocus);
    // Keys go to the window, which hands those it does not use to the tools.
    setFocus();
    SplashScreen::destroyInstance();
    return true;
}

// The body runs before the base class deletes the child widgets, so menus, actions and the stack
// are still there while the shared instances go. Dialogs go first, while the scene and the
// managers still exist.
TessalyWindow::~TessalyWindow()
{
    // Null when startUp gave up before it made the commands.
    if (dialogCommands != nullptr)
    {
        dialogCommands->destroyDialogs();
    }
    RendererManager::destroyInstance();
    CoreResourceTools::destroyInstance();
    // The format objects must go before their libraries are unloaded.
    FileFormatPluginManager::destroyInstance();
    PluginManager::destroyInstance();
    ToolManager::destroyInstance();
    // Owned by this window even while ToolSettingsWindow shows it. It is deleted first, so that it
    // cannot be deleted a second time as a child of that window.
    noToolConfigurationWidget.reset();
    CoreTools::destroyInstance();
    ToolSettingsWindow::destroyInstance();
    Configuration::destroyInstance();
    ClipBoard::destroyInstance();
    // The history holds objects and surfels taken out of the scene.
    EditHistory::destroyInstance();
    Scene::destroyInstance();
    Transformer::destroySceneTransformer();
    StatusBar::destroyInstance();
}

// Bars are laid out in the order they are added, until a stored state rearranges them. The
// directories must be restored by now, because the tools are loaded from one of them.
void TessalyWindow::createToolBars()
{
    const QPalette palette(QColor(220, 205, 180));
    noToolConfigurationWidget = std::make_unique<NoToolConfigurationWidget>();
    fileToolBar = addToolBar(tr("File Operations"));
    // Object names are the keys by which QMainWindow finds a bar in its saved state. They must
    // stay unique and unchanged, or a bar loses its stored place.
    fileToolBar->setObjectName(QStringLiteral("file operations"));
    fileToolBar->setPalette(palette);
    ResourceToolBar* resourceToolBar = new ResourceToolBar(this);
    resourceToolBar->setObjectName(QStringLiteral("Resource Tool Bar"));
    resourceToolBar->setPalette(palette);
    addToolBar(Qt::TopToolBarArea, resourceToolBar);
    resourceToolBar->initialize();
    ToolManager::getInstance()->initialize(Configuration::getInstance()->getToolDirectory(), this);
    miscToolBar = addToolBar(QStringLiteral("Miscellaneous Stuff"));
    miscToolBar->setObjectName(QStringLiteral("Miscellaneous Stuff"));
    miscToolBar->setPalette(palette);
}

// Menus appear in the order they are added here. createActions later puts the entries into File,
// Edit, View and Help and adds one to Camera, so it has to run afterwards.
void TessalyWindow::createMenus()
{
    fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    cameraMenu = menuBar()->addMenu(QStringLiteral("&Camera"));
    cameraPositionMenu = new CameraPositionMenu(this);
    cameraMenu->addMenu(cameraPositionMenu);
    selectionCommands = new SelectionCommands(this);
    menuBar()->addMenu(selectionCommands->getMenu());
    // The plug-in menu goes in here, between Select and View.
    PluginManager::getInstance()->initialize(Configuration::getInstance()->getPluginDirectory(),
                                             menuBar(), &pluginsMenuAction);
    viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    menuBar()->addSeparator();
    helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
}

// Makes the actions first and then places them: one action can sit in a menu and on a tool bar,
// and its enabled and checked state shows in both. The menus, both tool bars, dialogCommands,
// editActions and fileCommands must exist by now.
void TessalyWindow::createActions()
{
    const QString openIcon = QStringLiteral("Resources/FileOpenIcon.png");
    const QIcon saveIcon = icon(QStringLiteral("Resources/FileSaveIcon.png"),
                                QStringLiteral("Resources/FileSaveIcon_disabled.png"));

    openAction = makeAction(this, "Open Scene", "&Open Scene", "Open Scene");
    openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    openAction->setIcon(icon(openIcon));
    openAction->setWhatsThis(QStringLiteral(
        "<img src=\"Resources/FileOpenIcon.png\"> Click this button to open a <em>new file</em>. "
        "<br><br>You can also select the <b>Open command</b> from the File menu."));
    // load has an overload taking a file name; qOverload<> picks the one without arguments, and
    // the signal's checked flag is dropped.
    connect(openAction, &QAction::triggered, this, qOverload<>(&TessalyWindow::load));

    addAction = makeAction(this, "Add Scene", "&Add Scene", "Add Scene");
    addAction->setIcon(icon(openIcon));
    connect(addAction, &QAction::triggered, this, qOverload<>(&TessalyWindow::add));

    closeAction = makeAction(this, "&Close", "Close", "&Close");
    // This close is the scene's, not the window's.
    connect(closeAction, &QAction::triggered, this, &TessalyWindow::close);

    const QString saveWhatsThis = QStringLiteral(
        "<img src=\"Resources/FileSaveIcon.png\"> Click this button to save the file you are "
        "editing. <br><br>You will be prompted for a file name.<br><br>You can also select the "
        "<b>Save command</b> from the File menu.<br><br>");
    saveAction = makeAction(this, "Save File", "&Save", "Save");
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAction->setIcon(saveIcon);
    saveAction->setWhatsThis(saveWhatsThis);
    connect(saveAction, &QAction::triggered, this, &TessalyWindow::save);

    saveAsAction = makeAction(this, "Save File As...", "Save &as...", "Save As");
    saveAsAction->setIcon(saveIcon);
    saveAsAction->setWhatsThis(saveWhatsThis);
    connect(saveAsAction, &QAction::triggered, this, &TessalyWindow::saveAs);

    quitAction = makeAction(this, "&Quit", "Quit", "Quit");
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The window gets a closeEvent this way, so a refused confirmation also stops quitting.
    connect(quitAction, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    deleteObjectAction = makeAction(this, "Delete Object", "&Delete Object", "Delete Object");
    deleteObjectAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Off until handleObjectAdded is called for the first object.
    deleteObjectAction->setEnabled(false);
    connect(deleteObjectAction, &QAction::triggered, this, &TessalyWindow::handleDeleteObject);

    fitToViewAction = makeAction(this, "Fit to View", "&Fit to View", "Fit to View");
    fitToViewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    fitToViewAction->setIcon(icon(QStringLiteral("Resources/FitToViewIcon.png"),
                                  QStringLiteral("Resources/FitToViewIcon_disabled.png")));
    fitToViewAction->setWhatsThis(QStringLiteral(
        "<img src=\"Resources/FitToViewIcon.png\"> Click this button to see the whole scene: the "
        "camera moves so that the models fill the view, looking in the same direction."));
    connect(fitToViewAction, &QAction::triggered, this, &TessalyWindow::handleFitToView);

    previewRendererAction =
        makeAction(this, "Enable Preview Renderer", "Preview Renderer", "Enable Preview Renderer");
    // Qt matches shortcuts before it delivers a key press, so Space normally does not reach
    // keyPressEvent or the tools while this action is enabled.
    previewRendererAction->setShortcut(QKeySequence(Qt::Key_Space));
    previewRendererAction->setIcon(icon(QStringLiteral("Resources/PreviewRendererIcon.png")));
    previewRendererAction->setCheckable(true);
    previewRendererAction->setChecked(Configuration::getInstance()->isPreviewRendererEnabled());
    // triggered comes from a user's click or shortcut and not from setChecked, so code that
    // updates the tick does not switch the renderer again.
    connect(previewRendererAction, &QAction::triggered, this,
            &TessalyWindow::handleEnablePreviewRenderer);

    toolSettingsAction = makeAction(this, "Tool Settings", "&Tool Settings", "Tool Settings");
    toolSettingsAction->setIcon(icon(QStringLiteral("Resources/ToolSettingsIcon.png"),
                                     QStringLiteral("Resources/ToolSettingsIcon_disabled.png")));
    toolSettingsAction->setWhatsThis(
        QStringLiteral("Activate the current tool settings, if available."));
    // A toggle that shows whether the window is open, however it was closed.
    toolSettingsAction->setCheckable(true);
    // With toggled instead of triggered, the tick set by shownChanged would open or close the
    // window a second time.
    connect(toolSettingsAction, &QAction::triggered, this, &TessalyWindow::handleToolSettings);
    connect(ToolSettingsWindow::getInstance(), &ToolSettingsWindow::shownChanged,
            toolSettingsAction, &QAction::setChecked);

    aboutAction = makeAction(this, "&About", "&About", "&About");
    aboutAction->setShortcut(QKeySequence(Qt::Key_F1));
    connect(aboutAction, &QAction::triggered, this, &TessalyWindow::about);
    aboutQtAction = makeAction(this, "About &Qt", "About &Qt", "About &Qt");
    connect(aboutQtAction, &QAction::triggered, this, &TessalyWindow::aboutQt);
    whatsThisAction = QWhatsThis::createAction(this);
    whatsThisAction->setObjectName(QStringLiteral("What's This"));
    whatsThisAction->setText(QStringLiteral("What's &This"));
    whatsThisAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    whatsThisAction->setIcon(icon(QStringLiteral("Resources/WhatsThisIcon.png")));

    recentFilesMenu = new RecentFilesMenu(this);
    // The list and fileCommands feed each other: a chosen entry is opened, and a file reported as
    // used is put into the list.
    connect(recentFilesMenu, &RecentFilesMenu::fileChosen, fileCommands, &FileCommands::openProbed);
    connect(fileCommands, &FileCommands::fileUsed, recentFilesMenu, &RecentFilesMenu::addFile);

    fileMenu->addAction(openAction);
    fileMenu->addMenu(recentFilesMenu);
    fileMenu->addAction(addAction);
    fileMenu->addAction(closeAction);
    fileMenu->addAction(saveAction);
    fileMenu->addAction(saveAsAction);
    fileMenu->addSeparator();
    fileMenu->addAction(dialogCommands->getExportImageAction());
    fileMenu->addSeparator();
    fileMenu->addAction(quitAction);
    // connectSignals connects to clipboardCommands, so it has to be made before then.
    clipboardCommands = new ClipboardCommands(this);
    clipboardCommands->addTo(editMenu);
    editMenu->addAction(deleteObjectAction);
    editMenu->addSeparator();
    editMenu->addAction(dialogCommands->getSurfelPropertiesAction());
    editMenu->addAction(dialogCommands->getSettingsAction());
    cameraMenu->addAction(dialogCommands->getAnimateAction());
    viewMenu->addAction(dialogCommands->getStatisticsAction());
    viewMenu->addAction(dialogCommands->getBrushAction());
    viewMenu->addSeparator();
    viewMenu->addAction(fitToViewAction);
    viewMenu->addAction(previewRendererAction);
    viewMenu->addAction(toolSettingsAction);
    helpMenu->addAction(aboutAction);
    helpMenu->addAction(aboutQtAction);
    helpMenu->addSeparator();
    helpMenu->addAction(whatsThisAction);

    fileToolBar->addAction(openAction);
    fileToolBar->addAction(saveAction);
    // Undo and Redo go first in the Edit menu and after Save on the tool bar.
    editActions->addTo(editMenu, fileToolBar);
    fileToolBar->addAction(whatsThisAction);
    miscToolBar->addAction(fitToViewAction);
    miscToolBar->addAction(previewRendererAction);
    miscToolBar->addAction(toolSettingsAction);
}

// Runs after createActions, so the chooser stands behind the buttons of that bar. It stays empty
// until a scene signal leads to refillObjectChooser.
void TessalyWindow::createObjectChooser()
{
    objectChooser = new QComboBox(miscToolBar);
    objectChooser->setObjectName(QStringLiteral("object chooser"));
    objectChooser->setEditable(false);
    objectChooser->setMinimumWidth(120);
    // Letters typed over the window are tool keys, not a search in the chooser.
    objectChooser->setFocusPolicy(Qt::NoFocus);
    miscToolBar->addWidget(objectChooser);
}

// Must run once only: a second call would double the connections, and the handlers would then run
// twice for one signal.
void TessalyWindow::connectSignals()
{
    RendererManager* rendererManager = RendererManager::getInstance();
    connect(rendererManager, &RendererManager::mainRendererChanged, this,
            &TessalyWindow::handleMainRendererChanged);
    connect(rendererManager, &RendererManager::previewRendererChanged, this,
            &TessalyWindow::handlePreviewRendererChanged);
    connect(rendererManager, &RendererManager::previewRendererEnabled, this,
            &TessalyWindow::handlePreviewRendererEnabled);
    Scene* scene = Scene::getInstance();
    connect(scene, &Scene::objectRenamed, this, &TessalyWindow::handleObjectRenamed);
    connect(scene, &Scene::objectAdded, this, &TessalyWindow::handleObjectAdded);
    connect(scene, &Scene::objectRemoved, this, &TessalyWindow::handleObjectRemoved);
    // textActivated comes from the user's choice alone, so refilling the chooser in code does not
    // change the active object.
    connect(objectChooser, &QComboBox::textActivated, this, &TessalyWindow::handleObjectChosen);
    connect(ToolManager::getInstance(), &ToolManager::toolChanged, this,
            &TessalyWindow::handleToolChanged);
    connect(fileCommands, &FileCommands::scenePresentChanged, this,
            &TessalyWindow::handleScenePresentChanged);
    connect(fileCommands, &FileCommands::modifiedChanged, this,
            &TessalyWindow::handleModifiedChanged);
    connect(scene, &Scene::objectModified, this, &TessalyWindow::handleObjectModified);
    connect(scene, &Scene::objectMoved, this, &TessalyWindow::handleObjectMoved);
    selectionCommands->setSelectionTool(CoreTools::getInstance()->getSelectionTool());
    connect(selectionCommands, &SelectionCommands::cutAndCopyAvailable, clipboardCommands,
            &ClipboardCommands::setCutAndCopyAvailable);
    PluginManager* plugins = PluginManager::getInstance();
    // The list works because the three signals have the same type; one with other parameters would
    // not compile here.
    for (auto signal : {&Scene::objectAdded, &Scene::objectRemoved, &Scene::activeObjectChanged})
    {
        connect(scene, signal, plugins, &PluginManager::checkPluginAvailability);
    }
}

QString TessalyWindow::getDisplayName(const QString& fileName)
{
    return FileCommands::getDisplayName(fileName);
}

QString TessalyWindow::getCurrentFileName() const
{
    return fileCommands->getCurrentFileName();
}

QString TessalyWindow::getCurrentFileFilter() const
{
    return fileCommands->getCurrentFileFilter();
}

void TessalyWindow::setCurrentFileFilter(const QString& filter)
{
    fileCommands->setCurrentFileFilter(filter);
}

bool TessalyWindow::isModified() const
{
    return fileCommands->isModified();
}

bool TessalyWindow::isScenePresent() const
{
    return fileCommands->isScenePresent();
}

// Save is not switched here: it follows whether the scene was changed, in handleModifiedChanged.
// Turning off the Camera menu's own action greys out the whole menu.
void TessalyWindow::handleScenePresentChanged(bool present)
{
    saveAsAction->setEnabled(present);
    closeAction->setEnabled(present);
    fitToViewAction->setEnabled(present);
    updateSelectMenu();
    cameraMenu->menuAction()->setEnabled(present);
    cameraPositionMenu->setScenePresent(present);
}

void TessalyWindow::handleModifiedChanged(bool on)
{
    saveAction->setEnabled(on);
}

// The Select menu depends on two things, a scene and an interactive main renderer, so it is worked
// out afresh when either may have changed. The tests run left to right, so isInteractive is not
// asked of a null renderer.
void TessalyWindow::updateSelectMenu()
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    selectionCommands->setAvailable(fileCommands->isScenePresent() && renderer != nullptr &&
                                    renderer->isInteractive());
}

// An empty message means the status bar has just become free, and the note is shown at that
// moment.
void TessalyWindow::handleStatusMessageChanged(const QString& message)
{
    if (message.isEmpty() && !settingsNote.isEmpty())
    {
        // The note is copied and cleared before it is shown, or it would come back each time it
        // timed out.
        const QString note = settingsNote;
        settingsNote.clear();
        statusBar()->showMessage(note, noteTimeout);
    }
}

QWidget* TessalyWindow::getVisibleRendererWidget() const
{
    return widgetStack->currentWidget();
}

// Brings the widget of one renderer to the front of the stack. A renderer without a widget leaves
// the present one showing. A widget seen for the first time joins the stack, which becomes its
// parent; later calls only switch to it.
void TessalyWindow::raiseRendererWidget(bool preview)
{
    RendererManager* manager = RendererManager::getInstance();
    RendererInterface* renderer =
        preview ? manager->getPreviewRenderer() : manager->getMainRenderer();
    QWidget* widget = renderer != nullptr ? renderer->getRendererWidget() : nullptr;
    if (widget == nullptr)
    {
        return;
    }
    if (widgetStack->indexOf(widget) < 0)
    {
        widgetStack->addWidget(widget);
    }
    widgetStack->setCurrentWidget(widget);
    // A cursor belongs to one widget, so the current tool's is set again on whichever widget comes
    // up.
    showToolCursor(widget, ToolManager::getInstance()->getCurrentTool());
}

void TessalyWindow::showToolCursor(QWidget* widget, const ToolInterface* tool)
{
    if (widget != nullptr && tool != nullptr && tool->getToolCursor() != nullptr)
    {
        widget->setCursor(*tool->getToolCursor());
    }
}

// A null tool changes nothing. Otherwise the shown renderer widget gets the tool's cursor, and the
// settings window gets the tool's own widget or, for a tool without one, the shared
// noToolConfigurationWidget.
void TessalyWindow::handleToolChanged(const ToolInterface* tool)
{
    if (tool == nullptr)
    {
        return;
    }
    showToolCursor(getVisibleRendererWidget(), tool);
    QWidget* settings = tool->getToolConfigurationWidget();
    ToolSettingsWindow::getInstance()->showToolWidget(
        settings != nullptr ? settings : noToolConfigurationWidget.get());
}

// Goes by whether the window is visible and not by the action's tick, which has already flipped
// when triggered arrives.
void TessalyWindow::handleToolSettings()
{
    ToolSettingsWindow* settings = ToolSettingsWindow::getInstance();
    if (settings->isVisible())
    {
        settings->hide();
        return;
    }
    settings->show();
    settings->raise();
}

// Availability is brought up to date even while the preview renderer is on. Drawing and raising
// are skipped then, because raising the main renderer's widget would cover the preview.
void TessalyWindow::handleMainRendererChanged()
{
    ToolManager::getInstance()->checkToolAvailability();
    PluginManager::getInstance()->checkPluginAvailability();
    updateSelectMenu();
    RendererManager* manager = RendererManager::getInstance();
    if (manager->isPreviewRendererEnabled())
    {
        return;
    }
    RendererInterface* renderer = manager->getMainRenderer();
    if (renderer != nullptr)
    {
        renderer->renderFrame(10, true);
    }
    raiseRendererWidget(false);
}

// The mirror of handleMainRendererChanged: it draws and raises only while the preview renderer is
// on. The two early returns test opposite states, so a change to the renderer that is not in use
// leaves the view alone.
void TessalyWindow::handlePreviewRendererChanged()
{
    ToolManager::getInstance()->checkToolAvailability();
    PluginManager::getInstance()->checkPluginAvailability();
    updateSelectMenu();
    RendererManager* manager = RendererManager::getInstance();
    if (!manager->isPreviewRendererEnabled())
    {
        return;
    }
    RendererInterface* renderer = manager->getPreviewRenderer();
    if (renderer != nullptr)
    {
        renderer->renderFrame(10, true);
    }
    raiseRendererWidget(true);
}

void TessalyWindow::handlePreviewRendererEnabled(const bool on)
{
    raiseRendererWidget(on);
    // The toggle is the user's setting; a tool may use the preview renderer for a drag alone.
    previewRendererAction->setChecked(Configuration::getInstance()->isPreviewRendererEnabled());
}

// Rebuilds the whole list from the scene. Entries must stay in the order of the walk, because the
// active object's ID is used as the index: with three objects and ID 1, the second entry is
// selected. The scene keeps the position of the walk, so nothing inside the loop may start another
// one.
void TessalyWindow::refillObjectChooser()
{
    objectChooser->clear();
    Scene* scene = Scene::getInstance();
    for (Object* object = scene->getFirstObject(); object != nullptr;
         object = scene->getNextObject())
    {
        objectChooser->addItem(object->getName());
    }
    objectChooser->setCurrentIndex(scene->getActiveObjectID());
}

void TessalyWindow::handleObjectRenamed()
{
    refillObjectChooser();
}

void TessalyWindow::handleObjectAdded()
{
    refillObjectChooser();
    deleteObjectAction->setEnabled(true);
}

// Going from two objects to one leaves Delete enabled; only a count of zero turns it off.
void TessalyWindow::handleObjectRemoved()
{
    refillObjectChooser();
    if (Scene::getInstance()->getNofObjects() == 0)
    {
        deleteObjectAction->setEnabled(false);
    }
}

void TessalyWindow::handleObjectChosen(const QString& name)
{
    Scene::getInstance()->setActiveObject(name, true);
}

void TessalyWindow::handleDeleteObject()
{
    editActions->deleteActiveObject();
}

// This slot and those below it, down to handlePaste, pass straight on to a command object.
// selectionCommands is made in createMenus, clipboardCommands in createActions and dialogCommands
// before both, so none of the slots may be called before startUp has got that far.
void TessalyWindow::handleSelectAllVisible()
{
    selectionCommands->handleSelectAllVisible();
}

void TessalyWindow::handleSelectAllActiveObject()
{
    selectionCommands->handleSelectAllActiveObject();
}

void TessalyWindow::handleSelectNone()
{
    selectionCommands->handleSelectNone();
}

void TessalyWindow::handleSelectInvert()
{
    selectionCommands->handleSelectInvert();
}

void TessalyWindow::handleSelectionChanged(SurfelInterface::Flag flag)
{
    selectionCommands->handleSelectionChanged(flag);
}

void TessalyWindow::handleToggleSelectionVisualization()
{
    selectionCommands->handleToggleSelectionVisualization();
}

void TessalyWindow::handleConfiguration()
{
    dialogCommands->handleConfiguration();
}

void TessalyWindow::handleImageExport()
{
    dialogCommands->handleImageExport();
}

void TessalyWindow::handleAnimation()
{
    dialogCommands->handleAnimation();
}

void TessalyWindow::handleStatistics()
{
    dialogCommands->handleStatistics();
}

void TessalyWindow::handleSurfelProperties()
{
    dialogCommands->handleSurfelProperties();
}

void TessalyWindow::handleViewBrush()
{
    dialogCommands->handleViewBrush();
}

void TessalyWindow::handleCut()
{
    clipboardCommands->handleCut();
}

void TessalyWindow::handleCutObject()
{
    clipboardCommands->handleCutObject();
}

void TessalyWindow::handleCopy()
{
    clipboardCommands->handleCopy();
}

void TessalyWindow::handleCopyObject()
{
    clipboardCommands->handleCopyObject();
}

void TessalyWindow::handlePaste()
{
    clipboardCommands->handlePaste();
}

void TessalyWindow::handleObjectModified()
{
    // Whether the scene differs from its file is the edit history's to say; Save follows it.
    handleModifiedChanged(fileCommands->isModified());
}

// isModified is asked again rather than taken as true, so a move that is undone can switch Save
// off.
void TessalyWindow::handleObjectMoved()
{
    handleModifiedChanged(fileCommands->isModified());
}

void TessalyWindow::handleFitToView()
{
    ViewFraming::frameVisibleObjects(true);
}

// The action has already flipped its tick when triggered arrives, so isChecked is the wanted
// state. The renderer widget is not switched here but in handlePreviewRendererEnabled.
void TessalyWindow::handleEnablePreviewRenderer()
{
    Configuration::getInstance()->setPreviewRendererEnabled(previewRendererAction->isChecked());
}

void TessalyWindow::about()
{
    QMessageBox::about(this, QStringLiteral("Tessaly"),
                       QStringLiteral("<b>Tessaly</b><br>An interactive editor for point-sampled "
                                      "surfaces.<br>Made by the Tessaly team.<br><br>Version ") +
                           Version::toString());
}

void TessalyWindow::aboutQt()
{
    QMessageBox::aboutQt(this, QStringLiteral("Tessaly"));
}

void TessalyWindow::load()
{
    fileCommands->load();
}

void TessalyWindow::add()
{
    fileCommands->add();
}

void TessalyWindow::load(const QString fileName)
{
    fileCommands->load(fileName);
}

void TessalyWindow::add(const QString fileName)
{
    fileCommands->add(fileName);
}

bool TessalyWindow::save()
{
    return fileCommands->save();
}

bool TessalyWindow::saveAs()
{
    return fileCommands->saveAs();
}

// Hides QWidget::close, which is not virtual: close() on a TessalyWindow closes the scene, while
// the same call through a QWidget pointer closes the window.
void TessalyWindow::close()
{
    fileCommands->close();
}

// A read in progress or a refused confirmation ignores the event, and the window stays for now. A
// window whose start failed closes without storing anything. Otherwise the settings are stored
// first, while the renderers and managers still exist, and accepting the event then deletes the
// window.
void TessalyWindow::closeEvent(QCloseEvent* event)
{
    // A file being read stops first; the window closes once it has.
    if (fileCommands != nullptr &&
        (fileCommands->closeWindowAfterRead() || !fileCommands->confirmClose()))
    {
        event->ignore();
        return;
    }
    if (startedUp)
    {
        // The braces fill DialogFolders in its declared order: scenes, images, animation. All
        // three fields are QStrings, so a swap would compile unnoticed.
        StoredSettings::save(this, {fileCommands->getDialogPath(), dialogCommands->getImageFolder(),
                                    dialogCommands->getAnimationDirectory()});
    }
    event->accept();
}

// Takes a drag with URLs of whatever kind; whether one is a local file is looked at in dropEvent.
void TessalyWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
    {
        event->acceptProposedAction();
    }
}

// Uses the first local file and ignores the rest: of a web link and two files, only the first file
// is added.
void TessalyWindow::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls())
    {
        if (url.isLocalFile())
        {
            event->acceptProposedAction();
            fileCommands->addProbed(url.toLocalFile());
            return;
        }
    }
}

// Shows the size of the renderer widget, not of the window, which also holds the menus and bars.
void TessalyWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    QWidget* widget = rendererReady ? getVisibleRendererWidget() : nullptr;
    if (widget != nullptr)
    {
        statusBar()->showMessage(
            QStringLiteral("(%1, %2)").arg(widget->width()).arg(widget->height()), messageTimeout);
    }
}

// Sorts a key into three cases: Moved when it was carried out, Unknown for a camera key whose
// modifier combination has no step, and None for other keys. Home, plus and minus are looked at
// first and act with whatever modifiers are held.
TessalyWindow::CameraKey TessalyWindow::handleCameraKey(QKeyEvent* event)
{
    Scene* scene = Scene::getInstance();
    const int key = event->key();
    if (key == Qt::Key_Home)
    {
        ViewFraming::goHome(true);
        return CameraKey::Moved;
    }
    if (key == Qt::Key_Plus || key == Qt::Key_Minus)
    {
        // Doubling and halving undo each other: 1.5 goes to 3 with plus and back to 1.5 with
        // minus. Both renderers are changed, so their radii keep the same proportion.
        const float factor = key == Qt::Key_Plus ? 2.0f : 0.5f;
        RendererManager* manager = RendererManager::getInstance();
        for (RendererInterface* renderer :
             {manager->getMainRenderer(), manager->getPreviewRenderer()})
        {
            if (renderer != nullptr)
            {
                renderer->setCutoffRadius(factor * renderer->getCutoffRadius());
            }
        }
        // Drawn by the renderer that is shown, merged with other keys held down.
        manager->requestFrame();
        return CameraKey::Moved;
    }
    CameraStep step;
    if (!cameraStep(key, modifierColumn(event->modifiers()), &step))
    {
        return CameraKey::None;
    }
    switch (step.move)
    {
    case CameraMove::Rotate:
        scene->rotate(step.a, step.x, step.y, step.z, true);
        return CameraKey::Moved;
    case CameraMove::Translate:
    {
        // Steps in proportion to the scene's size, so a small scan stays in view.
        const float unit = ViewFraming::getNavigationUnit();
        // With a unit of 0.02, Ctrl+Right moves 0.02 * 10 = 0.2 along x, and Ctrl+Shift+Right
        // moves 0.02 * 50 = 1.
        scene->translate(unit * step.x, unit * step.y, unit * step.z, true);
        return CameraKey::Moved;
    }
    case CameraMove::None:
        // Only a camera key with an empty step gets here, for instance Ctrl+PageUp.
        break;
    }
    return CameraKey::Unknown;
}

// The camera comes first, so a tool gets no press of an arrow key, Page Up, Page Down, Home, plus
// or minus, whatever the modifiers.
void TessalyWindow::keyPressEvent(QKeyEvent* event)
{
    switch (handleCameraKey(event))
    {
    case CameraKey::Moved:
        event->accept();
        break;
    case CameraKey::Unknown:
        // A camera key with a combination it does not know does nothing at all.
        event->ignore();
        break;
    case CameraKey::None:
        // A key event arrives accepted, so it must be ignored on the way through the tools for the
        // camera positions to get their turn.
        ToolManager::getInstance()->handleKeyPressEvent(event);
        // A digit the tool has no use for restores a camera position.
        if (!event->isAccepted() && cameraPositionMenu->handleKey(event))
        {
            event->accept();
        }
        break;
    }
}

// Releases are not sorted as presses are: the tools are also told of the release of a camera key
// whose press did not reach them.
void TessalyWindow::keyReleaseEvent(QKeyEvent* event)
{
    ToolManager::getInstance()->handleKeyReleaseEvent(event);
}
