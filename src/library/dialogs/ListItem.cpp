/*
 * Keeps the typed values of tree rows in step with the text Qt displays, and records which rows
 * are alive. Constructors size the value array from the list, the parent row or a given count,
 * then register the row under a fresh serial number. setValue() stores a value and sync() writes
 * its text into Qt's roles, while the static sibling and pre-order walks serve nextItem(),
 * nextSelected() and update(). Pixmaps are built on demand from stored images, and the borrowed
 * pointers are guarded by pixmapMutex until they go back to PixmapManager.
 */
#include "library/dialogs/ListItem.h"

#include "library/dialogs/DragList.h"
#include "library/dialogs/EditPopup.h"
#include "library/dialogs/PixmapManager.h"
#include "widgets/PopupCalendar.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QHeaderView>
#include <QTime>
#include <QTreeWidget>

namespace {

// Rows alive now, by address, with their serial numbers. Rows live on the
// GUI thread only. Never destroyed, so that rows deleted during the
// process's own exit still find it.
QHash<const ListItem*, quint64>& liveRows()
{
    static auto* rows = new QHash<const ListItem*, quint64>;
    return *rows;
}

// Starts at 1 because serialOf() answers 0 for an address without a live row.
quint64 s_nextSerial = 1;

// The tree's column count comes first; a parent outside any tree passes on its own value count, so
// children of a row built with 3 columns get 3 values. With neither, the row holds no values and
// setValue() ignores what it is given.
int columnsOf(const QTreeWidgetItem* parent)
{
    if (parent && parent->treeWidget())
        return parent->treeWidget()->columnCount();
    if (const auto* item = dynamic_cast<const ListItem*>(parent))
        return item->valueCount();
    return 0;
}

// Calculates in the unsigned type because signed overflow is undefined in C++. For qint32,
// 2147483647 + 1 becomes 2147483648 unsigned and returns as -2147483648. Both operands are
// converted to T first, so an invalid `b` counts as 0.
template <typename T>
QVariant wrapped(const QVariant& a, const QVariant& b, int op)
{
    using U = std::make_unsigned_t<T>;
    const U x = U(a.value<T>());
    const U y = U(b.value<T>());
    if (op == JayAdd)
        return QVariant::fromValue(T(U(x + y)));
    if (op == JaySubtract)
        return QVariant::fromValue(T(U(x - y)));
    return {};
}

// Needs operator< alone; values of which neither is less give 0, which includes a double that is
// not a number.
template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

QVariant variantMath(const QVariant& a, const QVariant& b, int op)
{
    switch (a.typeId()) {
    case QMetaType::Int:
        return wrapped<qint32>(a, b, op);
    case QMetaType::UInt:
        return wrapped<quint32>(a, b, op);
    case QMetaType::LongLong:
        return wrapped<qint64>(a, b, op);
    case QMetaType::ULongLong:
        return wrapped<quint64>(a, b, op);
    case QMetaType::Double:
        if (op == JayAdd)
            return a.toDouble() + b.toDouble();
        if (op == JaySubtract)
            return a.toDouble() - b.toDouble();
        return {};
    default:
        return {};
    }
}

ListItem::ListItem(QTreeWidget* list, ListId id, ListId parentId)
    : QTreeWidgetItem(list), id(id), parentId(parentId), values(list ? list->columnCount() : 0)
{
    _register();
}

ListItem::ListItem(ListItem* parent, ListId id, ListId parentId)
    : QTreeWidgetItem(parent), id(id), parentId(parentId), values(columnsOf(parent))
{
    _register();
}

// An `after` that lies below another row cannot precede a top-level row; it is replaced by null,
// and Qt then puts the new row first.
ListItem::ListItem(QTreeWidget* list, QTreeWidgetItem* after, ListId id, ListId parentId)
    : QTreeWidgetItem(list, after && !after->parent() ? after : nullptr), id(id), parentId(parentId),
      values(list ? list->columnCount() : 0)
{
    _register();
}

ListItem::ListItem(ListItem* parent, QTreeWidgetItem* after, ListId id, ListId parentId)
    : QTreeWidgetItem(parent, after && after->parent() == parent ? after : nullptr), id(id),
      parentId(parentId), values(columnsOf(parent))
{
    _register();
}

// Builds a row outside any tree. A negative count is raised to 0 because a list cannot have a
// negative size.
ListItem::ListItem(int columns, ListId id, ListId parentId)
    : id(id), parentId(parentId), values(qMax(0, columns))
{
    _register();
}

// Each constructor must call this once. If row 7 is deleted and row 8 is then built at the same
// address, isLive() with serial 7 answers false, since the table now holds 8 there.
void ListItem::_register()
{
    m_serial = s_nextSerial++;
    liveRows().insert(this, m_serial);
}

ListItem::~ListItem()
{
    // The base class deletes the child rows after this body has run, so their own destructors
    // still find the table and unregister them. The lock below is a local and lets go before the
    // mutex member is destroyed.
    liveRows().remove(this);
    // Every borrowed pixmap goes back while this row can still be named: the
    // pool's cleanup only calls rows that hold an entry.
    std::lock_guard lock(pixmapMutex);
    for (QPixmap* p : std::as_const(pixmaps)) {
        if (p)
            PixmapManager::freePixmap(p);
    }
    pixmaps.clear();
    images.clear();
}

bool ListItem::isLive(const ListItem* item, quint64 serial)
{
    const auto it = liveRows().constFind(item);
    return it != liveRows().constEnd() && it.value() == serial;
}

quint64 ListItem::serialOf(const ListItem* item)
{
    return liveRows().value(item, 0);
}

void ListItem::appendChild(ListItem* child)
{
    addChild(child);
}

// Puts `item` directly before `sibling`, under the same parent or at the top level. If `sibling`
// is in no tree and has no parent, nothing happens and `item` stays with the caller. Qt does not
// insert an item that already sits somewhere else, so it has to be taken out first.
void ListItem::insertItem(ListItem* item, ListItem* sibling)
{
    if (!item || !sibling || item == sibling)
        return;
    if (QTreeWidgetItem* parent = sibling->parent()) {
        parent->insertChild(parent->indexOfChild(sibling), item);
    } else if (QTreeWidget* list = sibling->treeWidget()) {
        list->insertTopLevelItem(list->indexOfTopLevelItem(sibling), item);
    }
}

int ListItem::compare(const ListItem* other, int column, bool ascending) const
{
    // This row's type picks the comparison and the other value is converted to it. Without another
    // row, value(-1) supplies the invalid value, which reads as 0 for numbers: Int 5 against no
    // row gives 1, Int -5 gives -1.
    const QVariant& a = value(column);
    const QVariant& b = other ? other->value(column) : value(-1);
    // By comparison, never by difference: a difference of far-apart values
    // overflows and a 64-bit one cut to 32 bits loses its sign.
    switch (a.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return threeWay(a.toLongLong(), b.toLongLong());
    // Kept apart from the signed types: an unsigned 64-bit value of 2^63 or more would turn
    // negative if read as a signed one.
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return threeWay(a.toULongLong(), b.toULongLong());
    case QMetaType::Double:
        return threeWay(a.toDouble(), b.toDouble());
    case QMetaType::QDate:
        return threeWay(a.toDate(), b.toDate());
    case QMetaType::QTime:
        return threeWay(a.toTime(), b.toTime());
    case QMetaType::QDateTime:
        return threeWay(a.toDateTime(), b.toDateTime());
    default: {
        // Compares the displayed text, not the stored value, so the order follows what getText()
        // produced at the last sync().
        const QString mine = data(column, Qt::DisplayRole).toString();
        const QString theirs = other ? other->data(column, Qt::DisplayRole).toString() : QString();
        return ascending ? mine.compare(theirs, Qt::CaseInsensitive)
                         : theirs.compare(mine, Qt::CaseInsensitive);
    }
    }
}

const QVariant& ListItem::value(int column) const
{
    // Static, so that a reference can be returned for a column the row does not have.
    static const QVariant invalid;
    if (column < 0 || column >= values.size())
        return invalid;
    return values[column];
}

void ListItem::setValue(int column, const QVariant& value)
{
    // The array does not grow here, so a column added to the tree after the row was built has no
    // place in it.
    if (column < 0 || column >= values.size()) {
        qDebug("ListItem::setValue: column %d outside the row's %d values -- ignored", column,
               int(values.size()));
        return;
    }
    values[column] = value;
    // Receiving a value takes the mark off the row, just as update() and init() do.
    marked = false;
    sync(column);
}

// Gives a double two decimals, so 3.14159 shows as 3.14, and dates and times their ISO form. An
// invalid value becomes an empty text. Being virtual, it lets a subclass change both the cell and
// its tooltip, since sync() takes the text from here.
QString ListItem::getText(int column) const
{
    const QVariant& v = value(column);
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'f', 2);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    default:
        return v.toString();
    }
}

