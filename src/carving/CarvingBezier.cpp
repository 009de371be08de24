// The automatic Bezier handles of a spline figure: set when the figure is
// drawn or read from an older record, on the vertices that still carry the
// automatic-handles mark. Handles are offsets from their vertex, written
// through the solver without undo. Angles follow calcAngle: a direction a
// points along (cos a, -sin a).
#include "carving/Carving.h"

#include "constraints/ConsPoint.h"
#include "constraints/Vertex.h"
#include "geometry/legacy/SpaceFunctions.h"

#include <cmath>

namespace {

void setHandle(ConsPoint* handle, double x, double y)
{
    if (handle)
        ConsPoint::moveToXY(handle, x, y, SolveInteractive, nullptr);
}

bool nonZero(const ConsPoint* handle)
{
    return handle && handle->isNonZero();
}

bool lineOrBezier(const Vertex* v)
{
    return v->form == Vertex::LineForm || v->form == Vertex::BezierForm;
}

double span(const Vertex* a, const Vertex* b)
{
    return std::hypot(a->x() - b->x(), a->y() - b->y());
}

} // namespace

void Carving::calcBezier()
{
    Vertex* start = first(Vertex::OutlinePoint);
    if (!start)
        return;
    const bool ring = autoClose && start->next(Vertex::OutlinePoint);
    auto successor = [&](const Vertex* v) -> Vertex* {
        Vertex* s = v->next(Vertex::OutlinePoint);
        return s ? s : (ring && v != start ? start : nullptr);
    };

    double theta = 0.0;     // the tangent direction at the last vertex handled
    double outLength = 0.0; // the last outgoing handle length found
    Vertex* v = start;
    do {
        Vertex* p = v->prev(Vertex::OutlinePoint);
        Vertex* s = successor(v);
        if (v->form == Vertex::BezierForm && p && s) {
            const double in = span(v, p) / 3;
            double out = span(v, s) / 3;
            if (lineOrBezier(p)) {
                theta = v->innerAngle(p, s, nullptr, nullptr) + M_PI / 2;
            } else {
                // The end tangent of the curved piece arriving here; a sine or
                // spiral also bounds the handle by its full width.
                double width = -1.0;
                theta = p->endAngle(v, &width);
                if (width > 0 && width < out)
                    out = width;
            }
            if (v->autoHandles && v->join != Vertex::PlainJoin) {
                setHandle(v->prevHandle, -in * std::cos(theta), in * std::sin(theta));
                setHandle(v->nextHandle, out * std::cos(theta), -out * std::sin(theta));
            }
            if (lineOrBezier(p) && !nonZero(p->nextHandle) && p->autoHandles) {
                const double phi = calcAngle(p->x(), p->y(), v->x(), v->y());
                setHandle(p->nextHandle, in * std::cos(2 * phi - theta), -in * std::sin(2 * phi - theta));
            }
            outLength = out;
        } else if (p) {
            if (nonZero(p->nextHandle) && v != start) {
                const double phi = calcAngle(p->x(), p->y(), v->x(), v->y());
                const double h = 2 * phi - theta;
                const double length = p->form == Vertex::BezierForm ? span(p, v) / 3 : outLength;
                if (v->autoHandles)
                    setHandle(v->prevHandle, -length * std::cos(h), length * std::sin(h));
                theta = h;
            }
            setHandle(v->nextHandle, 0.0, 0.0);
        }
        v = v->next(Vertex::OutlinePoint);
    } while (v && v != start);

    // A closed outline: the first vertex's incoming handle mirrors its
    // predecessor's outgoing one.
    if (start->form != Vertex::BezierForm && start->autoHandles) {
        Vertex* p = start->prev(Vertex::OutlinePoint);
        if (p && p != start && nonZero(p->nextHandle)) {
            const double phi = calcAngle(p->x(), p->y(), start->x(), start->y());
            const double h = 2 * phi - theta;
            const double length = p->form == Vertex::BezierForm ? span(p, start) / 3 : outLength;
            setHandle(start->prevHandle, -length * std::cos(h), length * std::sin(h));
        }
    }

    // Bezier pieces still without handles get straight ones at the thirds.
    v = start;
    do {
        Vertex* s = successor(v);
        if (v->form == Vertex::BezierForm && s && !nonZero(v->nextHandle) && !nonZero(s->prevHandle)) {
            const double dx = s->x() - v->x();
            const double dy = s->y() - v->y();
            if (v->autoHandles)
                setHandle(v->nextHandle, dx / 3, dy / 3);
            if (s->autoHandles)
                setHandle(s->prevHandle, -dx / 3, -dy / 3);
        }
        v = v->next(Vertex::OutlinePoint);
    } while (v && v != start);
    setDirty();
}
