/*
 * Turns dragged rows into a byte payload and back, so that a drag can carry them as ordinary MIME
 * data. encode() writes a count and then the row addresses, and decode() reads them in the same
 * order, so the two must change together.
 */
#include "library/dialogs/DragItem.h"

#include "library/dialogs/ListItem.h"

#include <QDataStream>
#include <QIODevice>

DragItem::DragItem(const ListItemVector& items, const char* mimeType)
{
    setData(QString::fromLatin1(mimeType), encode(items));
}

QByteArray DragItem::encode(const ListItemVector& items)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const auto count = quint64(items.size());
    // Counts from 0xFFFFFFFE up are written as that marker followed by the full 64-bit count.
    if (count < 0xFFFFFFFEu) {
        out << quint32(count);
    } else {
        out << quint32(0xFFFFFFFEu) << count;
    }
    for (const ListItem* row : items)
        out << row;
    return bytes;
}

bool DragItem::canDecode(const QMimeData* mimeData)
{
    return mimeData && mimeData->hasFormat(QLatin1String(listItemMimeType));
}

bool DragItem::decode(const QMimeData* mimeData, ListItemVector& items)
{
    if (!canDecode(mimeData))
        return false;
    items.clear();
    const QByteArray bytes = mimeData->data(QLatin1String(listItemMimeType));
    QDataStream in(bytes);
    quint32 small = 0;
    in >> small;
    quint64 count = small;
    // The stream's extended form for counts that do not fit in 32 bits.
    if (small == 0xFFFFFFFEu)
        in >> count;
    else if (small == 0xFFFFFFFFu)
        count = 0;
    if (in.status() != QDataStream::Ok)
        return false;
    const qint64 remaining = bytes.size() - in.device()->pos();
    // An address takes 8 bytes. With 24 bytes left a count of 3 passes and 4 is refused, before a
    // damaged count can reserve memory.
    if (count > quint64(remaining) / 8)
        return false;
    items.reserve(qsizetype(count));
    for (quint64 i = 0; i < count; ++i) {
        ListItem* row = nullptr;
        in >> row;
        items.append(row);
    }
    return true;
}
