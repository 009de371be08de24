/*
 * Writes small zip archives into a temporary folder, unpacks them with Unzip and compares the
 * resulting tree and file contents with the expected ones. The fixture's unpack() writes the
 * archive, calls init() and then extractAll(); tree() afterwards lists the whole scratch area, so
 * an escaped file and a leftover inside the target both show up. Refused archives are checked for
 * leaving nothing new behind, because extraction is expected to be all or nothing. Later tests
 * feed in randomly damaged archives and archives right at and just past lowered caps.
 */
#include "core/Unzip.h"

#include "TestZip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A scratch area: the archive beside a "data" target folder, so that writes
// outside the target are easy to see.
class UnzipTest : public ::testing::Test {
protected:
    QString archive() const { return m_dir.path() + QStringLiteral("/archive.zip"); }
    QString target() const { return m_dir.path() + QStringLiteral("/data"); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(target()));
    }

    // False can come from writing the archive, from init() or from extractAll(), and a failing
    // step skips the ones after it. The target is not cleared here, so repeated calls merge into
    // what is already there.
    bool unpack(const QList<TestZipEntry>& entries)
    {
        if (!TestZip::write(archive(), entries))
            return false;
        Unzip unzip(archive());
        return unzip.init() && unzip.extractAll(target());
    }

    // Every path under the scratch area, relative, hidden ones included.
    QStringList tree() const
    {
        QStringList paths;
        // Hidden is needed to see a staging folder, whose name starts with a dot. Links to folders
        // are listed but not entered, since FollowSymlinks is not set.
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(QDir(m_dir.path()).relativeFilePath(it.next()));
        // The iterator promises no order, so sorting is what allows a comparison with a fixed
        // list.
        paths.sort();
        return paths;
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
};

// A trailing slash is how a zip archive records a folder; such an entry has no data.
const TestZipEntry basicFolder{"01_Basic/", {}};
const TestZipEntry basicFile{"01_Basic/Dome.ptn", QByteArray(100000, 'd')};

} // namespace

TEST_F(UnzipTest, FolderAndFileUnpackIntoTheTarget)
{
    // Ripples has no folder entry of its own, so extraction must create it from the file's path.
    ASSERT_TRUE(unpack({basicFolder, basicFile, {"01_Basic/Ripples/Wave.ptn", "wave", false}}));
    EXPECT_EQ(read(target() + "/01_Basic/Dome.ptn"), basicFile.data);
    EXPECT_EQ(read(target() + "/01_Basic/Ripples/Wave.ptn"), "wave");
    // No staging folder is left behind.
    EXPECT_EQ(tree(), (QStringList{"archive.zip", "data", "data/01_Basic", "data/01_Basic/Dome.ptn",
                                   "data/01_Basic/Ripples", "data/01_Basic/Ripples/Wave.ptn"}));
}

TEST_F(UnzipTest, EmptyEntryIsAnEmptyFileAndNotListed)
{
    ASSERT_TRUE(TestZip::write(archive(), {basicFolder, {"01_Basic/empty.txt", {}}, {"01_Basic/a.txt", "a"}}));
    Unzip unzip(archive());
    ASSERT_TRUE(unzip.init());
    // Of the three entries just the one with data is listed. The folder and the zero-byte file are
    // left out here, yet extractAll() still has to create them.
    EXPECT_EQ(unzip.contents(), QStringList{"01_Basic/a.txt"});
    ASSERT_TRUE(unzip.extractAll(target()));
    EXPECT_TRUE(QFileInfo(target() + "/01_Basic/empty.txt").isFile());
    EXPECT_EQ(QFileInfo(target() + "/01_Basic/empty.txt").size(), 0);
}

