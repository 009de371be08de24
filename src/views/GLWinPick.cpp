// Picking without GL selection: a pass registers simple shapes (spheres, line
// pieces, planes, screen rectangles) and pick() casts the ray through a screen
// point against them.
#include "views/GLWin.h"

#include "geometry/legacy/SpaceFunctions.h"

#include <GL/glu.h>

#include <algorithm>

namespace {

// The matrix is column-major as in GL: m[12], m[13] and m[14] hold the translation. The bottom row
// is not read and nothing is divided by w, so the matrix has to be affine. A null matrix returns
// the point unchanged.
Point3d<float> transformed(const double* m, float x, float y, float z)
{
    if (!m)
        return {x, y, z};
    return {float(m[0] * x + m[4] * y + m[8] * z + m[12]), float(m[1] * x + m[5] * y + m[9] * z + m[13]),
            float(m[2] * x + m[6] * y + m[10] * z + m[14])};
}

Point3d<double> toDouble(const Point3d<float>& p)
{
    return {p.x, p.y, p.z};
}

} // namespace

GLWin::PickObject GLWin::newPick(PickMode kind, PickType type, void* data) const
{
    PickObject o;
    o.kind = kind;
    o.type = type;
    o.data = data;
    return o;
}

// The returned index is the number pick() later stores in Hit::object. It stays valid until
// pickClear() empties the list.
int GLWin::addPickObject(const PickObject& object)
{
    if (m_pickObjects.capacity() == 0)
        m_pickObjects.reserve(100);
    m_pickObjects.push_back(object);
    return int(m_pickObjects.size()) - 1;
}

// The matrix moves the centre but does not scale the radius, so the radius must already be in the
// units of the transformed point. Outside a recording pass nothing is stored and the result is -1.
int GLWin::pickSphere(float radius, float x, float y, float z, PickType type, void* data, double* matrix)
{
    if (!m_recordPicks)
        return -1;
    PickObject o = newPick(PickModeSphere, type, data);
    o.p1 = transformed(matrix, x, y, z);
    o.radius2 = radius * radius;
    return addPickObject(o);
}

int GLWin::pickLine(float radius, float x1, float y1, float z1, float x2, float y2, float z2, PickType type,
                    void* data, double* matrix)
{
    if (!m_recordPicks)
        return -1;
    PickObject o = newPick(PickModeLine, type, data);
    o.p1 = transformed(matrix, x1, y1, z1);
    o.p2 = transformed(matrix, x2, y2, z2);
    o.radius2 = radius * radius;
    return addPickObject(o);
}

int GLWin::pickPlane(double* m, PickType type, void* data)
{
    if (!m_recordPicks || !m)
        return -1;
    // The axes go into p1 and p2, which are directions here and not points. With the offsets,
    // pick() gets X.p - X.t in one step: for X = (2, 0, 0), t = (5, 0, 0) and a hit at (6, 0, 0),
    // offsetX is -10 and the coordinate is 12 - 10 = 2.
    const Point3d<double> X(m[0], m[1], m[2]), Y(m[4], m[5], m[6]), t(m[12], m[13], m[14]);
    PickObject o = newPick(PickModePlane, type, data);
    // A degenerate frame has no plane; a later intersection would divide by zero.
    if (!o.plane.set(t - X + Y, t + X + Y, t + X - Y))
        return -1;
    o.p1 = {float(X.x), float(X.y), float(X.z)};
    o.p2 = {float(Y.x), float(Y.y), float(Y.z)};
    o.offsetX = float(-X.dot(t));
    o.offsetY = float(-Y.dot(t));
    return addPickObject(o);
}

// The corners may come in either order. They are window pixels with y counted from the bottom,
// because pick() compares them with the flipped row.
int GLWin::pickVRect(int x1, int y1, int x2, int y2, PickType type, void* data)
{
    if (!m_recordPicks)
        return -1;
    PickObject o = newPick(PickModeVRect, type, data);
    o.rect[0] = std::min(x1, x2);
    o.rect[1] = std::min(y1, y2);
    o.rect[2] = std::max(x1, x2);
    o.rect[3] = std::max(y1, y2);
    return addPickObject(o);
}

void GLWin::pickClear()
{
    m_pickObjects.clear();
}

// Takes y from the top and flips it for GL: in a view 400 high, row 0 becomes 399. The result is
// the number of entries in m_hits, where the nearest hit stands last.
int GLWin::pick(int x, int y)
{
    const int wy = viewHeight() - 1 - y;
    Point3d<double> nearP, farP;
    gluUnProject(x, wy, 0.0, m_pickModelview, m_projection, m_viewport, &nearP.x, &nearP.y, &nearP.z);
    gluUnProject(x, wy, 1.0, m_pickModelview, m_projection, m_viewport, &farP.x, &farP.y, &farP.z);
    m_hits.clear();
    if (m_pickObjects.empty())
        return 0;
    if (m_hits.capacity() == 0)
        m_hits.reserve(100);
    const Vector3d<double> ray(nearP, farP);
    for (size_t i = 0; i < m_pickObjects.size(); ++i) {
        const PickObject& o = m_pickObjects[i];
        Hit hit;
        hit.object = int(i);
        switch (o.kind) {
        case PickModeSphere: {
            const Point3d<double> c = closestPoint(ray, toDouble(o.p1));
            // Written as a negated less-than so that a NaN distance counts as a miss. The continue
            // leaves the switch and goes on to the next object, skipping the push below.
            if (!((c - toDouble(o.p1)).length2() < o.radius2))
                continue;
            // Distances stay squared, which keeps their order without a root. The extra 1.0 makes
            // type 21 lose against another hit at the same depth.
            hit.distance = (c - nearP).length2() + (o.type == 21 ? 1.0 : 0.0);
            hit.point = {float(c.x), float(c.y), float(c.z)};
            break;
        }
        case PickModeLine: {
            const Vector3d<double> span = shortestSpan(ray, Vector3d<double>(toDouble(o.p1), toDouble(o.p2)));
            if (!(span.direction().length2() < o.radius2))
                continue;
            hit.distance = (span.first - nearP).length2();
            hit.point = {float(span.second.x), float(span.second.y), float(span.second.z)};
            break;
        }
        case PickModePlane: {
            Point3d<double> p;
            if (!planeIntersect(ray, o.plane, &p))
                continue;
            // The plane has no edges here: a hit counts wherever the ray meets it, also beyond the
            // corners that defined it.
            hit.distance = (p - nearP).length2();
            hit.point = {float(toDouble(o.p1).dot(p) + o.offsetX), float(toDouble(o.p2).dot(p) + o.offsetY), 0.0f};
            break;
        }
        case PickModeVRect:
            if (x < o.rect[0] || x > o.rect[2] || wy < o.rect[1] || wy > o.rect[3])
                continue;
            // Zero puts rectangles at the near end of the sorted list, in front of shapes in the
            // scene.
            hit.distance = 0.0;
            hit.point = {float(x - o.rect[0]), float(wy - o.rect[1]), 0.0f};
            break;
        }
        m_hits.push_back(hit);
    }
    // Farthest first; equal distances keep the order of registration.
    std::stable_sort(m_hits.begin(), m_hits.end(),
                     [](const Hit& a, const Hit& b) { return a.distance > b.distance; });
    return int(m_hits.size());
}