// Qt's roles receive the text alone; the typed value stays in `values`. Code that writes to
// `values` directly has to call this before the change shows.
void ListItem::sync(int column)
{
    const QString text = getText(column);
    setData(column, Qt::DisplayRole, text);
    setData(column, Qt::ToolTipRole, text);
}

void ListItem::sync()
{
    // In a tree, its columns count even beyond the row's own values; those extra cells get an
    // empty text.
    const int columns = treeWidget() ? treeWidget()->columnCount() : valueCount();
    for (int c = 0; c < columns; ++c)
        sync(c);
}

// A date is edited right here in the pop-up calendar and the result returned. For other types this
// only prepares the list's editor and returns the present value. Outside a DragList there is no
// editor, so the value comes back unchanged.
QVariant ListItem::editValue(int column)
{
    QVariant v = value(column);
    auto* list = qobject_cast<DragList*>(treeWidget());
    if (!list)
        return v;
    if (v.typeId() == QMetaType::QDate) {
        // The cell's top left corner: x comes from the header's section, y from the row's
        // rectangle, both in viewport coordinates until mapToGlobal() turns them into screen ones.
        const QPoint at(list->header()->sectionViewportPosition(column), list->visualItemRect(this).top());
        return PopupCalendar::getDate(list->viewport(), v.toDate(),
                                      list->viewport()->mapToGlobal(at));
    }
    // The column's own validator wins over the default for the value's type. It is set for each
    // edit, so the one from the previously edited cell does not stay in force.
    const QValidator* validator = list->columnValidator(column);
    if (!validator)
        validator = list->defaultValidator(v.typeId());
    list->editor->setValidator(validator);
    return v;
}

