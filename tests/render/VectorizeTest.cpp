// Vectorizing: the traced footprint of a relief with its holes and islands,
// the spur removal and simplification of each outline, and the board put
// back exactly as it was afterwards.
#include "render/BoardRenderer.h"
#include "render/Vectorize.h"
#include "support/Absent.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "geometry/Path.h"

#include "support/LogCapture.h"
#include "support/MemoryLimit.h"

#include <gtest/gtest.h>

#include <QRectF>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace vectorizetest {

namespace {

// A grid of heights with rectangles set to a value.
struct Grid {
    Grid(int w, int h) : w(w), h(h), cells(static_cast<size_t>(w) * h, 0.0f) {}
    void fill(int x, int y, int rw, int rh, float value)
    {
        for (int i = y; i < y + rh; ++i)
            for (int j = x; j < x + rw; ++j)
                cells[static_cast<size_t>(i) * w + j] = value;
    }
    int w, h;
    std::vector<float> cells;
};

QRectF box(const Path& path)
{
    const QList<QPointF> p = Vectorize::corners(path);
    double x0 = p[0].x(), x1 = x0, y0 = p[0].y(), y1 = y0;
    for (const QPointF& q : p) {
        x0 = std::min(x0, q.x());
        x1 = std::max(x1, q.x());
        y0 = std::min(y0, q.y());
        y1 = std::max(y1, q.y());
    }
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

Path* polyline(const QList<QPoint>& points)
{
    auto* path = new Path(1);
    for (const QPoint& p : points)
        path->put(p.x(), p.y(), 0);
    return path;
}

// A ring: the outer square of `outer` cells with a square hole of `hole`
// cells in the middle, at 128 units to the inch.
PathList ring(int outer, int hole, bool holes, const Vectorize::Settings& settings = {})
{
    Grid g(outer, outer);
    g.fill(0, 0, outer, outer, 5);
    const int at = (outer - hole) / 2;
    g.fill(at, at, hole, hole, 0);
    return Vectorize::traceRelief(g.cells.data(), g.w, g.h, 0, 0, 128, holes, settings);
}

TEST(VectorizeCorners, ChainRunsCollapseToTheirEnds)
{
    std::unique_ptr<Path> p(polyline({{0, 0}, {5, 0}, {5, 3}, {8, 6}, {8, 9}}));
    EXPECT_EQ(Vectorize::corners(*p), (QList<QPointF>{{0, 0}, {5, 0}, {5, 3}, {8, 6}, {8, 9}}));
    // A square walked counter-clockwise in a y-down frame (clockwise on screen).
    std::unique_ptr<Path> square(polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_DOUBLE_EQ(Vectorize::signedArea(*square), 100);
    std::unique_ptr<Path> back(polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    EXPECT_DOUBLE_EQ(Vectorize::signedArea(*back), -100);
}

// A ring gives its outer outline and, with the holes flag, its hole when the
// traced hole spans the minimum size both ways (24 units at 0.1875 in); the
// traced hole runs through the hole's border cells, one unit less than the
// hole. The switch changes the size.
TEST(VectorizeHoles, HoleKeptFromTheMinimumSize)
{
    struct Case {
        int hole;
        double minimum;
        int outlines;
    } cases[] = {
        {26, 0.1875, 2}, // traced 25 wide
        {25, 0.1875, 2}, // traced 24: exactly the minimum
        {24, 0.1875, 1}, // traced 23
        {20, 0.1875, 1},
        {20, 0.1, 2}, // 12.8 units
    };
    for (const Case& c : cases) {
        Vectorize::Settings settings;
        settings.minHoleInches = c.minimum;
        const PathList out = ring(60, c.hole, true, settings);
        ASSERT_EQ(out.count(), c.outlines) << c.hole << " " << c.minimum;
        // The outer outline first, around the whole ring, one unit beyond
        // its cells on the far sides.
        EXPECT_GT(Vectorize::signedArea(*out.at(0)), 0);
        EXPECT_EQ(box(*out.at(0)), QRectF(0, 0, 61, 61));
        if (c.outlines == 2) {
            EXPECT_LT(Vectorize::signedArea(*out.at(1)), 0);
            const int at = (60 - c.hole) / 2;
            EXPECT_EQ(box(*out.at(1)), QRectF(at + 1, at + 1, c.hole - 1, c.hole - 1)) << c.hole;
        }
    }
}

TEST(VectorizeHoles, WithoutTheFlagOnlyOuterOutlines)
{
    const PathList out = ring(60, 30, false);
    ASSERT_EQ(out.count(), 1);
    // Simplification may cut a corner by up to its tolerance.
    EXPECT_NEAR(Vectorize::signedArea(*out.at(0)), 61.0 * 61.0, 0.01 * 61 * 61);
}

TEST(VectorizeHoles, EnvironmentSwitchesAreReadEachTime)
{
    qputenv("HB_OUTLINE_MIN_HOLE_IN", "0.1");
    qputenv("HB_OUTLINE_SIMPLIFY_IN", "0.05");
    Vectorize::Settings s = Vectorize::Settings::fromEnvironment();
    EXPECT_DOUBLE_EQ(s.minHoleInches, 0.1);
    EXPECT_DOUBLE_EQ(s.simplifyInches, 0.05);
    EXPECT_FALSE(s.traceDebug);
    EXPECT_EQ(ring(60, 20, true, s).count(), 2);
    qputenv("HB_OUTLINE_TRACE_DBG", "");
    EXPECT_TRUE(Vectorize::Settings::fromEnvironment().traceDebug);
    qunsetenv("HB_OUTLINE_TRACE_DBG");
    qputenv("HB_OUTLINE_MIN_HOLE_IN", "");
    qputenv("HB_OUTLINE_SIMPLIFY_IN", "not a number");
    s = Vectorize::Settings::fromEnvironment();
    EXPECT_DOUBLE_EQ(s.minHoleInches, 0.1875);
    EXPECT_DOUBLE_EQ(s.simplifyInches, 0.005);
    qunsetenv("HB_OUTLINE_MIN_HOLE_IN");
    qunsetenv("HB_OUTLINE_SIMPLIFY_IN");
}

// Outer outlines, then holes, then the islands that sit in a hole; a blob
// outside every hole is an outer outline of its own.
TEST(VectorizeHoles, IslandInAHoleAndASeparateBlob)
{
    Grid g(120, 60);
    g.fill(0, 0, 60, 60, 3);
    g.fill(10, 10, 40, 40, 0); // the hole
    g.fill(15, 15, 30, 30, 3); // an island in it
    g.fill(80, 10, 30, 30, 3); // a separate blob
    LogCapture log;
    const PathList out = Vectorize::traceRelief(g.cells.data(), g.w, g.h, 100, 200, 128, true, {});
    ASSERT_EQ(out.count(), 4) << log.lines().join("\n").toStdString();
    QList<QRectF> boxes;
    for (int i = 0; i < out.count(); ++i)
        boxes.append(box(*out.at(i)));
    // The two outer outlines in either order.
    const QRectF ringBox(100, 200, 61, 61);
    const QRectF blobBox(180, 210, 31, 31);
    EXPECT_TRUE((boxes[0] == ringBox && boxes[1] == blobBox) || (boxes[0] == blobBox && boxes[1] == ringBox))
        << boxes[0].x() << "," << boxes[0].y() << " " << boxes[1].x() << "," << boxes[1].y();
    EXPECT_EQ(boxes[2], QRectF(111, 211, 39, 39));
    EXPECT_LT(Vectorize::signedArea(*out.at(2)), 0);
    EXPECT_EQ(boxes[3], QRectF(115, 215, 31, 31));
    EXPECT_GT(Vectorize::signedArea(*out.at(3)), 0);
    EXPECT_TRUE(log.contains("vectorize: added 1 hole(s) and 1 island(s) at least 0.188 in")) << log.lines().join("\n").toStdString();
}

TEST(VectorizeHoles, SmallIslandIsDropped)
{
    Grid g(60, 60);
    g.fill(0, 0, 60, 60, 3);
    g.fill(10, 10, 40, 40, 0);
    g.fill(25, 25, 8, 8, 3); // 9 units traced: below 24
    const PathList out = Vectorize::traceRelief(g.cells.data(), g.w, g.h, 0, 0, 128, true, {});
    ASSERT_EQ(out.count(), 2);
    EXPECT_LT(Vectorize::signedArea(*out.at(1)), 0);
}

TEST(VectorizeHoles, NothingToTraceGivesNothing)
{
    Grid g(8, 8);
    EXPECT_TRUE(Vectorize::traceRelief(g.cells.data(), g.w, g.h, 0, 0, 128, true, {}).isEmpty());
}

// A U-turn spike out of a straight edge: two units long it goes, three
// units long it stays (its legs are longer than 2.5).
TEST(VectorizeSpurs, TwoUnitSpikeGoesThreeUnitSpikeStays)
{
    for (int length : {1, 2, 3}) {
        std::unique_ptr<Path> p(polyline({{0, 0}, {5, 0}, {5, -length}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
        int removed = 0;
        std::unique_ptr<Path> q(Vectorize::removeSpurs(*p, &removed));
        if (length <= 2) {
            ASSERT_TRUE(q) << length;
            EXPECT_EQ(removed, 1);
            EXPECT_EQ(Vectorize::corners(*q), (QList<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
        } else {
            EXPECT_FALSE(q);
            EXPECT_EQ(removed, 0);
        }
    }
}

TEST(VectorizeSpurs, ShortOutlinesAreLeftAlone)
{
    // Four corners: below the five a pass needs.
    std::unique_ptr<Path> p(polyline({{0, 0}, {4, 0}, {4, 1}, {4, 0}}));
    int removed = 0;
    EXPECT_FALSE(Vectorize::removeSpurs(*p, &removed));
    EXPECT_EQ(removed, 0);
}

// A spur whose removal leaves another one behind it goes in a later pass.
TEST(VectorizeSpurs, NestedSpursGoInLaterPasses)
{
    std::unique_ptr<Path> p(
        polyline({{0, 0}, {5, 0}, {5, -2}, {6, -2}, {5, -2}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    int removed = 0;
    std::unique_ptr<Path> q(Vectorize::removeSpurs(*p, &removed));
    ASSERT_TRUE(q);
    EXPECT_EQ(Vectorize::corners(*q), (QList<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_GE(removed, 2);
}

// A triangle whose long side is traced as a staircase: with every step
// within the tolerance the staircase becomes one straight side.
TEST(VectorizeSimplify, StaircaseCollapsesToItsEnds)
{
    QList<QPoint> points{{0, 0}, {0, 20}, {20, 20}};
    int x = 20, y = 20;
    while (x > 0) {
        --y;
        points.append({x, y});
        --x;
        points.append({x, y});
    }
    std::unique_ptr<Path> p(polyline(points));
    ASSERT_EQ(Vectorize::corners(*p).size(), 43);
    int dropped = 0;
    std::unique_ptr<Path> q(Vectorize::simplify(*p, 2.0, &dropped, false));
    ASSERT_TRUE(q);
    EXPECT_EQ(Vectorize::corners(*q), (QList<QPointF>{{0, 0}, {0, 20}, {20, 20}, {0, 0}}));
    EXPECT_EQ(dropped, 39);
    // Within a tolerance below the steps the staircase stays (but for a
    // step that lies nearer than that to the chord of its neighbours).
    dropped = 0;
    std::unique_ptr<Path> fine(Vectorize::simplify(*p, 0.5, &dropped, false));
    ASSERT_TRUE(fine);
    EXPECT_GE(Vectorize::corners(*fine).size(), 40);
    EXPECT_LE(dropped, 3);
}

TEST(VectorizeSimplify, TooShortOrTooFewCornersIsLeftAlone)
{
    int dropped = 0;
    std::unique_ptr<Path> shortPath(polyline({{0, 0}, {1, 0}, {1, 1}, {2, 1}}));
    EXPECT_FALSE(Vectorize::simplify(*shortPath, 2, &dropped, false));
    // A straight staircase segment keeps only its two ends: not rebuilt.
    std::unique_ptr<Path> stairs(polyline({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}}));
    EXPECT_FALSE(Vectorize::simplify(*stairs, 2, &dropped, false));
    EXPECT_EQ(dropped, 0);
}

TEST(VectorizeSimplify, LongOutlinesAreLoggedWhenAsked)
{
    QList<QPoint> points{{0, 0}, {0, 200}, {200, 200}};
    int x = 200, y = 200;
    while (x > 0) {
        --y;
        points.append({x, y});
        --x;
        points.append({x, y});
    }
    std::unique_ptr<Path> p(polyline(points));
    LogCapture log;
    int dropped = 0;
    std::unique_ptr<Path> q(Vectorize::simplify(*p, 2.0, &dropped, true));
    EXPECT_TRUE(log.contains("  trace path: 403 points -> 4 kept (tol 2.00 u)")) << log.lines().join("\n").toStdString();
}

// The counts of one clean-up are logged together.
TEST(VectorizeSimplify, RemovalsAreLogged)
{
    // A disc: its traced outline is a staircase circle.
    Grid g(80, 80);
    for (int i = 0; i < 80; ++i)
        for (int j = 0; j < 80; ++j)
            if (std::hypot(i - 39.5, j - 39.5) < 36)
                g.cells[static_cast<size_t>(i) * 80 + j] = 1;
    LogCapture log;
    const PathList out = Vectorize::traceRelief(g.cells.data(), g.w, g.h, 0, 0, 128, false, {});
    ASSERT_EQ(out.count(), 1);
    // pi r^2 with r about 36.5 (the trace runs half a unit outside).
    EXPECT_NEAR(std::fabs(Vectorize::signedArea(*out.at(0))), M_PI * 36.5 * 36.5, 0.03 * M_PI * 36.5 * 36.5);
    const QRegularExpression line(
        QStringLiteral("^vectorize: removed \\d+ spur point\\(s\\) and dropped [1-9]\\d* point\\(s\\) at 2\\.00 units \\(0\\.0156 in\\)$"));
    EXPECT_FALSE(log.lines().filter(line).isEmpty()) << log.lines().join("\n").toStdString();
}

// ---- On a board ----

Carving* reliefCarving(Board& board, const Grid& g, const QString& name)
{
    auto* c = new Carving(&board, 0, Carving::PatternCarving);
    c->name = name;
    c->pattern = Pattern(QStringLiteral("r"));
    c->pattern.body = new Pattern::Data(g.w, g.h, nullptr, true);
    float top = 0;
    for (float v : g.cells)
        top = std::max(top, v);
    c->pattern.body->depth = std::max(2, static_cast<int>(top));
    std::copy(g.cells.begin(), g.cells.end(), c->pattern.body->grid);
    c->currentCut->depth = 8;
    c->currentCut->riseDimension = true;
    c->currentCut->rise = 4;
    return c;
}

struct BoardState {
    explicit BoardState(Board& b)
    {
        factor = b.subsampleFactor;
        shift = b.resolutionShift;
        for (int f = 0; f < Board::FaceCount; ++f)
            for (CarvingNode* n : b.rootList(f))
                hidden.append(n->hidden);
        if (Undo* u = b.undoHistory()) {
            events = u->events.size();
            position = u->position;
            modified = u->modified;
        }
    }
    bool operator==(const BoardState&) const = default;
    int factor = 0;
    int shift = 0;
    QList<bool> hidden;
    qsizetype events = -1;
    int position = -1;
    bool modified = false;
};

class VectorizeBoard : public ::testing::Test {
protected:
    VectorizeBoard() : board(128, 200, 160, 16, Board::Inches, "v", false, false, false, false)
    {
        BoardRenderer::install();
        // Whole-board renders are only recorded: the test sees the request.
        board.renderDeferral = 1;
    }
    Board board;
};

TEST_F(VectorizeBoard, RelievedAloneAndTheBoardPutBack)
{
    // A dome, another carving over it that must not be traced, and a hidden one.
    Grid dome(64, 64);
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            const double r = std::hypot(i - 31.5, j - 31.5);
            if (r < 30)
                dome.cells[static_cast<size_t>(i) * 64 + j] = static_cast<float>(1 + std::floor((30 - r) / 3));
        }
    Carving* c = reliefCarving(board, dome, "dome");
    Grid block(150, 20);
    block.fill(0, 0, 150, 20, 2);
    Carving* other = reliefCarving(board, block, "other");
    Carving* hidden = reliefCarving(board, block, "hidden");
    hidden->hide(true, false);
    // Some history, part of it undone: vectorizing must not add to it nor
    // drop its redo part.
    Undo* history = board.undoHistory();
    history->checkPoint(QStringLiteral("Lock"));
    other->lock(true, true);
    history->checkPoint(QStringLiteral("Unlock"));
    other->lock(false, true);
    ASSERT_TRUE(history->undo(nullptr, false));
    ASSERT_TRUE(history->canUndo(nullptr) && history->canRedo(nullptr));
    ASSERT_TRUE(board.setResolutionSubsampleFactor(2, false));
    const BoardState before(board);
    board.renderRequested = false;

    const PathList out = board.vectorize({c}, true);
    ASSERT_EQ(out.count(), 1);
    const QRectF b = box(*out.at(0));
    // The dome's cells span about 60 of its 64 columns and rows.
    EXPECT_NEAR(b.width(), 61, 2);
    EXPECT_NEAR(b.height(), 61, 2);
    EXPECT_NEAR(std::fabs(Vectorize::signedArea(*out.at(0))), M_PI * 30.5 * 30.5, 0.04 * M_PI * 30.5 * 30.5);

    EXPECT_EQ(BoardState(board), before);
    EXPECT_FALSE(other->hidden);
    EXPECT_TRUE(hidden->hidden);
    EXPECT_TRUE(board.renderRequested);
    EXPECT_EQ(board.grids[0].columns(), 100);
}

TEST_F(VectorizeBoard, EmptyListChangesNothing)
{
    Grid g(8, 8);
    g.fill(0, 0, 8, 8, 2);
    reliefCarving(board, g, "c");
    board.renderRequested = false;
    EXPECT_TRUE(board.vectorize({}, true).isEmpty());
    EXPECT_FALSE(board.renderRequested);
}

// A relief without a height anywhere is traced over the cell at the origin,
// which holds nothing either.
TEST_F(VectorizeBoard, NoHeightAnywhere)
{
    Grid g(8, 8);
    Carving* c = reliefCarving(board, g, "flat");
    const BoardState before(board);
    EXPECT_TRUE(board.vectorize({c}, true).isEmpty());
    EXPECT_EQ(BoardState(board), before);
    EXPECT_TRUE(board.renderRequested);
}

// When full resolution does not fit, the board keeps its factor: nothing is
// traced, the log says why, and the board is as it was.
TEST_F(VectorizeBoard, FullResolutionThatDoesNotFit)
{
    if (!MemoryLimit::usable())
        HB_ABSENT("no address-space cap under a sanitizer");
    Board big(128, 4000, 4000, 16, Board::Inches, "big", false, false, false, false);
    big.renderDeferral = 1;
    Grid g(16, 16);
    g.fill(0, 0, 16, 16, 2);
    Carving* c = reliefCarving(big, g, "c");
    Carving* other = reliefCarving(big, g, "other");
    ASSERT_TRUE(big.setResolutionSubsampleFactor(8, false));
    const BoardState before(big);
    LogCapture log;
    PathList out;
    {
        MemoryLimit limit(40LL << 20); // full resolution needs about 100 MB
        if (!limit.refuses(size_t(100) << 20))
            HB_ABSENT("the allocator still holds enough memory");
        out = big.vectorize({c}, true);
    }
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(BoardState(big), before);
    EXPECT_FALSE(other->hidden);
    EXPECT_TRUE(big.renderRequested);
    EXPECT_TRUE(log.contains("vectorize: the board cannot switch to full resolution -- nothing traced"))
        << log.lines().join("\n").toStdString();
}

} // namespace

} // namespace vectorizetest
