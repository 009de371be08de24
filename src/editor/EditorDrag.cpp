// The vertex drag: the figure shapes the solver would distort (rounded and
// scalloped rectangles, rectangles and squares, stars and regular polygons)
// are reshaped directly while their points carry only the constraints their
// builder gave them; everything else goes through the solver. Also the join
// of a dragged end point and the resize of a sine or spiral segment.
#include "editor/BoardEditor.h"

#include "editor/EditorUtil.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/RoundedRect.h"
#include "constraints/CenterPt.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "geometry/Path.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// A plain pair used both as a position and as a vector. It is a copy, so values taken before a set
// call stay valid while the vertices move.
struct P2 {
    double x = 0, y = 0;
};
P2 pointOf(const Vertex* v)
{
    return {v->x(), v->y()};
}
double dot(P2 a, P2 b)
{
    return a.x * b.x + a.y * b.y;
}
P2 sub(P2 a, P2 b)
{
    return {a.x - b.x, a.y - b.y};
}
double len(P2 a)
{
    return std::hypot(a.x, a.y);
}

// The order of the carving's vertex list is kept. The callers rely on this, as they find
// neighbours and opposite corners by index.
QList<Vertex*> verticesOfType(const Carving* c, Vertex::Type type)
{
    QList<Vertex*> out;
    for (Vertex* v : c->vertices())
        if (v->vertexType == type)
            out.append(v);
    return out;
}

bool closedFigure(const Carving* c)
{
    return c->autoClose || c->closed;
}

// Whether every active constraint on the figure's points is one its builder
// makes: right angles, zero distances along one axis between its own points,
// midpoint upkeep and the arcs' own centre rules. A length, an attachment, an
// angle of another size or a tie to another figure is the user's, and the
// figure is then dragged by the solver so that the user's constraints hold.
bool onlyBuilderConstraints(const Carving* c)
{
    // Two sets are kept apart: the points that belong to the figure, and the values that belong to
    // its arc centres. A constraint may refer to members of either set, or to the shared zero and
    // square values, and to nothing else.
    QSet<const ConsVar*> own;
    QSet<const ConsVar*> ownValues;
    for (Vertex* v : c->vertices()) {
        own.insert(v);
        if (v->prevHandle)
            own.insert(v->prevHandle);
        if (v->nextHandle)
            own.insert(v->nextHandle);
        if (v->centerPt) {
            own.insert(v->centerPt);
            ownValues.insert(&v->centerPt->radius);
            ownValues.insert(&v->centerPt->outTangent);
            ownValues.insert(&v->centerPt->inTangent);
        }
    }
    const auto builderRule = [&](const Constraint* k) {
        if (!k->active)
            return true;
        for (int i = 0; i < k->count; ++i) {
            const ConsVar* var = k->var(i);
            if (!var)
                continue;
            if (own.contains(var) || ownValues.contains(var))
                continue;
            if (var == ConsValue::zero() || var == ConsValue::square())
                continue;
            return false; // a point or value of its own
        }
        switch (k->kind) {
        case Constraint::Distance: {
            const auto* d = static_cast<const DistanceCons*>(k);
            if (ownValues.contains(d->c()))
                return true; // an arc's radius rule
            // A zero distance passes only along one axis, which keeps two points level or upright.
            // With axis 0 it would tie the points together in both directions, and that is not a
            // builder rule.
            return d->c() == ConsValue::zero() && d->axis != 0;
        }
        // The fourth variable of an angle constraint is its size, which must be the shared right
        // angle or a tangent value of one of the figure's own arcs.
        case Constraint::Angle: return k->var(3) == ConsValue::square() || ownValues.contains(k->var(3));
        case Constraint::Midpoint: return true;
        default: return false;
        }
    };
    // The check starts from the points and looks at every constraint attached to them, so one
    // foreign constraint on a handle or an arc centre is enough to send the drag to the solver.
    for (const ConsVar* var : own)
        for (int i = 0; i < var->constraints.count; ++i)
            if (!builderRule(var->constraints.at(i)))
                return false;
    return true;
}

