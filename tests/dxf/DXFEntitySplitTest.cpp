// Cutting lines, arcs and Bezier pieces at a board's rectangle, one leading piece per call
// until the entity is used up.
#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kCutEps = 1e-9;
// Sides in the order minimum x, minimum y, maximum x, maximum y.
const DoubleRect kCutBoard{0, 0, 10, 10};


// Serves both as the line to cut and as an expected piece. Its direction counts, since the tests
// compare start with start and end with end.
struct Seg {
    double x1, y1, x2, y2;
};

// Every piece the calls give, until the first null (at most 10 calls).
template <class E> std::vector<std::unique_ptr<E>> cutAll(E& entity, DoubleRect rect)
{
    std::vector<std::unique_ptr<E>> pieces;
    // Each call shortens the entity itself, so the caller's object is used up afterwards. The
    // limit ends the loop even if split never returned null; the piece count would then fail the
    // test.
    for (int i = 0; i < 10; ++i) {
        DXFEntity* piece = entity.split(rect);
        if (!piece)
            break;
        auto* typed = dynamic_cast<E*>(piece);
        // EXPECT_ and not ASSERT_, which returns without a value and so can't be used in a
        // function that returns a vector.
        EXPECT_NE(typed, nullptr);
        pieces.emplace_back(typed);
    }
    return pieces;
}

TEST(DXFEntitySplit, LinePieces)
{
    struct Case {
        Seg line;
        std::vector<Seg> pieces;
        const char* label;
    };
    // Meeting the rectangle's outline is not enough for a cut: the line that touches only the
    // corner and the one lying along y = 0 past both corners each come back whole. Pieces follow
    // the line's own direction, so the downward one is cut at y = 10 before y = 0.
    const Case cases[] = {
        {{-1, 5, 11, 5}, {{-1, 5, 0, 5}, {0, 5, 10, 5}, {10, 5, 11, 5}}, "across both sides"},
        {{2, 2, 3, 4}, {{2, 2, 3, 4}}, "inside"},
        {{-5, 5, 5, -5}, {{-5, 5, 5, -5}}, "through the corner (0, 0)"},
        {{-2, 0, 12, 0}, {{-2, 0, 12, 0}}, "along the edge y = ymin"},
        {{5, 12, 5, -3}, {{5, 12, 5, 10}, {5, 10, 5, 0}, {5, 0, 5, -3}}, "downwards: the nearer edge first"},
        {{0, 5, 4, 5}, {{0, 5, 4, 5}}, "starting on an edge"},
    };
    for (const Case& c : cases) {
        DXFLine line(DxfLineData{c.line.x1, c.line.y1, 0, c.line.x2, c.line.y2, 0});
        line.setName(QStringLiteral("L"));
        const auto pieces = cutAll(line, kCutBoard);
        // Stops the test on a wrong count, as the loop below indexes the expected pieces by the
        // actual ones.
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.label;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i]->_startPoint.x, c.pieces[i].x1, kCutEps) << c.label << " piece " << i;
            EXPECT_NEAR(pieces[i]->_startPoint.y, c.pieces[i].y1, kCutEps) << c.label << " piece " << i;
            EXPECT_NEAR(pieces[i]->_endPoint.x, c.pieces[i].x2, kCutEps) << c.label << " piece " << i;
            EXPECT_NEAR(pieces[i]->_endPoint.y, c.pieces[i].y2, kCutEps) << c.label << " piece " << i;
            EXPECT_EQ(pieces[i]->name(), QStringLiteral("L")) << c.label;
        }
        // What is left is the degenerate end point.
        EXPECT_NEAR(line._startPoint.x, line._endPoint.x, kCutEps) << c.label;
        EXPECT_NEAR(line._startPoint.y, line._endPoint.y, kCutEps) << c.label;
    }
}

// The call hands back the piece up to x = 0 and moves the line's own start there, with the end
// still at 11. The next call relies on this to go on from the cut.
TEST(DXFEntitySplit, LineFirstCallLeavesTheRest)
{
    DXFLine line(DxfLineData{-1, 5, 0, 11, 5, 0});
    std::unique_ptr<DXFEntity> first(line.split(kCutBoard));
    EXPECT_DOUBLE_EQ(line._startPoint.x, 0);
    EXPECT_DOUBLE_EQ(line._endPoint.x, 11);
}

