/*
 * Turns the files of one directory into registered file formats. For each file the walk visits,
 * the library is loaded, its factory makes one trial object, and that object's filter text becomes
 * the registry key. The registry keeps the factory and the path, while the trial object is deleted
 * when the method returns.
 */
#include "FileFormatPluginDirWalk.h"

#include <QDebug>
#include <memory>

#include "FileFormatPluginInterface.h"
#include "FileFormatPluginRegistry.h"
#include "SplashScreen.h"
#include "services/LogCategories.h"

FileFormatPluginDirWalk::FileFormatPluginDirWalk(const QString& directory)
    : DirWalk(directory, QDir::Files | QDir::NoSymLinks, QDir::Unsorted)
{
}

void FileFormatPluginDirWalk::applyFileMethod()
{
    FileFormatPluginRegistry* registry = FileFormatPluginRegistry::getInstance();
    const QString path =
        QDir::toNativeSeparators(getDirectory() + QLatin1Char('/') + getEntryName());
    const PluginLibraryBinding binding = registry->getLoader()->load(path);
    const CreateFileFormatPluginFunction create =
        binding.get<CreateFileFormatPluginFunction>(PluginLibraryLoader::CREATE_FILE_FORMAT_PLUGIN);
    // The factory runs only on a valid binding; otherwise the pointer starts out null, so a failed
    // load and a factory returning null share the branch below.
    std::unique_ptr<FileFormatPluginInterface> plugin(binding.valid ? create() : nullptr);
    if (plugin == nullptr)
    {
        // A library whose factory makes nothing is no plug-in either.
        registry->getLoader()->unload(path);
        qCDebug(lcPlugins,
                "FileFormatPluginDirWalk: applyFileMethod: File %s is not a valid file format "
                "plugin, ignoring it.",
                qPrintable(getEntryName()));
        return;
    }
    FileFormatPluginRegistry::Entry entry;
    entry.createFileFormatPlugin = create;
    entry.valid = true;
    entry.path = path;
    registry->registerFileFormat(plugin->getFileFilter(), entry);
    SplashScreen::getInstance()->showText(
        QStringLiteral("File format plugin %1 registered").arg(plugin->getFileFilter()));
}

// The filter and sort arguments are dropped because the constructor fixes both: plain files, no
// symbolic links, unsorted.
DirWalk* FileFormatPluginDirWalk::createDirWalk(const QString& directory, QDir::Filters,
                                                QDir::SortFlags) const
{
    return new FileFormatPluginDirWalk(directory);
}
