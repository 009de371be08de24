// The carving list: keeping the rows in step with the face tree, carrying the
// list's selection to the board, and applying the edits made in its cells,
// its context menu and its drags to the nodes, each as one undo step.
#include "editor/CarvList.h"
#include "editor/CarvListItem.h"
#include "editor/EditorHost.h"
#include "editor/MergeClipIconDelegate.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "core/Undo.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/LibraryHost.h"
#include "library/dialogs/LibraryPrompts.h"
#include "patterns/Pattern.h"
#include "views/BoardWin.h"
#include "views/ViewHost.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

// The order is that of the slots returned by mergeSlot and clipSlot, and the strings are also the
// resource names from which the constructor loads the icons. Reordering one without the other
// would show the wrong icons.
const char* const mergeNames[4] = {"Merge None", "Merge Additive", "Merge Subtractive", "Merge Additive (Abs)"};
const char* const clipNames[3] = {"Clip None", "Clip Inclusive", "Clip Exclusive"};

// Packs merge types that are not consecutive into indexes 0 to 3, so they can address mergeIcons.
// A type it does not know gets slot 0, the icon for no merging.
int mergeSlot(int type)
{
    switch (type) {
    case CarvingNode::MergeAdditive: return 1;
    case CarvingNode::MergeSubtractive: return 2;
    case CarvingNode::MergeAdditiveAbs: return 3;
    default: return 0;
    }
}

int clipSlot(int type)
{
    return type == 0 ? 0 : type == 1 ? 1 : 2;
}

Carving* asCarving(CarvingNode* node)
{
    return node && node->type == CarvingNode::CarvingNodeType ? static_cast<Carving*>(node) : nullptr;
}

CarvingGroup* asGroup(CarvingNode* node)
{
    return node && node->type == CarvingNode::GroupNodeType ? static_cast<CarvingGroup*>(node) : nullptr;
}

// A pattern without a body counts as raster, so hasMergeType must test the body itself where a
// decorated carving needs one.
bool patternIsRaster(const Carving* c)
{
    return !c->pattern.body || c->pattern.body->renderMode == Pattern::Raster;
}

QIcon resourceIcon(const char* name)
{
    return QIcon(QStringLiteral(":/") + QLatin1String(name));
}

// Read before and after a selection change: queueUpdate compares the two values to see whether the
// board's selection really changed.
int boardSelectState(Board* board)
{
    return board ? board->selectState : 0;
}

} // namespace

// Both the drag list and itemDrop ask this. No parent means the top level, which takes any row;
// otherwise the parent must be a group whose children have rows in the list.
bool CarvList::MyDragValidator::validate(const ListItemVector* items, ListItem* parent, ListItem* after)
{
    Q_UNUSED(after);
    if (!parent)
        return true;
    auto* row = dynamic_cast<CarvListItem*>(parent);
    if (!row || !asGroup(row->node) || keepsChildrenOut(row->node))
        return false;
    // A row cannot go into itself or below itself.
    if (items)
        for (ListItem* dragged : *items)
            if (dragged && (dragged == parent || parent->isChildOf(dragged)))
                return false;
    return true;
}

