// The figures of one board face: the outlines of its carvings, the handles,
// markers and dimensions of the selected figures with their pick objects, the
// figure tool's preview, vertex markers, holding-tab markers and the angles at
// the corners of selected outlines.
#include "views/BoardWin.h"

#include "views/BoardTool.h"
#include "views/BoardWinUtil.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "carving/LaserSettings.h"
#include "constraints/AngleCons.h"
#include "constraints/CenterPt.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "geometry/Path.h"
#include "paths/SmPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace {

// Paints one face of a board in successive passes over its carving tree and registers pick objects
// along the way, with a number for the kind and mostly a vertex as data. When the drawing is not
// interruptible, the outline passes also gather the selected carvings into the shared group box,
// which is therefore drawn after them. Suggested references are collected while a carving's
// vertices are walked and drawn once the walk has shown which axes are still free. Tab markers
// replace the vertex markers while the tab tool is active. Marker sizes are divided by the GL
// scale, so they look the same at every zoom.
int r(double v) { return int(std::lround(v)); }

// Tool 22 shows only the points with a cut of their own, every other tool all the others.
bool shownByTool(const Vertex* v, int tool)
{
    // Comparing the two conditions lets a point through when both hold or neither does, so one
    // test serves the routing tool and all the others.
    return (tool == BoardTool::RouteTool) == (v->vertexType == Vertex::DistancePoint);
}

bool isLaserCarving(Carving* c)
{
    // The settings in effect and the carving's own laser operation are separate sources; either
    // one is enough.
    return c->effectiveLaserSettings().op != LaserSettings::None || c->laserOp() != 0;
}

bool outlineLessPattern(const Carving* c)
{
    // A missing body and a body without vector data count alike: there is no path to draw, so
    // callers fall back to the bounding box.
    return c->carvingType() == Carving::PatternCarving && (!c->pattern.body || !c->pattern.body->vdata);
}

// The box-display flag of the carving model is not kept by any carving yet,
// so a carving is drawn as a box for its kind alone: edge routs, and pattern
// carvings without an outline.
bool drawnAsBox(const Carving* c) { return c->carvingType() == Carving::EdgeRout || outlineLessPattern(c); }

// A group moved as a whole (mortises and drill groups) shows its members' attachments.
bool inAttachingGroup(const Carving* c)
{
    // The search starts at the parent and goes outward through all levels. Both flags must be set
    // on the same group, so a selected plain group inside a selected operation group does not end
    // the search.
    for (CarvingGroup* g = c->parent; g; g = g->parent)
        if (g->selected && g->operationGroup)
            return true;
    return false;
}

} // namespace

