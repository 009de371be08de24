/*
 * Lets a piece be dragged onto another in the tree and hands the drop to the listener; the drag
 * handlers do not call the base class, so the widget moves nothing itself. The drag data carries a
 * random token instead of a pointer: makeDragData keeps it in m_dragToken, and dropEvent acts only
 * on a match. During a drag the selection marks the target under the pointer, while the current
 * item still names the dragged piece.
 */
#include "slicer/StlDragListView.h"

#include "slicer/StlDragPayload.h"
#include "slicer/StlSliceItem.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QRandomGenerator>

const char* const StlDragListView::StlDrag::_stlMime = "application/vnd.tykworks.stl";

namespace {

QString stlMime()
{
    return QString::fromLatin1(StlDragListView::StlDrag::_stlMime);
}

void setSelectedIf(QTreeWidgetItem* item, bool on)
{
    if (item)
        item->setSelected(on);
}

} // namespace

StlDragListView::StlDragListView(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QTreeWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setWindowFlags(windowFlags() | flags);
    setAutoScroll(true);
    setColumnCount(1);
    setHeaderLabels({tr("Slices")});
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(true);
    setDragDropMode(QAbstractItemView::DragDrop);
}

StlDragListView::~StlDragListView() = default;

// The loop rules out 0, which in m_dragToken means that no drag is running.
QMimeData* StlDragListView::makeDragData(QTreeWidgetItem* item)
{
    hoverItem = dragItem = item;
    quint64 token = 0;
    while (token == 0)
        token = QRandomGenerator::global()->generate64();
    m_dragToken = token;
    auto* mime = new QMimeData;
    mime->setData(stlMime(), StlDragPayload::encode(token));
    return mime;
}

void StlDragListView::startDrag(Qt::DropActions actions)
{
    auto* item = dynamic_cast<StlSliceItem*>(currentItem());
    if (!item || !(item->flags() & Qt::ItemIsDragEnabled))
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(makeDragData(item));
    drag->exec(actions);
    // The drop (if any) ran inside exec: the token names no drag any more.
    m_dragToken = 0;
}

// Takes the dragged piece from currentItem, as startDrag does, so a drag that left the view and
// returns finds it again after dragLeaveEvent has cleared it.
void StlDragListView::dragEnterEvent(QDragEnterEvent* event)
{
    dragItem = currentItem();
    setSelectedIf(dragItem, false);
    hoverItem = itemAt(event->position().toPoint());
    event->accept();
}

// The highlight changes only when the pointer reaches another item, and an item that takes no
// drops gets none.
void StlDragListView::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidgetItem* p = itemAt(event->position().toPoint());
    if (hoverItem && hoverItem != p)
        hoverItem->setSelected(false);
    if (p && p != hoverItem && (p->flags() & Qt::ItemIsDropEnabled))
        p->setSelected(true);
    hoverItem = p;
    event->accept();
}

void StlDragListView::dragLeaveEvent(QDragLeaveEvent*)
{
    setSelectedIf(hoverItem, false);
    setSelectedIf(dragItem, true);
    hoverItem = dragItem = nullptr;
}

// acceptDrop comes last in the chain, so it is called only with a matching token and a target that
// takes drops. A drop outside the pieces or in another format just gives the dragged item its
// selection back.
void StlDragListView::dropEvent(QDropEvent* event)
{
    auto* p = dynamic_cast<StlSliceItem*>(itemAt(event->position().toPoint()));
    const QMimeData* mime = event->mimeData();
    if (p && listener && mime && mime->hasFormat(stlMime())) {
        quint64 token = 0;
        auto* dragged = dynamic_cast<StlSliceItem*>(dragItem);
        // Only the drag this view is running resolves to an item of its own.
        if (StlDragPayload::decode(mime->data(stlMime()), &token) && m_dragToken != 0 &&
            token == m_dragToken && dragged && (p->flags() & Qt::ItemIsDropEnabled) &&
            listener->acceptDrop(p, dragged))
            event->accept();
        hoverItem = dragItem = nullptr;
        return;
    }
    setSelectedIf(dragItem, true);
    hoverItem = dragItem = nullptr;
}