CarvList::CarvList(QWidget* parent) : DragList(parent, "CarvList")
{
    // The headings fix the column numbers used throughout: 0 is the name, 1 the merge type, 2 the
    // clip type, 3 the lock and 4 the hidden state. Loops from 1 to 4 address the icon columns.
    setup(QAbstractItemView::ExtendedSelection, false, QHeaderView::Interactive, "Carvings", "M", "C", "L", "H",
          static_cast<const char*>(nullptr));
    for (int c = 1; c <= 4; ++c)
        headerItem()->setTextAlignment(c, Qt::AlignHCenter);
    resize(200, height());
    setIconSize(QSize(48, 24));
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(8);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c <= 4; ++c)
        header()->setSectionResizeMode(c, QHeaderView::Fixed);
    setRootIsDecorated(true);
    allowDrop(true);
    validator = new MyDragValidator(this);
    dragValidator = validator;
    for (int c = 1; c <= 4; ++c)
        setColumnEditable(c, true);
    setContextMenuPolicy(Qt::CustomContextMenu);

    for (int i = 0; i < 4; ++i)
        mergeIcons[i] = resourceIcon(mergeNames[i]);
    for (int i = 0; i < 3; ++i)
        clipIcons[i] = resourceIcon(clipNames[i]);
    lockedIcon = resourceIcon("Locked");
    unlockedIcon = resourceIcon("Unlocked");
    // The resource names cross over here: the icon for hidden is called Unhide and the one for
    // shown is called Hide.
    hiddenIcon = resourceIcon("Unhide");
    shownIcon = resourceIcon("Hide");
    mergeMenu = new QMenu(this);
    clipMenu = new QMenu(this);
    auto* delegate = new MergeClipIconDelegate(this);
    for (int c = 1; c <= 4; ++c)
        setItemDelegateForColumn(c, delegate);
    // Called with empty lists for its side effect: it sets the icon columns' widths from the icons
    // just loaded. The two menus must exist by now, since it clears them.
    setTypeActions({}, {});

    // Connected last, so the setup above does not reach these slots. Two signals named itemChanged
    // are in use: the tree widget's own leads to renaming, and the drag list's, picked by
    // qOverload, leads to the merge, clip, lock and hide edits.
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CarvList::itemsSelected);
    connect(this, &QWidget::customContextMenuRequested, this, &CarvList::contextMenu);
    connect(this, &QTreeWidget::itemChanged, this, &CarvList::itemRenamed);
    connect(this, &DragList::drop, this, &CarvList::itemDrop);
    connect(this, &QTreeWidget::itemExpanded, this, &CarvList::expandOrCollapse);
    connect(this, &QTreeWidget::itemCollapsed, this, &CarvList::expandOrCollapse);
    connect(this, qOverload<ListItem*, int>(&DragList::itemChanged), this, &CarvList::valueChanged);
    connect(this, &QTreeWidget::itemActivated, this, &CarvList::itemDoubleClicked);
}

CarvList::~CarvList()
{
    // The rows go in the base list's destructor, after this part is gone;
    // the selection signals their removal raises must not reach it (they
    // would deselect the board's carvings through a destroyed list).
    disconnect(this, nullptr, this, nullptr);
    dragValidator = nullptr;
    // The rows outlive this part: they must not reach its row index.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if (auto* row = dynamic_cast<CarvListItem*>(*it))
            row->owner = nullptr;
    rowOf.clear();
}

// Each action carries its type number as its data. The icons set here replace the ones loaded by
// the constructor; an action without an icon leaves the present one in place.
void CarvList::setTypeActions(const QList<QAction*>& merge, const QList<QAction*>& clip)
{
    mergeActions = merge;
    clipActions = clip;
    mergeMenu->clear();
    clipMenu->clear();
    for (QAction* a : merge) {
        mergeMenu->addAction(a);
        const int type = a->data().toInt();
        // The type is checked first because mergeSlot sends unknown numbers to slot 0, where such
        // an action's icon would replace the one for no merging.
        if (!a->icon().isNull() && (type == 1 || type == 4 || type == 5 || type == 13))
            mergeIcons[mergeSlot(type)] = a->icon();
    }
    for (QAction* a : clip) {
        clipMenu->addAction(a);
        const int type = a->data().toInt();
        // clipSlot sends any number other than 0 and 1 to slot 2, so the range has to be checked
        // before it is used.
        if (!a->icon().isNull() && type >= 0 && type <= 2)
            clipIcons[clipSlot(type)] = a->icon();
    }
    // Entry 0 belongs to column 1 and entry 3 to column 4. Each column is as wide as its widest
    // icon, at least 8, plus 3: an icon 22 wide gives 25, and a column without icons gets 11.
    int width[4] = {0, 0, 0, 0};
    auto widest = [](const QIcon& icon, int& w) {
        if (!icon.isNull())
            w = std::max(w, icon.actualSize(QSize(22, 22)).width());
    };
    for (const QIcon& i : mergeIcons)
        widest(i, width[0]);
    for (const QIcon& i : clipIcons)
        widest(i, width[1]);
    widest(lockedIcon, width[2]);
    widest(unlockedIcon, width[2]);
    widest(hiddenIcon, width[3]);
    widest(shownIcon, width[3]);
    for (int c = 1; c <= 4; ++c)
        setColumnWidth(c, std::max(width[c - 1], 8) + 3);
}

QIcon CarvList::mergeIcon(int type) const
{
    return mergeIcons[mergeSlot(type)];
}

QIcon CarvList::clipIcon(int type) const
{
    return clipIcons[clipSlot(type)];
}

