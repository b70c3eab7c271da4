#include "TessalyWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWhatsThis>

#include "FileTools.h"
#include "NoToolConfigurationWidget.h"
#include "SplashScreen.h"
#include "StatusBar.h"
#include "ToolSettingsWindow.h"
#include "Version.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "plugins/ToolInterface.h"
#include "services/Configuration.h"
#include "services/Transformer.h"
#include "tools/CoreTools.h"
#include "tools/ToolManager.h"

const QString TessalyWindow::allSupportedFilesFilter = QStringLiteral("All supported files (*.*)");

namespace
{

const int messageTimeout = 2000;

// Camera keys: the scene operation for each modifier combination the key knows.
enum class CameraMove
{
    None,
    Rotate,
    Translate
};

struct CameraStep
{
    CameraMove move = CameraMove::None;
    float a = 0, x = 0, y = 0, z = 0; // rotate: angle and axis; translate: x, y, z
};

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
    return -1;
}

// The camera step of a key and modifier column; false when the key is not a camera key.
bool cameraStep(int key, int column, CameraStep* step)
{
    CameraStep none;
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
        return false;
    }
    *step = column < 0 ? none : row[column];
    return true;
}

QIcon icon(const QString& file, const QString& disabledFile = QString())
{
    QIcon result(file);
    if (!disabledFile.isEmpty())
    {
        result.addFile(disabledFile, QSize(), QIcon::Disabled);
    }
    return result;
}

QAction* makeAction(QObject* parent, const QString& text, const QString& menuText,
                    const QString& objectName)
{
    QAction* action = new QAction(menuText, parent);
    action->setObjectName(objectName);
    action->setToolTip(text);
    action->setStatusTip(text);
    action->setIconText(text);
    return action;
}

} // namespace