// Adds the children's totals to the row's own value, in the type of that value. An Int 2 over
// children Int 3 and a text gives 2 + 3 + 0 = 5, because the text child's total is invalid and
// converts to 0. A row whose own value is no number yields an invalid total, whatever its children
// hold.
QVariant ListItem::sum(int column, bool store)
{
    QVariant total = value(column);
    switch (total.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        break;
    default:
        total = QVariant();
    }
    for (int i = 0; i < childCount(); ++i) {
        if (auto* c = dynamic_cast<ListItem*>(child(i)))
            total = variantMath(total, c->sum(column, store), JayAdd);
    }
    // The total replaces the row's own value, and a later sum() starts from it: 2 with a child of
    // 3 stores 5, and summing again gives 8. Set the row's own values afresh before storing totals
    // again.
    if (store)
        setValue(column, total);
    return total;
}

namespace {

// The item's siblings: its parent's children, or the list's top level.
int siblingIndex(const QTreeWidgetItem* item, QTreeWidgetItem** parent, QTreeWidget** list)
{
    // Qt's index lookups take a non-const pointer; the item is not changed.
    auto* self = const_cast<QTreeWidgetItem*>(item);
    *parent = item->parent();
    *list = item->treeWidget();
    if (*parent)
        return (*parent)->indexOfChild(self);
    return *list ? (*list)->indexOfTopLevelItem(self) : -1;
}

// The range check turns a step past either end into null, so callers can pass i + 1 or i - 1
// unchecked.
QTreeWidgetItem* siblingAt(QTreeWidgetItem* parent, QTreeWidget* list, int i)
{
    const int n = parent ? parent->childCount() : (list ? list->topLevelItemCount() : 0);
    if (i < 0 || i >= n)
        return nullptr;
    return parent ? parent->child(i) : list->topLevelItem(i);
}

} // namespace

