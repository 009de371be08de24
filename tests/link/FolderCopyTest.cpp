/*
 * Checks copyDir and clearDir on real files below a temporary folder that each test gets fresh
 * from the fixture. A test builds its files with put or tree, runs the call, then reads both sides
 * back with get, so source and destination are each checked. The third argument of copyDir selects
 * a move: with true, what was copied is gone from the source afterwards. Links and relative paths
 * matter throughout, because both calls must act on a link itself and not on what it points to.
 */
#include "link/FolderCopy.h"
#include "support/Absent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    // QFile::open makes no folders, so the parents have to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT here leaves put but not the calling test, which goes on and fails at its own
    // checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray get(const QString& path)
{
    QFile f(path);
    // The marker tells a file that cannot be opened from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class FolderCopy : public ::testing::Test {
protected:
    QString at(const QString& rel) const { return tmp.path() + QLatin1Char('/') + rel; }
    // src/a.txt, src/sub/b.txt, src/sub/deeper/c.txt
    void tree()
    {
        put(at("src/a.txt"), "alpha");
        put(at("src/sub/b.txt"), "beta");
        put(at("src/sub/deeper/c.txt"), "gamma");
    }
    QTemporaryDir tmp;
};

TEST_F(FolderCopy, FolderOntoMissingPathCreatesItWithParents)
{
    tree();
    // Neither x nor x/y exists yet, so the call has to make both before dst.
    EXPECT_TRUE(copyDir(at("src"), at("x/y/dst"), false));
    EXPECT_EQ(get(at("x/y/dst/a.txt")), "alpha");
    EXPECT_EQ(get(at("x/y/dst/sub/deeper/c.txt")), "gamma");
    EXPECT_EQ(get(at("src/sub/b.txt")), "beta");
}

TEST_F(FolderCopy, FileIntoFolderReplacesSameName)
{
    put(at("a.txt"), "new");
    put(at("dst/a.txt"), "old");
    // The destination is an existing folder, so the file lands inside it under its own name, as
    // dst/a.txt.
    EXPECT_TRUE(copyDir(at("a.txt"), at("dst"), false));
    EXPECT_EQ(get(at("dst/a.txt")), "new");
    EXPECT_TRUE(QFile::exists(at("a.txt")));
}

