// Boards, outlines and profiles for the profile surface tests.
#pragma once

#include "board/Board.h"
#include "carving/CarvingNode.h"
#include "core/Fio.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "shapes/ShapeSurfaces.h"

#include <QBuffer>
#include <QByteArray>
#include <QPointF>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace shapetest {

inline std::unique_ptr<Board> makeBoard(int upm, int width, int height, Board::MeasureSystem system = Board::Inches)
{
    ShapeSurfaces::install();
    return std::make_unique<Board>(upm, width, height, 96, system, QStringLiteral("Shapes"), false, false, false,
                                   false);
}

// A closed polygon of straight lines on face 0 (board may be null: a profile).
inline Carving* polygon(CarvingBoard* board, std::initializer_list<QPointF> points, bool closed = true)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : points)
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    if (closed)
        c->setAutoClose(true);
    return c;
}

inline Carving* rectangle(CarvingBoard* board, double x, double y, double w, double h)
{
    return polygon(board, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// A circle figure: four outline points on it about a construction centre.
inline Carving* disc(CarvingBoard* board, double cx, double cy, double r)
{
    auto* c = new Carving(board, 0, Carving::OvalOutline);
    for (QPointF p : {QPointF(cx + r, cy), QPointF(cx, cy + r), QPointF(cx - r, cy), QPointF(cx, cy - r)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->addVertex(cx, cy, Vertex::ConstructionPoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->closed = true;
    // As a project read turns it: four arcs about the centre.
    c->convertToArcCLines();
    return c;
}

// An open profile line through the points (x across, y the depth below the top).
inline Carving* profile(std::initializer_list<QPointF> points)
{
    return polygon(nullptr, points, false);
}

// The node's record as a project stores it.
inline QByteArray saved(CarvingNode* node)
{
    QByteArray out;
    QBuffer buffer(&out);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(node->save(&fio)) << qPrintable(fio.errorText);
    fio.close();
    return out;
}

} // namespace shapetest