TEST_F(UnzipTest, BadEntryFailsTheWholeArchive)
{
    struct Case {
        TestZipEntry bad;
        const char* label;
    };
    // The optional fields make the archive contradict its data: Short.ptn states 10 bytes but
    // holds the five of "short". The long name has 509 + 11 = 520 bytes. The last case repeats the
    // name of basicFile, which is already in the archive.
    const Case cases[] = {
        {{"../evil.txt", "x"}, "climbs out"},
        {{"01_Basic/../../evil.txt", "x"}, "climbs out from inside"},
        {{"..\\evil.txt", "x"}, "climbs out with a backslash"},
        {{"/tmp/evil.txt", "x"}, "absolute"},
        {{"C:/evil.txt", "x"}, "drive letter"},
        {{"01_Basic/a\x01.txt", "x"}, "control character"},
        {{QByteArray(509, 'a') + "/../../evil", "x"}, "name longer than 512 bytes"},
        {{"01_Basic/Crc.ptn", "twelve bytes", false, std::nullopt, 0x12345678u}, "damaged CRC"},
        {{"01_Basic/Short.ptn", "short", false, 10u, std::nullopt}, "entry shorter than its size"},
        {{"01_Basic/Dome.ptn", "again"}, "the same name twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Start from an empty target, so that leftovers of one case cannot fail the next.
        QDir(target()).removeRecursively();
        QDir().mkpath(target());
        // The bad entry comes last, behind a folder and a file that are fine by themselves.
        // Writing entries straight into the target would leave 01_Basic there, and the tree below
        // would differ.
        EXPECT_FALSE(unpack({basicFolder, basicFile, c.bad}));
        EXPECT_EQ(tree(), (QStringList{"archive.zip", "data"}));
    }
}

TEST_F(UnzipTest, NameChecks)
{
    struct Case {
        QByteArray stored;
        QString expected; // empty: refused
    };
    // Dot segments are resolved before judging: in "a/../b" the ".." cancels "a" and leaves "b",
    // while "a/../.." climbs one level above the start and is refused. Backslashes count as
    // separators. A folder keeps its trailing slash, but "./" resolves to nothing and is refused.
    // 512 bytes is the longest accepted name.
    const Case cases[] = {
        {"01_Basic/Dome.ptn", "01_Basic/Dome.ptn"},
        {"01_Basic/", "01_Basic/"},
        {"a/./b", "a/b"},
        {"a/../b", "b"},
        {"a//b", "a/b"},
        {"a\\b", "a/b"},
        {"Stern \xc3\xa4.ptn", QString::fromUtf8("Stern \xc3\xa4.ptn")},
        {QByteArray(512, 'n'), QString(512, QLatin1Char('n'))},
        {QByteArray(513, 'n'), {}},
        {"", {}},
        {".", {}},
        {"./", {}},
        {"..", {}},
        {"a/../..", {}},
        {"/abs", {}},
        {"\\abs", {}},
        {"c:x", {}},
        {"tab\there", {}},
    };
    // A null and an empty QString compare equal, so either one counts as refused. The failure
    // message is cut to 40 bytes because two of the names have over 500.
    for (const Case& c : cases)
        EXPECT_EQ(Unzip::safeRelativePath(c.stored), c.expected) << c.stored.left(40).constData();
}

TEST_F(UnzipTest, ExistingLinksAreReplacedNotWrittenThrough)
{
    const QString outside = m_dir.path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile secret(outside + "/Dome.ptn");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("keep");
    secret.close();
    // A link where a folder of the archive goes, and one where a file goes.
    ASSERT_TRUE(QFile::link(outside, target() + "/01_Basic"));
    // This folder is a real one, so the link inside it is the sole link on that path.
    ASSERT_TRUE(QDir().mkpath(target() + "/02_More"));
    ASSERT_TRUE(QFile::link(outside + "/Dome.ptn", target() + "/02_More/Dome.ptn"));

    ASSERT_TRUE(unpack({basicFolder, basicFile, {"02_More/Dome.ptn", "more"}}));
    // One check covers both links: 01_Basic/Dome.ptn through the folder link and 02_More/Dome.ptn
    // through the file link would both end in this file.
    EXPECT_EQ(read(outside + "/Dome.ptn"), "keep");
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{"Dome.ptn"});
    EXPECT_FALSE(QFileInfo(target() + "/01_Basic").isSymLink());
    EXPECT_EQ(read(target() + "/01_Basic/Dome.ptn"), basicFile.data);
    EXPECT_FALSE(QFileInfo(target() + "/02_More/Dome.ptn").isSymLink());
    EXPECT_EQ(read(target() + "/02_More/Dome.ptn"), "more");
}

