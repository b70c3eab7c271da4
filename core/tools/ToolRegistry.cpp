/*
 * Keeps the one map from button ids to tools and deletes the tools when it is cleared. Lookup by
 * id uses the map, lookup by tool walks it. Destroying the instance clears it, and a later
 * getInstance() makes a new, empty one.
 */
#include "ToolRegistry.h"

#include "plugins/ToolInterface.h"

ToolRegistry* ToolRegistry::instance = nullptr;

ToolRegistry* ToolRegistry::getInstance()
{
    if (instance == nullptr)
    {
        instance = new ToolRegistry();
    }
    return instance;
}

void ToolRegistry::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

ToolRegistry::ToolRegistry() : loader(PluginLibraryLoader::TOOL)
{
}

ToolRegistry::~ToolRegistry()
{
    clear();
}

void ToolRegistry::registerTool(int id, const Entry& entry)
{
    // An id already in use would have its entry replaced without its tool being deleted, so take
    // the id from getNextId().
    entries.insert(id, entry);
}

ToolInterface* ToolRegistry::getTool(int id) const
{
    // An unknown id yields a default Entry and so a null tool.
    return entries.value(id).tool;
}

int ToolRegistry::getId(const ToolInterface* tool) const
{
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
    {
        if (tool != nullptr && it.value().tool == tool)
        {
            return it.key();
        }
    }
    return -1;
}

QList<ToolInterface*> ToolRegistry::getTools() const
{
    QList<ToolInterface*> tools;
    for (const Entry& entry : entries)
    {
        tools.append(entry.tool);
    }
    return tools;
}

void ToolRegistry::clear()
{
    // Taken out first, so that nothing a tool's destructor triggers finds it half gone.
    const QMap<int, Entry> removed = entries;
    entries.clear();
    for (const Entry& entry : removed)
    {
        // The tool's code lives in its library: delete it before the library goes.
        delete entry.tool;
        if (entry.isPlugin)
        {
            loader.unload(entry.path);
        }
    }
    loader.unloadAll();
}