TessalyWindow::TessalyWindow()
{
    setObjectName(QStringLiteral("Tessaly"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(960, 800);
    startedUp = startUp();
}

bool TessalyWindow::startUp()
{
    SplashScreen::getInstance()->show();
    SplashScreen::getInstance()->showText(QStringLiteral("Loading Tessaly..."));
    StatusBar::getInstance()->setStatusBar(statusBar());

    widgetStack = new QStackedWidget(this);
    setCentralWidget(widgetStack);

    Configuration* configuration = Configuration::getInstance();
    RendererManager* rendererManager = RendererManager::getInstance();
    if (!rendererManager->initialize(configuration->getRendererPluginDirectory(), widgetStack))
    {
        SplashScreen::destroyInstance();
        QMessageBox::critical(this, QStringLiteral("No renderer found!"),
                              QStringLiteral("No renderer found! Install a renderer plugin in the "
                                             "%1 subdirectory first and restart Tessaly.")
                                  .arg(configuration->getRendererPluginDirectory()));
        return false;
    }
    rendererReady = true;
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

    currentFileName = configuration->getDataDirectory();
    setAcceptDrops(true);

    createToolBars();
    SplashScreen::getInstance()->showText(QStringLiteral("Toolbars initialized"));
    createMenus();
    createActions();
    createObjectChooser();
    handleToolChanged(ToolManager::getInstance()->getCurrentTool());
    SplashScreen::getInstance()->showText(QStringLiteral("Graphical user interface initialized."));

    connectSignals();

    SplashScreen::getInstance()->showText(QStringLiteral("Activating renderer..."));
    handleMainRendererChanged();
    SplashScreen::getInstance()->showText(QStringLiteral("Renderer activated."));

    setWindowIcon(QIcon(QStringLiteral("Resources/TessalyIcon.png")));
    setScenePresent(false);
    setModified(false);

    statusBar()->showMessage(QStringLiteral("Ready"), messageTimeout);
    setFocusPolicy(Qt::StrongFocus);
    // Keys go to the window, which hands those it does not use to the tools.
    setFocus();
    SplashScreen::destroyInstance();
    return true;
}

TessalyWindow::~TessalyWindow()
{
    RendererManager::destroyInstance();
    // The format objects must go before their libraries are unloaded.
    FileFormatPluginManager::destroyInstance();
    ToolManager::destroyInstance();
    noToolConfigurationWidget.reset();
    CoreTools::destroyInstance();
    ToolSettingsWindow::destroyInstance();
    Configuration::destroyInstance();
    Scene::destroyInstance();
    Transformer::destroySceneTransformer();
    StatusBar::destroyInstance();
}

void TessalyWindow::createToolBars()
{
    const QPalette palette(QColor(220, 205, 180));
    noToolConfigurationWidget = std::make_unique<NoToolConfigurationWidget>();
    fileToolBar = addToolBar(tr("File Operations"));
    fileToolBar->setObjectName(QStringLiteral("file operations"));
    fileToolBar->setPalette(palette);
    ToolManager::getInstance()->initialize(Configuration::getInstance()->getToolDirectory(), this);
    miscToolBar = addToolBar(QStringLiteral("Miscellaneous Stuff"));
    miscToolBar->setObjectName(QStringLiteral("Miscellaneous Stuff"));
    miscToolBar->setPalette(palette);
}

void TessalyWindow::createMenus()
{
    fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    menuBar()->addSeparator();
    helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
}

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
    connect(openAction, &QAction::triggered, this, qOverload<>(&TessalyWindow::load));

    addAction = makeAction(this, "Add Scene", "&Add Scene", "Add Scene");
    addAction->setIcon(icon(openIcon));
    connect(addAction, &QAction::triggered, this, qOverload<>(&TessalyWindow::add));

    closeAction = makeAction(this, "&Close", "Close", "&Close");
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
    connect(quitAction, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    deleteObjectAction = makeAction(this, "Delete Object", "&Delete Object", "Delete Object");
    deleteObjectAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    deleteObjectAction->setEnabled(false);
    connect(deleteObjectAction, &QAction::triggered, this, &TessalyWindow::handleDeleteObject);

    previewRendererAction =
        makeAction(this, "Enable Preview Renderer", "Preview Renderer", "Enable Preview Renderer");
    previewRendererAction->setShortcut(QKeySequence(Qt::Key_Space));
    previewRendererAction->setIcon(icon(QStringLiteral("Resources/PreviewRendererIcon.png")));
    previewRendererAction->setCheckable(true);
    previewRendererAction->setChecked(Configuration::getInstance()->isPreviewRendererEnabled());
    connect(previewRendererAction, &QAction::triggered, this,
            &TessalyWindow::handleEnablePreviewRenderer);

    toolSettingsAction = makeAction(this, "Tool Settings", "&Tool Settings", "Tool Settings");
    toolSettingsAction->setIcon(icon(QStringLiteral("Resources/ToolSettingsIcon.png"),
                                     QStringLiteral("Resources/ToolSettingsIcon_disabled.png")));
    toolSettingsAction->setWhatsThis(
        QStringLiteral("Activate the current tool settings, if available."));
    connect(toolSettingsAction, &QAction::triggered, this, &TessalyWindow::handleToolSettings);

    aboutAction = makeAction(this, "&About", "&About", "&About");
    aboutAction->setShortcut(QKeySequence(Qt::Key_F1));
    connect(aboutAction, &QAction::triggered, this, &TessalyWindow::about);
    aboutQtAction = makeAction(this, "About &Qt", "About &Qt", "About &Qt");
    connect(aboutQtAction, &QAction::triggered, this, &TessalyWindow::aboutQt);
    whatsThisAction = QWhatsThis::createAction(this);
    whatsThisAction->setText(QStringLiteral("What's &This"));
    whatsThisAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    whatsThisAction->setIcon(icon(QStringLiteral("Resources/WhatsThisIcon.png")));

    fileMenu->addAction(openAction);
    fileMenu->addAction(addAction);
    fileMenu->addAction(closeAction);
    fileMenu->addAction(saveAction);
    fileMenu->addAction(saveAsAction);
    fileMenu->addSeparator();
    fileMenu->addAction(quitAction);
    editMenu->addAction(deleteObjectAction);
    viewMenu->addAction(previewRendererAction);
    viewMenu->addAction(toolSettingsAction);
    helpMenu->addAction(aboutAction);
    helpMenu->addAction(aboutQtAction);
    helpMenu->addSeparator();
    helpMenu->addAction(whatsThisAction);

    fileToolBar->addAction(openAction);
    fileToolBar->addAction(saveAction);
    fileToolBar->addAction(whatsThisAction);
    miscToolBar->addAction(previewRendererAction);
    miscToolBar->addAction(toolSettingsAction);
}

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
    connect(scene, &Scene::objectModified, this, &TessalyWindow::handleObjectModified);
    connect(scene, &Scene::objectMoved, this, &TessalyWindow::handleObjectMoved);
    connect(scene, &Scene::objectRenamed, this, &TessalyWindow::handleObjectRenamed);
    connect(scene, &Scene::objectAdded, this, &TessalyWindow::handleObjectAdded);
    connect(scene, &Scene::objectRemoved, this, &TessalyWindow::handleObjectRemoved);
    connect(objectChooser, &QComboBox::textActivated, this, &TessalyWindow::handleObjectChosen);
    connect(ToolManager::getInstance(), &ToolManager::toolChanged, this,
            &TessalyWindow::handleToolChanged);
}

QString TessalyWindow::getDisplayName(const QString& fileName)
{
    if (fileName.length() <= 16)
    {
        return QLatin1Char('"') + fileName + QLatin1Char('"');
    }
    return QStringLiteral("..\"") + fileName.right(14) + QLatin1Char('"');
}

void TessalyWindow::setScenePresent(bool present)
{
    saveAsAction->setEnabled(present);
    closeAction->setEnabled(present);
    scenePresent = present;
}

void TessalyWindow::setModified(bool on)
{
    saveAction->setEnabled(on);
    modified = on;
}

QWidget* TessalyWindow::getVisibleRendererWidget() const
{
    return widgetStack->currentWidget();
}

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
    const ToolInterface* tool = ToolManager::getInstance()->getCurrentTool();
    if (tool != nullptr && tool->getToolCursor() != nullptr)
    {
        widget->setCursor(*tool->getToolCursor());
    }
}

