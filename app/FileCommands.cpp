#include "FileCommands.h"

#include "BackgroundRead.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>

#include "FileTools.h"
#include "Question.h"
#include "StatusBar.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/ViewFraming.h"

const QString FileCommands::allSupportedFilesFilter = QStringLiteral("All supported files (*.*)");

namespace
{

const int messageTimeout = 2000;
// A failure says why, and stays long enough to be read.
const int failureMessageTimeout = 8000;

// The formats' filters in the manager's order.
QStringList formatFilters()
{
    QStringList filters;
    const QList<FileFormatPluginInterface*>* plugins =
        FileFormatPluginManager::getInstance()->getFileFormatPlugins();
    for (FileFormatPluginInterface* plugin : *plugins)
    {
        filters << plugin->getFileFilter();
    }
    qDeleteAll(*plugins);
    delete plugins;
    return filters;
}

// The filter of the format whose suffix the file name ends in; empty when there is none.
QString filterOfSuffix(const QString& fileName)
{
    const QString suffix = FileTools::getSuffix(FileTools::getFileName(fileName));
    QString filter;
    if (suffix.isEmpty())
    {
        return filter;
    }
    const QList<FileFormatPluginInterface*>* plugins =
        FileFormatPluginManager::getInstance()->getFileFormatPlugins();
    for (FileFormatPluginInterface* plugin : *plugins)
    {
        if (filter.isEmpty() && plugin->getFileSuffix().compare(suffix, Qt::CaseInsensitive) == 0)
        {
            filter = plugin->getFileFilter();
        }
    }
    qDeleteAll(*plugins);
    delete plugins;
    return filter;
}

QString saveFilterOf(const QString& fileName, const QString& openedWith)
{
    const QString written = filterOfSuffix(fileName);
    if (!written.isEmpty() ||
        (!openedWith.isEmpty() && openedWith != FileCommands::allSupportedFilesFilter))
    {
        return written.isEmpty() ? openedWith : written;
    }
    const QString suffix = FileTools::getSuffix(FileTools::getFileName(fileName));
    for (const QString& filter : formatFilters())
    {
        if (!suffix.isEmpty() && FileFormatPluginManager::getFilterSuffixes(filter).contains(
                                     suffix, Qt::CaseInsensitive))
        {
            return filter;
        }
    }
    return QString();
}

// Dialog filter lists: entries joined by ";;", with no empty entry at the end.
QString openFilterList()
{
    return (QStringList{FileCommands::allSupportedFilesFilter} + formatFilters())
        .join(QStringLiteral(";;"));
}

QString saveFilterList()
{
    return formatFilters().join(QStringLiteral(";;"));
}

} // namespace

FileCommands::FileCommands(QMainWindow* window)
    : QObject(window), window(window), backgroundRead(new BackgroundRead(window)),
      dialogPath(Configuration::getInstance()->getDataDirectory())
{
    // The edit history alone knows whether the scene differs from its file: every change goes
    // through it, and undoing back to the saved state makes the scene unchanged again.
    connect(EditHistory::getInstance()->getUndoStack(), &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit modifiedChanged(!clean); });
    connect(this, &FileCommands::modifiedChanged, window, &QWidget::setWindowModified);
    showFileInTitle();
}

void FileCommands::showFileInTitle()
{
    const QString name = QFileInfo(currentFileName).fileName();
    window->setWindowTitle(name.isEmpty() ? QStringLiteral("Tessaly[*]")
                                          : QStringLiteral("Tessaly — %1[*]").arg(name));
    window->setWindowFilePath(currentFileName);
    window->setWindowModified(isModified());
}

bool FileCommands::isReading() const
{
    return backgroundRead->isRunning();
}

bool FileCommands::refuseWhileReading()
{
    if (!isReading())
    {
        return false;
    }
    window->statusBar()->showMessage(
        QStringLiteral("A file is being read: wait for it, or cancel it first"), messageTimeout);
    return true;
}

