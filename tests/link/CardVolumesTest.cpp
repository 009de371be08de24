/*
 * Tests how mount table text is decoded and which mounted volumes FlashUtil_Linux takes for cards,
 * then free space and eject. Each CardVolumes test describes disks, folders and mounts in a
 * CardVolumeWorld and then asks a FlashUtil_Linux about them. The object is given no reference to
 * the world, so what the world sets up reaches it through shared state, and the world has to be
 * ready before the first question. Eject is judged by its result, the commands the world recorded
 * and the captured log.
 */
#include "link/FlashUtil_Linux.h"
#include "link/MountTable.h"

#include "CardVolumeWorld.h"
#include "support/LogCapture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(MountTable, DecodesEscapesAndSkipsShortLines)
{
    // The table writes special characters as a backslash and three octal digits: \040 is a blank,
    // \134 a backslash and \011 a tab. Of the five lines, the one-word line and the empty one are
    // dropped, which leaves three entries. The last line has no line break and still has to be
    // read.
    const QList<MountEntry> entries = parseMountTable("/dev/sdb1 /media/u/NO\\040NAME vfat rw 0 0\n"
                                                      "broken-line\n"
                                                      "\n"
                                                      "proc /proc proc rw 0 0\n"
                                                      "/dev/sdc1 /media/a\\134b\\011c msdos ro 0 0");
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].device, QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(entries[0].mountPoint, QStringLiteral("/media/u/NO NAME"));
    EXPECT_EQ(entries[0].fileSystem, QStringLiteral("vfat"));
    EXPECT_EQ(entries[1].fileSystem, QStringLiteral("proc"));
    EXPECT_EQ(entries[2].mountPoint, QStringLiteral("/media/a\\b\tc"));
}

TEST(MountTable, KeepsIncompleteEscapes)
{
    // An escape counts only with three octal digits that fit in a byte. Here the text ends after
    // two digits; below, 8 and 9 are not octal, a backslash stands alone, and octal 777 is 511,
    // more than the 255 a byte holds. Each is kept as it was.
    EXPECT_EQ(decodeMountField("a\\04"), QByteArray("a\\04"));
    EXPECT_EQ(decodeMountField("a\\089b"), QByteArray("a\\089b"));
    EXPECT_EQ(decodeMountField("\\"), QByteArray("\\"));
    EXPECT_EQ(decodeMountField("x\\777"), QByteArray("x\\777"));
}

