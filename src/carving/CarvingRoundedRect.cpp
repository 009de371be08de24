// Rounded and scalloped rectangles: frame, layout, the radius check and the
// repairs after a scale, a resize or a load.
#include "carving/RoundedRect.h"

#include "carving/Carving.h"

#include "constraints/CenterPt.h"
#include "constraints/Constraint.h"
#include "constraints/MidpointCons.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Sorts the vertices by type in the carving's own order, because callers address them by index:
// eight outline points and two construction points. Other types, such as midpoints, are left out.
// It appends, so both lists must arrive empty.
void lists(const Carving* c, QList<Vertex*>* outline, QList<Vertex*>* construction)
{
    for (Vertex* v : c->vertices()) {
        if (v->vertexType == Vertex::OutlinePoint)
            outline->append(v);
        else if (v->vertexType == Vertex::ConstructionPoint)
            construction->append(v);
    }
}

bool closedFigure(const Carving* c)
{
    return c->autoClose || c->closed;
}

// The layout position of outline vertex i (0 to 7).
void layoutPoint(int i, double umin, double vmin, double umax, double vmax, double r, double* u, double* v)
{
    // For a box from (0, 0) to (100, 60) with r = 10, vertices 0 to 7 land on (0, 10), (0, 50),
    // (10, 60), (90, 60), (100, 50), (100, 10), (90, 0) and (10, 0). Straight sides start at even
    // indices, arcs at odd ones.
    const double us[8] = {umin, umin, umin + r, umax - r, umax, umax, umax - r, umin + r};
    const double vs[8] = {vmin + r, vmax - r, vmax, vmax, vmax - r, vmin + r, vmin, vmin};
    *u = us[i];
    *v = vs[i];
}

// The centre of the arc that starts at outline vertex i (1, 3, 5, 7).
void centrePoint(int i, bool scalloped, double umin, double vmin, double umax, double vmax, double r, double* u,
                 double* v)
{
    // In that same box vertex 3 starts the top right arc: its centre is (90, 50) when rounded, but
    // the corner (100, 60) itself when scalloped.
    const bool left = i == 1 || i == 7, top = i == 1 || i == 3;
    if (scalloped) {
        *u = left ? umin : umax;
        *v = top ? vmax : vmin;
    } else {
        *u = left ? umin + r : umax - r;
        *v = top ? vmax - r : vmin + r;
    }
}

void placeOutline(const QList<Vertex*>& outline, const RrFrame& f, Undo* undo, double umin, double vmin,
                  double umax, double vmax, double r)
{
    for (int i = 0; i < 8 && i < outline.size(); ++i) {
        double u = 0, v = 0;
        layoutPoint(i, umin, vmin, umax, vmax, r, &u, &v);
        outline[i]->set(f.x(u, v), f.y(u, v), undo);
    }
}

// The disagreement last logged for each carving, kept between calls so that a lasting one isn't
// logged every time. The pointer serves only as a key.
QHash<const Carving*, double>& disagreements()
{
    static QHash<const Carving*, double> record;
    return record;
}

bool refitSwitchedOff()
{
    // Read once, at the first call: changing the variable later has no effect while the program
    // runs.
    static const bool off = qgetenv("HB_NO_RRREFIT") == "1";
    return off;
}

} // namespace

// Judges by vertex counts and closure alone; whether the corners are really arcs isn't tested
// here.
bool isRoundedRect(const Carving* carving)
{
    if (!carving || !closedFigure(carving))
        return false;
    QList<Vertex*> outline, construction;
    lists(carving, &outline, &construction);
    return outline.size() == 8 && construction.size() == 2;
}

// Builds the figure's own axes from its straight sides, so a turned rectangle can be laid out as
// an upright one. With fewer than eight outline points or a side direction too short to measure,
// the frame keeps its default axes.
RrFrame rrFrame(const QList<Vertex*>& construction, const QList<Vertex*>& L)
{
    RrFrame f;
    if (!construction.isEmpty()) {
        f.ox = construction[0]->x();
        f.oy = construction[0]->y();
    }
    if (L.size() < 8)
        return f;
    const auto diff = [&](int a, int b) { return std::pair<double, double>(L[a]->x() - L[b]->x(), L[a]->y() - L[b]->y()); };
    const auto len = [](std::pair<double, double> p) { return std::hypot(p.first, p.second); };
    const auto e1 = diff(3, 2), e2 = diff(6, 7), e3 = diff(1, 0), e4 = diff(4, 5);
    // Of two opposite sides the longer one gives the direction, as a short side turns more when
    // its ends are slightly off.
    const auto d = len(e2) > len(e1) ? e2 : e1;
    const auto g = len(e4) > len(e3) ? e4 : e3;
    if (len(d) < 1e-9 || len(g) < 1e-9)
        return f;
    f.a1x = d.first / len(d);
    f.a1y = d.second / len(d);
    // Takes out of the second direction its part along the first, so the axes are perpendicular
    // even if the figure is skewed: with a first axis of (1, 0), (3, 4) becomes (0, 4) and then
    // (0, 1). The side it points to is kept, so a mirrored figure stays mirrored.
    const double dot = g.first * f.a1x + g.second * f.a1y;
    const double px = g.first - dot * f.a1x, py = g.second - dot * f.a1y;
    const double pl = std::hypot(px, py);
    if (pl < 1e-9) {
        f.a2x = -f.a1y;
        f.a2y = f.a1x;
    } else {
        f.a2x = px / pl;
        f.a2y = py / pl;
    }
    return f;
}

