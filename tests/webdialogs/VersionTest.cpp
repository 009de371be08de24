// Version texts: reading them out of check replies and file names, writing
// them, ordering them; and which listed versions count as downloaded.
#include "LogCapture.h"
#include "core/TykSettings.h"
#include "web/dialogs/DownloadManager.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using Parts = QList<QString>;

// A text and the parts expected from it; an empty list means that no version is found.
struct ExtractCase {
    const char* text;
    Parts parts;
};

TEST(Versions, ExtractFindsTheFirstVersionAnywhere)
{
    // The major is a single digit and the minor needs three, so "12.345" is read from its "2"
    // onwards and "6.12" gives nothing. A channel word becomes the last part: in "6.012,beta" it
    // stands third, where a build would otherwise be, so callers cannot take the third part for a
    // number.
    const ExtractCase cases[] = {
        {"12.345", {"2", "345"}},
        {"Firmware_3_105_00042.pkg", {"3", "105", "00042"}},
        {"6.012.00123", {"6", "012", "00123"}},
        {"6_012_00123", {"6", "012", "00123"}},
        {"6.012.00123,beta", {"6", "012", "00123", "beta"}},
        {"6.012,beta", {"6", "012", "beta"}},
        {"Plankwise_6_001_00010.dmg", {"6", "001", "00010"}},
        {"6.12", {}},
        {"beta", {}},
        {"", {}},
    };
    for (const ExtractCase& c : cases)
        EXPECT_EQ(DownloadManager::extractVersion(QString::fromUtf8(c.text)), c.parts) << c.text;
}

TEST(Versions, FormatPadsAndLeavesOutAZeroBuildAndTheChannel)
{
    // The minor is padded to three digits and the build to five. A build of "00000" is dropped,
    // and so is "beta", whether it stands in the build's place or after a build.
    const struct {
        Parts parts;
        QChar separator;
        const char* text;
    } cases[] = {
        {{"6", "12", "123"}, QLatin1Char('.'), "6.012.00123"},
        {{"6", "012", "00000"}, QLatin1Char('.'), "6.012"},
        {{"6", "012", "beta"}, QLatin1Char('.'), "6.012"},
        {{"6", "012", "00123", "beta"}, QLatin1Char('_'), "6_012_00123"},
        {{"3", "105"}, QLatin1Char('_'), "3_105"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadManager::formatVersion(c.parts, c.separator), QString::fromLatin1(c.text))
            << c.text;
}

TEST(Versions, CompareOrdersByMajorMinorBuildAndIgnoresTheChannel)
{
    const auto v = [](const char* text) {
        return DownloadManager::extractVersion(QString::fromLatin1(text));
    };
    // An empty list sorts before any version here, even 6.000. The major decides first, so
    // 5.999.99999 is below 6.000, and a version without a build is below the same one with build
    // 00001.
    const struct {
        Parts a, b;
        int result;
    } cases[] = {
        {{}, v("6.000"), -1},
        {v("6.000"), {}, 1},
        {{}, {}, 0},
        {v("6.012,beta"), v("6.012"), 0},
        {v("6.012.00123,beta"), v("6.012.00123"), 0},
        {v("6.013.00200"), v("6.012.00100"), 1},
        {v("5.999.99999"), v("6.000"), -1},
        {v("6.012.00001"), v("6.012"), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadManager::vercmp(c.a, c.b), c.result)
            << c.a.join('.').toStdString() << " vs " << c.b.join('.').toStdString();
}

TEST(Versions, PathsAndFolders)
{
    DownloadManager* manager = DownloadManager::getInstance();
    EXPECT_EQ(manager->path(DownloadManager::Readme), TykSettings::downloadDir() + "/Readme");
    EXPECT_EQ(manager->path(DownloadManager::Project, "a.zip"),
              TykSettings::downloadDir() + "/Project/a.zip");
    // TVF is kept below the library folder, not the download folder like the kinds above.
    EXPECT_EQ(manager->path(DownloadManager::TVF), TykSettings::libraryDir() + "/firmware/TVF");
    // Relies on Firmware and Library being the two ends of an unbroken run of enum values. The
    // test creates no folder itself, so each must exist once its path has been asked for.
    for (int kind = DownloadManager::Firmware; kind <= DownloadManager::Library; ++kind)
        EXPECT_TRUE(QDir(manager->path(DownloadManager::DLTypeEnum(kind))).exists()) << kind;
}

TEST(Versions, AnEmptyListedFileIsNotDownloaded)
{
    DownloadManager* manager = DownloadManager::getInstance();
    const QString folder = manager->path(DownloadManager::Plankwise);
    // Starts from an empty folder, since the exact listing below would fail on any leftover file.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile full(folder + "/Plankwise_6_013_00200.dmg");
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    full.write("installer");
    full.close();
    QFile empty(folder + "/Plankwise_6_012_00100.dmg");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The listing has the higher version first and includes the file of zero length; emptiness
    // matters only to isDownloaded().
    EXPECT_EQ(manager->getFileList(DownloadManager::Plankwise),
              QStringList({"Plankwise_6_013_00200.dmg", "Plankwise_6_012_00100.dmg"}));

    LogCapture log;
    EXPECT_TRUE(manager->isDownloaded(DownloadManager::Plankwise, {"6", "013", "00200"}));
    // Without a build the major and minor are enough.
    EXPECT_TRUE(manager->isDownloaded(DownloadManager::Plankwise, {"6", "013"}));
    EXPECT_FALSE(manager->isDownloaded(DownloadManager::Plankwise, {"6", "012", "00100"}));
    EXPECT_TRUE(log.contains("is empty")) << log.lines().join('\n').toStdString();
    // The folder is not listed again after the removal, so the entry is still known and the answer
    // has to come from a look at the disk.
    QFile::remove(folder + "/Plankwise_6_013_00200.dmg");
    EXPECT_FALSE(manager->isDownloaded(DownloadManager::Plankwise, {"6", "013", "00200"}));
    EXPECT_TRUE(log.contains("is not on disk"));
    QDir(folder).removeRecursively();
    // Listing the removed folder makes the shared manager drop these entries before other tests
    // use it.
    manager->getFileList(DownloadManager::Plankwise);
}

} // namespace
