/*
 * A tree list that adds row dragging, click editing, three sort modes and id-based regrouping to
 * QTreeWidget. A drag runs through enter, move and drop: the enter keeps the rows that are alive,
 * each move picks a parent and a row to follow, and the drop checks both again and emits a signal,
 * leaving the actual move to the receiver. On one platform version the mouse handlers build these
 * drag events themselves and share the payload through a static pointer. Rows are remembered
 * together with serials, because a nested event loop can delete them in mid-drag.
 */
#include "library/dialogs/DragList.h"

#include "core/SystemVersion.h"
#include "library/dialogs/ActiveBoardView.h"
#include "library/dialogs/DragItem.h"
#include "library/dialogs/EditPopup.h"
#include "library/dialogs/ListItem.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <QValidator>

#include <cstdarg>
#include <map>

// Payload of the emulated drag, null when none is running. It is created in emulatedMouseMove()
// and deleted in emulatedMouseRelease().
DragItem* DragList::pDragItem = nullptr;
bool DragList::emulatedDragInside = false;

namespace {

// Null for a null item as well as for an item of another type, so callers test just the result.
ListItem* asRow(QTreeWidgetItem* item)
{
    return dynamic_cast<ListItem*>(item);
}

// Hands an emulated drag event straight to the widget's handler. Sent through
// the application it would be dropped: with no platform drag in progress
// there is no drop target for a move or a drop.
void deliver(QWidget* target, QEvent* event)
{
    static_cast<QObject*>(target)->event(event);
}

} // namespace

DragList::DragList(QWidget* parent, const char* name, Qt::WindowFlags flags) : QTreeWidget(parent)
{
    if (name)
        setAccessibleName(QString::fromUtf8(name));
    if (flags)
        setWindowFlags(flags);
    setSorting(-1, true);
    dropLine = new QRubberBand(QRubberBand::Line, this);
    dropLine->hide();
    // The view's own editing is off; a click on an editable column goes through editItemClicked()
    // instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::itemClicked, this, &DragList::editItemClicked);
    connect(header(), &QHeaderView::sectionClicked, this, &DragList::changeSort);
    editor = new EditPopup(this);
    intValidator = new QIntValidator(this);
    uintValidator = new QIntValidator(this);
    uintValidator->setBottom(0);
    doubleValidator = new QDoubleValidator(this);
}

DragList::~DragList()
{
    // Rows go first, while the list's members they may reach still exist.
    clear();
}

// The titles must end with a null pointer, since the loop has no other way to find the end. Flags
// and validators are reset to the new column count, so setColumnEditable() and
// setColumnValidator() belong after this call.
void DragList::setup(QAbstractItemView::SelectionMode selectionMode, bool allColumnsShowFocus,
                     QHeaderView::ResizeMode resizeMode, const char* title, ...)
{
    QStringList titles;
    va_list args;
    va_start(args, title);
    for (const char* t = title; t; t = va_arg(args, const char*))
        titles << QCoreApplication::translate("DragList", t);
    va_end(args);
    setColumnCount(int(titles.size()));
    setHeaderLabels(titles);
    columnEditable = QList<bool>(titles.size(), false);
    columnValidators = QList<QValidator*>(titles.size(), nullptr);
    setSelectionMode(selectionMode);
    setAllColumnsShowFocus(allColumnsShowFocus);
    header()->setSectionResizeMode(resizeMode);
}

void DragList::allowDrop(bool flag)
{
    setAcceptDrops(flag);
    viewport()->setAcceptDrops(flag);
}

void DragList::setColumnEditable(int column, bool flag)
{
    // Columns beyond the titles have no flag to set.
    if (column >= 0 && column < columnEditable.size())
        columnEditable[column] = flag;
}

bool DragList::isColumnEditable(int column) const
{
    return column >= 0 && column < columnEditable.size() && columnEditable[column];
}

// Grows the table when needed, unlike setColumnEditable(): column 4 in a table of two makes five
// slots, with 2 and 3 left null. The list stores the pointer and does not take ownership.
void DragList::setColumnValidator(int column, QValidator* validator)
{
    if (column < 0)
        return;
    if (column >= columnValidators.size())
        columnValidators.resize(column + 1, nullptr);
    columnValidators[column] = validator;
}