void TessalyWindow::handleToolChanged(const ToolInterface* tool)
{
    if (tool == nullptr)
    {
        return;
    }
    QWidget* widget = getVisibleRendererWidget();
    if (widget != nullptr && tool->getToolCursor() != nullptr)
    {
        widget->setCursor(*tool->getToolCursor());
    }
    QWidget* settings = tool->getToolConfigurationWidget();
    ToolSettingsWindow::getInstance()->showToolWidget(
        settings != nullptr ? settings : noToolConfigurationWidget.get());
}

void TessalyWindow::handleToolSettings()
{
    ToolSettingsWindow* settings = ToolSettingsWindow::getInstance();
    settings->show();
    settings->raise();
}

void TessalyWindow::handleMainRendererChanged()
{
    ToolManager::getInstance()->checkToolAvailability();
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

void TessalyWindow::handlePreviewRendererChanged()
{
    ToolManager::getInstance()->checkToolAvailability();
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
    previewRendererAction->setChecked(on);
}

void TessalyWindow::handleObjectModified()
{
    setModified(true);
}

void TessalyWindow::handleObjectMoved()
{
    setModified(true);
}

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
    Object* active = Scene::getInstance()->getActiveObject();
    if (active != nullptr)
    {
        Scene::getInstance()->removeObject(active, true);
    }
}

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

QString TessalyWindow::openFilterList() const
{
    QString filters;
    const QList<FileFormatPluginInterface*>* plugins =
        FileFormatPluginManager::getInstance()->getFileFormatPlugins();
    for (FileFormatPluginInterface* plugin : *plugins)
    {
        filters += plugin->getFileFilter() + QStringLiteral(";;");
    }
    qDeleteAll(*plugins);
    delete plugins;
    return filters;
}

bool TessalyWindow::chooseFile(const QString& objectName, const QString& filters)
{
    QFileDialog dialog(this, QString(), currentFileName, filters);
    dialog.setObjectName(objectName);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool saving = objectName == QLatin1String("Save");
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The overwrite question is asked after the suffix was completed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!currentFileFilter.isEmpty())
    {
        dialog.selectNameFilter(currentFileFilter);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    {
        return false;
    }
    currentFileName = dialog.selectedFiles().first();
    currentFileFilter = dialog.selectedNameFilter();
    return true;
}

