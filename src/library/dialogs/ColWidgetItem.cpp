/*
 * Turns library items or loose values into rows of the browser's tree. The constructors differ in
 * how they form the row's identity, then meet in _init, which sets the name, the flags and the
 * decoration. The sign of the group they store is what compare later reads to tell categories from
 * patterns.
 */
#include "library/dialogs/ColWidgetItem.h"

#include "patterns/CollectionItem.h"

#include <QPainter>

ColWidgetItem::ColWidgetItem(QTreeWidget* list, int library, const CollectionItem* item, bool readOnly, bool plain)
    : ListItem(list, patternId(library, item->itemId), ListId(library, item->categoryId))
{
    _init(item->itemName, item->itemThumb(), readOnly, !plain);
}

ColWidgetItem::ColWidgetItem(ListItem* parent, int library, const CollectionItem* item, bool readOnly, bool plain)
    : ListItem(parent, patternId(library, item->itemId), ListId(library, item->categoryId))
{
    _init(item->itemName, item->itemThumb(), readOnly, !plain);
}

// The group is stored as given, without patternId, so the caller chooses the kind of row:
// scanInternet passes ~index to get a pattern row.
ColWidgetItem::ColWidgetItem(QTreeWidget* list, int group, int key, int parentKey, const QString& name,
                             bool readOnly, bool)
    : ListItem(list, ListId(group, key), ListId(group, parentKey))
{
    _init(name, QImage(), readOnly, false);
}

ColWidgetItem::ColWidgetItem(QTreeWidget* list, int library, int key, int parentKey, const QString& name,
                             const QImage& thumbnail, bool readOnly, bool)
    : ListItem(list, patternId(library, key), ListId(library, parentKey))
{
    _init(name, thumbnail, readOnly, false);
}

ColWidgetItem::ColWidgetItem(ListItem* parent, int library, int key, int parentKey, const QString& name,
                             const QImage& thumbnail, bool readOnly, bool)
    : ListItem(parent, patternId(library, key), ListId(library, parentKey))
{
    _init(name, thumbnail, readOnly, false);
}

ColWidgetItem::ColWidgetItem(int columns, int library, int key, int parentKey, const QString& name,
                             const QImage& thumbnail, bool readOnly, bool)
    : ListItem(columns, patternId(library, key), ListId(library, parentKey))
{
    _init(name, thumbnail, readOnly, false);
}

void ColWidgetItem::_init(const QString& name, const QImage& thumbnail, bool flag, bool framed)
{
    setValue(0, name);
    changeReadOnly(flag);
    if (thumbnail.isNull())
        return;
    if (!framed) {
        setData(0, Qt::DecorationRole, QPixmap::fromImage(thumbnail));
        return;
    }
    // A 3-pixel red border around the thumbnail.
    QPixmap frame(thumbnail.width() + 6, thumbnail.height() + 6);
    frame.fill(Qt::red);
    QPainter painter(&frame);
    painter.drawImage(3, 3, thumbnail);
    painter.end();
    setData(0, Qt::DecorationRole, frame);
}

void ColWidgetItem::changeReadOnly(bool flag)
{
    readOnly = flag;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    if (!flag)
        f |= Qt::ItemIsEditable;
    // This replaces the whole flag set, so flags a row was given earlier are lost, and Qt's
    // default drop flag is left out.
    setFlags(f);
}

int ColWidgetItem::compare(const ListItem* other, int, bool ascending) const
{
    auto isMyPatterns = [](const ListItem* row) {
        return row->id.group >= 0 && row->value(0).toString() == QLatin1String("My Patterns");
    };
    if (isMyPatterns(this))
        return -1;
    if (isMyPatterns(other))
        return 1;
    const bool mineIsPattern = id.group < 0;
    const bool theirsIsPattern = other->id.group < 0;
    if (mineIsPattern && !theirsIsPattern)
        return 1;
    if (!mineIsPattern && theirsIsPattern)
        return -1;
    if (this == other)
        return 0;
    // std::less orders unrelated pointers consistently, which the built-in < does not promise.
    const bool lower = std::less<const ListItem*>()(this, other);
    return lower == ascending ? 1 : -1;
}
