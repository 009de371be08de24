// The scaling box around a grouped or multiple selection: its bounds, its
// eight handles, and scaling every carving in it at once through the
// constraint solver so that their constraints keep holding.
#include "views/BoardWin.h"

#include "views/BoardTool.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "constraints/CenterPt.h"
#include "constraints/Solver.h"
#include "constraints/Vertex.h"
#include "widgets/Cursors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

// Keeps the common bounds of a selection on one face and scales all its carvings through the
// constraint solver. Carvings are collected first, by adding them or by a rebuild from the board;
// initScale then chooses the point that stays put for the handle in use, and scale moves the
// points relative to it. Constraints may shift that anchor or stop an axis during scaling. The
// same steps serve the handles drawn around the box and a scaling by a plain factor, which repeats
// them in small increments.
void BoardWin::GroupBox::extend(Dim x, Dim y, Dim w, Dim h)
{
    // An edge equal by Dim's comparison is left as it is, so tiny differences between carvings do
    // not shift the box. This method only ever widens it.
    if (!x.isEqual(left) && x < left)
        left = x;
    if (!y.isEqual(top) && y < top)
        top = y;
    const Dim r = x + w, b = y + h;
    if (!r.isEqual(right) && r > right)
        right = r;
    if (!b.isEqual(bottom) && b > bottom)
        bottom = b;
}

// The first carving determines board, face and bounds; later ones only widen the bounds. Neither a
// different face nor a duplicate is turned away, so callers have to check. A null carving is
// ignored.
void BoardWin::GroupBox::add(Carving* c)
{
    if (!c)
        return;
    Dim x, y, w, h;
    c->dimensionsExact(&x, &y, &w, &h);
    if (!carvings.isEmpty()) {
        extend(x, y, w, h);
    } else {
        board = dynamic_cast<Board*>(c->board());
        face = c->face();
        carvings.clear();
        left = x;
        top = y;
        right = x + w;
        bottom = y + h;
        // A lone figure that turns inside its box (a zig-zag) counts twice,
        // so that it gets its scaling box as well.
        if (c->carvingType() == Carving::VectorOutline)
            for (Vertex* v : std::as_const(c->vertices())) {
                if (v->vertexType != Vertex::OutlinePoint)
                    continue;
                const double vx = v->x(), vy = v->y();
                // The point must lie strictly between the edges and also differ from them by Dim's
                // comparison, so that rounding does not make a corner look like an inner point.
                const bool insideX = vx > x && vx < x + w && !Dim(vx).isEqual(x) && !Dim(vx).isEqual(x + w);
                const bool insideY = vy > y && vy < y + h && !Dim(vy).isEqual(y) && !Dim(vy).isEqual(y + h);
                if (insideX || insideY) {
                    // One such vertex is enough: with points 0,0, 50,100 and 100,0 the middle one
                    // lies inside in x and count ends at 2. Count can thus exceed the length of
                    // the list and must not be used as an index limit.
                    ++count;
                    break;
                }
            }
    }
    ++count;
    carvings.append(c);
}

void BoardWin::GroupBox::rebuild(Board* b)
{
    count = 0;
    board = nullptr;
    carvings.clear();
    if (!b)
        return;
    for (int f = 0; f < Board::FaceCount; ++f) {
        CarvingNodeIterator it(b->rootList(f), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
            auto* c = static_cast<Carving*>(node);
            if (c->shadowedByUnion() || !(c->selected || c->groupSelected()))
                continue;
            // The first face with a selected carving claims the box; selections on later faces are
            // passed over.
            if (carvings.isEmpty() || (board == b && face == f))
                add(c);
        }
    }
}

// Starts again from the first carving, because extend can only widen the box and would keep the
// old edges after the figures have shrunk.
void BoardWin::GroupBox::refreshBounds()
{
    if (carvings.isEmpty())
        return;
    double x, y, w, h;
    carvings.first()->dimensions(&x, &y, &w, &h);
    left = x;
    top = y;
    right = x + w;
    bottom = y + h;
    for (Carving* c : carvings) {
        c->dimensions(&x, &y, &w, &h);
        extend(x, y, w, h);
    }
}

