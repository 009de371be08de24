// Booleans of closed shapes and the mirror of shapes across a selected line.
#include "editor/BoardEditor.h"
#include "editor/CommandDialogs.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "paths/ops/Boolean.h"

#include <algorithm>
#include <cmath>

namespace {

// A closed outline of the plain or the ellipse kind.
bool isClosedShape(const Carving* c)
{
    const int t = c->carvingType();
    return (t == Carving::VectorOutline || t == Carving::OvalOutline) && (c->closed || c->autoClose);
}

} // namespace

// The selection decides the face. Without one the command falls back to topFace, and its answer
// counts only if it comes with a board.
bool BoardEditor::commandFace(Board** board, int* face) const
{
    if (selBoard && selBoard->numSelected() > 0 && selFaceIndex >= 0 && selFaceIndex < Board::FaceCount) {
        *board = selBoard;
        *face = selFaceIndex;
        return true;
    }
    return topFace(board, face) && *board;
}

// Walks the carvings inside groups too and tests each carving's own flag, in the order of the
// face's list. A bad face or a null board gives an empty list.
QList<Carving*> BoardEditor::selectedCarvingsOf(Board* board, int face)
{
    QList<Carving*> out;
    if (!board || face < 0 || face >= Board::FaceCount)
        return out;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        if (n->selected)
            out.append(static_cast<Carving*>(n));
    return out;
}

// Only the two end points define the mirror axis, so an open path with bends between them
// qualifies as well. They must lie at least 1 board unit apart, or the axis would have no usable
// direction.
bool BoardEditor::isMirrorLine(Carving* c)
{
    if (!c || c->carvingType() == Carving::PatternCarving || c->closed || c->autoClose)
        return false;
    Vertex* a = c->first(Vertex::OutlinePoint);
    Vertex* b = c->last(Vertex::OutlinePoint);
    if (!a || !b || a == b)
        return false;
    return std::hypot(b->x() - a->x(), b->y() - a->y()) >= 1.0;
}

// The results are worked out before any source shape is removed, so an operation that yields
// nothing leaves the shapes in place.
void BoardEditor::applyBooleanOp(int operation)
{
    Board* board = nullptr;
    int face = 0;
    if (!commandFace(&board, &face))
        return;
    const QString title = QStringLiteral("Boolean Operation");
    Undo* history = board->undoHistory();
    if (history)
        history->checkPoint(title);

    QList<Carving*> shapes;
    // Open paths and other kinds of carving in the selection are ignored, not refused. Only the
    // closed shapes count towards the two that are needed.
    for (Carving* c : selectedCarvingsOf(board, face))
        if (isClosedShape(c))
            shapes.append(c);
    if (shapes.size() < 2) {
        CommandDialogs::instance()->message(this, CommandDialogs::Warning, title,
                                            QStringLiteral("Please select 2 or more closed shapes."));
        return;
    }
    // The outline arithmetic works on plain vector outlines: older round
    // figures are rebuilt as four arcs first, in their place in the list.
    for (Carving*& c : shapes) {
        Carving* rebuilt = c;
        if (c->carvingType() == Carving::OvalOutline)
            rebuilt = rebuildEllipseAsArcs(c);
        else if (c->arcOval)
            rebuilt = rebuildArcOvalAsArcs(c);
        if (!rebuilt)
            return;
        c = rebuilt;
    }
    const QList<Carving*> results = boolCarvingOpMulti(shapes, operation);
    if (results.isEmpty()) {
        CommandDialogs::instance()->message(this, CommandDialogs::Information, title,
                                            QStringLiteral("The operation produced no result shape."));
        return;
    }
    for (Carving* c : shapes) {
        // Deselected first, so that a removed shape does not remain part of the selection.
        c->setSelected(false, true);
        c->remove(true);
    }
    board->renderInBackground(true);
    update(false);
}

void BoardEditor::startMirrorAcrossLine()
{
    Board* board = nullptr;
    int face = 0;
    if (!commandFace(&board, &face))
        return;
    const QString title = QStringLiteral("Mirror Across Line");
    const QList<Carving*> picked = selectedCarvingsOf(board, face);
    if (picked.isEmpty()) {
        CommandDialogs::instance()->message(
            this, CommandDialogs::Warning, title,
            QStringLiteral("Please select the line to mirror across and the shapes to mirror."));
        return;
    }
    Carving* line = nullptr;
    // The first suitable line in list order becomes the axis. Further open lines in the selection
    // are mirrored like any other shape.
    for (Carving* c : picked)
        if (isMirrorLine(c)) {
            line = c;
            break;
        }
    if (!line) {
        CommandDialogs::instance()->message(this, CommandDialogs::Warning, title,
                                            QStringLiteral("No suitable mirror line found in the selection.\n"
                                                           "Select an open line along with the shapes to mirror."));
        return;
    }
    Vertex* a = line->first(Vertex::OutlinePoint);
    Vertex* b = line->last(Vertex::OutlinePoint);
    Undo* history = board->undoHistory();
    // Opened after the selection has been checked, so a missing line leaves no step behind.
    if (history)
        history->checkPoint(title);

    const double dx = b->x() - a->x(), dy = b->y() - a->y();
    const double tolerance = std::max(1.0, 0.001 * std::hypot(dx, dy));
    QList<Carving*> mirrors;
    for (Carving* c : picked) {
        // The axis itself is not mirrored, and a shape that already has a line mirror gets no
        // second one.
        if (c == line || c->getMirror(Carving::LineMirror))
            continue;
        auto* m = new Carving(c, Carving::PlainCopy, D<double>(0, 0), c->board(), c->face());
        // A pattern carving without a pattern body is treated as a raster one.
        const bool raster = m->carvingType() == Carving::PatternCarving &&
                            (!m->pattern.body || m->pattern.body->renderMode == Pattern::Raster);
        if (raster || m->region) {
            // A relief reads mirrored only when its own picture is flipped too.
            bool horizontal;
            // An upright line swaps left and right, a level one swaps top and bottom. A slanted
            // line takes the flip of the direction it is closer to: (30,10) flips vertically,
            // (10,30) horizontally, and an exact diagonal such as (20,20) horizontally.
            if (std::fabs(dx) <= tolerance)
                horizontal = true;
            else if (std::fabs(dy) <= tolerance)
                horizontal = false;
            else
                horizontal = !(std::fabs(dx) > std::fabs(dy));
            if (horizontal)
                m->hFlipped = !m->hFlipped;
            else
                m->vFlipped = !m->vFlipped;
            m->setDirty();
        }
        // Ties the copy to its source and to the line's two end vertices. The copy was made
        // without an offset, so its mirrored position comes from here.
        m->setupLineMirror(c, a, b);
        m->setSelected(true, true);
        mirrors.append(m);
    }
    if (mirrors.isEmpty()) {
        CommandDialogs::instance()->message(
            this, CommandDialogs::Warning, title,
            QStringLiteral("Could not create mirror \u2014 shapes may already have a line mirror."));
        return;
    }
    // Line, sources and mirrors end up in one group, in that order of moving. Shapes skipped above
    // because they already had a mirror are moved in too.
    auto* group = new CarvingGroup(board, face, nullptr);
    group->setName(title);
    line->moveTo(group, nullptr);
    for (Carving* c : picked)
        if (c != line)
            c->moveTo(group, nullptr);
    for (Carving* m : std::as_const(mirrors))
        m->moveTo(group, nullptr);
    board->renderInBackground(true);
    update(false);
}