void BoardWin::drawFigures(Board* board, int f, bool interruptible)
{
    const int tool = currentTool();
    const float s = glScale();
    // Lengths are divided by this before they are shown, so a board without a positive value falls
    // back to 1 rather than dividing by zero.
    const double upm = board->upm > 0 ? board->upm : 1.0;
    const QList<CarvingNode*>& roots = board->rootList(f);
    const QFont arial(QStringLiteral("Arial"), 10);
    // The box holds carvings of a single face. An empty box accepts any carving and takes its
    // board and face from it; GroupBox::add does not compare them itself, so this test has to come
    // first.
    auto boxCanTake = [&] {
        return groupBox.carvings.isEmpty() || (groupBox.board == board && groupBox.face == f);
    };

    // The pending attachment of the attach command.
    if (pendingAttachment.carving && pendingAttachment.carving->board() == board &&
        pendingAttachment.carving->face() == f && faceVisible[f])
        drawAttachment(pendingAttachment.a, pendingAttachment.b, pendingAttachment.direction, 0, nullptr, Yellow);

    // A. Outlines of the carvings that are not selected.
    if (options.viewLines) {
        CarvingNodeIterator it(roots, CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
            auto* c = static_cast<Carving*>(node);
            // Selected carvings are left to the next pass, which draws them in white, and a
            // carving shadowed by a union is not outlined on its own.
            if (c->selected || c->shadowedByUnion())
                continue;
            setColor(Black);
            // The carving is selected through its group and not by itself, so the pass over
            // selected nodes does not treat it as a selected carving. It is therefore boxed and
            // outlined here, whatever its cut depth.
            if (c->groupSelected()) {
                if (!interruptible && boxCanTake())
                    groupBox.add(c);
                setColor(White);
                if (drawnAsBox(c)) {
                    int x = 0, y = 0, w = 0, h = 0;
                    c->dimensionsRounded(&x, &y, &w, &h);
                    drawLine(1.5f, x, y, 1, x + w, y, 1, Dashed);
                    drawLine(1.5f, x + w, y, 1, x + w, y + h, 1, Dashed);
                    drawLine(1.5f, x + w, y + h, 1, x, y + h, 1, Dashed);
                    drawLine(1.5f, x, y + h, 1, x, y, 1, Dashed);
                } else {
                    drawPath(c);
                }
                continue;
            }
            if (drawnAsBox(c))
                continue;
            // A laser carving keeps its outline even with a cut depth. Other carvings get one only
            // without a depth, and then only if nothing else stands for them: no centreline
            // pattern, drill, enclosing vector group or cut-out with paths of its own.
            bool draw = isLaserCarving(c);
            if (!draw && !c->hasCutDepth()) {
                const bool centreLine = c->pattern.body && c->pattern.body->renderMode == Pattern::Centerline;
                const bool cutOutDrawn = c->cutOut && !c->cutPathList.isEmpty();
                draw = !centreLine && c->carvingType() != Carving::Drill && !c->enclosingVectorGroup() &&
                       !cutOutDrawn;
            }
            if (draw)
                drawPath(c);
        }
    }

    // B. The selected figures.
    {
        CarvingNodeIterator it(roots, CarvingNodeIterator::SelectedOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
            // Recorded before the type test below, so that a selected group marks this face as the
            // selected one too. An interruptible drawing leaves the selection state alone.
            if (!interruptible) {
                selBoard = board;
                selFaceIndex = f;
                selSerial = board->selectState;
            }
            // The iterator also delivers groups, which must not reach the cast to Carving.
            if (node->type != CarvingNode::CarvingNodeType)
                continue;
            auto* c = static_cast<Carving*>(node);
            // On a trajectory board the vertex decorations and the group box are skipped, while
            // the outline and attachments further down are still handled.
            if (!board->trajectoryBoard) {
                if (!interruptible && boxCanTake())
                    groupBox.add(c);
                for (Vertex* v : std::as_const(c->vertices())) {
                    if (!shownByTool(v, tool))
                        continue;
                    const double vx = v->x(), vy = v->y();
                    double ex = 0, ey = 0;
                    if (v->getExtent(&ex, &ey)) {
                        setColor(White);
                        drawLine(1.5f, r(vx), r(vy), 1, r(ex), r(ey), 1, Solid);
                    }
                    const D<double> centre = v->center();
                    // A centre at 0,0 is drawn only when its zero flag is set, which tells a real
                    // centre at the origin from a vertex that has none.
                    if (centre.zero || !Cons::dimZero(centre.dx) || !Cons::dimZero(centre.dy)) {
                        setColor(Yellow);
                        drawSphere(3 / s, float(centre.dx), float(centre.dy), 0);
                        // The pick object carries the vertex and not its centre point, so whoever
                        // handles kind 14 has to go from the vertex to the centre.
                        pickSphere(3 / s, float(centre.dx), float(centre.dy), 0, 14, v);
                        double mx = 0, my = 0;
                        if (v->form == Vertex::ArcForm && v->arcMidpoint(&mx, &my))
                            drawLine(0.5f, r(centre.dx), r(centre.dy), 1, r(mx), r(my), 1, Dotted);
                        // Without the null test, an absent hover point would equal the absent
                        // centre point of a vertex and put chevrons on it.
                        if (hoverPoint && hoverPoint == v->centerPt)
                            drawChevrons(r(centre.dx), r(centre.dy));
                    }
                    if (hoverPoint == v || (v == dragVertex && !newFigure))
                        drawChevrons(r(vx), r(vy));
                    if ((v->form == Vertex::SineForm || v->form == Vertex::SpiralForm) && v->cachedPath &&
                        !v->cachedPath->isEmpty()) {
                        // Sine and spiral segments are resized by the box around their cached
                        // path. Its four sides have pick kinds of their own: 8 at minimum y, 11 at
                        // maximum x, 9 at maximum y and 10 at minimum x. They all carry the same
                        // vertex, so only the kind tells the sides apart.
                        const Path* p = v->cachedPath;
                        const int x0 = r(p->minX()), y0 = r(p->minY()), x1 = r(p->maxX()), y1 = r(p->maxY());
                        setColor(Yellow);
                        drawLine(1.5f, x0, y0, 1, x1, y0, 1, Solid);
                        drawLine(1.5f, x1, y0, 1, x1, y1, 1, Solid);
                        drawLine(1.5f, x1, y1, 1, x0, y1, 1, Solid);
                        drawLine(1.5f, x0, y1, 1, x0, y0, 1, Solid);
                        // pickLine gets its width divided by the scale, whereas drawLine is given
                        // the plain 1.5.
                        const float w = 1.5f / s;
                        pickLine(w, float(x0), float(y0), 0, float(x1), float(y0), 0, 8, v);
                        pickLine(w, float(x1), float(y0), 0, float(x1), float(y1), 0, 11, v);
                        pickLine(w, float(x1), float(y1), 0, float(x0), float(y1), 0, 9, v);
                        pickLine(w, float(x0), float(y1), 0, float(x0), float(y0), 0, 10, v);
                    }
                    Vertex* peer = nullptr;
                    // The second result is the following vertex; it stays null at the open end of
                    // an outline, and the segment mark below is then left out.
                    v->findPeers(nullptr, &peer);
                    if (v->form == Vertex::LineForm && c->carvingType() == Carving::VectorOutline &&
                        v->join != Vertex::PathJoin && peer) {
                        const double hx = std::fabs(peer->x() - vx) / 2, hy = std::fabs(peer->y() - vy) / 2;
                        // m is the distance of the mark from its segment and t half its length. At
                        // scale 2 they are 13 and 5; at scale 0.5 the distance would be 50 but is
                        // held at 25, while t grows to 20.
                        const int m = std::min(int(25 / s + 0.5), 25), t = int(10 / s + 0.5);
                        setColor(White);
                        if (v->isHorizontal()) {
                            // The side follows the direction of travel. An outline running +x, +y,
                            // -x, -y gets all its marks outside, the reverse course all inside.
                            // From x 100 to 300 at y 50 with scale 2, the mark runs from 195 to
                            // 205 at y 37.
                            if (peer->x() > vx)
                                drawLine(1.5f, r(vx + hx - t), r(vy - m), 1, r(vx + hx + t), r(vy - m), 1);
                            else
                                drawLine(1.5f, r(vx - hx - t), r(vy + m), 1, r(vx - hx + t), r(vy + m), 1);
                        } else if (v->isVertical()) {
                            if (peer->y() > vy)
                                drawLine(1.5f, r(vx + m), r(vy + hy - t), 1, r(vx + m), r(vy + hy + t), 1);
                            else
                                drawLine(1.5f, r(vx - m), r(vy - hy - t), 1, r(vx - m), r(vy - hy + t), 1);
                        }
                    }
                }
            }
            if (c->carvingType() == Carving::PatternCarving && tiltShown) {
                double x = 0, y = 0, w = 0, h = 0;
                c->dimensions(&x, &y, &w, &h);
                drawTiltQuad(float(x + w / 2), float(y + h / 2), 1, float(w), float(h), c->hTiltAngle, c->vTiltAngle);
            }
            // The colour and line type are set again here because the decorations above leave
            // their own behind.
            if (!c->shadowedByUnion()) {
                endDraw();
                setColor(White);
                setLineType(Solid);
                drawPath(c);
            }
            // A new figure has nothing to preview until a vertex is being dragged or a first
            // outline or construction point exists.
            if (c == newFigure &&
                (dragVertex || c->last(Vertex::OutlinePoint) || c->last(Vertex::ConstructionPoint)))
                drawToolPreview(c);

            // Attachments, suggested board references and segment lengths.
            std::array<AdvCons, 2>& refs = advCons[c];
            // Emptied on each drawing, so that a suggestion from an earlier one does not outlive
            // the attachment that has since replaced it.
            refs = {};
            bool xFree = true, yFree = true;
            if (faceVisible[f])
                for (Vertex* v : std::as_const(c->vertices())) {
                    if (!shownByTool(v, tool))
                        continue;
                    // The two flags are shared by all vertices of the carving: an attachment found
                    // at one of them can rule out suggestions for that axis at those that follow.
                    drawAttachments(board, v, &xFree, &yFree);
                    if (v->centerPt)
                        drawAttachments(board, v->centerPt, &xFree, &yFree);
                    const int type = v->vertexType;
                    if (type == Vertex::OutlinePoint || type == Vertex::MidPoint || type == Vertex::ConstructionPoint) {
                        // Direction 1 fills the first suggestion and direction 2 the second. Both
                        // are handed on from vertex to vertex, so advAttach can weigh each new
                        // candidate against the one already held.
                        if (xFree)
                            advAttach(v, 1, &refs[0]);
                        if (yFree)
                            advAttach(v, 2, &refs[1]);
                    }
                    Vertex* peer = nullptr;
                    v->findPeers(nullptr, &peer);
                    if (type != Vertex::OutlinePoint || !v->hasMidpoint() || v->form != Vertex::LineForm ||
                        c->carvingType() != Carving::VectorOutline || !peer)
                        continue;
                    QColor colour = Qt::blue;
                    QString text;
                    // A constrained length shows the value of its constraint, yellow when it is
                    // read-only. Otherwise the distance is measured: with upm 1000, ends 3000
                    // apart in x and 4000 in y are labelled as 5.
                    if (Constraint* k = distConstraint(v, peer, VCBoth)) {
                        ConsValue* value = k->value(2);
                        colour = value->isReadOnly() ? QColor(Qt::yellow) : QColor(Qt::blue);
                        text = BoardWinUtil::fmtLabel(value, value->value / upm, 3);
                    } else {
                        text = BoardWinUtil::fmtLabel(nullptr, std::hypot(peer->x() - v->x(), peer->y() - v->y()) / upm,
                                                      3);
                    }
                    drawLabel(arial, colour, text, r((v->x() + peer->x()) / 2), r((v->y() + peer->y()) / 2), 1, 4, v,
                              false);
                }
            if (faceVisible[f] && options.viewLabels) {
                // The flag is tested again because a later vertex may have turned out to be
                // attached after an earlier one had already supplied a suggestion.
                if (xFree && refs[0].point)
                    drawAttachment(refs[0].vertex, refs[0].point, 1, 6, c, Green);
                if (yFree && refs[1].point)
                    drawAttachment(refs[1].vertex, refs[1].point, 2, 7, c, Green);
            }
        }
        // From here on the whole face is treated at once, so this has to follow the loop that
        // completes the group box.
        drawGroupAttachments(board, f);
        drawEqualRefMarker(board, f, tool);
        if (tool != BoardTool::SmartBezierTool && tool != BoardTool::EditTabsTool)
            drawGroupBox(board, f);
    }

    // C. Vertex markers and holding tabs.
    if (!board->trajectoryBoard) {
        CarvingNodeIterator it(roots, CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
            auto* c = static_cast<Carving*>(node);
            // Members of a moved operation group show their vertices without being selected
            // themselves.
            if (!c->selected && !inAttachingGroup(c))
                continue;
            // The markers of such a mirror are left out when its source already feeds a union.
            if (c->isMirror() && c->mirrorSource() && c->mirrorSource()->hasDerivedUnion())
                continue;
            if (tool == BoardTool::EditTabsTool && c->placedTabs) {
                drawTabMarkers(c);
                continue;
            }
            // A union shows the vertices of its first source, so the markers and their pick
            // objects then refer to that source and not to the union.
            Carving* source = c;
            if (c->carvingType() == Carving::Union && !c->derivedSources.isEmpty())
                source = c->derivedSources.first();
            const bool construction = source->first(Vertex::ConstructionPoint) != nullptr;
            for (Vertex* v : std::as_const(source->vertices())) {
                if (options.endPointsOnly && !(v->vertexType == Vertex::OutlinePoint && v->isEndpoint()))
                    continue;
                // A point that may move along neither axis gets no marker and cannot be picked
                // here.
                if (!(v->allowX || v->allowY) || !shownByTool(v, tool))
                    continue;
                const double vx = v->x(), vy = v->y();
                const bool small = v->vertexType == Vertex::MidPoint || v->vertexType == Vertex::ConstructionPoint;
                const float rad = (small ? 4 : 5) / s;
                setColor(BoardWinUtil::vertexColor(v));
                drawSphere(rad, float(vx), float(vy), 0);
                pickSphere(rad, float(vx), float(vy), 0, 2, v);
                double mx = 0, my = 0;
                // Figures built round a construction point (ellipses) show no arc handles.
                if (v->form == Vertex::ArcForm && !construction && v->arcMidpoint(&mx, &my)) {
                    setColor(Green);
                    drawSphere(4 / s, float(mx), float(my), 0);
                    pickSphere(4 / s, float(mx), float(my), 0, 12, v);
                    // The label has a pick kind of its own, 13, so that the radius can be told
                    // from the arc handle, 12, although both carry the same vertex.
                    if (v->hasCenter())
                        drawLabel(arial, v->radiusFixed() ? QColor(Qt::yellow) : QColor(Qt::blue),
                                  QStringLiteral("R=") + BoardWinUtil::fmtFloat(v->radius() / upm, 3), r(mx), r(my),
                                  1, 13, v, false);
                }
                if (options.viewControlPoints && v->form == Vertex::BezierForm) {
                    double hx = 0, hy = 0;
                    if (v->getNextBezierControlPoint(hx, hy)) {
                        setColor(LightBlue);
                        drawSphere(4 / s, float(hx), float(hy), 0);
                        pickSphere(4 / s, float(hx), float(hy), 0, 17, v);
                        setColor(Black);
                        drawLine(2, r(vx), r(vy), 1, r(hx), r(hy), 1, Dotted);
                    }
                    // The far handle of the segment belongs to the next vertex, so the pick object
                    // carries n, not v. Both handles of a Bezier segment are thus drawn from the
                    // vertex that starts it, and n may be null at an open end.
                    Vertex* n = v->nextLink;
                    if (n && n->getPrevBezierControlPoint(hx, hy)) {
                        setColor(LightBlue);
                        drawSphere(4 / s, float(hx), float(hy), 0);
                        pickSphere(4 / s, float(hx), float(hy), 0, 16, n);
                        setColor(Black);
                        drawLine(2, r(n->x()), r(n->y()), 1, r(hx), r(hy), 1, Dotted);
                    }
                }
                if (v->join == Vertex::TangentJoin && faceVisible[f])
                    drawLabel(arial, Qt::yellow, QStringLiteral("T"), r(vx), r(vy), 1, 0, nullptr, false);
            }
        }
    }

    // E. Angles at the straight corners of selected outlines.
    CarvingNodeIterator it(roots, CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
        auto* c = static_cast<Carving*>(node);
        if (c->carvingType() != Carving::VectorOutline)
            continue;
        for (Vertex* v : std::as_const(c->vertices())) {
            Vertex *prev = nullptr, *next = nullptr;
            v->findPeers(&prev, &next);
            // A vertex's form describes the segment that leaves it, so the form of prev covers the
            // side coming in and that of v the side going out. Both must be straight for the
            // corner to have an angle.
            if (v->vertexType != Vertex::OutlinePoint || v->join != Vertex::PlainJoin || v->form != Vertex::LineForm ||
                !prev || !next || prev->form != Vertex::LineForm || prev->join == Vertex::PathJoin ||
                next->join == Vertex::PathJoin)
                continue;
            double angle;
            bool smallerArc = true;
            ConsPoint *a = prev, *b = next;
            ConsValue* named = nullptr;
            if (Constraint* k = angleConstraint(prev, v, next)) {
                ConsValue* value = k->value(3);
                angle = value->value;
                setColor(value->isReadOnly() ? Yellow : Green);
                // Only an angle clearly above 180, such as 270, asks for the large arc; one that
                // equals 180 by Dim's comparison does not.
                smallerArc = !(angle > 180 && !Dim(angle).isEqual(180));
                // The rays follow the constraint's own points rather than prev and next, so that
                // the arc spans the angle its value belongs to.
                a = k->point(0);
                b = k->point(2);
                named = value;
            } else {
                angle = AngleCons::angle(prev, v, next);
                // An unconstrained corner is always shown by its smaller angle: 270 becomes 90,
                // which matches the smaller arc drawn for it.
                if (angle > 180)
                    angle = 360 - angle;
                setColor(Green);
            }
            // The arc goes with its label; when labels are off, neither is drawn.
            if (!labelsShown())
                continue;
            float lx = 0, ly = 0;
            Point3d<float> d1(float(a->x - v->x()), float(a->y - v->y()), 0);
            Point3d<float> d2(float(b->x - v->x()), float(b->y - v->y()), 0);
            // drawAngle also delivers lx and ly, the place for the label, so it has to run before
            // drawAngleLabel.
            drawAngle(lx, ly, 0.5f, float(v->x()), float(v->y()), 1, 20 / s, d1, d2, Solid, smallerArc);
            if (faceVisible[f])
                drawAngleLabel(lx, ly, BoardWinUtil::fmtLabel(named, angle, 1), v);
        }
    }
}

