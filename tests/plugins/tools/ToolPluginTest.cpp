#include <gtest/gtest.h>

#include <QLibrary>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <ostream>

#include "markers/MarkerManager.h"
#include "model/Scene.h"
#include "plugins/PluginEntryPoints.h"
#include "plugins/RendererManager.h"
#include "plugins/ToolInterface.h"
#include "services/Configuration.h"

namespace
{

struct ToolPlugin
{
    const char* module;
    const char* name;
    const char* className;
    // The picture its What's This shows.
    const char* icon;
    // Whether the tool can be used with nothing else set up.
    bool availableAlone;
    bool hasDestroyTool;
};

void PrintTo(const ToolPlugin& plugin, std::ostream* stream)
{
    *stream << plugin.name;
}

const ToolPlugin plugins[] = {
    {LAMP_MODULE, "Lamp", "Lamp", "Resources/LampIcon.png", true, false},
    // No renderer and no scene object to filter.
    {SIEVE_MODULE, "Sieve", "Sieve", "Resources/SieveIcon.png", false, true},
    // Without a brush chooser there is no brush to paint with.
    {DAUB_MODULE, "Daub", "Daub", "Resources/DaubIcon.png", false, false},
    // No renderer and no scene object to unfold.
    {UNFOLDER_MODULE, "Parameterization Tool", "Unfolder", "Resources/UnfolderIcon.png", false,
     false},
};

typedef void (*DestroyToolFunction)(ToolInterface*);

} // namespace

class ToolPluginTest : public ::testing::TestWithParam<ToolPlugin>
{
protected:
    void TearDown() override
    {
        MarkerManager::destroyInstance();
        RendererManager::destroyInstance();
        Scene::destroyInstance();
        Configuration::destroyInstance();
    }
};

// What the tool manager relies on: the two entry points, a fresh tool per call, and tools
// that can be made and deleted before the library is unloaded.
TEST_P(ToolPluginTest, ExportsItsEntryPoints)
{
    const ToolPlugin& plugin = GetParam();
    QLibrary library(plugin.module);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto create = reinterpret_cast<CreateToolFunction>(library.resolve("createTool"));
    auto name = reinterpret_cast<GetToolNameFunction>(library.resolve("getToolName"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(), plugin.name);

    ToolInterface* first = create();
    ToolInterface* second = create();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first->metaObject()->className(), plugin.className);
    EXPECT_EQ(first->isAvailable(), plugin.availableAlone);
    EXPECT_NE(first->getToolCursor(), nullptr);
    delete first;

    auto destroy = reinterpret_cast<DestroyToolFunction>(library.resolve("destroyTool"));
    EXPECT_EQ(destroy != nullptr, plugin.hasDestroyTool);
    if (destroy != nullptr)
    {
        destroy(second);
        destroy(nullptr);
    }
    else
    {
        delete second;
    }
    EXPECT_TRUE(library.unload());
}

// Qt's rich text shows the picture of an image tag's src only; the icon files lie in the
// program's Resources folder.
TEST_P(ToolPluginTest, WhatsThisShowsTheToolsIcon)
{
    const ToolPlugin& plugin = GetParam();
    QLibrary library(plugin.module);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto create = reinterpret_cast<CreateToolFunction>(library.resolve("createTool"));
    ASSERT_NE(create, nullptr);
    ToolInterface* tool = create();
    QToolBar bar;
    QToolButton* button = tool->addButtonToToolBar(&bar);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->whatsThis().startsWith(QString("<img src=\"%1\">").arg(plugin.icon)))
        << button->whatsThis().toStdString();
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    delete tool;
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolPluginTest, ::testing::ValuesIn(plugins),
                         [](const ::testing::TestParamInfo<ToolPlugin>& info)
                         {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });
