#include "link/HidUtil.h"

#include "link/ByteOrder.h"
#include "link/CardFileSystem.h"
#include "link/CardWriterPackets.h"
#include "link/FirmwareImage.h"
#include "link/FlashUtil.h"
#include "link/TransferProgress.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

const QString HidUtil::DEVICE = QStringLiteral("HB");
const QString HidUtil::DEVICE_DESCRIPTION = QStringLiteral("Hobbelstane Flash Programmer");
bool HidUtil::_cancel = false;

namespace {

using LinkBytes::be32;

constexpr int TransferPiece = 4096;
const QString MountPoint = QStringLiteral("HB:");

TransferProgress* display()
{
    return TransferProgress::instance();
}

QString hexId(quint32 header)
{
    return QStringLiteral("%1").arg(header, 8, 16, QLatin1Char('0'));
}

QString lastSection(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

// A header name as a 32-byte string: up to its first zero byte.
QByteArray headerName(const file_info& info)
{
    const char* end = static_cast<const char*>(std::memchr(info.name, 0, sizeof info.name));
    return QByteArray(info.name, end ? int(end - info.name) : int(sizeof info.name));
}

// The checksum a file's header stores: its bytes as words, an odd last byte
// padded with FF as the file system writes it.
quint32 fileChecksum(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const quint32 n = quint32(data.size());
    quint32 sum = flash_wordsum(0, p, n & ~1u);
    if (n % 2) {
        const unsigned char last[2] = {p[n - 1], 0xFF};
        sum = flash_wordsum(sum, last, 2);
    }
    return sum;
}

// Reads exactly `count` bytes at the handle's position.
bool readExactly(file_handle& h, unsigned char* to, quint32 count)
{
    quint32 n = count;
    return flash_read(&h, to, &n, nullptr) == 0 && n == count;
}

} // namespace

HidUtil::HidUtil() = default;

HidUtil::~HidUtil()
{
    _unmount();
}

QString HidUtil::qualityName(int index)
{
    switch (index) {
    case 1: return QStringLiteral("Draft");
    case 2: return QStringLiteral("Normal");
    case 3: return QStringLiteral("Best");
    case 4: return QStringLiteral("Optimal");
    default: return QStringLiteral("Default");
    }
}

int HidUtil::_flashToType(quint8 kind)
{
    switch (kind) {
    case 0x39: return FlashUtil::FileProgram;
    case 0x53: return FlashUtil::FileScan;
    case 0xD5: return FlashUtil::FileWriterKind;
    default: return FlashUtil::FileOther;
    }
}

quint8 HidUtil::_typeToFlash(int type)
{
    switch (type) {
    case FlashUtil::FileProgram: return 0x39;
    case FlashUtil::FileScan: return 0x53;
    case FlashUtil::FileWriterKind: return 0xD5;
    default: return 0x00;
    }
}

void HidUtil::_setError(int code, const char* text)
{
    _lastError = QStringLiteral("HID Err %1: %2").arg(code).arg(QLatin1String(text));
    qDebug("%s", qPrintable(_lastError));
}

bool HidUtil::_mount()
{
    if (!mounted) {
        const int rc = flash_mount();
        rawOpen = false;
        if (rc == 0)
            mounted = true;
        else
            _setError(rc, "Unable to mount device");
    }
    return mounted;
}

bool HidUtil::_mountFresh()
{
    _unmount();
    return _mount();
}

bool HidUtil::_unmount()
{
    const bool was = mounted;
    if (mounted || rawOpen)
        flash_unmount();
    mounted = false;
    rawOpen = false;
    return was;
}

bool HidUtil::_openRaw()
{
    if (mounted || rawOpen)
        return true;
    if (_mount())
        return true;
    // A card without a file system still has its firmware area.
    rawOpen = FLS_init(FLS_NOCACHE) == 0;
    return rawOpen;
}

QStringList HidUtil::findDevices()
{
    return {DEVICE_DESCRIPTION};
}

bool HidUtil::format(const QString&)
{
    _unmount();
    // flash_format opens the writer itself and reads the card's geometry
    // afresh, and leaves it closed.
    return flash_format(1) == 0;
}

bool HidUtil::eject(const QString&)
{
    _unmount();
    return true;
}

MountInfo HidUtil::getMountInfo(const QString& device)
{
    return {device, MountPoint, QStringLiteral("HB")};
}

qint32 HidUtil::getFreeSpace(const QString&)
{
    if (!_mount())
        return 0;
    return qint32(std::min<quint32>(flash_freespace(), 0x7FFFFFFF));
}

bool HidUtil::cardInserted()
{
    _unmount();
    if (!_mount())
        return false;
    _unmount();
    return true;
}

int HidUtil::_findFile(const QString& nameOrId, quint32* header)
{
    const QByteArray name = nameOrId.toLatin1().left(32);
    quint32 position = 0;
    quint32 idMatch = 0;
    for (;;) {
        const int rc = flash_dir(&position, 0);
        if (rc == FLASH_EOF) {
            if (idMatch) {
                *header = idMatch;
                return 0;
            }
            return rc;
        }
        if (rc)
            return rc;
        file_info info;
        if (flash_stat(position, &info) == 0 && headerName(info) == name) {
            *header = position;
            return 0;
        }
        if (!idMatch && hexId(position) == nameOrId)
            idMatch = position;
    }
}

qint32 HidUtil::write(const QString&, const QString& path, const QByteArray& data)
{
    _startProgress(QStringLiteral("Writing file..."), int(data.size()));
    const auto done = [](qint32 result) {
        _stopProgress();
        return result;
    };
    if (!_mountFresh())
        return done(-1);

    file_info info;
    std::memset(&info, 0, sizeof info);
    const QByteArray name = path.mid(4).toLatin1().left(32);
    std::memcpy(info.name, name.constData(), size_t(name.size()));
    info.time = quint32(QDateTime::currentSecsSinceEpoch());
    info.kind = data.size() >= 2 && quint8(data[0]) == 0xE3 && quint8(data[1]) == 0x3E ? 0x39 : 0;

    file_handle h;
    int rc = flash_create(&info, &h);
    if (rc) {
        _setError(rc, "Unable to create file");
        return done(-1);
    }
    const quint32 header = h.header;
    rc = flash_write(&h, data.constData(), quint32(data.size()),
                     [](quint32 n) { return _setProgress(int(std::min<quint32>(n, 0x7FFFFFFF))); });
    const int closed = flash_close(&h);
    const char* failure = nullptr;
    if (rc) {
        failure = "Unable to write to flash";
    } else if (closed) {
        rc = closed;
        failure = "Unable to close file";
    } else {
        file_info check;
        rc = flash_stat(header, &check);
        if (rc == 0 && !_verifyFile(header, data))
            rc = FLASH_DATA;
        if (rc)
            failure = "Unable to verify write";
    }
    if (failure) {
        // A file cut short or not what was sent must not stay on the card
        // under its name.
        if (_mount())
            flash_delete(header);
        _setError(rc, failure);
        _unmount();
        return done(-1);
    }
    // The check mounted without the cache; the next operation mounts with it.
    _unmount();
    return done(qint32(data.size()));
}

bool HidUtil::_verifyFile(quint32 header, const QByteArray& expected)
{
    // The read cache holds what was sent; only the card itself can say what
    // stuck, so the check mounts without it.
    _unmount();
    const int flags = flash_setmountflags(FLS_NOCACHE);
    const int rc = flash_mount();
    flash_setmountflags(flags);
    if (rc != 0) {
        flash_unmount();
        return false;
    }
    mounted = true;
    file_handle h;
    if (flash_open(header, &h) != 0)
        return false;
    bool same = h.size == quint32(expected.size());
    QByteArray back(TransferPiece, '\0');
    qsizetype at = 0;
    while (same && at < expected.size()) {
        const quint32 want = quint32(std::min<qsizetype>(TransferPiece, expected.size() - at));
        quint32 n = want;
        if (flash_read(&h, back.data(), &n, nullptr) != 0 || n != want
            || std::memcmp(back.constData(), expected.constData() + at, n) != 0)
            same = false;
        at += want;
    }
    flash_close(&h);
    return same;
}

QByteArray HidUtil::read(const QString&, const QString& path, int count)
{
    if (path.isEmpty())
        return _readFirmware(count);
    if (!_mount())
        return {};
    quint32 header = 0;
    int rc = _findFile(path, &header);
    if (rc) {
        _setError(rc, "Unable to locate file");
        return {};
    }
    file_handle h;
    rc = flash_open(header, &h);
    if (rc) {
        _setError(rc, "Unable to open file");
        return {};
    }
    const qint64 size = h.size;
    const qint64 want = count > 0 ? std::min<qint64>(count, size) : size;
    _startProgress(QStringLiteral("Reading file..."), size > 0x7FFFFFFF ? TransferPiece : int(size));
    QByteArray out;
    QByteArray piece(TransferPiece, '\0');
    bool failed = false;
    while (out.size() < want) {
        quint32 n = quint32(std::min<qint64>(TransferPiece, want - out.size()));
        rc = flash_read(&h, piece.data(), &n, nullptr);
        out.append(piece.constData(), n);
        if (rc && rc != FLASH_EOF) {
            _setError(rc, "Unable to read file");
            failed = true;
            break;
        }
        if (n == 0 || rc == FLASH_EOF)
            break;
        if (display())
            display()->setValue(int(out.size()));
    }
    // A file that ends early has lost a block: it is not the file that was
    // written, and must not pass for it.
    if (!failed && out.size() < want) {
        _setError(FLASH_DATA, "Unable to read file");
        failed = true;
    }
    if (!failed && out.size() == size && fileChecksum(out) != h.cksum) {
        _setError(FLASH_DATA, "Unable to read file");
        failed = true;
    }
    rc = flash_close(&h);
    if (rc && !failed) {
        _setError(rc, "Unable to close file");
    }
    _stopProgress();
    return failed ? QByteArray() : out;
}

QByteArray HidUtil::_readFirmware(int count)
{
    if (!_openRaw()) {
        _lastError = QStringLiteral("HID Err: no answer from the machine");
        return {};
    }
    const bool whole = count <= 0;
    qint64 limit = whole ? FirmwareImage::AreaSize : std::min<qint64>(count, FirmwareImage::AreaSize);
    if (whole)
        _startProgress(QStringLiteral("Reading firmware..."), int(limit));
    QByteArray out;
    bool lengthKnown = false;
    while (out.size() < limit) {
        int n = int(std::min<qint64>(TransferPiece, limit - out.size()));
        const unsigned char* p = FLS_ref(quint32(out.size()), &n);
        if (!p || n <= 0) {
            _lastError = QStringLiteral("HID Err: no answer from the machine");
            if (whole)
                _stopProgress();
            return {};
        }
        out.append(reinterpret_cast<const char*>(p), n);
        if (whole && !lengthKnown && out.size() >= FirmwareImage::HeaderSize) {
            lengthKnown = true;
            // An erased or foreign area says anything here (FF FF FF FF when
            // erased): a length the area cannot hold reads the header alone.
            const quint32 length = be32(reinterpret_cast<const unsigned char*>(out.constData()) + 1036);
            limit = FirmwareImage::lengthPlausible(length) ? qint64(length) : FirmwareImage::HeaderSize;
            if (display())
                display()->setMaximum(int(limit));
        }
        if (whole && display())
            display()->setValue(int(out.size()));
    }
    out.truncate(limit);
    if (whole)
        _stopProgress();
    return out;
}

QList<DirEntry> HidUtil::dir(const QString&)
{
    QList<DirEntry> entries;
    if (!_mount())
        return entries;
    quint32 position = 0;
    for (;;) {
        int rc = flash_dir(&position, 0);
        if (rc == FLASH_EOF)
            break;
        file_info info;
        if (!rc)
            rc = flash_stat(position, &info);
        if (rc) {
            _setError(rc, "Unable to read directory");
            break;
        }
        DirEntry e;
        e.name = QString::fromLatin1(headerName(info));
        e.id = hexId(position);
        e.size = qint32(std::min<quint32>(info.size, 0x7FFFFFFF));
        e.type = _flashToType(info.kind);
        entries.append(e);
    }
    return entries;
}

bool HidUtil::remove(const QString& path)
{
    if (!_mountFresh())
        return false;
    quint32 header = 0;
    int rc = _findFile(lastSection(path), &header);
    if (rc) {
        _setError(rc, "Unable to locate file");
        return false;
    }
    rc = flash_delete(header);
    if (rc) {
        _setError(rc, "Unable to remove file");
        return false;
    }
    return true;
}

QString HidUtil::getFileInfo(const QString& path)
{
    return _readMetadata(lastSection(path));
}

QString HidUtil::_readMetadata(const QString& nameOrId)
{
    fileInfo = FileInfoStruct();
    if (!_mount())
        return {};
    quint32 header = 0;
    int rc = _findFile(nameOrId, &header);
    if (rc) {
        _setError(rc, "Unable to locate file");
        return {};
    }
    file_info info;
    rc = flash_stat(header, &info);
    if (rc) {
        _setError(rc, "Unable to stat file");
        return {};
    }
    const QString name = QString::fromLatin1(headerName(info));
    file_handle h;
    rc = flash_open(header, &h);
    if (rc) {
        _setError(rc, "Unable to open file");
        return {};
    }
    if (info.kind == 0x39)
        _readProjectMetadata(h, fileInfo);
    rc = flash_close(&h);
    if (rc) {
        _setError(rc, "Unable to close file");
        return {};
    }
    QString report = QStringLiteral("File: %1\nType: %2\nQuality: %3\nGui Version: %4\n")
                         .arg(name, fileInfo.type, qualityName(fileInfo.quality), fileInfo.version);
    report += QStringLiteral("Times:\n");
    for (int i = 0; i < 4; ++i) {
        const qint32 t = fileInfo.times[i];
        const qint32 hours = t / 3600;
        const qint32 minutes = t / 60 - hours * 60;
        const qint32 seconds = t % 60;
        report += QStringLiteral("  At %1: %2:%3:%4\n")
                      .arg(qualityName(i + 1))
                      .arg(hours, 2, 10, QLatin1Char('0'))
                      .arg(minutes, 2, 10, QLatin1Char('0'))
                      .arg(seconds, 2, 10, QLatin1Char('0'));
    }
    return report;
}

int HidUtil::_readProjectMetadata(file_handle& h, FileInfoStruct& info)
{
    const quint32 size = h.size;
    unsigned char b[16];
    if (size >= 43 && flash_seek(&h, 38) == 0 && readExactly(h, b, 5) && b[0] == 0xE3 && b[1] == 0x3E
        && b[2] == 0x08)
        info.quality = b[4];

    if (size < 11 || flash_seek(&h, size - 11) != 0 || !readExactly(h, b, 11))
        return 0;
    quint32 at;
    if (b[3] == 0xE3 && b[4] == 0x3E && b[5] == 0x0F)
        at = be32(b + 7);
    else if (b[0] == 0xE3 && b[1] == 0x3E && b[2] == 0x0F)
        at = be32(b + 4);
    else
        return 0;
    if (at > size || flash_seek(&h, at) != 0 || !readExactly(h, b, 4) || b[0] != 0xE3 || b[1] != 0x3E
        || b[2] != 0x0E)
        return 0;

    int quality = -1;
    qint64 time = 0;
    quint64 pos = quint64(at) + 4;
    for (;;) {
        if (pos + 4 > size || !readExactly(h, b, 4))
            break;
        const quint8 type = b[0];
        const quint32 length = quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
        pos += 4;
        if (type == 0xE3)
            break;
        const bool known = type == 1 || type == 2 || type == 3 || type == 6;
        if (!known)
            continue;
        // A record shorter than the field it carries, or running past the
        // file, ends the walk: nothing is read beyond its data.
        const quint32 need = type == 2 ? 4 : type == 3 ? 0 : 1;
        if (length < need || pos + length > size)
            break;
        const quint32 take = std::min<quint32>(length, sizeof b);
        if (!readExactly(h, b, take))
            break;
        if (type == 1) {
            quality = b[0];
        } else if (type == 2) {
            time = be32(b);
        } else if (type == 3) {
            const int n = int(std::min<quint32>(take, 15));
            const char* text = reinterpret_cast<const char*>(b);
            const void* zero = std::memchr(text, 0, size_t(n));
            info.version = QString::fromLatin1(text, zero ? int(static_cast<const char*>(zero) - text) : n);
        } else if (type == 6) {
            if (b[0] == 0)
                info.type = QStringLiteral("Normal");
            else if (b[0] == 1)
                info.type = QStringLiteral("CO2 car");
            else if (b[0] == 2)
                info.type = QStringLiteral("Rotary");
        }
        pos += length;
        if (take < length && flash_seek(&h, quint32(pos)) != 0)
            break;
        if (quality >= 0 && quality <= 3 && time >= 1) {
            info.times[quality] = qint32(std::min<qint64>(time, 0x7FFFFFFF));
            quality = -1;
            time = 0;
        }
    }
    return 0;
}

bool HidUtil::burnFirmware(const QString&, const QString& source)
{
    QString file = source;
    const QFileInfo sourceInfo(source);
    if (sourceInfo.isDir()) {
        const QDir folder(source);
        file.clear();
        for (const QString& name : folder.entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase)) {
            if (name.endsWith(QLatin1String(".mwm"))) {
                file = folder.filePath(name);
                break;
            }
        }
        if (file.isEmpty())
            return false;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // One byte past the largest image is enough to know it is too large.
    const QByteArray bytes = in.read(4 + FirmwareImage::MaxSize + 1);
    if (!bytes.startsWith("TYKE"))
        return false;
    const QByteArray image = bytes.mid(4);
    // Checked in full before anything is erased: a bad image would leave the
    // machine without firmware, a long one would run into the file system.
    const FirmwareImage::Check check = FirmwareImage::check(image, true);
    if (!check.accepted || !check.intact || image.size() != qsizetype(check.length)) {
        _lastError = QStringLiteral("HID Err %1: Invalid firmware image").arg(int(FLASH_DATA));
        qDebug("Refusing firmware image %s: damaged or not an image", qPrintable(file));
        return false;
    }

    _startProgress(QStringLiteral("Writing firmware..."), int(image.size()));
    _mountFresh();
    _openRaw();
    FLS_unlock();
    const auto* data = reinterpret_cast<const unsigned char*>(image.constData());
    const quint32 total = quint32(image.size());
    quint32 written = 0;
    qint64 erased = -1;
    bool ok = FLS_sectorsize > 0;
    if (!ok)
        _lastError = QStringLiteral("HID Err: no answer from the machine");
    while (ok && written < total) {
        const quint32 n = std::min<quint32>(TransferPiece, total - written);
        const qint64 sector = (written + n - 1) / quint32(FLS_sectorsize);
        if (sector != erased) {
            const int rc = FLS_erase(quint32(sector * FLS_sectorsize));
            if (rc) {
                _setError(rc, "Unable to erase sector");
                ok = false;
                break;
            }
            erased = sector;
        }
        int sent = int(n);
        const int rc = FLS_write(written, data + written, &sent);
        if (rc || sent != int(n)) {
            _setError(rc ? rc : FLASH_IO, "Unable to write data");
            ok = false;
            break;
        }
        written += n;
        if (display())
            display()->setValue(int(written));
    }
    if (ok) {
        // The firmware area is never cached: this reads the card itself.
        for (quint32 at = 0; ok && at < total;) {
            int n = int(std::min<quint32>(TransferPiece, total - at));
            const unsigned char* p = FLS_ref(at, &n);
            if (!p || n <= 0 || std::memcmp(p, data + at, size_t(n)) != 0) {
                _setError(FLASH_DATA, "Unable to verify firmware");
                ok = false;
            }
            at += quint32(std::max(n, 1));
        }
    }
    const int lock = FLS_setLock(0);
    if (lock != 0 && lock != 127)
        _setError(lock, "Unable to lock flash");
    _stopProgress();
    return ok && written == total && total > 0;
}

void HidUtil::progressCancel()
{
    _cancel = true;
}

void HidUtil::_startProgress(const QString& text, int maximum)
{
    _cancel = false;
    if (display())
        display()->start(text, maximum);
}

bool HidUtil::_setProgress(int value)
{
    if (display())
        display()->setValue(value);
    return !_cancel;
}

void HidUtil::_stopProgress()
{
    if (display())
        display()->stop();
}
