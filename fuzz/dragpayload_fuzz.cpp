// Reads the payload of rows dragged between lists (a count and row addresses).
#include "FuzzSupport.h"
#include "library/dialogs/DragItem.h"
#include "library/dialogs/ListItem.h"

#include <QMimeData>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QMimeData mime;
    const QByteArray input = FuzzSupport::bytes(data, size);
    mime.setData(QString::fromLatin1(listItemMimeType), input);
    ListItemVector rows;
    // The rows are addresses from the sending process: decoding must never
    // read through them, nor promise more rows than the bytes hold.
    if (DragItem::decode(&mime, rows) && qsizetype(rows.size()) * 8 > input.size())
        std::abort();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    seeds.add(QStringLiteral("empty"), DragItem::encode({}));
    seeds.add(QStringLiteral("two-rows"),
              DragItem::encode({reinterpret_cast<ListItem*>(quintptr(0x1000)),
                                reinterpret_cast<ListItem*>(quintptr(0x2000))}));
    seeds.add(QStringLiteral("extended-count"), QByteArray::fromHex("fffffffe00000000000000010000000000001000"));
}
