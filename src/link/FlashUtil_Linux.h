// The card back end for memory cards mounted as volumes. A volume counts as
// a card only when it is FAT, lies on a removable or USB disk, and its mount
// point is neither the root, the home folder or a folder above it, nor a
// folder holding the program's own folders; nothing else is ever listed,
// measured or ejected.
#pragma once

#include "link/MountTable.h"
#include "link/UsbUtil.h"

#include <QList>
#include <QString>
#include <QStringList>

class FlashUtil_Linux final : public UsbUtil {
public:
    // Where the back end looks; tests point it at files of their own.
    struct Environment {
        QString mountTable = QStringLiteral("/proc/self/mounts");
        QString sysfsRoot = QStringLiteral("/sys");
        // Run with an argument list, never through a shell; without udisks2
        // installed eject fails and logs.
        QString udisksctl = QStringLiteral("udisksctl");
        // Empty: the user's home folder.
        QString home;
        // Empty: the program's own folders (its binary's and its data,
        // settings and cache folders).
        QStringList programFolders;
        int timeoutMs = 30000;
    };
    static Environment environment();
    static void setEnvironment(const Environment& environment);

    // Mount points of the card volumes, in mount table order.
    QStringList findDevices() override;
    bool format(const QString&) override { return false; }
    // Unmounts the card volume mounted at `device` and powers its disk off.
    bool eject(const QString& device) override;
    QString getFileInfo(const QString&) override { return QStringLiteral("FlashUtil"); }
    // The card volume mounted at `device`; empty texts when it is none.
    MountInfo getMountInfo(const QString& device) override;
    // Free kilobytes of the file system holding `path` itself.
    qint32 getFreeSpace(const QString& path) override;
    bool burnFirmware(const QString&, const QString&) override { return false; }

    // The card volumes' mount entries.
    static QList<MountEntry> cards();
    // The disk a block device lies on ("sdb" for "/dev/sdb1") when it is
    // removable or on USB; empty otherwise.
    static QString removableDisk(const QString& device);
};
