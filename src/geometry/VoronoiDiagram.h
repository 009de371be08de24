// The objects of the centre-line Voronoi sweep: sites, diagram vertices, edges,
// beach-line nodes and circle events. The generator owns them all.
#pragma once

#include "geometry/VoronoiCoord.h"

#include <QVarLengthArray>

namespace Voronoi {

struct Edge;

// A site, with the forms of its coordinates the sweep keeps asking for made once.
struct Vertex {
    VertexCoord x, y;
    GeneralCoord gx, gy; // GeneralCoord(x), GeneralCoord(y)
    double rx = 0, ry = 0; // x.real(), y.real()
};

// A vertex of the diagram or an event position (not the TykMath point).
struct Point2d {
    GeneralCoord x, y;
    // The edges that touch the point: three at most in a sound diagram, so
    // they are kept inline rather than in an allocation of their own.
    QVarLengthArray<Edge*, 4> edges;

    Point2d() = default;
    Point2d(GeneralCoord x_, GeneralCoord y_) : x(x_), y(y_) {}
    Point2d(const Point2d&) = delete;
    Point2d& operator=(const Point2d&) = delete;

    void addEdge(Edge* e) { edges.append(e); }
    void takeEdge(Edge* e) { edges.removeAll(e); }
    int edgeCount() const { return static_cast<int>(edges.size()); }
};

// One half of a bisector, directed from its start.
struct Edge {
    Vertex* left = nullptr;
    Vertex* right = nullptr;
    Point2d* start = nullptr;
    Point2d* end = nullptr; // null while the edge still grows
    Edge* twin = nullptr;
    bool visited = false;
    bool dropped = false;
    double dirX = 0.0, dirY = 0.0;
    // Worked out once for the finishing passes, which ask for them again and again:
    // the sites' distance (siteDistance), the rounded distances from each end to the
    // left site and the rounded length.
    qint64 siteDist = 0;
    double startRadius = 0, endRadius = 0, length = 0;
};

struct CircleEvent;

// A node of the beach line: a leaf is an arc, an inner node a breakpoint.
struct Node {
    Node* parent = nullptr;
    Node* left = nullptr;
    Node* right = nullptr;
    Vertex* site = nullptr;
    CircleEvent* event = nullptr;
    Edge* edge = nullptr;
    // A breakpoint's edge's two sites, kept here so that the search down the beach
    // line reads no edge: the edges are the run's largest store and mostly cold.
    Vertex* edgeLeft = nullptr;
    Vertex* edgeRight = nullptr;
    int height = 0;
    bool isLeaf() const { return !edge; }
    void setEdge(Edge* e);
};

inline void Node::setEdge(Edge* e)
{
    edge = e;
    edgeLeft = e->left;
    edgeRight = e->right;
}

struct CircleEvent {
    GeneralCoord vertexX, vertexY; // the circle's centre, made a Point2d when the event fires
    GeneralCoord x, y;             // where the event fires
    Node* node = nullptr;
    bool invalid = false;
};

} // namespace Voronoi
