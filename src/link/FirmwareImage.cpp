#include "link/FirmwareImage.h"

#include "link/ByteOrder.h"
#include "link/CardFileSystem.h"

namespace FirmwareImage {

namespace {

using LinkBytes::be32;

} // namespace

quint32 checksum(const QByteArray& image, quint32 length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(image.constData());
    const quint32 header = flash_wordsum(0, p, 1040);
    quint32 body = 0;
    if (length > quint32(HeaderSize)) {
        const quint32 n = length - HeaderSize;
        body = flash_wordsum(0, p + HeaderSize, n & ~1u);
        if (n % 2) {
            const unsigned char last[2] = {p[HeaderSize + n - 1], 0};
            body = flash_wordsum(body, last, 2);
        }
    }
    return header ^ body;
}

Check check(const QByteArray& image, bool verify)
{
    Check c;
    const auto* p = reinterpret_cast<const unsigned char*>(image.constData());
    if (image.size() < HeaderSize || image.size() > MaxSize)
        return c;
    c.length = be32(p + 1036);
    if (image.size() != HeaderSize && quint32(image.size()) != c.length)
        return c;
    if (!(p[1024] == 0xBE && p[1025] == 0xEF && p[1026] == 0xBE && p[1027] == 0xEF))
        return c;
    c.accepted = true;
    const int a = p[1032], b = p[1033];
    const int word = int(p[1034]) << 8 | p[1035];
    if (b != 0) {
        c.major = a;
        c.minor = b;
        c.build = word;
    } else {
        c.major = a * 256;
        c.minor = word;
        c.build = 0;
    }
    if (verify && quint32(image.size()) >= c.length)
        c.intact = checksum(image, c.length) == be32(p + 1040);
    return c;
}

} // namespace FirmwareImage
