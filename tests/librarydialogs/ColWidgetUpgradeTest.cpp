// The upgrade steps of a rescan: conversion of older collection files, the
// migration check, offer and migration of the default collection, and the
// order-prefix tidy offer, on a home and library folder made for the test.
#include "BrowserFixture.h"
#include "ScriptedLibraryPrompts.h"

#include "support/LogCapture.h"

#include "library/LibraryUpgrade.h"

#include <QDirIterator>

namespace {

// The settings that record finished upgrade steps between program starts. SetUp sets them to
// false, so a test begins as if nothing had been offered yet; TearDown sets them to true, so what
// runs later finds the upgrade done.
const char* migratedKey = "patterns/myPatternsFolderMigrated";
const char* revalidatedKey = "patterns/migrationFlagRevalidated";
const char* tidiedKey = "patterns/orderPrefixesRemoved";

class UpgradeFixture : public BrowserFixture {
protected:
    ScriptedLibraryPrompts prompts;

    void SetUp() override
    {
        BrowserFixture::SetUp();
        for (const char* key : {migratedKey, revalidatedKey, tidiedKey})
            set(key, false);
        // These two are static members of ColWidget and outlive a test, so they have to be reset
        // by hand. They hold back a second question within one run, while the settings do so
        // across runs.
        ColWidget::migrationOffered = false;
        ColWidget::tidyOffered = false;
        QDir().mkpath(home());
        QDir().mkpath(lib());
    }
    void TearDown() override
    {
        for (const char* key : {migratedKey, revalidatedKey, tidiedKey})
            set(key, true);
        ColWidget::migrationOffered = true;
        ColWidget::tidyOffered = true;
        BrowserFixture::TearDown();
    }

    static void set(const char* key, bool value)
    {
        TykSettings settings;
        settings.setValue(key, value);
    }
    // A missing key reads as false, so a check for false does not tell a key that was never
    // written from one written as false.
    static bool get(const char* key)
    {
        TykSettings settings;
        return settings.value(key, false).toBool();
    }
    QString home() const { return path("home"); }
    QString lib() const { return path("lib"); }
    QString mpn5() const { return LibraryUpgrade::defaultCollection(lib()); }

