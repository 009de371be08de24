/*
 * Checks the stored lists of recently used items and their thumbnail files. Entries live in the
 * settings as one array for each kind, newest first and at most ten; pictures are separate files
 * named after kind and id. The tests go through add, save, load, rename and remove, and look at
 * the settings array or the picture file directly where load alone would not show a leftover.
 */
#include "widgets/RecentItems.h"
#include "core/TykSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A kind of its own keeps these tests out of the lists stored under other names.
const QString kind = QStringLiteral("testkind");

QPixmap picture(QColor colour)
{
    QPixmap p(8, 8);
    p.fill(colour);
    return p;
}

QStringList ids(const QList<RecentItems::Entry>& list)
{
    QStringList out;
    for (const auto& e : list)
        out << e.id;
    return out;
}

class RecentItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings and files outlast a test, so both are cleared. The thumbnails matter as much as
        // the list: add uses a file that is already there when it gets no picture, so a leftover
        // for "b" would give that entry a thumbnail it should not have.
        RecentItems::save(kind, {});
        for (const char* id : {"/a/b.ptn", "a", "b", "c", "gone"})
            QFile::remove(RecentItems::thumbPathFor(kind, id));
    }
};

} // namespace

TEST_F(RecentItemsTest, ThumbnailNameIsKindAndMd5OfId)
{
    const QString path = RecentItems::thumbPathFor("patterns", "/a/b.ptn");
    // The standard MD5 of "/a/b.ptn", worked out apart from the program.
    EXPECT_EQ(QFileInfo(path).fileName(), "patterns_82c2b37b2c96aecc6e1dfe9233540e34.png");
    EXPECT_EQ(QFileInfo(path).absolutePath(),
              QFileInfo(TykSettings::downloadDir() + "/recent_thumbs").absoluteFilePath());
    EXPECT_TRUE(QFileInfo(RecentItems::thumbDir()).isDir());
}

TEST_F(RecentItemsTest, AddingAgainMovesToFrontOnce)
{
    RecentItems::add(kind, "a", "A", QPixmap());
    RecentItems::add(kind, "b", "B", QPixmap());
    // The second add moves "a" from the back to the front and takes the new name, without leaving
    // a second entry.
    RecentItems::add(kind, "a", "A2", QPixmap());
    const auto list = RecentItems::load(kind);
    EXPECT_EQ(ids(list), QStringList({"a", "b"}));
    EXPECT_EQ(list[0].name, "A2");
}

TEST_F(RecentItemsTest, EmptyIdDoesNothing)
{
    // A picture is passed as well, to show that the empty id alone is enough to refuse the entry.
    RecentItems::add(kind, "", "x", picture(Qt::red));
    EXPECT_TRUE(RecentItems::load(kind).isEmpty());
}

TEST_F(RecentItemsTest, EleventhDropsOldestAndArrayHoldsTen)
{
    for (int i = 0; i < 11; ++i)
        RecentItems::add(kind, QString::number(i), QString::number(i), QPixmap());
    const auto list = RecentItems::load(kind);
    ASSERT_EQ(list.size(), 10);
    // The ids added are 0 to 10, so the newest, 10, is in front and 0 has dropped out.
    EXPECT_EQ(list.first().id, "10");
    EXPECT_EQ(list.last().id, "1");
    TykSettings settings;
    // Reads the stored size, because load could hide an eleventh element by cutting the list
    // itself.
    EXPECT_EQ(settings.beginReadArray("recentlib/" + kind), 10);
    settings.endArray();
}

