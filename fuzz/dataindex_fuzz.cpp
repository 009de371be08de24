// Reads the built-in index of the shipped patterns (names, categories, paths
// and PNG thumbnails).
#include "FuzzSupport.h"
#include "library/DataIndex.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QList<DataIndexEntry> entries = DataIndex::decode(input);
    // Each entry holds at least four lengths and one path character after
    // the 12-byte head; every path listed stays below the root.
    if (!entries.isEmpty() && 12 + qsizetype(entries.size()) * 18 > input.size())
        std::abort();
    for (const DataIndexEntry& entry : entries)
        if (!DataIndex::isInsideRoot(entry.relPath))
            std::abort();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    DataIndexEntry entry;
    entry.name = QStringLiteral("Star01");
    entry.category = QStringLiteral("Basic/Centers and Fills");
    entry.relPath = QStringLiteral("01_Basic/01_Centers and Fills/01_Star01.ptn");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QBuffer buffer(&entry.png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    DataIndexEntry root;
    root.name = QStringLiteral("Loose");
    root.relPath = QStringLiteral("Loose.ptn");
    seeds.add(QStringLiteral("two-entries"), DataIndex::encode({entry, root}));
    seeds.add(QStringLiteral("empty"), QByteArray::fromHex("50544e490000000100000000"));
    seeds.add(QStringLiteral("count-too-large"), QByteArray::fromHex("50544e4900000001ffffffff"));
}
