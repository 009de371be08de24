// The items of each kind the user used last (patterns, SVG shapes), most
// recent first, kept in the settings store with a PNG thumbnail per item in a
// folder of their own. Every call reads the settings anew; a panel that shows
// the list reloads it after changing it.
#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

class RecentItems {
public:
    struct Entry {
        QString id;    // the item within its kind: a file path or an item id
        QString name;  // shown to the user
        QString thumb; // the thumbnail PNG's path, or empty
    };

    static constexpr int maxItems = 10;

    // The thumbnail folder, made when missing.
    static QString thumbDir();
    // Depends only on kind and id, so any id gives a valid file name.
    static QString thumbPathFor(const QString& kind, const QString& id);
    static QList<Entry> load(const QString& kind);
    static void save(const QString& kind, const QList<Entry>& list);
    // Puts the item first (once) and stores its thumbnail; an empty id does
    // nothing, an empty picture keeps a thumbnail stored earlier.
    static void add(const QString& kind, const QString& id, const QString& name, const QPixmap& picture);
    // Drops the item and deletes its thumbnail file, also when the item is
    // no longer listed (an entry that fell off the end keeps its file).
    static void remove(const QString& kind, const QString& id);
    // Gives every entry of `oldId` the new id and name and moves the
    // thumbnail along. The same id again changes nothing, not even the name.
    static void rename(const QString& kind, const QString& oldId, const QString& newId, const QString& newName);
};
