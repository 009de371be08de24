#include "library/FolderIndex.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentMap>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

constexpr int streamVersion = QDataStream::Qt_5_0;

// The fields of the file, big-endian as a data stream writes them, read
// straight from its bytes. Every read checks what is left first, so a length
// past the end allocates nothing and ends the reading.
class Fields {
public:
    explicit Fields(const QByteArray& bytes)
        : m_at(bytes.constData())
        , m_end(bytes.constData() + bytes.size())
    {
    }

    template <typename T>
    bool number(T& out)
    {
        if (m_end - m_at < qsizetype(sizeof(T)))
            return false;
        out = qFromBigEndian<T>(m_at);
        m_at += sizeof(T);
        return true;
    }

    // A length of 0xFFFFFFFF is a null string; an odd one is damage.
    bool string(QString& out)
    {
        quint32 length = 0;
        if (!number(length))
            return false;
        if (length == 0xFFFFFFFFu) {
            out = QString();
            return true;
        }
        if (length % 2 != 0 || qint64(length) > m_end - m_at)
            return false;
        out = QString(qsizetype(length / 2), Qt::Uninitialized);
        qFromBigEndian<char16_t>(m_at, qsizetype(length / 2), out.data());
        m_at += length;
        return true;
    }

    // A length of 0xFFFFFFFF is a null byte array.
    bool bytes(QByteArray& out)
    {
        quint32 length = 0;
        if (!number(length))
            return false;
        if (length == 0xFFFFFFFFu) {
            out = QByteArray();
            return true;
        }
        if (qint64(length) > m_end - m_at)
            return false;
        out = QByteArray(m_at, qsizetype(length));
        m_at += length;
        return true;
    }

private:
    const char* m_at;
    const char* m_end;
};

} // namespace

namespace FolderIndexFile {

FolderIndex decode(const QByteArray& bytes, bool namesOnly)
{
    FolderIndex index;
    Fields in(bytes);
    quint32 fileMagic = 0, fileVersion = 0, count = 0;
    if (!in.number(fileMagic) || !in.number(fileVersion) || !in.number(count) || fileMagic != magic ||
        fileVersion != version || count == 0)
        return index;
    std::vector<FolderIndexEntry> entries;
    // Each entry takes at least 21 bytes: a damaged count reserves no more.
    entries.reserve(std::min<size_t>(count, size_t(bytes.size() / 21)));
    for (quint32 i = 0; i < count; ++i) {
        FolderIndexEntry entry;
        qint64 mtime = 0;
        qint8 flag = 0;
        if (!in.string(entry.fileName) || !in.number(mtime) || !in.string(entry.name) || !in.number(flag) ||
            !in.bytes(entry.png))
            break;
        entry.mtime = mtime;
        entry.flag = flag != 0 ? 1 : 0;
        entries.push_back(std::move(entry));
    }
    if (!namesOnly) {
        // The thumbnails are the bulk of the work: decoded side by side on
        // the process's pool (the caller takes part, so a busy pool only
        // slows this down).
        auto load = [](FolderIndexEntry& entry) { entry.image.loadFromData(entry.png, "PNG"); };
        if (entries.size() >= 32)
            QtConcurrent::blockingMap(entries, load);
        else
            std::for_each(entries.begin(), entries.end(), load);
    }
    for (const FolderIndexEntry& entry : entries)
        index.insert(entry.fileName, entry);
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