TEST_F(UnzipTest, MergesIntoExistingFoldersAndRefusesConflicts)
{
    ASSERT_TRUE(QDir().mkpath(target() + "/01_Basic/Stars"));
    // A file the archive does not contain; merging must leave it in place.
    QFile keep(target() + "/01_Basic/Mine.ptn");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(unpack({basicFolder, basicFile}));
    EXPECT_TRUE(QFileInfo::exists(target() + "/01_Basic/Mine.ptn"));
    EXPECT_EQ(read(target() + "/01_Basic/Dome.ptn"), basicFile.data);

    // A file of the archive where a folder stands: nothing moves.
    EXPECT_FALSE(unpack({{"01_Basic/New.ptn", "new"}, {"01_Basic/Stars", "file"}}));
    // New.ptn precedes the conflicting entry in the archive, so the conflict has to be found
    // before the first move into the target.
    EXPECT_FALSE(QFileInfo::exists(target() + "/01_Basic/New.ptn"));
    EXPECT_TRUE(QFileInfo(target() + "/01_Basic/Stars").isDir());
    // Hidden entries are included so that a staging folder left after the refusal would be
    // noticed.
    EXPECT_EQ(QDir(target()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"01_Basic"});
}

TEST_F(UnzipTest, OpeningAndTheUnusedCalls)
{
    Unzip missing(m_dir.path() + "/none.zip");
    // After a failed init() the other calls must still be callable and report nothing and failure.
    EXPECT_FALSE(missing.init());
    EXPECT_TRUE(missing.contents().isEmpty());
    EXPECT_FALSE(missing.extractAll(target()));

    QFile junk(archive());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no zip archive");
    junk.close();
    Unzip notZip(archive());
    // init() accepts a file that opens, whatever it contains; the wrong format shows later, as an
    // empty list and a failed extraction.
    EXPECT_TRUE(notZip.init());
    EXPECT_TRUE(notZip.contents().isEmpty());
    EXPECT_FALSE(notZip.extractAll(target()));

    ASSERT_TRUE(TestZip::write(archive(), {basicFile}));
    Unzip good(archive());
    ASSERT_TRUE(good.init());
    // extract() reports failure even for an entry the archive does have, and writes nothing.
    EXPECT_FALSE(good.extract(target(), {"01_Basic/Dome.ptn"}));
    EXPECT_EQ(tree(), (QStringList{"archive.zip", "data"}));
}

TEST_F(UnzipTest, ArchivePathOutsideLatin1Opens)
{
    // The literal is split before the "d" because a hex escape takes in all hex digits that
    // follow, so "\xb3d" would be read as one number.
    const QString path = m_dir.path() + QString::fromUtf8("/\xe5\xba\x93 \xc5\x81\xc3\xb3" "d\xc5\xba.zip");
    ASSERT_TRUE(TestZip::write(path, {basicFile}));
    Unzip unzip(path);
    ASSERT_TRUE(unzip.init());
    EXPECT_EQ(unzip.contents(), QStringList{"01_Basic/Dome.ptn"});
    EXPECT_TRUE(unzip.extractAll(target()));
}

