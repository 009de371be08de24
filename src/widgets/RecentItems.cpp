#include "widgets/RecentItems.h"

#include "core/TykSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

QString arrayName(const QString& kind)
{
    return QStringLiteral("recentlib/") + kind;
}

} // namespace

QString RecentItems::thumbDir()
{
    const QString dir = TykSettings::downloadDir() + QStringLiteral("/recent_thumbs");
    QDir().mkpath(dir);
    return dir;
}

QString RecentItems::thumbPathFor(const QString& kind, const QString& id)
{
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Md5).toHex();
    return thumbDir() + '/' + kind + '_' + QString::fromLatin1(digest) + QStringLiteral(".png");
}

QList<RecentItems::Entry> RecentItems::load(const QString& kind)
{
    TykSettings settings;
    QList<Entry> list;
    const int stored = settings.beginReadArray(arrayName(kind));
    const int count = qMin(stored, maxItems);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        Entry entry{settings.value("id").toString(), settings.value("name").toString(),
                    settings.value("thumb").toString()};
        if (!entry.id.isEmpty())
            list << entry;
    }
    settings.endArray();
    return list;
}

void RecentItems::save(const QString& kind, const QList<Entry>& list)
{
    TykSettings settings;
    // Elements of an earlier, longer list must not survive.
    settings.remove(arrayName(kind));
    settings.beginWriteArray(arrayName(kind));
    const int count = qMin(int(list.size()), maxItems);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        settings.setValue("id", list[i].id);
        settings.setValue("name", list[i].name);
        settings.setValue("thumb", list[i].thumb);
    }
    settings.endArray();
}

void RecentItems::add(const QString& kind, const QString& id, const QString& name, const QPixmap& picture)
{
    if (id.isEmpty())
        return;
    QList<Entry> list = load(kind);
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (list[i].id == id)
            list.removeAt(i);

    Entry entry{id, name, QString()};
    const QString path = thumbPathFor(kind, id);
    if (!picture.isNull()) {
        // A thumbnail that cannot be written leaves a path to a missing
        // file, which gives the reader no picture.
        QFile::remove(path);
        picture.save(path, "PNG");
        entry.thumb = path;
    } else if (QFile::exists(path)) {
        entry.thumb = path;
    }
    list.prepend(entry);
    // Entries falling off the end keep their thumbnail files: the same item
    // added again later finds its picture there.
    while (list.size() > maxItems)
        list.removeLast();
    save(kind, list);
}

void RecentItems::remove(const QString& kind, const QString& id)
{
    if (id.isEmpty())
        return;
    QList<Entry> list = load(kind);
    const qsizetype before = list.size();
    list.removeIf([&](const Entry& e) { return e.id == id; });
    if (list.size() != before)
        save(kind, list);
    const QString path = thumbPathFor(kind, id);
    if (QFile::exists(path))
        QFile::remove(path);
}

void RecentItems::rename(const QString& kind, const QString& oldId, const QString& newId,
                         const QString& newName)
{
    if (oldId.isEmpty() || newId.isEmpty() || newId == oldId)
        return;
    QList<Entry> list = load(kind);
    bool matched = false;
    for (Entry& e : list) {
        if (e.id == oldId) {
            e.id = newId;
            e.name = newName;
            matched = true;
        }
    }
    if (!matched)
        return;
    const QString oldPath = thumbPathFor(kind, oldId);
    const QString newPath = thumbPathFor(kind, newId);
    if (QFile::exists(oldPath)) {
        QFile::remove(newPath);
        if (QFile::rename(oldPath, newPath)) {
            for (Entry& e : list)
                if (e.id == newId)
                    e.thumb = newPath;
        }
    }
    save(kind, list);
}
