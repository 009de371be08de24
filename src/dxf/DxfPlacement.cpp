/*
 * Builds the plane maps that bring DXF items into the drawing and applies them to entities. A map
 * has a linear part a, b, c, d and a shift tx, ty: x goes to a*x + b*y + tx and y to c*x + d*y +
 * ty. Maps come from an extrusion, an ellipse's axes or an insert, and then() chains them. place()
 * returns a moved copy and leaves its source alone, calling itself through _placeInto for the
 * members of a polyline. Arcs that a map would turn into elliptic ones are first cut into Bezier
 * pieces by ellipticArc.
 */
#include "dxf/DxfPlacement.h"

#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFPolyline.h"
#include "dxf/DXFSpline.h"

#include <algorithm>
#include <cmath>

namespace {

double length(const DoublePoint& v)
{
    return std::hypot(v.x, v.y);
}

// The Bezier pieces of a circular arc, in its own traversal order.
DXFPolyline* arcPieces(const DXFCircularArc& arc)
{
    // With equal half axes and the major one along x, the ellipse parameter is the arc's own
    // angle, so the arc's start and range can be passed on unchanged.
    DxfEllipseData circle;
    circle.cx = arc._centerPoint.x;
    circle.cy = arc._centerPoint.y;
    circle.mx = arc._radius;
    circle.ratio = 1.0;
    DXFPolyline* pieces = DxfPlacement::ellipticArc(circle, arc._angles.start(), arc._angles.range());
    if (arc._reversed) {
        DXFEntityList reversed;
        for (qsizetype i = pieces->_entityList.count() - 1; i >= 0; --i) {
            // Both the order and the ends of the pieces are turned, so neighbours still meet: A-B,
            // B-C becomes C-B, B-A.
            pieces->_entityList.at(i)->swapEndPoints();
            reversed.append(pieces->_entityList.at(i));
        }
        pieces->_entityList = reversed;
    }
    return pieces;
}

struct Vector3 {
    double x = 0, y = 0, z = 0;
};

Vector3 cross(const Vector3& u, const Vector3& v)
{
    return Vector3{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

// The unit vector along v, or null when v has no finite direction.
bool unit(Vector3* v)
{
    const double l = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    // The negated test also catches NaN. A vector whose squares overflow is refused like a zero
    // one, and v is left as it was.
    if (!std::isfinite(l) || !(l > 0))
        return false;
    *v = Vector3{v->x / l, v->y / l, v->z / l};
    return true;
}

// An extrusion without a usable direction counts as the default (0, 0, 1), so callers always get a
// unit vector.
Vector3 normal(const DxfExtrusion& e)
{
    Vector3 n{e.x, e.y, e.z};
    if (!unit(&n))
        return Vector3{0, 0, 1};
    return n;
}

} // namespace

// True for both senses of the z axis, so a plane seen from below passes as well; callers have to
// tell it apart by the mirrored flag.
bool DxfPlacement::facesAlongZ(const DxfExtrusion& extrusion)
{
    const Vector3 n = normal(extrusion);
    return std::fabs(n.x) <= 1e-6 * std::fabs(n.z) && std::fabs(n.y) <= 1e-6 * std::fabs(n.z);
}

DxfPlacement DxfPlacement::ocs(const DxfExtrusion& extrusion, double elevation)
{
    const Vector3 n = normal(extrusion);
    // The arbitrary axis algorithm: the plane's x axis is the world's y axis crossed with
    // the extrusion when that lies within 1/64 of the z axis, else the world's z axis
    // crossed with it; the y axis completes a right-handed frame.
    constexpr double kNear = 1.0 / 64.0;
    Vector3 ax = std::fabs(n.x) < kNear && std::fabs(n.y) < kNear ? cross(Vector3{0, 1, 0}, n)
                                                                 : cross(Vector3{0, 0, 1}, n);
    // Neither cross product can vanish: the first is used only near the z axis, the second only
    // away from it.
    unit(&ax);
    const Vector3 ay = cross(n, ax);
    DxfPlacement m;
    // The columns are the plane's x and y axes with their z dropped, which is the view from above.
    // For extrusion (1, 0, 0) and elevation 5 the axes are (0, 1, 0) and (0, 0, 1), so (x, y) goes
    // to (5, x): the plane is seen edge-on as a line.
    m.a = ax.x;
    m.b = ay.x;
    m.c = ax.y;
    m.d = ay.y;
    const double e = std::isfinite(elevation) ? elevation : 0.0;
    // The elevation runs along the normal, so it shifts the view only when the plane is tilted.
    m.tx = e * n.x;
    m.ty = e * n.y;
    return m;
}

// The axes have unit length, so the frame holds direction and foreshortening but not the ellipse's
// size. With the major axis along x and the plane tilted by 60 degrees about it, d is 0.5 and the
// minor axis appears at half its length.
DxfPlacement DxfPlacement::ellipseFrame(const DxfEllipseData& data)
{
    const Vector3 n = normal(data.extrusion);
    Vector3 major{data.mx, data.my, data.mz};
    DxfPlacement m;
    if (!unit(&major))
        major = Vector3{1, 0, 0};
    Vector3 minor = cross(n, major);
    if (!unit(&minor))
        minor = Vector3{-major.y, major.x, 0};
    m.a = major.x;
    m.b = minor.x;
    m.c = major.y;
    m.d = minor.y;
    // The centre is used as it stands, not mapped through the extrusion as an insert's point is.
    m.tx = data.cx;
    m.ty = data.cy;
    return m;
}

DxfPlacement DxfPlacement::insert(const DxfInsertData& data, double baseX, double baseY, int column, int row)
{
    const double turn = data.angle * M_PI / 180.0;
    const double cosA = std::cos(turn), sinA = std::sin(turn);
    DxfPlacement m;
    m.a = cosA * data.sx;
    m.b = -sinA * data.sy;
    m.c = sinA * data.sx;
    m.d = cosA * data.sy;
    // The steps between columns and rows turn with the insert but are not scaled: at 90 degrees,
    // column 1 with a spacing of 10 lies 10 up, whatever sx is.
    const double stepX = column * data.colSp, stepY = row * data.rowSp;
    const double px = data.ipx + cosA * stepX - sinA * stepY;
    const double py = data.ipy + sinA * stepX + cosA * stepY;
    // The shift makes the block's base point land on the insertion point: with sx 2, base 3 and
    // insertion at 10, tx is 4, and 2*3 + 4 gives 10.
    m.tx = px - (m.a * baseX + m.b * baseY);
    m.ty = py - (m.c * baseX + m.d * baseY);
    if (data.mirrored) {
        // Seen from below (extrusion (0, 0, -1)): the insert's plane has x mirrored.
        m.a = -m.a;
        m.b = -m.b;
        // The shift is negated too, since the insertion point was given in the mirrored plane: x
        // of 10 is drawn at -10.
        m.tx = -m.tx;
    } else if (!facesAlongZ(data.extrusion)) {
        m = m.then(ocs(data.extrusion, data.ipz));
    }
    return m;
}

// This map acts first and o second. The order matters: doubling and then shifting by 5 takes 1 to
// 7, the other way round to 12.
DxfPlacement DxfPlacement::then(const DxfPlacement& o) const
{
    DxfPlacement r;
    r.a = o.a * a + o.b * c;
    r.b = o.a * b + o.b * d;
    r.c = o.c * a + o.d * c;
    r.d = o.c * b + o.d * d;
    r.tx = o.a * tx + o.b * ty + o.tx;
    r.ty = o.c * tx + o.d * ty + o.ty;
    return r;
}

// True when the images of the x and y axes are equally long and perpendicular, so that circles
// stay circles. Mirroring passes; scales of 2 and 1 do not. The tolerance is relative, so the size
// of the scale has no influence.
bool DxfPlacement::conformal() const
{
    const double x = std::hypot(a, c), y = std::hypot(b, d);
    const double tolerance = 1e-9 * std::max(x, y);
    return std::fabs(x - y) <= tolerance && std::fabs(a * b + c * d) <= tolerance * std::max(x, y);
}

// The caller owns the returned entity.
DXFEntity* DxfPlacement::place(const DXFEntity& e) const
{
    switch (e.entityType()) {
    case E_DXF_ENTITY_TYPE_LINE: {
        auto* line = new DXFLine(static_cast<const DXFLine&>(e));
        line->_startPoint = map(line->_startPoint);
        line->_endPoint = map(line->_endPoint);
        return line;
    }
    case E_DXF_ENTITY_TYPE_CIRCULAR_ARC: {
        const auto& source = static_cast<const DXFCircularArc&>(e);
        if (!conformal()) {
            // A circle scaled unevenly is an ellipse; its arc is drawn as Bezier pieces,
            // which a plane map moves exactly.
            DXFPolyline* pieces = arcPieces(source);
            DXFPolyline* placed = new DXFPolyline;
            for (DXFEntity* piece : pieces->_entityList)
                _placeInto(*piece, placed);
            delete pieces;
            return placed;
        }
        auto* arc = new DXFCircularArc(source);
        arc->_centerPoint = map(arc->_centerPoint);
        // For a conformal map the root of the determinant's size is the scale: a factor of 2 has
        // determinant 4.
        arc->_radius *= std::sqrt(std::fabs(determinant()));
        const double turn = std::atan2(c, a);
        if (determinant() >= 0) {
            arc->_angles.rotate(turn);
        } else {
            // Mirrored: the sweep from s to e becomes the one from turn - e to turn - s,
            // traversed the other way.
            arc->_angles.set(turn - source._angles.end(), turn - source._angles.start(), true);
            arc->_reversed = !arc->_reversed;
        }
        return arc;
    }
    case E_DXF_ENTITY_TYPE_ELLIPSE: {
        // Whole ellipses only (elliptic arcs arrive as pieces): the images of two conjugate
        // half axes, turned to the perpendicular pair that are the new axes.
        auto* ellipse = new DXFEllipse(static_cast<const DXFEllipse&>(e));
        const DoublePoint centre = ellipse->_centerPoint;
        // The stored point is the centre minus the half axis, so the subtraction runs this way
        // round here and again when the result is written back.
        const DoublePoint major(centre.x - ellipse->_majorAxisEndPoint.x, centre.y - ellipse->_majorAxisEndPoint.y);
        const DoublePoint minor(-ellipse->_ratio * major.y, ellipse->_ratio * major.x);
        const DoublePoint u = _linear(major), v = _linear(minor);
        // This angle makes p the longest half diameter. Half axes (2, 0) and (0, 1) stretched
        // fourfold in y become (2, 0) and (0, 4); t0 is 90 degrees, p is (0, 4), q is (-2, 0) and
        // the ratio 0.5.
        const double t0 = 0.5 * std::atan2(2.0 * (u.x * v.x + u.y * v.y), u.x * u.x + u.y * u.y - v.x * v.x - v.y * v.y);
        DoublePoint p(u.x * std::cos(t0) + v.x * std::sin(t0), u.y * std::cos(t0) + v.y * std::sin(t0));
        DoublePoint q(-u.x * std::sin(t0) + v.x * std::cos(t0), -u.y * std::sin(t0) + v.y * std::cos(t0));
        // Only rounding can leave q the longer one, as with a near circle; the swap keeps the
        // ratio at 1 or below.
        if (length(q) > length(p))
            std::swap(p, q);
        ellipse->_centerPoint = map(centre);
        ellipse->_majorAxisEndPoint = DoublePoint(ellipse->_centerPoint.x - p.x, ellipse->_centerPoint.y - p.y);
        ellipse->_ratio = length(p) > 0 ? length(q) / length(p) : 0.0;
        return ellipse;
    }
    case E_DXF_ENTITY_TYPE_POLYLINE: {
        auto* polyline = new DXFPolyline;
        polyline->setName(e.name());
        for (DXFEntity* member : static_cast<const DXFPolyline&>(e)._entityList)
            _placeInto(*member, polyline);
        return polyline;
    }
    case E_DXF_ENTITY_TYPE_BEZIER_SPLINE: {
        auto* piece = new DXFBezierSpline(static_cast<const DXFBezierSpline&>(e));
        for (DoublePoint& p : piece->_cpts)
            p = map(p);
        return piece;
    }
    case E_DXF_ENTITY_TYPE_SPLINE: {
        // A B-spline, rational or not, is moved by a plane map exactly through its control points.
        auto* spline = new DXFSpline(static_cast<const DXFSpline&>(e));
        for (DXFSpline::DXFControlPoint& p : spline->_controlPointList) {
            // Both new coordinates need both old ones, so the point is mapped before either is
            // overwritten.
            const DoublePoint q = map(p);
            p.x = q.x;
            p.y = q.y;
        }
        return spline;
    }
    default:
        return DXFEntity::copyEntity(const_cast<DXFEntity*>(&e));
    }
}

void DxfPlacement::_placeInto(const DXFEntity& e, DXFPolyline* polyline) const
{
    DXFEntity* placed = place(e);
    // Only the default branch of place() can yield null; such a member is dropped.
    if (!placed)
        return;
    if (placed->entityType() == E_DXF_ENTITY_TYPE_POLYLINE) {
        // A member arc that became pieces: the pieces join the polyline itself.
        auto* pieces = static_cast<DXFPolyline*>(placed);
        for (DXFEntity* piece : pieces->_entityList)
            polyline->append(piece);
        // Emptied before deletion, because the pieces now belong to the other polyline.
        pieces->_entityList.clear();
        delete pieces;
        return;
    }
    polyline->append(placed);
}

// Start and span are ellipse parameters in radians, and the pieces run from start onwards. The
// caller owns the polyline.
DXFPolyline* DxfPlacement::ellipticArc(const DxfEllipseData& d, double start, double span)
{
    const double mx = d.mx, my = d.my;
    // The minor half axis is the major one turned a quarter and scaled by the ratio; in a mirrored
    // plane it turns the other way, which reverses the sense of travel.
    const double vx = d.mirrored ? d.ratio * my : -d.ratio * my;
    const double vy = d.mirrored ? -d.ratio * mx : d.ratio * mx;
    const auto point = [&](double t) {
        return DoublePoint(d.cx + mx * std::cos(t) + vx * std::sin(t), d.cy + my * std::cos(t) + vy * std::sin(t));
    };
    const auto tangent = [&](double t) {
        return DoublePoint(-mx * std::sin(t) + vx * std::cos(t), -my * std::sin(t) + vy * std::cos(t));
    };
    // No piece spans more than a quarter turn: 100 degrees gives two of 50. The small subtraction
    // keeps rounding from adding a piece to exact quarters, and a zero span still gives one piece.
    const int n = std::max(1, int(std::ceil(span / (M_PI / 2.0) - 1e-12)));
    const double dt = span / n;
    // The usual handle length for a cubic arc, as a factor on the tangent; about 0.5523 for a
    // quarter turn.
    const double k = 4.0 / 3.0 * std::tan(dt / 4.0);
    auto* polyline = new DXFPolyline;
    for (int i = 0; i < n; ++i) {
        const double t0 = start + i * dt, t1 = t0 + dt;
        const DoublePoint p0 = point(t0), p3 = point(t1), d0 = tangent(t0), d1 = tangent(t1);
        polyline->append(new DXFBezierSpline(p0, DoublePoint(p0.x + k * d0.x, p0.y + k * d0.y),
                                             DoublePoint(p3.x - k * d1.x, p3.y - k * d1.y), p3));
    }
    return polyline;
}
