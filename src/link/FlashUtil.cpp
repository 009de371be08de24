/*
 * Routes each card operation to one of two shared back ends: the card writer when a device or path
 * carries its name, a mounted volume otherwise. The back ends are static and counted by instance,
 * while the resolved card folders and retry times belong to each object. findDevices fills
 * mountPaths, which chDir and getFreeSpace then read, so a device search normally comes first.
 * Changes to a volume first pass _cardFolderHolding, which asks the back end again instead of
 * trusting that map. Written and copied files are synced and compared with their source before
 * success is reported.
 */
#include "link/FlashUtil.h"

#include "link/FirmwareImage.h"
#include "link/FlashUtil_Linux.h"
#include "link/FolderCopy.h"
#include "link/HidUtil.h"
#include "link/PathRules.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <limits>
#include <unistd.h>

const QString FlashUtil::FW_DIR = QStringLiteral("TARVISH");
const QString FlashUtil::FW_FILE = QStringLiteral("main.tvf");
const QString FlashUtil::FW_FILE_TARVISH2 = QStringLiteral("main.tbf");
const QString FlashUtil::MWM_FILE = QStringLiteral("firmware.mwm");

UsbUtil* FlashUtil::_pUsbUtil = nullptr;
HidUtil* FlashUtil::_pHidUtil = nullptr;
int FlashUtil::_instanceCount = 0;

