// The one way the program reaches the machines' memory cards: a card volume
// (the newer line, any card reader) or the older line's USB card writer. It
// names the devices, finds each device's card folder, forwards file, space,
// format, eject and firmware operations to the right back end, and reads and
// checks firmware versions. Nothing outside a listed card volume's card
// folder is ever written, removed or ejected. GUI thread only.
#pragma once

#include "link/DirEntry.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class HidUtil;
class UsbUtil;

class FlashUtil {
public:
    enum FileType {
        FileOther = 0,
        FileFolder = 1,
        FileProgram = 2,
        FileScan = 3,
        FileWriterKind = 4, // the card writer's kind byte 0xD5
    };

    static const QString FW_DIR;           // "TARVISH": programs and firmware on a card volume
    static const QString FW_FILE;          // "main.tvf"
    static const QString FW_FILE_TARVISH2; // "main.tbf"
    static const QString MWM_FILE;         // "firmware.mwm"

    // The first instance creates both back ends, the last one deletes them.
    FlashUtil();
    virtual ~FlashUtil();
    FlashUtil(const FlashUtil&) = delete;
    FlashUtil& operator=(const FlashUtil&) = delete;

    static bool isFlashPath(const QString& path);
    static bool isFlashDevice(const QString& name);
    static QString getFlashDevice();

    // The card writer's name, then (with `includeVolumes`) the card volumes.
    QStringList findDevices(bool includeVolumes);
    // A non-empty `name` on entry resolves without verifying (callers pass
    // "no verify"); verifying creates a volume's card folder when missing.
    bool getMountInfo(const QString& device, QString& name, QString& path);
    bool driveValid(const QString& device, bool verify);
    // The folder `dir` on the device's card, never outside its card folder;
    // empty when the device has no card folder.
    QString chDir(const QString& device, const QString& dir);
    qint32 getFreeSpace(const QString& device);
    bool format(const QString& device);
    void eject(const QString& device);
    bool remove(const QString& path);
    QString getFileInfo(const QString& path);
    bool isDir(const QString& path);
    // The byte count, -1 when nothing could be written or read back, -2 when
    // the bytes read back differ (the file is then not stored).
    qint32 write(const QString& device, const QString& path, const QByteArray& data);
    QByteArray read(const QString& device, const QString& path, int count);
    QList<DirEntry> dir(const QString& path);
    bool burnFirmware(const QString& device, const QString& source);
    // The version of a firmware image on the card writer ("HB:" path), in an
    // ".mwm" file or folder, or in a newer-line image file or folder. The
    // numbers are set to 0 first. `path` is UTF-8.
    bool getFirmwareVersion(const char* path, int* major, int* minor, int* build, int* revision, bool verify,
                            const QString& fileName = QString());

    // For tests: the clock of the device search's retry times (null: a
    // monotonic clock), and a hook that runs after a volume write's bytes are
    // on the card and before they are read back.
    static void setClock(std::function<qint64()> clock);
    static void setBeforeReadBack(std::function<void(const QString& tempPath)> hook);
    // What the first instance creates as its volume back end (null: the
    // system's card volumes); FlashUtil owns what it returns.
    static void setVolumeBackend(std::function<UsbUtil*()> factory);
    // The back ends while an instance lives.
    static HidUtil* hidUtil() { return _pHidUtil; }
    static UsbUtil* usbUtil() { return _pUsbUtil; }

private:
    // The card folder of the listed card volume that holds `path` (itself
    // or below it, canonical paths); empty when none does.
    static QString _cardFolderHolding(const QString& path, bool allowFolderItself);
    qint32 _writeVolume(const QString& path, const QByteArray& data);
    bool _copyFirmware(const QString& target, const QString& source);
    qint64 _now();

    static UsbUtil* _pUsbUtil;
    static HidUtil* _pHidUtil;
    static int _instanceCount;

    QMap<QString, QString> mountPaths;
    QSet<QString> loggedMountFailures;
    QSet<QString> loggedMissingMounts;
    QHash<QString, qint64> retryAfter;
    QElapsedTimer searchClock;
};
