// The hit-test: for a pixel and the current tool, which action a press there
// would start; and the pick functions the gestures build on.
#include "editor/BoardEditor.h"

#include "editor/EditorHost.h"
#include "editor/EditorTools.h"
#include "editor/EditorUtil.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/CenterPt.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Dim.h"
#include "library/dialogs/PatternTools.h"

#include <QHash>
#include <QQueue>

#include <cmath>

namespace {

using EditorUtil::carvingOf;
using EditorUtil::dimEqual;

// An outline end of a figure that is not closed.
bool openEnd(const Vertex* v)
{
    // A construction or other helper vertex does not count as an end, nor does a vertex without a
    // carving.
    if (!v || v->vertexType != Vertex::OutlinePoint || !v->carving)
        return false;
    if (v->carving->carvingType() != Carving::VectorOutline)
        return false;
    auto* c = static_cast<Carving*>(v->carving);
    // An outline that closes automatically has no open end, even while its first and last vertices
    // are not linked.
    if (c->closed || c->autoClose)
        return false;
    // One missing neighbour is enough, so a lone vertex is an open end too.
    return !v->prevLink || !v->nextLink;
}

// Whether the carving sits directly in a group that moves as a whole.
bool inWholeGroup(const Vertex* v)
{
    if (!v || !v->carving)
        return false;
    auto* c = static_cast<Carving*>(v->carving);
    // Looks at the direct parent only; a whole group further up does not count here.
    return c->parent && c->parent->operationGroup;
}

} // namespace

