#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "PluginEntryPoints.h"
#include "PluginLibraryLoader.h"
#include "tessalycore_export.h"

// The file formats found in the file-format directory, by filter text in ascending order, and
// the libraries they live in.
class TESSALYCORE_EXPORT FileFormatPluginRegistry
{
public:
    struct Entry
    {
        CreateFileFormatPluginFunction createFileFormatPlugin = nullptr;
        bool valid = false;
        QString path;
    };

    static FileFormatPluginRegistry* getInstance();
    // Unloads every library; no format object may outlive this.
    static void destroyInstance();

    PluginLibraryLoader* getLoader() { return &loader; }

    // An entry already stored under the filter is replaced; its library stays loaded until the
    // registry is cleared.
    void registerFileFormat(const QString& filter, const Entry& entry);
    // Null when no format is registered under exactly this filter text.
    const Entry* getEntry(const QString& filter) const;
    QList<Entry> getEntries() const { return entries.values(); }
    QStringList getFilters() const { return entries.keys(); }
    bool isEmpty() const { return entries.isEmpty(); }
    // Unloads the registered libraries in filter order, then those of replaced entries.
    void clear();

private:
    FileFormatPluginRegistry();
    ~FileFormatPluginRegistry();

    static FileFormatPluginRegistry* instance;

    QMap<QString, Entry> entries;
    PluginLibraryLoader loader;
};
