#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstring>
#include <memory>

#include "FileReadControl.h"
#include "FileReadResult.h"
#include "tessalycore_export.h"

class QWidget;

// A file format: reads files into the scene and writes the scene.
class TESSALYCORE_EXPORT FileFormatPluginInterface
{
public:
    // header: the first 64 bytes of a file.
    virtual bool isReadable(const char* header) = 0;
    // How many bytes of a file's start probing shows the formats.
    static const int probeWindow = 64 * 1024;
    // start: the first probeWindow bytes of the file (all of it when it is shorter), fileSize:
    // its size, fileName: its name, whose suffix may decide between formats that fit the same
    // bytes. A format that needs only the first bytes leaves this to isReadable, which sees a
    // shorter file with zeros behind its end.
    virtual bool isReadableFile(const QByteArray& start, qint64 fileSize, const QString& fileName)
    {
        Q_UNUSED(fileSize);
        Q_UNUSED(fileName);
        char header[64] = {};
        std::memcpy(header, start.constData(),
                    static_cast<std::size_t>(qMin<qsizetype>(start.size(), sizeof(header))));
        return isReadable(header);
    }
    // Reading has two phases, so that a window can read a large file on a worker thread and
    // stay responsive. readFile() reads and checks the whole file into a result of the format's
    // own; it touches neither the scene nor any widget, may run on any thread (one read at a
    // time per format object), shows its progress through the status bar and stops when the
    // control is cancelled. Null when the file cannot be read whole or the read was cancelled;
    // getReadReport() then says why. The result's objects belong to the reading thread (see
    // FileReadResult::moveToThread).
    virtual std::unique_ptr<FileReadResult> readFile(const QString& fileName,
                                                     const FileReadControl& control) = 0;
    // Puts a result of this format's readFile() into the scene, on the scene's thread: add false
    // replaces the scene, add true adds the file's objects to it. False, and nothing changes,
    // for a result of another format.
    virtual bool applyRead(std::unique_ptr<FileReadResult> result, bool add) = 0;
    // Both phases in one call, on the calling thread. A file that cannot be read whole changes
    // nothing in the scene.
    virtual bool readFromFile(QString fileName, bool add)
    {
        const FileReadControl control;
        std::unique_ptr<FileReadResult> result = readFile(fileName, control);
        return result != nullptr && applyRead(std::move(result), add);
    }
    virtual bool writeToFile(QString fileName, bool activeObjectOnly) = 0;
    // The file-dialog filter, also the key the format is registered under.
    virtual QString getFileFilter() = 0;
    // Without the dot.
    virtual QString getFileSuffix() = 0;
    virtual void customize(QWidget* parent) = 0;
    // Before a file the user chose is read: lets the format ask for the options of reading it
    // (a dialog or nothing). False when the user cancelled, and the file is not read.
    virtual bool askReadOptions(QWidget* parent, const QString& fileName)
    {
        Q_UNUSED(parent);
        Q_UNUSED(fileName);
        return true;
    }
    // Whether a file holds several objects; a format that holds one writes the active object.
    virtual bool holdsSeveralObjects() const { return false; }
    // Whether a file stores the camera; a file without one is framed when it opens an empty scene.
    virtual bool storesCamera() const { return false; }
    // What the last read has to tell beyond its success: points it dropped, or why it refused
    // the file. Empty when there is nothing to add to the window's own message.
    virtual QString getReadReport() const { return QString(); }
    // Sets one of the format's options without asking, for callers without a window (the
    // command line); customize() asks for the same options in a dialog. Names in use:
    // "samples" (int), the surfels a mesh is sampled into. False when the format has no such
    // option or the value does not suit it.
    virtual bool setOption(const QString& name, const QVariant& value)
    {
        Q_UNUSED(name);
        Q_UNUSED(value);
        return false;
    }

    virtual ~FileFormatPluginInterface() = default;
};