// The tests run in order of priority and the first match decides, so moving one changes what a
// press does where targets overlap. out is written only where a bundle or a selected carving is
// hit, so the caller has to initialise it.
BoardEditor::HitAction BoardEditor::actionAt(const BoardPixel& pixel, void** out)
{
    const int T = currentTool();
    const int F = pixel.face;
    int K = -1;
    void* data = nullptr;
    // An index outside the pick list leaves K at -1, which matches none of the picks, and the
    // press is judged by tool and face alone.
    if (pixel.pickIndex >= 0 && pixel.pickIndex < int(pickObjects().size())) {
        K = pickObjects()[size_t(pixel.pickIndex)].type;
        data = pickObjects()[size_t(pixel.pickIndex)].data;
    }
    const bool viewTool = T == Tool::RotateTool || T == Tool::PanTool || T == Tool::MagnifyTool ||
                          T == Tool::LookAtTool;

    // A read-only view can still be turned, panned and zoomed; every other tool stops here.
    if (readOnly && !viewTool)
        return ActReadOnly;
    // Pending states come ahead of the tools: while an attachment, an anchor dialog or an
    // unfinished figure waits for a press, what lies under the pointer does not matter.
    if (attachPending)
        return ActAttachTarget;
    if (anchorDialogOpen && T == Tool::PositionGroupTool)
        return ActAnchorGroup;
    // The smart bezier tool is left out because a press on its own last vertex means something
    // else, which is decided in the vertex branch below.
    if (newFigure && T != Tool::SmartBezierTool)
        return ActDrawFigure;
    // Shift and Control together give any tool except the magnifier the look-at action. A negative
    // face means the pointer is off the board, where view actions are refused.
    if (T == Tool::LookAtTool || (T != Tool::MagnifyTool && shiftHeld() && controlHeld()))
        return F < 0 ? ActForbidden : ActLookAt;
    if (T == Tool::MagnifyTool)
        return F < 0 ? ActForbidden : ActZoom;
    if (T == Tool::RotateTool)
        return F < 0 ? ActForbidden : ActRotateView;
    if (T == Tool::PanTool)
        return F < 0 ? ActForbidden : ActPan;

    const bool trimming = T == Tool::TrimTool;
    // While trimming, labels and vertices are passed over so that they do not hide the curve under
    // the pointer. The radius label below is outside this test and answers for the trim tool as
    // well.
    if (!trimming) {
        switch (K) {
        case BoardPick::PickAttachLabel: return T == Tool::DetachTool ? ActRemoveAttachment : ActEditAttachment;
        case BoardPick::PickCarvingAttach1:
        case BoardPick::PickCarvingAttach2: return ActSetAttachment;
        case BoardPick::PickLengthLabel: return ActEditLength;
        case BoardPick::PickAngleLabel: return ActEditAngle;
        default: break;
        }
    }
    if (K == BoardPick::PickRadiusLabel)
        return ActEditRadius;

    if (K == BoardPick::PickVertex && !trimming) {
        auto* v = static_cast<Vertex*>(data);
        if (T == Tool::AttachTool || T == Tool::RemoveVertexTool || T == Tool::TangentTool)
            return ActVertexTool;
        if (T == Tool::RoundCornerTool)
            return ActRoundCorner;
        // A vertex pick may carry no vertex; the tool alone then picks the action, and the pointer
        // is not followed.
        if (!v)
            return T == Tool::SmartBezierTool ? ActExtendFigure : ActMoveVertex;
        const bool pathExtends = T == Tool::SegmentsTool || T == Tool::ConnectedTool || T == Tool::BezierTool ||
                                 T == Tool::SplineTool || T == Tool::ArcTool;
        const bool centreExtends = T == Tool::CircleTool || T == Tool::BezierOvalTool || T == Tool::PolygonTool ||
                                   T == Tool::StarTool;
        // Path tools continue a figure from an open end, centre tools start from a construction
        // vertex. With such a tool, any other vertex is moved instead.
        if ((pathExtends && openEnd(v)) || (centreExtends && v->vertexType == Vertex::ConstructionPoint))
            return ActExtendFigure;
        if (T != Tool::SmartBezierTool) {
            // A vertex of a hole or mortise group must not move alone, as that would distort the
            // group. The press moves the group when its box is shown and otherwise selects it.
            if (inWholeGroup(v))
                return groupBox.shown() ? ActMoveGroup : ActSelect;
            return ActMoveVertex;
        }
        // For the smart bezier tool, a vertex starts an extension when no figure is being drawn.
        // During drawing, the figure's last outline vertex toggles its tangent and other vertices
        // just continue the figure.
        if (!newFigure)
            return ActExtendFigure;
        return v == newFigure->last(Vertex::OutlinePoint) ? ActToggleTangent : ActDrawFigure;
    }

    switch (K) {
    case BoardPick::PickArcMidpoint: return ActMoveArcMidpoint;
    case BoardPick::PickGroupScale: return ActScaleGroup;
    // The smart bezier tool ignores both handle picks. They break out of the switch, and the press
    // goes on to the tests below.
    case BoardPick::PickPrevHandle:
        if (T != Tool::SmartBezierTool)
            return ActMovePrevHandle;
        break;
    case BoardPick::PickNextHandle:
        if (T != Tool::SmartBezierTool)
            return ActMoveNextHandle;
        break;
    case BoardPick::PickCenter: return ActMoveCenter;
    case BoardPick::PickWaveEdgeY0:
    case BoardPick::PickWaveEdgeY1: return ActSetAmplitude;
    case BoardPick::PickWaveEdgeX0:
    case BoardPick::PickWaveEdgeX1: return ActSetWavelength;
    default: break;
    }

    // The pattern tool draws only once a pattern has been chosen; before that its press falls
    // through to the selection tests.
    bool patternChosen = false;
    if (T == Tool::PatternTool) {
        EditorHost* h = EditorHost::instance();
        PatternTools* tools = h ? h->patternTools() : nullptr;
        patternChosen = tools && tools->selected().body;
    }
    if (patternChosen || EditorTools::isFigureTool(T))
        return F < 0 ? ActForbidden : ActDrawFigure;
    if (EditorTools::isPathTool(T)) {
        if (F < 0)
            return ActForbidden;
        const bool anyCarving = T == Tool::MakeEqualTool;
        const int tol = int(carvingTolerance());
        // A path tool that finds no path within tolerance selects instead, so the user can change
        // the selection without leaving the tool.
        if (pixel.board && pixel.board->pathAt(F, int(pixel.x), int(pixel.y), tol, !anyCarving))
            return ActPathTool;
        return ActSelect;
    }
    if (T == Tool::EditTabsTool)
        return K == BoardPick::PickCutArrow ? ActReverseCut : ActTab;

    // The bundle picks come after the drawing and path tools, so those tools can work on top of a
    // selected bundle.
    if (K == BoardPick::PickBundleScale)
        return ActScaleBundle;
    if (K == BoardPick::PickBundleRotate)
        return ActRotateBundle;
    if (K == BoardPick::PickBundle) {
        // A bundle pick without data still moves, but hands the caller a null carving.
        if (out)
            *out = data ? static_cast<BundlePick*>(data)->carving : nullptr;
        return ActMoveObject;
    }
    if ((T == Tool::PointerTool || T == Tool::RoundCornerTool) && K == BoardPick::PickGroupRotate)
        return ActRotateGroup;

    // The route tool skips this test, so a press on a selected carving does not start moving it.
    // Locked carvings are left out by the false argument.
    if (T != Tool::RouteTool) {
        if (Carving* c = findSelected(pixel, false)) {
            if (out)
                *out = c;
            // A carving belonging to the shown group box takes the whole group along.
            return groupBox.carvings.contains(c) ? ActMoveGroup : ActMoveObject;
        }
    }

    if (groupBox.shown() && groupBox.board) {
        BoardPixel p = pixel;
        bool onBox = p.board == groupBox.board && p.face == groupBox.face;
        // The pointer may be on another face, or on none, and still lie over the box. The screen
        // position is therefore mapped again onto the box's own face, and the result counts only
        // if it really landed there.
        if (!onBox) {
            p = mapCoord(pixel.screenX, pixel.screenY, groupBox.board, groupBox.face);
            onBox = p.board == groupBox.board && p.face == groupBox.face;
        }
        const auto within = [](double v, double lo, double hi) {
            return (v >= lo || dimEqual(v, lo)) && (v <= hi || dimEqual(v, hi));
        };
        // The box is widened by one unit on each side, with dimEqual deciding at the limits. A box
        // from 100 to 300 accepts x from 99 to 301.
        if (onBox && within(p.x, groupBox.left - 1, groupBox.right + 1) && within(p.y, groupBox.top - 1, groupBox.bottom + 1))
            return ActMoveGroup;
    }
    return F < 0 ? ActForbidden : ActSelect;
}