// The anchor lies opposite the handle, which is named by its angle clockwise from the top: 0 pulls
// the top edge and holds the bottom, 135 pulls the lower right corner and holds the upper left. On
// a side handle the other axis takes the given position. Bounds must be current, as they are
// copied here.
void BoardWin::GroupBox::initScale(long h, Dim x, Dim y)
{
    handle = int(h);
    switch (h) {
    case 0: anchorX = x, anchorY = bottom; break;
    case 45: anchorX = left, anchorY = bottom; break;
    case 90: anchorX = left, anchorY = y; break;
    case 135: anchorX = left, anchorY = top; break;
    case 180: anchorX = x, anchorY = top; break;
    case 225: anchorX = right, anchorY = top; break;
    case 270: anchorX = right, anchorY = y; break;
    default: anchorX = right, anchorY = bottom; break;
    }
    anchorXFixed = anchorYFixed = false;
    for (Carving* c : carvings) {
        // A linked copy is kept centred as the carving it copies is.
        Carving* s = c;
        while (s->mirrorSource() && s->mirrorType() == Carving::LinkedCopy)
            s = s->mirrorSource();
        // A single centred carving moves the anchor of the whole box to the middle of the face,
        // for instance to 500 on a width of 1000. Marking it fixed keeps scale from choosing
        // another anchor on that axis.
        if (s->hCentered && board) {
            anchorX = board->faceWidth(face) / 2;
            anchorXFixed = true;
        }
        if (s->vCentered && board) {
            anchorY = board->faceHeight(face) / 2;
            anchorYFixed = true;
        }
    }
}

// Tries the scaling until the constraints accept it. A point that refuses its target changes the
// anchor or stops an axis, and the attempt starts over. Each axis can do this at most twice, so
// the loop ends.
bool BoardWin::GroupBox::scale(Dim oldX, Dim oldY, Dim newX, Dim newY, bool keepAspect, Undo* undo, SnapShot*)
{
    struct Target {
        ConsPoint* point;
        bool relative; // a Bezier handle, held as an offset from its vertex
    };
    QList<Target> points;
    for (Carving* c : carvings) {
        bool copyOfBoxed = false;
        // The whole chain of sources is followed. A copy whose source is in the box at any level
        // adds no points, since those of the source are already scaled.
        for (Carving* s = c->mirrorSource(); s && !copyOfBoxed; s = s->mirrorSource())
            copyOfBoxed = carvings.contains(s);
        if (copyOfBoxed)
            continue;
        for (Vertex* v : std::as_const(c->vertices())) {
            if (v->vertexType == Vertex::OutlinePoint) {
                if (v->centerPt && v->hasCenter())
                    points.append({v->centerPt, false});
                if (v->prevHandle)
                    points.append({v->prevHandle, true});
                if (v->nextHandle)
                    points.append({v->nextHandle, true});
                points.append({v, false});
            } else if (v->vertexType == Vertex::MidPoint || v->vertexType == Vertex::ConstructionPoint) {
                points.append({v, false});
            }
        }
    }

    bool solved = false;
    while (!solved) {
        const bool xMoves = !newX.isEqual(oldX), yMoves = !newY.isEqual(oldY);
        // Reached at once when nothing was dragged, or later when constraints have stopped both
        // axes.
        if (!xMoves && !yMoves)
            return false;
        // With the anchor at 100, a drag from 300 to 400 gives 1.5. If the old position lies on
        // the anchor the factor is 1, which avoids dividing by zero.
        double sx = Dim(oldX).isEqual(anchorX) ? 1.0 : (newX - anchorX) / (oldX - anchorX);
        double sy = Dim(oldY).isEqual(anchorY) ? 1.0 : (newY - anchorY) / (oldY - anchorY);
        // An axis that does not move takes over the other's factor. If both move, the larger
        // magnitude wins with its sign: 1.5 and -2 give -2 for both.
        if (keepAspect) {
            if (!xMoves)
                sx = sy;
            else if (!yMoves)
                sy = sx;
            else
                sx = sy = std::fabs(sx) > std::fabs(sy) ? sx : sy;
        }
        // Negative factors pass and mirror the figures; only a zero factor or a target on the
        // anchor is refused, as the shape could not be recovered from it.
        if ((xMoves && (sx == 0 || newX.isEqual(anchorX))) || (yMoves && (sy == 0 || newY.isEqual(anchorY)))) {
            qWarning("GroupBox::scale: refusing a zero scale factor -- it would collapse %d figure(s) onto a point",
                     int(carvings.size()));
            return false;
        }
        Solver solver;
        // All points are registered before the first target is set, so the constraints between
        // them are known when one of them is moved.
        for (const Target& t : points)
            solver.addVar(t.point);
        solver.reset();
        solver.findConstants();
        bool again = false;
        for (const Target& t : points) {
            ConsPoint* p = t.point;
            // A handle is an offset and scales without the anchor: 20 becomes 30 at factor 1.5. A
            // vertex at 200 with the anchor at 100 goes to 250.
            const double tx = t.relative ? p->x * sx : (p->x - anchorX) * sx + anchorX;
            const double ty = t.relative ? p->y * sy : (p->y - anchorY) * sy + anchorY;
            // With one axis dragged and no fixed aspect, only that coordinate gets a target.
            if (keepAspect || (xMoves && yMoves))
                solver.set(p, tx, ty);
            else if (!xMoves)
                solver.sety(p, ty);
            else
                solver.setx(p, tx);
            // A point held by a constraint becomes the anchor of its axis; a
            // second one stops scaling along that axis.
            if (xMoves && !Dim(p->x).isEqual(tx)) {
                if (anchorXFixed || t.relative) {
                    newX = oldX;
                } else {
                    // Suppose a point is held at 200 with the anchor at 100 and a drag from 300 to
                    // 400. Its target of 250 fails, so 200 becomes the anchor, the factor rises to
                    // 2 and the point's next target is where it already stands.
                    anchorX = p->x;
                    anchorXFixed = true;
                }
                again = true;
            } else if (yMoves && !Dim(p->y).isEqual(ty)) {
                if (anchorYFixed || t.relative) {
                    newY = oldY;
                } else {
                    anchorY = p->y;
                    anchorYFixed = true;
                }
                again = true;
            }
            if (again)
                break;
        }
        if (again) {
            // The failed attempt is closed before the next one, which computes its targets from
            // the points' positions again.
            solver.finish(false, nullptr);
            continue;
        }
        const bool ok = solver.solve(SolveInteractive, 0, nullptr);
        solver.finish(ok, undo);
        if (!ok)
            return false;
        solved = true;
    }

    bool all = true;
    for (Carving* c : carvings) {
        // A failed recentering does not stop the loop, so the remaining carvings are still tidied
        // up. A false result from here comes after the scaling has been applied.
        if (!c->recenter())
            all = false;
        for (Vertex* v : std::as_const(c->vertices())) {
            if (v->vertexType != Vertex::OutlinePoint)
                continue;
            if (v->nextLink && v->form != Vertex::BezierForm)
                Vertex::fixHiddenControlPts(v, v->nextLink);
            // A segment's form is stored at its starting vertex, so the incoming segment is judged
            // by prevLink. Both neighbours' hidden control points are renewed because the vertex
            // has moved.
            if (v->prevLink && v->prevLink->form != Vertex::BezierForm)
                Vertex::fixHiddenControlPts(v->prevLink, v);
            Vertex::fixBezierControlPts(v);
        }
    }
    return all;
}

