/*
 * Converts one file into another by way of the scene singleton: the output suffix picks a format,
 * the session reads the input into the scene, and the format's plug-in writes that scene out. The
 * checks that need no input come first, so an unknown suffix ends the run with 2 before anything
 * is read. A plug-in gives its reason for a failed write only as a status bar message, so the
 * messages sent during the write are caught and the last one becomes the error line.
 */
#include "BatchConvert.h"

#include <QStringList>

#include "BatchCommandLine.h"
#include "BatchOutput.h"
#include "BatchProgress.h"
#include "BatchSession.h"
#include "FileTools.h"
#include "StatusBar.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "services/ViewFraming.h"

namespace BatchConvert
{

namespace
{

// Holds copies of what findWriter() learns, because the plug-in objects it asks are deleted before
// it returns. The filter is what run() later hands to the manager to get the format itself.
struct Writer
{
    QString filter;
    bool holdsSeveralObjects = false;
};

// The first format in the manager's order that writes files of the suffix; the suffixes of all
// formats in that order otherwise.
bool findWriter(const QString& suffix, Writer* writer, QStringList* suffixes)
{
    const QList<FileFormatPluginInterface*>* formats =
        FileFormatPluginManager::getInstance()->getFileFormatPlugins();
    bool found = false;
    for (FileFormatPluginInterface* format : *formats)
    {
        *suffixes << QStringLiteral(".") + format->getFileSuffix();
        // The case is ignored, so an output ending in .PLY finds a format whose suffix is "ply".
        // An empty suffix matches nothing. The loop goes on after a match, with found keeping the
        // first one.
        if (!found && !suffix.isEmpty() &&
            format->getFileSuffix().compare(suffix, Qt::CaseInsensitive) == 0)
        {
            writer->filter = format->getFileFilter();
            writer->holdsSeveralObjects = format->holdsSeveralObjects();
            found = true;
        }
    }
    // The list and the plug-ins in it are owned here, so no pointer to them may leave this
    // function.
    qDeleteAll(*formats);
    delete formats;
    return found;
}

bool cannotWrite(const QString& fileName, const QString& reason)
{
    // Both values go into a single arg() call, so a "%2" inside a file name is not taken for a
    // placeholder.
    BatchOutput::printError(QStringLiteral("cannot write %1: %2").arg(fileName, reason));
    return false;
}

// The reason a format gave in the status bar, without the file name it repeats.
QString writeFailure(const QString& fileName, const QString& message)
{
    const QString prefix = QStringLiteral("Cannot write %1").arg(fileName);
    if (message.startsWith(prefix + QStringLiteral(": ")))
    {
        // The 2 skips the ": " after the prefix: "Cannot write a.ply: disk full" becomes "disk
        // full", and cannotWrite() puts the file name back.
        return message.mid(prefix.size() + 2);
    }
    if (!message.isEmpty() && message != prefix)
    {
        // A message equal to the bare prefix gives no reason and falls through to the general text
        // below.
        return message;
    }
    return QStringLiteral("the format could not write it (is the disk full?)");
}

QString describeObjects(int objects, unsigned int surfels)
{
    return QStringLiteral("%1 object%2, %3 surfel%4")
        .arg(objects)
        .arg(objects == 1 ? "" : "s")
        .arg(surfels)
        .arg(surfels == 1 ? "" : "s");
}

} // namespace

int run(BatchSession& session, const BatchRequest& request)
{
    // The indexes are not checked here; the request must hold at least two files.
    const QString& in = request.files[0];
    const QString& out = request.files[1];
    Writer writer;
    QStringList suffixes;
    const QString suffix = FileTools::getSuffix(FileTools::getFileName(out));
    if (!findWriter(suffix, &writer, &suffixes))
    {
        cannotWrite(
            out, (suffix.isEmpty() ? QStringLiteral("its name has no suffix to choose a format by")
                                   : QStringLiteral("no format writes .%1 files").arg(suffix)) +
                     QStringLiteral("; the formats write ") + suffixes.join(QStringLiteral(", ")));
        return 2;
    }
    if (!BatchSession::checkTarget(out))
    {
        return 1;
    }
    BatchSession::ReadFile file;
    if (!session.read(in, request.samples, &file))
    {
        // Nothing is printed here, as the session has already reported why the read failed.
        return 1;
    }
    Scene* scene = Scene::getInstance();
    const int objects = static_cast<int>(scene->getNofObjects());
    // The number of objects is known only after the read, yet this still comes before the output
    // is written.
    if (objects > 1 && !writer.holdsSeveralObjects && !request.activeOnly)
    {
        const Object* active = scene->getActiveObject();
        cannotWrite(out, QStringLiteral("a .%1 file holds one object and %2 holds %3; give "
                                        "--active-only to write the active object \"%4\"")
                             .arg(suffix, in)
                             .arg(objects)
                             .arg(active != nullptr ? active->getName() : QString()));
        return 1;
    }
    if (!file.storesCamera)
    {
        // As the editor opens such a file: a scene written from it shows its objects.
        ViewFraming::frameVisibleObjects(false);
    }

    // A format of one object writes the active one anyway.
    const bool activeOnly = request.activeOnly || !writer.holdsSeveralObjects;
    FileFormatPluginInterface* format =
        FileFormatPluginManager::getInstance()->getFileFormatPlugin(writer.filter);
    QString message;
    // The lambda refers to the local message and the connection has no receiver to end it, so it
    // must be cut before this function returns. A later message replaces an earlier one.
    const QMetaObject::Connection messages =
        QObject::connect(StatusBar::getInstance(), &StatusBar::messageShown,
                         [&message](const QString& text, int) { message = text; });
    session.getProgress().begin(QStringLiteral("Writing %1").arg(FileTools::getFileName(out)));
    // A missing plug-in counts as a failed write, so the progress still ends and the general
    // reason is printed.
    const bool written = format != nullptr && format->writeToFile(out, activeOnly);
    session.getProgress().end(written);
    session.logStep("file written");
    QObject::disconnect(messages);
    if (!written)
    {
        cannotWrite(out, writeFailure(out, message));
        return 1;
    }
    const Object* active = scene->getActiveObject();
    // With activeOnly the counts are those of the active object, otherwise those of the whole
    // scene, so that the line tells what went into the file.
    BatchOutput::printResult(
        QStringLiteral("Wrote %1 (%2): %3\n")
            .arg(out, writer.filter,
                 activeOnly
                     ? describeObjects(
                           active != nullptr ? 1 : 0,
                           active != nullptr ? active->getSurfelCollection()->getNofSurfels() : 0)
                     : describeObjects(objects, scene->getNofSurfels())));
    return 0;
}

} // namespace BatchConvert
