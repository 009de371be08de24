/*
 * Makes test archives by two routes. write() and bytes() go through minizip and report its
 * failures, while zip64Bytes() lays out every header by hand with put() and packs the data with
 * rawDeflate(). In the hand-made form, local headers and data go straight to the output while the
 * central records gather in a second buffer, appended once all the offsets are known.
 */
#include "TestZip.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>
#include <zlib.h>

namespace TestZip {

bool write(const QString& path, const QList<TestZipEntry>& entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const TestZipEntry& entry : entries) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2024;
        // Months count from 0 here, so this is January.
        info.tmz_date.tm_mon = 0;
        info.tmz_date.tm_mday = 1;
        // In raw mode minizip writes the bytes as given and takes size and CRC from the caller at
        // close. The method is then 0, whatever `deflate` says: three bytes with a stated size of
        // 10 become a stored entry that claims 10.
        const bool raw = entry.statedSize.has_value() || entry.statedCrc.has_value();
        const int method = raw || !entry.deflate ? 0 : Z_DEFLATED;
        if (zipOpenNewFileInZip2(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                 method ? Z_DEFAULT_COMPRESSION : 0, raw ? 1 : 0) != ZIP_OK) {
            ok = false;
            // Leaves the loop only; zipClose below still has to run to release the handle.
            break;
        }
        if (!entry.data.isEmpty() &&
            zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size())) != ZIP_OK)
            ok = false;
        if (raw) {
            const uLong crc =
                entry.statedCrc ? *entry.statedCrc
                                : crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()), uInt(entry.data.size()));
            const uLong size = entry.statedSize ? *entry.statedSize : uLong(entry.data.size());
            if (zipCloseFileInZipRaw(zip, size, crc) != ZIP_OK)
                ok = false;
        } else if (zipCloseFileInZip(zip) != ZIP_OK) {
            ok = false;
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK)
        ok = false;
    return ok;
}

QByteArray bytes(const QList<TestZipEntry>& entries)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.zip");
    if (!dir.isValid() || !write(path, entries))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

void put(QByteArray& out, quint64 value, int bytes)
{
    // Lowest byte first, as zip fields are: 0x04034b50 in 4 bytes becomes 50 4b 03 04.
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// Deflated with fixed Huffman codes only, as small writers emit them.
QByteArray rawDeflate(const QByteArray& data)
{
    z_stream z{};
    // Negative window bits give a bare deflate stream; a zlib header and trailer would not belong
    // in a zip entry.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_FIXED) != Z_OK)
        return QByteArray();
    // Room for the worst case, so one deflate() call with Z_FINISH can reach the end of the
    // stream.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return status == Z_STREAM_END ? out : QByteArray();
}

} // namespace

QByteArray zip64Bytes(const QList<TestZipEntry>& entries)
{
    constexpr quint64 Marked = 0xffffffffu;
    QByteArray out;
    QByteArray central;
    for (const TestZipEntry& entry : entries) {
        const QByteArray packed = rawDeflate(entry.data);
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()), uInt(entry.data.size())));
        // Taken before the local header is appended, because the central record must point at that
        // header's first byte.
        const quint64 offset = quint64(out.size());
        // Local header: version 4.5, no flags, deflated, 1 January 2024.
        put(out, 0x04034b50u, 4);
        put(out, 45, 2);
        put(out, 0, 2);
        put(out, 8, 2);
        put(out, 0, 2);
        // DOS date: years since 1980 from bit 9, month from bit 5, then the day.
        put(out, (44 << 9) | (1 << 5) | 1, 2);
        put(out, crc, 4);
        put(out, Marked, 4);
        put(out, Marked, 4);
        put(out, quint64(entry.name.size()), 2);
        // Length of the extra field: 2 for its id, 2 for its length and 16 for two 8-byte sizes.
        // The central one is 28, as it also holds the offset.
        put(out, 20, 2);
        out.append(entry.name);
        put(out, 1, 2);
        put(out, 16, 2);
        put(out, quint64(entry.data.size()), 8);
        put(out, quint64(packed.size()), 8);
        out.append(packed);
        // Its central record: every size and the offset in the ZIP64 field.
        put(central, 0x02014b50u, 4);
        put(central, 45, 2);
        put(central, 45, 2);
        put(central, 0, 2);
        put(central, 8, 2);
        put(central, 0, 2);
        put(central, (44 << 9) | (1 << 5) | 1, 2);
        put(central, crc, 4);
        put(central, Marked, 4);
        put(central, Marked, 4);
        put(central, quint64(entry.name.size()), 2);
        put(central, 28, 2);
        put(central, 0, 2); // comment
        put(central, 0, 2); // disk
        put(central, 0, 2); // internal attributes
        put(central, 0, 4); // external attributes
        put(central, Marked, 4);
        central.append(entry.name);
        put(central, 1, 2);
        put(central, 24, 2);
        put(central, quint64(entry.data.size()), 8);
        put(central, quint64(packed.size()), 8);
        put(central, offset, 8);
    }
    const quint64 centralAt = quint64(out.size());
    out.append(central);
    const quint64 endAt = quint64(out.size());
    const quint64 count = quint64(entries.size());
    // The ZIP64 end record, its locator, then the classic end record.
    put(out, 0x06064b50u, 4);
    // Counts what follows this field: 2 + 2 + 4 + 4 and four values of 8 bytes.
    put(out, 44, 8);
    put(out, 45, 2);
    put(out, 45, 2);
    put(out, 0, 4);
    put(out, 0, 4);
    put(out, count, 8);
    put(out, count, 8);
    put(out, quint64(central.size()), 8);
    put(out, centralAt, 8);
    put(out, 0x07064b50u, 4);
    put(out, 0, 4);
    // The locator points at the ZIP64 end record, not at the central directory.
    put(out, endAt, 8);
    put(out, 1, 4);
    put(out, 0x06054b50u, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, count, 2);
    put(out, count, 2);
    put(out, quint64(central.size()), 4);
    // Count and directory size above are real values; the marked offset is what sends a reader to
    // the ZIP64 record.
    put(out, Marked, 4);
    put(out, 0, 2);
    return out;
}

} // namespace TestZip
