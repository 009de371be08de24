// Editable outlines from path carvings: corner detection on the dense
// outline and the fitted vector outline.
#include "TestBoard.h"

#include "carving/Carving.h"

#include "geometry/Path.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <memory>
#include <vector>

namespace {

// n points along a straight run, then a sharp turn at index `turn` when given.
QList<QPointF> run(int n, int turn = -1)
{
    QList<QPointF> out;
    double x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
        out.append(QPointF(x, y));
        if (turn >= 0 && i >= turn)
            y += 1;
        else
            x += 1;
    }
    return out;
}

class OutlineConvert : public ::testing::Test {
protected:
    void TearDown() override
    {
        while (!owned.empty())
            owned.pop_back();
    }
    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST(OutlineCorners, HalfWindow)
{
    struct Case {
        int points;
        double window;
        int expected;
    } const cases[] = {
        {10, 100, 2},  // up to 23 points the cap is 2
        {23, 100, 2},
        {24, 100, 3},  // 24 / 8
        {80, 100, 10}, // 80 / 8
        {80, 10, 5},   // spacing about 2 (the closing edge counts): 10 / 2
        {80, 0.1, 2},  // never below 2
    };
    for (const Case& k : cases)
        EXPECT_EQ(Carving::cornerHalfWindow(run(k.points), k.window), k.expected) << k.points << " " << k.window;
}

TEST(OutlineCorners, Detection)
{
    // A right-angle turn in the middle of the run is a corner.
    EXPECT_EQ(Carving::outlineCorners(run(40, 20), 2), QList<int>{20});
    // The first and last k points (k = 2 here) are never corners, however
    // sharp the turn there.
    for (int turn : {0, 1, 37, 38})
        for (int c : Carving::outlineCorners(run(40, turn), 2))
            EXPECT_TRUE(c >= 2 && c < 38) << "turn " << turn << " corner " << c;
    // A straight run has none; four points or fewer are never looked at.
    EXPECT_TRUE(Carving::outlineCorners(run(40), 2).isEmpty());
    EXPECT_TRUE(Carving::outlineCorners(run(4, 2), 2).isEmpty());
    // Equal turns within one window are all corners.
    QList<QPointF> step;
    for (QPointF p : {QPointF(0, 0), QPointF(1, 0), QPointF(2, 0), QPointF(3, 0), QPointF(4, 0), QPointF(4, 3),
                      QPointF(5, 3), QPointF(6, 3), QPointF(7, 3), QPointF(8, 3), QPointF(9, 3)})
        step.append(p);
    EXPECT_EQ(Carving::outlineCorners(step, 2), (QList<int>{3, 4, 5, 6}));
}

TEST_F(OutlineConvert, SquarePathBecomesFourLines)
{
    Path traced(1);
    for (QPointF q : {QPointF(0, 0), QPointF(200, 0), QPointF(200, 200), QPointF(0, 200), QPointF(0, 0)})
        traced.put(q.x(), q.y(), 0);
    auto* c = new Carving(&board, 0, &traced, 100, 100, 200, 200);
    owned.emplace_back(c);
    c->name = QStringLiteral("Trace");
    EXPECT_TRUE(c->canConvertToCLines());
    Carving* made = c->buildSmoothCLinesFromOutline(1.0);
    ASSERT_NE(made, nullptr);
    owned.emplace_back(made);
    EXPECT_EQ(made->name, QStringLiteral("Trace_converted"));
    EXPECT_EQ(made->carvingType(), Carving::VectorOutline);
    EXPECT_TRUE(made->autoClose);
    // The traced corners are rounded by the path's spline: at least the four
    // sides, mostly lines.
    int lines = 0, outline = 0;
    for (Vertex* v : made->vertices()) {
        if (v->vertexType != Vertex::OutlinePoint)
            continue;
        ++outline;
        lines += v->form == Vertex::LineForm;
    }
    EXPECT_GE(outline, 4);
    EXPECT_GE(lines, 4);
    double x = 0, y = 0, w = 0, h = 0;
    made->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(x, 100, 2);
    EXPECT_NEAR(w, 200, 2);
}

// A path too small to enclose anything gives no carving, so that converting
// never replaces the user's outline with an empty one.
TEST_F(OutlineConvert, TooFewAnchorsMakeNoCarving)
{
    Path dot(1);
    dot.put(5, 5, 0);
    auto* c = new Carving(&board, 0, &dot, 10, 10, 1, 1);
    owned.emplace_back(c);
    const qsizetype roots = board.root(0).size();
    EXPECT_EQ(c->buildSmoothCLinesFromOutline(1.0), nullptr);
    EXPECT_FALSE(c->convertToCLines());
    EXPECT_EQ(board.root(0).size(), roots);

    // Other types do not convert.
    auto* outline = new Carving(&board, 0, Carving::VectorOutline);
    owned.emplace_back(outline);
    EXPECT_FALSE(outline->canConvertToCLines());
    EXPECT_EQ(outline->buildSmoothCLinesFromOutline(1.0), nullptr);
}