// The midpoints of the outline's segments to the middles of their ends.
void settleMidpoints(const QList<Vertex*>& outline, bool closed, Undo* undo)
{
    for (int i = 0; i < outline.size(); ++i) {
        Vertex* v = outline[i];
        if (!v->midpoint)
            continue;
        Vertex* end = i + 1 < outline.size() ? outline[i + 1] : (closed ? outline[0] : nullptr);
        if (!end)
            continue;
        v->midpoint->set((v->x() + end->x()) / 2, (v->y() + end->y()) / 2, undo);
    }
}

// This shifts by a half away from zero but does not round: 3.2 becomes 3.7 and -3.2 becomes -3.7.
// Cutting off the fraction afterwards would give the nearest whole number.
double halfAway(double v)
{
    return v >= 0 ? v + 0.5 : v - 0.5;
}

} // namespace

// The direct cases are tried from the most specific to the most general, and each returns as soon
// as it has set the points. They clear the snapshot, while the solver calls at the end receive it
// instead. The constraint check is made once, before any point moves.
bool BoardEditor::moveVertex(Vertex* vertex, double x, double y, SnapShot* shot)
{
    if (!vertex || !vertex->carving)
        return false;
    auto* c = static_cast<Carving*>(vertex->carving);
    auto* board = static_cast<Board*>(c->board());
    Undo* undo = board ? board->undoHistory() : nullptr;
    const P2 T{x, y};
    const bool builderOnly = onlyBuilderConstraints(c);
    const auto done = [&]() {
        if (shot)
            shot->clear();
        return true;
    };
    QList<Vertex*> L = verticesOfType(c, Vertex::OutlinePoint);
    QList<Vertex*> C = verticesOfType(c, Vertex::ConstructionPoint);
    const bool closed = closedFigure(c);

    // Rounded or scalloped rectangle.
    if (builderOnly && closed && L.size() == 8 && C.size() == 2) {
        const bool scalloped = !L[1]->isArcReversed();
        double r = L[1]->radius();
        if (r <= 0)
            r = (board ? board->unitsPerInch() : 128.0) * cornerRadius[scalloped ? 1 : 0];
        r = std::max(r, 0.01);
        // The work is done in the figure's own u and v axes, so a turned rectangle is handled like
        // an upright one. The results go back through f.x and f.y.
        const RrFrame f = rrFrame(C, L);
        const double c0u = f.u(C[0]->x(), C[0]->y()), c0v = f.v(C[0]->x(), C[0]->y());
        const double c1u = f.u(C[1]->x(), C[1]->y()), c1v = f.v(C[1]->x(), C[1]->y());
        const double tu = f.u(x, y), tv = f.v(x, y);
        const double umin = std::min(c0u, c1u), umax = std::max(c0u, c1u);
        const double vmin = std::min(c0v, c1v), vmax = std::max(c0v, c1v);
        // Corners run 0 to 3 around the rectangle, starting at the lowest u and v, so the corner
        // opposite k is (k + 2) % 4. F is the corner that stays fixed and M the one that moves.
        const double cornerU[4] = {umin, umin, umax, umax}, cornerV[4] = {vmin, vmax, vmax, vmin};
        double Fu = 0, Fv = 0, Mu = tu, Mv = tv;
        if (vertex == C[1]) {
            Fu = c0u, Fv = c0v;
        } else if (vertex == C[0]) {
            Fu = c1u, Fv = c1v;
        } else if (const int j = int(L.indexOf(vertex)); j >= 0) {
            // An outline point lies one radius away from its corner, and the tables give that
            // corner and the direction to it. Point 1 belongs to corner 1 and lies r below it in
            // v, so with r = 10 and the pointer at v = 90 the moving corner is at v = 100.
            static const int corner[8] = {0, 1, 1, 2, 2, 3, 3, 0};
            static const int du[8] = {0, 0, -1, 1, 0, 0, 1, -1}, dv[8] = {-1, 1, 0, 0, 1, -1, 0, 0};
            Mu = tu + r * du[j];
            Mv = tv + r * dv[j];
            const int k = (corner[j] + 2) % 4;
            Fu = cornerU[k];
            Fv = cornerV[k];
        } else {
            Fu = cornerU[2];
            Fv = cornerV[2];
        }
        if (controlHeld()) {
            // Control makes both sides equal to the mean of the two extents, while each side keeps
            // its direction from the fixed corner. Extents of 30 and 50 both become 40.
            const double s = std::max(1e-4, (std::fabs(Mu - Fu) + std::fabs(Mv - Fv)) / 2);
            Mu = Fu + (Mu >= Fu ? s : -s);
            Mv = Fv + (Mv >= Fv ? s : -s);
        }
        // Each side must hold two radii, or the corner arcs would overlap. A side that is too
        // short grows on the moving end: with r = 5 and a pointer 4 away from the fixed corner,
        // the side becomes 10.01.
        const double m = 2 * r + 0.01;
        double bu0 = std::min(Fu, Mu), bu1 = std::max(Fu, Mu), bv0 = std::min(Fv, Mv), bv1 = std::max(Fv, Mv);
        if (bu1 - bu0 < m) {
            if (Mu >= Fu)
                bu1 = bu0 + m;
            else
                bu0 = bu1 - m;
        }
        if (bv1 - bv0 < m) {
            if (Mv >= Fv)
                bv1 = bv0 + m;
            else
                bv0 = bv1 - m;
        }
        // P is the end of each range nearest the fixed corner and Q the other end. A dragged
        // construction point therefore receives Q and its partner stays at P. When an outline
        // point is dragged, the first construction point takes the fixed corner. The eight outline
        // points are then laid out anew from the same bounds.
        const double Pu = std::fabs(bu0 - Fu) <= std::fabs(bu1 - Fu) ? bu0 : bu1;
        const double Pv = std::fabs(bv0 - Fv) <= std::fabs(bv1 - Fv) ? bv0 : bv1;
        const double Qu = Pu == bu0 ? bu1 : bu0, Qv = Pv == bv0 ? bv1 : bv0;
        Vertex* toP = vertex == C[0] ? C[1] : C[0];
        Vertex* toQ = vertex == C[0] ? C[0] : C[1];
        toP->set(f.x(Pu, Pv), f.y(Pu, Pv), undo);
        toQ->set(f.x(Qu, Qv), f.y(Qu, Qv), undo);
        rrLayout(L, f, scalloped, undo, bu0, bv0, bu1, bv1, r);
        return done();
    }

    const bool envelope = board && board->envelopeBoard;
    // Squares and rectangles.
    if (builderOnly && vertex->vertexType == Vertex::OutlinePoint && !envelope && closed && L.size() == 4) {
        const int j = int(L.indexOf(vertex));
        // Flipping bit 1 of the index gives the opposite corner (0 and 2, 1 and 3). That corner
        // stays where it is, and all sides are measured from it.
        Vertex* O = L[j ^ 2];
        Vertex* N = L[(j + 1) % 4];
        Vertex* P = L[(j + 3) % 4];
        const P2 o = pointOf(O), e1 = sub(pointOf(N), o), e2 = sub(pointOf(P), o);
        const bool opened = len(e1) > 1e-6 && len(e2) > 1e-6;
        // Despite its name, this asks for a right angle and not for equal sides: a cosine below
        // 0.1 allows a little under 6 degrees of error. The lengths are tested first, which
        // prevents a division by zero.
        const bool square = opened && std::fabs(dot(e1, e2) / (len(e1) * len(e2))) < 0.1;
        const bool degenerate = len(e1) < 1e-6 && len(e2) < 1e-6;
        const P2 t = sub(T, o);
        bool handled = false;
        if (vertex->keepAspect && square) {
            const P2 d{e1.x + e2.x, e1.y + e2.y};
            const double d2 = dot(d, d);
            // The pointer is projected on the diagonal and both sides are scaled alike. With sides
            // (40, 0) and (0, 20) and a pointer at (60, 10) from the fixed corner, s is 2600 /
            // 2000 = 1.3, giving sides of 52 and 26. The lower limit keeps the figure from
            // collapsing or turning over.
            const double s = std::max(dot(t, d) / d2, 1e-4 / std::sqrt(d2));
            vertex->set(o.x + s * d.x, o.y + s * d.y, undo);
            N->set(o.x + s * e1.x, o.y + s * e1.y, undo);
            P->set(o.x + s * e2.x, o.y + s * e2.y, undo);
            handled = true;
        } else if (!vertex->keepAspect && square) {
            const P2 u1{e1.x / len(e1), e1.y / len(e1)}, u2{e2.x / len(e2), e2.y / len(e2)};
            // The pointer is split along the two side directions, so a turned rectangle keeps its
            // angle. A negative part carries the figure over to the other side of the fixed
            // corner. With control held both parts become their mean, which is kept positive.
            double a = dot(t, u1), b = dot(t, u2);
            if (controlHeld())
                a = b = std::max(1e-4, (a + b) / 2);
            N->set(o.x + a * u1.x, o.y + a * u1.y, undo);
            P->set(o.x + b * u2.x, o.y + b * u2.y, undo);
            vertex->set(o.x + a * u1.x + b * u2.x, o.y + a * u1.y + b * u2.y, undo);
            handled = true;
        } else if (!vertex->keepAspect && degenerate) {
            // Both neighbours coincide with the fixed corner, so there are no side directions to
            // follow. The rectangle is opened along the x and y axes instead.
            double dx = t.x, dy = t.y;
            if (controlHeld()) {
                const double s = std::max(1e-4, (std::fabs(dx) + std::fabs(dy)) / 2);
                dx = dx < 0 ? -s : s;
                dy = dy < 0 ? -s : s;
            }
            vertex->set(o.x + dx, o.y + dy, undo);
            N->set(o.x + dx, o.y, undo);
            P->set(o.x, o.y + dy, undo);
            handled = true;
        }
        if (handled) {
            settleMidpoints(L, true, undo);
            return done();
        }
    }

    // Stars and regular polygons about their centre.
    const bool allLines = std::all_of(L.begin(), L.end(), [](Vertex* v) { return v->form == Vertex::LineForm; });
    if (builderOnly && vertex->vertexType == Vertex::OutlinePoint && vertex->form == Vertex::LineForm &&
        c->carvingType() == Carving::VectorOutline && !C.isEmpty() && allLines) {
        const P2 centre = pointOf(C[0]);
        const int n = int(L.size());
        if (n >= 6 && n % 2 == 0) {
            // Points with even and odd index are measured separately, since a star alternates
            // between an outer and an inner radius. The variance is held at zero or above because
            // rounding could make it slightly negative before the square root.
            double sum[2] = {0, 0}, sq[2] = {0, 0};
            for (int i = 0; i < n; ++i) {
                const double d = len(sub(pointOf(L[i]), centre));
                sum[i & 1] += d;
                sq[i & 1] += d * d;
            }
            double mean[2], dev[2];
            for (int p = 0; p < 2; ++p) {
                mean[p] = sum[p] / (n / 2);
                dev[p] = std::sqrt(std::max(0.0, sq[p] / (n / 2) - mean[p] * mean[p]));
            }
            const double big = std::max(mean[0], mean[1]), small = std::min(mean[0], mean[1]);
            // Each set must keep a nearly constant radius, and the two radii must differ by more
            // than 5 percent. Radii of 100 and 40 pass; a regular hexagon with 100 and 100 does
            // not, and goes to the scaling below.
            const bool star = big > 1.0 && dev[0] < 0.08 * mean[0] + 2.0 && dev[1] < 0.08 * mean[1] + 2.0 &&
                              0.95 * big > small;
            const int inner = mean[0] < mean[1] ? 0 : 1;
            const int j = int(L.indexOf(vertex));
            // Only a dragged inner point changes the star's depth. A dragged outer point falls
            // through and scales the whole figure.
            if (star && (j & 1) == inner) {
                // The direction of a point is the bisector of the directions to its two neighbours
                // as seen from the centre. If these cancel out, the angle comes from the index:
                // with 10 points the step is 36 degrees, so point 1 lies at -54 degrees.
                const auto dir = [&](int i) {
                    P2 s{0, 0};
                    for (int k : {(i + n - 1) % n, (i + 1) % n}) {
                        P2 w = sub(pointOf(L[k]), centre);
                        const double l = len(w);
                        if (l >= 1e-6)
                            w = {w.x / l, w.y / l};
                        s = {s.x + w.x, s.y + w.y};
                    }
                    const double l = len(s);
                    if (l < 1e-6) {
                        const double a = i * M_PI / (n / 2) - M_PI / 2;
                        return P2{std::cos(a), std::sin(a)};
                    }
                    return P2{s.x / l, s.y / l};
                };
                double R = dot(sub(T, centre), dir(j));
                // The upper limit keeps the inner points at least one unit inside the mean outer
                // radius, so the two sets do not change places during the drag.
                R = std::min(std::max(R, 1.0), big - 1.0);
                QList<P2> dirs;
                for (int i = 0; i < n; ++i)
                    dirs.append(dir(i));
                for (int i = inner; i < n; i += 2)
                    L[i]->set(halfAway(centre.x + R * dirs[i].x), halfAway(centre.y + R * dirs[i].y), undo);
                settleMidpoints(L, closed, undo);
                return done();
            }
        }
        if (n >= 3) {
            const double dT = len(sub(T, centre)), d0 = len(sub(pointOf(vertex), centre));
            // Very small distances are left to the solver call: a tiny d0 would blow up the ratio,
            // and a tiny dT would collapse the figure into its centre.
            if (dT > 0.5 && d0 > 0.5) {
                // Only the pointer's distance from the centre counts, so the figure scales without
                // turning. A point dragged from 50 to 75 units gives k = 1.5. A coordinate whose
                // allowX or allowY is off keeps its value.
                const double k = dT / d0;
                for (Vertex* p : L) {
                    const double nx = p->allowX ? centre.x + k * (p->x() - centre.x) : p->x();
                    const double ny = p->allowY ? centre.y + k * (p->y() - centre.y) : p->y();
                    p->set(nx, ny, undo);
                }
                settleMidpoints(L, closed, undo);
                const QList<Vertex*>& all = c->vertices();
                // The mirror copies are moved by hand here, as the solver is bypassed. A copy's
                // points are matched to this figure's by index, so both lists must have the same
                // order; an index beyond the copy's list is skipped.
                for (const VertexCarving::Sibling& s : c->siblings()) {
                    auto* copy = Carving::of(s);
                    if (!copy || copy == c || !copy->isMirror())
                        continue;
                    const QList<Vertex*>& mine = copy->vertices();
                    for (int i = 0; i < all.size(); ++i) {
                        Vertex* v = all[i];
                        if (v->vertexType != Vertex::OutlinePoint || i >= mine.size())
                            continue;
                        const D<double> p = c->mapToSibling(s, v->x(), v->y());
                        mine[i]->set(p.dx, p.dy, undo);
                    }
                }
                return done();
            }
        }
    }

    // A proportional four-point figure not handled above: along its diagonal.
    P2 target = T;
    if (vertex->keepAspect && L.size() == 4 && L.contains(vertex)) {
        const P2 o = pointOf(L[L.indexOf(vertex) ^ 2]), vo = sub(pointOf(vertex), o);
        const double l2 = dot(vo, vo);
        if (l2 > 1e-6) {
            // The pointer is projected on the line from the opposite corner through the dragged
            // one. With that corner at (30, 40) and the pointer at (60, 5), both relative to the
            // opposite corner, t is 2000 / 2500 = 0.8 and the target is (24, 32). The minimum
            // keeps the target on the same side of the opposite corner.
            const double t = std::max(0.001, dot(sub(T, o), vo) / l2);
            target = {o.x + t * vo.x, o.y + t * vo.y};
        }
    }
    return vertex->keepAspect ? vertex->move(target.x, target.y, shot) : vertex->move2(target.x, target.y, shot);
}