int TessalyWindow::askAboutChanges(const QString& saveText, const QString& goOnText)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Model modified!"),
                    QStringLiteral("The document has been changed since the last save."),
                    QMessageBox::NoButton, this);
    QPushButton* first = box.addButton(saveText, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* third = box.addButton(goOnText, QMessageBox::DestructiveRole);
    box.setDefaultButton(first);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == first)
        return 0;
    if (box.clickedButton() == third)
        return 2;
    return 1;
}

void TessalyWindow::load()
{
    if (modified)
    {
        const int answer = askAboutChanges(QStringLiteral("Save Old Scene First"),
                                           QStringLiteral("Open New Scene Anyway"));
        if (answer == 1)
        {
            return;
        }
        if (answer == 0)
        {
            save();
        }
    }
    if (!chooseFile(QStringLiteral("Open"),
                    allSupportedFilesFilter + QStringLiteral(";;") + openFilterList()))
    {
        statusBar()->showMessage(QStringLiteral("Loading aborted"), messageTimeout);
        return;
    }
    load(currentFileName);
}

void TessalyWindow::add()
{
    if (!chooseFile(QStringLiteral("Open"),
                    allSupportedFilesFilter + QStringLiteral(";;") + openFilterList()))
    {
        statusBar()->showMessage(QStringLiteral("Loading aborted"), messageTimeout);
        return;
    }
    add(currentFileName);
}

void TessalyWindow::load(const QString fileName)
{
    readScene(fileName, false);
}

void TessalyWindow::add(const QString fileName)
{
    readScene(fileName, true);
}

void TessalyWindow::readScene(const QString& fileName, bool adding)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray display = getDisplayName(fileName).toLatin1();
    FileFormatPluginManager* manager = FileFormatPluginManager::getInstance();
    FileFormatPluginInterface* plugin = nullptr;
    QString message;
    bool opened = true;
    if (currentFileFilter != allSupportedFilesFilter)
    {
        plugin = manager->getFileFormatPlugin(currentFileFilter);
    }
    else
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
        {
            opened = false;
            message = QString::asprintf("Could not open the file %s", display.constData());
        }
        else
        {
            // A file shorter than the header is seen with zeros behind its end.
            char header[64] = {};
            file.read(header, sizeof(header));
            file.close();
            plugin = manager->probe(header);
        }
    }
    if (opened)
    {
        if (plugin != nullptr)
        {
            // Large scenes take a while; the reader shows its progress beside this line.
            StatusBar::getInstance()->showMessage(
                QString::asprintf(adding ? "Adding Scene %s..." : "Loading Scene %s...",
                                  display.constData()),
                -1);
        }
        if (plugin == nullptr)
        {
            message = QString::asprintf("Format in %s not supported.", display.constData());
        }
        else if (plugin->readFromFile(fileName, adding))
        {
            setWindowTitle(fileName);
            if (!adding)
            {
                // The file last opened, also when it came from the command line.
                currentFileName = fileName;
            }
            message = QString::asprintf(adding ? "Added Scene %s" : "Loaded Scene %s",
                                        display.constData());
            setScenePresent(true);
            if (!adding)
            {
                // The reader restores the file's camera quietly; announce it, so that the
                // renderers and the viewing transformation show the scene as it was saved.
                Scene* scene = Scene::getInstance();
                scene->setCameraPosition(scene->getCameraPosition(), true);
            }
            else
            {
                RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
                if (renderer != nullptr)
                {
                    float matrix[16];
                    Scene::getInstance()->getTransformationMatrix(matrix);
                    renderer->setSceneView(matrix);
                }
            }
            setModified(false);
        }
        else if (adding)
        {
            // The reader left the scene as it was; so does the window, keeping the user's work.
            message = QString::asprintf("Adding of Scene %s failed! Corrupt file format?",
                                        display.constData());
        }
        else
        {
            message = QString::asprintf("Loading of Scene %s failed! Corrupt file format?",
                                        display.constData());
            setWindowTitle(QStringLiteral("Tessaly"));
            setScenePresent(false);
            Scene::getInstance()->reset(true, true);
            setModified(false);
        }
    }
    statusBar()->showMessage(message, messageTimeout);
    QApplication::restoreOverrideCursor();
}

