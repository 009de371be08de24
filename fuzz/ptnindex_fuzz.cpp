// Reads a folder's pattern index cache (".ptnindex": names, times and PNG thumbnails).
#include "FuzzSupport.h"
#include "library/FolderIndex.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    // Every entry holds at least its fixed fields: a file that claims more
    // entries than its bytes hold must not produce them.
    const FolderIndex index = FolderIndexFile::decode(input, false);
    if (qsizetype(index.size()) * 21 > input.size())
        std::abort();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    FolderIndex index;
    FolderIndexEntry entry;
    entry.fileName = QStringLiteral("oak.ptn");
    entry.mtime = 1700000000123;
    entry.name = QStringLiteral("Oak Leaf");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QBuffer buffer(&entry.png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    index.insert(entry.fileName, entry);
    seeds.add(QStringLiteral("one-entry"), FolderIndexFile::encode(index));
    seeds.add(QStringLiteral("header-only"), QByteArray::fromHex("50544e430000000200000000"));
    seeds.add(QStringLiteral("version-1"), QByteArray::fromHex("50544e430000000100000001"));
}
