// One edge of the simplifier's mesh, shared by the triangles on both sides,
// with where its ends would merge and what that merge would cost.
#pragma once

#include "geometry/legacy/Point3d.h"
#include "mesh/Matrix4d.h"
#include "mesh/StlTriangleList.h"

#include <cfloat>

class StlTriangle;
class StlVertex;

class StlTriangleEdge {
public:
    // The cost of an edge that may not be collapsed.
    static constexpr double NoCollapse = DBL_MAX;

    StlTriangleEdge() = default;
    StlTriangleEdge(StlVertex* a, StlVertex* b) : vertexA(a), vertexB(b) {}

    // The collapse position and its cost v^T Q v, Q the sum of both ends'
    // quadrics: the point that minimises the quadric when that system is
    // solvable, else the best of the ends and the midpoint. A cost that is
    // not a number (an overflow in a hostile mesh) becomes NoCollapse, so
    // that the edge is never collapsed and the costs stay sortable.
    void computeCost();
    // Of A, B and the midpoint, the one of least error; ties go to B over A
    // and to the midpoint over B.
    Point3d<double> pickNewVertex() const;
    Matrix4d quadric() const;
    // Unlinks the edge from both ends' edge lists and marks it removed.
    void setRemoved();
    // Removes the first occurrence.
    void unlinkTriangle(StlTriangle* triangle);

    // The ends, the cost and the flags first: the sorts read only these,
    // from one cache line.
    StlVertex* vertexA = nullptr;
    StlVertex* vertexB = nullptr;
    double cost = 0;
    bool removed = false;
    // Set whenever the cost is set, cleared by a sort of a list holding the
    // edge: a sort places only the edges whose cost moved and merges them
    // with the rest, still in order from the sort before.
    bool costChanged = true;
    // The collapse position.
    double x = 0, y = 0, z = 0;
    // The edge's place in creation order in its simplifier (its number there).
    unsigned int id = 0;
    // The live triangles on this edge; not owned.
    StlTriangleList triangles;
    void setCost(double value)
    {
        cost = value;
        costChanged = true;
    }
};