void BoardWin::drawGroupBox(Board* board, int face)
{
    GroupBox& box = groupBox;
    if (box.carvings.isEmpty() || box.board != board || box.face != face)
        return;
    // Starting a new figure discards the box altogether, rather than just hiding it.
    if (newFigure || box.count <= 0) {
        box = GroupBox();
        return;
    }
    const float s = glScale();
    const float c = float(cursorScale());
    // The handle size, the larger pick radius and the gap to the box all follow cursor size and
    // zoom. At scale 2 and cursor scale 1 they are 4, 7 and 8.
    const float h = 8 * c / s, r = 14 * c / s, e = 2 * h;
    setColor(Yellow);
    if (rotation.active) {
        drawEllipse(1.5f, int(std::lround(rotation.u)), int(std::lround(rotation.v)), 1,
                    int(std::lround(rotation.radius)), int(std::lround(rotation.radius)), Solid);
        const double R = rotation.radius + e;
        for (int k = 0; k < 8; ++k) {
            const double a = rotation.angle + k * std::numbers::pi / 4;
            // The angles agree with those of the scaling handles: without rotation, k = 0 stands
            // at the right with 90 and k = 2 at the top with 0. The minus before the sine belongs
            // to a y axis that runs downwards.
            const int angle = int(std::lround(90 - 45 * k - rotation.angle * 180 / std::numbers::pi));
            drawHandle(h, float(rotation.u + R * std::cos(a)), float(rotation.v - R * std::sin(a)), 1, angle, 0,
                       nullptr, nullptr);
        }
        return;
    }
    const int l = int(std::lround(box.left)), t = int(std::lround(box.top));
    const int rt = int(std::lround(box.right)), b = int(std::lround(box.bottom));
    drawLine(1.5f, l, t, 1, rt, t, 1, Dotted);
    drawLine(1.5f, rt, t, 1, rt, b, 1, Dotted);
    drawLine(1.5f, rt, b, 1, l, b, 1, Dotted);
    drawLine(1.5f, l, b, 1, l, t, 1, Dotted);
    const float mx = float(box.left + box.right) / 2, my = float(box.top + box.bottom) / 2;
    const float L = float(box.left) - e, T = float(box.top) - e, R = float(box.right) + e, B = float(box.bottom) + e;
    // These angles are the values initScale switches on, so the two tables have to change
    // together.
    const struct {
        int angle;
        float x, y;
    } handles[8] = {{0, mx, T}, {45, R, T}, {90, R, my}, {135, R, B}, {180, mx, B}, {225, L, B}, {270, L, my},
                    {315, L, T}};
    for (const auto& hd : handles) {
        // The angle is stored as the pointer's value, not as an address; the top handle therefore
        // carries a null pointer.
        void* data = reinterpret_cast<void*>(intptr_t(hd.angle));
        drawHandle(h, hd.x, hd.y, 1, hd.angle, 15, data, nullptr);
        pickSphere(r, hd.x, hd.y, 1, 21, data);
    }
}

