/*
 * Walks a small temporary directory tree with a DirWalk subclass that records each file it is
 * handed, and checks the order, the nesting and the flow of the user data. The Found object passed
 * to execute() points to one shared path list and carries two depth numbers. Sub-directories are
 * walked by the object that createDirWalk() returns, on a copy of Found, and the assignment
 * operator brings the result back to the parent. A walk over a missing directory has to fail
 * without recording a file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "DirWalk.h"

namespace
{

struct Found : UserDataInterface
{
    QStringList* files = nullptr; // shared by all copies
    int depth = 0;
    int deepest = 0;

    UserDataInterface* copy() const override { return new Found(*this); }
    // Merges instead of copying: deepest keeps the larger of the two values, so a shallow sub-walk
    // can't lower it, and depth is left out so that the parent keeps its own level. The cast
    // requires other to be a Found.
    UserDataInterface& operator=(const UserDataInterface& other) override
    {
        const Found& found = static_cast<const Found&>(other);
        files = found.files;
        deepest = std::max(deepest, found.deepest);
        return *this;
    }
};

class RecordingWalk : public DirWalk
{
public:
    using DirWalk::DirWalk;
    QStringList directories;

protected:
    // Needs user data that is a Found with files set, as neither pointer is checked.
    void applyFileMethod() override
    {
        Found* found = static_cast<Found*>(getUserData());
        found->files->append(getEntryPath());
        found->deepest = std::max(found->deepest, found->depth);
    }
    void applyDirectoryMethod() override { directories.append(getEntryName()); }
    DirWalk* createDirWalk(const QString& directory, QDir::Filters filter,
                           QDir::SortFlags sort) const override;
};

// Walks the sub-directories and marks what it finds as found below the top.
class DeeperWalk : public RecordingWalk
{
public:
    using RecordingWalk::RecordingWalk;

protected:
    // The depth is set before the base method reads it; the other way round, the first file of a
    // sub-walk would count as depth 0.
    void applyFileMethod() override
    {
        static_cast<Found*>(getUserData())->depth = 1;
        RecordingWalk::applyFileMethod();
    }
};

// Defined down here because DeeperWalk must be a complete type to be created. DeeperWalk inherits
// this method, so b_sub/inner is walked by a DeeperWalk too and its file also counts as depth 1.
DirWalk* RecordingWalk::createDirWalk(const QString& directory, QDir::Filters filter,
                                      QDir::SortFlags sort) const
{
    return new DeeperWalk(directory, filter, sort);
}

// A failed assertion leaves only this function; the calling test carries on.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(DirWalk, VisitsFilesAndWalksSubDirectoriesWithACopyOfTheUserData)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path();
    QDir(root).mkpath("b_sub/inner");
    touch(root + "/a.txt");
    touch(root + "/c.txt");
    touch(root + "/b_sub/x.kvb");
    touch(root + "/b_sub/inner/y.kvb");

    QStringList files;
    Found found;
    found.files = &files;
    RecordingWalk walk(root, QDir::Dirs | QDir::Files | QDir::NoSymLinks,
                       QDir::Name | QDir::DirsFirst);
    EXPECT_TRUE(walk.execute(&found));
    EXPECT_EQ(walk.directories, QStringList{"b_sub"});
    // DirsFirst enters a directory before the files beside it are handled, so the innermost file
    // comes first and the top files last.
    EXPECT_EQ(files, (QStringList{root + "/b_sub/inner/y.kvb", root + "/b_sub/x.kvb",
                                  root + "/a.txt", root + "/c.txt"}));
    // The sub-walk's result came back through the assignment; its depth stayed with the copy.
    EXPECT_EQ(found.deepest, 1);
    EXPECT_EQ(found.depth, 0);

    files.clear();
    // Without QDir::Dirs the sub-directory isn't entered, and Unsorted promises no order, hence
    // the sort before comparing.
    RecordingWalk filesOnly(root, QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    EXPECT_TRUE(filesOnly.execute(&found));
    files.sort();
    EXPECT_EQ(files, (QStringList{root + "/a.txt", root + "/c.txt"}));
}

TEST(DirWalk, AMissingDirectoryCannotBeWalked)
{
    QStringList files;
    Found found;
    found.files = &files;
    RecordingWalk walk("/nonexistent/tessaly/dir", QDir::Files, QDir::Unsorted);
    EXPECT_FALSE(walk.execute(&found));
    EXPECT_TRUE(files.isEmpty());
}
