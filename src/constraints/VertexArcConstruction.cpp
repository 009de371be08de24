// Choosing an arc's centre: the fillet between two straight neighbours, the
// arc that continues the segment it joins, and the free arc whose bulge is
// flattened where the board's edge is nearer than a half circle would reach.
#include "constraints/CenterPt.h"
#include "constraints/ConsMath.h"
#include "constraints/FigureEdit.h"
#include "constraints/Solver.h"
#include "constraints/Vertex.h"

#include <QtGlobal>

#include <cmath>

namespace {

// The intersection of the line through p1 and p2 with the line through p3 and
// p4; false (outputs untouched) for a degenerate or parallel pair.
bool findIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double* x, double* y)
{
    if ((x1 == x2 && y1 == y2) || (x3 == x4 && y3 == y4))
        return false;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // Signed distances (scaled by the first line's length) of p3 and p4.
    const double d3 = (x3 - x1) * dy - (y3 - y1) * dx;
    const double d4 = (x4 - x1) * dy - (y4 - y1) * dx;
    if (d3 == d4)
        return false;
    const double t = d3 / (d3 - d4);
    *x = x3 + t * (x4 - x3);
    *y = y3 + t * (y4 - y3);
    return true;
}

} // namespace

bool Vertex::fixArc()
{
    FigureEdit edit(history(), true);
    Vertex* p = prevLink;
    Vertex* n = nextLink;
    Vertex* m = n ? n->nextLink : nullptr;
    if (!center().zero && p && p->form == LineForm && n && n->form == LineForm && m) {
        const double sx = x(), sy = y();
        const double nx = n->x(), ny = n->y();
        const double mx = m->x(), my = m->y();
        // Perpendiculars to the two lines at the arc's ends.
        const double d1x = p->y() - sy, d1y = sx - p->x();
        const double d2x = my - ny, d2y = nx - mx;
        double cx = 0, cy = 0;
        if (d1x * d2y - d1y * d2x != 0 &&
            findIntersection(sx, sy, sx + d1x, sy + d1y, nx, ny, nx + d2x, ny + d2y, &cx, &cy)) {
            // Even out the two radii; the bound only guards against a case
            // that never settles.
            for (int i = 0; i < 10000; ++i) {
                const double rs = std::hypot(cx - sx, cy - sy);
                const double rn = std::hypot(cx - nx, cy - ny);
                const double r = (rs + rn) / 2;
                const double ux = (sx + (cx - sx) * r / rs + nx + (cx - nx) * r / rn) / 2;
                const double uy = (sy + (cy - sy) * r / rs + ny + (cy - ny) * r / rn) / 2;
                if (!std::isfinite(ux) || !std::isfinite(uy))
                    break;
                if (Cons::dimEqual(ux, cx) && Cons::dimEqual(uy, cy))
                    break;
                cx = ux;
                cy = uy;
            }
            const double a0 = std::atan2(sy - cy, sx - cx);
            double a1 = std::atan2(ny - cy, nx - cx);
            double a2 = std::atan2(my - cy, mx - cx);
            if (a1 < a0)
                a1 += 2 * Cons::Pi;
            if (a2 < a0)
                a2 += 2 * Cons::Pi;
            // The arc runs the other way when the increasing sweep would pass M.
            reverseArc(a0 <= a2 && a2 <= a1);
            setCenter(cx, cy, true, nullptr, true);
        }
    }
    if (!center().zero)
        return true;
    Vertex* owner = masterVertex();
    if (owner && owner->centerPt && !owner->centerPt->checkConstraints(true))
        return edit.rollback();
    Solver solver(this);
    solver.reset();
    const bool ok = solver.solve(SolveThorough, 0, nullptr);
    solver.finish(ok, history());
    return ok ? true : edit.rollback();
}