// Two vertices are joined by Vertex::connect. If either point is of another kind, a zero distance
// constraint holds them together instead. The result is false when nothing was joined, which
// includes points already held at zero distance.
bool BoardEditor::doConnect(ConsPoint* a, ConsPoint* b)
{
    if (!a || !b)
        return false;
    auto* va = dynamic_cast<Vertex*>(a);
    auto* vb = dynamic_cast<Vertex*>(b);
    Undo* undo = undoHistory;
    if (!va || !vb) {
        Constraint* found = nullptr;
        for (int i = 0; i < a->constraints.count && !found; ++i) {
            Constraint* k = a->constraints.at(i);
            if (k->kind != Constraint::Distance || !k->active || k->count < 3 ||
                static_cast<DistanceCons*>(k)->axis != 0)
                continue;
            if (k->var(0) == b || k->var(1) == b)
                found = k;
        }
        if (found && found->var(2) == ConsValue::zero())
            return false;
        // The mark is set before the old distance is removed. If the new constraint cannot be
        // solved, undoing to the mark brings the old distance back; the two cannot hold together,
        // as one asks for a gap and the other for none.
        UndoEvent* mark = undo ? undo->checkPoint(QString()) : nullptr;
        if (found)
            found->remove(undo);
        auto* join = new DistanceCons(a, b, ConsValue::zero(), 0, undo);
        if (join->activate(SolveThorough, undo))
            return true;
        if (undo)
            undo->undo(mark, true);
        return false;
    }
    auto* ca = static_cast<Carving*>(va->carving);
    auto* cb = static_cast<Carving*>(vb->carving);
    if (!ca || !cb)
        return false;
    // A join on a mirror copy is carried over to the sources. The first vertex is replaced by the
    // one with the same index in its source, and the second by its counterpart in the matching
    // mirror of the other carving. If getMirror returns that carving itself, its source is used.
    if (Carving* master = ca->mirrorSource()) {
        const int i = va->index();
        va = i >= 0 && i < master->vertices().size() ? master->vertices()[i] : nullptr;
        if (!va)
            return false;
        Carving* mirror = cb->getMirror(ca->mirrorType());
        if (!mirror)
            return false;
        if (mirror == cb) {
            mirror = cb->mirrorSource();
            if (!mirror)
                return false;
        }
        const int k = vb->index();
        if (k < 0 || k >= mirror->vertices().size())
            return false;
        vb = mirror->vertices()[k];
        ca = static_cast<Carving*>(va->carving);
        cb = mirror;
    }
    // Neighbouring points of one carving are not joined when either has the arc form, since
    // bringing an arc's two ends together would leave it without a chord.
    if (ca == cb && (va->form == Vertex::ArcForm || vb->form == Vertex::ArcForm) &&
        (va->nextLink == vb || vb->nextLink == va))
        return false;
    return va->connect(vb) != nullptr;
}