void rrLayout(const QList<Vertex*>& outline, const RrFrame& f, bool scalloped, Undo* undo, double umin,
              double vmin, double umax, double vmax, double r)
{
    if (outline.isEmpty())
        return;
    // Called for its log entry, before anything moves; the result isn't needed.
    rrRadiiDisagreement(static_cast<Carving*>(outline[0]->carving), "rrLayout (arrived bent)");
    placeOutline(outline, f, undo, umin, vmin, umax, vmax, r);
    for (int i : {1, 3, 5, 7}) {
        if (i >= outline.size())
            break;
        double u = 0, v = 0;
        centrePoint(i, scalloped, umin, vmin, umax, vmax, r, &u, &v);
        Vertex* arc = outline[i];
        arc->setCenter(f.x(u, v), f.y(u, v), undo != nullptr, nullptr, true);
        if (arc->centerPt)
            arc->centerPt->radius.set(r, undo);
    }
    // Placed a second time so that the layout has the last word on the outline, whatever setting
    // the centres and radii did to it.
    placeOutline(outline, f, undo, umin, vmin, umax, vmax, r);
}

// Measures the largest difference from the first positive radius, not the full spread: 10, 9, 11,
// 10 gives 1. Radii of zero or less are skipped. A null label measures without logging or touching
// the record.
double rrRadiiDisagreement(Carving* carving, const char* label)
{
    if (!carving)
        return 0;
    QList<Vertex*> outline, construction;
    lists(carving, &outline, &construction);
    if (outline.size() != 8)
        return 0;
    const double radii[4] = {outline[1]->radius(), outline[3]->radius(), outline[5]->radius(),
                             outline[7]->radius()};
    double reference = 0, worst = 0;
    for (double r : radii) {
        if (r <= 0)
            continue;
        if (reference <= 0)
            reference = r;
        else
            worst = std::max(worst, std::fabs(r - reference));
    }
    if (label) {
        QHash<const Carving*, double>& record = disagreements();
        const double earlier = record.value(carving, 0.0);
        // Logs again only after growth of more than 0.5: once 0.8 is recorded, 1.2 stays silent
        // and 1.4 is logged.
        if (worst > earlier + 0.5) {
            record.insert(carving, worst);
            qInfo("%s: corner radii disagree by %.2f units (%.2f %.2f %.2f %.2f)", label, worst, radii[0], radii[1],
                  radii[2], radii[3]);
        } else if (earlier > 0 && worst <= 0.5) {
            record.remove(carving);
            qInfo("%s: corner radii agree again (%.2f units)", label, worst);
        }
    }
    return worst;
}

// Takes the box from the two construction points and lays the outline out afresh inside it;
// rrRefitFromCorners goes the other way and trusts the outline.
bool rrRefit(Carving* carving, double capturedRadius, double defaultRadius)
{
    if (!isRoundedRect(carving))
        return false;
    rrRadiiDisagreement(carving, "rrRefit");
    QList<Vertex*> outline, construction;
    lists(carving, &outline, &construction);
    const RrFrame f = rrFrame(construction, outline);
    const double u0 = f.u(construction[0]->x(), construction[0]->y()), v0 = f.v(construction[0]->x(), construction[0]->y());
    const double u1 = f.u(construction[1]->x(), construction[1]->y()), v1 = f.v(construction[1]->x(), construction[1]->y());
    const double umin = std::min(u0, u1), umax = std::max(u0, u1), vmin = std::min(v0, v1), vmax = std::max(v0, v1);
    // Keeps a little straight side between the arcs: a 100 by 60 box allows 29.99, so a captured
    // radius of 40 is cut to that. Boxes too small for the minimum radius are refused.
    const double limit = std::min(umax - umin, vmax - vmin) / 2 - 0.01;
    if (limit < 0.01)
        return false;
    double r = capturedRadius > 0 ? capturedRadius : defaultRadius;
    r = std::min(std::max(r, 0.01), limit);
    Undo* undo = outline[0]->history();
    rrLayout(outline, f, !outline[1]->isArcReversed(), undo, umin, vmin, umax, vmax, r);
    return true;
}

