// The bytes of a piece dragged inside the slicing wizard's tree: one 64-bit
// token naming the drag (big-endian, as QDataStream writes it), never an
// address. Anything else under the tree's type comes from elsewhere.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QtGlobal>

class StlDragPayload {
public:
    static constexpr qsizetype Size = 8;

    static QByteArray encode(quint64 token)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << token;
        return bytes;
    }

    // False unless the bytes are exactly one token.
    static bool decode(const QByteArray& bytes, quint64* token)
    {
        if (bytes.size() != Size)
            return false;
        QDataStream in(bytes);
        quint64 value = 0;
        in >> value;
        if (in.status() != QDataStream::Ok)
            return false;
        *token = value;
        return true;
    }
};
