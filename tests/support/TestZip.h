// Zip archives made in a test, with minizip's zip writer: plain entries, and
// entries written raw with a stated size or CRC that do not fit their data
// (damaged or cut archives).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct TestZipEntry {
    TestZipEntry(QByteArray n, QByteArray d = {}, bool deflated = true, std::optional<quint32> size = {},
                 std::optional<quint32> crc = {})
        : name(std::move(n)), data(std::move(d)), deflate(deflated), statedSize(size), statedCrc(crc)
    {
    }

    QByteArray name; // as stored; "dir/" is a folder entry
    QByteArray data;
    bool deflate = true;
    std::optional<quint32> statedSize; // raw stored entry with this uncompressed size
    std::optional<quint32> statedCrc;  // raw stored entry with this CRC-32
};

namespace TestZip {

// Writes the archive to `path`; false when minizip refuses.
bool write(const QString& path, const QList<TestZipEntry>& entries);
// The archive's bytes (written through a scratch file); empty on failure.
QByteArray bytes(const QList<TestZipEntry>& entries);
// The archive in ZIP64 form, as some 3MF writers make it: every entry deflated
// (fixed Huffman codes),
// its local and central records holding 0xffffffff for the sizes (and the
// central one for the offset) with the values in a ZIP64 extra field, closed
// by a ZIP64 end record and its locator. Stated sizes and CRCs are not used.
QByteArray zip64Bytes(const QList<TestZipEntry>& entries);

} // namespace TestZip
