// Node flags, moves between lists and the undo of node events.
#include "carving/CarvingNode.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingGroup.h"

#include "constraints/EditCheckPoint.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "core/UndoEv.h"

// Each edit here records an event in the board's history and changes the field itself; undo()
// later applies the event in either direction by its code. Where a node stands is decided by its
// parent: with one it belongs to that group's list, without one to the board's root list for its
// face, and the list code follows this split. A move is a chain of events (take, parent, add)
// under one check point, so a failing step takes back the earlier ones. Remove and entered-tree
// events change nothing on undo; finalize() reads them to decide when a node nobody lists is
// destroyed.
CarvingNode::CarvingNode(Type t, CarvingBoard* board, int face) : type(t), _board(board), _face(face)
{
}

CarvingNode::~CarvingNode()
{
    // The outside holder keeps plain pointers, so the node has to leave that list before its
    // memory goes.
    if (heldBy)
        heldBy->removeAll(this);
    if (!profileSource)
        takeFromList(false);
}

// The parent alone picks the list that is searched. A node missing from it, or one with neither
// parent nor board, gives false and changes nothing.
bool CarvingNode::takeFromList(bool recordUndo)
{
    if (parent) {
        const int index = parent->findNode(this);
        return index >= 0 && parent->takeNode(this, index, recordUndo);
    }
    if (!_board)
        return false;
    const int index = _board->findNode(this);
    return index >= 0 && _board->takeNode(this, index, recordUndo);
}

void CarvingNode::announce()
{
    if (_board)
        _board->infoChanged(this);
}

// Takes over the event: it goes to the history, or is deleted here when there is none. Callers
// must not use the event afterwards.
void CarvingNode::recordEvent(UndoEvent* event)
{
    Undo* history = _board ? _board->undoHistory() : nullptr;
    if (history)
        history->add(event, true);
    else
        delete event;
}

void CarvingNode::setName(const QString& n)
{
    name = n;
}

QImage CarvingNode::icon()
{
    return iconImage;
}

bool CarvingNode::remove(bool recordUndo)
{
    const bool taken = takeFromList(recordUndo);
    // Recorded after the list change. Undoing it moves nothing; it is there so that finalize()
    // learns when the removal has become permanent.
    if (_board && recordUndo)
        recordEvent(new UndoEvent(this, RemoveEvent));
    return taken;
}

bool CarvingNode::canPlaceTabs() const
{
    return false;
}

bool CarvingNode::save(Fio* fio) const
{
    return save(fio, nullptr);
}

bool CarvingNode::save(Fio* fio, const QList<CarvingNode*>*) const
{
    fio->setError(QStringLiteral("Node records of this kind cannot be written"));
    return false;
}

