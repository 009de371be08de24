/*
 * Finds the card writer's hidraw node by reading the ids in sysfs, opens it and moves whole
 * reports through its descriptor. open() must succeed before send() or receive(), which otherwise
 * return -1. The descriptor is -1 whenever the device is closed, and the methods test that one
 * value. System calls cut short by a signal are repeated, and other failures come back as errno
 * values.
 */
#include "platform/cardwriter/HidrawCardWriter.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int PayloadSize = CardWriterTransport::ReportSize - 1;

// "HID_ID=0003:00001716:00004457": bus, vendor and product in hexadecimal.
bool matchesIds(const QByteArray& uevent, int vendorId, int productId)
{
    // The first HID_ID line decides, and a malformed one is no match. The bus is not compared.
    // Parsing as hexadecimal makes the leading zeros harmless: "00001716" equals 0x1716.
    for (const QByteArray& line : uevent.split('\n')) {
        if (!line.startsWith("HID_ID="))
            continue;
        const QList<QByteArray> parts = line.mid(7).trimmed().split(':');
        if (parts.size() != 3)
            return false;
        bool okVendor = false, okProduct = false;
        const uint vendor = parts[1].toUInt(&okVendor, 16);
        const uint product = parts[2].toUInt(&okProduct, 16);
        return okVendor && okProduct && vendor == uint(vendorId) && product == uint(productId);
    }
    return false;
}

} // namespace

HidrawCardWriter::HidrawCardWriter(QString sysfsRoot, QString devRoot)
    : sysfs(std::move(sysfsRoot))
    , dev(std::move(devRoot))
{
    // receive() measures its deadline on this clock, which must be started before elapsed() means
    // anything.
    clock.start();
}

HidrawCardWriter::~HidrawCardWriter()
{
    close();
}

QString HidrawCardWriter::findNode(int vendorId, int productId) const
{
    const QDir nodes(sysfs + QStringLiteral("/class/hidraw"));
    QStringList names = nodes.entryList({QStringLiteral("hidraw*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    // hidraw2 before hidraw10: the kernel's order of attachment.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Shorter names sort first, since plain text order would put "hidraw10" before "hidraw2".
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString& name : names) {
        QFile uevent(nodes.filePath(name) + QStringLiteral("/device/uevent"));
        // A uevent file is a few hundred bytes; more is not one.
        if (uevent.open(QIODevice::ReadOnly) && matchesIds(uevent.read(4096), vendorId, productId))
            return dev + QLatin1Char('/') + name;
    }
    return {};
}

int HidrawCardWriter::open(int vendorId, int productId)
{
    // Closing first keeps a second open() from leaking the old descriptor, and clearing the reason
    // keeps an old failure from being reported again.
    close();
    why.clear();
    const QString node = findNode(vendorId, productId);
    // No reason is set here: a missing device is told apart from one that refuses to open by the
    // empty problem().
    if (node.isEmpty())
        return -1;
    const int opened = openNode(node);
    if (opened >= 0) {
        fd = opened;
        return 0;
    }
    const int error = -opened;
    if (error == EACCES || error == EPERM)
        why = QStringLiteral("The card writer is attached (%1) but this user may not open it.\n"
                             "Give your user access to it (see the udev rule in the README), then plug it in again.")
                  .arg(node);
    else
        why = QStringLiteral("The card writer is attached (%1) but cannot be opened: %2.")
                  .arg(node, QString::fromLocal8Bit(std::strerror(error)));
    return error > 0 ? error : -1;
}

int HidrawCardWriter::openNode(const QString& node)
{
    // O_CLOEXEC keeps child processes from inheriting the device; O_NOCTTY keeps a terminal in its
    // place from becoming the controlling one.
    const int opened = ::open(QFile::encodeName(node).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    return opened >= 0 ? opened : -(errno > 0 ? errno : EIO);
}

void HidrawCardWriter::close()
{
    if (fd >= 0)
        ::close(fd);
    // Resetting the descriptor makes a second close() harmless, as when the destructor follows an
    // explicit one.
    fd = -1;
}

int HidrawCardWriter::send(const unsigned char* report)
{
    if (fd < 0)
        return -1;
    // Report id 0 first: hidraw takes it off before the 64 bytes go out.
    unsigned char out[ReportSize];
    std::memcpy(out, report, ReportSize);
    out[0] = 0;
    qsizetype done = 0;
    while (done < ReportSize) {
        const ssize_t n = ::write(fd, out + done, size_t(ReportSize - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as an error, otherwise the loop could spin forever.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    return 0;
}

int HidrawCardWriter::receive(unsigned char* report, int timeoutMs)
{
    if (fd < 0)
        return -1;
    // One read gives one whole report from hidraw; a stream in its place
    // (a pseudo-terminal in the tests) may give it in pieces.
    unsigned char in[PayloadSize];
    int got = 0;
    // The deadline is fixed once, so pieces and signals do not extend the wait: with 100 ms
    // allowed and 40 gone, the next poll gets 60. Negative values become 0 because poll() would
    // take them as no limit.
    const qint64 deadline = clockMs() + std::max(timeoutMs, 0);
    while (got < PayloadSize) {
        const qint64 left = std::max<qint64>(0, deadline - clockMs());
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return errno;
        // A time-out is reported only if nothing was read; after part of a report those bytes are
        // already consumed, so it is an error.
        if (ready == 0)
            return got == 0 ? TimedOut : EIO;
        // A hang-up with data still waiting is not an error yet: the data is read first.
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL) && !(p.revents & POLLIN))
            return EIO;
        const ssize_t n = ::read(fd, in + got, size_t(PayloadSize - got));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        got += int(n);
    }
    // Copied only once complete, so the caller's buffer is unchanged on every other return.
    std::memcpy(report + 1, in, PayloadSize);
    return Received;
}
