#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "tessalycore_export.h"

class FileFormatPluginInterface;

// Finds the file-format plug-ins of a directory, registers each under its file-dialog filter
// and hands out format objects. The objects from getFileFormatPlugin() and probe() stay the
// manager's and live until the next of these calls, a re-initialisation or the manager's end.
class TESSALYCORE_EXPORT FileFormatPluginManager : public QObject
{
    Q_OBJECT

public:
    static FileFormatPluginManager* getInstance();
    static void destroyInstance();

    // True when the directory could be read and holds at least one format.
    bool initialize(QString directory);
    // Null when no format is registered under exactly this filter text.
    FileFormatPluginInterface* getFileFormatPlugin(QString filter);
    // A new object of the format registered under exactly this filter text, or null. The caller
    // owns it, and deletes it before the manager is re-initialised or destroyed; unlike the
    // manager's own object, no later call takes it away, so a read on another thread can use it.
    std::unique_ptr<FileFormatPluginInterface> createFileFormatPlugin(const QString& filter) const;
    // One new object per format in ascending filter order; the caller owns the list and the
    // objects (qDeleteAll, then delete the list).
    const QList<FileFormatPluginInterface*>* getFileFormatPlugins() const;
    // The first format in filter order that recognises the first 64 bytes of a file, or null.
    FileFormatPluginInterface* probe(const char* header);
    // The format that recognises the start of a file (FileFormatPluginInterface::probeWindow
    // bytes or all of a shorter file): of several that do, the first in filter order whose
    // filter names the file's suffix, else the first. Null when none does.
    FileFormatPluginInterface* probe(const QByteArray& start, qint64 fileSize,
                                     const QString& fileName);
    // Opens the file and probes its start, size and name. Null when no format knows it, or
    // when it cannot be opened, and then *openError, when given, holds the system's reason.
    FileFormatPluginInterface* probeFile(const QString& fileName, QString* openError = nullptr);
    // The suffixes a filter names, "Scans (*.ply *.xyz)" giving "ply" and "xyz".
    static QStringList getFilterSuffixes(const QString& filter);

public slots:
    void handleFileFormatPluginDirectoryChanged(const QString directory);

private:
    FileFormatPluginManager();
    ~FileFormatPluginManager() override;

    static FileFormatPluginManager* instance;

    std::unique_ptr<FileFormatPluginInterface> current;
};
