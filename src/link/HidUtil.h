// The card back end for the older machine line's USB card writer: files on
// the card's own file system, their program metadata, and the machine
// firmware in the card's reserved firmware area. It keeps the text of its
// last failure ("HID Err N: ...") for the card dialog.
#pragma once

#include "link/DirEntry.h"
#include "link/UsbUtil.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

struct file_handle;

class HidUtil : public QObject, public UsbUtil {
    Q_OBJECT

public:
    // The prefix of every card-writer path; its mount point is "HB:".
    static const QString DEVICE;
    // The device name under which the card writer is listed.
    static const QString DEVICE_DESCRIPTION;

    // What the last program file's information block said.
    struct FileInfoStruct {
        qint32 times[4] = {0, 0, 0, 0};  // seconds for Draft, Normal, Best, Optimal
        qint32 quality = 0;
        QString type;
        QString version;
    };

    HidUtil();
    ~HidUtil() override;

    QStringList findDevices() override;
    bool format(const QString& device) override;
    bool eject(const QString& device) override;
    QString getFileInfo(const QString& path) override;
    MountInfo getMountInfo(const QString& device) override;
    qint32 getFreeSpace(const QString& path) override;
    bool burnFirmware(const QString& device, const QString& source) override;

    // Whether a card answers in the writer; leaves the card unmounted.
    bool cardInserted();
    // The byte count written, or -1. A file of the same name is not replaced.
    qint32 write(const QString& device, const QString& path, const QByteArray& data);
    // `count` 0 reads everything; an empty path reads the firmware area.
    QByteArray read(const QString& device, const QString& path, int count);
    QList<DirEntry> dir(const QString& device);
    bool remove(const QString& path);

    QString lastError() const { return _lastError; }

    // 0 "Default", 1 "Draft", 2 "Normal", 3 "Best", 4 "Optimal"; above 4 "Default".
    static QString qualityName(int index);
    static int _flashToType(quint8 kind);
    static quint8 _typeToFlash(int type);

    // The program metadata of an open older-line program file; 0.
    static int _readProjectMetadata(file_handle& handle, FileInfoStruct& info);
    static int _readScanMetadata(file_handle&, FileInfoStruct&) { return 0; }

public slots:
    // The progress display's abort: the running file write stops.
    void progressCancel();

private:
    bool _mount();
    // Mounts anew, so that a card swapped since the last operation is read
    // from scratch and nothing cached of the old card is written to the new.
    bool _mountFresh();
    bool _unmount();
    // The writer opened for raw access to the firmware area.
    bool _openRaw();
    int _findFile(const QString& nameOrId, quint32* header);
    QByteArray _readFirmware(int count);
    QString _readMetadata(const QString& nameOrId);
    // The file at `header` as the card holds it now, read past the cache.
    bool _verifyFile(quint32 header, const QByteArray& expected);
    void _setError(int code, const char* text);

    static void _startProgress(const QString& text, int maximum);
    static bool _setProgress(int value);
    static void _stopProgress();

    bool mounted = false;
    bool rawOpen = false;
    QString _lastError;
    FileInfoStruct fileInfo;

    static bool _cancel;
};