// Decides whether the merge cell has a value at all; refresh writes -1 and an empty icon when it
// has none. A pattern carving that is not raster qualifies only through its region or trajectory.
bool CarvList::hasMergeType(CarvingNode* node)
{
    if (asGroup(node))
        return true;
    Carving* c = asCarving(node);
    if (!c)
        return false;
    if (c->carvingType() == Carving::PatternCarving && patternIsRaster(c))
        return true;
    return c->region || (c->decorated && c->pattern.body && patternIsRaster(c)) || c->trajectory;
}

// Narrower than hasMergeType: a carving that qualifies there only by being decorated or by its
// trajectory has no clip type.
bool CarvList::hasClipType(CarvingNode* node)
{
    if (asGroup(node))
        return true;
    Carving* c = asCarving(node);
    return c && ((c->carvingType() == Carving::PatternCarving && patternIsRaster(c)) || c->region);
}

// Counterbore and countersink groups appear as a single row. popList, nodeInserted and the drag
// validator all ask this, and must agree, or a child would get a row or a drop target that the
// others do not expect.
bool CarvList::keepsChildrenOut(CarvingNode* node)
{
    CarvingGroup* g = asGroup(node);
    return g && g->operationGroup &&
           (g->operationKind == CarvingGroup::Counterbore || g->operationKind == CarvingGroup::Countersink);
}

QImage CarvList::greyed(const QImage& icon)
{
    // The conversion gives each pixel the 32-bit layout that the cast of the scan line to QRgb
    // relies on.
    QImage out = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            // The weights add up to 32, so white stays at 255, while pure red becomes 11 * 255 /
            // 32 = 87.
            const int grey = (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32;
            line[x] = qRgba(grey, grey, grey, 128);
        }
    }
    return out;
}

// Null is returned for an empty menu as well as for one closed without a choice, so callers must
// be ready for it.
QAction* CarvList::chooseFromMenu(QMenu* m, QAction* active)
{
    if (m->isEmpty())
        return nullptr;
    return m->exec(QCursor::pos(), active);
}

// ---- Views, boards and faces ----

BoardWin* CarvList::boardWin() const
{
    return view;
}

Board* CarvList::listedBoard() const
{
    return board;
}

void CarvList::setBoardWin(BoardWin* w)
{
    qDebug("CarvList: setBoardWin(%s) (was %s, board %s face %d, %d items)", w ? "a window" : "none",
           view ? "a window" : "none", board ? "set" : "none", face, topLevelItemCount());
    // The board selected in the window comes before the window's own, and its face counts only
    // within 0 to 5. In the other cases face 0 is used.
    auto selectionOf = [](BoardWin* v, Board** b, int* f) {
        *b = v->selBoard ? v->selBoard : v->board();
        *f = v->selBoard && v->selFaceIndex >= 0 && v->selFaceIndex <= 5 ? v->selFaceIndex : 0;
    };
    // For the window already shown, only a different board matters. If the board is the same, the
    // listed face stays as it is, even when the window's selected face differs.
    if (w && w == view) {
        Board* b = nullptr;
        int f = 0;
        selectionOf(w, &b, &f);
        if (!b || b == board)
            return;
        setFace(b, f);
        return;
    }
    // A null window empties the list only once the board is gone. The view is cleared before
    // repopulate, which would otherwise take a board from it again.
    if (!w) {
        if (board) {
            qDebug("CarvList:   ignoring a null window -- the board is still live");
            return;
        }
        if (view) {
            disconnect(view.data(), nullptr, this, nullptr);
            view = nullptr;
        }
        if (face != -1) {
            face = -1;
            repopulate();
        }
        return;
    }
    // The old window is disconnected before the new one is stored. Its destroyed signal would
    // otherwise reach winDestroyed later and clear the pointer to the new window.
    if (view)
        disconnect(view.data(), nullptr, this, nullptr);
    view = w;
    connect(w, &QObject::destroyed, this, &CarvList::winDestroyed);
    connect(w, &BoardWin::faceSelected, this, &CarvList::faceSelected);
    Board* b = nullptr;
    int f = 0;
    selectionOf(w, &b, &f);
    if (b)
        setFace(b, f);
}

