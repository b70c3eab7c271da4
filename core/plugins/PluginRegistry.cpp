/*
 * Maps increasing ids to plug-in entries and owns the loader that keeps their libraries in memory;
 * clearing releases both.
 */
#include "PluginRegistry.h"

PluginRegistry* PluginRegistry::instance = nullptr;

PluginRegistry* PluginRegistry::getInstance()
{
    if (instance == nullptr)
    {
        instance = new PluginRegistry();
    }
    return instance;
}

void PluginRegistry::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

PluginRegistry::PluginRegistry() : loader(PluginLibraryLoader::PLUGIN)
{
}

PluginRegistry::~PluginRegistry()
{
    clear();
}

int PluginRegistry::registerPlugin(const Entry& entry)
{
    // Three entries get 0, 1 and 2; after clear() the next gets 3.
    const int id = nextId++;
    entries.insert(id, entry);
    return id;
}

const PluginRegistry::Entry* PluginRegistry::getEntry(int id) const
{
    const auto found = entries.constFind(id);
    return found == entries.constEnd() ? nullptr : &found.value();
}

void PluginRegistry::clear()
{
    for (const Entry& entry : std::as_const(entries))
    {
        loader.unload(entry.path);
    }
    entries.clear();
    // Also drops libraries the loader holds without an entry.
    loader.unloadAll();
}
