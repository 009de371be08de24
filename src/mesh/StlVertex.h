// One shared corner of the simplifier's mesh: its position, the edges that end
// at it and its error quadric (the planes of the triangles around it).
#pragma once

#include "mesh/Matrix4d.h"
#include "mesh/StlTriangleEdgeList.h"

class StlTriangleEdge;

class StlVertex {
public:
    StlVertex() = default;
    StlVertex(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    // By x, then y, then z, each compared exactly.
    bool operator<(const StlVertex& v) const;
    bool operator==(const StlVertex& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const StlVertex& v) const { return !(*this == v); }

    // The sum of p p^T over the planes p = (a, b, c, d) of the triangles on
    // this vertex's live edges; a triangle is reached through both of its
    // edges that end here and so counts twice.
    void computeErrorQuadric();
    // This quadric becomes the sum of a's and b's (either may be this vertex).
    void combineErrorQuadric(const StlVertex* a, const StlVertex* b);
    // The full symmetric matrix of the stored upper triangle.
    Matrix4d quadric() const;
    // Removes the first occurrence.
    void unlinkEdge(StlTriangleEdge* edge);

    double x = 0, y = 0, z = 0;
    // The edges that end here, in the order they were attached; not owned.
    StlTriangleEdgeList edges;
    // The upper triangle in row order: aa, ab, ac, ad, bb, bc, bd, cc, cd, dd.
    double errorQuadric[10] = {};

    // Scratch of the simplifier's neighbour test: the test's serial when this
    // vertex was entered, and the flag it was entered with.
    unsigned int linkSerial = 0;
    bool linkFlag = false;
};
