/*
 * Tests FlashUtil on a simulated card volume, then with a fake volume back end and on plain
 * firmware folders. The folder TARVISH in the volume is the boundary that runs through the card
 * tests: moving between folders, writing, removing and copying firmware must stay inside it. Log
 * capture shows refusals and failures. The hooks for read-back, volume back end and clock are
 * static and shared by all FlashUtil objects, so whoever sets one has to clear it again.
 */
#include "link/FlashUtil.h"
#include "link/HidUtil.h"
#include "link/UsbUtil.h"

#include "CardVolumeWorld.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <cstring>

#include <gtest/gtest.h>

namespace flashutiltest {

namespace {

// A missing file and an empty one both give an empty array, so tests that care about the
// difference ask whether the file exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes missing parent folders first and replaces an existing file. The data is on disk when the
// function returns, because the file object closes at its end.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A newer-line firmware header: magic, 4 bytes, major, minor, build,
// revision little-endian, 8 bytes.
QByteArray newerHeader(const char* magic, int major, int minor, int build, int revision)
{
    QByteArray h(24, '\0');
    // Copies exactly four characters without the closing zero, so the magic must have at least
    // four.
    std::memcpy(h.data(), magic, 4);
    const int v[4] = {major, minor, build, revision};
    for (int i = 0; i < 4; ++i) {
        // Low byte first: a build of 29 becomes 1D 00 at offsets 12 and 13.
        h[8 + 2 * i] = char(v[i] & 0xFF);
        h[9 + 2 * i] = char(v[i] >> 8);
    }
    return h;
}

// One card volume "media/CARD" on a USB disk.
class CardVolume : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.addDisk(QStringLiteral("sdb"), CardVolumeWorld::Usb, false);
        card = world.folder(QStringLiteral("media/CARD"));
        world.setMounts({QStringLiteral("/dev/sdb1 %1 vfat").arg(card)});
    }

    // Runs after a failed test too, so a hook that alters files cannot reach the next one.
    void TearDown() override { FlashUtil::setBeforeReadBack(nullptr); }

    // FlashUtil reports paths with links resolved, so the expected path is resolved as well. The
    // volume folder must exist for that; TARVISH itself need not.
    QString cardFolder() const { return QFileInfo(card).canonicalFilePath() + QStringLiteral("/TARVISH"); }

    CardVolumeWorld world;
    QString card;
};

TEST_F(CardVolume, TheWriterComesFirstAndVolumesOnlyWhenAsked)
{
    FlashUtil flash;
    EXPECT_EQ(flash.findDevices(false), QStringList{FlashUtil::getFlashDevice()});
    EXPECT_EQ(flash.findDevices(true), (QStringList{FlashUtil::getFlashDevice(), card}));
    // The card writer has no folders to move between, so the folder asked for is ignored.
    EXPECT_EQ(flash.chDir(FlashUtil::getFlashDevice(), QStringLiteral("/etc")), QStringLiteral("HB:"));
}

TEST_F(CardVolume, TheCardFolderIsMadeOnlyWhenVerifying)
{
    FlashUtil flash;
    // Searching alone must not write to the card. Until TARVISH exists, "/" means the root of the
    // volume.
    flash.findDevices(true);
    EXPECT_FALSE(QFileInfo::exists(cardFolder()));
    EXPECT_EQ(flash.chDir(card, QStringLiteral("/")), QFileInfo(card).canonicalFilePath());

    LogCapture log;
    // The second argument asks for verification, which makes the folder and moves the mount path
    // to it. From then on "/" means TARVISH.
    EXPECT_TRUE(flash.driveValid(card, true));
    EXPECT_TRUE(QFileInfo(cardFolder()).isDir());
    EXPECT_TRUE(log.contains(QStringLiteral("created FW_DIR")));
    EXPECT_TRUE(log.contains(QStringLiteral("updating mount path for %1 to %2").arg(card, cardFolder())));
    EXPECT_EQ(flash.chDir(card, QStringLiteral("/")), cardFolder());
}

TEST_F(CardVolume, OtherFoldersAreNoDevices)
{
    FlashUtil flash;
    const QString home = world.path(QStringLiteral("home/user"));
    EXPECT_FALSE(flash.driveValid(home, false));
    // Even with verification on, a folder that is no card volume must not get a TARVISH folder.
    EXPECT_FALSE(flash.driveValid(home, true));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/TARVISH")));
    EXPECT_EQ(flash.chDir(home, QStringLiteral("/")), QString());
    EXPECT_EQ(flash.getFreeSpace(home), 0);
}