// Needs a carving with placed tabs, since the list is dereferenced at once; the caller tests for
// it. Besides the tabs it draws the start of the smooth path and a handle beside a reference
// segment.
void BoardWin::drawTabMarkers(Carving* c)
{
    const float s = glScale();
    const QList<TykMath::Point2d>& tabs = *c->placedTabs;
    double ax = 0, ay = 0, bx = 0, by = 0;
    bool ends = false;
    Vertex* first = c->first(Vertex::OutlinePoint);
    Vertex* last = c->last(Vertex::OutlinePoint);
    SmPath* smooth = c->getSmPath();
    // The handle is placed by the first and last outline points. Without them the first two
    // samples of the smooth path serve, and with neither there is no handle.
    if (first && last) {
        ax = first->x();
        ay = first->y();
        bx = last->x();
        by = last->y();
        ends = true;
    } else if (smooth && smooth->sampleCount() >= 2) {
        smooth->getPoint(0, ax, ay);
        smooth->getPoint(1, bx, by);
        ends = true;
    }
    if (smooth) {
        setColor(Red);
        drawSphere(2 * 5 / s, float(smooth->startX()), float(smooth->startY()), -5 / s);
    }
    for (int i = 0; i < tabs.size(); ++i) {
        const bool hovered = c == hoverTabCarving && i == hoverTabIndex;
        setColor(hovered ? Yellow : Green);
        const float rad = (hovered ? 1.6f : 1.0f) * 5 / s;
        drawSphere(rad, float(tabs[i].x), float(tabs[i].y), 0);
        // The tab's index travels in the pointer itself. It must be cast back and never
        // dereferenced, and the first tab arrives as a null pointer.
        pickSphere(rad, float(tabs[i].x), float(tabs[i].y), 0, 22, reinterpret_cast<void*>(intptr_t(i)));
    }
    if (!ends)
        return;
    const double size = 8 / s, len = std::hypot(bx - ax, by - ay);
    // This is the unit normal of the segment. With coinciding ends it is zero, which avoids a
    // division by zero and leaves the handle on their common point.
    const double nx = len > 0 ? -(by - ay) / len : 0, ny = len > 0 ? (bx - ax) / len : 0;
    double hx = (ax + bx) / 2 + 2 * size * nx, hy = (ay + by) / 2 + 2 * size * ny;
    double x = 0, y = 0, w = 0, h = 0;
    c->dimensions(&x, &y, &w, &h);
    // A handle outside the carving's bounds is moved to the other side, without a second test. At
    // scale 1 a segment from 0,0 to 100,0 puts it at 50,16; if the carving covers y from -50 to 0,
    // it goes to 50,-16.
    if (hx < x || hx > x + w || hy < y || hy > y + h) {
        hx = (ax + bx) / 2 - 2 * size * nx;
        hy = (ay + by) / 2 - 2 * size * ny;
    }
    // The angle comes from the segment's direction alone, so moving the handle across does not
    // turn it. A segment along +x gives 90, and a reversed current cut makes that 270.
    int angle = int(std::lround(std::atan2(by - ay, bx - ax) * 180 / std::numbers::pi)) + 90;
    if (c->currentCut && c->revBit(c->currentCut))
        angle += 180;
    drawHandle(float(size), float(hx), float(hy), 0, angle, 23, nullptr, nullptr);
}
