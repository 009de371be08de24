// The workspace tree list.
#include "dxf/dialogs/DXFImportList.h"

#include "dxf/DXFBoard.h"
#include "dxf/DXFContainer.h"
#include "dxf/DXFConcreteModelIterator.h"
#include "dxf/DXFFullModelIterator.h"
#include "dxf/DXFList.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFModelItem.h"
#include "dxf/dialogs/DXFImportListItem.h"

#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalBlocker>

// Mirrors the model's items as tree rows and turns what the user does with the rows into calls on
// the model. The map from item to row is the shared state: created fills it, removed empties it,
// and renames and updates look their rows up in it. initialize has to come before use, since it
// stores the model and connects its signals. A drag carries just a marker, so a drop acts on
// whatever the model has selected at that moment.
DXFImportList::DXFImportList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderLabels({tr("Imported DXF Items")});
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
}

QString DXFImportList::dragMimeType()
{
    return QStringLiteral("text/dxfTextDrag_subtype");
}

void DXFImportList::initialize(DXFModel* model)
{
    _model = model;
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &DXFImportList::importListContextMenuRequested);
    connect(this, &QTreeWidget::itemChanged, this, &DXFImportList::importListItemChanged);
    connect(model, &DXFModel::created, this, &DXFImportList::created);
    connect(model, &DXFModel::removed, this, &DXFImportList::removed);
}

// Gives null for an item without a row. A null item also gives null, since created never stores
// one.
DXFImportListItem* DXFImportList::rowOf(DXFModelItem* item) const
{
    auto it = _rows.find(item);
    return it == _rows.end() ? nullptr : it->second;
}

