// Drawing one workspace item: entity outlines as line segments, boards as quads with edges.
#include "dxf/dialogs/DXFWinShape.h"

#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFShape.h"
#include "dxf/dialogs/DXFWin.h"
#include "geometry/Fatal.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// An entity whose kind code disagrees with its class: well-formed models never hold one.
[[noreturn]] void inconsistent(int line)
{
    // Callers pass their own __LINE__, so the message points at the case that failed. Being
    // noreturn, it lets them use the cast pointer afterwards without another check.
    tykFatal(qPrintable(QString::asprintf("NULL pointer. %s %d", "dxfwinshape", line)));
}

// Touching edges count as overlap. This matters for flat boxes: a horizontal line at y = 5 has
// minY equal to maxY and must still be found in a view from 0 to 10.
bool overlaps(const DoubleRect& a, const DoubleRect& b)
{
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

} // namespace

// Keeps plain pointers to view and item and owns neither, so both must outlive this object. The
// box is not read from the item until the first doUpdate.
DXFWinShape::DXFWinShape(DXFWin* view, DXFModelItem* item)
    : depth(DXFWin::SHAPE_Z_VALUE), boardDepth(DXFWin::BOARD_Z_VALUE), _view(view), _item(item)
{}

int DXFWinShape::segmentsFor(double length, double scale)
{
    // Whole counts with the parameter k / n taken in double: a step added to a float parameter
    // stops growing once it is below half the float's spacing, and the frame never ends.
    const double n = std::ceil(length * scale / 0.4);
    // The negated test also catches NaN, so a zero, negative or undefined length still yields one
    // segment and callers can divide by the count.
    if (!(n >= 1.0))
        return 1;
    // The comparison is made in double before the conversion, because a huge or infinite count
    // does not fit an int. A length of 10 at scale 4 is 40 pixels and gives 100 segments; the cap
    // is reached at about 1638 pixels.
    return n > kMaxSegments ? kMaxSegments : int(n);
}

void DXFWinShape::doUpdate()
{
    // The box is refreshed before the view is told, so bounds recomputed from then on use the new
    // one.
    _box = _item->getBoundingBox();
    _view->invalidateBounds();
}

void DXFWinShape::doUpdateSelection(DXFModelItem* item)
{
    _view->selectionUpdated(item);
}

// Draws nothing for items that are not shapes, or for inactive ones.
void DXFWinShape::drawShape(double scale, const DoubleRect& visible)
{
    auto* shape = qobject_cast<DXFShape*>(_item);
    if (!shape || !_item->isActive())
        return;
    for (DXFEntity* e : shape->entities())
        _drawEntity(e, scale, visible);
}

