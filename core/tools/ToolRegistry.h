#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "plugins/PluginEntryPoints.h"
#include "plugins/PluginLibraryLoader.h"

class ToolInterface;

// Every tool of the tool bar by its button id, in id order: the built-in tools and those of
// plug-in libraries, which stay loaded while their tool is registered. Owns the tools.
class ToolRegistry
{
public:
    struct Entry
    {
        ToolInterface* tool = nullptr;
        bool isPlugin = false;
        // Plug-in tools only.
        CreateToolFunction createTool = nullptr;
        GetToolNameFunction getToolName = nullptr;
        QString path;
    };

    static ToolRegistry* getInstance();
    static void destroyInstance();

    PluginLibraryLoader* getLoader() { return &loader; }

    // The id the next tool gets.
    int getNextId() const { return entries.isEmpty() ? 0 : entries.lastKey() + 1; }
    void registerTool(int id, const Entry& entry);
    ToolInterface* getTool(int id) const;
    // -1 when the tool is not registered.
    int getId(const ToolInterface* tool) const;
    QList<ToolInterface*> getTools() const;
    // In id order, deletes each tool and unloads the library of each plug-in tool.
    void clear();

private:
    ToolRegistry();
    ~ToolRegistry();

    static ToolRegistry* instance;
    QMap<int, Entry> entries;
    PluginLibraryLoader loader;
};