TEST_F(CardVolume, ChDirStaysInsideTheCardFolder)
{
    QDir().mkpath(cardFolder() + QStringLiteral("/SCANS"));
    // This sibling begins with the name of the card folder, so a plain comparison of leading
    // characters would wrongly take it as inside.
    QDir().mkpath(QFileInfo(card).canonicalFilePath() + QStringLiteral("/TARVISH2"));
    FlashUtil flash;
    flash.findDevices(true);
    const QString folder = cardFolder();
    struct Row {
        QString dir;
        QString expected;
    };
    // Dots are resolved before the comparison: SCANS/../SCANS stays inside and comes out as SCANS,
    // while a path that ends up outside falls back to the card folder.
    const Row rows[] = {
        {QStringLiteral("/"), folder},
        {folder, folder},
        {folder + QStringLiteral("/SCANS"), folder + QStringLiteral("/SCANS")},
        {folder + QStringLiteral("/SCANS/../SCANS"), folder + QStringLiteral("/SCANS")},
        {folder + QStringLiteral("/../.."), folder},
        {folder + QStringLiteral("/SCANS/../../TARVISH2"), folder},
        {QFileInfo(card).canonicalFilePath() + QStringLiteral("/TARVISH2"), folder},
        {QStringLiteral("/etc"), folder},
        {world.path(QStringLiteral("home/user")), folder},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dir.toStdString());
        EXPECT_EQ(flash.chDir(card, row.dir), row.expected);
    }
}

TEST_F(CardVolume, WritesStoreExactlyTheBytesOrNothing)
{
    QDir().mkpath(cardFolder());
    FlashUtil flash;
    flash.findDevices(true);
    const QString target = cardFolder() + QStringLiteral("/board.tvp");

    // Empty data is refused with -1 and leaves no file behind; a good write returns the number of
    // bytes, 5 for "first".
    EXPECT_EQ(flash.write(card, target, QByteArray()), -1);
    EXPECT_FALSE(QFileInfo::exists(target));

    EXPECT_EQ(flash.write(card, target, "first"), 5);
    EXPECT_EQ(readFile(target), QByteArray("first"));

    // The card gives different bytes back: the earlier file stays.
    FlashUtil::setBeforeReadBack([](const QString& temp) { writeFile(temp, "sekond program"); });
    // The hook changes the temporary file before it is read back. Both texts are 14 bytes long, so
    // comparing sizes would not notice; the bytes have to be compared.
    EXPECT_EQ(flash.write(card, target, "second program"), -2);
    EXPECT_EQ(readFile(target), QByteArray("first"));
    // Hidden files are listed too, so a temporary file left behind would show.
    EXPECT_EQ(QDir(cardFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("board.tvp")});
}

TEST_F(CardVolume, NothingOutsideACardFolderIsWrittenOrRemoved)
{
    QDir().mkpath(cardFolder());
    const QString sibling = QFileInfo(card).canonicalFilePath() + QStringLiteral("/TARVISH2");
    QDir().mkpath(sibling);
    const QString homeFile = world.path(QStringLiteral("home/user/notes.txt"));
    writeFile(homeFile, "keep");
    FlashUtil flash;
    flash.findDevices(true);
    LogCapture log;
    // Ways out of the card folder: a plain outside path, one that climbs three levels to the
    // world's root, the sibling with the longer name, and the volume's root. The last two name the
    // card folder itself, which must be neither replaced nor removed.
    const QString targets[] = {
        homeFile,
        cardFolder() + QStringLiteral("/../../../home/user/notes.txt"),
        sibling + QStringLiteral("/x.tvp"),
        QFileInfo(card).canonicalFilePath() + QStringLiteral("/root.tvp"),
        cardFolder(),
        cardFolder() + QStringLiteral("/."),
    };
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(flash.write(card, target, "overwritten"), -1);
        EXPECT_FALSE(flash.remove(target));
    }
    EXPECT_EQ(readFile(homeFile), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo::exists(sibling + QStringLiteral("/x.tvp")));
    EXPECT_TRUE(QFileInfo(cardFolder()).isDir());
    EXPECT_TRUE(log.contains(QStringLiteral("is not on a card; refused")));

    const QString inside = cardFolder() + QStringLiteral("/old.tvp");
    // A file inside can be removed, so the refusals above are not simply a refusal of everything.
    writeFile(inside, "x");
    EXPECT_TRUE(flash.remove(inside));
    EXPECT_FALSE(QFileInfo::exists(inside));
}

