// The objects of the centre-line Voronoi sweep: sites, diagram vertices, edges,
// beach-line nodes and circle events. The generator owns them all.
#pragma once

#include "geometry/VoronoiCoord.h"

#include <QList>

namespace Voronoi {

struct Edge;

// A site.
struct Vertex {
    VertexCoord x, y;
};

// A vertex of the diagram or an event position (not the TykMath point).
struct Point2d {
    GeneralCoord x, y;
    QList<Edge*>* edges = nullptr; // created on the first addEdge

    Point2d() = default;
    Point2d(GeneralCoord x_, GeneralCoord y_) : x(x_), y(y_) {}
    ~Point2d() { delete edges; }
    Point2d(const Point2d&) = delete;
    Point2d& operator=(const Point2d&) = delete;

    void addEdge(Edge* e)
    {
        if (!edges)
            edges = new QList<Edge*>;
        edges->append(e);
    }
    void takeEdge(Edge* e)
    {
        if (edges)
            edges->removeAll(e);
    }
    int edgeCount() const { return edges ? static_cast<int>(edges->size()) : 0; }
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
    int height = 0;
    bool isLeaf() const { return !edge; }
};

struct CircleEvent {
    Point2d* vertex = nullptr;
    GeneralCoord x, y; // where the event fires
    Node* node = nullptr;
    bool invalid = false;
};

} // namespace Voronoi
