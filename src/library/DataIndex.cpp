#include "library/DataIndex.h"

#include <QDataStream>
#include <QFile>
#include <QtEndian>

namespace {

struct State {
    bool attempted = false;
    QList<DataIndexEntry> entries;
};

State& state()
{
    static State s;
    return s;
}

// Whether the length in front of the next string or byte field fits in what
// is left of the index (the null field's 0xFFFFFFFF always does). A length
// past the end is damage the read would report anyway, but only after Qt has
// set aside up to a megabyte for the field.
bool lengthFits(QDataStream& in)
{
    QIODevice* device = in.device();
    const QByteArray head = device->peek(4);
    if (head.size() < 4)
        return true;
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    return length == 0xFFFFFFFFu || qint64(length) <= device->bytesAvailable() - 4;
}

template <typename T> void readField(QDataStream& in, T& value)
{
    if (in.status() != QDataStream::Ok)
        return;
    if (!lengthFits(in)) {
        in.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    in >> value;
}

} // namespace

namespace DataIndex {

bool isInsideRoot(const QString& relPath)
{
    if (relPath.isEmpty() || relPath.startsWith('/') || relPath.contains('\\') || relPath.contains(':'))
        return false;
    for (const QString& part : relPath.split('/'))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

QList<DataIndexEntry> decode(const QByteArray& bytes)
{
    QList<DataIndexEntry> out;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_0);
    in.setByteOrder(QDataStream::BigEndian);
    quint32 fileMagic = 0, fileVersion = 0, count = 0;
    in >> fileMagic >> fileVersion >> count;
    if (in.status() != QDataStream::Ok || fileMagic != magic || fileVersion != version)
        return out;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        DataIndexEntry entry;
        readField(in, entry.name);
        readField(in, entry.category);
        readField(in, entry.relPath);
        readField(in, entry.png);
        // A half-read entry would list a garbled name over a wrong file.
        if (in.status() != QDataStream::Ok)
            break;
        if (!isInsideRoot(entry.relPath))
            continue;
        entry.image = QImage::fromData(entry.png, "PNG");
        out.append(entry);
    }
    return out;
}

QByteArray encode(const QList<DataIndexEntry>& entries)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_0);
    out.setByteOrder(QDataStream::BigEndian);
    out << magic << version << quint32(entries.size());
    for (const DataIndexEntry& entry : entries)
        out << entry.name << entry.category << entry.relPath << entry.png;
    return bytes;
}

const QList<DataIndexEntry>& load(const QString& path)
{
    State& s = state();
    if (s.attempted)
        return s.entries;
    s.attempted = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("ptn_data_index: resource not found, will scan data/ directly");
        return s.entries;
    }
    const QByteArray bytes = file.readAll();
    QDataStream head(bytes);
    head.setByteOrder(QDataStream::BigEndian);
    quint32 fileMagic = 0, fileVersion = 0;
    head >> fileMagic >> fileVersion;
    if (head.status() != QDataStream::Ok || fileMagic != magic || fileVersion != version)
        return s.entries;
    s.entries = decode(bytes);
    qDebug("ptn_data_index: loaded %d entries", int(s.entries.size()));
    return s.entries;
}

const QList<DataIndexEntry>& entries()
{
    return state().entries;
}

void reset()
{
    state() = State();
}

} // namespace DataIndex