QTreeWidgetItem* ListItem::nextSiblingOf(const QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent;
    QTreeWidget* list;
    const int i = siblingIndex(item, &parent, &list);
    return i < 0 ? nullptr : siblingAt(parent, list, i + 1);
}

QTreeWidgetItem* ListItem::previousSiblingOf(const QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent;
    QTreeWidget* list;
    const int i = siblingIndex(item, &parent, &list);
    return i < 0 ? nullptr : siblingAt(parent, list, i - 1);
}

// Climbs until some ancestor, or the item itself, has a next sibling. With A holding B and C, C
// holding D, and E following A: from D neither D nor C has one, A has E, so E is returned. Null
// means the item's subtree ends the tree.
QTreeWidgetItem* ListItem::afterSubtree(const QTreeWidgetItem* item)
{
    for (const QTreeWidgetItem* at = item; at; at = at->parent()) {
        if (QTreeWidgetItem* next = nextSiblingOf(at))
            return next;
    }
    return nullptr;
}

QTreeWidgetItem* ListItem::nextInPreOrder(const QTreeWidgetItem* item)
{
    return item->childCount() > 0 ? item->child(0) : afterSubtree(item);
}

ListItem* ListItem::nextItem() const
{
    // Null also results when the next row is not a ListItem, so null does not prove that the tree
    // has ended.
    return dynamic_cast<ListItem*>(nextInPreOrder(this));
}

// Goes on past this row's own subtree to the end of the tree, without wrapping round and without
// testing the row itself. Unselected rows of other classes are stepped over.
ListItem* ListItem::nextSelected() const
{
    for (QTreeWidgetItem* at = nextInPreOrder(this); at; at = nextInPreOrder(at)) {
        if (at->isSelected())
            return dynamic_cast<ListItem*>(at);
    }
    return nullptr;
}