// Lines go out directly as one segment; the curves fill a point list that is sent as a strip at
// the end. The shape cast is used unchecked because drawShape has already tested it.
void DXFWinShape::_drawEntity(DXFEntity* entity, double scale, const DoubleRect& visible)
{
    const bool single = qobject_cast<DXFShape*>(_item)->entities().size() == 1;
    // A one-entity shape's box is the entity's, tested by the view already.
    if (!single && !overlaps(entity->getBoundingBox(), visible))
        return;
    std::vector<DoublePoint> pts;
    switch (entity->entityType()) {
    case E_DXF_ENTITY_TYPE_LINE: {
        auto* line = dynamic_cast<DXFLine*>(entity);
        if (!line)
            inconsistent(__LINE__);
        _view->_segment(line->_startPoint.x, line->_startPoint.y, line->_endPoint.x, line->_endPoint.y, depth);
        return;
    }
    case E_DXF_ENTITY_TYPE_CIRCULAR_ARC: {
        auto* arc = dynamic_cast<DXFCircularArc*>(entity);
        if (!arc)
            inconsistent(__LINE__);
        // The angles are in radians, so sweep times radius is the arc's length. A half circle of
        // radius 2 at scale 10 gives 62.8 / 0.4, rounded up to 158 segments and 159 points.
        const double a0 = arc->_angles.start(), sweep = arc->_angles.range();
        const int n = segmentsFor(sweep * arc->_radius, scale);
        pts.resize(size_t(n) + 1);
        for (int k = 0; k <= n; ++k) {
            const double t = a0 + sweep * double(k) / double(n);
            pts[size_t(k)] = DoublePoint(arc->_centerPoint.x + arc->_radius * std::cos(t),
                                         arc->_centerPoint.y + arc->_radius * std::sin(t));
        }
        break;
    }
    case E_DXF_ENTITY_TYPE_ELLIPSE: {
        auto* el = dynamic_cast<DXFEllipse*>(entity);
        if (!el)
            inconsistent(__LINE__);
        const DoublePoint c = el->_centerPoint;
        // The major axis end is an absolute point here, so the centre is subtracted. Centre (1, 1)
        // and end (4, 5) give the axis (3, 4), a half length of 5 and, at ratio 0.5, a minor half
        // length of 2.5.
        const double mx = el->_majorAxisEndPoint.x - c.x, my = el->_majorAxisEndPoint.y - c.y;
        const double a = std::hypot(mx, my), b = el->_ratio * a, th = std::atan2(my, mx);
        // The same 0.4-pixel step along the major circle as the arcs take.
        const int n = segmentsFor(2 * M_PI * a, scale);
        pts.resize(size_t(n) + 1);
        const double ct = std::cos(th), st = std::sin(th);
        for (int k = 0; k <= n; ++k) {
            const double t = 2 * M_PI * double(k) / double(n);
            // The point is computed on an upright ellipse and then turned by the axis angle. At t
            // = 0 it is the major axis end, and the last point meets the first, closing the
            // outline.
            pts[size_t(k)] = DoublePoint(c.x + a * std::cos(t) * ct - b * std::sin(t) * st,
                                         c.y + a * std::cos(t) * st + b * std::sin(t) * ct);
        }
        break;
    }
    case E_DXF_ENTITY_TYPE_BEZIER_SPLINE: {
        auto* bez = dynamic_cast<DXFBezierSpline*>(entity);
        if (!bez)
            inconsistent(__LINE__);
        const DoublePoint* P = bez->_cpts;
        // The control polygon is at least as long as the curve, so its length is a cheap upper
        // bound for choosing the step. Four coinciding points give 0 and a single segment.
        const double L = std::hypot(P[1].x - P[0].x, P[1].y - P[0].y) + std::hypot(P[2].x - P[1].x, P[2].y - P[1].y) +
                         std::hypot(P[3].x - P[2].x, P[3].y - P[2].y);
        const int n = segmentsFor(L, scale);
        pts.resize(size_t(n) + 1);
        for (int k = 0; k <= n; ++k) {
            const double t = double(k) / double(n), u = 1 - t;
            // The cubic Bernstein weights sum to 1; t = 0 yields the first control point and t = 1
            // the last, so the curve meets its neighbours there.
            const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            pts[size_t(k)] = DoublePoint(w0 * P[0].x + w1 * P[1].x + w2 * P[2].x + w3 * P[3].x,
                                         w0 * P[0].y + w1 * P[1].y + w2 * P[2].y + w3 * P[3].y);
        }
        break;
    }
    // Other entity kinds draw nothing.
    default: return;
    }
    _view->_strip(pts.data(), int(pts.size()), depth);
}

void DXFWinShape::drawBoard(bool selected)
{
    auto* board = qobject_cast<DXFBoard*>(_item);
    if (!board)
        return;
    // Read from the board itself, not from the box cached by doUpdate.
    const DoubleRect r = board->getBoundingBox();
    const double z = boardDepth;
    _view->setColor(selected ? QColor::fromRgbF(0.8f, 0.4f, 0.4f) : QColor::fromRgbF(0.6f, 0.4f, 0.2f));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    _view->beginPrim(GL_QUADS);
    _view->vertex(float(r.minX), float(r.minY), float(z));
    _view->vertex(float(r.minX), float(r.maxY), float(z));
    _view->vertex(float(r.maxX), float(r.maxY), float(z));
    _view->vertex(float(r.maxX), float(r.minY), float(z));
    _view->endPrim();
    const auto loop = [&](double x1, double y1, double x2, double y2, double depth) {
        _view->beginPrim(GL_LINE_LOOP);
        _view->vertex(float(x1), float(y1), float(depth));
        _view->vertex(float(x1), float(y2), float(depth));
        _view->vertex(float(x2), float(y2), float(depth));
        _view->vertex(float(x2), float(y1), float(depth));
        _view->endPrim();
    };
    // The dashed outline of a selected board lies outside its edges by the margins, one depth unit
    // away from the fill.
    if (selected) {
        _view->setColor(QColor::fromRgbF(0, 0, 0.8f));
        glEnable(GL_LINE_STIPPLE);
        // Each pattern bit covers 4 pixels and 0x3333 has two bits on, two off, so dashes and gaps
        // are 8 pixels each.
        glLineStipple(4, 0x3333);
        const double mx = board->horizontalMargin(), my = board->verticalMargin();
        loop(r.minX - mx, r.minY - my, r.maxX + mx, r.maxY + my, z + 1);
        // Must be switched off before the last loop, or the board's own edge would be dashed too.
        glDisable(GL_LINE_STIPPLE);
    }
    _view->setColor(QColor::fromRgbF(0.45f, 0.29f, 0.15f));
    loop(r.minX, r.minY, r.maxX, r.maxY, z);
}
