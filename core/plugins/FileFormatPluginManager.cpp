/*
 * Fills the format registry from a plug-in directory and picks a format by filter text or by file
 * content. initialize() runs the directory walk; the lookups and probes then make fresh objects
 * from the registered factories. getFileFormatPlugin(), both probe() overloads and probeFile()
 * share one slot, current, which each of them empties, so a pointer from an earlier call is dead
 * even when the new call finds nothing.
 */
#include "FileFormatPluginManager.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "FileFormatPluginDirWalk.h"
#include "FileFormatPluginInterface.h"
#include "FileFormatPluginRegistry.h"
#include "services/Configuration.h"
#include "services/LogCategories.h"

FileFormatPluginManager* FileFormatPluginManager::instance = nullptr;

FileFormatPluginManager* FileFormatPluginManager::getInstance()
{
    if (instance == nullptr)
    {
        instance = new FileFormatPluginManager();
    }
    return instance;
}

void FileFormatPluginManager::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

FileFormatPluginManager::FileFormatPluginManager()
{
    // Once getInstance() has made the manager, a changed directory setting re-runs initialize(),
    // which unloads the libraries of the previous directory.
    connect(Configuration::getInstance(), &Configuration::fileFormatPluginDirectoryChanged, this,
            &FileFormatPluginManager::handleFileFormatPluginDirectoryChanged);
}

FileFormatPluginManager::~FileFormatPluginManager()
{
    // Every format object goes before its library.
    current.reset();
    FileFormatPluginRegistry::destroyInstance();
}

bool FileFormatPluginManager::initialize(QString directory)
{
    // This object's destructor is code in a plug-in library, so it has to run before clear()
    // unloads that library.
    current.reset();
    FileFormatPluginRegistry* registry = FileFormatPluginRegistry::getInstance();
    registry->clear();
    FileFormatPluginDirWalk walk(directory);
    if (!walk.execute(nullptr))
    {
        qCDebug(lcPlugins,
                "FileFormatPluginManager: initialize: WARNING: file format plugin directory %s not "
                "found, ignoring file format plugins.",
                qPrintable(directory));
        // The registry was cleared before the walk, so a failure leaves no formats rather than the
        // former ones.
        return false;
    }
    return !registry->isEmpty();
}

FileFormatPluginInterface* FileFormatPluginManager::getFileFormatPlugin(QString filter)
{
    current.reset();
    const FileFormatPluginRegistry::Entry* entry =
        FileFormatPluginRegistry::getInstance()->getEntry(filter);
    if (entry != nullptr)
    {
        current.reset(entry->createFileFormatPlugin());
    }
    return current.get();
}

std::unique_ptr<FileFormatPluginInterface>
FileFormatPluginManager::createFileFormatPlugin(const QString& filter) const
{
    const FileFormatPluginRegistry::Entry* entry =
        FileFormatPluginRegistry::getInstance()->getEntry(filter);
    return std::unique_ptr<FileFormatPluginInterface>(
        entry != nullptr ? entry->createFileFormatPlugin() : nullptr);
}

const QList<FileFormatPluginInterface*>* FileFormatPluginManager::getFileFormatPlugins() const
{
    QList<FileFormatPluginInterface*>* plugins = new QList<FileFormatPluginInterface*>();
    const QList<FileFormatPluginRegistry::Entry> entries =
        FileFormatPluginRegistry::getInstance()->getEntries();
    for (const FileFormatPluginRegistry::Entry& entry : entries)
    {
        FileFormatPluginInterface* plugin = entry.createFileFormatPlugin();
        // A factory that returns null is skipped, so the list can be shorter than the registry.
        if (plugin != nullptr)
        {
            plugins->append(plugin);
        }
    }
    return plugins;
}

FileFormatPluginInterface* FileFormatPluginManager::probe(const char* header)
{
    current.reset();
    const QList<FileFormatPluginRegistry::Entry> entries =
        FileFormatPluginRegistry::getInstance()->getEntries();
    for (const FileFormatPluginRegistry::Entry& entry : entries)
    {
        std::unique_ptr<FileFormatPluginInterface> plugin(entry.createFileFormatPlugin());
        if (plugin != nullptr && plugin->isReadable(header))
        {
            current = std::move(plugin);
            break;
        }
    }
    return current.get();
}

FileFormatPluginInterface* FileFormatPluginManager::probe(const QByteArray& start, qint64 fileSize,
                                                          const QString& fileName)
{
    current.reset();
    // suffix() is the part after the last dot, "ply" for "a.b.ply". It is empty for a name without
    // a dot, and then filter order alone decides.
    const QString suffix = QFileInfo(fileName).suffix();
    const QList<FileFormatPluginRegistry::Entry> entries =
        FileFormatPluginRegistry::getInstance()->getEntries();
    for (const FileFormatPluginRegistry::Entry& entry : entries)
    {
        std::unique_ptr<FileFormatPluginInterface> plugin(entry.createFileFormatPlugin());
        if (plugin == nullptr || !plugin->isReadableFile(start, fileSize, fileName))
        {
            continue;
        }
        const bool named =
            !suffix.isEmpty() &&
            getFilterSuffixes(plugin->getFileFilter()).contains(suffix, Qt::CaseInsensitive);
        // The first match is kept as a fallback, and a later one replaces it only if its filter
        // names the suffix. For "a.xyz" with formats *.ply, *.txt and *.xyz all accepting the
        // bytes, the first is stored, the second passed over, and the third replaces the first and
        // ends the loop.
        if (current == nullptr || named)
        {
            current = std::move(plugin);
        }
        if (named)
        {
            break;
        }
    }
    return current.get();
}

QStringList FileFormatPluginManager::getFilterSuffixes(const QString& filter)
{
    // Captures the text after "*." up to a space, parenthesis, asterisk or semicolon. "*.*" yields
    // nothing, so such a filter does not count as naming a suffix.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s()*;]+)"));
    QStringList suffixes;
    QRegularExpressionMatchIterator match = pattern.globalMatch(filter);
    while (match.hasNext())
    {
        suffixes << match.next().captured(1);
    }
    return suffixes;
}

void FileFormatPluginManager::handleFileFormatPluginDirectoryChanged(const QString directory)
{
    initialize(directory);
}

FileFormatPluginInterface* FileFormatPluginManager::probeFile(const QString& fileName,
                                                              QString* openError)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
    {
        // This path does not reach probe(), so the previous object is dropped here.
        current.reset();
        if (openError != nullptr)
        {
            *openError = file.errorString();
        }
        return nullptr;
    }
    // The formats see a window of the file's start, its size and its name.
    const QByteArray start = file.read(FileFormatPluginInterface::probeWindow);
    // The size is the whole file's, not the window's: for a file of 100000 bytes, start holds the
    // first 65536 while fileSize is 100000.
    return probe(start, file.size(), fileName);
}
