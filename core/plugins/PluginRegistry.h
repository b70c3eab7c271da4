#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "PluginEntryPoints.h"
#include "PluginLibraryLoader.h"
#include "tessalycore_export.h"

// The operation plug-ins of the plug-in menu, by the id of their menu entry in the order the
// entries were made, and the libraries they live in.
class TESSALYCORE_EXPORT PluginRegistry
{
public:
    struct Entry
    {
        CreatePluginFunction createPlugin = nullptr;
        GetPluginNameFunction getPluginName = nullptr;
        GetPluginDescriptionFunction getPluginDescription = nullptr;
        bool valid = false;
        QString path;
    };

    static PluginRegistry* getInstance();
    // Unloads every library; no plug-in object may outlive this.
    static void destroyInstance();

    PluginLibraryLoader* getLoader() { return &loader; }

    // A new id, above every id handed out before, also across clear().
    int registerPlugin(const Entry& entry);
    // Null when no entry has this id.
    const Entry* getEntry(int id) const;
    QList<int> getIds() const { return entries.keys(); }
    bool isEmpty() const { return entries.isEmpty(); }
    // Unloads every registered library by its path and forgets the entries.
    void clear();

private:
    PluginRegistry();
    ~PluginRegistry();

    static PluginRegistry* instance;

    QMap<int, Entry> entries;
    int nextId = 0;
    PluginLibraryLoader loader;
};
