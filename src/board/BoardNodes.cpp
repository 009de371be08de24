// The board's side of the face node trees: inserting and removing root nodes
// under the node-tree lock with their undo events and notices, the hit tests
// the editor picks carvings with, selection counting and clearing, and the
// board's own undo events (root list changes, resize, the two board bits).
#include "board/Board.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "paths/SmPath.h"

#include <QDebug>

#include <cmath>
#include <mutex>

namespace {

// Groups do not count, so adding or taking a selected group leaves selectState alone.
bool isSelectedCarving(const CarvingNode* node)
{
    return node->type == CarvingNode::CarvingNodeType && node->selected;
}

bool validFace(int face)
{
    return face >= 0 && face < Board::FaceCount;
}

} // namespace

// ---- Root lists ----

bool Board::addNode(CarvingNode* node, int index, bool recordUndo)
{
    // The node itself names its face, so that must be set before the call. An invalid face returns
    // false with nothing changed.
    const int face = node->face();
    if (!validFace(face))
        return false;
    int at = index;
    {
        // The lock covers the list edit alone. Undo recording and the nodeInserted signal come
        // after its release, so a directly connected slot can take the lock itself.
        const std::unique_lock lock(_nodeTreeLock);
        QList<CarvingNode*>& list = roots[face];
        // An index outside the list means append: -1 or 9 on a list of four becomes 4. The event
        // below records this corrected position, since takeNode later insists on finding the node
        // exactly there.
        if (at < 0 || at > list.size())
            at = static_cast<int>(list.size());
        list.insert(at, node);
    }
    if (recordUndo && _undoHistory)
        _undoHistory->add(new UndoEv2<CarvingNode*, int>(this, NodeAddedEvent, node, at), true);
    postAdd(node);
    return true;
}

// Stricter than addNode: the node must sit at exactly this index or nothing happens. The node is
// detached, not deleted, because the undo event keeps its pointer and may insert it again.
bool Board::takeNode(CarvingNode* node, int index, bool recordUndo)
{
    const int face = node->face();
    if (!validFace(face))
        return false;
    {
        const std::unique_lock lock(_nodeTreeLock);
        QList<CarvingNode*>& list = roots[face];
        if (index < 0 || index >= list.size() || list[index] != node)
            return false;
        list.removeAt(index);
    }
    if (recordUndo && _undoHistory)
        _undoHistory->add(new UndoEv2<CarvingNode*, int>(this, NodeTakenEvent, node, index), true);
    postTake(node);
    return true;
}

void Board::postAdd(CarvingNode* node)
{
    // Counts changes to the selection rather than selected carvings, which is why postTake
    // increments it as well.
    if (isSelectedCarving(node))
        ++selectState;
    emit nodeInserted(node);
}

void Board::postTake(CarvingNode* node)
{
    if (isSelectedCarving(node))
        ++selectState;
    // What was built from a removed carving (unions, crops) must be rebuilt.
    QList<CarvingNode*> subtree{node};
    // The one-element list lets the iterator start at the removed node and cover the carvings
    // inside it if it is a group.
    CarvingNodeIterator it(subtree, CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        // Iterates over a copy, so the loop stays valid even if setDirty alters the carving's own
        // list.
        const QList<Carving*> dependents = c->derivedDependents;
        for (Carving* d : dependents)
            if (d != c)
                d->setDirty();
    }
    // Emitted last, so listeners find the dependents already marked dirty.
    emit nodeRemoved(node);
}

// Searches the root list only; a node nested in a group gives -1, as do null and an invalid face.
int Board::findNode(const CarvingNode* node) const
{
    if (!node || !validFace(node->face()))
        return -1;
    return static_cast<int>(roots[node->face()].indexOf(const_cast<CarvingNode*>(node)));
}

CarvingNode* Board::nodeAt(int face, int index) const
{
    if (!validFace(face) || index < 0 || index >= roots[face].size())
        return nullptr;
    return roots[face][index];
}

// ---- Hit tests ----

bool Board::carvingInEditMode(const Carving* c) const
{
    if (!c)
        return false;
    // A vector whose cut has no bit yet can be edited in either mode.
    if (c->_carvingType != Carving::PatternCarving && !c->region && c->defaultCut && !c->defaultCut->bit)
        return true;
    // Beyond the exception above, a carving is editable when its use of a laser bit matches the
    // board's current mode.
    return const_cast<Carving*>(c)->usesLaserBit() == laserEditMode;
}