bool FileCommands::closeWindowAfterRead()
{
    if (!isReading())
    {
        return false;
    }
    closeAfterRead = true;
    backgroundRead->cancel();
    return true;
}

bool FileCommands::isModified() const
{
    return !EditHistory::getInstance()->getUndoStack()->isClean();
}

QString FileCommands::getDisplayName(const QString& fileName)
{
    if (fileName.length() <= 16)
    {
        return QLatin1Char('"') + fileName + QLatin1Char('"');
    }
    return QStringLiteral("..\"") + fileName.right(14) + QLatin1Char('"');
}

void FileCommands::setModified(bool on)
{
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    if (on)
    {
        // No state of the history is the file's any more.
        stack->resetClean();
    }
    else
    {
        stack->setClean();
    }
    // Also when the state stays as it was, so that the window's actions start right.
    emit modifiedChanged(on);
}

void FileCommands::setScenePresent(bool present)
{
    scenePresent = present;
    emit scenePresentChanged(present);
}

void FileCommands::showMessage(const QString& message)
{
    window->statusBar()->showMessage(message, messageTimeout);
}

FileCommands::Answer FileCommands::askAboutChanges(const QString& saveText, const QString& goOnText)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Model modified!"),
                    QStringLiteral("The document has been changed since the last save."),
                    QMessageBox::NoButton, window);
    QPushButton* first = box.addButton(saveText, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* third = box.addButton(goOnText, QMessageBox::DestructiveRole);
    box.setDefaultButton(first);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == first)
        return Answer::Save;
    if (box.clickedButton() == third)
        return Answer::GoOn;
    return Answer::Cancel;
}

bool FileCommands::mayDropChanges(const QString& saveText, const QString& goOnText)
{
    if (!isModified())
    {
        return true;
    }
    switch (askAboutChanges(saveText, goOnText))
    {
    case Answer::Save:
        // A cancelled or failed save keeps the scene and its changes.
        return save();
    case Answer::GoOn:
        return true;
    case Answer::Cancel:
        break;
    }
    return false;
}

