/*
 * Turns each file the walk visits into a registered tool: the library is loaded, its factory
 * called, the tool's button added to the bar and group, and the tool registered under the same id.
 * The bar and group travel through the walk as user data. A file that yields no tool is unloaded
 * and skipped, so one bad file does not end the walk.
 */
#include "ToolDirWalk.h"

#include <QButtonGroup>
#include <QToolButton>

#include "SplashScreen.h"
#include "ToolRegistry.h"
#include "ToolsLog.h"
#include "plugins/ToolInterface.h"

// The cast is not checked, so other must be a ToolBarUserData. Only the pointers are copied; bar
// and group stay shared.
UserDataInterface& ToolBarUserData::operator=(const UserDataInterface& other)
{
    const ToolBarUserData& data = static_cast<const ToolBarUserData&>(other);
    toolBar = data.toolBar;
    buttonGroup = data.buttonGroup;
    return *this;
}

ToolDirWalk::ToolDirWalk(const QString& directory)
    : DirWalk(directory, QDir::Files | QDir::NoSymLinks, QDir::Unsorted)
{
}

void ToolDirWalk::applyFileMethod()
{
    ToolRegistry* registry = ToolRegistry::getInstance();
    const QString path =
        QDir::toNativeSeparators(getDirectory() + QLatin1Char('/') + getEntryName());
    const PluginLibraryBinding binding = registry->getLoader()->load(path);
    ToolRegistry::Entry entry;
    entry.isPlugin = true;
    entry.path = path;
    entry.createTool = binding.get<CreateToolFunction>(PluginLibraryLoader::CREATE_TOOL);
    entry.getToolName = binding.get<GetToolNameFunction>(PluginLibraryLoader::GET_TOOL_NAME);
    // The factory is called only for a valid binding; otherwise its pointer may not be usable.
    entry.tool = binding.valid ? entry.createTool() : nullptr;
    if (entry.tool == nullptr)
    {
        // A library whose factory makes nothing is no tool either.
        registry->getLoader()->unload(path);
        qCDebug(toolsLog, "ToolDirWalk: applyFileMethod: File %s is not a valid tool, ignoring it.",
                qPrintable(getEntryName()));
        return;
    }
    // The walk must be executed with a ToolBarUserData, as this cast relies on it.
    const ToolBarUserData* data = static_cast<const ToolBarUserData*>(getUserData());
    const int id = registry->getNextId();
    QToolButton* button = entry.tool->addButtonToToolBar(data->toolBar);
    // A tool may come without a button; it is still registered, but no click can choose it.
    if (button != nullptr)
    {
        data->buttonGroup->addButton(button, id);
    }
    registry->registerTool(id, entry);
    SplashScreen::getInstance()->showText(
        QStringLiteral("Tool %1 registered").arg(QString::fromLatin1(entry.getToolName())));
}

// The filter and sort passed in are ignored, as the constructor sets its own.
DirWalk* ToolDirWalk::createDirWalk(const QString& directory, QDir::Filters, QDir::SortFlags) const
{
    return new ToolDirWalk(directory);
}
