/*
 * Loads the Daub module at run time, resolves its two exported functions by name, and checks the
 * tools they make before deleting them and unloading the library.
 */
#include <gtest/gtest.h>

#include <QLibrary>

#include "plugins/PluginEntryPoints.h"
#include "plugins/ToolInterface.h"
#include "services/Configuration.h"

TEST(DaubPlugin, ExportsItsEntryPoints)
{
    QLibrary library(DAUB_MODULE);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto create = reinterpret_cast<CreateToolFunction>(library.resolve("createTool"));
    auto name = reinterpret_cast<GetToolNameFunction>(library.resolve("getToolName"));
    // A symbol that isn't exported resolves to null, so stop before calling through it.
    ASSERT_NE(create, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(), "Daub");

    ToolInterface* first = create();
    ToolInterface* second = create();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first->metaObject()->className(), "Daub");
    // Without a brush chooser there is no brush to paint with.
    EXPECT_FALSE(first->isAvailable());
    EXPECT_NE(first->getToolCursor(), nullptr);
    // Both tools must go before the unload, since their virtual destructors' code lies in the
    // library.
    delete first;
    delete second;
    Configuration::destroyInstance();
    EXPECT_TRUE(library.unload());
}
