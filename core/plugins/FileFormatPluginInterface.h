#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstring>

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
    // add false replaces the scene; add true adds the file's objects to it.
    virtual bool readFromFile(QString fileName, bool add) = 0;
    virtual bool writeToFile(QString fileName, bool activeObjectOnly) = 0;
    // The file-dialog filter, also the key the format is registered under.
    virtual QString getFileFilter() = 0;
    // Without the dot.
    virtual QString getFileSuffix() = 0;
    virtual void customize(QWidget* parent) = 0;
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
