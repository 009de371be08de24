#include "platform/webservice/DemoUpdates.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace {

// The older line's image checksum over its 1040 header bytes: two 16-bit
// sums of big-endian words, one plain XOR and one rotating. Written out
// here because the stand-in sits below the machine link.
quint32 headerChecksum(const QByteArray& image)
{
    const auto* p = reinterpret_cast<const uchar*>(image.constData());
    quint32 high = 0, low = 0;
    for (int i = 0; i + 1 < 1040; i += 2) {
        const quint32 w = quint32(p[i]) << 8 | p[i + 1];
        low ^= w;
        high = (((high << 1) | (high >> 15)) & 0xFFFF) ^ w;
    }
    return high << 16 | low;
}

QByteArray newerLineImage(int major, int minor, int build)
{
    QByteArray image(24, '\0');
    std::memcpy(image.data(), "HB2A", 4);
    qToLittleEndian(quint16(major), image.data() + 8);
    qToLittleEndian(quint16(minor), image.data() + 10);
    qToLittleEndian(quint16(build), image.data() + 12);
    return image + QByteArray(4096, '\x5a');
}

// An installer-sized file: the program refuses installers under 1 MiB as
// unfinished downloads.
QByteArray installer()
{
    QByteArray bytes("MZ demo installer of the stand-in\n");
    bytes.reserve((1 << 20) + 4096);
    quint32 x = 0x2545F491;
    while (bytes.size() < (1 << 20) + 4096) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        bytes.append(char(x & 0xFF));
    }
    return bytes;
}

bool put(const QString& path, const QByteArray& bytes)
{
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

namespace DemoUpdates {

QByteArray olderLineImage(int major, int minor)
{
    QByteArray image(1044, '\0');
    auto* p = reinterpret_cast<uchar*>(image.data());
    p[1024] = p[1026] = 0xBE;
    p[1025] = p[1027] = 0xEF;
    p[1032] = uchar(major);
    p[1033] = uchar(minor);
    qToBigEndian(quint32(image.size()), p + 1036);
    qToBigEndian(headerChecksum(image), p + 1040);
    return QByteArray("TYKE") + image;
}

bool write(const QString& folder)
{
    const QString updates = folder + QStringLiteral("/updates/");
    return put(updates + QStringLiteral("Readme/Readme_6_000_00055.txt"),
               "Hobbelstane 6.000.00055\n\nWhat is new in this release:\n"
               "- Store thumbnails stay cached between runs.\n"
               "- The memory-card dialog fetches the newest firmware before it writes.\n") &&
           put(updates + QStringLiteral("Plankwise/windows/Plankwise_6_001_00010.exe"), installer()) &&
           put(updates + QStringLiteral("Firmware/Firmware_3_106.mwm"), olderLineImage(3, 106)) &&
           put(updates + QStringLiteral("Firmware/Firmware_6_012_00100.tvf"), newerLineImage(6, 12, 100));
}

} // namespace DemoUpdates