// Resizes the segment by dragging one side of its bounds while the opposite side stays put; the
// Keep value names the fixed side. An unknown edge code, an empty path or a pointer beyond the
// fixed side changes nothing and returns false.
bool BoardEditor::moveConsLine(Vertex* vertex, int edge, double x, double y)
{
    if (!vertex)
        return false;
    Path* path = vertex->path();
    if (!path || path->isEmpty())
        return false;
    // Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    const auto whole = [](double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); };
    const double lowX = whole(path->minX()), highX = whole(path->maxX());
    const double lowY = whole(path->minY()), highY = whole(path->maxY());
    // A sine changes its amplitude through the y edges and its wavelength through the x edges. A
    // spiral uses its amplitude for all four.
    const bool wave = vertex->form == Vertex::SineForm || vertex->form == Vertex::SpiralForm;
    const bool sine = vertex->form == Vertex::SineForm;
    double c = 0, b = 0;
    bool amplitude = false;
    Vertex::MoveWhich end = Vertex::KeepNothing;
    switch (edge) {
    case 8: c = highY - y, b = highY - lowY + 1, amplitude = wave, end = Vertex::KeepMaxY; break;
    case 9: c = y - lowY, b = highY - lowY + 1, amplitude = wave, end = Vertex::KeepMinY; break;
    case 10: c = highX - x, b = highX - lowX + 1, amplitude = !sine, end = Vertex::KeepMaxX; break;
    case 11: c = x - lowX, b = highX - lowX + 1, amplitude = !sine, end = Vertex::KeepMinX; break;
    default: return false;
    }
    // Both lengths count their end units. With bounds from 10 to 59 and edge 9 dragged to y = 84,
    // c is 74 and b is 50, so q is 75 / 50 = 1.5 and an amplitude of 20 becomes 30. The scaled
    // value is cut to a whole number: 25 would give 37.
    const float q = float(c + 1) / float(b);
    if (!(q > 0))
        return false;
    if (amplitude)
        return vertex->setAmplitude(double(int(q * float(vertex->amplitude()))), end);
    return vertex->setWavelength(double(int(q * float(vertex->wavelength()))), end);
}
