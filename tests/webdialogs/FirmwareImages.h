// Firmware images that pass the machine link's checks, for the firmware
// tests: an older-line ".mwm" file and a newer-line image of any version.
#pragma once

#include "link/FirmwareImage.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>

// "TYKE", then the 1044-byte header image: the marker BE EF BE EF at 1024,
// major and minor at 1032 and 1033 (no build), the length at 1036 and the
// checksum at 1040, big-endian.
inline QByteArray mwmFile(int major, int minor)
{
    QByteArray image(FirmwareImage::HeaderSize, '\0');
    auto* p = reinterpret_cast<uchar*>(image.data());
    p[1024] = p[1026] = 0xBE;
    p[1025] = p[1027] = 0xEF;
    p[1032] = uchar(major);
    p[1033] = uchar(minor);
    qToBigEndian(quint32(FirmwareImage::HeaderSize), p + 1036);
    qToBigEndian(FirmwareImage::checksum(image, FirmwareImage::HeaderSize), p + 1040);
    return QByteArray("TYKE") + image;
}

// "HB2A", then major, minor and build little-endian at 8, 10 and 12.
inline QByteArray newerFirmware(int major, int minor, int build)
{
    QByteArray h(24, '\0');
    std::memcpy(h.data(), "HB2A", 4);
    qToLittleEndian(quint16(major), h.data() + 8);
    qToLittleEndian(quint16(minor), h.data() + 10);
    qToLittleEndian(quint16(build), h.data() + 12);
    return h + QByteArray(200, 'b');
}
