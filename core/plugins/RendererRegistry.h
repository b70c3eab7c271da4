#pragma once

#include <QMap>
#include <QString>

#include "PluginEntryPoints.h"
#include "PluginLibraryLoader.h"

// The renderer plug-ins found so far, by type name, with the libraries that hold them.
class RendererRegistry
{
public:
    struct Entry
    {
        CreateRendererFunction createRenderer = nullptr;
        GetRendererTypeFunction getRendererType = nullptr;
        bool valid = false;
        QString path;
    };

    static RendererRegistry* getInstance();
    static void destroyInstance();

    // Binds the library; false when it is no renderer plug-in. On success type is its type.
    bool registerLibrary(const QString& path, QString* type);
    const Entry* find(const QString& type) const;
    // Unloads every registered library and forgets all entries.
    void clear();

private:
    RendererRegistry();
    ~RendererRegistry();

    static RendererRegistry* instance;
    QMap<QString, Entry> entries;
    PluginLibraryLoader loader;
};
