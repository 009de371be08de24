// Outline carvings for tests: the vertices are placed as given, with no
// solver and no undo, and the outline is closed.
#pragma once

#include "carving/Carving.h"
#include "constraints/Vertex.h"

#include <QPointF>

#include <initializer_list>

namespace TestOutlines {

inline Carving* closedOutline(CarvingBoard* board, int face, std::initializer_list<QPointF> points,
                              Carving::Type type = Carving::VectorOutline)
{
    auto* c = new Carving(board, face, type);
    for (QPointF p : points) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->updateVertices(false);
    return c;
}

// The rectangle of corner (x, y) and size w x h.
inline Carving* rectangle(CarvingBoard* board, int face, double x, double y, double w, double h,
                          Carving::Type type = Carving::VectorOutline)
{
    return closedOutline(board, face, {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)},
                         type);
}

// An ellipse-kind figure: its centre, then the ends of its two radii.
inline Carving* ellipse(CarvingBoard* board, int face, double cx, double cy, double rx, double ry)
{
    auto* c = new Carving(board, face, Carving::OvalOutline);
    const double at[3][2] = {{cx, cy}, {cx + rx, cy}, {cx, cy + ry}};
    for (int i = 0; i < 3; ++i) {
        auto* v = new Vertex(c, i == 0 ? Vertex::ConstructionPoint : Vertex::OutlinePoint, at[i][0], at[i][1]);
        c->vertices().append(v);
        v->inList = true;
    }
    c->updateVertices(false);
    c->closed = true;
    return c;
}

} // namespace TestOutlines
