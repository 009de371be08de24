// The GLU tessellator drives three callbacks: each vertex of each triangle,
// the edge flags (whose mere presence makes it emit separate triangles rather
// than fans or strips) and new vertices where outline edges cross.
#include "compiler/dialogs/Tesselator.h"

#include <QDebug>

#include <GL/glu.h>

using TykMath::Point2d;

namespace {
using TessCallback = void (*)();
} // namespace

Tesselator::~Tesselator()
{
    freeVertices();
}

QList<TykMath::Point3d> Tesselator::triangulate(const QList<Point2d>& outline, double z)
{
    // Clearing the count drops a half-collected triangle, so points left from an earlier run
    // cannot shift the grouping of this one.
    m_count = 0;
    m_combined = 0;
    freeVertices();
    m_triangles.clear();
    // GLU needs a polygon; a shorter outline encloses nothing.
    if (outline.size() < 3)
        return m_triangles;

    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return m_triangles;
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(&Tesselator::vertexData));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback>(&Tesselator::edgeFlagData));
    // Without a combine callback GLU cannot finish an outline whose edges cross, since it needs
    // storage for the new vertex.
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&Tesselator::combineData));

    gluTessBeginPolygon(tess, this);
    gluTessBeginContour(tess);
    for (const Point2d& p : outline) {
        double* v = newVertex(p.x, p.y, z);
        // The record serves as both coordinates and vertex data, so vertexData gets the same
        // pointer back.
        gluTessVertex(tess, v, v);
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    // GLU reads the records until gluTessEndPolygon returns, so they cannot be freed earlier.
    freeVertices();
    return m_triangles;
}

void Tesselator::errorCallback(unsigned int code)
{
    qDebug("Tessellation error: obj = %p, error code = %d", static_cast<void*>(this), static_cast<int>(code));
}

void Tesselator::combineCallback(double* coords, void**, float*, double** out)
{
    *out = newVertex(coords[0], coords[1], coords[2]);
    ++m_combined;
}

double* Tesselator::newVertex(double x, double y, double z)
{
    // Each record has its own allocation: growing m_vertices moves the owning pointers but not the
    // coordinates GLU points to.
    m_vertices.push_back(std::make_unique<VertexRecord>(VertexRecord{x, y, z}));
    return m_vertices.back()->data();
}

void Tesselator::addVertex(const double* v)
{
    // Points collect in m_current and are passed on in threes. A convex outline of four corners
    // gives two triangles, so six points.
    m_current[m_count] = TykMath::Point3d(v[0], v[1], v[2]);
    if (++m_count == 3) {
        m_triangles.append(m_current[0]);
        m_triangles.append(m_current[1]);
        m_triangles.append(m_current[2]);
        m_count = 0;
    }
}

void Tesselator::freeVertices()
{
    m_vertices.clear();
}

void Tesselator::vertexData(void* vertex, void* self)
{
    static_cast<Tesselator*>(self)->addVertex(static_cast<const double*>(vertex));
}

// The body can stay empty, because registering the callback is enough to get separate triangles.
void Tesselator::edgeFlagData(unsigned char, void*) {}

void Tesselator::combineData(double* coords, void** data, float* weights, void** out, void* self)
{
    double* v = nullptr;
    // The static callbacks get the object through the polygon data pointer given to
    // gluTessBeginPolygon.
    static_cast<Tesselator*>(self)->combineCallback(coords, data, weights, &v);
    *out = v;
}
