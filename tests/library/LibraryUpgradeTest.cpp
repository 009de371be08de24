// The library's one-time upgrades on folders made for the test: merging a
// migrated tree into the library, loose patterns, the default collection and
// the order-prefix tidy.
#include "LibraryFiles.h"

#include "library/FolderIndex.h"
#include "library/LibraryUpgrade.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Gives each test an empty temporary folder and helpers that take paths relative to it. A test
// lays out files with touch, runs one upgrade step on them and checks the result on disk.
class UpgradeTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so a collection still open inside dir is closed
    // before QTemporaryDir removes the folder.
    void TearDown() override { LibraryCollection::closeCurrent(); }

    QString path(const QString& relative) const { return dir.filePath(relative); }
    // Makes the parent folders first, because QFile does not create them. A failed ASSERT_TRUE
    // leaves just this helper; the calling test is marked failed but runs on.
    void touch(const QString& relative, const QByteArray& bytes = "x")
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives a marker text, so a comparison tells it from one that
    // exists but is empty.
    QByteArray read(const QString& relative) const
    {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    // Lists folders and files, hidden ones such as .ptnindex included, so an equality check also
    // catches leftovers.
    QStringList tree(const QString& relative) const
    {
        QStringList all;
        QDirIterator it(path(relative), QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << QDir(path(relative)).relativeFilePath(it.next());
        all.sort();
        return all;
    }

    QTemporaryDir dir;
};

} // namespace

// A clashing file moves in under a numbered name, with the number before the extension if there is
// one: Rose.ptn becomes "Rose (2).ptn" and notes becomes "notes (2)". The index is the exception:
// the one in lib stays and no second copy appears under its name.
TEST_F(UpgradeTest, MergeNumbersClashesAndKeepsTheIndexAlreadyThere)
{
    touch("lib/My Patterns/Rose.ptn", "old rose");
    touch("lib/My Patterns/.ptnindex", "old index");
    touch("tmp/My Patterns/Rose.ptn", "new rose");
    touch("tmp/My Patterns/.ptnindex", "new index");
    touch("tmp/My Patterns/Deep/Leaf.ptn", "leaf");
    touch("tmp/Wood/Oak.ptn", "oak");
    touch("tmp/notes", "n");
    touch("lib/notes", "m");
    ASSERT_TRUE(LibraryUpgrade::mergeMoveTree(path("tmp"), path("lib")));
    EXPECT_FALSE(QFileInfo::exists(path("tmp")));
    EXPECT_EQ(read("lib/My Patterns/Rose.ptn"), "old rose");
    EXPECT_EQ(read("lib/My Patterns/Rose (2).ptn"), "new rose");
    EXPECT_EQ(read("lib/My Patterns/.ptnindex"), "old index");
    EXPECT_EQ(read("lib/My Patterns/Deep/Leaf.ptn"), "leaf");
    EXPECT_EQ(read("lib/Wood/Oak.ptn"), "oak");
    EXPECT_EQ(read("lib/notes (2)"), "n");
}

// A file named Wood blocks the folder Wood. The merge must return false and leave Oak.ptn in the
// source, so nothing is lost.
TEST_F(UpgradeTest, MergeReportsWhatCouldNotMove)
{
    touch("tmp/Wood/Oak.ptn", "oak");
    touch("lib/Wood", "a file where the folder would go");
    EXPECT_FALSE(LibraryUpgrade::mergeMoveTree(path("tmp"), path("lib")));
    EXPECT_EQ(read("tmp/Wood/Oak.ptn"), "oak");
}

// The pattern in the root moves and takes a number on a clash, the root's index is removed, and a
// file that is no pattern stays.
TEST_F(UpgradeTest, LoosePatternsGoToMyPatterns)
{
    touch("tmp/Rose.ptn", "root rose");
    touch("tmp/My Patterns/Rose.ptn", "category rose");
    touch("tmp/readme.txt");
    touch("tmp/.ptnindex");
    LibraryUpgrade::moveLoosePatterns(path("tmp"));
    EXPECT_FALSE(QFileInfo::exists(path("tmp/.ptnindex")));
    EXPECT_EQ(read("tmp/My Patterns/Rose.ptn"), "category rose");
    EXPECT_EQ(read("tmp/My Patterns/Rose (2).ptn"), "root rose");
    EXPECT_TRUE(QFileInfo::exists(path("tmp/readme.txt")));
}