QValidator* DragList::columnValidator(int column) const
{
    return column >= 0 && column < columnValidators.size() ? columnValidators[column] : nullptr;
}

// Chosen by QMetaType id; null means the type has no default validator.
QValidator* DragList::defaultValidator(int type) const
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return intValidator;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return uintValidator;
    case QMetaType::Double:
        return doubleValidator;
    default:
        return nullptr;
    }
}

// Column -1 turns sorting off, -2 sorts when a header is clicked, and 0 or more keeps the list
// sorted by that column. The indicator is set first because setSortingEnabled(true) sorts at once
// by whatever the indicator shows.
void DragList::setSorting(int column, bool ascending)
{
    sortMode = column;
    if (column == -1) {
        setSortingEnabled(false);
        header()->setSortIndicatorShown(false);
        return;
    }
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column < 0 ? -1 : column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    setSortingEnabled(true);
}

void DragList::changeSort(int column)
{
    if (sortMode != -2)
        return;
    // A first click on a column sorts ascending, a second descending, a third ascending again.
    // Moving to another column starts with ascending.
    const int order = column == lastSortColumn && lastSortOrder == 0 ? 1 : 0;
    lastSortColumn = column;
    lastSortOrder = order;
    sortItems(column, order ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DragList::sortOnce(int column, bool ascending)
{
    sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Negative modes are returned as they are. Otherwise the header is asked, since a user's click may
// have changed the column.
int DragList::sortColumn() const
{
    return sortMode < 0 ? sortMode : header()->sortIndicatorSection();
}

// True only if sorting is on and the indicator names an existing column; mode -2 starts with the
// indicator at -1, which does not count.
bool DragList::sortEnabled() const
{
    const int column = header()->sortIndicatorSection();
    return isSortingEnabled() && column >= 0 && column < columnCount();
}

// Counts rows at every level, open or closed.
int DragList::count() const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(const_cast<DragList*>(this)); *it; ++it)
        ++n;
    return n;
}

// Asks only top-level rows, which get `store` passed on. An empty list gives 0.
QVariant DragList::sum(int column, bool store)
{
    QVariant total = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (ListItem* row = asRow(topLevelItem(i)))
            total = variantMath(total, row->sum(column, store), JayAdd);
    }
    return total;
}

void DragList::setMarked(bool flag)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if (ListItem* row = asRow(*it))
            row->marked = flag;
    }
}

void DragList::deleteMarked()
{
    QTreeWidgetItem* at = topLevelItemCount() ? topLevelItem(0) : nullptr;
    while (at) {
        ListItem* row = asRow(at);
        if (row && row->marked) {
            // Deleting a row deletes its children too, so the next row is looked up first and must
            // lie beyond the whole subtree. An unmarked row is stepped into instead, because its
            // children may be marked.
            QTreeWidgetItem* next = ListItem::afterSubtree(at);
            delete at;
            at = next;
        } else {
            at = ListItem::nextInPreOrder(at);
        }
    }
}

ListItem* DragList::findItem(ListId id) const
{
    for (QTreeWidgetItemIterator it(const_cast<DragList*>(this)); *it; ++it) {
        ListItem* row = asRow(*it);
        if (row && row->id == id)
            return row;
    }
    return nullptr;
}

ListItem* DragList::firstSelected() const
{
    for (QTreeWidgetItemIterator it(const_cast<DragList*>(this)); *it; ++it) {
        if ((*it)->isSelected())
            return asRow(*it);
    }
    return nullptr;
}

ListItem* DragList::firstItem() const
{
    return topLevelItemCount() ? asRow(topLevelItem(0)) : nullptr;
}