// Which volumes count as cards.
TEST(CardVolumes, ListsOnlyFatVolumesOnRemovableDisksAwayFromUserFolders)
{
    CardVolumeWorld world;
    // The three disks separate the two grounds for acceptance: sdb is on USB but not marked
    // removable, sdc is removable but not on USB, and sda is neither.
    world.addDisk(QStringLiteral("sdb"), CardVolumeWorld::Usb, false);
    world.addDisk(QStringLiteral("sdc"), CardVolumeWorld::Ata, true);
    world.addDisk(QStringLiteral("sda"), CardVolumeWorld::Ata, false);

    struct Row {
        const char* label;
        QString device;
        QString mountPoint;
        const char* fileSystem;
        bool listed;
    };
    const QString card = world.folder(QStringLiteral("media/CARD"));
    // The refused rows each spoil one condition: file system, disk, mount point or device. The row
    // for the missing folder uses path(), which only names a place, where the others at media/ use
    // folder().
    const Row rows[] = {
        {"vfat on a USB disk", QStringLiteral("/dev/sdb1"), card, "vfat", true},
        {"msdos on a removable disk", QStringLiteral("/dev/sdc1"), world.folder(QStringLiteral("media/OLD")), "msdos", true},
        {"ext4 on a USB disk", QStringLiteral("/dev/sdb1"), world.folder(QStringLiteral("media/EXT")), "ext4", false},
        {"vfat on a fixed disk", QStringLiteral("/dev/sda1"), world.folder(QStringLiteral("boot/efi")), "vfat", false},
        {"vfat on the root", QStringLiteral("/dev/sdb1"), QStringLiteral("/"), "vfat", false},
        {"vfat on the home folder", QStringLiteral("/dev/sdb1"), world.path(QStringLiteral("home/user")), "vfat", false},
        {"vfat above the home folder", QStringLiteral("/dev/sdb1"), world.path(QStringLiteral("home")), "vfat", false},
        {"vfat holding the program", QStringLiteral("/dev/sdb1"), world.path(QStringLiteral("app")), "vfat", false},
        {"vfat at a missing folder", QStringLiteral("/dev/sdb1"), world.path(QStringLiteral("media/GONE")), "vfat", false},
        {"vfat on an unknown device", QStringLiteral("/dev/sdz1"), world.folder(QStringLiteral("media/Z")), "vfat", false},
        {"vfat from no device", QStringLiteral("none"), world.folder(QStringLiteral("media/N")), "vfat", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The table holds just this row's volume, so the list found must be either that one mount
        // point or empty. Three fields are enough for a line to be read.
        world.setMounts({row.device + QLatin1Char(' ') + CardVolumeWorld::escaped(row.mountPoint) + QLatin1Char(' ')
                         + QLatin1String(row.fileSystem)});
        // A new object for each row keeps answers about the previous table from being carried
        // over.
        FlashUtil_Linux volumes;
        const QStringList found = volumes.findDevices();
        EXPECT_EQ(found, row.listed ? QStringList{row.mountPoint} : QStringList{});
        // A volume that is not listed must also be unknown here, although it stands in the mount
        // table.
        const MountInfo info = volumes.getMountInfo(row.mountPoint);
        EXPECT_EQ(info.mountPoint, row.listed ? row.mountPoint : QString());
        if (row.listed) {
            EXPECT_EQ(info.device, row.device);
            EXPECT_EQ(info.fileSystem, QLatin1String(row.fileSystem));
        }
    }
}

TEST(CardVolumes, BlankInTheVolumeNameAndTableOrder)
{
    CardVolumeWorld world;
    world.addDisk(QStringLiteral("sdb"), CardVolumeWorld::Usb, false);
    world.addDisk(QStringLiteral("sdc"), CardVolumeWorld::Usb, true);
    const QString noName = world.folder(QStringLiteral("media/NO NAME"));
    const QString other = world.folder(QStringLiteral("media/SECOND"));
    // The sdc line comes first although sdb was added first, so the expected order can only be
    // that of the table. The path with the blank is escaped in the table and must come back with a
    // real blank.
    world.setMounts({QStringLiteral("/dev/sdc1 %1 vfat").arg(CardVolumeWorld::escaped(other)),
                     QStringLiteral("/dev/sda2 / ext4"),
                     QStringLiteral("/dev/sdb1 %1 vfat").arg(CardVolumeWorld::escaped(noName))});
    FlashUtil_Linux volumes;
    EXPECT_EQ(volumes.findDevices(), (QStringList{other, noName}));
}

TEST(CardVolumes, FreeSpaceIsTheCardFoldersVolume)
{
    CardVolumeWorld world;
    FlashUtil_Linux volumes;
    // No disk or mount is set up here, so the figure does not depend on the folder being listed as
    // a card. A missing folder and an empty path give 0, not a negative number.
    const QString folder = world.folder(QStringLiteral("media/CARD/TARVISH"));
    EXPECT_GT(volumes.getFreeSpace(folder), 0);
    EXPECT_EQ(volumes.getFreeSpace(world.path(QStringLiteral("media/NOTHING"))), 0);
    EXPECT_EQ(volumes.getFreeSpace(QString()), 0);
}

TEST(CardVolumes, EjectUnmountsThenPowersTheDiskOff)
{
    CardVolumeWorld world;
    world.addDisk(QStringLiteral("sdb"), CardVolumeWorld::Usb, false);
    const QString card = world.folder(QStringLiteral("media/NO NAME"));
    world.setMounts({QStringLiteral("/dev/sdb1 %1 vfat").arg(CardVolumeWorld::escaped(card))});
    FlashUtil_Linux volumes;
    LogCapture log;
    EXPECT_TRUE(volumes.eject(card));
    // The order matters and so do the names: the partition sdb1 is unmounted first, then the whole
    // disk sdb is powered off. The blank in the mount point shows that eject finds the table entry
    // by its decoded path.
    EXPECT_EQ(world.ejectCalls(), (QStringList{
                                      QStringLiteral("unmount --block-device /dev/sdb1 --no-user-interaction"),
                                      QStringLiteral("power-off --block-device /dev/sdb --no-user-interaction"),
                                  }));
    EXPECT_TRUE(log.contains(QStringLiteral("ejecting ") + card));
}

TEST(CardVolumes, EjectFailureGivesFalseAndLogsTheCode)
{
    CardVolumeWorld world;
    world.addDisk(QStringLiteral("sdb"), CardVolumeWorld::Usb, false);
    const QString card = world.folder(QStringLiteral("media/CARD"));
    world.setMounts({QStringLiteral("/dev/sdb1 %1 vfat").arg(card)});
    // The unmount command is the first to run, so it is the one that ends with code 3 and stops
    // the sequence.
    world.setEjectExitCode(3);
    FlashUtil_Linux volumes;
    LogCapture log;
    EXPECT_FALSE(volumes.eject(card));
    EXPECT_TRUE(log.contains(QStringLiteral("eject process returned 3")));
    // Not unmounted: the disk is not powered off.
    EXPECT_EQ(world.ejectCalls().size(), 1);
}

TEST(CardVolumes, EjectRefusesWhatIsNoCard)
{
    CardVolumeWorld world;
    world.addDisk(QStringLiteral("sda"), CardVolumeWorld::Ata, false);
    const QString disk = world.folder(QStringLiteral("data"));
    // A FAT volume on a fixed disk is mounted here, so the file system alone must not make it
    // ejectable.
    world.setMounts({QStringLiteral("/dev/sda1 %1 vfat").arg(disk)});
    FlashUtil_Linux volumes;
    LogCapture log;
    EXPECT_FALSE(volumes.eject(disk));
    EXPECT_FALSE(volumes.eject(QStringLiteral("/")));
    EXPECT_FALSE(volumes.eject(QString()));
    // The refusal comes before a command is started, for the fixed disk as well as for the root
    // and the empty path.
    EXPECT_TRUE(world.ejectCalls().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("not a card volume")));
}

TEST(CardVolumes, EjectWithoutUdisksFailsAndLogs)
{
    CardVolumeWorld world;
    world.addDisk(QStringLiteral("sdb"), CardVolumeWorld::Usb, false);
    const QString card = world.folder(QStringLiteral("media/CARD"));
    world.setMounts({QStringLiteral("/dev/sdb1 %1 vfat").arg(card)});
    // Just the program path is changed in a copy of the current environment, so the rest of the
    // world's settings stay in force. A program that cannot be started has its own log message,
    // apart from one that ends with an error code.
    FlashUtil_Linux::Environment e = FlashUtil_Linux::environment();
    e.udisksctl = world.path(QStringLiteral("bin/no-such-program"));
    FlashUtil_Linux::setEnvironment(e);
    FlashUtil_Linux volumes;
    LogCapture log;
    EXPECT_FALSE(volumes.eject(card));
    EXPECT_TRUE(log.contains(QStringLiteral("eject process failed to launch")));
}

} // namespace