void DXFImportList::created(DXFModelItem* item)
{
    // A repeated signal for the same item is ignored; otherwise two rows would stand for it and
    // the map could find just the later one.
    if (!item || _rows.count(item))
        return;
    DXFImportListItem* row = nullptr;
    // The parent's row must exist already, so parents have to be announced before their children.
    // An item that comes too early gets no row.
    if (DXFModelItem* parent = item->parentItem()) {
        DXFImportListItem* parentRow = rowOf(parent);
        if (!parentRow) {
            qWarning("DXFImportList::created: Error! Parent not found in list");
            return;
        }
        row = new DXFImportListItem(parentRow, item);
    } else {
        row = new DXFImportListItem(this, item);
        // At the top level a board can be selected; other top-level rows serve as headings and
        // drop targets.
        if (!qobject_cast<DXFBoard*>(item))
            row->setFlags(row->flags() & ~Qt::ItemIsSelectable);
    }
    {
        // Flag changes are item changes; the rename slot must not take them for a rename.
        const QSignalBlocker block(this);
        row->setFlags(row->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    }
    _rows[item] = row;
    connect(item, &DXFModelItem::update, row, &DXFImportListItem::doUpdate);
    connect(item, &DXFModelItem::updateSelection, row, &DXFImportListItem::updateSelection);
    row->doUpdate();
}

// Walks the subtree and erases its map entries without deleting a row. The item pointer serves
// purely as a key here and is not followed.
void DXFImportList::_forget(QTreeWidgetItem* row)
{
    for (int i = 0; i < row->childCount(); ++i)
        _forget(row->child(i));
    if (auto* r = dynamic_cast<DXFImportListItem*>(row))
        _rows.erase(r->item());
}

void DXFImportList::removed(DXFModelItem* item)
{
    DXFImportListItem* row = rowOf(item);
    if (!row)
        return;
    // Deleting a row deletes the rows below it: none of them may stay in the map, where a later
    // update or a child's creation would reach a freed row.
    _forget(row);
    delete row;
}

void DXFImportList::updateAll()
{
    if (!_model)
        return;
    // The walk goes over the model and not the tree, because doUpdate may move a row to another
    // parent while the loop runs.
    DXFFullModelIterator it(new DXFConcreteModelIterator(_model->topLevelItems()));
    for (DXFModelItem* item = it.first(); item; item = it.next())
        if (DXFImportListItem* row = rowOf(item))
            row->doUpdate();
}

void DXFImportList::startItemRename(DXFModelItem* item)
{
    DXFImportListItem* row = rowOf(item);
    if (!row)
        return;
    {
        // Making the row editable is not a rename (which would end the edit at once).
        const QSignalBlocker block(this);
        row->setFlags(row->flags() | Qt::ItemIsEditable);
    }
    scrollToItem(row);
    editItem(row, 0);
}

// Runs for each item change that is not blocked, not just for a finished edit, so it has to tell a
// rename from the rest by comparing texts.
void DXFImportList::importListItemChanged(QTreeWidgetItem* treeRow, int)
{
    auto* row = dynamic_cast<DXFImportListItem*>(treeRow);
    if (!row || !row->item())
        return;
    // When doUpdate copies a new model name into the row, both texts already agree and setName is
    // not called again.
    if (row->text(0) != row->item()->name())
        row->item()->setName(row->text(0));
    // Editing ends with the rename. Clearing the flag is itself an item change, so without the
    // blocker this slot would call itself.
    const QSignalBlocker block(this);
    row->setFlags(row->flags() & ~Qt::ItemIsEditable);
}

void DXFImportList::importListContextMenuRequested(const QPoint&)
{
    emit createContextMenu(QCursor::pos());
}

void DXFImportList::keyPressEvent(QKeyEvent* event)
{
    const bool command = event->modifiers() & Qt::ControlModifier;
    if (_model) {
        if (command && event->key() == Qt::Key_Z)
            _model->undo();
        else if (command && event->key() == Qt::Key_Y)
            _model->redo();
        else if (event->key() == Qt::Key_Delete && _model->canDeleteSelectedItems())
            _model->deleteSelectedItems();
    }
    event->accept();
}

void DXFImportList::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasFormat(dragMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DXFImportList::dragMoveEvent(QDragMoveEvent* event)
{
    // Any row takes the list's own drags; the drop decides what happens.
    if (event->mimeData() && event->mimeData()->hasFormat(dragMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

QObject* DXFImportList::dropSource(const QDropEvent* event) const
{
    return event->source();
}

void DXFImportList::dropEvent(QDropEvent* event)
{
    const QPoint p = event->position().toPoint();
    auto* r = dynamic_cast<DXFImportListItem*>(itemAt(p));
    // The format alone could come from another list of this class; comparing the source limits
    // drops to drags begun in this very list.
    const bool ours = event->mimeData() && event->mimeData()->hasFormat(dragMimeType()) && dropSource(event) == this;
    if (!r || !ours || !_model) {
        event->ignore();
        return;
    }
    DXFModelItem* t = r->item();
    // A selected row is part of what is being moved, so it cannot be the target as well. Boards
    // are exempt.
    if (r->isSelected() && !qobject_cast<DXFBoard*>(t)) {
        event->ignore();
        return;
    }
    // The two special lists are recognised by identity before the general container test, so a
    // drop on them deletes or unassigns rather than reparents.
    if (t == static_cast<DXFModelItem*>(_model->deletedList())) {
        _model->deleteSelectedItems();
    } else if (t == static_cast<DXFModelItem*>(_model->unassignedList())) {
        _model->unassignSelectedItems();
    } else if (qobject_cast<DXFContainer*>(t)) {
        _model->reparentSelectedItems(t, false);
    } else {
        // A drop on a row that is no container goes to the row's parent, making the moved items
        // its siblings. It is refused if there is no parent row or if that parent is selected too.
        auto* p = dynamic_cast<DXFImportListItem*>(r->QTreeWidgetItem::parent());
        if (!p || p->isSelected()) {
            event->ignore();
            return;
        }
        _model->reparentSelectedItems(p->item(), false);
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void DXFImportList::startDrag(Qt::DropActions)
{
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // The payload is a marker: dropEvent checks the format and never reads these bytes.
    data->setData(dragMimeType(), QByteArrayLiteral("dxfTextDrag"));
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}
