/*
 * Decides which mounted volumes count as cards and ejects them through udisksctl. Nothing is
 * cached: each query reads the mount table again through cards(), so findDevices, getMountInfo and
 * eject apply the same tests to the current state. Callers name a card by its mount point; the
 * block device behind it is used internally. getFreeSpace stands apart and measures whatever
 * existing path it is given. All instances share one Environment.
 */
#include "link/FlashUtil_Linux.h"

#include "link/PathRules.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>

#include <limits>

namespace {

// One shared object, built on first use. A change through setEnvironment reaches existing
// instances and the static cards() at once.
FlashUtil_Linux::Environment& env()
{
    static FlashUtil_Linux::Environment e;
    return e;
}

// The canonical form of an existing path, else its cleaned absolute form.
QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

QStringList programFolders()
{
    // A configured list replaces the default folders; it does not add to them.
    if (!env().programFolders.isEmpty())
        return env().programFolders;
    QStringList folders;
    // Qt knows the binary's folder only once an application object exists.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    for (const auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation,
                                QStandardPaths::CacheLocation}) {
        const QString f = QStandardPaths::writableLocation(location);
        if (!f.isEmpty())
            folders << f;
    }
    return folders;
}

bool isFat(const QString& fileSystem)
{
    return fileSystem == QLatin1String("vfat") || fileSystem == QLatin1String("msdos");
}

// Whether a mount point may be treated as a card's: never a folder the
// user's or the program's files live in or below.
bool safeMountPoint(const QString& mountPoint)
{
    const QFileInfo info(mountPoint);
    if (mountPoint.isEmpty() || !info.isDir())
        return false;
    const QString at = canonical(mountPoint);
    if (at == QLatin1String("/"))
        return false;
    const QString home = canonical(env().home.isEmpty() ? QDir::homePath() : env().home);
    // The test asks whether home lies at or below the mount point, not the reverse. With home
    // "/home/u", a volume at "/home" is rejected, while one at "/home/u/card" can still pass.
    if (pathAtOrBelow(home, at))
        return false;
    for (const QString& folder : programFolders()) {
        if (pathAtOrBelow(canonical(folder), at))
            return false;
    }
    return true;
}

QByteArray readSmall(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Kernel attribute files end in a newline, so "1\n" must be trimmed before it is compared. An
    // unreadable file gives an empty text, which counts as not set.
    return f.read(64).trimmed();
}

// The result points into `cards`, so the caller must keep that list alive while using it; this is
// why callers hold it in a local variable. Comparing canonical paths lets "/media/c/" match
// "/media/c".
const MountEntry* findCard(const QList<MountEntry>& cards, const QString& device)
{
    if (device.isEmpty())
        return nullptr;
    const QString wanted = canonical(device);
    for (const MountEntry& e : cards) {
        if (canonical(e.mountPoint) == wanted)
            return &e;
    }
    return nullptr;
}

// Runs a command with its arguments and a bounded wait; true on exit code 0.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // The limit applies separately to starting and to finishing, and the calling thread is blocked
    // throughout.
    if (!p.waitForStarted(env().timeoutMs)) {
        qDebug("eject process failed to launch: %s", qPrintable(program));
        return false;
    }
    if (!p.waitForFinished(env().timeoutMs)) {
        p.kill();
        // Gives the killed process a moment to end, so that the QProcess is not destroyed while it
        // still runs.
        p.waitForFinished(1000);
        qDebug("eject process did not finish within %d ms", env().timeoutMs);
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (p.exitStatus() != QProcess::NormalExit) {
        qDebug("abnormal exit from eject process");
        return false;
    }
    qDebug("eject process returned %d", p.exitCode());
    return p.exitCode() == 0;
}

} // namespace

FlashUtil_Linux::Environment FlashUtil_Linux::environment()
{
    return env();
}

void FlashUtil_Linux::setEnvironment(const Environment& environment)
{
    env() = environment;
}

