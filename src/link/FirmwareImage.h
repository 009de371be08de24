// The older machine line's firmware image, as the card writer stores it in
// the card's firmware area and as ".mwm" files carry it after "TYKE": 1024
// bytes, the marker BE EF BE EF, version bytes, the image length and a
// checksum, all big-endian, then the body.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace FirmwareImage {

constexpr int HeaderSize = 1044;
// The firmware area is 0x40000 bytes; an image fills at most all but one.
constexpr int MaxSize = 0x3FFFF;
constexpr int AreaSize = 0x40000;

struct Check {
    bool accepted = false; // size, marker and length field fit together
    bool intact = false;   // the checksum matches over the whole image
    quint32 length = 0;    // the length field
    int major = 0, minor = 0, build = 0;
};

// Accepted when the data is 1044 bytes or as long as its length field says,
// at most MaxSize, and carries the marker; the version numbers are set only
// then. With `verify` the checksum is compared; data shorter than the image
// is never intact.
Check check(const QByteArray& image, bool verify);

// Whether a length field can describe an image in the firmware area.
inline bool lengthPlausible(quint32 length)
{
    return length >= quint32(HeaderSize) && length <= quint32(MaxSize);
}

// The image's checksum: the header's first 1040 bytes and the body, each
// summed on its own and the two combined.
quint32 checksum(const QByteArray& image, quint32 length);

} // namespace FirmwareImage
