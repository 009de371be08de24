// The simplified carving: its vertices, forms, joins and closing, the cut it
// copies, and what it refuses.
#include "carving/TestBoard.h"

#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "paths/ops/Simplify.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Fixture for simplifyCarving. Tests build a source with outline(), pass the returned carving
// through keep() so that the fixture owns it, and read its points with outlineOf(). Sources and
// results end up in the same owned list.
class SimplifyCarving : public ::testing::Test {
protected:
    Carving* outline(std::initializer_list<QPointF> points, bool closedShape, CarvingBoard* on = nullptr)
    {
        auto* c = new Carving(on ? on : &board, 0, Carving::VectorOutline);
        owned.emplace_back(c);
        for (QPointF p : points) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            // The vertex goes straight into the list, so its inList flag has to be set by hand.
            c->vertices().append(v);
            v->inList = true;
        }
        // Closing is set before the update, so that updateVertices runs on the complete point list
        // with its final closed state.
        c->autoClose = closedShape;
        c->updateVertices(false);
        return c;
    }
    Carving* keep(Carving* c)
    {
        // A null result is passed on without being stored, so the caller's own assertion reports
        // the failure.
        if (c)
            owned.emplace_back(c);
        return c;
    }
    static QList<Vertex*> outlineOf(Carving* c)
    {
        // Only outline points count; vertices of other types in the list would upset the expected
        // sizes.
        QList<Vertex*> out;
        for (Vertex* v : c->vertices())
            if (v->vertexType == Vertex::OutlinePoint)
                out.append(v);
        return out;
    }
    // Deletes the carvings while the board they were made on still exists.
    void TearDown() override { owned.clear(); }

    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST_F(SimplifyCarving, RectangleBecomesFourLines)
{
    Bit bit;
    Carving* source = outline({{100, 100}, {300, 100}, {300, 200}, {100, 200}}, true);
    source->currentCut->bit = &bit;
    source->currentCut->depth = 24;
    // Counted before the call, to show at the end that simplifying left the source's vertices
    // alone.
    const int sourceVertices = int(source->vertices().size());

    Carving* c = keep(simplifyCarving(source, 1.0, 30.0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, QStringLiteral("Simplified"));
    EXPECT_EQ(c->carvingType(), Carving::VectorOutline);
    EXPECT_TRUE(c->autoClose);
    EXPECT_TRUE(c->selected);
    EXPECT_EQ(c->currentCut->bit, &bit);
    EXPECT_NEAR(c->currentCut->depth, 24.0, 1e-9);
    const QList<Vertex*> vs = outlineOf(c);
    // A closed outline of four lines needs four vertices, as the last line returns to the first
    // point.
    ASSERT_EQ(vs.size(), 4);
    for (const Vertex* v : vs) {
        EXPECT_EQ(v->form, Vertex::LineForm);
        EXPECT_EQ(v->join, Vertex::PlainJoin);
    }
    EXPECT_EQ(int(source->vertices().size()), sourceVertices) << "the source stays";
}

TEST_F(SimplifyCarving, OpenOutlineGetsItsEndVertex)
{
    // The first three points share y = 100, so (200, 100) disappears. An open outline needs one
    // vertex more than it has lines: (100, 100), (300, 100) and the end (300, 200).
    Carving* source = outline({{100, 100}, {200, 100}, {300, 100}, {300, 200}}, false);
    Carving* c = keep(simplifyCarving(source, 1.0, 30.0));
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->autoClose);
    const QList<Vertex*> vs = outlineOf(c);
    ASSERT_EQ(vs.size(), 3) << "two merged lines and the corner, plus the end";
    EXPECT_NEAR(vs.last()->x(), 300, 1e-6);
    EXPECT_NEAR(vs.last()->y(), 200, 1e-6);
}

TEST_F(SimplifyCarving, CircleBecomesSmoothBeziers)
{
    // Two opposite points 200 apart, both arcs about (200, 200), make a closed circle of radius
    // 100 from two halves.
    Carving* source = outline({{100, 200}, {300, 200}}, true);
    for (Vertex* v : outlineOf(source)) {
        v->form = Vertex::ArcForm;
        v->setCenter(200, 200, false, nullptr, true);
    }
    Carving* c = keep(simplifyCarving(source, 0.5, 10.0));
    ASSERT_NE(c, nullptr);
    const QList<Vertex*> vs = outlineOf(c);
    ASSERT_GE(vs.size(), 2);
    for (const Vertex* v : vs) {
        EXPECT_EQ(v->form, Vertex::BezierForm);
        EXPECT_EQ(v->join, Vertex::TangentJoin);
        EXPECT_FALSE(v->autoHandles);
        EXPECT_GT(std::hypot(v->nextHandle->x, v->nextHandle->y), 1.0) << "fitted handles kept";
    }
}

TEST_F(SimplifyCarving, Refusals)
{
    EXPECT_EQ(simplifyCarving(nullptr, 1.0, 30.0), nullptr);
    EXPECT_EQ(simplifyCarving(outline({{0, 0}, {10, 0}}, false), 1.0, 30.0), nullptr) << "two points";
    // This carving lives on the stack and must not go into owned, which would delete it.
    Carving loose(nullptr, 0, Carving::VectorOutline);
    EXPECT_EQ(simplifyCarving(&loose, 1.0, 30.0), nullptr) << "no board";
}