bool CarvingNode::isChildOf(const CarvingNode* ancestor) const
{
    for (const CarvingNode* p = parent; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

bool CarvingNode::moveTo(CarvingGroup* group, CarvingNode* after)
{
    if (group == this || after == this || !_board)
        return false;
    // A group moved into its own subtree would close the parent chain into a ring, and walks up to
    // the root would never end.
    if (group && (group == this || group->isChildOf(this)))
        return false;
    // A node belongs to one board and face: a target elsewhere would leave it
    // with the wrong face and later be looked up in the wrong root list.
    if (group && (group->board() != _board || group->face() != _face))
        return false;
    if (after && (after->board() != _board || after->face() != _face))
        return false;

    // From here on a failing step returns through rollBack(), which takes back what was recorded
    // since this point. That is why every step below records its undo.
    EditCheckPoint checkPoint(_board->undoHistory());

    bool isNew = false;
    if (parent) {
        const int index = parent->findNode(this);
        if (index < 0 || !parent->takeNode(this, index, true))
            return checkPoint.rollBack();
    } else {
        const int index = _board->findNode(this);
        if (index >= 0) {
            if (!_board->takeNode(this, index, true))
                return checkPoint.rollBack();
        } else {
            // Being in no list is accepted only for a node without a parent: it enters the tree
            // for the first time. With a parent set, a missing entry is a failure.
            isNew = true;
        }
    }

    // The position is looked up after the node has been taken out, so the gap it left is already
    // counted. Moving A behind C in A, B, C finds C at 1 and inserts at 2, the end.
    int index = 0;
    if (after) {
        // `after` has to stand in the target list itself. For the root list a node that has a
        // parent counts as not found, and the move is rolled back.
        const int at = group ? group->findNode(after) : (after->parent ? -1 : _board->findNode(after));
        if (at < 0)
            return checkPoint.rollBack();
        index = at + 1;
    }

    // Stands between the take and the add, so undo runs add, parent, take backwards and the parent
    // is the old one again when the node returns to its old list.
    if (group != parent) {
        recordEvent(new UndoEv2<CarvingGroup*, CarvingGroup*>(this, ParentEvent, group, parent));
        parent = group;
    }

    const bool added = group ? group->addNode(this, index, true) : _board->addNode(this, index, true);
    if (!added)
        return checkPoint.rollBack();
    if (isNew)
        recordEvent(new UndoEvent(this, EnteredTreeEvent));
    return true;
}

void CarvingNode::moveToTop()
{
    moveTo(parent, nullptr);
}

void CarvingNode::moveToBottom()
{
    // An unlisted node has no siblings to walk, so the loop below would stop at the node itself
    // and the move would be refused. It enters at the top instead.
    const bool listed = parent ? parent->findNode(this) >= 0 : (_board && _board->findNode(this) >= 0);
    if (!listed) {
        moveTo(parent, nullptr);
        return;
    }
    // The last node of the list; when that is this node, moving after itself
    // is refused and nothing changes.
    CarvingNode* last = this;
    while (CarvingNode* n = last->nextSibling())
        last = n;
    moveTo(parent, last);
}

CarvingNode* CarvingNode::prevSibling() const
{
    if (parent) {
        const int i = parent->findNode(this);
        // Index 0 (the first node) and -1 (not found) both mean there is no previous node.
        return i > 0 ? parent->nodeAt(i - 1) : nullptr;
    }
    if (!_board)
        return nullptr;
    const int i = _board->findNode(this);
    return i > 0 ? _board->nodeAt(_face, i - 1) : nullptr;
}

CarvingNode* CarvingNode::nextSibling() const
{
    if (parent) {
        const int i = parent->findNode(this);
        // The test for i >= 0 matters: a node that is not found has index -1, and -1 + 1 would
        // hand out the first child.
        return i >= 0 && i + 1 < parent->children.size() ? parent->nodeAt(i + 1) : nullptr;
    }
    if (!_board)
        return nullptr;
    const int i = _board->findNode(this);
    return i >= 0 ? _board->nodeAt(_face, i + 1) : nullptr;
}

void CarvingNode::setSelected(bool value, bool recordUndo)
{
    if (!selectable || selected == value)
        return;
    Undo* history = _board ? _board->undoHistory() : nullptr;
    if (recordUndo && history) {
        // A run of selection changes in one step keeps a single event per
        // node, holding the value before the first change.
        if (auto* old = dynamic_cast<UndoEv2<bool, bool>*>(history->find(this, SelectEvent, true)))
            old->value1 = value;
        else
            history->insert(new UndoEv2<bool, bool>(this, SelectEvent, value, selected), false);
    }
    selected = value;
    if (_board)
        _board->incSelectState();
}

void CarvingNode::hide(bool value, bool recordUndo)
{
    // Only the old value is stored. Redo takes its opposite, which is right only because an event
    // is recorded solely for a real change.
    if (recordUndo && value != hidden)
        recordEvent(new UndoEv1<bool>(this, HideEvent, hidden));
    hidden = value;
}

void CarvingNode::lock(bool value, bool recordUndo)
{
    if (recordUndo && value != locked)
        recordEvent(new UndoEv1<bool>(this, LockEvent, locked));
    locked = value;
}

bool CarvingNode::lockedEffective() const
{
    for (const CarvingNode* n = this; n; n = n->parent)
        if (n->locked)
            return true;
    return false;
}

bool CarvingNode::groupSelected() const
{
    for (const CarvingNode* n = parent; n; n = n->parent)
        if (n->selected)
            return true;
    return false;
}

bool CarvingNode::setClipType(ClipType value)
{
    if (value != clipType) {
        // Stores the difference, not the values: going from ClipNone (0) to ClipExclusive (2)
        // records 2, which redo adds and undo subtracts.
        recordEvent(new UndoEv1<int>(this, ClipTypeEvent, int(value) - int(clipType)));
        clipType = value;
        announce();
    }
    return true;
}

bool CarvingNode::setMergeType(int value)
{
    if (value != mergeType) {
        recordEvent(new UndoEv1<int>(this, MergeTypeEvent, value - mergeType));
        mergeType = value;
        announce();
    }
    return true;
}

bool CarvingNode::setLaserSettings(const LaserSettings& settings, bool recordUndo)
{
    if (settings.identicalTo(laserSettings))
        return true;
    if (recordUndo)
        recordEvent(new UndoEv2<LaserSettings, LaserSettings>(this, LaserEvent, settings, laserSettings));
    laserSettings = settings;
    announce();
    return true;
}

CarvingNode* CarvingNode::laserSettingsOwner() const
{
    CarvingNode* owner = nullptr;
    // There is no early exit: a later match replaces an earlier one, so a group's operation
    // overrides those of the nodes inside it.
    for (const CarvingNode* n = this; n; n = n->parent)
        if (n->laserSettings.op != LaserSettings::None)
            owner = const_cast<CarvingNode*>(n);
    return owner;
}

LaserSettings CarvingNode::effectiveLaserSettings() const
{
    const CarvingNode* owner = laserSettingsOwner();
    return owner ? owner->laserSettings : LaserSettings();
}

bool CarvingNode::undo(UndoEvent* event, bool redo)
{
    // Values are set directly and list changes pass false for recording, so replaying an event
    // never adds new ones. An unknown code or a failed list change returns false before a render
    // is requested.
    switch (event->code) {
    case MergeTypeEvent: {
        const int delta = static_cast<UndoEv1<int>*>(event)->value1;
        mergeType += redo ? delta : -delta;
        announce();
        break;
    }
    case ParentEvent: {
        auto* e = static_cast<UndoEv2<CarvingGroup*, CarvingGroup*>*>(event);
        // Only the pointer changes here; the lists themselves are restored by the add and take
        // events around this one.
        parent = redo ? e->value1 : e->value2;
        break;
    }
    case EnteredTreeEvent:
    case RemoveEvent:
        break;
    case AddEvent:
    case TakeEvent: {
        // Recorded by the group whose list changed.
        auto* group = dynamic_cast<CarvingGroup*>(this);
        if (!group)
            return false;
        auto* e = static_cast<UndoEv2<CarvingNode*, int>*>(event);
        // True for redoing an add or undoing a take; the two other combinations take the node out.
        const bool add = (event->code == AddEvent) == redo;
        if (add ? !group->addNode(e->value1, e->value2, false) : !group->takeNode(e->value1, e->value2, false))
            return false;
        break;
    }
    case SelectEvent: {
        auto* e = static_cast<UndoEv2<bool, bool>*>(event);
        selected = redo ? e->value1 : e->value2;
        if (_board)
            _board->incSelectState();
        break;
    }
    case ClipTypeEvent: {
        const int delta = static_cast<UndoEv1<int>*>(event)->value1;
        clipType = static_cast<ClipType>(int(clipType) + (redo ? delta : -delta));
        break;
    }
    case HideEvent: {
        const bool old = static_cast<UndoEv1<bool>*>(event)->value1;
        hidden = redo ? !old : old;
        break;
    }
    case LockEvent: {
        const bool old = static_cast<UndoEv1<bool>*>(event)->value1;
        locked = redo ? !old : old;
        break;
    }
    case LaserEvent: {
        auto* e = static_cast<UndoEv2<LaserSettings, LaserSettings>*>(event);
        laserSettings = redo ? e->value1 : e->value2;
        announce();
        break;
    }
    default:
        return false;
    }
    if (_board)
        _board->setNeedsRender();
    return true;
}

void CarvingNode::finalize(UndoEvent* event, bool undone)
{
    // A removal that can no longer be undone, or an entry into the tree that
    // can no longer be redone, leaves the node to nobody, unless it has joined
    // a list again since.
    const bool dropped = (event->code == RemoveEvent && !undone) || (event->code == EnteredTreeEvent && undone);
    if (!dropped || isListed())
        return;
    // The node may be gone after this, so nothing may touch it once finalize() has got here.
    if (_board)
        _board->discardNode(this);
    else
        delete this;
}

bool CarvingNode::isListed() const
{
    // A parent pointer alone does not prove membership, so the list itself is searched.
    if (parent)
        return parent->findNode(this) >= 0;
    return _board && _board->findNode(this) >= 0;
}
