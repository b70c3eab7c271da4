#pragma once

#include <QFunctionPointer>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

#include "tessalycore_export.h"

class QLibrary;

// The entry points of one bound library, in the order of the kind's names.
struct TESSALYCORE_EXPORT PluginLibraryBinding
{
    bool valid = false;
    QVector<QFunctionPointer> entryPoints;

    // The i-th entry point cast to its function type, e.g. get<CreateToolFunction>(0).
    template <typename Function> Function get(int index) const
    {
        return reinterpret_cast<Function>(entryPoints.value(index));
    }
};

// Binds plug-in libraries of one kind: loads a library, looks up every entry point the kind
// requires and keeps the library loaded, keyed by its path, until it is unloaded. Each manager
// owns one loader, so the kinds keep separate tables.
class TESSALYCORE_EXPORT PluginLibraryLoader
{
public:
    enum Kind
    {
        RENDERER,
        TOOL,
        FILE_FORMAT,
        PLUGIN
    };
    // Entry point indices of each kind, in lookup order.
    enum RendererEntryPoint
    {
        CREATE_RENDERER,
        GET_RENDERER_TYPE
    };
    enum ToolEntryPoint
    {
        CREATE_TOOL,
        GET_TOOL_NAME
    };
    enum FileFormatEntryPoint
    {
        CREATE_FILE_FORMAT_PLUGIN
    };
    enum PluginEntryPoint
    {
        CREATE_PLUGIN,
        GET_PLUGIN_NAME,
        GET_PLUGIN_DESCRIPTION
    };

    // The required entry points of a kind, in lookup order.
    static QStringList getEntryPointNames(Kind kind);

    explicit PluginLibraryLoader(Kind kind);
    // Unloads every library still loaded; objects made by them must be gone by now.
    ~PluginLibraryLoader();
    PluginLibraryLoader(const PluginLibraryLoader&) = delete;
    PluginLibraryLoader& operator=(const PluginLibraryLoader&) = delete;

    Kind getKind() const { return kind; }

    // path: the walker's directory, "/" and the file name. A binding that is not valid means
    // the file is no plug-in of this kind; the library is then not kept loaded.
    PluginLibraryBinding load(const QString& path);
    // Reports whether the path was loaded.
    bool unload(const QString& path);
    void unloadAll();
    bool isLoaded(const QString& path) const;
    QStringList getLoadedPaths() const { return libraries.keys(); }

private:
    static QString toKey(const QString& path);

    Kind kind;
    QMap<QString, std::shared_ptr<QLibrary>> libraries;
};
