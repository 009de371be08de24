// The board view's double click: opens the editor that fits what was clicked
// (hole groups, edge profiles, joins, text, keyholes and drills, pattern
// trajectories, pocket regions, surface profiles, puffs), or picks one
// carving out of its group. Anything else turns the view as the base view does.
#include "editor/BoardEditor.h"
#include "editor/EditorHost.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "views/BoardPick.h"
#include "views/GLWin.h"

#include <QMouseEvent>

#include <cmath>

namespace {

// A null carving and one without a surface both give 0, so callers can compare the result with a
// surface type without testing either pointer first.
int surfaceType(const Carving* c)
{
    return c && c->surface ? int(c->surface->type) : 0;
}

// Text is recognised in two ways: by the decorated flag on a carving of whatever type, or by a
// pattern carving whose body has text. A pattern without a body simply fails the second test. The
// carving itself must not be null.
bool isText(const Carving* c)
{
    const Pattern::Data* body = c->pattern.body;
    return c->decorated || (c->carvingType() == Carving::PatternCarving && body && body->text);
}

// Two segments meet at a vertex: its own and the one of the previous outline point. One curved
// segment is enough for the join to count as curved; a missing previous point counts as not
// curved.
bool curvedAt(const Vertex* v)
{
    auto curved = [](const Vertex* x) {
        return x && (x->form == Vertex::ArcForm || x->form == Vertex::BezierForm || x->form == Vertex::HiddenForm);
    };
    return curved(v) || curved(v->prev(Vertex::OutlinePoint));
}

} // namespace

// Whether a widget point lies on the view cube's drawn face area.
static bool onViewCube(GLWin* view, const QPoint& at)
{
    if (!view->cubeShown())
        return false;
    // The viewport holds x, y, width and height, and the widget point is converted with toDevice
    // before it is compared. The right and bottom limits are exclusive: with x 10 and width 100,
    // 109 is inside and 110 is not. An empty viewport is rejected before the face pick.
    const int* vp = view->cubeViewport();
    const QPoint d = view->toDevice(at);
    if (vp[2] <= 0 || vp[3] <= 0 || d.x() < vp[0] || d.x() >= vp[0] + vp[2] || d.y() < vp[1] ||
        d.y() >= vp[1] + vp[3])
        return false;
    return view->pickFace(d) >= 0;
}

namespace {

} // namespace

BoardEditor::InputMode BoardEditor::baseDoubleClick(QMouseEvent* event)
{
    return GLWin::mouseDblPress(event);
}