// Approaches the wanted size in small steps, each scaled from the lower right corner. True means
// that the size was reached or that at least one step was applied, so a true result may still fall
// short of the factor. A NaN factor fails the first test.
bool BoardWin::GroupBox::scaleCarvings(const QList<Carving*>& carvings, double factor, Undo* undo)
{
    if (!(factor > 0) || carvings.isEmpty())
        return false;
    GroupBox box;
    for (Carving* c : carvings)
        if (c)
            box.add(c);
    if (box.carvings.isEmpty())
        return false;
    box.refreshBounds();
    // The footprint is the sum of the carvings' own extents.
    const auto sums = [&box](double* w, double* h) {
        *w = *h = 0;
        // Gaps between the carvings do not count: two figures 100 wide give 200, however far apart
        // they stand.
        for (Carving* c : std::as_const(box.carvings)) {
            double x = 0, y = 0, cw = 0, ch = 0;
            c->dimensions(&x, &y, &cw, &ch);
            *w += cw;
            *h += ch;
        }
    };
    double w0 = 0, h0 = 0;
    sums(&w0, &h0);
    // Both sums are divisors later on, so a selection without width or height, such as a single
    // level line, is refused.
    if (w0 <= 0 || h0 <= 0)
        return false;
    const double targetW = factor * w0, targetH = factor * h0;
    double previous = 1e30;
    bool result = false;
    for (int step = 0; step < 200; ++step) {
        double w = 0, h = 0;
        sums(&w, &h);
        if (w <= 0 || h <= 0)
            return result;
        // The relative errors of both axes are added, and a total of one part in ten thousand
        // counts as reached.
        const double e = std::fabs(targetW - w) / targetW + std::fabs(targetH - h) / targetH;
        if (e <= 1e-4)
            return true;
        // Ends the loop once a step no longer brings the size closer, as when constraints hold one
        // axis. The huge starting value lets the first step through.
        if (e > previous - 1e-7)
            return result;
        previous = e;
        const double rw = targetW / w, rh = targetH / h;
        // The axis further from its target sets the pace, limited to two percent a step. A factor
        // of 1.5 thus takes about 21 steps, and the 200 allowed reach about 52 times the size.
        double r = std::fabs(rh - 1) > std::fabs(rw - 1) ? rh : rw;
        r = std::clamp(r, 0.98, 1.02);
        // The previous step has moved the edges, and initScale takes its anchor from them, so the
        // bounds are renewed first.
        box.refreshBounds();
        box.initScale(135, box.left, box.top);
        const double fixedX = box.anchorX, fixedY = box.anchorY;
        const Dim oldX = box.right, oldY = box.bottom;
        // Positions are rounded to whole units. With the anchor at 0, an edge at 1000 goes to
        // 1020, but one at 20 would reach only 20.4 and stays at 20; if neither edge moves, the
        // loop ends below.
        const Dim newX = Dim(std::trunc((double(oldX) - fixedX) * r + fixedX + 0.5));
        const Dim newY = Dim(std::trunc((double(oldY) - fixedY) * r + fixedY + 0.5));
        if (std::fabs(double(newX) - double(oldX)) < 0.01 && std::fabs(double(newY) - double(oldY)) < 0.01)
            return result;
        // Steps already applied remain when a later one fails, and result tells the caller about
        // them.
        if (!box.scale(oldX, oldY, newX, newY, false, undo, nullptr))
            return result;
        result = true;
    }
    return result;
}
