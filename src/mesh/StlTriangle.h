// One triangle of the simplifier's mesh: its three edges, which end of each is
// its corner, and its plane as first built (collapses never update it).
#pragma once

class StlTriangleEdge;
class StlTriangleEdgeList;
class StlVertex;

class StlTriangle {
public:
    // Finds or makes the edges a-b, b-c and c-a (new ones are appended to
    // `edgeList`, the simplifier's list of every edge) and joins them.
    StlTriangle(StlTriangleEdgeList* edgeList, StlVertex* a, StlVertex* b, StlVertex* c);
    StlTriangle(const StlTriangle&) = delete;
    StlTriangle& operator=(const StlTriangle&) = delete;

    // Corner i: vertexA of edge i when selector i is 0, else its vertexB.
    StlVertex* corner(int i) const;
    // 1, 2 or 3 for edge 0, 1 or 2; 0 for an edge not of this triangle.
    int whichEdge(const StlTriangleEdge* edge) const;
    // Unlinks the triangle from its three edges and marks it removed.
    void setRemoved();

    // Edge 0 joins corners 0 and 1, edge 1 corners 1 and 2, edge 2 corners 2 and 0.
    StlTriangleEdge* edge[3] = {nullptr, nullptr, nullptr};
    unsigned char end[3] = {0, 0, 0};
    // The unit normal (a, b, c) of (c1 - c0) x (c2 - c0) and d = -(normal . c0);
    // all zero without area.
    double a = 0, b = 0, c = 0, d = 0;
    bool removed = false;
};