    // Makes the parent folders too. The three bytes written are no valid collection, which the
    // conversion test counts on. A failing ASSERT leaves just this helper, not the test that
    // called it.
    void touch(const QString& file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The default collection with patterns in categories.
    void makeDefault(const std::function<void(LibraryCollection*)>& fill)
    {
        // An existing file is opened again and added to, so a test can check an empty collection
        // first and fill it later. It is closed before the test goes on, so that checkMigration
        // does not meet it still open.
        LibraryCollection* c = LibraryCollection::open(QUrl::fromLocalFile(mpn5()), true);
        ASSERT_NE(c, nullptr);
        fill(c);
        c->close();
        LibraryCollection::closeCurrent();
    }
    // Category 0 is passed for a pattern that belongs to none of the categories made with
    // addCategory. A result of 0 or less from addItem counts as a failure.
    static void add(LibraryCollection* c, const QString& name, int category)
    {
        Pattern p = makeTestPattern(name);
        ASSERT_GT(c->addItem(&p, category), 0);
    }
    // Hidden files are included because .ptnindex starts with a dot; an empty folder does not show
    // up. The iterator promises no order, hence the sort by character code: "My Patterns.mpn5.bak"
    // comes before "My Patterns/Rose.ptn" because '.' is below '/', and "Rose (2).ptn" before
    // "Rose.ptn" because a space is below '.'.
    QStringList libraryTree() const
    {
        QStringList all;
        QDirIterator it(lib(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            all << QDir(lib()).relativeFilePath(it.next());
        all.sort();
        return all;
    }
};

} // namespace

// Both old files exist but hold junk, so converting the old default fails. Even then the
// favourites are not tried in its place.
TEST_F(UpgradeFixture, ConversionPrefersTheOldDefaultAndNeverReplaces)
{
    touch(LibraryUpgrade::oldDefaultCollection(home()));
    touch(LibraryUpgrade::oldFavouritesCollection(home()));
    {
        LogCapture log;
        EXPECT_FALSE(LibraryUpgrade::convertOldCollections(home(), lib()));
        EXPECT_TRUE(log.contains("converting My Patterns"));
        EXPECT_FALSE(log.contains("converting favorites"));
        EXPECT_TRUE(log.contains("convert returned Failure"));
    }
    // The mere presence of the new default file stops the conversion, whatever the file holds. The
    // first capture ended with its block, so the second sees the messages of this call alone.
    touch(mpn5());
    LogCapture log;
    LibraryUpgrade::convertOldCollections(home(), lib());
    EXPECT_FALSE(log.contains("converting"));
}

// The folder is recognised in spite of its "02_" prefix. Below it, a/b/c is three levels deep and
// still searched; a/b/c/d is a fourth and is not. The revalidated key is set so that the check of
// a stale flag plays no part.
TEST_F(UpgradeFixture, AFolderWithPatternsCountsAsMigratedDownToThreeLevels)
{
    struct Case {
        const char* file;
        bool migrated;
    };
    const Case cases[] = {
        {"02_My Patterns/a/b/c/Rose.ptn", true},
        {"02_My Patterns/a/b/c/d/Rose.ptn", false},
    };
    for (const Case& c : cases) {
        // The file of the previous case would otherwise count for this one. The removal takes the
        // library folder itself away, so it is made again.
        QDir(lib()).removeRecursively();
        QDir().mkpath(lib());
        set(migratedKey, false);
        set(revalidatedKey, true);
        ColWidget::migrationOffered = true; // no question either way
        touch(lib() + '/' + c.file);
        browser->checkMigration(lib());
        EXPECT_EQ(get(migratedKey), c.migrated) << c.file;
    }
}

// Button 0 answers No. After the flag is cleared by hand, the static migrationOffered is all that
// is left to hold back a second question.
TEST_F(UpgradeFixture, NoSetsTheFlagAndTheQuestionIsAskedOnce)
{
    makeDefault([](LibraryCollection* c) { add(c, "Rose", 0); });
    prompts.button(0);
    browser->checkMigration(lib());
    EXPECT_EQ(prompts.asked, QStringList({"question|Upgrade Pattern Library"}));
    EXPECT_TRUE(get(migratedKey));
    EXPECT_TRUE(QFileInfo::exists(mpn5()));
    set(migratedKey, false);
    browser->checkMigration(lib());
    EXPECT_EQ(prompts.asked.size(), 1) << "asked once per run";
}

// The second start of a new user: the first made the default collection,
// empty. Nothing is offered, and the flag stays unset for the day it fills.
TEST_F(UpgradeFixture, TheEmptyDefaultCollectionIsNotOffered)
{
    ASSERT_TRUE(LibraryUpgrade::createDefaultCollection(lib()));
    LibraryCollection::closeCurrent();
    browser->checkMigration(lib());
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_FALSE(get(migratedKey));

    // migrationOffered is not reset here, so the question also shows that the check of the empty
    // collection did not use up the one offer of this run.
    makeDefault([](LibraryCollection* c) { add(c, "Rose", 0); });
    prompts.button(0);
    browser->checkMigration(lib());
    EXPECT_EQ(prompts.asked, QStringList({"question|Upgrade Pattern Library"}));
}

// The flag says migrated, but the pattern is still in the collection and no folder holds it. One
// call finds this, logs it, records the recheck and goes on to ask the question.
TEST_F(UpgradeFixture, AStaleFlagIsClearedOnceAndTheOfferReturns)
{
    makeDefault([](LibraryCollection* c) { add(c, "Rose", 0); });
    set(migratedKey, true);
    LogCapture log;
    prompts.button(0);
    browser->checkMigration(lib());
    EXPECT_TRUE(log.contains("flag set but the library is NOT migrated"));
    EXPECT_TRUE(get(revalidatedKey));
    EXPECT_EQ(prompts.asked, QStringList({"question|Upgrade Pattern Library"}));
    // Declined: the flag stands and is not checked again.
    ColWidget::migrationOffered = false;
    browser->checkMigration(lib());
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(get(migratedKey));
}

// Patterns without a category and those in the category "My Patterns" go to the same folder, so
// the second Rose becomes "Rose (2).ptn". The collection itself is kept under a .bak name.
TEST_F(UpgradeFixture, MigrationMovesEveryPatternIntoFolders)
{
    makeDefault([this](LibraryCollection* c) {
        const int mine = c->addCategory(0, "My Patterns");
        const int wood = c->addCategory(0, "Wood");
        add(c, "Rose", 0);
        add(c, "Rose", mine);
        add(c, "Oak", wood);
    });
    // Wood already exists in the library with an index of its own. The merge has to add Oak.ptn to
    // that folder without replacing the index.
    QDir().mkpath(lib() + "/Wood");
    {
        QFile index(lib() + "/Wood/.ptnindex");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("existing");
    }
    prompts.button(1);
    LogCapture log;
    browser->checkMigration(lib());
    EXPECT_TRUE(log.contains("migrated My Patterns: 3 exported, 0 failed"));
    EXPECT_EQ(libraryTree(), QStringList({"My Patterns.mpn5.bak", "My Patterns/.ptnindex", "My Patterns/Rose (2).ptn",
                                          "My Patterns/Rose.ptn", "Wood/.ptnindex", "Wood/Oak.ptn"}));
    QFile index(lib() + "/Wood/.ptnindex");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll(), "existing");
    EXPECT_TRUE(get(migratedKey));
    EXPECT_FALSE(QFileInfo::exists(LibraryUpgrade::migrationFolder(lib())));
}

// Pausing after one export leaves One.ptn in the migration folder, the collection in place and the
// flag unset. The second run picks up from there: the final tree has One.ptn once and no "One
// (2).ptn".
TEST_F(UpgradeFixture, ACancelPausesAndTheNextRunResumes)
{
    makeDefault([](LibraryCollection* c) {
        for (const char* name : {"One", "Two", "Three"})
            add(c, name, 0);
    });
    prompts.button(1);
    prompts.cancelAfter = 1;
    LogCapture log;
    browser->checkMigration(lib());
    EXPECT_TRUE(log.contains("My Patterns migration paused after 1 exported"));
    EXPECT_TRUE(QFileInfo::exists(mpn5()));
    EXPECT_FALSE(get(migratedKey));
    EXPECT_TRUE(QFileInfo::exists(LibraryUpgrade::migrationFolder(lib()) + "/One.ptn"));

    ColWidget::migrationOffered = false;
    prompts.cancelAfter = -1;
    prompts.button(1);
    browser->checkMigration(lib());
    EXPECT_EQ(libraryTree(), QStringList({"My Patterns.mpn5.bak", "My Patterns/One.ptn",
                                          "My Patterns/Three.ptn", "My Patterns/Two.ptn"}));
}

// A plain file named Wood blocks the folder of that category, so Oak fails while Rose can be
// copied. One failure is enough to keep the collection from being renamed to its backup.
TEST_F(UpgradeFixture, FailedExportsStopBeforeTheMerge)
{
    makeDefault([](LibraryCollection* c) {
        const int wood = c->addCategory(0, "Wood");
        add(c, "Oak", wood);
        add(c, "Rose", 0);
    });
    // Something already stands where the category's folder would go.
    touch(LibraryUpgrade::migrationFolder(lib()) + "/Wood");
    prompts.button(1);
    browser->checkMigration(lib());
    EXPECT_TRUE(QFileInfo::exists(mpn5()));
    EXPECT_FALSE(QFileInfo::exists(LibraryUpgrade::backupPath(lib())));
    EXPECT_FALSE(get(migratedKey));
    ASSERT_EQ(prompts.asked.size(), 3) << qPrintable(prompts.asked.join("\n"));
    EXPECT_TRUE(prompts.asked[2].startsWith("box|Upgrade Pattern Library|1 pattern(s) could not be copied"));
}

// Here the export succeeds and the merge is what fails, because a file named Wood stands in the
// library itself. The collection is already backed up by then, so the left-over patterns must end
// up where the user can find them.
TEST_F(UpgradeFixture, FilesTheMergeCannotMoveStayVisible)
{
    makeDefault([](LibraryCollection* c) {
        const int wood = c->addCategory(0, "Wood");
        add(c, "Oak", wood);
    });
    touch(lib() + "/Wood");
    prompts.button(1);
    browser->checkMigration(lib());
    EXPECT_TRUE(QFileInfo::exists(lib() + "/Not Migrated/Wood/Oak.ptn"));
    EXPECT_TRUE(QFileInfo::exists(LibraryUpgrade::backupPath(lib())));
    EXPECT_TRUE(prompts.asked.last().contains("\"Not Migrated\"")) << qPrintable(prompts.asked.last());
}

// After the static is reset, the stored key alone holds back the second question; the migration
// test above checks the opposite pairing.
TEST_F(UpgradeFixture, TidyOfferIsMadeOnceAndNoStillSetsTheKey)
{
    touch(lib() + "/01_Rose.ptn");
    prompts.button(0);
    browser->offerToStripOrderPrefixes(lib());
    EXPECT_EQ(prompts.asked, QStringList({"question|Tidy Pattern Names"}));
    EXPECT_TRUE(get(tidiedKey));
    EXPECT_TRUE(QFileInfo::exists(lib() + "/01_Rose.ptn"));
    ColWidget::tidyOffered = false;
    browser->offerToStripOrderPrefixes(lib());
    EXPECT_EQ(prompts.asked.size(), 1);
}

// "02_Oak" can become "Oak", but "01_Rose" would become "Rose", which is taken, so it keeps its
// number: one renamed, one kept.
TEST_F(UpgradeFixture, TidyYesRenamesReportsSkipsAndRescans)
{
    touch(lib() + "/01_Rose.ptn");
    touch(lib() + "/Rose.ptn");
    touch(lib() + "/02_Oak.ptn");
    prompts.button(1);
    ColWidget::migrationOffered = true; // the rescan's own upgrade steps ask nothing
    // The count is compared with its value just before the call, so earlier scans do not matter.
    const int scans = browser->rescanCount;
    browser->offerToStripOrderPrefixes(lib());
    EXPECT_TRUE(QFileInfo::exists(lib() + "/Oak.ptn"));
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1], "box|Tidy Pattern Names|Renamed 1 item(s). 1 kept their numbers because the "
                                "shorter name was already in use.");
    EXPECT_EQ(browser->rescanCount, scans + 1);
}
