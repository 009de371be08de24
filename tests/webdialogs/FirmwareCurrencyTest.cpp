// Keeping the stored firmware current against the stand-in: when a download
// is needed, which listed version it takes, the older line's versions
// without a build, and a Cancel that must not wait for a stalled download.
#include "DownloadFixture.h"

#include "FirmwareImages.h"
#include "LogCapture.h"
#include "link/Packager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

using D = DownloadManager;

class FirmwareCurrency : public DownloadTest {
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        // An image left by an earlier test would count as the stored firmware and decide whether a
        // download is needed. The loop relies on the kinds from MWM to TBF having consecutive
        // values.
        for (int kind = D::MWM; kind <= D::TBF; ++kind) {
            QDir(manager()->path(D::FWTypeEnum(kind))).removeRecursively();
            QDir().mkpath(manager()->path(D::FWTypeEnum(kind)));
        }
    }
    QByteArray package(const QByteArray& tvf)
    {
        // Two folders, so the archive is not written into the folder being packed. Both vanish on
        // return, which is why the bytes are handed back and not a path.
        QTemporaryDir source, out;
        QFile file(source.filePath("main.tvf"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tvf);
        // Closing flushes the file, so the packager reads all of it.
        file.close();
        const QString archive = out.filePath("p.pkg");
        // package returns a value that counts as false when it succeeds.
        EXPECT_FALSE(Packager(archive).package(source.path()));
        QFile in(archive);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    void store(D::FWTypeEnum kind, const QString& name, const QByteArray& bytes)
    {
        // Writes straight into the manager's folder, past any download. Opening for writing
        // truncates, so a second call with the same name replaces the image.
        QFile file(manager()->path(kind, name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString stored(D::FWTypeEnum kind) { return D::formatVersion(manager()->getDefault(kind), '.'); }
    // Requests of the version's download (its address shares the check's
    // path, so the stand-in's counts cannot tell them apart).
    int downloads(const QString& version)
    {
        // The log is kept for the whole test and the count adds up: a test that expects 1 twice
        // shows that the second call requested nothing.
        const QString line = "requesting " + manager()->downloadUrl(D::Firmware, version).toString();
        return int(std::count_if(log.lines().cbegin(), log.lines().cend(),
                                 [&](const QString& l) { return l.contains(line); }));
    }
    LogCapture log;
    // The stand-in's next check reply of `major`, its list reversed: oldest
    // first.
    void listOldestFirst(int major)
    {
        // Fetches the service's real reply first, so it must be called after the files to be
        // listed are served.
        const QUrl check = manager()->checkUrl(D::Firmware, major);
        QJsonObject reply = WebServiceProcess::send("GET", check).json();
        QJsonArray versions = reply.value("version").toArray(), reversed;
        // Counts down from the last entry: with two versions i is 1, then 0. An empty list skips
        // the loop.
        for (qsizetype i = versions.size(); i-- > 0;)
            reversed.append(versions[i]);
        // Replaces only the version list; the other fields of the reply stay as the service sent
        // them.
        reply.insert("version", reversed);
        ASSERT_TRUE(
            script(check.path(), {{{"status", 200}, {"body", QString(QJsonDocument(reply).toJson())}}}));
    }
};

TEST_F(FirmwareCurrency, StoredVersionsOfEachKind)
{
    EXPECT_TRUE(manager()->getDefault(D::TVF).isEmpty());
    store(D::TVF, "main.tvf", newerFirmware(6, 12, 100));
    store(D::TBF, "main.tbf", newerFirmware(6, 3, 7));
    store(D::MWM, "firmware.mwm", mwmFile(3, 105));
    // The minor number is padded to three digits and the build to five, so 6, 12, 100 reads 6,
    // 012, 00100. The older kind below has no build and gives two parts.
    EXPECT_EQ(manager()->getDefault(D::TVF), (QList<QString>{"6", "012", "00100"}));
    EXPECT_EQ(stored(D::TBF), "6.003.00007");
    EXPECT_EQ(manager()->getDefault(D::MWM), (QList<QString>{"3", "105"}));
    // Only the first four bytes differ from a good image. That is enough for the file to give no
    // version at all.
    store(D::TVF, "main.tvf", "HB2B" + newerFirmware(6, 12, 100).mid(4));
    EXPECT_TRUE(manager()->getDefault(D::TVF).isEmpty());
}

TEST_F(FirmwareCurrency, CurrentStoreDownloadsNothing)
{
    store(D::TVF, "main.tvf", newerFirmware(6, 12, 100));
    // The service offers exactly the stored version, so the call succeeds without a download.
    serve("updates/Firmware/Firmware_6_012_00100.pkg", package(newerFirmware(6, 12, 100)));
    EXPECT_TRUE(manager()->ensureLatestFirmware(6, D::TVF, nullptr));
    EXPECT_EQ(downloads("6.012.00100"), 0);
}

TEST_F(FirmwareCurrency, UnreachableServiceGivesFalseSilently)
{
    service.stop();
    MessageWatcher watcher;
    QWidget parent;
    // Tried with a parent and without one, since neither way may show a message.
    EXPECT_FALSE(manager()->ensureLatestFirmware(6, D::TVF, &parent));
    EXPECT_FALSE(manager()->ensureLatestFirmware(6, D::TVF, nullptr));
    // Gives the watcher's 20 ms timer several turns, so a box left open would have been noted.
    spin(100);
    EXPECT_TRUE(watcher.texts.isEmpty());
    EXPECT_TRUE(manager()->getDefault(D::TVF).isEmpty());
}

TEST_F(FirmwareCurrency, OlderStoreIsReplacedWithoutAParent)
{
    store(D::TVF, "main.tvf", newerFirmware(6, 11, 5));
    serve("updates/Firmware/Firmware_6_012_00100.pkg", package(newerFirmware(6, 12, 100)));
    EXPECT_TRUE(manager()->ensureLatestFirmware(6, D::TVF, nullptr));
    EXPECT_EQ(stored(D::TVF), "6.012.00100");
    EXPECT_EQ(downloads("6.012.00100"), 1);
    // The image now stored is the newest listed, so the count below stays at 1.
    EXPECT_TRUE(manager()->ensureLatestFirmware(6, D::TVF, nullptr));
    EXPECT_EQ(downloads("6.012.00100"), 1);
}

// A service listing oldest first must not make the program install the
// older image over the stored one.
TEST_F(FirmwareCurrency, TheNewestListedIsTakenWhereverItIsListed)
{
    // The stored version lies between the two listed ones, so taking the first entry, 6.011.00050,
    // would be a step back.
    store(D::TVF, "main.tvf", newerFirmware(6, 12, 100));
    serve("updates/Firmware/Firmware_6_011_00050.pkg", package(newerFirmware(6, 11, 50)));
    serve("updates/Firmware/Firmware_6_013_00001.pkg", package(newerFirmware(6, 13, 1)));
    listOldestFirst(6);
    QWidget parent;
    EXPECT_TRUE(manager()->ensureLatestFirmware(6, D::TVF, &parent));
    // The manager's list keeps the service's order, oldest first, so the right choice comes from
    // comparing versions and not from position.
    EXPECT_EQ(manager()->getUpdateList(D::Firmware).value(0), "6.011.00050");
    EXPECT_EQ(stored(D::TVF), "6.013.00001");
    EXPECT_EQ(downloads("6.011.00050"), 0);
    EXPECT_EQ(downloads("6.013.00001"), 1);
}

// Older-line images carry no build: a listed build of the stored major and
// minor is the stored firmware.
TEST_F(FirmwareCurrency, OlderLineComparesMajorAndMinor)
{
    store(D::MWM, "firmware.mwm", mwmFile(3, 105));
    // Listed as 3.105 with build 42, while the stored image can only say 3.105. Comparing the
    // build as well would fetch it again on each call.
    serve("updates/Firmware/Firmware_3_105_00042.mwm", mwmFile(3, 105));
    EXPECT_TRUE(manager()->ensureLatestFirmware(3, D::MWM, nullptr));
    EXPECT_EQ(downloads("3.105.00042"), 0);

    // Now the minor number is higher, 106 against 105, so this one is fetched. It is served as a
    // bare image and not as a package.
    serve("updates/Firmware/Firmware_3_106.mwm", mwmFile(3, 106));
    EXPECT_TRUE(manager()->ensureLatestFirmware(3, D::MWM, nullptr));
    EXPECT_EQ(stored(D::MWM), "3.106");
    EXPECT_EQ(downloads("3.106"), 1);
    EXPECT_TRUE(manager()->ensureLatestFirmware(3, D::MWM, nullptr));
    EXPECT_EQ(downloads("3.106"), 1);
}

TEST_F(FirmwareCurrency, CancelEndsAStalledDownloadAtOnce)
{
    store(D::TVF, "main.tvf", newerFirmware(6, 11, 5));
    serve("updates/Firmware/Firmware_6_012_00100.pkg", package(newerFirmware(6, 12, 100)));
    // The check and the download share this path, so the two replies scripted below are used in
    // order: the first by the check, the delayed one by the download.
    const QString download = manager()->downloadUrl(D::Firmware, "6.012.00100").path();
    // The check answers at once; the download stalls.
    ASSERT_TRUE(script(download, {QJsonObject{{"status", 0}}, QJsonObject{{"status", 0}, {"delay", 20000}}}));
    QWidget parent;
    parent.show();
    bool pressed = false;
    // The call under test blocks this function, so the button is pressed from a timer that fires
    // in the event loop running inside that call.
    QTimer press;
    press.setInterval(50);
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible() && !pressed) {
                EXPECT_EQ(dialog->labelText(), "Downloading machine firmware...");
                EXPECT_EQ(dialog->windowTitle(), "Hobbelstane");
                EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
                auto* button = dialog->findChild<QPushButton*>();
                ASSERT_TRUE(button);
                EXPECT_EQ(button->text(), "Cancel");
                // Set before the click, so a timer tick that arrives while the click is handled
                // does not press again.
                pressed = true;
                button->click();
            }
    });
    press.start();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(manager()->ensureLatestFirmware(6, D::TVF, &parent));
    EXPECT_TRUE(pressed);
    // The reply is held back for 20000 ms, so returning within 3000 shows that the cancel did not
    // wait for it.
    EXPECT_LT(clock.elapsed(), 3000);
    // Leaves time for anything still under way to arrive before the store and the list are checked
    // for no change.
    spin(200);
    EXPECT_EQ(stored(D::TVF), "6.011.00005");
    EXPECT_FALSE(manager()->downloadedFiles(D::Firmware).contains("Firmware_6_012_00100.pkg"));
}

} // namespace