// Off the board, the search falls back to the face holding the current selection, so a carving
// that hangs over the edge can still be grabbed there.
Carving* BoardEditor::findSelected(const BoardPixel& pixel, bool includeLocked)
{
    const int tol = int(carvingTolerance());
    if (pixel.board && pixel.face >= 0) {
        // Nothing can be picked up while the board previews its trajectory.
        if (pixel.board->previewsTrajectory())
            return nullptr;
        return pixel.board->selectionAt(pixel.face, int(pixel.x), int(pixel.y), tol, nullptr, includeLocked);
    }
    if (selBoard && selFaceIndex >= 0 && selFaceIndex < 6 && selBoard->numSelected(selFaceIndex) > 0) {
        const BoardPixel p = mapCoord(pixel.screenX, pixel.screenY, selBoard, selFaceIndex);
        // The mapping may end on another face or board; the coordinates would then have no meaning
        // for this selection.
        if (p.board != selBoard || p.face != selFaceIndex || selBoard->previewsTrajectory())
            return nullptr;
        return selBoard->selectionAt(p.face, int(p.x), int(p.y), tol, nullptr, includeLocked);
    }
    return nullptr;
}

// Walks breadth first along active zero-distance constraints, so points joined through others
// count: with a tied to m and m tied to b, a and b are connected. A point is not reported as
// connected to itself, which is why findConnectible compares identity separately.
bool BoardEditor::isConnected(ConsPoint* a, ConsPoint* b)
{
    if (!a || !b)
        return false;
    QSet<ConsVar*> seen{a};
    QQueue<ConsVar*> walk;
    walk.enqueue(a);
    while (!walk.isEmpty()) {
        ConsVar* p = walk.dequeue();
        for (int i = 0; i < p->constraints.count; ++i) {
            const Constraint* c = p->constraints.at(i);
            // The count test comes before var(2) is read below, since a distance constraint here
            // needs its two points and its value.
            if (c->kind != Constraint::Distance || !c->active || c->count < 3)
                continue;
            // Only a distance with axis 0 and the shared zero value makes points coincide;
            // distances with another axis or value do not join them.
            if (static_cast<const DistanceCons*>(c)->axis != 0 || c->var(2) != ConsValue::zero())
                continue;
            ConsVar* other = c->var(0) == p ? c->var(1) : c->var(1) == p ? c->var(0) : nullptr;
            if (!other || seen.contains(other))
                continue;
            if (other == b)
                return true;
            // Marked when queued rather than when visited, so a ring of constraints ends the walk
            // and no point is queued twice.
            seen.insert(other);
            walk.enqueue(other);
        }
    }
    return false;
}