TEST_F(UnzipTest, MutatedArchivesNeverWriteOutside)
{
    const QByteArray good = TestZip::bytes(
        {basicFolder, basicFile, {"01_Basic/Stars/Star.ptn", QByteArray(3000, 's')}, {"02_Borders/B.ptn", "b", false}});
    ASSERT_FALSE(good.isEmpty());
    // The fixed seed repeats the same 300 archives on each run, so a failing round can be
    // reproduced.
    QRandomGenerator random(107);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = good;
        // Rounds 9, 19, 29 and so on use 0 to 999 bytes of pure noise. The others overwrite one to
        // six bytes of the good archive, which keeps most of its structure and so reaches deeper
        // into the reader.
        if (round % 10 == 9) {
            bytes.resize(random.bounded(1000));
            for (char& c : bytes)
                c = char(random.bounded(256));
        } else {
            for (int flips = 1 + random.bounded(6); flips > 0; --flips)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            // Also cut the end off, where a zip archive keeps its directory. Round 7 is cut; round
            // 49 is not, as it took the noise branch.
            if (round % 7 == 0)
                bytes.truncate(random.bounded(int(bytes.size())));
        }
        QFile file(archive());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        Unzip unzip(archive());
        ASSERT_TRUE(unzip.init());
        // The list itself does not matter here; reading a damaged directory just must not crash.
        unzip.contents();
        // Either result is allowed, as some damage is harmless to extraction. The checks below
        // depend on it: success may fill the target, failure must leave it empty.
        const bool ok = unzip.extractAll(target());
        for (const QString& path : tree()) {
            // The slash in the prefix matters: a sibling such as "database" would pass a test for
            // "data" alone.
            ASSERT_TRUE(path == "archive.zip" || path == "data" || path.startsWith("data/")) << path.toStdString();
            ASSERT_FALSE(path.startsWith("data/.unzip-")) << path.toStdString();
            if (!ok) {
                ASSERT_TRUE(path == "archive.zip" || path == "data") << path.toStdString();
            }
        }
        QDir(target()).removeRecursively();
        QDir().mkpath(target());
    }
}

namespace {

// The caps of one archive, lowered so that small archives reach them; the
// same comparisons run at 10,000 entries and 4 GiB.
TEST_F(UnzipTest, ArchivesPastTheCapsWriteNothing)
{
    struct Case {
        const char* label;
        QList<TestZipEntry> entries;
        bool accepted;
    };
    // Both caps are inclusive: three entries pass and four fail, 600 + 400 = 1000 bytes pass and
    // 600 + 401 = 1001 fail. The last case states 10 bytes and so passes a check of the stated
    // sizes; it has to be stopped while inflating.
    const QList<Case> cases = {
        {"three entries at a cap of three", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, true},
        {"four entries at a cap of three", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, false},
        {"1000 bytes stated at a cap of 1000", {{"a", QByteArray(600, 'a')}, {"b", QByteArray(400, 'b')}}, true},
        {"1001 bytes stated", {{"a", QByteArray(600, 'a')}, {"b", QByteArray(401, 'b')}}, false},
        // The directory says 10 bytes; what inflates is 5000.
        {"inflating past what the directory states", {{"a", QByteArray(5000, 'x'), false, 10u}}, false},
    };
    for (const Case& c : cases) {
        QDir(target()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(target()));
        ASSERT_TRUE(TestZip::write(archive(), c.entries)) << c.label;
        Unzip unzip(archive());
        // The first argument caps the entries, the second the unpacked bytes.
        unzip.setCaps(3, 1000);
        ASSERT_TRUE(unzip.init()) << c.label;
        EXPECT_EQ(unzip.extractAll(target()), c.accepted) << c.label;
        if (!c.accepted) {
            EXPECT_TRUE(
                QDir(target()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                << c.label;
        }
    }
    // The loop ran on lowered caps, so the real ones are pinned here. Starting with qint64 keeps 4
    // * 1024 * 1024 * 1024 from overflowing int.
    EXPECT_EQ(Unzip::MaxEntries, 10000);
    EXPECT_EQ(Unzip::MaxUnpackedBytes, qint64(4) * 1024 * 1024 * 1024);
}

} // namespace
