// The objects of the centre-line Voronoi sweep: sites, diagram vertices, edges,
// beach-line nodes and circle events. The generator owns them all.
#pragma once

#include "geometry/Fatal.h"
#include "geometry/VoronoiCoord.h"

namespace Voronoi {

struct Edge;

// A site, with the forms of its coordinates the sweep keeps asking for made once.
struct Vertex {
    VertexCoord x, y;
    GeneralCoord gx, gy; // GeneralCoord(x), GeneralCoord(y)
    double rx = 0, ry = 0; // x.real(), y.real()
};

// The edges that touch a diagram vertex, in the order they came. The sweep gives a
// vertex three (two that end there and the one that starts) and a start point two,
// so they are held in place rather than in an allocation of their own.
class PointEdges {
public:
    static constexpr int Capacity = 3;
    void append(Edge* e)
    {
        if (m_count == Capacity)
            tykFatal("voronoi: a diagram vertex was given a fourth edge");
        m_edges[m_count++] = e;
    }
    void removeAll(const Edge* e)
    {
        int kept = 0;
        for (int i = 0; i < m_count; ++i)
            if (m_edges[i] != e)
                m_edges[kept++] = m_edges[i];
        m_count = kept;
    }
    int size() const { return m_count; }
    Edge* const* begin() const { return m_edges; }
    Edge* const* end() const { return m_edges + m_count; }

private:
    Edge* m_edges[Capacity] = {};
    int m_count = 0;
};

// A vertex of the diagram or an event position (not the TykMath point).
struct Point2d {
    GeneralCoord x, y;
    PointEdges edges;

    Point2d() = default;
    Point2d(GeneralCoord x_, GeneralCoord y_) : x(x_), y(y_) {}
    Point2d(const Point2d&) = delete;
    Point2d& operator=(const Point2d&) = delete;

    void addEdge(Edge* e) { edges.append(e); }
    void takeEdge(Edge* e) { edges.removeAll(e); }
    int edgeCount() const { return edges.size(); }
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
    // Whether the two sites are seen from the start (end) at more than 30 degrees.
    bool startSeen = false, endSeen = false;
    // The edge's place in the order the sweep made the edges.
    quint32 order = 0;
    double dirX = 0.0, dirY = 0.0;
    // Worked out once for the finishing passes, which ask for them again and again:
    // the sites' distance (siteDistance) in units rounded to hundredths, the rounded
    // distances from each end to the left site and the rounded length.
    double spread = 0;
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
    // The beach line in order, arcs and breakpoints taking turns: an arc's neighbours
    // here are its breakpoints, a breakpoint's its arcs. Rotations keep this order.
    Node* prev = nullptr;
    Node* next = nullptr;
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