// With unique set, the board may already be connected, as when repopulate takes the window's
// board. Qt cannot recognise a repeated lambda as the same connection, so the destroyed signal is
// disconnected by hand first; the other four rely on the connection type.
void CarvList::connectBoard(Board* b, bool unique)
{
    const Qt::ConnectionType type = unique ? Qt::UniqueConnection : Qt::AutoConnection;
    // The board is named by the pointer taken while it is whole: by the time
    // it says it is destroyed, it is only a QObject.
    if (unique)
        disconnect(b, &QObject::destroyed, this, nullptr);
    connect(b, &QObject::destroyed, this, [this, b] {
        dyingBoard = b;
        boardDestroyed();
    });
    connect(b, &Board::selectionChanged, this, qOverload<>(&CarvList::refresh), type);
    connect(b, &Board::infoChanged, this, qOverload<CarvingNode*>(&CarvList::refresh), type);
    connect(b, &Board::nodeInserted, this, &CarvList::nodeInserted, type);
    connect(b, &Board::nodeRemoved, this, &CarvList::nodeRemoved, type);
}

void CarvList::setFace(Board* b, int f)
{
    const bool boardChanged = b != board;
    if (boardChanged) {
        // Without this, the board being left would go on adding and refreshing rows for a list
        // that shows another one.
        if (board)
            disconnect(board.data(), nullptr, this, nullptr);
        board = b;
        if (b)
            connectBoard(b, false);
    }
    // The same board and face cause no rebuild, so the rows stay as they are when a face is
    // selected again.
    if (boardChanged || f != face) {
        face = f;
        repopulate();
    }
}

void CarvList::faceSelected(Board* b, int f)
{
    if (b && f >= 0 && f <= 5)
        setFace(b, f);
}

void CarvList::winDestroyed()
{
    view = nullptr;
}

void CarvList::boardDestroyed()
{
    // The guard is already empty; dyingBoard names the board going.
    qDebug("CarvList: boardDestroyed (board %s face %d, win %s, %d items)", dyingBoard ? "set" : "none", face,
           view ? "a window" : "none", topLevelItemCount());
    board = nullptr;
    face = -1;
    {
        // The rows point at nodes that are gone.
        QSignalBlocker block(this);
        // The remembered context row is about to be deleted by clear, so the pointer goes first.
        contextItem = nullptr;
        clear();
    }
    // The window may still name the board that is going away, so its board is taken only if it is
    // a different one. Otherwise repopulate leaves the list empty.
    Board* own = view ? view->board() : nullptr;
    if (own && own != dyingBoard) {
        const int f = view->selFaceIndex >= 0 && view->selFaceIndex <= 5 ? view->selFaceIndex : 0;
        qDebug("CarvList:   falling back to the window's board, face %d", f);
        setFace(own, f);
    } else {
        repopulate();
    }
    // Kept until here because repopulate makes the same comparison. If it stayed set, a later
    // board at the same address would be rejected.
    dyingBoard = nullptr;
}

// ---- Rows ----

void CarvList::repopulate()
{
    // Falls back to the window's board when there is none here or the face is beyond 5. In the
    // second case the board may be connected already, hence the unique connection.
    if ((!board || face > 5) && view && view->board() && view->board() != dyingBoard) {
        Board* own = view->board();
        const int f = view->selFaceIndex >= 0 && view->selFaceIndex <= 5 ? view->selFaceIndex : 0;
        qDebug("CarvList: repopulate with no board -- taking the window's, face %d", f);
        board = own;
        connectBoard(own, true);
        face = f;
    }
    {
        // Clearing and filling the tree would raise selection and expansion signals that write
        // back to the nodes. The earlier blocking state is restored afterwards instead of being
        // forced off, so that calls can be nested.
        const bool was = blockSignals(true);
        contextItem = nullptr;
        clear();
        QList<QTreeWidgetItem*> chosen;
        // While this is set, refresh collects the selected rows here instead of selecting them one
        // by one.
        selecting = &chosen;
        if (board && face >= 0 && face <= 5)
            popList(board->rootList(face), nullptr);
        selecting = nullptr;
        // The selected rows in runs of neighbours under one parent, selected
        // in one call.
        QItemSelection selection;
        QModelIndex first, last;
        // Selected rows 2, 3, 4 and 7 under one parent become the ranges 2 to 4 and 7 to 7. A run
        // also ends when a row of another parent comes between, such as a selected child listed
        // right after its group.
        for (QTreeWidgetItem* row : std::as_const(chosen)) {
            const QModelIndex at = indexFromItem(row);
            if (last.isValid() && at.parent() == last.parent() && at.row() == last.row() + 1) {
                last = at;
                continue;
            }
            if (first.isValid())
                selection.select(first, last);
            first = last = at;
        }
        if (first.isValid())
            selection.select(first, last);
        if (!selection.isEmpty())
            selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        blockSignals(was);
    }
    qDebug("CarvList: repopulated board, face %d -> %d top-level items", face,
           topLevelItemCount());
}

