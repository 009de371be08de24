#include "library/FolderIndex.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace {

constexpr int streamVersion = QDataStream::Qt_5_0;

// Reads a string or byte array length and checks it against the bytes left
// before anything is allocated.
bool lengthFits(QDataStream& in, quint32 length, qint64 unit)
{
    if (length == 0xFFFFFFFFu)
        return true;
    const QIODevice* device = in.device();
    return qint64(length) <= device->size() - device->pos() && (unit == 1 || length % unit == 0);
}

bool readString(QDataStream& in, QString& out)
{
    quint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok || !lengthFits(in, length, 2))
        return false;
    in.device()->seek(in.device()->pos() - 4);
    in >> out;
    return in.status() == QDataStream::Ok;
}

bool readBytes(QDataStream& in, QByteArray& out)
{
    quint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok || !lengthFits(in, length, 1))
        return false;
    in.device()->seek(in.device()->pos() - 4);
    in >> out;
    return in.status() == QDataStream::Ok;
}

} // namespace

namespace FolderIndexFile {

FolderIndex decode(const QByteArray& bytes, bool namesOnly)
{
    FolderIndex index;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return index;
    QDataStream in(&buffer);
    in.setVersion(streamVersion);
    in.setByteOrder(QDataStream::BigEndian);
    quint32 fileMagic = 0, fileVersion = 0, count = 0;
    in >> fileMagic >> fileVersion >> count;
    if (in.status() != QDataStream::Ok || fileMagic != magic || fileVersion != version || count == 0)
        return index;
    for (quint32 i = 0; i < count; ++i) {
        FolderIndexEntry entry;
        qint64 mtime = 0;
        qint8 flag = 0;
        if (!readString(in, entry.fileName))
            break;
        in >> mtime;
        if (!readString(in, entry.name))
            break;
        in >> flag;
        if (in.status() != QDataStream::Ok || !readBytes(in, entry.png))
            break;
        entry.mtime = mtime;
        entry.flag = flag != 0 ? 1 : 0;
        if (!namesOnly)
            entry.image.loadFromData(entry.png, "PNG");
        index.insert(entry.fileName, entry);
    }
    return index;
}

FolderIndex read(const QString& folder, bool namesOnly)
{
    QFile file(folder + '/' + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file.readAll(), namesOnly);
}

QByteArray encode(const FolderIndex& index)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out.setByteOrder(QDataStream::BigEndian);
    out << magic << version << quint32(index.size());
    for (const FolderIndexEntry& entry : index)
        out << entry.fileName << qint64(entry.mtime) << entry.name << qint8(entry.flag) << entry.png;
    return bytes;
}

bool write(const QString& folder, const FolderIndex& index)
{
    QSaveFile file(folder + '/' + fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(encode(index));
    return file.commit();
}

} // namespace FolderIndexFile