Carving* Board::carvingAt(int face, int x, int y)
{
    if (!validFace(face) || x < 0 || y < 0 || x >= _faceWidth[face] || y >= _faceHeight[face])
        return nullptr;
    const FaceGrid& grid = grids[face];
    const QList<Carving*>& list = renderLists[face];
    if (grid.isEmpty())
        return nullptr;
    // The pick covers a small square around the point, cut off at the face's edges: a subsample
    // factor of 4 gives a radius of 2, and x = 1 then scans columns 0 to 3.
    const int r = subsampleFactor / 2;
    const int x0 = std::max(0, x - r), x1 = std::min(_faceWidth[face] - 1, x + r);
    const int y0 = std::max(0, y - r), y1 = std::min(_faceHeight[face] - 1, y + r);
    Carving* fallback = nullptr;
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            // The low 15 bits hold a position in the render list counted from 1, with 0 for no
            // carving: 0x8003 masks to 3 and picks list[2]. Positions past the end of the list are
            // skipped.
            const int index = grid.ownerAt(px >> resolutionShift, py >> resolutionShift) & 0x7FFF;
            if (index == 0 || index > list.size())
                continue;
            Carving* c = list[index - 1];
            if (!c || c->lockedEffective())
                continue;
            // The first carving that fits the edit mode wins, in row order and not by distance.
            // One of the other mode is remembered and returned only if the whole square holds no
            // better match.
            if (carvingInEditMode(c))
                return c;
            if (!fallback)
                fallback = c;
        }
    }
    return fallback;
}

// Counts the unlocked carvings that lie wholly inside the rectangle. Matches are appended to out
// without clearing it, and a null out just counts.
int Board::carvingsIn(int face, int x1, int y1, int x2, int y2, QList<Carving*>* out)
{
    if (!validFace(face))
        return 0;
    // The corners may come in any order, so a drag in any direction works.
    const int xmin = std::min(x1, x2), xmax = std::max(x1, x2);
    const int ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    int found = 0;
    CarvingNodeIterator it(roots[face], CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        if (c->lockedEffective())
            continue;
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        // Touching the edge still counts as inside: between 10 and 50, a carving at x = 12 fits
        // with width 38 but not with width 39.
        if (xmin <= x && x + w <= xmax && ymin <= y && y + h <= ymax) {
            if (out)
                out->append(c);
            ++found;
        }
    }
    return found;
}

// Passing the previous hit as after steps through overlapping selected carvings in tree order. The
// search does not wrap: it gives null after the last match, or if after is not found on this face.
Carving* Board::selectionAt(int face, int x, int y, int tolerance, Carving* after, bool includeLocked)
{
    if (!validFace(face))
        return nullptr;
    bool searching = after == nullptr;
    CarvingNodeIterator it(roots[face], CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        if (!searching) {
            // Meeting after only switches the search on; the carving itself is passed over, so it
            // is not returned twice.
            searching = c == after;
            continue;
        }
        if (!c->selected || (!includeLocked && c->lockedEffective()))
            continue;
        double bx = 0, by = 0, bw = 0, bh = 0;
        c->dimensions(&bx, &by, &bw, &bh);
        if (bx - tolerance <= x && x <= bx + bw + tolerance && by - tolerance <= y && y <= by + bh + tolerance)
            return c;
    }
    return nullptr;
}

namespace {

// Whether a chain-coded path passes within t of (x, y): its start point and
// every point a step reaches count.
bool rawPathNear(const Path* path, int x, int y, double t)
{
    // Positions are summed in the path's own scaled units and divided only for the comparison, so
    // no rounding builds up along the path.
    const double scale = path->scale() > 0 ? path->scale() : 1;
    const PathIterator::Delta* table = PathIterator::deltaArray(PathIterator::Plain);
    long px = path->startX(), py = path->startY();
    const double t2 = t * t;
    const auto near = [&] {
        const double dx = px / scale - x, dy = py / scale - y;
        // Compares squares to avoid a root: offsets of 1.5 and 1 give 3.25, within a tolerance of
        // 2, whose square is 4.
        return dx * dx + dy * dy <= t2;
    };
    if (near())
        return true;
    const int steps = path->stepCount();
    for (int i = 0; i < steps; ++i) {
        const PathIterator::Delta& d = table[Path::stepCode(path->step(i))];
        px += d.dx;
        py += d.dy;
        if (near())
            return true;
    }
    return false;
}

} // namespace

Carving* Board::pathAt(int face, int x, int y, int tolerancePixels, bool selectedOnly)
{
    if (!validFace(face))
        return nullptr;
    // Converts the tolerance from screen pixels to board units: 3 pixels at a subsample factor of
    // 4 are 12 units.
    const int t = tolerancePixels * subsampleFactor;
    CarvingNodeIterator it(roots[face], CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        if (c->lockedEffective() || (selectedOnly && !c->selected))
            continue;
        if (const SmPath* sm = c->getSmPath()) {
            // The widened bounding box is tested first so that isNear runs only for paths that can
            // match.
            if (std::lround(sm->minX() - t) <= x && x <= std::lround(sm->maxX() + t) &&
                std::lround(sm->minY() - t) <= y && y <= std::lround(sm->maxY() + t) && sm->isNear(x, y, t))
                return c;
            // A carving with a smooth path is judged by that alone; its chain-coded paths are not
            // tried after a miss.
            continue;
        }
        const PathList paths = c->paths();
        for (int i = 0; i < paths.count(); ++i) {
            const Path* p = paths.at(i);
            if (p && !p->isEmpty() && rawPathNear(p, x, y, t))
                return c;
        }
    }
    return nullptr;
}