void CarvList::popList(const QList<CarvingNode*>& nodes, CarvListItem* parent)
{
    // Each row goes after the one before it: rows put in first place would move
    // every row already made (and the selection's indexes) once per row.
    QTreeWidgetItem* previous = nullptr;
    for (CarvingNode* node : nodes) {
        auto* row = parent ? new CarvListItem(parent, previous) : new CarvListItem(this, previous);
        previous = row;
        row->init(this, node);
        // The group's own expanded flag is applied to the new row, which is how a rebuilt list
        // keeps its open and closed groups; expandOrCollapse keeps the flag up to date.
        if (CarvingGroup* g = asGroup(node); g && !keepsChildrenOut(g)) {
            popList(g->children, row);
            row->setExpanded(g->expanded);
        }
    }
}

// Looks the node up in the index rather than walking the tree. The entry is used only if the row
// still stands for this node and still belongs to this list; otherwise the node counts as having
// no row.
CarvListItem* CarvList::findItem(CarvingNode* node) const
{
    if (!node)
        return nullptr;
    CarvListItem* row = rowOf.value(node);
    return row && row->node == node && row->treeWidget() == this ? row : nullptr;
}

void CarvList::noteRow(CarvListItem* row)
{
    if (row && row->node)
        rowOf.insert(row->node, row);
}

void CarvList::forgetRow(CarvListItem* row)
{
    // The entry is erased only if it still names this row. When a node has been given a newer row,
    // the old row's removal must not take the new entry with it.
    const auto known = rowOf.find(row->node);
    if (known != rowOf.end() && known.value() == row)
        rowOf.erase(known);
}

// Walks the subtree depth first and does not use the index. An item that is not a carving row ends
// the search in its branch.
CarvListItem* CarvList::findItem(QTreeWidgetItem* subtree, CarvingNode* node) const
{
    auto* row = dynamic_cast<CarvListItem*>(subtree);
    if (!row)
        return nullptr;
    if (row->node == node)
        return row;
    for (int i = 0; i < subtree->childCount(); ++i)
        if (CarvListItem* found = findItem(subtree->child(i), node))
            return found;
    return nullptr;
}

void CarvList::refresh(CarvListItem* row)
{
    // The flag does two jobs: it stops a refresh from starting inside another, and it makes
    // itemsSelected and itemRenamed ignore changes that come from the nodes and not from the user.
    if (refreshing || !row || !row->node)
        return;
    refreshing = true;
    const bool was = blockSignals(true);
    CarvingNode* node = row->node;
    Carving* c = asCarving(node);
    row->setValue(CarvListItem::NameColumn, node->name);
    row->sync(CarvListItem::NameColumn);
    QImage icon = node->icon();
    if (c && c->hidden && !icon.isNull())
        icon = greyed(icon);
    row->setIcon(CarvListItem::NameColumn, icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon)));

    const bool merge = hasMergeType(node);
    // The value -1 marks a cell that does not apply to this node, as it does in the clip column
    // below.
    row->setValue(CarvListItem::MergeColumn, merge ? node->mergeType : -1);
    row->setIcon(CarvListItem::MergeColumn, merge ? mergeIcon(node->mergeType) : QIcon());
    const bool clip = hasClipType(node);
    row->setValue(CarvListItem::ClipColumn, clip ? int(node->clipType) : -1);
    row->setIcon(CarvListItem::ClipColumn, clip ? clipIcon(node->clipType) : QIcon());
    row->setValue(CarvListItem::LockColumn, node->locked ? 1 : 0);
    row->setIcon(CarvListItem::LockColumn, lockIcon(node->locked));
    row->setValue(CarvListItem::HideColumn, node->hidden ? 1 : 0);
    row->setIcon(CarvListItem::HideColumn, hideIcon(node->hidden));
    for (int col = 1; col <= 4; ++col)
        row->sync(col);

    // Only a change is passed on: each selection call costs as much as the
    // rows already selected.
    if (selecting) {
        if (node->selected)
            selecting->append(row);
    } else if (row->isSelected() != node->selected) {
        row->setSelected(node->selected);
    }
    // Noted on the row so that nodeRemoved can tell a union's row without asking the node for its
    // type.
    row->isUnion = c && c->carvingType() == Carving::Union;
    // Hiding a row is not the same as hiding a carving: a carving the user has hidden keeps its
    // row, with a grey icon, while one covered by a union loses its row from view.
    if (c)
        row->setHidden(c->shadowedByUnion());
    blockSignals(was);
    refreshing = false;
}

