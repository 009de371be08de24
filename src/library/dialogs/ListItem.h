// A row of the program's tree lists: one typed value per column shown as
// text, an identity and the identity of the row it belongs under, totals over
// a subtree, and picture cells whose pixmaps are borrowed from the pool.
#pragma once

#include "library/dialogs/ListId.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <mutex>
#include <QPixmap>
#include <QTreeWidgetItem>
#include <QVariant>

class QDataStream;
class QTreeWidget;

enum JayOp { JayAdd = 0, JaySubtract = 1 };

// a op b in the type of a, for int, unsigned, 64-bit signed and unsigned and
// double; an invalid value for any other type or operation. Integers wrap.
QVariant variantMath(const QVariant& a, const QVariant& b, int op);

class ListItem : public QTreeWidgetItem {
public:
    ListItem(QTreeWidget* list, ListId id, ListId parentId);
    ListItem(ListItem* parent, ListId id, ListId parentId);
    ListItem(QTreeWidget* list, QTreeWidgetItem* after, ListId id, ListId parentId);
    ListItem(ListItem* parent, QTreeWidgetItem* after, ListId id, ListId parentId);
    ListItem(int columns, ListId id, ListId parentId);
    ~ListItem() override;

    ListItem(const ListItem&) = delete;
    ListItem& operator=(const ListItem&) = delete;

    virtual void appendChild(ListItem* child);
    virtual void insertItem(ListItem* item, ListItem* sibling);
    // Negative, zero or positive as this row's value orders before, with or
    // after the other's.
    virtual int compare(const ListItem* other, int column, bool ascending) const;
    virtual QPixmap* pixmap(int column) const;
    virtual void setPixmap(int column, const QPixmap& pixmap);
    virtual QString getText(int column) const;
    virtual QVariant editValue(int column);

    // The stored value, or an invalid one outside the item's columns.
    const QVariant& value(int column) const;
    void setValue(int column, const QVariant& value);
    template <typename... V>
    void setValues(const V&... v)
    {
        static_assert(sizeof...(V) >= 1 && sizeof...(V) <= 12);
        int column = 0;
        (setValue(column++, QVariant::fromValue(v)), ...);
    }
    int valueCount() const { return int(values.size()); }
    void sync(int column);
    void sync();
    QVariant sum(int column, bool store);

    ListItem* nextItem() const;
    ListItem* nextSelected() const;
    bool isChildOf(const QTreeWidgetItem* ancestor) const;
    int indentLevel() const;
    int indentPixels() const { return 0; }
    QTreeWidgetItem* nextSibling() const { return nextSiblingOf(this); }
    QTreeWidgetItem* previousSibling() const { return previousSiblingOf(this); }

    // The same walks for any row of a tree list: siblings among the parent's
    // children or the list's top level, the next row in pre-order, and the
    // row that follows a row's subtree in pre-order.
    static QTreeWidgetItem* nextSiblingOf(const QTreeWidgetItem* item);
    static QTreeWidgetItem* previousSiblingOf(const QTreeWidgetItem* item);
    static QTreeWidgetItem* nextInPreOrder(const QTreeWidgetItem* item);
    static QTreeWidgetItem* afterSubtree(const QTreeWidgetItem* item);
    // Moves the row within its parent to just after `after` (first when
    // `after` is none or not a sibling).
    void moveToJustAfter(QTreeWidgetItem* after);

    static ListItem* update(QTreeWidget* list, ListId id, ListId parentId);
    void init(ListId id, ListId parentId);
    void allowDelete(bool flag) { deletable = flag; }

    // Forgets the pixmap (and gives it back to the pool); the next pixmap()
    // of its column builds a new one from the same image.
    void clearCachedPixmap(const QPixmap* pixmap) const;

    // The row's serial number: never reused in a process, unlike its address.
    quint64 serial() const { return m_serial; }
    // Whether `item` is a row alive now with the given serial number; never
    // reads through the pointer.
    static bool isLive(const ListItem* item, quint64 serial);
    // The serial number of the row alive at this address, or 0.
    static quint64 serialOf(const ListItem* item);

    ListId id;
    ListId parentId;
    QList<QVariant> values;
    bool marked = false;
    bool deletable = false;
    QMap<int, QImage> images;
    mutable QMap<int, QPixmap*> pixmaps;
    // A standard mutex, so that the thread sanitizer sees it.
    mutable std::mutex pixmapMutex;
    bool modified = false;

private:
    friend class PixmapManager;
    void _register();
    // With pixmapMutex held by the caller.
    void _clearCachedPixmap(const QPixmap* pixmap) const;

    quint64 m_serial = 0;
};

// The row's address: meaningful only inside the process that wrote it.
QDataStream& operator<<(QDataStream& stream, const ListItem* item);
QDataStream& operator>>(QDataStream& stream, ListItem*& item);
