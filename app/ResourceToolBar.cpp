#include "ResourceToolBar.h"

#include <QToolButton>

#include "resources/BitmapManagerTool.h"
#include "resources/BrushChooserTool.h"
#include "resources/ColorChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"

ResourceToolBar::ResourceToolBar(QWidget* parent)
    : QToolBar(QStringLiteral("Resource Tool Bar"), parent)
{
}

ResourceToolBar::~ResourceToolBar()
{
    deleteTools();
}

void ResourceToolBar::deleteTools()
{
    // A tool's button lives in this tool bar and goes with its tool.
    if (colorChooserTool != nullptr)
    {
        delete colorChooserTool->getToolButton();
        colorChooserTool.reset();
    }
    if (bitmapManagerTool != nullptr)
    {
        delete bitmapManagerTool->getToolButton();
        bitmapManagerTool.reset();
    }
    if (brushChooserTool != nullptr)
    {
        delete brushChooserTool->getToolButton();
        brushChooserTool.reset();
    }
}

void ResourceToolBar::initialize()
{
    deleteTools();
    colorChooserTool = std::make_unique<ColorChooserTool>();
    colorChooserTool->addButtonToToolBar(this);
    bitmapManagerTool = std::make_unique<BitmapManagerTool>();
    bitmapManagerTool->addButtonToToolBar(this);
    Configuration* configuration = Configuration::getInstance();
    brushChooserTool = std::make_unique<BrushChooserTool>(configuration->getBrushDirectory());
    brushChooserTool->addButtonToToolBar(this);

    CoreResourceTools* tools = CoreResourceTools::getInstance();
    tools->setColorChooserTool(colorChooserTool.get());
    tools->setBitmapManagerTool(bitmapManagerTool.get());
    tools->setBrushChooserTool(brushChooserTool.get());
    connect(configuration, &Configuration::brushDirectoryChanged, brushChooserTool.get(),
            &BrushChooserTool::handleBrushDirectoryChanged);
}