QString FlashUtil_Linux::removableDisk(const QString& device)
{
    // Mount tables also name sources that are no device file, such as "tmpfs" or "proc"; these end
    // here.
    if (!device.startsWith(QLatin1Char('/')))
        return {};
    // Follows links below /dev, so a by-label name becomes the kernel name, such as "sdb1".
    const QString name = QFileInfo(canonical(device)).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    // The class entry is a link; its canonical form is the place in the device tree, for example
    // ".../block/sdb/sdb1", from which both the disk and its bus can be read.
    const QString node = QFileInfo(env().sysfsRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
    if (node.isEmpty())
        return {};
    // A partition's folder lies inside its disk's folder.
    const QString disk = QFileInfo(node + QStringLiteral("/partition")).exists()
        ? QFileInfo(node).absolutePath()
        : node;
    // The attribute belongs to the disk, not to the partition, hence the step up from "sdb1" to
    // "sdb" before it is read.
    const bool removable = readSmall(disk + QStringLiteral("/removable")) == "1";
    const QString sysfs = QFileInfo(env().sysfsRoot).canonicalFilePath();
    // Disks on USB may report themselves as not removable, so the bus is checked too. The root is
    // cut off first, so that a configured root such as "/tmp/usbtest" does not make each disk look
    // like a USB one.
    const bool usb = disk.mid(disk.startsWith(sysfs) ? sysfs.size() : 0).contains(QLatin1String("/usb"));
    return removable || usb ? QFileInfo(disk).fileName() : QString();
}

QList<MountEntry> FlashUtil_Linux::cards()
{
    QFile table(env().mountTable);
    QList<MountEntry> found;
    if (!table.open(QIODevice::ReadOnly))
        return found;
    // The kernel's table is small; a bound keeps a strange file from costing.
    for (const MountEntry& e : parseMountTable(table.read(4 * 1024 * 1024))) {
        // The cheap name comparison runs first, so most mounts are dismissed without touching the
        // file system. An unreadable table gives an empty list, hence no cards.
        if (isFat(e.fileSystem) && safeMountPoint(e.mountPoint) && !removableDisk(e.device).isEmpty())
            found.append(e);
    }
    return found;
}

QStringList FlashUtil_Linux::findDevices()
{
    QStringList points;
    for (const MountEntry& e : cards())
        points.append(e.mountPoint);
    return points;
}

MountInfo FlashUtil_Linux::getMountInfo(const QString& device)
{
    const QList<MountEntry> list = cards();
    if (const MountEntry* e = findCard(list, device))
        return {e->device, e->mountPoint, e->fileSystem};
    return {};
}

qint32 FlashUtil_Linux::getFreeSpace(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return 0;
    QStorageInfo volume(path);
    if (!volume.isValid() || !volume.isReady())
        return 0;
    const qint64 kb = volume.bytesAvailable() / 1024;
    // Kilobytes are capped to fit the return type: 1048576 free bytes give 1024, and values beyond
    // 2147483647 stay at that figure.
    return kb < 0 ? 0 : qint32(std::min<qint64>(kb, std::numeric_limits<qint32>::max()));
}

bool FlashUtil_Linux::eject(const QString& device)
{
    // Checked against the current cards, so a volume that is no longer mounted, or was never a
    // card, is refused before any command runs.
    const QList<MountEntry> list = cards();
    const MountEntry* card = findCard(list, device);
    if (!card) {
        qWarning("eject refused: %s is not a card volume", qPrintable(device));
        return false;
    }
    const QString disk = removableDisk(card->device);
    qDebug("ejecting %s", qPrintable(device));
    // The unmount names the partition ("/dev/sdb1"), the power-off below the whole disk
    // ("/dev/sdb"). A failed unmount stops here, so a disk still in use is not powered off. The
    // last option keeps the command from waiting for a password.
    if (!run(env().udisksctl, {QStringLiteral("unmount"), QStringLiteral("--block-device"), card->device,
                               QStringLiteral("--no-user-interaction")}))
        return false;
    // The card may be taken out once it is unmounted; a reader that cannot
    // be powered off is no failure.
    if (!run(env().udisksctl, {QStringLiteral("power-off"), QStringLiteral("--block-device"),
                               QStringLiteral("/dev/") + disk, QStringLiteral("--no-user-interaction")}))
        qDebug("power-off of /dev/%s failed; the card is unmounted", qPrintable(disk));
    return true;
}
