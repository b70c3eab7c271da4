/*
 * Keeps the entry points of each loaded renderer library in a map under the type name that the
 * library itself reports; find() answers from this map until clear() unloads the libraries.
 */
#include "RendererRegistry.h"

RendererRegistry* RendererRegistry::instance = nullptr;

RendererRegistry* RendererRegistry::getInstance()
{
    if (instance == nullptr)
    {
        instance = new RendererRegistry();
    }
    return instance;
}

void RendererRegistry::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

RendererRegistry::RendererRegistry() : loader(PluginLibraryLoader::RENDERER)
{
}

RendererRegistry::~RendererRegistry()
{
    clear();
}

bool RendererRegistry::registerLibrary(const QString& path, QString* type)
{
    const PluginLibraryBinding binding = loader.load(path);
    if (!binding.valid)
    {
        return false;
    }
    Entry entry;
    entry.createRenderer =
        binding.get<CreateRendererFunction>(PluginLibraryLoader::CREATE_RENDERER);
    entry.getRendererType =
        binding.get<GetRendererTypeFunction>(PluginLibraryLoader::GET_RENDERER_TYPE);
    entry.valid = true;
    entry.path = path;
    *type = QString::fromLatin1(entry.getRendererType());
    // A second library with the same type name replaces the first one's entry.
    entries.insert(*type, entry);
    return true;
}

const RendererRegistry::Entry* RendererRegistry::find(const QString& type) const
{
    const auto it = entries.constFind(type);
    // The pointer leads into the map, so it must not be kept across registerLibrary() or clear().
    return it == entries.constEnd() ? nullptr : &it.value();
}

void RendererRegistry::clear()
{
    // Objects made by these libraries must be deleted before this.
    for (const Entry& entry : std::as_const(entries))
    {
        loader.unload(entry.path);
    }
    entries.clear();
    loader.unloadAll();
}