void CarvList::refreshAll(QTreeWidgetItem* subtree)
{
    if (auto* row = dynamic_cast<CarvListItem*>(subtree))
        refresh(row);
    for (int i = 0; i < subtree->childCount(); ++i)
        refreshAll(subtree->child(i));
}

void CarvList::refresh()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        refreshAll(topLevelItem(i));
}

void CarvList::refresh(CarvingNode* node)
{
    refresh(findItem(node));
}

void CarvList::nodeInserted(CarvingNode* node)
{
    // The board reports insertions on any of its faces, but only those on the listed face of the
    // listed board get a row.
    if (!node || node->face() != face || static_cast<Board*>(node->board()) != board)
        return;
    if (node->parent && keepsChildrenOut(node->parent))
        return;
    // A node can already have its row, for instance when it came in with its group's children, and
    // a second row would be a duplicate.
    if (findItem(node))
        return;
    {
        const bool was = blockSignals(true);
        CarvListItem* parentRow = node->parent ? findItem(node->parent) : nullptr;
        CarvingNode* previous = node->prevSibling();
        CarvListItem* afterRow = nullptr;
        if (previous)
            afterRow = findItem(previous);
        // A row can be placed only after one under the same parent. If the previous sibling's row
        // sits elsewhere, it is dropped as the reference point.
        if (afterRow && afterRow->parent() != parentRow)
            afterRow = nullptr;
        auto* row = parentRow ? new CarvListItem(parentRow, afterRow) : new CarvListItem(this, afterRow);
        row->init(this, node);
        // A group arrives with its contents, so the rows for its children are made here too.
        if (CarvingGroup* g = asGroup(node); g && !keepsChildrenOut(g)) {
            popList(g->children, row);
            row->setExpanded(g->expanded);
        }
        blockSignals(was);
    }
    // A new union changes which other rows are covered, so the whole list is refreshed, but only
    // when control is back in the event loop and the insertion has finished. Another carving
    // affects just its own row.
    Carving* c = asCarving(node);
    if (c && c->carvingType() == Carving::Union)
        QTimer::singleShot(0, this, qOverload<>(&CarvList::refresh));
    else if (c)
        if (CarvListItem* row = findItem(node))
            row->setHidden(c->shadowedByUnion());
}

void CarvList::nodeRemoved(CarvingNode* node)
{
    CarvListItem* row = findItem(node);
    if (!row)
        return;
    const bool was = blockSignals(true);
    // Rows a union covered are shown again; the union's own row knows it was one.
    if (row->isUnion) {
        // A carving may still name the departing union as its own at this point, so that case is
        // tested as well as being covered no longer. Rows covered by a different union stay
        // hidden.
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            if (auto* other = dynamic_cast<CarvListItem*>(*it); other && other != row && other->isHidden())
                if (Carving* c = asCarving(other->node))
                    if (c->getDerivedUnion() == node || !c->shadowedByUnion())
                        other->setHidden(false);
    }
    // Deleting a row deletes the rows below it too, so the remembered row is forgotten when it
    // lies anywhere in that subtree.
    if (contextItem && (contextItem == row || contextItem->isChildOf(row)))
        contextItem = nullptr;
    delete row;
    blockSignals(was);
}

// ---- From the list to the board ----

void CarvList::queueUpdate(int selectStateBefore)
{
    // Several selection changes in a row lead to a single doUpdate, run from the event loop.
    // Nothing is queued without a window or when the select state equals the one the caller read
    // beforehand.
    if (!updatePending && view && boardSelectState(board) != selectStateBefore) {
        updatePending = true;
        QTimer::singleShot(0, this, &CarvList::doUpdate);
    }
}

void CarvList::itemsSelected()
{
    if (!board || refreshing)
        return;
    // Selecting a node can make the board announce the change, which leads back to refresh. With
    // the flag set those calls return at once, so rows not yet handled keep the state the user
    // gave them.
    refreshing = true;
    const int before = boardSelectState(board);
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if (auto* row = dynamic_cast<CarvListItem*>(*it); row && row->node && row->node->selected != row->isSelected())
            row->node->setSelected(row->isSelected(), true);
    refreshing = false;
    queueUpdate(before);
}