bool ListItem::isChildOf(const QTreeWidgetItem* ancestor) const
{
    // No ancestor stands for the list itself, to which any row belongs. A row is not its own
    // child, as the walk starts at its parent.
    if (!ancestor)
        return true;
    for (const QTreeWidgetItem* p = parent(); p; p = p->parent()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// The number of ancestors, plus one when the tree decorates its root rows: a grandchild of a
// top-level row has 2, or 3 with decoration.
int ListItem::indentLevel() const
{
    int level = 0;
    for (const QTreeWidgetItem* p = parent(); p; p = p->parent())
        ++level;
    if (treeWidget() && treeWidget()->rootIsDecorated())
        ++level;
    return level;
}

void ListItem::moveToJustAfter(QTreeWidgetItem* after)
{
    // Without this test the row would be taken out, no longer be found as its own sibling, and
    // land in first place.
    if (after == this)
        return;
    QTreeWidgetItem* p = parent();
    QTreeWidget* list = treeWidget();
    if (p) {
        p->takeChild(p->indexOfChild(this));
        // The index is looked up after the row has been taken out, since that shifts the later
        // rows. Moving A after B in A, B, C leaves B, C; B is at 0, so A goes in at 1 and the
        // order is B, A, C.
        const int i = after && after->parent() == p ? p->indexOfChild(after) + 1 : 0;
        p->insertChild(i, this);
    } else if (list) {
        list->takeTopLevelItem(list->indexOfTopLevelItem(this));
        const int i = after && !after->parent() && after->treeWidget() == list
            ? list->indexOfTopLevelItem(after) + 1
            : 0;
        list->insertTopLevelItem(i, this);
    }
}

// Finds or creates the row in one pre-order walk, noting the first row that matches `parentId` on
// the way. A row found keeps its place in the tree even if `parentId` has changed; only the stored
// id does. A new row goes below the parent found, or to the top level without one, and the tree
// owns it. `list` must not be null.
ListItem* ListItem::update(QTreeWidget* list, ListId id, ListId parentId)
{
    ListItem* parentRow = nullptr;
    for (QTreeWidgetItem* at = list->topLevelItemCount() ? list->topLevelItem(0) : nullptr; at;
         at = nextInPreOrder(at)) {
        auto* row = dynamic_cast<ListItem*>(at);
        if (!row)
            continue;
        if (row->id == id) {
            row->parentId = parentId;
            row->marked = false;
            return row;
        }
        if (!parentRow && !parentId.isNull() && row->id == parentId)
            parentRow = row;
    }
    if (parentRow)
        return new ListItem(parentRow, id, parentId);
    return new ListItem(list, id, parentId);
}

// Resets the identity and flags alone; values, pictures, children and the serial number stay.
void ListItem::init(ListId newId, ListId newParentId)
{
    id = newId;
    parentId = newParentId;
    marked = false;
    deletable = false;
    modified = false;
}

void ListItem::setPixmap(int column, const QPixmap& picture)
{
    std::lock_guard lock(pixmapMutex);
    if (QPixmap* built = pixmaps.value(column))
        PixmapManager::freePixmap(built);
    // The null entry replaces a pointer that has gone back to the pool, and its presence tells
    // pixmap() that this column has a picture still to be built.
    pixmaps[column] = nullptr;
    images[column] = picture.toImage();
}

// An absent entry means no picture, a null entry one still to be built, and a pointer one ready
// for use, whose time stamp is renewed. The pixmap belongs to the pool, so the caller must not
// delete it.
QPixmap* ListItem::pixmap(int column) const
{
    std::lock_guard lock(pixmapMutex);
    const auto it = pixmaps.constFind(column);
    if (it == pixmaps.constEnd())
        return nullptr;
    if (QPixmap* built = it.value()) {
        PixmapManager::updateTimeStamp(built);
        return built;
    }
    const auto image = images.constFind(column);
    if (image == images.constEnd() || image->isNull())
        return nullptr;
    QPixmap* p = PixmapManager::getPixmapFromPool(this);
    if (p) {
        p->convertFromImage(*image);
        PixmapManager::updateTimeStamp(p);
    }
    // If the pool had none to give, null is stored and the next call tries again.
    pixmaps[column] = p;
    return p;
}

void ListItem::clearCachedPixmap(const QPixmap* p) const
{
    std::lock_guard lock(pixmapMutex);
    // Called from outside the pool, the entry goes back too: an entry left
    // lent to a row that no longer knows of it would outlive the row.
    for (QPixmap* held : std::as_const(pixmaps)) {
        if (held && held == p) {
            PixmapManager::freePixmap(held);
            break;
        }
    }
    _clearCachedPixmap(p);
}

// Drops the pointer without returning the pixmap to the pool; that is the caller's part. Entries
// become null instead of being removed, so that pixmap() can rebuild them.
void ListItem::_clearCachedPixmap(const QPixmap* p) const
{
    for (auto it = pixmaps.begin(); it != pixmaps.end(); ++it) {
        if (it.value() == p)
            it.value() = nullptr;
    }
}

QDataStream& operator<<(QDataStream& stream, const ListItem* item)
{
    return stream << qint64(reinterpret_cast<quintptr>(item));
}

QDataStream& operator>>(QDataStream& stream, ListItem*& item)
{
    qint64 address = 0;
    stream >> address;
    // The row may have been deleted since the address was written. Look it up with serialOf() or
    // isLive() before following the pointer.
    item = reinterpret_cast<ListItem*>(quintptr(address));
    return stream;
}
