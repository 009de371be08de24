// Outline points of a drawn figure read through the carving interface.
#include "paths/OutlineVertices.h"

#include "constraints/Vertex.h"
#include "constraints/VertexCarving.h"

// Follows the carving's outline links to list the points and to tell whether they form a loop, and
// turns vertices and handles into plain points.
QList<Vertex*> outlineVertices(VertexCarving& carving)
{
    QList<Vertex*> vertices;
    Vertex* first = carving.first(Vertex::OutlinePoint);
    for (Vertex* v = first; v; v = v->next(Vertex::OutlinePoint)) {
        vertices.append(v);
        // A closed chain never reaches null, so it stops before the first vertex would be
        // repeated.
        if (v->next(Vertex::OutlinePoint) == first || vertices.size() > carving.vertices().size())
            break;
    }
    return vertices;
}

bool outlineIsClosed(VertexCarving& carving)
{
    Vertex* first = carving.first(Vertex::OutlinePoint);
    Vertex* last = carving.last(Vertex::OutlinePoint);
    // A single vertex linked to itself does not count as closed.
    return first && last && first != last && last->next(Vertex::OutlinePoint) == first;
}

QPointF vertexPoint(const Vertex* v)
{
    return QPointF(v->x(), v->y());
}

QPointF handleOffset(const ConsPoint* handle)
{
    return handle ? QPointF(handle->x, handle->y) : QPointF();
}