// Finds the nearest hit that the point could still be joined to on the given board and face. Point
// may be null, which drops the checks against it. A hit on an arc centre returns the vertex that
// owns the centre, not the centre point itself.
Vertex* BoardEditor::findConnectible(Board* board, int face, ConsPoint* point)
{
    const auto& objects = pickObjects();
    const auto& list = hits();
    // The hits are listed farthest first; walk them nearest first.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->object < 0 || it->object >= int(objects.size()))
            continue;
        const PickObject& o = objects[size_t(it->object)];
        if (o.type != BoardPick::PickVertex && o.type != BoardPick::PickCenter)
            continue;
        auto* v = static_cast<Vertex*>(o.data);
        if (!v || !v->carving)
            continue;
        auto* c = static_cast<Carving*>(v->carving);
        if (c->board() != static_cast<CarvingBoard*>(board) || c->face() != face)
            continue;
        if (o.type == BoardPick::PickVertex) {
            // Skips the point itself and ends already joined to it, then goes on to hits further
            // back, because a joined end usually lies on the same spot.
            if (!openEnd(v) || v == point || (point && isConnected(point, v)))
                continue;
            return v;
        }
        if (o.type == BoardPick::PickCenter && v->centerPt) {
            ConsPoint* centre = v->centerPt;
            if (centre == point || (point && isConnected(point, centre)))
                continue;
            return v;
        }
    }
    return nullptr;
}

namespace {

// The first selected carving of the face other than the excluded one.
Carving* firstOtherSelected(Board* board, int face, const Carving* excluded)
{
    for (Carving* c : EditorUtil::selectedCarvings(board, face))
        if (c != excluded)
            return c;
    return nullptr;
}

// Returns 1 when the pointer is clearly further from the point vertically than horizontally, and 2
// otherwise, ties included. Offsets of 5 across and 12 down give 1; 12 across and 5 down give 2.
int kindFor(const ConsPoint* p, const BoardPixel& pixel)
{
    const double ax = std::fabs(pixel.x - p->x), ay = std::fabs(pixel.y - p->y);
    return (ay > ax && !dimEqual(ax, ay)) ? 1 : 2;
}

} // namespace

// Measures straight-line distance to the outline and midpoint vertices of the first selected
// carving. When nothing is found out keeps its value, so callers start it at null.
void BoardEditor::closestEdge(Board* board, int face, double x, double y, int, ConsPoint** out)
{
    Carving* c = firstOtherSelected(board, face, nullptr);
    if (!c)
        return;
    double best = -1;
    for (Vertex* v : c->vertices()) {
        if (v->vertexType != Vertex::OutlinePoint && v->vertexType != Vertex::MidPoint)
            continue;
        const double d = std::hypot(v->x() - x, v->y() - y);
        if (best < 0 || d < best) {
            best = d;
            *out = v;
        }
    }
}

ConsPoint* BoardEditor::attachmentPoint(const BoardPixel& pixel, int* kind)
{
    Carving* own = carvingOf(targetVertex);
    if (!own || pixel.board != static_cast<Board*>(own->board()) || pixel.face != own->face())
        return nullptr;
    // closestEdge looks at the first selected carving without excluding any, so the choice is
    // unambiguous only with exactly one selected.
    if (EditorUtil::selectedCarvings(pixel.board, pixel.face).size() != 1)
        return nullptr;
    ConsPoint* p = nullptr;
    closestEdge(pixel.board, pixel.face, pixel.x, pixel.y, 0, &p);
    if (p && kind)
        *kind = kindFor(p, pixel);
    return p;
}

