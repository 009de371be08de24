// The two kinds of card back end behind FlashUtil: mounted card volumes and
// the older line's USB card writer answer the same operations.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Where a card device lives: the device it is on, the folder under which its
// files are reached, and its file system.
struct MountInfo {
    QString device;
    QString mountPoint;
    QString fileSystem;
};

class UsbUtil {
public:
    virtual ~UsbUtil() = default;

    // Device names or mount points of the cards this back end can reach.
    virtual QStringList findDevices() = 0;
    virtual bool format(const QString& device) = 0;
    virtual bool eject(const QString& device) = 0;
    virtual QString getFileInfo(const QString& path) = 0;
    virtual MountInfo getMountInfo(const QString& device) = 0;
    // Free kilobytes of the card holding `path`; 0 when unknown.
    virtual qint32 getFreeSpace(const QString& path) = 0;
    virtual bool burnFirmware(const QString& device, const QString& source) = 0;
};
