/*
 * Works out where an edge's ends would merge and at what cost. computeCost sums the end quadrics,
 * so both must be current before it runs, and it falls back to pickNewVertex when no unique
 * minimum can be solved for.
 */
#include "mesh/StlTriangleEdge.h"

#include "mesh/StlVertex.h"

#include <cmath>

Matrix4d StlTriangleEdge::quadric() const
{
    return vertexA->quadric() + vertexB->quadric();
}

void StlTriangleEdge::computeCost()
{
    const Matrix4d q = quadric();
    Matrix4d m = q;
    // The last row becomes 0 0 0 1, which fixes the solution's fourth coordinate at 1.
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0;
    m.m[3][3] = 1;
    // The last column of the inverse is all the solution needs: its elements
    // are the cofactors of the last row over the determinant, as inverse()
    // computes them.
    const double det = m.determinant();
    // A NaN determinant fails this test as well and takes the fallback.
    if (std::fabs(det) > 1e-6) {
        x = m.cofactor(3, 0) / det;
        y = m.cofactor(3, 1) / det;
        z = m.cofactor(3, 2) / det;
    } else {
        const Point3d<double> p = pickNewVertex();
        x = p.x;
        y = p.y;
        z = p.z;
    }
    const double c = q.transform(Vector4d(x, y, z, 1));
    setCost(std::isnan(c) ? NoCollapse : c);
}

Point3d<double> StlTriangleEdge::pickNewVertex() const
{
    const Matrix4d q = quadric();
    const Point3d<double> a(vertexA->x, vertexA->y, vertexA->z);
    const Point3d<double> b(vertexB->x, vertexB->y, vertexB->z);
    const Point3d<double> mid = (a + b) / 2.0;
    const double eA = q.transform(Vector4d(a.x, a.y, a.z, 1));
    const double eB = q.transform(Vector4d(b.x, b.y, b.z, 1));
    const double eM = q.transform(Vector4d(mid.x, mid.y, mid.z, 1));
    // Errors 2, 2 and 3 for A, B and the midpoint give B.
    if (eB > eA && eM > eA)
        return a;
    if (eM > eB)
        return b;
    return mid;
}

void StlTriangleEdge::setRemoved()
{
    vertexA->unlinkEdge(this);
    vertexB->unlinkEdge(this);
    // The object stays allocated, as the simplifier's lists still point to it.
    removed = true;
}

void StlTriangleEdge::unlinkTriangle(StlTriangle* triangle)
{
    triangles.removeOne(triangle);
}