TEST_F(UpgradeTest, MyPatternsFolderIgnoresCaseAndOrderPrefix)
{
    QDir().mkpath(path("a/Wood"));
    EXPECT_EQ(LibraryUpgrade::myPatternsFolder(path("a")), QString());
    QDir().mkpath(path("a/02_my patterns"));
    EXPECT_EQ(LibraryUpgrade::myPatternsFolder(path("a")), path("a/02_my patterns"));
}

// Either a "My Patterns" folder, even with an order prefix, or an existing collection file makes
// the call return false.
TEST_F(UpgradeTest, DefaultCollectionOnlyWithoutFolderOrFile)
{
    QDir().mkpath(path("lib"));
    ASSERT_TRUE(LibraryUpgrade::createDefaultCollection(path("lib")));
    {
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(path("lib/My Patterns.mpn5")), false);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->name(), "My Patterns");
        const QList<int> top = c->categoryList(0);
        ASSERT_EQ(top.size(), 2) << "the root and one category";
        EXPECT_EQ(c->catName(top.last()), "My Patterns");
        c->close();
    }
    LibraryCollection::closeCurrent();
    EXPECT_FALSE(LibraryUpgrade::createDefaultCollection(path("lib")));
    QDir().mkpath(path("other/01_My Patterns"));
    EXPECT_FALSE(LibraryUpgrade::createDefaultCollection(path("other")));
    EXPECT_FALSE(QFileInfo::exists(path("other/My Patterns.mpn5")));
}

// Two renames count: 01_Oak.ptn to Oak.ptn and 03_Leaves to Leaves. 01_Rose.ptn is the one skip,
// since Rose.ptn exists, and 04_notes.txt counts as neither. The index goes from the folder whose
// contents were renamed but stays in Wood, where nothing changed.
TEST_F(UpgradeTest, TidyRenamesContentsFirstAndSkipsNamesInUse)
{
    touch("lib/01_Rose.ptn", "numbered");
    touch("lib/Rose.ptn", "plain");
    touch("lib/03_Leaves/01_Oak.ptn", "oak");
    touch("lib/03_Leaves/.ptnindex", "index");
    touch("lib/Wood/Elm.ptn", "elm");
    touch("lib/Wood/.ptnindex", "kept index");
    touch("lib/04_notes.txt", "not a pattern");
    EXPECT_TRUE(LibraryUpgrade::hasOrderPrefixes(path("lib")));
    int renamed = 0, skipped = 0;
    LibraryUpgrade::stripOrderPrefixes(path("lib"), renamed, skipped);
    EXPECT_EQ(renamed, 2);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(tree("lib"), QStringList({"01_Rose.ptn", "04_notes.txt", "Leaves", "Leaves/Oak.ptn", "Rose.ptn",
                                        "Wood", "Wood/.ptnindex", "Wood/Elm.ptn"}));
    EXPECT_EQ(read("lib/Rose.ptn"), "plain");
    // Asks about Wood because lib itself still holds the skipped 01_Rose.ptn.
    EXPECT_FALSE(LibraryUpgrade::hasOrderPrefixes(path("lib/Wood")));
}

TEST_F(UpgradeTest, HasOrderPrefixesLooksAtFoldersAndPatternsOnly)
{
    struct Case {
        QString file;
        bool expected;
    };
    // Each case has a top folder of its own, a to e, so files from earlier cases cannot affect the
    // answer. The root is cut from the path: "b/Wood/01_Oak.ptn" is checked from b.
    const Case cases[] = {
        {"a/01_x.txt", false}, {"b/Wood/01_Oak.ptn", true}, {"c/02_Wood/Oak.ptn", true}, {"d/Wood/Oak.ptn", false},
        {"e/x01_Oak.ptn", false},
    };
    for (const Case& c : cases) {
        touch(c.file);
        const QString root = path(c.file.section('/', 0, 0));
        EXPECT_EQ(LibraryUpgrade::hasOrderPrefixes(root), c.expected) << qPrintable(c.file);
    }
}