void CarvList::doUpdate()
{
    // Cleared before the early return. If it stayed set, queueUpdate would never queue another
    // update.
    updatePending = false;
    ++deferredUpdates;
    // The window can go away between the queueing and this call.
    if (!view)
        return;
    view->update(true);
    if (board && view->inMainWindow())
        if (ViewHost* h = ViewHost::instance()) {
            // The carving information is shown only when at least one listed node is selected; the
            // loop stops at the first one.
            bool any = false;
            for (QTreeWidgetItemIterator it(this); *it && !any; ++it)
                if (auto* row = dynamic_cast<CarvListItem*>(*it); row && row->node && row->node->selected)
                    any = true;
            if (any)
                h->showCarvingInfo(board);
        }
}

void CarvList::itemDoubleClicked(QTreeWidgetItem* item, int column)
{
    auto* row = dynamic_cast<CarvListItem*>(item);
    // Columns 1 to 4 are the icon cells, where activating a row must not open the carving for
    // editing.
    if (row && row->node && (column == 0 || column > 4))
        emit editOperation(row->node);
}

void CarvList::itemRenamed(QTreeWidgetItem* item, int column)
{
    auto* row = dynamic_cast<CarvListItem*>(item);
    if (refreshing || !row || !row->node || column != CarvListItem::NameColumn)
        return;
    const QString text = row->text(CarvListItem::NameColumn);
    // An empty or unchanged text does not reach the node, so it causes no renaming.
    if (text.isEmpty() || text == row->node->name)
        return;
    row->node->setName(text);
    row->setValue(CarvListItem::NameColumn, text);
}

void CarvList::valueChanged(ListItem* item, int column)
{
    auto* row = dynamic_cast<CarvListItem*>(item);
    if (!row || !row->node || !board)
        return;
    CarvingNode* node = row->node;
    // For the lock and hide columns 1 means on and anything else off; for the other two columns it
    // is the type number itself.
    const int value = row->value(column).toInt();
    Undo* history = board->undoHistory();
    auto step = [history](const QString& name) {
        if (history)
            history->checkPoint(name);
    };
    // Only the merge and clip setters can report a refusal. The undo step is opened before the
    // change in each case, and an unknown column returns without opening one.
    bool applied = true;
    switch (column) {
    case CarvListItem::MergeColumn:
        step(QStringLiteral("Set Merge Type"));
        applied = node->setMergeType(value);
        break;
    case CarvListItem::ClipColumn:
        step(QStringLiteral("Set Clip Type"));
        applied = node->setClipType(CarvingNode::ClipType(value));
        break;
    case CarvListItem::LockColumn:
        step(value == 1 ? QStringLiteral("Lock") : QStringLiteral("Unlock"));
        node->lock(value == 1, true);
        break;
    case CarvListItem::HideColumn:
        step(value == 1 ? QStringLiteral("Hide") : QStringLiteral("Show"));
        node->hide(value == 1, true);
        break;
    default: return;
    }
    // A refused change puts the node's own value back into the cell.
    refresh(row);
    if (!applied)
        return;
    if (view) {
        board->renderInBackground(true);
        view->update(true);
    }
}

void CarvList::itemDrop(const ListItemVector* rows, ListItem* parent, ListItem* after)
{
    if (!rows || rows->isEmpty() || !board || !validator->validate(rows, parent, after))
        return;
    auto* parentRow = dynamic_cast<CarvListItem*>(parent);
    CarvingGroup* group = parentRow ? asGroup(parentRow->node) : nullptr;
    if (parentRow && !group)
        return;
    auto* afterRow = dynamic_cast<CarvListItem*>(after);
    CarvingNode* afterNode = afterRow ? afterRow->node : nullptr;
    // The nodes are taken before anything moves: a moved node's row is
    // replaced through the board's signals, in its new place, only once the
    // node itself has moved. Rows below the row before them travel with it.
    QList<CarvingNode*> nodes;
    ListItem* previous = nullptr;
    for (ListItem* item : *rows) {
        auto* row = dynamic_cast<CarvListItem*>(item);
        // A row below the last one taken is skipped without becoming the new reference, so
        // dragging a group together with its children moves just the group.
        if (!row || !row->node || (previous && row->isChildOf(previous)))
            continue;
        previous = row;
        nodes.append(row->node);
    }
    if (nodes.isEmpty())
        return;
    if (Undo* history = board->undoHistory())
        history->checkPoint(QStringLiteral("Move Carvings"));
    // Each moved node becomes the place after which the next one goes, which keeps the dragged
    // order: A and B dropped after X give X, A, B. A node that refuses to move is passed over, and
    // one dropped after itself stays put but still serves as the reference.
    for (CarvingNode* node : nodes) {
        if (node != afterNode && !node->moveTo(group, afterNode))
            continue;
        afterNode = node;
    }
    if (view) {
        board->renderInBackground(true);
        view->update(true);
    }
}

