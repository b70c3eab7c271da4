/*
 * Loads a library, resolves the names its kind requires, and keeps it in a table only when all of
 * them are found. The table's shared handles carry the unloading: removing or replacing one
 * releases the library through the handle's deleter. Paths go through toKey(), so that load(),
 * unload() and isLoaded() agree on the key.
 */
#include "PluginLibraryLoader.h"

#include <QDir>
#include <QLibrary>

namespace
{

// Unloads when the last holder lets go: a library replaced by a later load of the same path
// must stay mapped while the new handle still refers to it.
std::shared_ptr<QLibrary> makeHandle(const QString& path)
{
    return std::shared_ptr<QLibrary>(new QLibrary(path),
                                     [](QLibrary* library)
                                     {
                                         // Destroying a QLibrary does not unload it, so the
                                         // deleter has to ask for it.
                                         library->unload();
                                         delete library;
                                     });
}

} // namespace

QStringList PluginLibraryLoader::getEntryPointNames(Kind kind)
{
    // The order must match the entry point enums, whose values index the binding: GET_TOOL_NAME is
    // 1, so getToolName comes second.
    switch (kind)
    {
    case RENDERER:
        return {QStringLiteral("createRenderer"), QStringLiteral("getRendererType")};
    case TOOL:
        return {QStringLiteral("createTool"), QStringLiteral("getToolName")};
    case FILE_FORMAT:
        return {QStringLiteral("createFileFormatPlugin")};
    case PLUGIN:
        return {QStringLiteral("createPlugin"), QStringLiteral("getPluginName"),
                QStringLiteral("getPluginDescription")};
    }
    return {};
}

PluginLibraryLoader::PluginLibraryLoader(Kind kind) : kind(kind)
{
}

PluginLibraryLoader::~PluginLibraryLoader()
{
    unloadAll();
}

QString PluginLibraryLoader::toKey(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

PluginLibraryBinding PluginLibraryLoader::load(const QString& path)
{
    PluginLibraryBinding binding;
    const QString key = toKey(path);
    std::shared_ptr<QLibrary> library = makeHandle(key);
    if (!library->load())
    {
        return binding;
    }
    const QStringList names = getEntryPointNames(kind);
    for (const QString& name : names)
    {
        const QFunctionPointer function = library->resolve(name.toLatin1().constData());
        if (function == nullptr)
        {
            // Dropping the handle unloads the library again.
            return PluginLibraryBinding();
        }
        // One append per name keeps index i equal to the i-th name; skipping one would shift the
        // rest.
        binding.entryPoints.append(function);
    }
    libraries.insert(key, library);
    binding.valid = true;
    return binding;
}

bool PluginLibraryLoader::unload(const QString& path)
{
    return libraries.remove(toKey(path)) > 0;
}

void PluginLibraryLoader::unloadAll()
{
    libraries.clear();
}

bool PluginLibraryLoader::isLoaded(const QString& path) const
{
    return libraries.contains(toKey(path));
}
