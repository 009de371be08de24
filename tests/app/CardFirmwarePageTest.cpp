// The memory-card dialog's firmware page over the installed firmware store:
// the image on the card, and the newest stored one once the store has
// fetched it from the update service.
#include "WebServiceProcess.h"
#include "../link/CardVolumeWorld.h"
#include "../webdialogs/FirmwareImages.h"

#include "app/FirmwareAdapters.h"
#include "core/TykSettings.h"
#include "link/CardFileSources.h"
#include "link/Packager.h"
#include "link/dialogs/FileDialog.h"
#include "platform/cardwriter/SimulatedCardWriter.h"
#include "web/dialogs/DownloadManager.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

class CardFirmwarePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(TykSettings::downloadDir()).removeRecursively();
        FileDialog::clearProcessState();
        world.addDisk(QStringLiteral("sdb"), CardVolumeWorld::Usb, false);
        volume = world.folder(QStringLiteral("media/A"));
        world.setMounts({QStringLiteral("/dev/sdb1 %1 vfat").arg(volume)});
        writer = std::make_unique<SimulatedCardWriter>(1024 * 1024, 16 * 1024);
        CardWriterTransport::setInstance(writer.get());
        // Start-up installs the firmware store once per process; what was
        // installed before this test is put back after it.
        previousStore = FirmwareStore::instance();
        FirmwareAdapters::install();
        // The card holds an older image of the newer line.
        writeFile(QFileInfo(volume).canonicalFilePath() + QStringLiteral("/TARVISH/main.tvf"),
                  newerFirmware(6, 11, 50));
    }

    void TearDown() override
    {
        FirmwareStore::setInstance(previousStore);
        CardWriterTransport::setInstance(nullptr);
        TykSettings settings;
        settings.remove(QLatin1String(DownloadManager::UpdateUrlKey));
        settings.sync();
        QDir(TykSettings::downloadDir()).removeRecursively();
        // The images fetched went into the firmware folders, which the
        // download manager keeps for the whole process: later tests of the
        // process find them empty again.
        QDirIterator images(TykSettings::libraryDir() + QStringLiteral("/firmware"), QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
        while (images.hasNext())
            QFile::remove(images.next());
    }

    static void pointAt(const QUrl& service)
    {
        TykSettings settings;
        settings.setValue(QLatin1String(DownloadManager::UpdateUrlKey), service.toString());
        settings.sync();
    }

    // The page's two texts for the card's volume.
    QStringList page()
    {
        FileDialog d(nullptr, "Browse", false);
        d.setMode(FileDialog::Browse);
        d.show();
        d.tick();
        d.tick();
        d.findChild<QComboBox*>(QStringLiteral("deviceComboBox"))->setCurrentText(volume);
        return {d.findChild<QLabel*>(QStringLiteral("fwInstalledLabel"))->text(),
                d.findChild<QPushButton*>(QStringLiteral("fwUpdateButton"))->text()};
    }

    CardVolumeWorld world;
    QString volume;
    std::unique_ptr<SimulatedCardWriter> writer;
    FirmwareStore* previousStore = nullptr;
};

TEST_F(CardFirmwarePage, ShowsTheCardsImageAndTheNewestFetchedFromTheService)
{
    QTemporaryDir served, source;
    for (const char* name : {"main.tvf", "main.tbf"})
        writeFile(source.filePath(QLatin1String(name)), newerFirmware(6, 12, 100));
    QDir().mkpath(served.filePath(QStringLiteral("updates/Firmware")));
    ASSERT_FALSE(Packager(served.filePath(QStringLiteral("updates/Firmware/Firmware_6_012_00100.pkg")))
                     .package(source.path()));
    WebServiceProcess service({QStringLiteral("--downloads-folder"), served.path()});
    ASSERT_TRUE(service.start()) << qPrintable(service.error());
    pointAt(service.base());

    // Nothing stored yet: nothing to offer.
    EXPECT_EQ(page(), QStringList({QStringLiteral("6.011.00050"), QStringLiteral("None Available")}));

    ASSERT_TRUE(FirmwareStore::instance()->ensureLatestFirmware(6, FirmwareStore::NewerLine, nullptr));
    EXPECT_EQ(FirmwareStore::instance()->defaultVersion(FirmwareStore::NewerLine),
              QStringList({QStringLiteral("6"), QStringLiteral("012"), QStringLiteral("00100")}));
    EXPECT_EQ(page(), QStringList({QStringLiteral("6.011.00050"), QStringLiteral("Update to 6.012.00100")}));

    // The stored image stays on offer with the service gone.
    service.stop();
    EXPECT_EQ(page(), QStringList({QStringLiteral("6.011.00050"), QStringLiteral("Update to 6.012.00100")}));
}

} // namespace
