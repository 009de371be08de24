/*
 * Turns a chain-coded path into fixed-point records and draws them back. The fitting constructor
 * averages runs of nearby positions into centroids and hands these to the fitting put(), which
 * appends line or cubic records through the record put(); measure() then draws the result to find
 * its origin, size and closedness. _genPath() and the mirroring constructor both read records
 * through forEachRecord(). Scale and the z flag must be set before the first record goes in, since
 * they decide its units and length.
 */
#include "geometry/PathSpline.h"
#include "geometry/Rounding.h"

#include "geometry/CurveFit.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

using P = Point3d<double>;

qint32 toFixed(double v)
{
    return TykMath::roundHalfAway(v);
}

struct Record {
    int type;
    double x, y, z;
};

// Decodes the records in order; stops at a type above 1 or a cut-short record.
template <typename F> void forEachRecord(const QByteArray& bytes, int scale, bool hasZ, F f)
{
    // One type byte and a big-endian 32-bit integer per axis: 1 + 3 · 4 = 13 bytes with z, 1 + 2 ·
    // 4 = 9 without.
    const int size = hasZ ? 13 : 9;
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const double s = scale != 0 ? scale : 1;
    for (qsizetype at = 0; at + size <= bytes.size(); at += size) {
        const int type = d[at];
        if (type > 1)
            return;
        Record r{type, qFromBigEndian<qint32>(d + at + 1) / s, qFromBigEndian<qint32>(d + at + 5) / s,
                 hasZ ? qFromBigEndian<qint32>(d + at + 9) / s : 0.0};
        f(r);
    }
}

} // namespace

void PathSpline::init()
{
    m_scale = 1;
    m_points.clear();
    for (int i = 0; i < 3; ++i)
        m_origin[i] = m_size[i] = 0.0;
    m_closed = false;
    m_hasZ = false;
}

// Stores the values as given and measures nothing, so the origin has to match the records:
// _genPath() subtracts it from each point.
void PathSpline::assign(int scale, double originX, double originY, double originZ, double width,
                        double height, double depth, const QByteArray& points, bool closed, bool hasZ)
{
    m_scale = scale;
    m_origin[0] = originX;
    m_origin[1] = originY;
    m_origin[2] = originZ;
    m_size[0] = width;
    m_size[1] = height;
    m_size[2] = depth;
    m_points = points;
    m_closed = closed;
    m_hasZ = hasZ;
}

void PathSpline::put(PointType type, double x, double y, double z)
{
    uchar rec[13];
    rec[0] = static_cast<uchar>(type);
    // At scale 100 an x of 1.25 is stored as 125, and the reader divides by the same scale.
    qToBigEndian<qint32>(toFixed(x * m_scale), rec + 1);
    qToBigEndian<qint32>(toFixed(y * m_scale), rec + 5);
    if (m_hasZ)
        qToBigEndian<qint32>(toFixed(z * m_scale), rec + 9);
    m_points.append(reinterpret_cast<const char*>(rec), m_hasZ ? 13 : 9);
}

// With two or more points pending, a call takes at least one off the front, which is what lets the
// loops in the constructor end.
void PathSpline::put(QList<P>& points, P* tangent, double tolerance, bool last)
{
    const int n = static_cast<int>(points.size());
    if (n < 2)
        return;
    // In mid-path a long run is offered to the fit only up to about its middle: 20 points give
    // index (20 - 4) / 2 = 8. Short runs and the final pass go up to the last point.
    const int lastIndex = (last || n < 10) ? n - 1 : (n - 4) / 2;
    ErrorStruct error;
    int kind = FitLine;
    P out[4];
    const int k =
        fitSpline(points, std::max(1, lastIndex), tangent, tolerance, tolerance / 5, &error, &kind, out);
    // The two controls go before the end point, the order in which _genPath() collects them. The
    // piece's start is not written; drawing carries on from the previous on-curve record.
    if (kind == FitCubic) {
        put(Control, out[1].x, out[1].y, out[1].z);
        put(Control, out[2].x, out[2].y, out[2].z);
        put(OnCurve, out[3].x, out[3].y, out[3].z);
    } else {
        put(OnCurve, out[1].x, out[1].y, out[1].z);
    }
    // Points 0 to k - 1 go, and point k stays as the front from which the next piece is fitted.
    points.remove(0, std::max(1, k));
}