bool FileCommands::chooseFile(const QString& objectName, const QString& filters, QString* fileName,
                              QString* filter)
{
    QFileDialog dialog(window, QString(), dialogPath, filters);
    dialog.setObjectName(objectName);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool saving = objectName == QLatin1String("Save");
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The overwrite question is asked after the suffix was completed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Saving starts with the format of the scene's file: the one that writes its suffix, else the
    // filter it was opened with, else one that names its suffix.
    const QString start =
        saving ? saveFilterOf(currentFileName, currentFileFilter) : currentFileFilter;
    if (!start.isEmpty())
    {
        dialog.selectNameFilter(start);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    {
        return false;
    }
    *fileName = dialog.selectedFiles().first();
    *filter = dialog.selectedNameFilter();
    dialogPath = *fileName;
    return true;
}

bool FileCommands::askReadOptions(const QString& fileName, const QString& filter)
{
    FileFormatPluginManager* manager = FileFormatPluginManager::getInstance();
    FileFormatPluginInterface* plugin = filter == allSupportedFilesFilter
                                            ? manager->probeFile(fileName)
                                            : manager->getFileFormatPlugin(filter);
    // A file no format takes is refused by the read, with its reason.
    return plugin == nullptr || plugin->askReadOptions(window, fileName);
}

void FileCommands::load()
{
    if (refuseWhileReading() || !mayDropChanges(QStringLiteral("Save Old Scene First"),
                                                QStringLiteral("Open New Scene Anyway")))
    {
        return;
    }
    QString fileName;
    QString filter;
    if (!chooseFile(QStringLiteral("Open"), openFilterList(), &fileName, &filter) ||
        !askReadOptions(fileName, filter))
    {
        showMessage(QStringLiteral("Loading aborted"));
        return;
    }
    // The filter becomes the scene's once the file was read.
    readScene(fileName, filter, false);
}

void FileCommands::add()
{
    if (refuseWhileReading())
    {
        return;
    }
    QString fileName;
    QString filter;
    if (!chooseFile(QStringLiteral("Open"), openFilterList(), &fileName, &filter) ||
        !askReadOptions(fileName, filter))
    {
        showMessage(QStringLiteral("Loading aborted"));
        return;
    }
    readScene(fileName, filter, true);
}

void FileCommands::load(const QString& fileName)
{
    readScene(fileName, currentFileFilter, false);
}

void FileCommands::add(const QString& fileName)
{
    readScene(fileName, currentFileFilter, true);
}

void FileCommands::addProbed(const QString& fileName)
{
    readScene(fileName, allSupportedFilesFilter, true);
}

void FileCommands::openProbed(const QString& fileName)
{
    if (refuseWhileReading() || !mayDropChanges(QStringLiteral("Save Old Scene First"),
                                                QStringLiteral("Open New Scene Anyway")))
    {
        return;
    }
    readScene(fileName, allSupportedFilesFilter, false);
}

std::unique_ptr<FileFormatPluginInterface> FileCommands::choosePlugin(const QString& fileName,
                                                                      const QString& filter,
                                                                      QString* message,
                                                                      QString* reason)
{
    const QByteArray display = getDisplayName(fileName).toLatin1();
    FileFormatPluginManager* manager = FileFormatPluginManager::getInstance();
    QString chosen = filter;
    if (filter == allSupportedFilesFilter)
    {
        QString openError;
        FileFormatPluginInterface* probed = manager->probeFile(fileName, &openError);
        if (!openError.isEmpty())
        {
            *message = QString::asprintf("Could not open the file %s", display.constData());
            *reason = QStringLiteral("The file cannot be opened: %1").arg(openError);
            return nullptr;
        }
        chosen = probed != nullptr ? probed->getFileFilter() : QString();
    }
    // An object of our own: the manager's may be replaced while the file is read.
    std::unique_ptr<FileFormatPluginInterface> plugin =
        chosen.isEmpty() ? nullptr : manager->createFileFormatPlugin(chosen);
    if (plugin == nullptr)
    {
        *message = QString::asprintf("Format in %s not supported.", display.constData());
        *reason = filter == allSupportedFilesFilter
                      ? QStringLiteral("No file format knows its contents.")
                      : QStringLiteral("The format %1 is not installed.").arg(filter);
    }
    return plugin;
}

void FileCommands::reportReadFailure(const QString& fileName, bool adding, const QString& message,
                                     const QString& reason)
{
    window->statusBar()->showMessage(message, failureMessageTimeout);
    QMessageBox::warning(
        window, adding ? QStringLiteral("Adding failed") : QStringLiteral("Loading failed"),
        (adding ? QStringLiteral("Adding of Scene %1 failed!\n%2")
                : QStringLiteral("Loading of Scene %1 failed!\n%2"))
            .arg(fileName, reason));
}

void FileCommands::readScene(const QString& fileName, const QString& filter, bool adding)
{
    if (refuseWhileReading())
    {
        return;
    }
    const QByteArray display = getDisplayName(fileName).toLatin1();
    QString message;
    QString reason;
    const std::unique_ptr<FileFormatPluginInterface> plugin =
        choosePlugin(fileName, filter, &message, &reason);
    if (plugin == nullptr)
    {
        reportReadFailure(fileName, adding, message, reason);
        return;
    }
    // The reader shows its progress beside this line.
    StatusBar::getInstance()->showMessage(
        QString::asprintf(adding ? "Adding Scene %s..." : "Loading Scene %s...",
                          display.constData()),
        -1);
    std::unique_ptr<FileReadResult> result = backgroundRead->run(plugin.get(), fileName);
    if (backgroundRead->wasCancelled() || result == nullptr)
    {
        // The scene is as it was, whatever the reader got to.
        StatusBar::getInstance()->resetProgress();
        if (backgroundRead->wasCancelled())
        {
            showMessage(QString::asprintf(adding ? "Adding of Scene %s cancelled"
                                                 : "Loading of Scene %s cancelled",
                                          display.constData()));
        }
        else
        {
            const QString report = plugin->getReadReport();
            reportReadFailure(
                fileName, adding,
                QString::asprintf(adding ? "Adding of Scene %s failed!"
                                         : "Loading of Scene %s failed!",
                                  display.constData()) +
                    QLatin1Char(' ') +
                    (report.isEmpty() ? QStringLiteral("Corrupt file format?") : report),
                report.isEmpty() ? QStringLiteral("The file is damaged or not a file of the chosen "
                                                  "format.")
                                 : report);
        }
        if (closeAfterRead)
        {
            closeAfterRead = false;
            // Once this command has returned; the window asks about changes as ever.
            QTimer::singleShot(0, window, [window = window] { window->close(); });
        }
        return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    Scene* scene = Scene::getInstance();
    const bool wasEmpty = scene->getNofObjects() == 0;
    plugin->applyRead(std::move(result), adding);
    message = QString::asprintf(adding ? "Added Scene %s" : "Loaded Scene %s", display.constData());
    const QString report = plugin->getReadReport();
    if (!report.isEmpty())
    {
        message += QStringLiteral("; ") + report;
    }
    if (!adding)
    {
        // The file last opened, also when it came from the command line.
        currentFileName = fileName;
        currentFileFilter = filter;
        dialogPath = fileName;
    }
    setScenePresent(true);
    if (!plugin->storesCamera() && (!adding || wasEmpty))
    {
        // A scan in its own coordinates would be tiny or out of sight from the home position.
        ViewFraming::frameVisibleObjects(true);
    }
    else if (!adding)
    {
        // The reader restores the file's camera quietly; announce it, so that the renderers and
        // the viewing transformation show the scene as it was saved.
        ViewFraming::fitClipPlanes();
        scene->setCameraPosition(scene->getCameraPosition(), true);
    }
    else
    {
        ViewFraming::fitClipPlanes();
        RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
        if (renderer != nullptr)
        {
            float matrix[16];
            scene->getTransformationMatrix(matrix);
            renderer->setSceneView(matrix);
        }
    }
    // The combined scene of an add is saved nowhere yet, and neither is any state that undoing
    // leads back to.
    setModified(adding);
    // The title names the file that Save writes; an added file is not it.
    showFileInTitle();
    emit fileUsed(fileName);
    showMessage(message);
    QApplication::restoreOverrideCursor();
}

bool FileCommands::mayDropOtherObjects(FileFormatPluginInterface* plugin)
{
    const int others = static_cast<int>(Scene::getInstance()->getNofObjects()) - 1;
    if (others < 1 || plugin->holdsSeveralObjects())
    {
        return true;
    }
    const Object* active = Scene::getInstance()->getActiveObject();
    return askQuestion(
        window, QStringLiteral("Only one object is saved"),
        QStringLiteral("A %1 file holds one object: only the active object \"%2\" "
                       "will be written, %3 other object%4 will not be saved.\n"
                       "Save the active object only?")
            .arg(plugin->getFileFilter(), active != nullptr ? active->getName() : QString())
            .arg(others)
            .arg(others == 1 ? QString() : QStringLiteral("s")),
        QStringLiteral("Save Active Object"), QStringLiteral("Cancel"), false);
}

bool FileCommands::save()
{
    if (refuseWhileReading())
    {
        return false;
    }
    FileFormatPluginInterface* plugin =
        currentFileName.isEmpty()
            ? nullptr
            : FileFormatPluginManager::getInstance()->getFileFormatPlugin(currentFileFilter);
    if (plugin == nullptr)
    {
        // No name yet, or opened by probing: ask for a name and a format.
        return saveAs();
    }
    if (!mayDropOtherObjects(plugin))
    {
        showMessage(QStringLiteral("Saving aborted"));
        return false;
    }
    const bool activeObjectOnly =
        Scene::getInstance()->getNofObjects() > 1 && !plugin->holdsSeveralObjects();
    plugin->customize(window);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray display = getDisplayName(currentFileName).toLatin1();
    // A writer that fails says why in the status bar; that reason is what the user is told.
    QString writerSaid;
    const QMetaObject::Connection listening =
        connect(StatusBar::getInstance(), &StatusBar::messageShown, this,
                [&writerSaid](const QString& text, int) { writerSaid = text; });
    const bool written = plugin->writeToFile(currentFileName, activeObjectOnly);
    disconnect(listening);
    if (written)
    {
        emit fileUsed(currentFileName);
        // The objects that the file could not hold are still unsaved, in every state of the
        // history.
        setModified(activeObjectOnly);
        showFileInTitle();
        showMessage(activeObjectOnly
                        ? QString::asprintf("File %s saved with the active object only",
                                            display.constData())
                        : QString::asprintf("File %s saved", display.constData()));
    }
    else
    {
        window->statusBar()->showMessage(
            writerSaid.isEmpty() ? QString::asprintf("Could not write to %s", display.constData())
                                 : writerSaid,
            failureMessageTimeout);
    }
    QApplication::restoreOverrideCursor();
    return written;
}

bool FileCommands::saveAs()
{
    if (refuseWhileReading())
    {
        return false;
    }
    QString fileName;
    QString filter;
    if (!chooseFile(QStringLiteral("Save"), saveFilterList(), &fileName, &filter))
    {
        showMessage(QStringLiteral("Saving aborted"));
        return false;
    }
    // A name typed with the suffix of another format is written in that format.
    const QString typedFilter = filterOfSuffix(fileName);
    if (!typedFilter.isEmpty())
    {
        filter = typedFilter;
    }
    FileFormatPluginInterface* plugin =
        FileFormatPluginManager::getInstance()->getFileFormatPlugin(filter);
    if (plugin == nullptr)
    {
        showMessage(QStringLiteral("Saving aborted"));
        return false;
    }
    // A suffix that the chosen format lists is the user's choice: the format writes that kind of
    // file or says why it cannot, and the name is never turned into "kit.obj.ply".
    const QString typedSuffix = FileTools::getSuffix(FileTools::getFileName(fileName));
    if (typedSuffix.isEmpty() || !FileFormatPluginManager::getFilterSuffixes(filter).contains(
                                     typedSuffix, Qt::CaseInsensitive))
    {
        fileName = FileTools::autoCompleteSuffix(fileName, plugin->getFileSuffix());
    }
    if (QFile::exists(fileName))
    {
        if (!askQuestion(window, QStringLiteral("File already exists"),
                         QStringLiteral("The file %1 already exists.\nDo you want to overwrite it?")
                             .arg(fileName),
                         QStringLiteral("Yes"), QStringLiteral("No"), true))
        {
            showMessage(QStringLiteral("Saving aborted"));
            return false;
        }
    }
    // The scene's file changes only when the scene was written there.
    const QString previousName = currentFileName;
    const QString previousFilter = currentFileFilter;
    currentFileName = fileName;
    currentFileFilter = filter;
    if (save())
    {
        return true;
    }
    currentFileName = previousName;
    currentFileFilter = previousFilter;
    return false;
}

void FileCommands::close()
{
    if (refuseWhileReading() ||
        !mayDropChanges(QStringLiteral("Save Now and Close"), QStringLiteral("Close Anyway")))
    {
        return;
    }
    Scene::getInstance()->reset(true, true);
    currentFileName.clear();
    ViewFraming::fitClipPlanes();
    setScenePresent(false);
    setModified(false);
    showFileInTitle();
}

bool FileCommands::confirmClose()
{
    return mayDropChanges(QStringLiteral("Save Now"), QStringLiteral("Leave Anyway"));
}