// Like attachmentPoint, but measures to another selected carving and lets a centre attach to a
// centre. The pixel must be on the board and face of the target vertex's carving, otherwise the
// result is null.
ConsPoint* BoardEditor::carvingAttachmentPoint(const BoardPixel& pixel, int* kind)
{
    Carving* own = carvingOf(targetVertex);
    if (!own || pixel.board != static_cast<Board*>(own->board()) || pixel.face != own->face())
        return nullptr;
    ConsPoint* p = nullptr;
    closestVertex(pixel.board, pixel.face, pixel.x, pixel.y, 0, &p, nullptr);
    auto* src = dynamic_cast<Vertex*>(attachSource);
    const bool centreSource = dynamic_cast<Vertex::CenterPt*>(attachSource) != nullptr;
    // A source that is itself a centre, either of an arc or as a construction vertex, also gets
    // the other carving's centre as a candidate.
    if (centreSource || (src && src->vertexType == Vertex::ConstructionPoint)) {
        if (Carving* other = firstOtherSelected(pixel.board, pixel.face, own)) {
            ConsPoint* alt = other->first(Vertex::ConstructionPoint);
            // Without a construction vertex, the centre of the first arc stands in.
            if (!alt)
                for (Vertex* v : other->vertices())
                    if (v->form == Vertex::ArcForm && v->centerPt) {
                        alt = v->centerPt;
                        break;
                    }
            if (alt) {
                const double dAlt = std::hypot(alt->x - pixel.x, alt->y - pixel.y);
                // The centre wins ties, so a centre and an outline vertex both 40 units away give
                // the centre.
                if (!p || dAlt <= std::hypot(p->x - pixel.x, p->y - pixel.y))
                    p = alt;
            }
        }
    }
    if (p && kind)
        *kind = kindFor(p, pixel);
    return p;
}

// Picks the vertex that lines up best with the pointer in x or in y, not the one nearest in a
// straight line. From (100, 100), a vertex at (103, 160) is off by 3 in x and one at (140, 110) by
// 10 in y, so the first wins although it is further away.
void BoardEditor::closestVertex(Board* board, int face, double x, double y, int, ConsPoint** out, double*)
{
    Carving* c = firstOtherSelected(board, face, carvingOf(targetVertex));
    if (!c || !out)
        return;
    Vertex* bestX = nullptr;
    Vertex* bestY = nullptr;
    double dx = 0, dy = 0;
    for (Vertex* v : c->vertices()) {
        if (v->vertexType == Vertex::ConstructionPoint)
            continue;
        const double ex = std::fabs(v->x() - x), ey = std::fabs(v->y() - y);
        if (!bestX || ex < dx) {
            bestX = v;
            dx = ex;
        }
        if (!bestY || ey < dy) {
            bestY = v;
            dy = ey;
        }
    }
    // Both candidates are set by the same first vertex, so testing one covers both. out is
    // untouched here.
    if (!bestX)
        return;
    *out = dx <= dy ? bestX : bestY;
}

void BoardEditor::doSelection(Carving* carving, bool toggle, BoardPixel* at)
{
    if (!carving)
        return;
    // A carving inside groups is never selected alone: the selection goes to its outermost group.
    CarvingNode* node = carving;
    while (node->parent)
        node = node->parent;
    node->setSelected(toggle ? !node->selected : true, true);
    auto* board = static_cast<Board*>(carving->board());
    if (node->selected) {
        // Choosing a cut makes sense only for an ungrouped carving, and only when the press
        // position is known.
        if (node == carving && at)
            EditorUtil::selectNearestCut(carving, at->x, at->y);
        // The selection lives on one face at a time. Moving to another face clears the old one,
        // and the node is then selected again so that it ends up selected whatever the clearing
        // did.
        if (board != selBoard || node->face() != selFaceIndex) {
            if (selBoard && selFaceIndex >= 0 && selFaceIndex < 6)
                selBoard->clearSelected(selFaceIndex);
            node->setSelected(true, true);
            selBoard = board;
            selFaceIndex = node->face();
            emit faceSelected(selBoard, selFaceIndex);
        }
        selSerial = -1;
        return;
    }
    // Reached only when the press deselected the node; the info panel is then refreshed for the
    // board.
    if (board && inMainWindow()) {
        if (ViewHost* h = ViewHost::instance())
            h->showCarvingInfo(board);
    }
}
