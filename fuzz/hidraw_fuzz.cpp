// Reads what the kernel shows of the older line's USB card writer, as the
// hidraw transport reads it: the sysfs "uevent" files of the hidraw devices
// (their HID_ID lines) while it looks for the writer, then the device's input
// reports as the node gives them. The input is the
// uevent texts of up to three devices ("\n--\n" between them, the header
// part), then the device's bytes. The node found is the first device whose
// ids match, and every report received is the next 64 bytes the device gave.
#include "FuzzSupport.h"

#include "platform/cardwriter/HidrawCardWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kVendor = 0x1716;
constexpr int kProduct = 0x4457;
constexpr int kPayload = CardWriterTransport::ReportSize - 1;

// The node is one end of a socket pair: a stream, as the tests' pseudo-terminal
// is, the device's bytes written at the other end, which then ends.
class SocketWriter final : public HidrawCardWriter {
public:
    using HidrawCardWriter::HidrawCardWriter;
    int node = -1;
    QString opened;

protected:
    int openNode(const QString& path) override
    {
        opened = path;
        return node >= 0 ? node : -ENOENT;
    }
};

// A sysfs tree of hidraw devices with these uevent texts.
QString sysfsOf(const QList<QByteArray>& uevents)
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/hb-fuzz-hidraw-XXXXXX"));
    QDir(root.filePath(QStringLiteral("class"))).removeRecursively();
    for (int i = 0; i < uevents.size(); ++i) {
        // hidraw10 after hidraw2: the kernel's order of attachment.
        const QString device = root.filePath(QStringLiteral("class/hidraw/hidraw%1/device").arg(i == 2 ? 10 : i));
        QDir().mkpath(device);
        QFile file(device + QStringLiteral("/uevent"));
        if (!file.open(QIODevice::WriteOnly) || file.write(uevents[i]) != uevents[i].size())
            return {};
    }
    return root.path();
}

QByteArray uevent(int vendor, int product)
{
    return QStringLiteral("DRIVER=hid-generic\nHID_ID=0003:%1:%2\nHID_NAME=Card Writer\nMODALIAS=hid:b0003\n")
        .arg(vendor, 8, 16, QLatin1Char('0'))
        .arg(product, 8, 16, QLatin1Char('0'))
        .toUpper()
        .toLatin1();
}

QByteArray reports(int count)
{
    QByteArray out;
    for (int i = 0; i < count * kPayload; ++i)
        out.append(char(i * 7 + 3));
    return out;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    const QByteArray sep("\n--\n");
    const QByteArray writer = uevent(kVendor, kProduct);
    const QByteArray other = uevent(0x046d, 0xc077);
    seeds.add(QStringLiteral("one-writer"), FuzzSupport::joined(writer, reports(2)));
    seeds.add(QStringLiteral("writer-third"), FuzzSupport::joined(other + sep + other + sep + writer, reports(1)));
    seeds.add(QStringLiteral("no-writer"), FuzzSupport::joined(other, reports(1)));
    seeds.add(QStringLiteral("short-report"), FuzzSupport::joined(writer, reports(1).left(40)));
    seeds.add(QStringLiteral("bad-id-line"), FuzzSupport::joined("HID_ID=0003:1716\nHID_ID=0003:00001716:00004457\n", {}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const auto [header, device] = FuzzSupport::split(FuzzSupport::bytes(data, size));
    const QString sysfs = sysfsOf(FuzzSupport::parts(header, 3));
    if (sysfs.isEmpty())
        return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return 0;
    // At most 16 reports; then the device is gone.
    const QByteArray sent = device.left(16 * kPayload);
    SocketWriter writer(sysfs, QStringLiteral("/dev"));
    writer.node = pair[0];
    const bool found = writer.open(kVendor, kProduct) == 0;
    if (found != !writer.findNode(kVendor, kProduct).isEmpty())
        std::abort();
    if (!found) {
        ::close(pair[0]);
        ::close(pair[1]);
        return 0;
    }
    if (::write(pair[1], sent.constData(), size_t(sent.size())) != sent.size())
        std::abort();
    ::shutdown(pair[1], SHUT_WR);
    unsigned char report[CardWriterTransport::ReportSize];
    qsizetype read = 0;
    while (writer.receive(report, 0) == CardWriterTransport::Received) {
        if (read + kPayload > sent.size() || std::memcmp(report + 1, sent.constData() + read, kPayload) != 0)
            std::abort(); // a report is the next 64 bytes the device gave
        read += kPayload;
    }
    if (read != sent.size() / kPayload * kPayload)
        std::abort();
    writer.close();
    ::close(pair[1]);
    return 0;
}