void CarvList::expandOrCollapse(QTreeWidgetItem* item)
{
    auto* row = dynamic_cast<CarvListItem*>(item);
    if (CarvingGroup* g = row ? asGroup(row->node) : nullptr)
        g->expanded = row->isExpanded();
}

// ---- Context menu ----

void CarvList::contextMenu(const QPoint& point)
{
    EditorHost* host = EditorHost::instance();
    QMenu popup(this);
    auto* row = dynamic_cast<CarvListItem*>(itemAt(point));
    if (row && row->node) {
        // Remembered for Rename and Select All In Group, whose slots receive no row of their own.
        contextItem = row;
        if (Carving* c = asCarving(row->node); c && c->carvingType() == Carving::PatternCarving) {
            // A relief downloaded from the store and not in the library yet
            // (the store knows its downloads) can be kept there.
            if (LibraryStore* store = LibraryStore::instance(); store && store->isStorePattern(c->pattern)) {
                QAction* install = popup.addAction(resourceIcon("Install Pattern"), tr("Install Pattern"), this,
                                                   &CarvList::installPattern);
                // The node travels as a plain number, so installPattern can compare it with the
                // listed nodes before using it as a pointer.
                install->setData(QVariant::fromValue(quintptr(row->node)));
            }
            popup.addSeparator();
        }
        popup.addAction(resourceIcon("Rename"), tr("Rename"), this, &CarvList::renameItem);
        if (asGroup(row->node))
            popup.addAction(resourceIcon("Select All"), tr("Select All In Group"), this, &CarvList::selectGroup);
        if (view && host) {
            popup.addSeparator();
            host->addEnabledActions(&popup, false);
        }
    } else if (!host || !host->addEnabledActions(&popup, false)) {
        // A click beside the rows opens the menu only if the host had actions to add to it.
        return;
    }
    // The menu lives on the stack, so the member may point at it only while it is running.
    menu = &popup;
    execContextMenu(&popup, viewport()->mapToGlobal(point + QPoint(-12, 40)));
    menu = nullptr;
}

QAction* CarvList::execContextMenu(QMenu* popup, const QPoint& globalPoint)
{
    return popup->exec(globalPoint);
}

void CarvList::installPattern()
{
    // The sender is known only while the slot is being run by the action's signal; called
    // directly, this does nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // The node is used only while it still has a row here: the board may have
    // changed while the menu was up.
    const auto wanted = action->data().value<quintptr>();
    CarvingNode* node = nullptr;
    for (QTreeWidgetItemIterator it(this); *it && !node; ++it)
        if (auto* row = dynamic_cast<CarvListItem*>(*it); row && quintptr(row->node) == wanted)
            node = row->node;
    Carving* carving = node ? asCarving(node) : nullptr;
    if (!carving || carving->carvingType() != Carving::PatternCarving)
        return;
    // A separate Pattern object is passed on, because saveToLibrary takes a pointer through which
    // it could change the pattern, and the carving's own should not be handed out.
    Pattern copy(carving->pattern);
    if (!copy.body)
        return;
    if (!LibraryPrompts::instance()->saveToLibrary(&copy, copy.name))
        return;
    ColWidget::rescanAll(QStringLiteral("Pattern"));
}

void CarvList::renameItem()
{
    // This only opens the cell's editor; the new name reaches the node through itemRenamed.
    if (contextItem)
        editItem(contextItem, CarvListItem::NameColumn);
}

void CarvList::selectGroup()
{
    CarvingGroup* group = contextItem ? asGroup(contextItem->node) : nullptr;
    if (!group || !board)
        return;
    const int before = boardSelectState(board);
    QList<CarvingNode*> stack = group->children;
    // Takes the nodes from the front and puts a group's children there in turn, so a group holding
    // A, G with B and C, and D is selected in the order A, G, B, C, D. It follows the nodes and
    // not the rows, so children without a row are selected too.
    while (!stack.isEmpty()) {
        CarvingNode* n = stack.takeFirst();
        n->setSelected(true, true);
        if (CarvingGroup* g = asGroup(n))
            stack = g->children + stack;
    }
    queueUpdate(before);
}