TEST(DXFEntitySplit, ArcPieces)
{
    struct Range {
        double s, e;
    };
    struct Case {
        bool reversed;
        double start, end;
        DoubleRect rect;
        std::vector<Range> pieces;
        const char* label;
    };
    const double d = M_PI / 180;
    // With radius 1 the circle reaches y = 0.5 where the sine is 0.5, at 30 and 150 degrees. A
    // reversed arc gives its pieces from the end angle down, yet each piece still has start below
    // end. In the last case the arc climbs only to sin 45 = 0.71, short of 0.9.
    const Case cases[] = {
        {false, 0, M_PI, {-2, 0.5, 2, 2}, {{0, 30 * d}, {30 * d, 150 * d}, {150 * d, M_PI}}, "0 to 180 degrees"},
        {true, 0, M_PI, {-2, 0.5, 2, 2}, {{150 * d, M_PI}, {30 * d, 150 * d}, {0, 30 * d}}, "reversed: 180 down"},
        {false, 0, M_PI / 4, {-2, 0.9, 2, 2}, {{0, M_PI / 4}}, "below the edge: whole"},
    };
    for (const Case& c : cases) {
        DXFCircularArc arc;
        arc._radius = 1;
        arc._angles.set(c.start, c.end, true);
        arc._reversed = c.reversed;
        const auto pieces = cutAll(arc, c.rect);
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.label;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i]->_angles.start(), c.pieces[i].s, 1e-9) << c.label << " piece " << i;
            EXPECT_NEAR(pieces[i]->_angles.end(), c.pieces[i].e, 1e-9) << c.label << " piece " << i;
            EXPECT_EQ(pieces[i]->_reversed, c.reversed) << c.label;
        }
    }
}

TEST(DXFEntitySplit, ArcCutWhereItsCircleMeetsAnEdgesLineOutsideTheEdge)
{
    // The circle about (-5, 12) of radius 3 meets the line y = 10 only left of the board.
    DXFCircularArc arc;
    arc._centerPoint = DoublePoint(-5, 12);
    arc._radius = 3;
    arc._angles.set(0, 2 * M_PI, true);
    double angle = 0;
    ASSERT_TRUE(arc.findFirstIntersection(kCutBoard, &angle));
    // The sine at y = 10 is (10 - 12) / 3, which gives about 221.8 and 318.2 degrees, at x = -7.24
    // and -2.76. Both lie outside the edge, and the smaller angle is found first because the arc
    // starts at 0.
    EXPECT_NEAR(angle, M_PI - std::asin(-2.0 / 3.0), 1e-12);
    std::unique_ptr<DXFEntity> piece(arc.split(kCutBoard));
    EXPECT_NEAR(static_cast<DXFCircularArc*>(piece.get())->_angles.end(), angle, 1e-12);
    // The rest starts at the very angle where the piece ended, so no gap opens between them.
    EXPECT_NEAR(arc._angles.start(), angle, 1e-12);
}

TEST(DXFEntitySplit, BezierPieces)
{
    // Touching x = xmin at its start and x = xmax at its end only: never cut there.
    DXFBezierSpline touching(DoublePoint(0, 5), DoublePoint(3, 8), DoublePoint(7, 8), DoublePoint(10, 5));
    auto whole = cutAll(touching, kCutBoard);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_DOUBLE_EQ(whole[0]->_cpts[3].x, 10);

    // A straight piece from (-4, 5) to (4, 5) crosses x = 0 halfway.
    DXFBezierSpline crossing(DoublePoint(-4, 5), DoublePoint(-1, 5), DoublePoint(1, 5), DoublePoint(4, 5));
    // At the halfway parameter x is (-4 - 3 + 3 + 4) / 8 = 0, so both pieces share that point.
    auto pieces = cutAll(crossing, kCutBoard);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0]->_cpts[0].x, -4, kCutEps);
    EXPECT_NEAR(pieces[0]->_cpts[3].x, 0, 1e-9);
    EXPECT_NEAR(pieces[1]->_cpts[0].x, 0, 1e-9);
    EXPECT_NEAR(pieces[1]->_cpts[3].x, 4, kCutEps);

    // A piece whose ends meet is never cut.
    DXFBezierSpline loop(DoublePoint(5, 5), DoublePoint(20, 0), DoublePoint(20, 10), DoublePoint(5, 5));
    // The curve bulges to x = 16.25, past the edge at 10, but the first call already gives null.
    // An uncut curve with separate ends, like the touching one, is instead returned whole once.
    std::unique_ptr<DXFEntity> none(loop.split(kCutBoard));
    EXPECT_EQ(none, nullptr);
}

} // namespace