// Returns 0 when the click was used up here, otherwise whatever the base view returns. The stages
// run in a fixed order: operation groups, edge profiles, picking out of a group, the join toggle,
// then a walk over the selection. The first two return at once; the later ones record their result
// in handled, so the walk still sees the selection they leave behind.
BoardEditor::InputMode BoardEditor::mouseDblPress(QMouseEvent* event)
{
    Board* board = selBoard;
    const QPoint at = event->position().toPoint();
    if (!board || board->numSelected() == 0 || event->button() == Qt::MiddleButton || surrogate ||
        onViewCube(this, at))
        return baseDoubleClick(event);
    actionBoard = board;
    actionFace = selFaceIndex;
    const int face = selFaceIndex;
    EditorHost* host = EditorHost::instance();
    Undo* history = board->undoHistory();
    const BoardPixel& p = pressPixel;
    bool handled = false;

    // The position is only used for hit tests if the press landed on this board and on the
    // selected face. Otherwise the selection alone decides which editor opens.
    if (p.board == board && p.face == face) {
        const int tol = int(carvingTolerance());
        // A path within tolerance is preferred; the search by carving is the fallback for a click
        // that hits no path.
        Carving* found = board->pathAt(face, int(p.x), int(p.y), tol, !pickAnyPath);
        if (!found)
            found = board->carvingAt(face, int(p.x), int(p.y));
        if (found) {
            // The climb goes from the innermost group outwards and stops at the first operation
            // group. That group takes the click even if no editor is opened for it, so its members
            // are never picked out or edited singly below.
            for (CarvingGroup* g = found->parent; g; g = g->parent) {
                if (!g->operationGroup)
                    continue;
                if (host && g->operationKind == CarvingGroup::Mortise)
                    host->editMortise(g);
                else if (host && (g->operationKind == CarvingGroup::Counterbore ||
                                  g->operationKind == CarvingGroup::Countersink))
                    host->editDrillGroup(g);
                return 0;
            }
        }
        // An edge profile near the pointer wins over the carving under it.
        Carving* edge = surfaceType(found) == Surface::TypeEdgeProfile ? found : nullptr;
        if (!edge) {
            // The tolerance is scaled by the board's subsample factor for this scan: a tolerance
            // of 4 with a factor of 2 reaches 8. A factor below 1 counts as 1.
            const int t = tol * std::max(1, board->subsampleFactor);
            CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
            for (CarvingNode* n = it.toFirst(); n && !edge; n = it.nav(true)) {
                auto* c = static_cast<Carving*>(n);
                if (c->lockedEffective() || surfaceType(c) != Surface::TypeEdgeProfile)
                    continue;
                const SmPath* sm = c->getSmPath();
                // The bounding box, widened by the tolerance, is a cheap filter that spares most
                // paths the exact distance test in isNear.
                if (sm && sm->minX() - t <= p.x && p.x <= sm->maxX() + t && sm->minY() - t <= p.y &&
                    p.y <= sm->maxY() + t && sm->isNear(int(p.x), int(p.y), t))
                    edge = c;
            }
        }
        if (edge) {
            // The clicked profile becomes the sole selection on the face before the editor opens,
            // as edgeProfile takes no carving argument.
            board->clearSelected(face);
            edge->setSelected(true, true);
            update(false);
            if (host)
                host->edgeProfile();
            return 0;
        }
        // Only an unselected member of a group is picked out. Setting handled keeps the profile
        // and puff editors after the walk closed, but the walk itself still runs on the new
        // selection, so a text or a drill picked this way opens its own editor.
        if (found && found->parent && !found->selected) {
            board->clearSelected(face);
            found->setSelected(true, true);
            update(false);
            handled = true;
        }
    }

    // A join between curves: free becomes tangent, tangent becomes free.
    bool joinToggled = false;
    const auto& picks = pickObjects();
    // The index is checked against the current pick list, and the type is checked before the cast,
    // because the pick's data is an untyped pointer.
    if (p.pickIndex >= 0 && size_t(p.pickIndex) < picks.size() && picks[p.pickIndex].type == BoardPick::PickVertex) {
        auto* v = static_cast<Vertex*>(picks[p.pickIndex].data);
        if (v && curvedAt(v)) {
            // The checkpoint comes before the first change to the vertex, so that a failed solve
            // can be undone as one step, including the cleared autoHandles.
            if (history)
                history->checkPoint(QStringLiteral("Set Intersect"));
            v->autoHandles = false;
            bool ok = true;
            if (v->join == Vertex::PlainJoin)
                ok = v->_setIntersect(Vertex::TangentJoin, true);
            else if (v->join == Vertex::TangentJoin)
                ok = v->_setIntersect(Vertex::PlainJoin, true);
            if (!ok) {
                if (history)
                    history->undo(nullptr, true);
                if (host)
                    host->message(0, 13, QString(), {QStringLiteral("OK")}, 0, 0);
            } else if (auto* c = dynamic_cast<Carving*>(v->carving)) {
                c->setDirty();
                board->renderInBackground(true);
                update(true);
            }
            handled = true;
            joinToggled = true;
        }
    }

    // These two flags say which shared editor the whole selection still qualifies for. Each
    // carving in the walk can rule out one or both, and nothing sets them back to true. A toggled
    // join rules out both from the start.
    bool profileOk = !joinToggled, puffOk = !joinToggled;
    QList<Carving*> list;
    int type = 0;
    Carving* puffSeen = nullptr;
    bool anySelected = false;
    bool textEdited = false;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        // A carving also counts when its group is selected, even if it carries no selected flag
        // itself.
        if (!c->selected && !c->groupSelected())
            continue;
        anySelected = true;
        if (isText(c)) {
            // The text edit walks the whole selection itself: once is enough.
            if (!textEdited)
                editText();
            textEdited = true;
            handled = true;
            // Kinds with an editor of their own rule out the shared ones, so a mixed selection of,
            // say, a drill and an extrusion opens the drill editor alone.
            profileOk = puffOk = false;
        } else if (c->carvingType() == Carving::Keyhole || c->carvingType() == Carving::Drill) {
            if (host) {
                if (c->carvingType() == Carving::Keyhole)
                    host->editKeyhole(c);
                else
                    host->editDrill(c);
            }
            handled = true;
            profileOk = puffOk = false;
        } else if (surfaceType(c) == Surface::TypeEdgeProfile) {
            if (host)
                host->edgeProfile();
            handled = true;
            profileOk = puffOk = false;
        } else if (c->trajectory) {
            if (host)
                host->openTrajectoryPanel(c);
            handled = true;
            profileOk = puffOk = false;
        } else if (c->pocketData) {
            // The edit is a step of its own, not part of the previous command.
            if (history)
                history->checkPoint(QStringLiteral("Pocket Region"));
            if (host && host->editPocketRegion(board, c) != 0)
                board->renderInBackground(true);
            handled = true;
            profileOk = puffOk = false;
        } else if (!profileOk && !puffOk) {
            // With both shared editors ruled out, a carving that reached this point has nothing
            // left to contribute. The walk goes on, since a later text, drill or pocket must still
            // be handled.
            continue;
        } else if (const int t = surfaceType(c)) {
            // A mirror copy is replaced by its source, so the editor works on the carving the copy
            // follows.
            Carving* master = c->mirrorSource() ? c->mirrorSource() : c;
            type = t;
            // The range test relies on the order of the enum values from TypeExtrude to
            // TypeSweepRound; a type inserted between them would be sent to the profile editor
            // too.
            if (t >= Surface::TypeExtrude && t <= Surface::TypeSweepRound) {
                list.append(master);
                puffOk = false;
            } else if (t == Surface::TypePuff) {
                list.append(master);
                profileOk = false;
                puffSeen = c;
            } else if (t == Surface::TypeSweepRail) {
                // If the mirror source is also the sweep mate, going to the source would swap the
                // two partners, so the carving itself stays the base. The base goes into the list
                // before its mate.
                Carving* base = master == c->sweepMate ? c : master;
                list.append(base);
                if (base->sweepMate)
                    list.append(base->sweepMate);
                for (Carving* x : std::as_const(list))
                    x->setSelected(true, false);
                puffOk = false;
            } else {
                profileOk = puffOk = false;
            }
        } else if (profileOk && c->sweepMate && surfaceType(c->sweepMate)) {
            Carving* partner = c->sweepMate;
            type = surfaceType(partner);
            Carving* pm = partner->mirrorSource();
            list.append(pm && pm != c ? pm : partner);
            list.append(c);
            partner->setSelected(true, false);
            puffOk = false;
        } else {
            // A carving with neither a surface nor a suitable mate rules out both shared editors
            // for the whole selection.
            profileOk = puffOk = false;
        }
    }
    // With nothing selected on this face the click is still used up, so the view does not turn.
    if (!anySelected)
        handled = true;
    if (!handled && profileOk && !list.isEmpty()) {
        if (host)
            host->openProfileEditor(type, list);
        handled = true;
    } else if (!handled && puffOk && puffSeen) {
        if (history)
            history->checkPoint(QStringLiteral("Puff"));
        if (host && host->editPuff(board, puffSeen, list))
            board->renderInBackground(true);
        handled = true;
    }
    if (!handled)
        return baseDoubleClick(event);
    return 0;
}