// Returns true only if something was moved; every refusal comes before the first change, so
// nothing is recorded then.
bool Carving::rrRefitFromCorners(Carving* carving, Undo* undo)
{
    if (!carving || refitSwitchedOff() || !closedFigure(carving))
        return false;
    QList<Vertex*> L, C;
    lists(carving, &L, &C);
    if (L.size() != 8 || C.size() != 2)
        return false;
    for (int i : {1, 3, 5, 7})
        if (L[i]->form != Vertex::ArcForm || !L[i]->centerPt)
            return false;
    const RrFrame f = rrFrame(C, L);
    double u[8], v[8];
    for (int i = 0; i < 8; ++i) {
        u[i] = f.u(L[i]->x(), L[i]->y());
        v[i] = f.v(L[i]->x(), L[i]->y());
    }
    // Each side is the mean of its two vertices, which spreads a small error between them.
    const double umin = (u[0] + u[1]) / 2, umax = (u[4] + u[5]) / 2;
    const double vmax = (v[2] + v[3]) / 2, vmin = (v[6] + v[7]) / 2;
    if (!(umax > umin) || !(vmax > vmin))
        return false;
    // The radius is the mean of the eight corner insets: seven of 10 and one of 18 give 11.
    const double e = ((vmax - v[1]) + (v[0] - vmin) + (u[2] - umin) + (umax - u[3]) + (vmax - v[4]) + (v[5] - vmin) +
                      (umax - u[6]) + (u[7] - umin)) /
                     8;
    // Written as a negation so that a NaN is refused too. Above half the shorter side,
    // neighbouring arcs would overlap.
    if (!(e > 0.01) || e > std::min(umax - umin, vmax - vmin) / 2)
        return false;
    const bool scalloped = !L[1]->isArcReversed();
    bool bent = false;
    for (int i : {1, 3, 5, 7}) {
        double cu = 0, cv = 0;
        centrePoint(i, scalloped, umin, vmin, umax, vmax, e, &cu, &cv);
        const ConsPoint* c = L[i]->centerPt;
        if (std::fabs(L[i]->radius() - e) > 0.5 || std::fabs(f.u(c->x, c->y) - cu) > 0.5 ||
            std::fabs(f.v(c->x, c->y) - cv) > 0.5) {
            bent = true;
            break;
        }
    }
    bool off = false;
    // A construction point must sit near a box corner, so both its coordinates are tested.
    for (const Vertex* h : C) {
        const double hu = f.u(h->x(), h->y()), hv = f.v(h->x(), h->y());
        if ((std::fabs(hu - umin) > 0.5 && std::fabs(hu - umax) > 0.5) ||
            (std::fabs(hv - vmin) > 0.5 && std::fabs(hv - vmax) > 0.5))
            off = true;
    }
    if (!bent && !off)
        return false;
    qInfo("rrRefitFromCorners: re-seated a %s rectangle (r=%.2f, arcs %s, handles %s)",
          scalloped ? "scalloped" : "rounded", e, bent ? "bent" : "ok", off ? "off the box" : "ok");
    for (int i : {1, 3, 5, 7}) {
        double cu = 0, cv = 0;
        centrePoint(i, scalloped, umin, vmin, umax, vmax, e, &cu, &cv);
        L[i]->centerPt->radius.set(e, undo);
        L[i]->centerPt->set(f.x(cu, cv), f.y(cu, cv), undo);
    }
    placeOutline(L, f, undo, umin, vmin, umax, vmax, e);
    // Each handle goes to its nearest corner: in the 100 by 60 box (97, 4) moves to (100, 0). The
    // frame holds its origin as numbers, so moving the first handle doesn't shift it for the
    // second.
    for (Vertex* h : C) {
        const double hu = f.u(h->x(), h->y()), hv = f.v(h->x(), h->y());
        const double nu = std::fabs(hu - umin) <= std::fabs(hu - umax) ? umin : umax;
        const double nv = std::fabs(hv - vmin) <= std::fabs(hv - vmax) ? vmin : vmax;
        h->set(f.x(nu, nv), f.y(nu, nv), undo);
    }
    // Midpoints come last, because the points they lie between may have just moved. The first
    // complete midpoint constraint led by the vertex decides.
    for (Vertex* m : carving->vertices()) {
        if (m->vertexType != Vertex::MidPoint)
            continue;
        for (int i = 0; i < m->constraints.count; ++i) {
            const Constraint* c = m->constraints.at(i);
            if (c->kind != Constraint::Midpoint || c->var(0) != m || !c->point(1) || !c->point(2))
                continue;
            m->set((c->point(1)->x + c->point(2)->x) / 2, (c->point(1)->y + c->point(2)->y) / 2, undo);
            break;
        }
    }
    carving->setDirty();
    return true;
}