PathSpline::PathSpline(const PathIterator& it, double tolerance, int scale)
{
    init();
    const Path* path = it.path;
    // A path lying wholly in z = 0 gets the shorter records without z.
    m_hasZ = path->minZ() != 0.0 || path->maxZ() != 0.0;
    m_scale = scale < 1 ? path->scale() : scale;
    if (!path->isEmpty()) {
        const double ps = path->scale();
        P cur(path->startX() / ps, path->startY() / ps, m_hasZ ? path->startZ() / ps : 0.0);
        put(OnCurve, cur.x, cur.y, cur.z);
        QList<P> pending{cur};
        QList<P> window;
        P tangent;
        // Squared once here to compare with length2() without a root: a tolerance of 0.5 gives (2
        // · 0.5)² = 1.
        const double limit2 = (2 * tolerance) * (2 * tolerance);
        for (int i = 0; i < path->stepCount(); ++i) {
            const unsigned char step = path->step(i);
            const PathIterator::Delta& d = it.table[Path::stepCode(step)];
            cur.x += d.dx / ps;
            cur.y += d.dy / ps;
            if (m_hasZ)
                cur.z += Path::stepDz(step) / ps;
            // A window closes when the walk gets farther than twice the tolerance from its first
            // position. Its mean becomes the pending point, which evens out the raster's stair
            // steps, and the position that left opens the next window.
            if (!window.isEmpty() && (cur - window.first()).length2() > limit2) {
                P centroid;
                for (const P& w : window)
                    centroid += w;
                centroid = centroid / double(window.size());
                pending.append(centroid);
                window.clear();
                // 2500 is 50 squared: fitting starts once the newest centroid is 50 units from the
                // oldest pending point and goes on until the rest is shorter than that.
                while ((centroid - pending.first()).length2() >= 2500.0 && pending.size() > 1)
                    put(pending, &tangent, tolerance, false);
            }
            window.append(cur);
        }
        // The true last position is taken here, not a mean, so the pending points end where the
        // path ends.
        if (!window.isEmpty())
            pending.append(window.last());
        while (pending.size() > 1)
            put(pending, &tangent, tolerance, true);
    }
    measure();
}

// Bounds are read off the drawn path, so they follow the curve and not its control points. The
// origin must still be zero from init(), because _genPath() subtracts it.
void PathSpline::measure()
{
    Path path(1);
    _genPath(&path, 1, 1, 1, 0, 0, 0);
    if (path.isEmpty()) {
        for (int i = 0; i < 3; ++i)
            m_origin[i] = m_size[i] = 0.0;
        m_closed = false;
        return;
    }
    m_origin[0] = path.minX();
    m_origin[1] = path.minY();
    m_origin[2] = path.minZ();
    m_size[0] = path.maxX() - path.minX();
    m_size[1] = path.maxY() - path.minY();
    m_size[2] = path.maxZ() - path.minZ();
    m_closed = path.isClosed();
}

PathSpline::PathSpline(const PathSpline* other, MirrorType mirror, double xc, double yc)
{
    init();
    m_scale = other->m_scale;
    m_hasZ = other->m_hasZ;
    m_closed = other->m_closed;
    for (int i = 0; i < 3; ++i) {
        m_size[i] = other->m_size[i];
        m_origin[i] = other->m_origin[i];
    }
    const bool mx = mirror & MirrorX, my = mirror & MirrorY;
    // The new left edge is the reflected right edge: origin 10, width 4 and xc 20 give 2 · 20 - 10
    // - 4 = 26, the mirror of 14.
    if (mx)
        m_origin[0] = 2 * xc - other->m_origin[0] - other->m_size[0];
    if (my)
        m_origin[1] = 2 * yc - other->m_origin[1] - other->m_size[1];
    // Records keep their order, so mirroring in a single axis reverses the winding of a closed
    // path.
    forEachRecord(other->m_points, other->m_scale, other->m_hasZ, [&](const Record& r) {
        put(static_cast<PointType>(r.type), mx ? 2 * xc - r.x : r.x, my ? 2 * yc - r.y : r.y, r.z);
    });
}

void PathSpline::_genPath(Path* path, double sx, double sy, double sz, double ox, double oy, double oz) const
{
    P controls[2];
    int controlCount = 0;
    forEachRecord(m_points, m_scale, m_hasZ, [&](const Record& r) {
        // For example, x = 12 with origin 10, sx = 2 and ox = 5 lands at (12 - 10) · 2 + 5 = 9.
        const P p((r.x - m_origin[0]) * sx + ox, (r.y - m_origin[1]) * sy + oy,
                  m_hasZ ? (r.z - m_origin[2]) * sz + oz : 0.0);
        if (r.type == Control) {
            // The last two are kept in order; a third makes the piece straight.
            if (controlCount >= 2)
                controls[0] = controls[1];
            controls[std::min(controlCount, 1)] = p;
            ++controlCount;
            return;
        }
        // A lone control is dropped as well, and its piece is drawn as a plain put().
        if (controlCount == 2) {
            path->putBezier(controls[0].x, controls[0].y, controls[0].z, controls[1].x, controls[1].y,
                            controls[1].z, p.x, p.y, p.z);
        } else {
            path->put(p.x, p.y, p.z);
        }
        controlCount = 0;
    });
}