TEST_F(CardVolume, NewerFirmwareIsCopiedOnlyAsAnImage)
{
    QDir().mkpath(cardFolder());
    const QString good = world.path(QStringLiteral("fw/good"));
    writeFile(good + QStringLiteral("/main.tvf"), newerHeader("HB2A", 5, 1, 29, 0) + QByteArray(100, 'x'));
    writeFile(good + QStringLiteral("/extra/notes.txt"), "n");
    const QString bad = world.path(QStringLiteral("fw/bad"));
    // Differs from the good image in its magic and has the same version numbers, so the magic must
    // decide.
    writeFile(bad + QStringLiteral("/main.tvf"), newerHeader("XXXX", 5, 1, 29, 0));
    FlashUtil flash;
    flash.findDevices(true);

    EXPECT_FALSE(flash.burnFirmware(cardFolder(), bad));
    // The image is checked before anything is copied, so a refused one leaves the folder empty.
    EXPECT_TRUE(QDir(cardFolder()).isEmpty());
    // Here the image is good and the target is what gets refused.
    EXPECT_FALSE(flash.burnFirmware(world.path(QStringLiteral("home/user")), good));
    EXPECT_FALSE(QFileInfo::exists(world.path(QStringLiteral("home/user/main.tvf"))));

    // The copy takes in subfolders and files that are not images.
    EXPECT_TRUE(flash.burnFirmware(cardFolder(), good));
    EXPECT_EQ(readFile(cardFolder() + QStringLiteral("/main.tvf")), readFile(good + QStringLiteral("/main.tvf")));
    EXPECT_EQ(readFile(cardFolder() + QStringLiteral("/extra/notes.txt")), QByteArray("n"));
}

TEST_F(CardVolume, ListingGivesTypesByEnding)
{
    QDir().mkpath(cardFolder() + QStringLiteral("/SCANS"));
    writeFile(cardFolder() + QStringLiteral("/a.TVP"), "12");
    writeFile(cardFolder() + QStringLiteral("/b.tbp"), "123");
    writeFile(cardFolder() + QStringLiteral("/c.tvs"), "1");
    writeFile(cardFolder() + QStringLiteral("/d.txt"), "1");
    FlashUtil flash;
    QStringList seen;
    for (const DirEntry& e : flash.dir(cardFolder()))
        seen << QStringLiteral("%1:%2:%3").arg(e.name).arg(e.type).arg(e.size);
    // Each entry reads name:type:size. Folders are type 1 with size 0, tvp and tbp are 2 in either
    // case, tvs is 3 and the rest 0. The lists are compared whole, so the order counts too.
    EXPECT_EQ(seen, (QStringList{QStringLiteral(".:1:0"), QStringLiteral("..:1:0"), QStringLiteral("a.TVP:2:2"),
                                 QStringLiteral("b.tbp:2:3"), QStringLiteral("c.tvs:3:1"),
                                 QStringLiteral("d.txt:0:1"), QStringLiteral("SCANS:1:0")}));
}

// A volume back end whose one volume never resolves.
class UnresolvedVolume final : public UsbUtil {
public:
    // The counter belongs to the test and is only pointed to, so it has to outlive this object.
    explicit UnresolvedVolume(int* probes) : probes(probes) {}
    QStringList findDevices() override { return {QStringLiteral("/fake/VOL")}; }
    bool format(const QString&) override { return false; }
    bool eject(const QString&) override { return false; }
    QString getFileInfo(const QString&) override { return {}; }
    // An empty MountInfo is the sign of failure; each call counts as one probe.
    MountInfo getMountInfo(const QString&) override
    {
        ++*probes;
        return {};
    }
    qint32 getFreeSpace(const QString&) override { return 0; }
    bool burnFirmware(const QString&, const QString&) override { return false; }

private:
    int* probes;
};

