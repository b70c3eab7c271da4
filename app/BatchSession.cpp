/*
 * Sets up the program's core for one batch command and takes it down again. The constructor points
 * the configuration at the plug-in folders, loadFormats() and loadRenderers() fill the managers
 * from them, and read() then probes a file, hands it to the matching format and lets that fill the
 * shared Scene. loadFormats() has to succeed before read(), which finds its format through the
 * same manager. Failures are printed here, so callers only turn a false into an exit status.
 */
#include "BatchSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "BatchLog.h"
#include "BatchOutput.h"
#include "BatchProgress.h"
#include "FileTools.h"
#include "StatusBar.h"
#include "model/EditHistory.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/Transformer.h"
#include "services/WorkerPool.h"

namespace
{

// A format's report may name the file again, as it does for the window's status bar.
QString withoutFileName(const QString& report)
{
    // "Cannot read scan.ply: bad header" becomes "bad header", since cannotRead() puts the file
    // name in front itself. A report of another shape is kept whole.
    const qsizetype colon = report.indexOf(QStringLiteral(": "));
    return report.startsWith(QStringLiteral("Cannot read ")) && colon > 0 ? report.mid(colon + 2)
                                                                          : report;
}

} // namespace

BatchSession::BatchSession()
{
    clock.start();
    // Before any manager exists, so that each reads its folder once.
    Configuration* configuration = Configuration::getInstance();
    configuration->setRendererPluginDirectory(getProgramFolder(QStringLiteral("Renderers")));
    configuration->setFileFormatPluginDirectory(
        getProgramFolder(QStringLiteral("FileFormatPlugins")));
    progress = std::make_unique<BatchProgress>();
}

BatchSession::~BatchSession()
{
    // The progress listener goes while the status bar it is connected to still exists.
    progress.reset();
    QElapsedTimer end;
    end.start();
    // As the window's end: the plug-in objects go before their libraries, the settings after
    // the managers that follow them, the scene last.
    RendererManager::destroyInstance();
    FileFormatPluginManager::destroyInstance();
    Configuration::destroyInstance();
    EditHistory::destroyInstance();
    Scene::destroyInstance();
    Transformer::destroySceneTransformer();
    WorkerPool::destroyInstance();
    StatusBar::destroyInstance();
    qCDebug(lcBatch, "BatchSession: taken down in %lld ms, %lld ms in all",
            static_cast<long long>(end.elapsed()), static_cast<long long>(clock.elapsed()));
}

// Times count from the constructor, not from the last step: lines at 40 ms and 900 ms mean that
// the second step took 860 ms.
void BatchSession::logStep(const char* step)
{
    qCDebug(lcBatch, "BatchSession: %s after %lld ms", step,
            static_cast<long long>(clock.elapsed()));
}

bool BatchSession::checkTarget(const QString& fileName)
{
    const QFileInfo info(fileName);
    // A bare name such as view.png resolves to the working directory here, so it is checked like a
    // full path.
    const QFileInfo folder(info.absolutePath());
    QString reason;
    if (info.isDir())
    {
        reason = QStringLiteral("it is a folder");
    }
    else if (!folder.isDir())
    {
        // The folder has to be writable even when the target exists, because BatchRender's
        // QSaveFile makes its temporary file beside the picture.
        reason = QStringLiteral("the folder %1 does not exist").arg(folder.filePath());
    }
    else if (!folder.isWritable())
    {
        reason = QStringLiteral("no permission to write in %1").arg(folder.filePath());
    }
    if (reason.isEmpty())
    {
        return true;
    }
    BatchOutput::printError(QStringLiteral("cannot write %1: %2").arg(fileName, reason));
    return false;
}

QString BatchSession::getFormatName(const QString& filter)
{
    // A filter without a pattern part is returned whole.
    const qsizetype patterns = filter.indexOf(QStringLiteral(" ("));
    return patterns > 0 ? filter.left(patterns) : filter;
}

QString BatchSession::getProgramFolder(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

bool BatchSession::loadFormats()
{
    const QString folder = Configuration::getInstance()->getFileFormatPluginDirectory();
    if (!FileFormatPluginManager::getInstance()->initialize(folder))
    {
        BatchOutput::printError(QStringLiteral("no file format plug-in found in %1").arg(folder));
        return false;
    }
    logStep("formats loaded");
    return true;
}

bool BatchSession::loadRenderers()
{
    const QString folder = Configuration::getInstance()->getRendererPluginDirectory();
    if (!RendererManager::getInstance()->initialize(folder, nullptr))
    {
        BatchOutput::printError(QStringLiteral("no renderer plug-in found in %1").arg(folder));
        return false;
    }
    logStep("renderers loaded");
    return true;
}

// Keeps the reason for getLastError() and always returns false, so that read() can report and
// leave in one statement.
bool BatchSession::cannotRead(const QString& fileName, const QString& reason)
{
    lastError = reason;
    BatchOutput::printError(QStringLiteral("cannot read %1: %2").arg(fileName, reason));
    return false;
}

bool BatchSession::read(const QString& fileName, int samples, ReadFile* file)
{
    // Comes before the checks, so that even a missing file leaves an empty scene and not the one
    // read before.
    Scene::getInstance()->reset(false, false);
    lastError.clear();
    const QFileInfo info(fileName);
    if (!info.exists())
    {
        return cannotRead(fileName, QStringLiteral("there is no such file"));
    }
    if (info.isDir())
    {
        return cannotRead(fileName, QStringLiteral("it is a folder"));
    }
    // As the window probes: the file's start, its size and its name.
    QString openError;
    // There are two ways to fail: openError is set when the file could not be opened, while a null
    // format without an error means that no plug-in recognised it.
    FileFormatPluginInterface* format =
        FileFormatPluginManager::getInstance()->probeFile(fileName, &openError);
    if (!openError.isEmpty())
    {
        return cannotRead(fileName, openError);
    }
    if (format == nullptr)
    {
        return cannotRead(fileName, QStringLiteral("no file format plug-in knows its contents"));
    }
    file->format = format->getFileFilter();
    file->storesCamera = format->storesCamera();
    file->holdsSeveralObjects = format->holdsSeveralObjects();
    // With samples at 0 the option is not touched. A format that refuses it is still used, after a
    // warning.
    if (samples > 0 && !format->setOption(QStringLiteral("samples"), samples))
    {
        BatchOutput::printWarning(QStringLiteral("%1 takes no sample count; --samples is ignored")
                                      .arg(getFormatName(file->format)));
    }
    progress->begin(QStringLiteral("Reading %1").arg(FileTools::getFileName(fileName)));
    const bool read = format->readFromFile(fileName, false);
    // BatchProgress shows reports only between begin() and end(). A failed read passes false, so
    // the display stops where it was and does not jump to 100.
    progress->end(read);
    logStep("file read");
    // Fetched for both outcomes: after a failure it gives the reason, after a success it becomes a
    // warning.
    file->report = format->getReadReport();
    if (!read)
    {
        // The format may have added objects before it failed; this drops them, so that a failed
        // read leaves nothing half loaded.
        Scene::getInstance()->reset(false, false);
        return cannotRead(fileName, file->report.isEmpty()
                                        ? QStringLiteral("it is damaged or not a whole %1 file")
                                              .arg(getFormatName(file->format))
                                        : withoutFileName(file->report));
    }
    if (!file->report.isEmpty())
    {
        BatchOutput::printWarning(QStringLiteral("%1: %2").arg(fileName, file->report));
    }
    return true;
}