// Moves top-level rows under the top-level row whose id they name as parent. First all moves are
// planned, then the tree is taken apart and rebuilt once. Rows with a null, unknown or own id as
// parent stay where they are.
void DragList::reparent()
{
    // Only the top-level rows are visited, each once, and only the visited
    // row moves: so each is decided against a map of ids, and the rows that
    // stay are put back in one piece. Taking moved rows out one at a time
    // would cost a search of the top level per row.
    std::map<ListId, ListItem*> byId;
    const int n = topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        // If two top-level rows share an id, the later one takes the entry and the earlier one
        // stays at the top level.
        if (ListItem* row = asRow(topLevelItem(i)))
            byId[row->id] = row;
    }

    // Decide in id order, attaching moved rows as we go so that the ancestor
    // test sees earlier moves.
    QList<QTreeWidgetItem*> keep;
    QList<QPair<QTreeWidgetItem*, ListItem*>> moves;
    QSet<QTreeWidgetItem*> moved;
    QHash<QTreeWidgetItem*, QTreeWidgetItem*> newParent;
    // The tree does not change while the moves are planned, so a row's parent is either its real
    // one or the one planned for it.
    auto parentOf = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        if (QTreeWidgetItem* p = item->parent())
            return p;
        return newParent.value(item);
    };
    for (const auto& [id, row] : byId) {
        if (row->parentId.isNull())
            continue;
        const auto found = byId.find(row->parentId);
        ListItem* p = found == byId.end() ? nullptr : found->second;
        if (!p || p == row)
            continue;
        // Stops loops. If row 1 names 2 and row 2 names 1, row 1 is planned under 2 first; then
        // the climb from 1 reaches 2, and row 2 stays at the top level.
        bool ancestor = false;
        for (QTreeWidgetItem* a = parentOf(p); a; a = parentOf(a)) {
            if (a == row) {
                ancestor = true;
                break;
            }
        }
        if (ancestor) {
            qWarning("DragList::reparent: \"%s\" names its own subcategory \"%s\" as its parent -- left at the top level",
                     qPrintable(row->text(0)), qPrintable(p->text(0)));
            continue;
        }
        newParent.insert(row, p);
        moves.append(qMakePair(static_cast<QTreeWidgetItem*>(row), p));
        moved.insert(row);
    }
    if (moves.isEmpty())
        return;

    // Taking rows out of the tree loses their open and selected state, so both are noted here and
    // put back at the end.
    QList<QTreeWidgetItem*> expanded;
    QList<QTreeWidgetItem*> selected = selectedItems();
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        // Asking the view is the dear part; only rows with children can be open.
        if ((*it)->childCount() > 0 && (*it)->isExpanded())
            expanded.append(*it);
    }
    QTreeWidgetItem* current = currentItem();

    const bool sorting = isSortingEnabled();
    // With sorting on, each insertion could reorder the rows; switched back on at the end, it
    // sorts once.
    setSortingEnabled(false);
    QList<QTreeWidgetItem*> top = invisibleRootItem()->takeChildren();
    keep.reserve(top.size());
    for (QTreeWidgetItem* item : top) {
        if (!moved.contains(item))
            keep.append(item);
    }
    // Every top-level row is detached by now, so it does not matter whether a parent is itself
    // still to be moved. Children are added in id order.
    for (const auto& [row, p] : moves)
        p->addChild(row);
    addTopLevelItems(keep);

    for (QTreeWidgetItem* item : expanded)
        item->setExpanded(true);
    // NoUpdate keeps the selection out of this; the selected rows are restored separately below.
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    if (sorting)
        setSortingEnabled(true);
}

// Does nothing if the move would put a row under or after itself or inside its own subtree, or if
// the row belongs to another list. A null or unsuitable `after` puts it first.
void DragList::moveItem(ListItem* item, ListItem* parent, ListItem* after)
{
    if (!item || item == parent || item == after || (parent && parent->isChildOf(item)))
        return;
    // Among the same siblings the active sort decides the order, so there is nothing to move.
    if (item->parent() == parent && sortEnabled())
        return;
    if (QTreeWidgetItem* old = item->parent())
        old->takeChild(old->indexOfChild(item));
    else if (item->treeWidget() == this)
        takeTopLevelItem(indexOfTopLevelItem(item));
    else
        return;
    if (!parent) {
        // The index is taken after the row has been removed. Moving the first of three rows after
        // the third finds the third at index 1 and inserts at 2, the end.
        const int i = after && !after->parent() && after->treeWidget() == this ? indexOfTopLevelItem(after) + 1 : 0;
        insertTopLevelItem(i, item);
    } else {
        const int i = after && after->parent() == parent ? parent->indexOfChild(after) + 1 : 0;
        parent->insertChild(i, item);
    }
}

