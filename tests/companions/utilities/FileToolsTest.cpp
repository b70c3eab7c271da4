/*
 * Checks how paths are split into name, stem and suffix, and how suffixes are replaced or
 * completed, by comparing results with literal expectations.
 */
#include <gtest/gtest.h>

#include "FileTools.h"

TEST(FileTools, SuffixesAndNames)
{
    struct Case
    {
        const char* path;
        const char* suffix;
        const char* name;
        const char* stem;
    };
    // Only the last dot of the last path component counts, and not one that opens the name:
    // "dir.with.dots/file" and ".hidden" have no suffix. A trailing dot gives an empty suffix but
    // is still cut from the stem.
    const Case cases[] = {
        {"Models/bunny.slf", "slf", "bunny.slf", "bunny"},
        {"scene.tar.tly", "tly", "scene.tar.tly", "scene.tar"},
        {"noSuffix", "", "noSuffix", "noSuffix"},
        {"dir.with.dots/file", "", "file", "file"},
        {"/abs/.hidden", "", ".hidden", ".hidden"},
        {"trailing.", "", "trailing.", "trailing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileTools::getSuffix(c.path), c.suffix);
        EXPECT_EQ(FileTools::getFileName(c.path), c.name);
        EXPECT_EQ(FileTools::getFileNameWithoutSuffix(c.path), c.stem);
    }
}

TEST(FileTools, ReplacingAndCompletingSuffixes)
{
    EXPECT_EQ(FileTools::replaceSuffix("a/b.slf", "tly"), "a/b.tly");
    EXPECT_EQ(FileTools::replaceSuffix("a.dir/b", "png"), "a.dir/b.png");
    EXPECT_EQ(FileTools::autoCompleteSuffix("scene", "tly"), "scene.tly");
    EXPECT_EQ(FileTools::autoCompleteSuffix("scene.tly", "tly"), "scene.tly");
    // The comparison ignores case and keeps the text as written, while a different suffix is added
    // to, not replaced.
    EXPECT_EQ(FileTools::autoCompleteSuffix("scene.TLY", "tly"), "scene.TLY");
    EXPECT_EQ(FileTools::autoCompleteSuffix("scene.slf", "tly"), "scene.slf.tly");
}
