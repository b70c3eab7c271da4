/*
 * Loads shared libraries from the fixture directory through PluginLibraryLoader and checks both
 * the loader's answers and whether the library stays mapped in the process. A parameterised suite
 * passes pairs of kind and library to load() and compares the returned binding with the loader's
 * own table of paths. The other tests cover the order of entry points, calls through the resolved
 * pointers, and the ways a handle ends: unload(), a second load of the path, or destruction of the
 * loader. Mapping is shared by the whole process, so a library left loaded by one test would
 * disturb later checks of the same path.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "plugins/FileFormatPluginInterface.h"
#include "plugins/PluginEntryPoints.h"
#include "plugins/PluginInterface.h"
#include "plugins/PluginLibraryLoader.h"
#include "plugins/ToolInterface.h"

namespace
{

QString fixture(const char* name)
{
    return QStringLiteral(TESSALY_FIXTURE_DIR "/%1.so").arg(QLatin1String(name));
}

// Whether any handle in the process keeps the library mapped.
bool isMapped(const QString& path)
{
    // The temporary never calls load() itself. The answer depends on Qt sharing the loaded state
    // between QLibrary objects of one file, so a load made elsewhere is reported here.
    return QLibrary(path).isLoaded();
}

struct BindingCase
{
    PluginLibraryLoader::Kind kind;
    const char* library;
    bool valid;
};

// The kind's value indexes the table, so the strings must stay in the numeric order of the enum.
// The suffix keeps names unique, which gtest requires: ValidTool is used with three kinds.
std::string bindingCaseName(const ::testing::TestParamInfo<BindingCase>& info)
{
    static const char* const kinds[] = {"AsRenderer", "AsTool", "AsFileFormat", "AsPlugin"};
    return std::string(info.param.library) + kinds[info.param.kind];
}

// The instantiated tests run under the prefix "Libraries/", so the plain tests below can use the
// suite name Binding too without mixing fixtures.
class Binding : public ::testing::TestWithParam<BindingCase>
{
};

} // namespace

TEST_P(Binding, AcceptsOnlyLibrariesWithEveryEntryPoint)
{
    const BindingCase c = GetParam();
    PluginLibraryLoader loader(c.kind);
    const QString path = fixture(c.library);
    const PluginLibraryBinding binding = loader.load(path);
    EXPECT_EQ(binding.valid, c.valid);
    EXPECT_EQ(loader.isLoaded(path), c.valid);
    // A rejected library must leave no partial list behind: TOOL yields two pointers when valid
    // and none otherwise, even if one of the names could be resolved.
    EXPECT_EQ(binding.entryPoints.size(),
              c.valid ? PluginLibraryLoader::getEntryPointNames(c.kind).size() : 0);
    for (QFunctionPointer function : binding.entryPoints)
    {
        EXPECT_NE(function, nullptr);
    }
    if (!c.valid)
    {
        EXPECT_FALSE(isMapped(path)) << "a rejected library is unloaded again";
    }
}

// ValidTool is accepted as TOOL but refused as FILE_FORMAT and as RENDERER, so the verdict depends
// on the requested kind and not on the file alone.
INSTANTIATE_TEST_SUITE_P(
    Libraries, Binding,
    ::testing::Values(BindingCase{PluginLibraryLoader::TOOL, "ValidTool", true},
                      BindingCase{PluginLibraryLoader::TOOL, "ToolWithoutName", false},
                      BindingCase{PluginLibraryLoader::PLUGIN, "ValidPlugin", true},
                      BindingCase{PluginLibraryLoader::PLUGIN, "PluginWithoutDescription", false},
                      BindingCase{PluginLibraryLoader::FILE_FORMAT, "FormatFirst", true},
                      BindingCase{PluginLibraryLoader::FILE_FORMAT, "ValidTool", false},
                      BindingCase{PluginLibraryLoader::RENDERER, "ValidTool", false},
                      BindingCase{PluginLibraryLoader::TOOL, "NoSuchLibrary", false}),
    bindingCaseName);

TEST(Binding, RejectsAGarbageFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Garbage.so");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, '\x5a'));
    // Closing flushes the buffered bytes, so the loaders below meet the complete file.
    file.close();
    for (PluginLibraryLoader::Kind kind :
         {PluginLibraryLoader::RENDERER, PluginLibraryLoader::TOOL,
          PluginLibraryLoader::FILE_FORMAT, PluginLibraryLoader::PLUGIN})
    {
        // A new loader for each kind keeps the empty table below a statement about this one load.
        PluginLibraryLoader loader(kind);
        EXPECT_FALSE(loader.load(path).valid);
        EXPECT_TRUE(loader.getLoadedPaths().isEmpty());
    }
}

TEST(Binding, LooksEntryPointsUpInTheTableOrder)
{
    EXPECT_EQ(PluginLibraryLoader::getEntryPointNames(PluginLibraryLoader::RENDERER),
              QStringList({"createRenderer", "getRendererType"}));
    EXPECT_EQ(PluginLibraryLoader::getEntryPointNames(PluginLibraryLoader::TOOL),
              QStringList({"createTool", "getToolName"}));
    EXPECT_EQ(PluginLibraryLoader::getEntryPointNames(PluginLibraryLoader::FILE_FORMAT),
              QStringList({"createFileFormatPlugin"}));
    EXPECT_EQ(PluginLibraryLoader::getEntryPointNames(PluginLibraryLoader::PLUGIN),
              QStringList({"createPlugin", "getPluginName", "getPluginDescription"}));
}

TEST(Binding, HandsOutWorkingEntryPoints)
{
    PluginLibraryLoader tools(PluginLibraryLoader::TOOL);
    const PluginLibraryBinding tool = tools.load(fixture("ValidTool"));
    ASSERT_TRUE(tool.valid);
    EXPECT_STREQ(tool.get<GetToolNameFunction>(PluginLibraryLoader::GET_TOOL_NAME)(),
                 "Fixture Tool");
    std::unique_ptr<ToolInterface> made(
        tool.get<CreateToolFunction>(PluginLibraryLoader::CREATE_TOOL)());
    EXPECT_NE(made, nullptr);
    // The object's code lives in the library, so it has to be destroyed while the loader still
    // holds that library.
    made.reset();

    PluginLibraryLoader plugins(PluginLibraryLoader::PLUGIN);
    const PluginLibraryBinding plugin = plugins.load(fixture("ValidPlugin"));
    ASSERT_TRUE(plugin.valid);
    EXPECT_STREQ(plugin.get<GetPluginNameFunction>(PluginLibraryLoader::GET_PLUGIN_NAME)(),
                 "Fixture Plugin");
    EXPECT_STREQ(
        plugin.get<GetPluginDescriptionFunction>(PluginLibraryLoader::GET_PLUGIN_DESCRIPTION)(),
        "<b>Fixture</b> plug-in");

    PluginLibraryLoader formats(PluginLibraryLoader::FILE_FORMAT);
    const PluginLibraryBinding format = formats.load(fixture("FormatFirst"));
    ASSERT_TRUE(format.valid);
    // Declared after the loader, the codec is destroyed before it, and so before the library is
    // unloaded.
    std::unique_ptr<FileFormatPluginInterface> codec(format.get<CreateFileFormatPluginFunction>(
        PluginLibraryLoader::CREATE_FILE_FORMAT_PLUGIN)());
    EXPECT_EQ(codec->getFileSuffix(), "first");
}

TEST(LoadedLibraries, UnloadByPathReportsWhetherThePathWasLoaded)
{
    PluginLibraryLoader loader(PluginLibraryLoader::PLUGIN);
    const QString path = fixture("ValidPlugin");
    EXPECT_FALSE(loader.unload(path));
    ASSERT_TRUE(loader.load(path).valid);
    EXPECT_TRUE(isMapped(path));
    EXPECT_TRUE(loader.unload(path));
    EXPECT_FALSE(loader.isLoaded(path));
    EXPECT_FALSE(isMapped(path));
    EXPECT_FALSE(loader.unload(path));
}

TEST(LoadedLibraries, ALaterLoadOfThePathReplacesTheHandle)
{
    PluginLibraryLoader loader(PluginLibraryLoader::TOOL);
    const QString path = fixture("ValidTool");
    ASSERT_TRUE(loader.load(path).valid);
    ASSERT_TRUE(loader.load(path).valid);
    EXPECT_EQ(loader.getLoadedPaths(), QStringList({path}));
    // One unload releases the library completely: the replaced handle was let go.
    EXPECT_TRUE(loader.unload(path));
    EXPECT_FALSE(isMapped(path));
}

TEST(LoadedLibraries, EachKindKeepsItsOwnTable)
{
    PluginLibraryLoader tools(PluginLibraryLoader::TOOL);
    PluginLibraryLoader formats(PluginLibraryLoader::FILE_FORMAT);
    const QString tool = fixture("ValidTool");
    const QString format = fixture("FormatFirst");
    ASSERT_TRUE(tools.load(tool).valid);
    ASSERT_TRUE(formats.load(format).valid);
    EXPECT_EQ(tools.getLoadedPaths(), QStringList({tool}));
    EXPECT_EQ(formats.getLoadedPaths(), QStringList({format}));
    // Refusing an unknown path must not touch the handle that the other loader holds for it.
    EXPECT_FALSE(formats.unload(tool));
    EXPECT_TRUE(tools.isLoaded(tool));
}

TEST(LoadedLibraries, TheLoaderUnloadsWhatItStillHoldsWhenItGoes)
{
    const QString path = fixture("FormatOther");
    {
        // The inner block ends the loader's life without an unload() call, so only its destructor
        // can release the library.
        PluginLibraryLoader loader(PluginLibraryLoader::FILE_FORMAT);
        ASSERT_TRUE(loader.load(path).valid);
        EXPECT_TRUE(isMapped(path));
    }
    EXPECT_FALSE(isMapped(path));
}
