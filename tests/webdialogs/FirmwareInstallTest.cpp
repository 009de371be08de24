// Firmware downloads stored as the machines' firmware, fetched from the
// stand-in as the program fetches them: packages and lone images of both
// lines, and every way one can be refused without touching what is stored.
#include "DownloadFixture.h"

#include "link/FirmwareImage.h"
#include "link/FlashUtil.h"
#include "link/Packager.h"
#include "platform/webservice/DemoUpdates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstring>

namespace {

using D = DownloadManager;

// The older line's image as ".mwm" files carry it: "TYKE", then 1024 zero
// bytes, the marker, version 1.45 and the checksum of those 1044 bytes.
QByteArray mwmImage()
{
    return QByteArray("TYKE") + QByteArray(1024, '\0') + QByteArray::fromHex("beefbeef00000000012d000000000414c14c0539");
}

QByteArray newerImage(const char* magic, int major, QByteArray body = QByteArray(200, 'b'))
{
    QByteArray h(24, '\0');
    std::memcpy(h.data(), magic, 4);
    h[8] = char(major);
    return h + body;
}

class FirmwareInstall : public DownloadTest {
protected:
    // A package of these files, made by the package writer.
    QByteArray package(const QMap<QString, QByteArray>& entries)
    {
        QTemporaryDir source;
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            const QString path = source.filePath(it.key());
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }
        QTemporaryDir out;
        const QString archive = out.filePath("p.pkg");
        EXPECT_FALSE(Packager(archive).package(source.path()));
        QFile file(archive);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Lists the file on the stand-in, checks for it and downloads it: the
    // stored name, as the program keeps it.
    QString fetch(const QString& fileName, const QByteArray& bytes)
    {
        serve("updates/Firmware/" + fileName, bytes);
        const QList<QString> version = D::extractVersion(fileName);
        QList<QString> newest;
        manager()->checkForUpdate(D::Firmware, version.value(0).toInt(), newest, false);
        return manager()->downloadFile(D::Firmware, D::formatVersion(version, '.'), nullptr);
    }
    static void put(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList contents(D::FWTypeEnum kind) const
    {
        return QDir(manager()->path(kind)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                     QDir::NoDotAndDotDot, QDir::Name);
    }
    // Each firmware folder with one old file in it.
    void storeOld()
    {
        for (int kind = D::MWM; kind <= D::TBF; ++kind) {
            clearFolder(D::FWTypeEnum(kind));
            put(manager()->path(D::FWTypeEnum(kind), "old.bin"), "old");
        }
    }
    void clearFolder(D::FWTypeEnum kind)
    {
        QDir(manager()->path(kind)).removeRecursively();
        QDir().mkpath(manager()->path(kind));
    }
};

TEST_F(FirmwareInstall, TheEdgeCases)
{
    struct Case {
        const char* label;
        QString fileName;
        QByteArray bytes;
        bool result;
        QStringList mwm, tvf, tbf; // the folders afterwards
        bool downloadStays;
    };
    const QByteArray tvf = newerImage("HB2A", 5), tbf = newerImage("HB2A", 6);
    const QStringList old{"old.bin"};
    const QList<Case> cases = {
        {"both newer images", "Firmware_4_012.pkg", package({{"main.tvf", tvf}, {"main.tbf", tbf}}), true, old,
         {"main.tvf"}, {"main.tbf"}, true},
        {"the second model's image alone, with a note", "Firmware_6_100_00042.pkg",
         package({{"main.tbf", tbf}, {"notes.txt", "n"}}), true, old, old, {"main.tbf", "notes.txt"}, true},
        {"an older-line image", "Firmware_3_050.mwm", mwmImage(), true, {"firmware.mwm"}, old, old, true},
        {"a lone newer-line image becomes main.tvf", "Firmware_9_001.tvf", tvf, true, old, {"main.tvf"}, old, false},
        {"an older-line package of the one image", "Firmware_3_051.pkg", package({{"firmware.mwm", mwmImage()}}),
         true, {"firmware.mwm"}, old, old, true},
        {"an older-line package of something else", "Firmware_3_052.pkg", package({{"other.mwm", mwmImage()}}),
         false, old, old, old, true},
        {"a newer image failing its checks", "Firmware_4_013.pkg",
         package({{"main.tvf", newerImage("XXXX", 5)}, {"main.tbf", tbf}}), false, old, old, old, true},
        {"a package without images", "Firmware_4_014.pkg", package({{"readme.txt", "r"}}), false, old, old, old, true},
        {"an older image failing its checksum", "Firmware_3_053.mwm", mwmImage().left(1047) + "x", false, old, old,
         old, true},
        {"a lone newer image failing its signature", "Firmware_9_002.tvf", newerImage("HB2B", 9), false, old, old,
         old, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        storeOld();
        const QString stored = fetch(c.fileName, c.bytes);
        ASSERT_EQ(stored, c.fileName);
        EXPECT_EQ(manager()->open(D::Firmware, stored), c.result);
        EXPECT_EQ(contents(D::MWM), c.mwm);
        EXPECT_EQ(contents(D::TVF), c.tvf);
        EXPECT_EQ(contents(D::TBF), c.tbf);
        EXPECT_FALSE(QFileInfo::exists(manager()->stagingFolder()));
        EXPECT_EQ(QFileInfo::exists(manager()->path(D::Firmware, stored)), c.downloadStays);
    }
    storeOld();
    fetch("Firmware_4_020.pkg", package({{"main.tvf", tvf}, {"main.tbf", tbf}}));
    ASSERT_TRUE(manager()->open(D::Firmware, "Firmware_4_020.pkg"));
    EXPECT_EQ(read(manager()->path(D::TVF, "main.tvf")), tvf);
    EXPECT_EQ(read(manager()->path(D::TBF, "main.tbf")), tbf);
    fetch("Firmware_3_060.mwm", mwmImage());
    ASSERT_TRUE(manager()->open(D::Firmware, "Firmware_3_060.mwm"));
    EXPECT_EQ(read(manager()->path(D::MWM, "firmware.mwm")), mwmImage());
}

TEST_F(FirmwareInstall, RefusedDownloadsChangeNothing)
{
    const QByteArray good = package({{"main.tvf", newerImage("HB2A", 5)}, {"main.tbf", newerImage("HB2A", 6)}});
    // The package reader's digest: the service lists this damaged file as it is.
    QByteArray damaged = good;
    damaged[20] = char(damaged[20] ^ 0x01);
    struct Case {
        const char* label;
        std::function<QString()> prepare; // the name to open
    } cases[] = {
        {"no version in the name", [] { return QString("firmware.bin"); }},
        {"the package digest does not match", [&] { return fetch("Firmware_4_030.pkg", damaged); }},
        {"changed after it was stored",
         [&] {
             const QString name = fetch("Firmware_4_031.pkg", good);
             QFile file(manager()->path(D::Firmware, name));
             EXPECT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(30);
             file.write("z");
             return name;
         }},
        {"never listed", [&] {
             put(manager()->path(D::Firmware, "Firmware_4_032.pkg"), good);
             return QString("Firmware_4_032.pkg");
         }},
        {"a package spelt .PKG", [&] { return fetch("Firmware_4_033.PKG", good); }},
        {"a name leading out of the folder", [] { return QString("../Firmware_4_034.pkg"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        storeOld();
        const QString name = c.prepare();
        EXPECT_FALSE(manager()->open(D::Firmware, name));
        for (int kind = D::MWM; kind <= D::TBF; ++kind)
            EXPECT_EQ(contents(D::FWTypeEnum(kind)), QStringList{"old.bin"});
        EXPECT_FALSE(QFileInfo::exists(manager()->stagingFolder()));
    }
}

TEST_F(FirmwareInstall, AFailedCopyKeepsTheOldImage)
{
    clearFolder(D::TVF);
    const QByteArray oldImage = newerImage("HB2A", 4, "old");
    put(manager()->path(D::TVF, "main.tvf"), oldImage);
    // A folder where the temporary copy would go: the copy cannot be made.
    put(manager()->path(D::TVF, ".main.tvf.part/blocker"), "x");
    const QString name = fetch("Firmware_9_003.tvf", newerImage("HB2A", 9));
    EXPECT_FALSE(manager()->open(D::Firmware, name));
    EXPECT_EQ(read(manager()->path(D::TVF, "main.tvf")), oldImage);
    EXPECT_TRUE(QFileInfo::exists(manager()->path(D::Firmware, name)));

    // Through the one-image store itself, as the package branch uses it.
    QTemporaryDir staging;
    put(staging.filePath("main.tvf"), newerImage("HB2A", 9));
    EXPECT_FALSE(manager()->_storeFirmwareImage(staging.path(), D::TVF, "main.tvf"));
    EXPECT_EQ(read(manager()->path(D::TVF, "main.tvf")), oldImage);
    EXPECT_FALSE(manager()->_storeFirmwareImage(staging.path(), D::TVF, "none.tvf"));
}

} // namespace

namespace {

// The stand-in's demo firmware of the older line is an image the machine
// link accepts, with the version it is listed under.
TEST(DemoFirmware, TheOlderLineImagePassesTheImageCheck)
{
    const QByteArray file = DemoUpdates::olderLineImage(3, 106);
    ASSERT_TRUE(file.startsWith("TYKE"));
    const FirmwareImage::Check c = FirmwareImage::check(file.mid(4), true);
    EXPECT_TRUE(c.accepted);
    EXPECT_TRUE(c.intact);
    EXPECT_EQ(c.major, 3);
    EXPECT_EQ(c.minor, 106);
}

} // namespace