void DragList::copyItem(ListItem*, ListItem*, ListItem*) {}

void DragList::appendItem(ListItem* item)
{
    addTopLevelItem(item);
}

// A null `after` appends at the end here, whereas moveItem() puts the row first.
void DragList::insertItem(ListItem* item, ListItem* after)
{
    if (!after) {
        appendItem(item);
        return;
    }
    // Among `after`'s siblings, just after it.
    if (QTreeWidgetItem* p = after->parent())
        p->insertChild(p->indexOfChild(after) + 1, item);
    else
        insertTopLevelItem(indexOfTopLevelItem(after) + 1, item);
}

// Null when no selected row may be dragged. The caller owns the result: QDrag takes it over in a
// platform drag, and emulatedMouseRelease() deletes it in an emulated one.
DragItem* DragList::dragObject()
{
    ListItemVector rows;
    for (QTreeWidgetItem* item : selectedItems()) {
        ListItem* row = asRow(item);
        if (row && (row->flags() & Qt::ItemIsDragEnabled))
            rows.append(row);
    }
    if (rows.isEmpty())
        return nullptr;
    return new DragItem(rows, listItemMimeType);
}

// A value that comes back unchanged is neither stored nor signalled. Since the signal is emitted
// here, a listener hears of the edit after setValue() has run.
void DragList::editItemClicked(QTreeWidgetItem* item, int column)
{
    ListItem* row = asRow(item);
    if (!row || !isColumnEditable(column))
        return;
    const QVariant v = row->editValue(column);
    if (v != row->value(column)) {
        row->setValue(column, v);
        emit itemChanged(row, column);
    }
}

// Counts the item itself, plus one for a decorated root: in a decorated tree a top-level row has
// depth 2 and its child 3. Null gives 1 there, or 0 without decoration.
int DragList::_depth(const QTreeWidgetItem* item) const
{
    int depth = 0;
    for (const QTreeWidgetItem* at = item; at; at = at->parent())
        ++depth;
    return depth + (rootIsDecorated() ? 1 : 0);
}

// Without a validator every place is accepted.
bool DragList::_accepts(ListItem* parent, ListItem* after)
{
    return !dragValidator || dragValidator->validate(&dragged, parent, after);
}

// The serials are read while both rows are known to exist; dropEvent() compares them later without
// touching rows that may be gone.
void DragList::_setDropPosition(ListItem* parent, ListItem* after)
{
    dropParent = parent;
    dropAfter = after;
    m_dropParentSerial = parent ? parent->serial() : 0;
    m_dropAfterSerial = after ? after->serial() : 0;
    dropValid = true;
}

void DragList::_clearDropPosition()
{
    dropLine->hide();
    dropParent = nullptr;
    dropAfter = nullptr;
    dropValid = false;
}

// Reads dropParent, so the position must be set first. With an indentation of 20 in a decorated
// tree, a drop into a top-level row starts the line at 2 * 20 = 40.
void DragList::_showDropLine(int top, int right)
{
    int left = 0;
    if (dropParent)
        left = indentation() * _depth(dropParent);
    else if (rootIsDecorated())
        left = indentation();
    dropLine->setGeometry(QRect(QPoint(left, top), QPoint(right, top + 1)));
    dropLine->show();
}

