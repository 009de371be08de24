// An old-style circle (a centre and four points on it), turned into four arcs as a project
// read turns it.
#pragma once

#include "carving/Carving.h"

#include <gtest/gtest.h>

inline Carving* oldCircle(CarvingBoard* board, double cx, double cy, double r)
{
    auto* c = new Carving(board, 0, Carving::OvalOutline);
    const double at[5][2] = {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}, {cx, cy}};
    for (int i = 0; i < 5; ++i) {
        const Vertex::Type type = i == 4 ? Vertex::ConstructionPoint : Vertex::OutlinePoint;
        auto* v = new Vertex(c, type, at[i][0], at[i][1]);
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->updateVertices(false);
    EXPECT_TRUE(c->convertToArcCLines());
    return c;
}