TEST_F(FolderCopy, MoveRemovesSourceTreeButHiddenEntriesKeepFolder)
{
    tree();
    EXPECT_TRUE(copyDir(at("src"), at("dst"), true));
    EXPECT_FALSE(QFileInfo::exists(at("src")));
    EXPECT_EQ(get(at("dst/sub/b.txt")), "beta");

    put(at("src2/a.txt"), "alpha");
    put(at("src2/.hidden"), "h");
    // The call reports success although .hidden is neither copied nor removed; src2 stays because
    // it still holds that entry.
    EXPECT_TRUE(copyDir(at("src2"), at("dst2"), true));
    EXPECT_TRUE(QFileInfo::exists(at("src2/.hidden")));
    EXPECT_FALSE(QFileInfo::exists(at("src2/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(at("dst2/.hidden")));
}

TEST_F(FolderCopy, MissingSourceGivesFalseAndCreatesNothing)
{
    EXPECT_FALSE(copyDir(at("nothing"), at("dst"), false));
    EXPECT_FALSE(QFileInfo::exists(at("dst")));
}

TEST_F(FolderCopy, FailedEntryMakesFolderCopyFail)
{
    tree();
    // A folder stands where the file a.txt would go (a file is copied into
    // a folder of its own name, so that folder holds one more).
    QDir().mkpath(at("dst/a.txt/a.txt"));
    // One failed entry makes the result false but does not stop the rest of the move.
    EXPECT_FALSE(copyDir(at("src"), at("dst"), true));
    // The entries that could be moved are; the failed one stays at the source.
    EXPECT_EQ(get(at("dst/sub/b.txt")), "beta");
    EXPECT_EQ(get(at("src/a.txt")), "alpha");
}

TEST_F(FolderCopy, FailedCopyKeepsExistingDestination)
{
    // Readable to open, failing on the first read.
    if (!QFile::exists(QStringLiteral("/proc/self/mem")))
        HB_ABSENT("no /proc");
    put(at("dst.bin"), "keep");
    // Reading this node starts at address 0, which is not mapped, so the open succeeds and the
    // first read fails.
    EXPECT_FALSE(copyDir(QStringLiteral("/proc/self/mem"), at("dst.bin"), false));
    EXPECT_EQ(get(at("dst.bin")), "keep");
    // With dst.bin as the sole file, a partly written copy left beside it would show up here.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"dst.bin"});
}

TEST_F(FolderCopy, RefusesFolderIntoItselfAndFileOntoItself)
{
    tree();
    EXPECT_FALSE(copyDir(at("src"), at("src/sub/inner"), false));
    EXPECT_FALSE(QFileInfo::exists(at("src/sub/inner")));
    EXPECT_FALSE(copyDir(at("src"), at("src"), true));
    EXPECT_FALSE(copyDir(at("src/a.txt"), at("src"), true));
    // The same file spelled another way, so comparing the path texts alone would not notice it.
    EXPECT_FALSE(copyDir(at("src/a.txt"), at("src/./a.txt"), true));
    EXPECT_EQ(get(at("src/a.txt")), "alpha");
    // Through a link to the source, too.
    ASSERT_EQ(::symlink(QFile::encodeName(at("src")).constData(),
                        QFile::encodeName(at("alias")).constData()), 0);
    // The text alias/copy does not begin with src, yet it resolves to src/copy, inside the source.
    EXPECT_FALSE(copyDir(at("src"), at("alias/copy"), false));
    EXPECT_FALSE(QFileInfo::exists(at("src/copy")));
}

TEST_F(FolderCopy, LinksAreCopiedAsLinksNotFollowed)
{
    tree();
    put(at("outside/secret.txt"), "s");
    // The target is relative to the folder holding the link. As dst lies beside src, the copied
    // link still resolves to the same outside folder.
    ASSERT_EQ(::symlink("../outside", QFile::encodeName(at("src/out")).constData()), 0);
    EXPECT_TRUE(copyDir(at("src"), at("dst"), false));
    const QFileInfo link(at("dst/out"));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(get(at("dst/out/secret.txt")), "s");

    // dst/out still points outside, so the clearing has to delete the link without descending into
    // it.
    clearDir(at("dst"));
    EXPECT_FALSE(QFileInfo(at("dst")).exists());
    EXPECT_EQ(get(at("outside/secret.txt")), "s");
}

TEST_F(FolderCopy, ClearDirRemovesFolderItselfAndRefusesDangerousPaths)
{
    tree();
    clearDir(at("src"));
    EXPECT_FALSE(QFileInfo::exists(at("src")));
    clearDir(at("missing"));

    put(at("cwd/keep.txt"), "k");
    const QString before = QDir::currentPath();
    // Qt takes an empty path as the current folder, so the test moves into a folder whose file
    // would show a wrong clearing.
    QDir::setCurrent(at("cwd"));
    clearDir(QString());
    QDir::setCurrent(before);
    EXPECT_EQ(get(at("cwd/keep.txt")), "k");

    // The test runs with a private home folder.
    const QString home = QDir::homePath();
    put(home + "/keep.txt", "k");
    clearDir(home);
    clearDir(home + "/.");
    EXPECT_EQ(get(home + "/keep.txt"), "k");
}

TEST_F(FolderCopy, ClearDirThroughLinkRemovesOnlyTheLink)
{
    put(at("outside/secret.txt"), "s");
    ASSERT_EQ(::symlink(QFile::encodeName(at("outside")).constData(),
                        QFile::encodeName(at("alias")).constData()), 0);
    clearDir(at("alias"));
    // Asks about the link itself, since exists() follows a link and reports on its target.
    EXPECT_FALSE(QFileInfo(at("alias")).isSymLink());
    EXPECT_EQ(get(at("outside/secret.txt")), "s");
}

} // namespace
