// Automatic Bezier handles of a spline figure: tangents across a smooth join,
// the mirrored handle of the piece before it, thirds on pieces left without
// handles, and vertices whose handles the user set.
#include "TestBoard.h"

#include "carving/Carving.h"

#include "constraints/Vertex.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <cmath>
#include <memory>
#include <vector>

namespace carvingbeziertest {

namespace {

class CarvingBezier : public ::testing::Test {
protected:
    Carving* outline(std::initializer_list<QPointF> list, Vertex::Intersect join = Vertex::TangentJoin)
    {
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        owned.emplace_back(c);
        for (QPointF p : list) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            v->form = Vertex::BezierForm;
            v->join = join;
            c->vertices().append(v);
            v->inList = true;
        }
        c->updateVertices(false);
        return c;
    }
    static QPointF in(const Carving* c, int i) { return handle(c->vertices()[i]->prevHandle); }
    static QPointF out(const Carving* c, int i) { return handle(c->vertices()[i]->nextHandle); }
    static QPointF handle(const ConsPoint* h) { return QPointF(h->x, h->y); }

    TestBoard board;
    std::vector<std::unique_ptr<Carving>> owned;
};

void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << actual.x() << "," << actual.y();
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << actual.x() << "," << actual.y();
}

TEST_F(CarvingBezier, SmoothJoinTakesTheTangentParallelToItsNeighboursChord)
{
    // A right-angled corner at (3, 0): the handles there run along the chord
    // from (0, 0) to (3, 3), a third of each neighbour's distance long.
    Carving* c = outline({{0, 0}, {3, 0}, {3, 3}});
    c->calcBezier();
    const double r = std::sqrt(0.5);
    expectNear(in(c, 1), {-r, -r});
    expectNear(out(c, 1), {r, r});
    // The piece before mirrors the incoming handle across its chord.
    expectNear(out(c, 0), {r, -r});
    // The last vertex continues the curve: its incoming handle mirrors the
    // middle one's outgoing handle across the last chord, and it has no
    // outgoing handle.
    expectNear(in(c, 2), {r, -r});
    expectNear(out(c, 2), {0, 0});
}

TEST_F(CarvingBezier, StraightRunGetsHandlesAlongTheLine)
{
    Carving* c = outline({{0, 0}, {3, 0}, {6, 0}});
    c->calcBezier();
    expectNear(out(c, 0), {1, 0});
    expectNear(in(c, 1), {-1, 0});
    expectNear(out(c, 1), {1, 0});
    expectNear(in(c, 2), {-1, 0});
}

TEST_F(CarvingBezier, PlainJoinsKeepTheirCornerAndPiecesGetThirds)
{
    // Corners (plain joins) get no tangent; every Bezier piece still without
    // handles gets straight handles at its thirds.
    Carving* c = outline({{0, 0}, {6, 0}, {6, 3}}, Vertex::PlainJoin);
    c->calcBezier();
    expectNear(out(c, 1), {0, 1});
    expectNear(in(c, 2), {0, -1});
    // The first piece already leaves with a handle aimed as a curve into the
    // corner, so the corner's own side of it stays without one.
    const double r = std::sqrt(0.5);
    expectNear(out(c, 0), {2 * r, -2 * r});
    expectNear(in(c, 1), {0, 0});
}

TEST_F(CarvingBezier, HandlesTheUserSetAreKept)
{
    Carving* c = outline({{0, 0}, {3, 0}, {3, 3}});
    Vertex* middle = c->vertices()[1];
    middle->autoHandles = false;
    ConsPoint::moveToXY(middle->prevHandle, -2, 0, SolveInteractive, nullptr);
    ConsPoint::moveToXY(middle->nextHandle, 0, 2, SolveInteractive, nullptr);
    c->calcBezier();
    expectNear(in(c, 1), {-2, 0});
    expectNear(out(c, 1), {0, 2});
}

TEST_F(CarvingBezier, RepeatedPointsGiveNoNaN)
{
    Carving* c = outline({{0, 0}, {0, 0}, {3, 0}, {3, 0}});
    c->calcBezier();
    for (Vertex* v : c->vertices()) {
        EXPECT_TRUE(std::isfinite(v->prevHandle->x) && std::isfinite(v->prevHandle->y));
        EXPECT_TRUE(std::isfinite(v->nextHandle->x) && std::isfinite(v->nextHandle->y));
    }
}

TEST_F(CarvingBezier, AutoClosedOutlineWrapsToItsFirstVertex)
{
    Carving* c = outline({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    c->autoClose = true;
    c->calcBezier();
    // The last vertex's successor is the first: its handles run parallel to
    // the chord from (4, 4) to (0, 0).
    const double r = std::sqrt(0.5);
    const double l = 4.0 / 3;
    expectNear(in(c, 3), {l * r, l * r});
    expectNear(out(c, 3), {-l * r, -l * r});
}

} // namespace

} // namespace carvingbeziertest