TEST_F(RecentItemsTest, LongStoredArrayLoadsFirstTenAndSkipsEmptyIds)
{
    {
        TykSettings settings;
        settings.beginWriteArray("recentlib/" + kind);
        // The limit counts stored elements before the empty one is skipped: indexes 0 to 9 are
        // read and 3 is left out. That gives nine entries, and index 10 does not move up to fill
        // the gap.
        for (int i = 0; i < 14; ++i) {
            settings.setArrayIndex(i);
            settings.setValue("id", i == 3 ? QString() : QString::number(i));
            settings.setValue("name", "n");
            settings.setValue("thumb", "");
        }
        settings.endArray();
    }
    EXPECT_EQ(ids(RecentItems::load(kind)), QStringList({"0", "1", "2", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(RecentItemsTest, SavingShorterListLeavesNoOldElements)
{
    QList<RecentItems::Entry> five;
    for (int i = 0; i < 5; ++i)
        five << RecentItems::Entry{QString::number(i), "n", ""};
    RecentItems::save(kind, five);
    RecentItems::save(kind, five.mid(0, 2));
    TykSettings settings;
    EXPECT_EQ(settings.beginReadArray("recentlib/" + kind), 2);
    // An index past the array's size still reads the raw keys, so an element left from the longer
    // list would be found here.
    settings.setArrayIndex(3);
    EXPECT_FALSE(settings.contains("id"));
    settings.endArray();
}

TEST_F(RecentItemsTest, PictureIsStoredAndKeptForEmptyPicture)
{
    RecentItems::add(kind, "a", "A", picture(Qt::red));
    const QString path = RecentItems::thumbPathFor(kind, "a");
    auto list = RecentItems::load(kind);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].thumb, path);
    // Reads the file back from disk, so this proves the picture itself was written and not just
    // its path.
    EXPECT_EQ(QImage(path).pixelColor(2, 2), QColor(Qt::red));

    RecentItems::add(kind, "b", "B", QPixmap());
    RecentItems::add(kind, "a", "A", QPixmap()); // file still there: used again
    list = RecentItems::load(kind);
    // Entry "a" keeps its picture although the last add had none; "b" never had one, so its path
    // is empty.
    EXPECT_EQ(list[0].thumb, path);
    EXPECT_TRUE(list[1].thumb.isEmpty());
}

TEST_F(RecentItemsTest, RemoveOfUnlistedIdStillDeletesItsThumbnail)
{
    RecentItems::add(kind, "a", "A", picture(Qt::red));
    RecentItems::add(kind, "gone", "Gone", picture(Qt::blue));
    // The list is "gone", "a", so last() keeps "a". Saving directly shortens the list without
    // calling remove.
    RecentItems::save(kind, {RecentItems::load(kind).last()}); // "gone" fell off
    ASSERT_EQ(ids(RecentItems::load(kind)), QStringList{"a"});

    // The file name follows from kind and id alone, so no list entry is needed to find it.
    RecentItems::remove(kind, "gone");
    EXPECT_FALSE(QFile::exists(RecentItems::thumbPathFor(kind, "gone")));
    EXPECT_EQ(ids(RecentItems::load(kind)), QStringList{"a"});

    RecentItems::remove(kind, "a");
    EXPECT_TRUE(RecentItems::load(kind).isEmpty());
    EXPECT_FALSE(QFile::exists(RecentItems::thumbPathFor(kind, "a")));
}

TEST_F(RecentItemsTest, RenameToSameIdChangesNothing)
{
    RecentItems::add(kind, "a", "A", picture(Qt::red));
    RecentItems::rename(kind, "a", "a", "New name");
    const auto list = RecentItems::load(kind);
    ASSERT_EQ(list.size(), 1);
    // With the same id on both sides even the new name is ignored.
    EXPECT_EQ(list[0].name, "A");
    EXPECT_TRUE(QFile::exists(RecentItems::thumbPathFor(kind, "a")));
}

TEST_F(RecentItemsTest, RenameMovesThumbnailAndPointsEveryMatchingEntryAtIt)
{
    RecentItems::add(kind, "b", "B", picture(Qt::green));
    RecentItems::add(kind, "a", "A", picture(Qt::red));
    // A hand-written list may hold an id twice; both follow the rename.
    auto list = RecentItems::load(kind);
    // The list is now a, b, a.
    list.append(list[0]);
    RecentItems::save(kind, list);
    // A stale file at the new path is replaced by the moved one.
    RecentItems::add(kind, "c", "C", picture(Qt::blue));
    // Adding "c" above created its file but also listed it. Saving the earlier list drops the
    // entry, and the blue picture stays behind at the path the rename will use.
    RecentItems::save(kind, list);

    RecentItems::rename(kind, "a", "c", "Crate");
    const QString moved = RecentItems::thumbPathFor(kind, "c");
    EXPECT_FALSE(QFile::exists(RecentItems::thumbPathFor(kind, "a")));
    ASSERT_TRUE(QFile::exists(moved));
    // Red is the picture of "a"; blue here would mean the stale file had survived.
    EXPECT_EQ(QImage(moved).pixelColor(0, 0), QColor(Qt::red));
    const auto after = RecentItems::load(kind);
    // Renamed entries keep their places, so a, b, a becomes c, b, c.
    ASSERT_EQ(ids(after), (QStringList{"c", "b", "c"}));
    for (const auto& e : after)
        if (e.id == "c") {
            EXPECT_EQ(e.name, "Crate");
            EXPECT_EQ(e.thumb, moved);
        }
}
