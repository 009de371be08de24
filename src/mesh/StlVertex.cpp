/*
 * Orders corners and keeps each one's error quadric, ten sums standing for a symmetric 4x4 matrix.
 * The sums come either from the planes around the corner or from adding two corners' quadrics, and
 * quadric() spreads them over the full matrix. Summing from planes reads the linked edges and
 * their triangles, so both must be in place first.
 */
#include "mesh/StlVertex.h"

#include "mesh/StlTriangle.h"
#include "mesh/StlTriangleEdge.h"

bool StlVertex::operator<(const StlVertex& v) const
{
    if (x != v.x)
        return x < v.x;
    if (y != v.y)
        return y < v.y;
    return z < v.z;
}

void StlVertex::computeErrorQuadric()
{
    double q[10] = {};
    for (const StlTriangleEdge* e : std::as_const(edges)) {
        if (e->removed)
            continue;
        for (const StlTriangle* t : e->triangles) {
            // The plane (0, 0, 1, -2), met through two live edges, leaves 2, -4 and 8 in q[7],
            // q[8] and q[9].
            const double a = t->a, b = t->b, c = t->c, d = t->d;
            q[0] += a * a;
            q[1] += a * b;
            q[2] += a * c;
            q[3] += a * d;
            q[4] += b * b;
            q[5] += b * c;
            q[6] += b * d;
            q[7] += c * c;
            q[8] += c * d;
            q[9] += d * d;
        }
    }
    for (int i = 0; i < 10; ++i)
        errorQuadric[i] = q[i];
}

void StlVertex::combineErrorQuadric(const StlVertex* a, const StlVertex* b)
{
    double q[10];
    for (int i = 0; i < 10; ++i)
        q[i] = a->errorQuadric[i] + b->errorQuadric[i];
    for (int i = 0; i < 10; ++i)
        errorQuadric[i] = q[i];
}

Matrix4d StlVertex::quadric() const
{
    Matrix4d m;
    const double* q = errorQuadric;
    m.m[0][0] = q[0];
    m.m[0][1] = m.m[1][0] = q[1];
    m.m[0][2] = m.m[2][0] = q[2];
    m.m[0][3] = m.m[3][0] = q[3];
    m.m[1][1] = q[4];
    m.m[1][2] = m.m[2][1] = q[5];
    m.m[1][3] = m.m[3][1] = q[6];
    m.m[2][2] = q[7];
    m.m[2][3] = m.m[3][2] = q[8];
    m.m[3][3] = q[9];
    return m;
}

void StlVertex::unlinkEdge(StlTriangleEdge* edge)
{
    edges.removeOne(edge);
}
