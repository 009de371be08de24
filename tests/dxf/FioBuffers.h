// Records written to and read from memory, for the tests of every DXF record.
#pragma once

#include "core/Fio.h"

#include <QBuffer>
#include <QByteArray>

#include <functional>

inline QByteArray written(const std::function<bool(Fio*)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio;
    if (!fio.open(buffer, Fio::Write) || !write(&fio) || !fio.close())
        return QByteArray();
    return bytes;
}

struct Reader {
    explicit Reader(const QByteArray& b) : bytes(b), buffer(&bytes) { fio.open(buffer, Fio::Read); }
    QByteArray bytes;
    QBuffer buffer;
    Fio fio;
};