// Finds the gap between rows nearest to the pointer, then the level the drop belongs to, because
// one gap can end several nested groups. Returns false and hides the line when the validator
// accepts none of the candidates.
bool DragList::findDropPosition(const QPoint& pos)
{
    dropValid = false;
    const int headerHeight = header()->isHidden() ? 0 : header()->height();
    QTreeWidgetItem* t = itemAt(pos);
    bool lowerHalf = false;
    if (!t) {
        if (topLevelItemCount() == 0) {
            _setDropPosition(nullptr, nullptr);
            dropLine->setGeometry(QRect(QPoint(rootIsDecorated() ? indentation() : 0, headerHeight - 1),
                                        QPoint(width() - 1, headerHeight)));
            dropLine->show();
            return true;
        }
        // The space below the rows counts as the lower half of the last one.
        t = topLevelItem(topLevelItemCount() - 1);
        // Goes down to the last visible row, through open rows only.
        while (t->isExpanded() && t->childCount() > 0)
            t = t->child(t->childCount() - 1);
        lowerHalf = true;
    }
    const QRect tRect = visualItemRect(t);
    QTreeWidgetItem* r = t;
    // The upper half of a row means the gap above it, which is handled as the gap below the row
    // above. The topmost row has none above, so its gap is tried on its own.
    if (!lowerHalf && pos.y() < tRect.top() + tRect.height() / 2) {
        QTreeWidgetItem* above = itemAbove(t);
        if (!above) {
            ListItem* p = asRow(t->parent());
            ListItem* a = asRow(ListItem::previousSiblingOf(t));
            if (!_accepts(p, a)) {
                _clearDropPosition();
                return false;
            }
            _setDropPosition(p, a);
            _showDropLine(headerHeight + tRect.top() - 1, tRect.right());
            return true;
        }
        r = above;
    }

    ListItem* rowR = asRow(r);
    // A decorated tree starts with the deepest choice, as first child of the row, and climbs from
    // there. A flat list has one choice, just after the row.
    ListItem* p = rootIsDecorated() ? rowR : nullptr;
    ListItem* a = rootIsDecorated() ? nullptr : rowR;
    // Each pass tries one level, and an accepted outer level replaces a deeper one. Take
    // indentation 20 and a childless last child of a top-level row: x from 60 drops into that
    // child, 40 to 59 places the rows after it, and less than 40 places them after its parent.
    for (;;) {
        if (_accepts(p, a))
            _setDropPosition(p, a);
        // With a sibling below, the gap lies between the two, and any outer level would mean a
        // place further down.
        if (a && ListItem::nextSiblingOf(a))
            break;
        if (a && !p)
            break;
        // In an open row with children the gap is directly above its first child, so no outer
        // level fits.
        if (!a && (!p || (p->childCount() > 0 && p->isExpanded())))
            break;
        // The pointer is far enough right for the level just accepted; further left means further
        // out.
        if (dropValid && pos.x() >= indentation() * _depth(p))
            break;
        // The breaks above have dealt with a null `p`, so its parent can be read here.
        a = p;
        p = asRow(p->parent());
    }
    if (!dropValid) {
        _clearDropPosition();
        return false;
    }
    // Row rectangles are relative to the viewport, but the line is a child of the whole list,
    // hence the added header height.
    const QRect rRect = visualItemRect(r);
    _showDropLine(headerHeight + rRect.bottom(), rRect.right());
    return true;
}

