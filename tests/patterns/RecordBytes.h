// Builds record bytes by hand in the record encoding, for fixtures of the
// pattern records.
#pragma once

#include "core/RecordChecksumTrailer.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QString>

// Appends to one growing byte array through calls that return the object, so a record is written
// as one chain in field order. Integers go high byte first: u16(0x8823) gives 88 23, and u32 is
// two such halves.
class RecordBytes {
public:
    RecordBytes& u8(int v)
    {
        bytes.append(char(v & 0xFF));
        return *this;
    }
    RecordBytes& u16(int v) { return u8(v >> 8).u8(v); }
    RecordBytes& u32(unsigned int v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
    // An empty string is the length FFFF with nothing after it; otherwise the length counts UTF-8
    // bytes, not characters.
    RecordBytes& str(const QString& s)
    {
        if (s.isEmpty())
            return u16(0xFFFF);
        const QByteArray utf8 = s.toUtf8();
        u16(int(utf8.size()));
        bytes.append(utf8);
        return *this;
    }
    RecordBytes& raw(const QByteArray& b)
    {
        bytes.append(b);
        return *this;
    }
    RecordBytes& image(const QImage& img)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        u32(unsigned(png.size()));
        return raw(png);
    }
    RecordBytes& floatLE(float f)
    {
        char b[4];
        std::memcpy(b, &f, 4);
        bytes.append(b, 4);
        return *this;
    }
    // The digest trailer of everything added since `from`.
    RecordBytes& trailerFrom(qsizetype from)
    {
        // The hash is taken before str() appends, so the trailer is not part of its own digest. A
        // caller notes size() first to get `from`.
        const QByteArray hex = QCryptographicHash::hash(bytes.mid(from), QCryptographicHash::Md5).toHex();
        return str(RecordChecksumTrailer::fromDigest(QString::fromLatin1(hex)));
    }
    qsizetype size() const { return bytes.size(); }

    QByteArray bytes;
};
