// Pattern drags: the payload written and read through the pattern record.
#include "patterns/PatternDrag.h"

#include "core/Fio.h"
#include "patterns/Pattern.h"

#include <QBuffer>

PatternDrag::PatternDrag(const Pattern& pattern, QWidget*, const char*)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    bool written = false;
    {
        Fio fio(buffer, Fio::Write);
        written = pattern.save(&fio, nullptr);
        // close() is the left operand so that it runs even after a failed save; either failure
        // leaves written false.
        written = fio.close() && written;
    }
    // With no format set, canDecode() turns the data down.
    if (written)
        setData(QString::fromLatin1(mimeType()), bytes);
}

bool PatternDrag::canDecode(const QMimeData* data)
{
    return data && data->hasFormat(QString::fromLatin1(mimeType()));
}

bool PatternDrag::decode(const QMimeData* data, Pattern* out)
{
    if (!canDecode(data) || !out)
        return false;
    // QBuffer keeps only a pointer to this array, so it must outlive the buffer.
    QByteArray bytes = data->data(QString::fromLatin1(mimeType()));
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    // Loading into a local delays the assignment to out until the body is known to exist.
    const Pattern read = Pattern::load(nullptr, &fio, true, true);
    if (!read.body)
        return false;
    *out = read;
    return true;
}