void DragList::dragEnterEvent(QDragEnterEvent* event)
{
    dragged.clear();
    m_draggedSerials.clear();
    // Rows are addresses: only a drag started by this list is decoded, and
    // of its rows only those alive in this list now are kept.
    const bool ours = event->source() == this || (emulatedDragSource && event->mimeData() == pDragItem);
    ListItemVector rows;
    if (ours && DragItem::decode(event->mimeData(), rows)) {
        for (ListItem* row : rows) {
            // The serial is looked up by address and tested first, so a row that no longer exists
            // is not read. Duplicates are dropped, and `dragged` and `m_draggedSerials` stay
            // parallel, index by index.
            const quint64 serial = ListItem::serialOf(row);
            if (serial && row->treeWidget() == this && !dragged.contains(row)) {
                dragged.append(row);
                m_draggedSerials.append(serial);
            }
        }
    }
    if (dragged.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    findDropPosition(event->position().toPoint());
}

// Each move recalculates the place, so a drop uses the one from the last move. A place that is
// refused ignores the event.
void DragList::dragMoveEvent(QDragMoveEvent* event)
{
    if (dragged.isEmpty()) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (!findDropPosition(pos)) {
        event->ignore();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // Scrolls one step per move event, within 100 pixels of the bottom edge or 15 of the top.
    if (contentsRect().bottom() - pos.y() < 100)
        bar->setValue(bar->value() + 1);
    else if (pos.y() - contentsRect().top() <= 15)
        bar->setValue(bar->value() - 1);
    event->acceptProposedAction();
}

void DragList::dragLeaveEvent(QDragLeaveEvent*)
{
    _clearDropPosition();
    dragged.clear();
    m_draggedSerials.clear();
}

void DragList::dropEvent(QDropEvent* event)
{
    if (!dropValid) {
        event->ignore();
        return;
    }
    // A rescan or a delete run from a nested event loop may have removed
    // rows since the drag entered: hand over only rows still in this list,
    // and no drop at all when the place itself has gone.
    ListItemVector live;
    QList<quint64> serials;
    for (int i = 0; i < dragged.size(); ++i) {
        if (ListItem::isLive(dragged[i], m_draggedSerials[i]) && dragged[i]->treeWidget() == this) {
            live.append(dragged[i]);
            serials.append(m_draggedSerials[i]);
        }
    }
    dragged = live;
    m_draggedSerials = serials;
    // A null parent or neighbour is a valid place and passes. Otherwise the serial now found at
    // the address must equal the noted one, so a new row at a reused address does not pass.
    const bool placeAlive = (!dropParent || m_dropParentSerial == ListItem::serialOf(dropParent))
        && (!dropAfter || m_dropAfterSerial == ListItem::serialOf(dropAfter));
    if (dragged.isEmpty() || !placeAlive) {
        _clearDropPosition();
        event->ignore();
        return;
    }
    // Receivers get the address of the member list, which the next enter or leave clears, so the
    // rows must be used or copied during the signal.
    emit drop(&dragged, dropParent, dropAfter);
    _clearDropPosition();
    event->acceptProposedAction();
}

bool DragList::_dragStarts(const QPointF& pos) const
{
    // Adds the horizontal and vertical distance: with a limit of 10, a move of 6 right and 5 down
    // counts as 11 and starts a drag.
    return (pos.toPoint() - pressPos).manhattanLength() > QApplication::startDragDistance();
}

void DragList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressPos = event->position().toPoint();
    QTreeWidget::mousePressEvent(event);
    event->accept();
}

void DragList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Remembered for the release that follows the double click, which mouseReleaseEvent() then
    // ignores.
    doubleClicked = true;
    QTreeWidget::mouseDoubleClickEvent(event);
}