TEST(FlashUtilSearch, AFailingDeviceIsProbedEveryFiveSecondsAndLoggedOnce)
{
    int probes = 0;
    qint64 now = 1000;
    // Both hooks refer to local variables of this test, so they must be cleared before it ends.
    // The inner block makes sure that FlashUtil is gone by then.
    FlashUtil::setVolumeBackend([&probes] { return new UnresolvedVolume(&probes); });
    FlashUtil::setClock([&now] { return now; });
    {
        FlashUtil flash;
        LogCapture log;
        const QStringList devices{FlashUtil::getFlashDevice(), QStringLiteral("/fake/VOL")};
        EXPECT_EQ(flash.findDevices(true), devices);
        EXPECT_EQ(probes, 1);
        // At 4999 ms after the first probe there is no new one; one more millisecond makes 5000
        // and the volume is probed again. It stays in the device list although it never resolves.
        now += 4999;
        EXPECT_EQ(flash.findDevices(true), devices);
        EXPECT_EQ(probes, 1);
        now += 1;
        flash.findDevices(true);
        EXPECT_EQ(probes, 2);
        now += 6000;
        flash.findDevices(true);
        EXPECT_EQ(probes, 3);
        // Three failed probes give one log line, and so do the two failed chDir calls below.
        EXPECT_EQ(log.lines().filter(QStringLiteral("getMountInfo failed")).size(), 1);
        EXPECT_EQ(flash.chDir(QStringLiteral("/fake/VOL"), QStringLiteral("/")), QString());
        flash.chDir(QStringLiteral("/fake/VOL"), QStringLiteral("/"));
        EXPECT_EQ(log.lines().filter(QStringLiteral("no mount point for")).size(), 1);
    }
    FlashUtil::setVolumeBackend(nullptr);
    FlashUtil::setClock(nullptr);
}

TEST(FlashUtilPaths, CardWriterPathsIgnoreCase)
{
    EXPECT_TRUE(FlashUtil::isFlashPath(QStringLiteral("HB:/board")));
    EXPECT_TRUE(FlashUtil::isFlashPath(QStringLiteral("hb:/board")));
    // Only a path that starts with the writer's prefix counts; HB as a folder name does not.
    EXPECT_FALSE(FlashUtil::isFlashPath(QStringLiteral("/media/HB")));
    EXPECT_TRUE(FlashUtil::isFlashDevice(QStringLiteral("hobbelstane flash programmer")));
}

class FirmwareFolder : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FlashUtil flash;
    // The -1 values show whether a call has set the numbers at all, because a failure to read must
    // give zeros.
    int major = -1, minor = -1, build = -1, revision = -1;

    bool version(const QString& path, bool verify = false, const QString& fileName = QString())
    {
        // The encoded name is a temporary that lives until the call has returned, so the pointer
        // into it stays valid for that long.
        return flash.getFirmwareVersion(QFile::encodeName(path).constData(), &major, &minor, &build, &revision,
                                        verify, fileName);
    }
};

TEST_F(FirmwareFolder, AFolderWithOnlyTheSecondModelsImageReportsIt)
{
    // There is no main.tvf here, so the search has to go on to main.tbf.
    writeFile(dir.filePath(QStringLiteral("main.tbf")), newerHeader("HB2A", 5, 2, 31, 4));
    EXPECT_TRUE(version(dir.path()));
    EXPECT_EQ((std::array{major, minor, build, revision}), (std::array{5, 2, 31, 4}));
}

TEST_F(FirmwareFolder, ANamedFileIsPreferred)
{
    writeFile(dir.filePath(QStringLiteral("main.tvf")), newerHeader("HB2A", 5, 1, 29, 0));
    writeFile(dir.filePath(QStringLiteral("other.tvf")), newerHeader("HB2A", 6, 0, 1, 0));
    // The given name wins over main.tvf, which is used again once no name is passed.
    EXPECT_TRUE(version(dir.path(), false, QStringLiteral("other.tvf")));
    EXPECT_EQ(major, 6);
    EXPECT_TRUE(version(dir.path()));
    EXPECT_EQ(major, 5);
}

TEST_F(FirmwareFolder, AWrongMagicSetsTheNumbersButFails)
{
    // The header is long enough to read, so the numbers are filled in; the caller has to look at
    // the result before using them.
    writeFile(dir.filePath(QStringLiteral("main.tvf")), newerHeader("HB2B", 7, 8, 9, 10));
    EXPECT_FALSE(version(dir.path()));
    EXPECT_EQ((std::array{major, minor, build, revision}), (std::array{7, 8, 9, 10}));
}

TEST_F(FirmwareFolder, AShortOrMissingImageFailsWithZeros)
{
    // 23 bytes is one short of the header, so no number may be taken from it, although major and
    // minor would be there.
    writeFile(dir.filePath(QStringLiteral("main.tvf")), newerHeader("HB2A", 5, 1, 29, 0).left(23));
    LogCapture log;
    EXPECT_FALSE(version(dir.path()));
    EXPECT_EQ((std::array{major, minor, build, revision}), (std::array{0, 0, 0, 0}));
    EXPECT_TRUE(log.contains(QStringLiteral("Unable to read TVF file from")));
    EXPECT_FALSE(version(dir.filePath(QStringLiteral("none"))));
}

} // namespace

} // namespace flashutiltest