int Vertex::getCenterForTangentArc(int ex, int ey, double* xc, double* yc, bool useNext)
{
    const double sx = x(), sy = y();
    double rx = sx, ry = sy;
    double tx = 0, ty = 0;
    double nx = 0, ny = 0;
    // Tangent T and centre-line direction n at the reference vertex: a line's
    // normal, or the radius of an arc.
    auto normalOf = [&] {
        nx = ty;
        ny = -tx;
    };
    auto arcAt = [&](const Vertex* arc, const Vertex* at, double sign) {
        const D<double> c = arc->center();
        if (!c.zero)
            return false;
        const double ux = c.dx - at->x();
        const double uy = c.dy - at->y();
        tx = sign * uy;
        ty = sign * -ux;
        nx = ux;
        ny = uy;
        return true;
    };
    if (Vertex* p = prevLink) {
        switch (p->form) {
        case LineForm:
            tx = p->x() - sx;
            ty = p->y() - sy;
            normalOf();
            break;
        case BezierForm:
            tx = prevHandle->x;
            ty = prevHandle->y;
            normalOf();
            break;
        case ArcForm:
            if (!arcAt(p, this, p->isArcReversed() ? 1 : -1))
                return 0;
            break;
        default: qWarning("Unexpected _form at %d", 1); return 0;
        }
    } else {
        Vertex* n = nextLink;
        if (!n)
            return 0;
        if (!useNext) {
            rx = n->x();
            ry = n->y();
            switch (n->form) {
            case LineForm: {
                const Vertex* z = n->nextLink;
                tx = rx - (z ? z->x() : 0);
                ty = ry - (z ? z->y() : 0);
                normalOf();
                break;
            }
            case BezierForm:
                tx = -n->nextHandle->x;
                ty = -n->nextHandle->y;
                normalOf();
                break;
            case ArcForm:
                if (!arcAt(n, n, n->isArcReversed() ? 1 : -1))
                    return 0;
                break;
            default: qWarning("Unexpected _form at %d", 2); return 0;
            }
        } else {
            switch (form) {
            case LineForm:
                tx = n->x() - sx;
                ty = n->y() - sy;
                normalOf();
                break;
            case BezierForm:
                tx = nextHandle->x;
                ty = nextHandle->y;
                normalOf();
                break;
            case ArcForm:
                if (!arcAt(this, this, isArcReversed() ? -1 : 1))
                    return 0;
                break;
            default: qWarning("Unexpected _form at %d", 3); return 0;
            }
        }
    }
    // The centre line through R meets the perpendicular bisector of the chord.
    const double qx = (sx + ex) / 2.0;
    const double qy = (sy + ey) / 2.0;
    if (!findIntersection(rx, ry, rx + nx, ry + ny, qx, qy, qx + (sy - qy), qy + (qx - sx), xc, yc))
        return 0;
    return (rx - *xc) * ty - (ry - *yc) * tx > 0 ? 1 : -1;
}

void Vertex::getCenterForFreeArc(int ex, int ey, int limitX, int limitY, double* xc, double* yc)
{
    const double sx = x(), sy = y();
    const double qx = (sx + ex) / 2.0;
    const double qy = (sy + ey) / 2.0;
    *xc = qx;
    *yc = qy;
    const double dx = ex - sx;
    const double dy = ey - sy;
    // The room between the chord's midpoint and the board's edge on the side
    // the arc bulges to.
    double b = 0;
    if (std::fabs(dx) > std::fabs(dy))
        b = sx < ex ? qy : limitY - qy;
    else
        b = sy < ey ? limitX - qx : qx;
    if (b == 0)
        return;
    const double h = std::hypot(dx, dy) / 2;
    if (b < h) {
        // Flattened to a sagitta of b: the centre moves away from the bulge.
        const double d = (b * b + h * h) / (2 * b) - b;
        const double phi = std::atan2(dy, dx) + Cons::Pi / 2;
        *xc = qx + d * std::cos(phi);
        *yc = qy + d * std::sin(phi);
    }
}