void TessalyWindow::save()
{
    FileFormatPluginInterface* plugin =
        currentFileName.isEmpty()
            ? nullptr
            : FileFormatPluginManager::getInstance()->getFileFormatPlugin(currentFileFilter);
    if (plugin == nullptr)
    {
        // No name yet, or opened by probing: ask for a name and a format.
        saveAs();
        return;
    }
    plugin->customize(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray display = getDisplayName(currentFileName).toLatin1();
    if (plugin->writeToFile(currentFileName, false))
    {
        setWindowTitle(currentFileName);
        setModified(false);
        statusBar()->showMessage(QString::asprintf("File %s saved", display.constData()),
                                 messageTimeout);
    }
    else
    {
        statusBar()->showMessage(QString::asprintf("Could not write to %s", display.constData()),
                                 messageTimeout);
    }
    QApplication::restoreOverrideCursor();
}

void TessalyWindow::saveAs()
{
    const QString previousName = currentFileName;
    const QString previousFilter = currentFileFilter;
    if (!chooseFile(QStringLiteral("Save"), openFilterList()))
    {
        statusBar()->showMessage(QStringLiteral("Saving aborted"), messageTimeout);
        return;
    }
    FileFormatPluginInterface* plugin =
        FileFormatPluginManager::getInstance()->getFileFormatPlugin(currentFileFilter);
    if (plugin == nullptr)
    {
        currentFileName = previousName;
        currentFileFilter = previousFilter;
        statusBar()->showMessage(QStringLiteral("Saving aborted"), messageTimeout);
        return;
    }
    currentFileName = FileTools::autoCompleteSuffix(currentFileName, plugin->getFileSuffix());
    if (QFile::exists(currentFileName))
    {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("File already exists"),
                        QStringLiteral("The file %1 already exists.\nDo you want to overwrite it?")
                            .arg(currentFileName),
                        QMessageBox::NoButton, this);
        QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        if (box.clickedButton() != yes)
        {
            statusBar()->showMessage(QStringLiteral("Saving aborted"), messageTimeout);
            return;
        }
    }
    save();
}

void TessalyWindow::close()
{
    if (modified)
    {
        const int answer =
            askAboutChanges(QStringLiteral("Save Now and Close"), QStringLiteral("Close Anyway"));
        if (answer == 1)
        {
            return;
        }
        if (answer == 0)
        {
            save();
        }
    }
    Scene::getInstance()->reset(true, true);
    setScenePresent(false);
    setModified(false);
}

void TessalyWindow::closeEvent(QCloseEvent* event)
{
    if (modified)
    {
        const int answer =
            askAboutChanges(QStringLiteral("Save Now"), QStringLiteral("Leave Anyway"));
        if (answer == 1)
        {
            event->ignore();
            return;
        }
        if (answer == 0)
        {
            save();
        }
    }
    event->accept();
}

void TessalyWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
    {
        event->acceptProposedAction();
    }
}

void TessalyWindow::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls())
    {
        if (url.isLocalFile())
        {
            event->acceptProposedAction();
            currentFileFilter = allSupportedFilesFilter;
            add(url.toLocalFile());
            return;
        }
    }
}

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

TessalyWindow::CameraKey TessalyWindow::handleCameraKey(QKeyEvent* event)
{
    Scene* scene = Scene::getInstance();
    const int key = event->key();
    if (key == Qt::Key_Home)
    {
        scene->setCameraPosition(Configuration::getInstance()->getHomePosition(), true);
        return CameraKey::Moved;
    }
    if (key == Qt::Key_Plus || key == Qt::Key_Minus)
    {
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
        RendererInterface* current = manager->isPreviewRendererEnabled()
                                         ? manager->getPreviewRenderer()
                                         : manager->getMainRenderer();
        if (current != nullptr)
        {
            current->renderFrame(10, true);
        }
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
        scene->translate(step.x, step.y, step.z, true);
        return CameraKey::Moved;
    case CameraMove::None:
        break;
    }
    return CameraKey::Unknown;
}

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
        ToolManager::getInstance()->handleKeyPressEvent(event);
        break;
    }
}

void TessalyWindow::keyReleaseEvent(QKeyEvent* event)
{
    ToolManager::getInstance()->handleKeyReleaseEvent(event);
}