namespace {

// How long findDevices leaves a device alone after a failed lookup. A failure at 1000 sets the
// next try to 6000: a search at 5999 skips the device, one at 6000 asks again.
constexpr qint64 RetryMs = 5000;

// Kept inside a function so that it is constructed on first use, whatever the order in which other
// static objects start. An empty function means that _now() uses the object's own timer.
std::function<qint64()>& clockSource()
{
    static std::function<qint64()> clock;
    return clock;
}

std::function<UsbUtil*()>& volumeFactory()
{
    static std::function<UsbUtil*()> factory;
    return factory;
}

std::function<void(const QString&)>& readBackHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

// A file's own path with its folder resolved; the file itself, a link
// included, is not followed.
QString resolvedFile(const QString& path)
{
    // cleanPath removes "." and ".." from the text first, so the name split off below is a real
    // last component.
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString name = info.fileName();
    // A path such as "/" has no file name. The empty result makes _cardFolderHolding answer "no
    // card", so write and remove refuse it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    const QString folder = resolvedPath(info.absolutePath());
    // The root already ends in a slash; joining it like other folders would give "//name", which
    // no prefix comparison would match.
    return folder == QLatin1String("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
}

// Accepts more spellings than the Linux back end lists, because setVolumeBackend can install one
// that reports names such as "FAT32".
bool isFatName(const QString& fileSystem)
{
    return fileSystem == QLatin1String("vfat") || fileSystem == QLatin1String("msdos")
        || fileSystem.contains(QLatin1String("fat32"), Qt::CaseInsensitive);
}

// The card folder below a mount point: its "TARVISH" folder when that can
// be entered and stays on the card, else the mount point itself.
QString cardFolderOf(const QString& mountPoint, bool* entered = nullptr)
{
    const QString mp = QFileInfo(mountPoint).canonicalFilePath();
    QDir d(mountPoint);
    // Both sides are canonical, so a "TARVISH" link that leads off the card, or back to the mount
    // point itself, does not count as entered. The caller then gets the mount point and can tell
    // the two cases apart through `entered`.
    const bool in = d.cd(FlashUtil::FW_DIR) && pathAtOrBelow(d.canonicalPath(), mp) && d.canonicalPath() != mp;
    if (entered)
        *entered = in;
    return in ? d.canonicalPath() : mp;
}

// Bytes written and synced, then dropped from the page cache, so that reading
// them back asks the card.
bool syncAndDrop(int fd)
{
    // The sync has to come first: the kernel drops just clean pages, so unsynced data would stay
    // cached and the read back would not reach the card. The drop is advice and its result does
    // not matter; a failed sync does.
    const bool synced = ::fsync(fd) == 0;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    return synced;
}

// `limit` is one byte more than the caller expects, so a file that is too long shows up as
// different without being read whole.
QByteArray readBack(const QString& path, qint64 limit)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Syncing works through a read-only handle too and covers pages written through other handles,
    // such as those left by copyDir.
    syncAndDrop(f.handle());
    return f.read(limit);
}

// A rename is a change to the folder, so it survives a pulled card only once the folder itself is
// synced. This is a best effort: by then the file is in place, and a failure is not reported.
void syncFolder(const QString& folder)
{
    const int fd = ::open(local(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FlashUtil::FlashUtil()
{
    // The factory is asked when the count goes from 0 to 1. A backend set while an instance lives
    // therefore takes effect after the last one is gone and a new one is made. A factory that
    // returns null falls back to the system's volumes.
    if (_instanceCount++ == 0) {
        _pUsbUtil = volumeFactory() ? volumeFactory()() : nullptr;
        if (!_pUsbUtil)
            _pUsbUtil = new FlashUtil_Linux;
        _pHidUtil = new HidUtil;
    }
}

FlashUtil::~FlashUtil()
{
    // The pointers are cleared so that hidUtil() and usbUtil() return null between instances, and
    // the next first instance starts afresh.
    if (--_instanceCount == 0) {
        delete _pUsbUtil;
        delete _pHidUtil;
        _pUsbUtil = nullptr;
        _pHidUtil = nullptr;
    }
}

void FlashUtil::setClock(std::function<qint64()> clock)
{
    clockSource() = std::move(clock);
}

void FlashUtil::setVolumeBackend(std::function<UsbUtil*()> factory)
{
    volumeFactory() = std::move(factory);
}

void FlashUtil::setBeforeReadBack(std::function<void(const QString&)> hook)
{
    readBackHook() = std::move(hook);
}

bool FlashUtil::isFlashPath(const QString& path)
{
    return path.startsWith(HidUtil::DEVICE, Qt::CaseInsensitive);
}

bool FlashUtil::isFlashDevice(const QString& name)
{
    return name.compare(HidUtil::DEVICE_DESCRIPTION, Qt::CaseInsensitive) == 0;
}

QString FlashUtil::getFlashDevice()
{
    return HidUtil::DEVICE_DESCRIPTION;
}

// Without an installed clock, time counts in milliseconds from this object's first call. The
// values suit differences within one object, not comparison between objects.
qint64 FlashUtil::_now()
{
    if (clockSource())
        return clockSource()();
    if (!searchClock.isValid())
        searchClock.start();
    return searchClock.elapsed();
}

// The returned list names each device found, including those whose card folder could not be
// resolved; mountPaths receives the resolved ones. A caller that needs a usable folder still has
// to ask chDir.
QStringList FlashUtil::findDevices(bool includeVolumes)
{
    QStringList list = _pHidUtil->findDevices();
    if (includeVolumes)
        list += _pUsbUtil->findDevices();

    QMap<QString, QString> found;
    for (const QString& device : list) {
        // A resolved device is not looked up again while it stays listed, so repeated searches
        // stay cheap and keep a folder that getMountInfo has updated.
        if (mountPaths.contains(device)) {
            found.insert(device, mountPaths.value(device));
            continue;
        }
        const qint64 t = _now();
        if (retryAfter.contains(device) && t < retryAfter.value(device))
            continue;
        // The non-empty name asks for a lookup without verification, so a mere search creates no
        // folder on a card.
        QString name = QStringLiteral("no verify");
        QString path;
        if (getMountInfo(device, name, path)) {
            retryAfter.remove(device);
            loggedMountFailures.remove(device);
            found.insert(device, path);
        } else {
            // Forgetting the chDir report here lets chDir log once more for this new failure.
            retryAfter.insert(device, t + RetryMs);
            loggedMissingMounts.remove(device);
            // One log line per device until it resolves or leaves the list, however often the
            // search runs.
            if (!loggedMountFailures.contains(device)) {
                loggedMountFailures.insert(device);
                qDebug() << "Error: device found, but getMountInfo failed:" << device;
            }
        }
    }
    const QSet<QString> listed(list.begin(), list.end());
    // Devices that are gone lose their log mark and their retry time, so a card put back in is
    // tried at once instead of waiting out the old delay.
    loggedMountFailures.intersect(listed);
    for (auto it = retryAfter.begin(); it != retryAfter.end();) {
        if (listed.contains(it.key()))
            ++it;
        else
            it = retryAfter.erase(it);
    }
    // Replacing the whole map drops the folders of devices that are no longer listed.
    mountPaths = found;
    return list;
}

bool FlashUtil::getMountInfo(const QString& device, QString& name, QString& path)
{
    // `name` is both input and output, so the request to verify must be read before the name is
    // overwritten.
    const bool verify = name.isEmpty();
    if (device == HidUtil::DEVICE_DESCRIPTION) {
        const MountInfo info = _pHidUtil->getMountInfo(device);
        if (info.device.isEmpty())
            return false;
        // With verification and no card inserted the result is false, yet name and path are filled
        // in; callers must go by the return value.
        const bool ok = verify ? _pHidUtil->cardInserted() : true;
        name = info.device;
        path = info.mountPoint;
        return ok;
    }
    // Only a listed card volume has a mount record; any other folder is none.
    const MountInfo info = _pUsbUtil->getMountInfo(device);
    if (!isFatName(info.fileSystem) || info.mountPoint.isEmpty() || !QFileInfo(info.mountPoint).isDir())
        return false;
    bool entered = false;
    QString folder = cardFolderOf(info.mountPoint, &entered);
    // Without verification a card lacking the "TARVISH" folder still resolves, to its mount point.
    if (!verify || entered) {
        name = device;
        path = folder;
        return true;
    }
    QDir d(info.mountPoint);
    // This also fails when the name is already taken, for example by a plain file or by a link
    // that leads off the card, so such a card does not verify.
    if (!d.mkdir(FW_DIR))
        return false;
    // Resolved again instead of assembled by hand, so the new folder passes the same test as an
    // existing one.
    folder = cardFolderOf(info.mountPoint, &entered);
    if (!entered)
        return false;
    qDebug("created FW_DIR");
    name = device;
    path = folder;
    // A search may have stored the bare mount point. Since findDevices keeps stored entries, the
    // change from "/media/c" to "/media/c/TARVISH" has to be made here. A device not yet in the
    // map is not added.
    if (mountPaths.contains(device)) {
        qDebug("updating mount path for %s to %s", qPrintable(device), qPrintable(path));
        mountPaths.insert(device, path);
    }
    return true;
}

bool FlashUtil::driveValid(const QString& device, bool verify)
{
    // An empty name is what requests verification, so a call with `verify` set can create the card
    // folder as a side effect.
    QString name = verify ? QString() : QStringLiteral("no verify");
    QString path;
    return getMountInfo(device, name, path);
}

QString FlashUtil::chDir(const QString& device, const QString& dir)
{
    // Uses the folder stored by the last search, else looks it up once without verification and
    // stores it for later calls.
    QString folder = mountPaths.value(device);
    if (folder.isEmpty()) {
        QString name = QStringLiteral("no verify");
        QString path;
        if (getMountInfo(device, name, path) && !path.isEmpty()) {
            mountPaths.insert(device, path);
            loggedMissingMounts.remove(device);
            folder = path;
        }
    }
    if (folder.isEmpty()) {
        if (!loggedMissingMounts.contains(device)) {
            loggedMissingMounts.insert(device);
            qDebug() << "FlashUtil::chDir: no mount point for" << device
                     << "-- refusing to treat an empty path as the device";
        }
        // An empty result means no card. Callers must not join a file name to it, or the path
        // would start at the root.
        return {};
    }
    if (dir == QLatin1String("/") || device == HidUtil::DEVICE_DESCRIPTION)
        return folder;
    // Compared as real paths: "TARVISH/../.." and a sibling "TARVISH2" both
    // lie outside.
    const QString wanted = resolvedPath(dir);
    // A folder outside the card is not an error: the caller lands in the card folder instead.
    return pathAtOrBelow(wanted, folder) ? wanted : folder;
}

qint32 FlashUtil::getFreeSpace(const QString& device)
{
    if (device == HidUtil::DEVICE_DESCRIPTION)
        return _pHidUtil->getFreeSpace(device);
    const QString folder = mountPaths.value(device);
    // A device not yet resolved by findDevices or chDir reports 0, the same as a full card.
    return folder.isEmpty() ? 0 : _pUsbUtil->getFreeSpace(folder);
}

bool FlashUtil::format(const QString& device)
{
    // Volumes are not formatted; the comparison fails first and the result is false.
    return device == HidUtil::DEVICE_DESCRIPTION && _pHidUtil->format(device);
}

void FlashUtil::eject(const QString& device)
{
    if (device == HidUtil::DEVICE_DESCRIPTION)
        _pHidUtil->eject(device);
    else
        _pUsbUtil->eject(device);
}

// Expects a path already resolved by resolvedFile or resolvedPath, since the comparison is plain
// text. The volumes are listed anew on each call, so a card unmounted since the last search no
// longer counts.
QString FlashUtil::_cardFolderHolding(const QString& path, bool allowFolderItself)
{
    if (path.isEmpty())
        return {};
    for (const QString& device : _pUsbUtil->findDevices()) {
        const MountInfo info = _pUsbUtil->getMountInfo(device);
        if (info.mountPoint.isEmpty())
            continue;
        const QString folder = cardFolderOf(info.mountPoint);
        if (folder.isEmpty())
            continue;
        // The added slash keeps siblings out: "/media/c/TARVISH2/a" does not start with
        // "/media/c/TARVISH/". Only burnFirmware may name the folder itself; write and remove need
        // a file below it.
        if ((allowFolderItself && path == folder) || path.startsWith(folder + QLatin1Char('/')))
            return folder;
    }
    return {};
}

bool FlashUtil::remove(const QString& path)
{
    if (isFlashPath(path))
        return _pHidUtil->remove(path);
    const QString target = resolvedFile(path);
    if (_cardFolderHolding(target, false).isEmpty()) {
        qWarning("FlashUtil::remove: %s is not on a card; refused", qPrintable(path));
        return false;
    }
    // Removes the resolved name that was checked, not the path passed in. If that name is a link,
    // the link goes and its target stays.
    return QFile::remove(target);
}

QString FlashUtil::getFileInfo(const QString& path)
{
    return isFlashPath(path) ? _pHidUtil->getFileInfo(path) : QString();
}

bool FlashUtil::isDir(const QString& path)
{
    return !isFlashPath(path) && QFileInfo(path).isDir();
}

qint32 FlashUtil::write(const QString& device, const QString& path, const QByteArray& data)
{
    // Empty data is refused for both back ends, so a write cannot be used to create or truncate a
    // file.
    if (data.isEmpty())
        return -1;
    if (device == HidUtil::DEVICE_DESCRIPTION)
        return _pHidUtil->write(device, path, data);
    return _writeVolume(path, data);
}

qint32 FlashUtil::_writeVolume(const QString& path, const QByteArray& data)
{
    const QString target = resolvedFile(path);
    if (_cardFolderHolding(target, false).isEmpty()) {
        qWarning("FlashUtil::write: %s is not on a card; refused", qPrintable(path));
        return -1;
    }
    // The byte count is returned as qint32, so anything above 2147483647 bytes is refused before a
    // file is created.
    if (data.size() > std::numeric_limits<qint32>::max())
        return -1;
    const QFileInfo targetInfo(target);
    // Written beside the target and renamed over it only once the card has
    // given the same bytes back: a failure leaves any earlier file as it was.
    QTemporaryFile temp(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
                        + QStringLiteral(".XXXXXX"));
    // The temporary file shares the target's folder, which keeps the later rename within one file
    // system. Until setAutoRemove(false) below, each early return deletes it.
    if (!temp.open()) {
        qDebug("FlashUtil::write: cannot create a file beside %s", qPrintable(target));
        return -1;
    }
    // On Linux, Qt may create the file without a name at first. Asking for the name gives it one,
    // which the read back and the rename both need.
    const QString tempPath = temp.fileName();
    // The order matters: flush hands Qt's buffer to the kernel, and the sync then sends it to the
    // card. Syncing first would miss bytes still held in the buffer.
    if (temp.write(data) != data.size() || !temp.flush() || !syncAndDrop(temp.handle())) {
        qDebug("FlashUtil::write: writing %s failed", qPrintable(target));
        return -1;
    }
    temp.close();
    if (readBackHook())
        readBackHook()(tempPath);
    // Separates a file that has vanished (-1) from one whose bytes changed (-2).
    if (!QFileInfo::exists(tempPath))
        return -1;
    // For 100 bytes of data this asks for 101, so one stray byte at the end makes the comparison
    // fail.
    const QByteArray back = readBack(tempPath, data.size() + 1);
    if (back != data) {
        qDebug("FlashUtil::write: %s read back differently (%lld of %lld bytes); not stored",
               qPrintable(target), qint64(back.size()), qint64(data.size()));
        return -2;
    }
    // The system call replaces an existing target in one step, whereas QFile::rename refuses when
    // the target exists.
    if (::rename(local(tempPath).constData(), local(target).constData()) != 0) {
        qDebug("FlashUtil::write: cannot rename to %s", qPrintable(target));
        return -1;
    }
    // The temporary name no longer exists after the rename, so the destructor must not try to
    // delete it.
    temp.setAutoRemove(false);
    syncFolder(targetInfo.absolutePath());
    return qint32(data.size());
}

// `count` applies to the card writer; a volume file is read whole. An empty result can mean an
// empty file or one that could not be opened.
QByteArray FlashUtil::read(const QString& device, const QString& path, int count)
{
    if (device == HidUtil::DEVICE_DESCRIPTION)
        return _pHidUtil->read(device, path, count);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QList<DirEntry> FlashUtil::dir(const QString& path)
{
    if (isFlashPath(path))
        return _pHidUtil->dir(path);
    QList<DirEntry> entries;
    const QDir folder(path);
    const QString base = folder.canonicalPath();
    // Without the Hidden filter, names with a leading dot are left out, which also keeps the
    // temporary files of _writeVolume out of the list.
    for (const QString& name : folder.entryList()) {
        const QString full = base + QLatin1Char('/') + name;
        const QFileInfo info(full);
        if (!info.exists()) {
            qDebug() << "dir(): File does not exist:" << name;
            continue;
        }
        DirEntry e;
        e.name = name;
        e.id = full;
        if (info.isDir()) {
            e.type = FileFolder;
        } else {
            // The size is capped, not wrapped: a 3 GB file shows as 2147483647 instead of a
            // negative number.
            e.size = qint32(std::min<qint64>(info.size(), std::numeric_limits<qint32>::max()));
            if (name.endsWith(QLatin1String(".tvp"), Qt::CaseInsensitive)
                || name.endsWith(QLatin1String(".tbp"), Qt::CaseInsensitive))
                e.type = FileProgram;
            else if (name.endsWith(QLatin1String(".tvs"), Qt::CaseInsensitive))
                e.type = FileScan;
        }
        entries.append(e);
    }
    return entries;
}

bool FlashUtil::burnFirmware(const QString& device, const QString& source)
{
    if (isFlashPath(device))
        return _pHidUtil->burnFirmware(device, source);
    // For a volume, `device` is a folder path on the card, not merely a device name, so it has to
    // pass the same card test as a write.
    const QString target = resolvedPath(device);
    if (_cardFolderHolding(target, true).isEmpty()) {
        qWarning("FlashUtil::burnFirmware: %s is not on a card; refused", qPrintable(device));
        return false;
    }
    int major, minor, build, revision;
    // The four numbers are discarded; the call serves to reject a source without a recognised
    // image before anything is copied.
    if (!getFirmwareVersion(local(source).constData(), &major, &minor, &build, &revision, false)) {
        qDebug("FlashUtil::burnFirmware: %s holds no newer-line firmware image", qPrintable(source));
        return false;
    }
    return _copyFirmware(target, source);
}

// Copies first and compares afterwards. A false result leaves whatever was copied on the card.
bool FlashUtil::_copyFirmware(const QString& target, const QString& source)
{
    if (!copyDir(source, target, false))
        return false;
    // Each copied file must read back from the card as it was sent.
    const QFileInfo from(source);
    QStringList files;
    if (from.isDir()) {
        QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString relative = QDir(source).relativeFilePath(file);
            bool hidden = false;
            // Checks each part of the path, so "a/.b/main.tvf" is left out of the comparison
            // because of its folder, not just files that are hidden themselves.
            for (const QString& part : relative.split(QLatin1Char('/')))
                hidden = hidden || part.startsWith(QLatin1Char('.'));
            if (!hidden && !it.fileInfo().isSymLink())
                files << relative;
        }
    }
    const auto same = [](const QString& a, const QString& b) {
        QFile original(a);
        if (!original.open(QIODevice::ReadOnly))
            return false;
        const QByteArray expected = original.readAll();
        return readBack(b, expected.size() + 1) == expected;
    };
    if (!from.isDir()) {
        // A single file copied to an existing folder keeps its name: "main.tvf" sent to
        // "/media/c/TARVISH" is compared with "/media/c/TARVISH/main.tvf".
        const QString copy = QFileInfo(target).isDir() ? target + QLatin1Char('/') + from.fileName() : target;
        if (!same(source, copy)) {
            qDebug("FlashUtil::burnFirmware: %s read back differently", qPrintable(copy));
            return false;
        }
        return true;
    }
    for (const QString& relative : files) {
        if (!same(source + QLatin1Char('/') + relative, target + QLatin1Char('/') + relative)) {
            qDebug("FlashUtil::burnFirmware: %s read back differently", qPrintable(relative));
            return false;
        }
    }
    return true;
}

// Chooses the format by path: card writer, a name ending in "mwm", or anything else as a
// newer-line image. The numbers can be filled in even when the result is false, so callers must
// test the result first. `revision` stays 0 for the first two.
bool FlashUtil::getFirmwareVersion(const char* path, int* major, int* minor, int* build, int* revision, bool verify,
                                   const QString& fileName)
{
    *major = *minor = *build = *revision = 0;
    QString p = QString::fromUtf8(path);
    if (isFlashPath(p)) {
        // Without `verify` just the header is requested, which is enough for the version but not
        // for judging whether the image is intact.
        const QByteArray image = _pHidUtil->read(getFlashDevice(), QString(), verify ? 0 : FirmwareImage::HeaderSize);
        const FirmwareImage::Check c = FirmwareImage::check(image, verify);
        if (!c.accepted) {
            qDebug("Unable to read MWM file from flash");
            return false;
        }
        *major = c.major;
        *minor = c.minor;
        *build = c.build;
        return verify ? c.intact : true;
    }
    if (p.endsWith(QLatin1String("mwm"), Qt::CaseInsensitive)) {
        if (!QFileInfo(p).isFile())
            p += QLatin1Char('/') + MWM_FILE;
        // No image stored yet (a new library) is no fault.
        if (!QFileInfo::exists(p))
            return false;
        QFile f(p);
        QByteArray image;
        // The first four bytes of the file are dropped before the check. Reading one byte past the
        // largest image lets an oversized file appear as too long instead of being cut to a valid
        // size.
        if (f.open(QIODevice::ReadOnly))
            image = f.read(4 + FirmwareImage::MaxSize + 1).mid(4);
        const FirmwareImage::Check c = FirmwareImage::check(image, true);
        if (!c.accepted) {
            qDebug("Unable to read MWM file from %s", qPrintable(p));
            return false;
        }
        *major = c.major;
        *minor = c.minor;
        *build = c.build;
        return c.intact;
    }
    QString file = p;
    if (!QFileInfo(p).isFile()) {
        const QDir folder(p);
        // In a folder the requested name wins if it exists. Otherwise "main.tbf" is taken only
        // when "main.tvf" is absent. With neither present the path stays "main.tvf", and the short
        // read below reports the failure.
        if (!fileName.isEmpty() && QFileInfo(folder.filePath(fileName)).isFile())
            file = folder.filePath(fileName);
        else if (!QFileInfo(folder.filePath(FW_FILE)).isFile() && QFileInfo(folder.filePath(FW_FILE_TARVISH2)).isFile())
            file = folder.filePath(FW_FILE_TARVISH2);
        else
            file = folder.filePath(FW_FILE);
    }
    QFile f(file);
    QByteArray header;
    if (f.open(QIODevice::ReadOnly))
        header = f.read(24);
    if (header.size() < 24) {
        qDebug("Unable to read TVF file from %s", qPrintable(p));
        return false;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(header.constData());
    // Low byte first: the bytes 0x02 0x01 give 2 + 256 = 258. Reading through unsigned char keeps
    // bytes from 0x80 up from turning negative.
    const auto le16 = [b](int at) { return int(b[at]) | int(b[at + 1]) << 8; };
    *major = le16(8);
    *minor = le16(10);
    *build = le16(12);
    *revision = le16(14);
    return header.startsWith("HB2A");
}
