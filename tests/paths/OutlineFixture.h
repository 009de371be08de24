// Drawn figures for the outline tests: closed or open outlines of lines, arcs about a centre
// and Beziers, on the vertex tests' stand-in carving and board.
#pragma once

#include "constraints/FakeCarving.h"

#include <QPointF>

#include <cmath>
#include <vector>

struct OutlineFigure {
    OutlineFigure() : carving(&board) {}

    Vertex* add(double x, double y, Vertex::Form form = Vertex::LineForm)
    {
        return carving.add(x, y, Vertex::OutlinePoint, form);
    }
    // The outline through the points, closed or open.
    void polygon(const std::vector<QPointF>& points, bool closed)
    {
        for (const QPointF& p : points)
            add(p.x(), p.y());
        setClosed(closed);
    }
    // A closed circle of n arc vertices about (cx, cy), counter-clockwise unless clockwise.
    void circle(double cx, double cy, double r, int n, bool clockwise = false)
    {
        std::vector<Vertex*> vs;
        for (int i = 0; i < n; ++i) {
            const double a = (clockwise ? -1 : 1) * 2 * M_PI * i / n;
            vs.push_back(add(cx + r * std::cos(a), cy + r * std::sin(a), Vertex::ArcForm));
        }
        setClosed(true);
        for (Vertex* v : vs) {
            v->setCenter(cx, cy, false, nullptr, true);
            if (clockwise)
                v->flags |= Vertex::ArcReversed;
        }
    }
    void setClosed(bool closed)
    {
        carving.closed = closed;
        carving.updateVertices(false);
    }

    FakeBoard board;
    FakeCarving carving;
};
