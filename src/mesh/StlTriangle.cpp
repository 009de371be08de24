/*
 * Links a triangle into the mesh through edges shared with its neighbours and takes it out again.
 * Corners are never stored: they are read through each edge and its selector, so when a collapse
 * moves an edge's end, its triangles follow. The three corners passed in must differ.
 */
#include "mesh/StlTriangle.h"

#include "geometry/legacy/Plane3d.h"
#include "mesh/StlTriangleEdge.h"
#include "mesh/StlTriangleEdgeList.h"
#include "mesh/StlVertex.h"

StlTriangle::StlTriangle(StlTriangleEdgeList* edgeList, StlVertex* va, StlVertex* vb, StlVertex* vc)
{
    StlVertex* const corners[3] = {va, vb, vc};
    for (int i = 0; i < 3; ++i) {
        StlVertex* p = corners[i];
        StlVertex* q = corners[(i + 1) % 3];
        StlTriangleEdge* found = nullptr;
        unsigned char selector = 0;
        for (StlTriangleEdge* e : std::as_const(p->edges)) {
            if (e->removed)
                continue;
            if (e->vertexB == q) {
                found = e;
                selector = 0;
                break;
            }
            // A neighbour made this edge from q to p, so p is its vertexB: for an edge stored as
            // 7-4, the side 4-7 gets selector 1.
            if (e->vertexA == q) {
                found = e;
                selector = 1;
                break;
            }
        }
        if (!found) {
            found = new StlTriangleEdge(p, q);
            // Taken before the append, so the first edge gets 0.
            found->id = unsigned(edgeList->size());
            edgeList->append(found);
            p->edges.append(found);
            q->edges.append(found);
            selector = 0;
        }
        found->triangles.append(this);
        edge[i] = found;
        end[i] = selector;
    }
    Plane3d plane;
    plane.set(Point3d<double>(va->x, va->y, va->z), Point3d<double>(vb->x, vb->y, vb->z),
              Point3d<double>(vc->x, vc->y, vc->z));
    a = plane.a;
    b = plane.b;
    c = plane.c;
    d = plane.d;
}

StlVertex* StlTriangle::corner(int i) const
{
    return end[i] ? edge[i]->vertexB : edge[i]->vertexA;
}

int StlTriangle::whichEdge(const StlTriangleEdge* e) const
{
    for (int i = 0; i < 3; ++i)
        if (edge[i] == e)
            return i + 1;
    return 0;
}

void StlTriangle::setRemoved()
{
    // Edges already unlinked by collapseTriangles are unaffected; dropping the collapsing edge's
    // link moves its loop on.
    for (StlTriangleEdge* e : edge)
        e->unlinkTriangle(this);
    removed = true;
}