// With the left button down the base class does not see the move, so its own drag and selection
// handling stay out of the way.
void DragList::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    if (isOSXVentura()) {
        emulatedMouseMove(event->position(), event->buttons(), event->modifiers());
        return;
    }
    if (!_dragStarts(event->position()))
        return;
    DragItem* data = dragObject();
    if (!data)
        return;
    // The drag takes ownership of the payload, and exec() runs a nested event loop until the drop.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void DragList::mouseReleaseEvent(QMouseEvent* event)
{
    // An emulated drag ends here before the double-click flag is looked at, so its payload is
    // delivered and freed.
    if (event->button() == Qt::LeftButton && pDragItem && emulatedDragSource) {
        emulatedMouseRelease(event->position(), event->buttons(), event->modifiers());
        return;
    }
    const bool wasDoubleClick = doubleClicked;
    doubleClicked = false;
    if (wasDoubleClick) {
        event->ignore();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

// Plays the part of the platform's drag loop. The move that passes the start distance just creates
// the payload, and events are sent from the next move on. If nothing could be dragged the payload
// stays null and the next move tries again.
void DragList::emulatedMouseMove(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (!pDragItem) {
        if (_dragStarts(pos)) {
            pDragItem = dragObject();
            emulatedDragSource = pDragItem != nullptr;
        }
        return;
    }
    if (!emulatedDragSource)
        return;
    // The pointer's tip: the emulated drag looks 18 pixels below the cursor
    // for where it enters and drops.
    const QPoint tip = pos.toPoint() + QPoint(0, 18);
    if (QRect(0, 0, width(), height()).contains(tip)) {
        // The flag makes one enter per visit to the list, and one leave when the pointer goes out
        // again.
        if (!emulatedDragInside) {
            QDragEnterEvent enter(tip, Qt::CopyAction, pDragItem, buttons, modifiers);
            dragEnterEvent(&enter);
            emulatedDragInside = true;
        }
        QDragMoveEvent move(pos.toPoint(), Qt::CopyAction, pDragItem, buttons, modifiers);
        dragMoveEvent(&move);
        return;
    }
    if (emulatedDragInside) {
        QDragLeaveEvent leave;
        dragLeaveEvent(&leave);
        emulatedDragInside = false;
    }
    // Outside the list the active board gets move events in its own coordinates, converted by way
    // of the screen. It is sent no enter event, and without an active board nothing is sent.
    ActiveBoardView* boards = ActiveBoardView::instance();
    if (QWidget* board = boards ? boards->activeWin() : nullptr) {
        const QPoint at = board->mapFromGlobal(viewport()->mapToGlobal(tip));
        QDragMoveEvent move(at, Qt::CopyAction, pDragItem, buttons, modifiers);
        deliver(board, &move);
    }
}

void DragList::emulatedMouseRelease(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (!pDragItem || !emulatedDragSource)
        return;
    const QPoint tip = pos.toPoint() + QPoint(0, 18);
    if (QRect(0, 0, width(), height()).contains(tip)) {
        QDropEvent dropped(tip, Qt::CopyAction, pDragItem, buttons, modifiers);
        dropEvent(&dropped);
    } else {
        ActiveBoardView* boards = ActiveBoardView::instance();
        if (QWidget* board = boards ? boards->activeWin() : nullptr) {
            const QPoint at = board->mapFromGlobal(viewport()->mapToGlobal(tip));
            QDropEvent dropped(at, Qt::CopyAction, pDragItem, buttons, modifiers);
            deliver(board, &dropped);
        }
    }
    // Runs whether or not the drop was accepted, and resets the shared state so that the next drag
    // starts afresh.
    delete pDragItem;
    pDragItem = nullptr;
    emulatedDragSource = false;
    emulatedDragInside = false;
}

// Delete and Backspace remove the selected rows that are deletable; other keys are ignored here
// and pass on to the parent widget. Children go with their parent even if they are not deletable
// themselves.
void DragList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete && event->key() != Qt::Key_Backspace) {
        event->ignore();
        return;
    }
    // Rows are collected first and deleted afterwards, because deleting during the walk would pull
    // rows from under the iterator.
    QList<ListItem*> doomed;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        ListItem* row = asRow(*it);
        if (row && row->isSelected() && row->deletable)
            doomed.append(row);
    }
    // Pre-order puts an ancestor before its rows: a row under one already
    // taken goes with it.
    QList<ListItem*> roots;
    // Keeps just the topmost rows. If a group and a row inside it are both selected, deleting the
    // group also deletes the row, and a second delete would hit freed memory.
    for (ListItem* row : doomed) {
        bool under = false;
        for (ListItem* r : roots) {
            if (row->isChildOf(r)) {
                under = true;
                break;
            }
        }
        if (!under)
            roots.append(row);
    }
    qDeleteAll(roots);
    event->accept();
}

// Draws dotted connecting lines over the normal branches, one indentation column per level.
// Top-level rows get none.
void DragList::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    QTreeWidget::drawBranches(painter, rect, index);
    const QTreeWidgetItem* item = itemFromIndex(index);
    if (!item || !item->parent())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QColor(130, 130, 130), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    const int indent = indentation();
    // The middle of the row's own column: a right edge of 59 and an indentation of 20 give 49.
    int x = rect.right() - indent / 2;
    const int ym = (rect.top() + rect.bottom()) / 2;
    auto isLastChild = [](const QTreeWidgetItem* at) {
        const QTreeWidgetItem* p = at->parent();
        return p->indexOfChild(const_cast<QTreeWidgetItem*>(at)) == p->childCount() - 1;
    };
    painter->drawLine(x, ym, rect.right(), ym);
    painter->drawLine(x, rect.top(), x, ym);
    // The lower half is drawn if a sibling follows; for the last child the line ends at the
    // corner.
    if (!isLastChild(item))
        painter->drawLine(x, ym, x, rect.bottom());
    // One column further left per ancestor, with a full-height line where that ancestor has a
    // later sibling to connect to. The climb ends before the top-level row, which has no line of
    // its own.
    for (const QTreeWidgetItem* a = item->parent(); a && a->parent(); a = a->parent()) {
        x -= indent;
        if (!isLastChild(a))
            painter->drawLine(x, rect.top(), x, rect.bottom());
    }
    painter->restore();
}
