/*
 * Maps filter texts to plug-in factories and owns the loader that holds their libraries.
 * Registering inserts or replaces an entry; entries leave the map in clear(), which also unloads
 * the libraries and which the destructor runs while the loader still exists.
 */
#include "FileFormatPluginRegistry.h"

FileFormatPluginRegistry* FileFormatPluginRegistry::instance = nullptr;

FileFormatPluginRegistry* FileFormatPluginRegistry::getInstance()
{
    if (instance == nullptr)
    {
        instance = new FileFormatPluginRegistry();
    }
    return instance;
}

void FileFormatPluginRegistry::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

FileFormatPluginRegistry::FileFormatPluginRegistry() : loader(PluginLibraryLoader::FILE_FORMAT)
{
}

FileFormatPluginRegistry::~FileFormatPluginRegistry()
{
    clear();
}

void FileFormatPluginRegistry::registerFileFormat(const QString& filter, const Entry& entry)
{
    entries.insert(filter, entry);
}

const FileFormatPluginRegistry::Entry*
FileFormatPluginRegistry::getEntry(const QString& filter) const
{
    const auto found = entries.constFind(filter);
    // The pointer leads into the map itself, so it must not be kept across clear().
    return found == entries.constEnd() ? nullptr : &found.value();
}

void FileFormatPluginRegistry::clear()
{
    for (const Entry& entry : std::as_const(entries))
    {
        loader.unload(entry.path);
    }
    entries.clear();
    // Libraries whose filter a later one took over are not in the map any more.
    loader.unloadAll();
}