// ---- Selection ----

bool Board::clearSelected(int face)
{
    if (!validFace(face))
        return false;
    bool any = false;
    CarvingNodeIterator it(roots[face], CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        any = true;
        n->setSelected(false, true);
    }
    return any;
}

bool Board::clearSelected()
{
    bool any = false;
    // The call stands left of the || on purpose: the other way round, the first face with a
    // selection would keep the later faces from being cleared.
    for (int f = 0; f < FaceCount; ++f)
        any = clearSelected(f) || any;
    return any;
}

int Board::numSelected(int face) const
{
    if (!validFace(face))
        return 0;
    int count = 0;
    // There is no filter by kind, so selected groups are counted along with selected carvings.
    CarvingNodeIterator it(roots[face], CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        ++count;
    return count;
}

int Board::numSelected() const
{
    int count = 0;
    for (int f = 0; f < FaceCount; ++f)
        count += numSelected(f);
    return count;
}

// ---- Board undo and bits ----

bool Board::undo(UndoEvent* event, bool redo)
{
    switch (event->code) {
    case NodeAddedEvent:
    case NodeTakenEvent: {
        auto* e = static_cast<UndoEv2<CarvingNode*, int>*>(event);
        // Undoing an insertion and redoing a removal take the node out again.
        const bool take = (event->code == NodeAddedEvent) != redo;
        // For an insertion, undo takes the node and redo adds it; for a removal, undo adds it and
        // redo takes it.
        if (take) {
            if (!takeNode(e->value1, e->value2, false))
                return false;
        } else {
            addNode(e->value1, e->value2, false);
        }
        break;
    }
    case ResizeEventCode: {
        const ResizeEvent::Size& s = redo ? static_cast<ResizeEvent*>(event)->newSize
                                          : static_cast<ResizeEvent*>(event)->oldSize;
        // Saved first because resize is handed a measure system to switch to, while
        // convertSkinDepth needs the one in force before.
        const MeasureSystem before = measureSystem;
        const bool resized = resize(s.measureSystem, s.upm, s.width, s.height, s.thickness, false);
        convertSkinDepth(before);
        if (!resized)
            return false;
        break;
    }
    case PatternBitEvent: {
        qDebug("undo: BPatBit redo = %d", redo ? 1 : 0);
        auto* e = static_cast<UndoEv2<Bit*, Bit*>*>(event);
        // The first value is the bit that was set and the second the one it replaced, as
        // setPatternBit stores them.
        Bit* target = orDefault(redo ? e->value1 : e->value2);
        if (target != _patternBit) {
            // Has to be compared before _patternBit changes, or a roughing bit that follows it
            // could no longer be recognised.
            if (roughingBit == _patternBit)
                roughingBit = target;
            _patternBit = target;
            setDirty();
            render(false, true);
        }
        break;
    }
    case RoughBitEvent: {
        qDebug("undo: BRoughBit redo = %d", redo ? 1 : 0);
        auto* e = static_cast<UndoEv2<Bit*, Bit*>*>(event);
        Bit* target = orDefault(redo ? e->value1 : e->value2);
        if (target != roughingBit)
            roughingBit = target;
        break;
    }
    default: return false;
    }
    needsRender = true;
    return true;
}

void Board::setPatternBit(Bit* bit, bool recordUndo)
{
    // Null is replaced by the default before the comparison, so passing null while the default is
    // in use changes nothing and records nothing.
    bit = orDefault(bit);
    if (bit == _patternBit)
        return;
    if (recordUndo && _undoHistory) {
        _undoHistory->checkPoint(QStringLiteral("Set Pattern Bit"));
        // Recorded while _patternBit still holds the old bit, which undo needs as its second
        // value.
        _undoHistory->add(new UndoEv2<Bit*, Bit*>(this, PatternBitEvent, bit, _patternBit), true);
    }
    // A roughing bit that followed the pattern bit keeps following it.
    if (roughingBit == _patternBit)
        roughingBit = bit;
    _patternBit = bit;
    setDirty();
    render(false, true);
}

void Board::setRoughBit(Bit* bit, bool recordUndo)
{
    bit = orDefault(bit);
    if (bit == roughingBit)
        return;
    if (recordUndo && _undoHistory) {
        _undoHistory->checkPoint(QStringLiteral("Set Roughing Bit"));
        _undoHistory->add(new UndoEv2<Bit*, Bit*>(this, RoughBitEvent, bit, roughingBit), true);
    }
    // The roughing bit matters to the compile, not to the preview: no render.
    roughingBit = bit;
}
