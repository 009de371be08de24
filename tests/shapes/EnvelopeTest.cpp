// The envelope modifier: the mapping through its sides, the bent relief, and
// its record inside the carving record.
#include "ShapeFixture.h"

#include "carving/CarvingNode.h"
#include "constraints/ConsPoint.h"
#include "constraints/SolveType.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VLinearSpline.h"
#include "curves/VMarkerSpline.h"
#include "curves/VQuadraticSpline.h"
#include "curves/VSpacerSpline.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "shapes/Envelope.h"
#include "shapes/ShapeCarvingOps.h"
#include "support/LogCapture.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <memory>
#include <vector>

namespace {

using namespace shapetest;
using TykMath::Point3d;

// A uniform non-zero height: in a bent result, a zero cell is then one that nothing was drawn
// into.
Pattern relief(int w, int h, float value = 100)
{
    std::vector<float> cells(size_t(w) * h, value);
    return Pattern(QStringLiteral("Relief"), w, h, cells.data(), 0, 0, 0, 0, 0);
}

// Members are destroyed in reverse order, so the board goes before the history it refers to. Keep
// the history declared first.
struct Fixture {
    std::unique_ptr<Undo> history; // outlives the board, which clears it
    std::unique_ptr<Board> board = makeBoard(128, 1000, 800);
    Carving* owner = nullptr;

    explicit Fixture(int w = 300, int h = 200)
    {
        // The operations are installed before any carving or envelope is made, and the threaded
        // test later fetches them through CarvingShapeOps::instance().
        ShapeCarvingOps::install();
        owner = new Carving(board.get(), 0, relief(w, h), 50, 50, w, h, 0);
    }
};

// The undeformed envelope over a 300 x 200 source placed as the raster step
// places it: source (0, 0, 300, 200), rest rectangle on the board's centre.
void asRaster(Envelope& e, double w, double h)
{
    // Call this after the corners have been moved, since the sides are rebuilt here from where the
    // corners stand. The rectangles are then set by hand, replacing whatever was there. For 300 x
    // 200 on a 600 x 400 board, the rest rectangle starts at (150, 100).
    e.updateTransformData();
    e.sourceRect = TykMath::Rect2d(0, 0, w, h);
    e.restRect = TykMath::Rect2d(e.board->faceWidthUnits(0) / 2.0 - w / 2,
                                 e.board->faceHeightUnits(0) / 2.0 - h / 2, w, h);
}

// Names ConsPoint explicitly to set the point's own coordinates. Passing no Undo keeps the move
// out of any history, and the carving's vertices are updated after each move so that the outline
// follows.
void moveCorner(Envelope& e, int i, double x, double y)
{
    e.c[i]->ConsPoint::set(x, y, nullptr);
    e.envelopeCarving->updateVertices(false);
}

TEST(Envelope, NewEnvelopeGetsABoardTwiceTheReliefWithCornersOnItsMiddle)
{
    Fixture f;
    Envelope e(f.owner);
    ASSERT_TRUE(e.isValid());
    EXPECT_EQ(e.board->faceWidthUnits(0), 600);
    EXPECT_EQ(e.board->faceHeightUnits(0), 400);
    EXPECT_TRUE(e.board->envelopeBoard);
    EXPECT_EQ(e.envelopeCarving->name, QStringLiteral("Envelope"));
    // The corners lie at a quarter and three quarters of the 600 x 400 board, giving x of 150 and
    // 450 and y of 100 and 300. They run top left, top right, bottom right, bottom left, and the
    // other tests index c[] in that order.
    const double want[4][2] = {{150, 100}, {450, 100}, {450, 300}, {150, 300}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(double(e.c[i]->ConsPoint::x), want[i][0]) << i;
        EXPECT_DOUBLE_EQ(double(e.c[i]->ConsPoint::y), want[i][1]) << i;
        EXPECT_TRUE(e.vertexRequired(e.c[i]));
    }
    EXPECT_FALSE(e.modified);
    // Nothing has been built yet, so both the bent pattern and the bent outline are due, although
    // the user-visible state counts as unmodified.
    EXPECT_TRUE(e.patternDirty && e.splinesDirty);
}

TEST(Envelope, PatternWithoutDataMakesNoEnvelope)
{
    auto board = makeBoard(128, 400, 400);
    ShapeCarvingOps::install();
    // This pattern has a name but no cells, so there is no size to derive a board from and the
    // envelope stays without one.
    auto* owner = new Carving(board.get(), 0, Pattern(QStringLiteral("Empty")), 10, 10, 40, 40, 0);
    Envelope e(owner);
    EXPECT_FALSE(e.isValid());
    EXPECT_EQ(e.board, nullptr);
}

TEST(Envelope, WorkingCopyIsRecentredAndMarkedModified)
{
    Fixture f;
    Envelope e(f.owner);
    // The outline now spans x from 150 to 470, with its middle at 310 and not at the board's
    // middle of 300. The copy has to shift it back, within one unit.
    moveCorner(e, 1, 470, 100);
    Envelope copy(e);
    ASSERT_TRUE(copy.isValid());
    EXPECT_TRUE(copy.modified);
    double x = 0, y = 0, w = 0, h = 0;
    copy.envelopeCarving->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(x + w / 2, copy.board->faceWidthUnits(0) / 2, 1);
    EXPECT_NEAR(y + h / 2, copy.board->faceHeightUnits(0) / 2, 1);
    // The copy has corners of its own, and they must be vertices of the copied carving. Pointers
    // left on the original's corners would let an edit of the copy change the original.
    EXPECT_NE(copy.c[0], e.c[0]);
    EXPECT_TRUE(copy.envelopeCarving->vertices().contains(copy.c[2]));
}

TEST(Envelope, UndeformedMappingIsRelativeToTheSourceCorner)
{
    Fixture f;
    Envelope e(f.owner);
    asRaster(e, 300, 200);
    // Points are given and returned relative to the source corner, not in board units: (120, 80)
    // comes back as itself although the rest rectangle starts at (150, 100).
    struct Case {
        Point3d in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{120, 80, 0}, {120, 80, 0}},   {{300, 200, 0}, {300, 200, 0}},
        {{-40, 80, 0}, {0, 80, 0}},   {{120, 900, 0}, {120, 200, 0}}, // clamped to the nearest edge
        {{500, -10, 0}, {300, 0, 0}},
    };
    for (const Case& c : cases) {
        const Point3d p = e.transform(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.in.x << "," << c.in.y;
        EXPECT_EQ(p.z, 0);
    }
}

TEST(Envelope, SampleLookupTakesTheNearerSampleHalvesAwayFromZero)
{
    Fixture f;
    Envelope e(f.owner);
    e.updateTransformData();
    const SmPath* top = e.sides[0]; // from (150, 100) to (450, 100), one sample per unit
    ASSERT_GT(top->sampleCount(), 2);
    // Positions run from 0 to 1 over the gaps between samples, which number one fewer than the
    // samples. Dividing by n below therefore aims at a chosen sample number.
    const double n = double(top->sampleCount() - 1);
    EXPECT_NEAR(Envelope::getX(top, 0, -1), 150, 1e-6);
    EXPECT_NEAR(Envelope::getX(top, 1, -1), 450, 1e-6);
    // 10.5 samples along rounds up to sample 11, 10.4 down to 10.
    const double step = 300.0 / n;
    EXPECT_NEAR(Envelope::getX(top, 10.5 / n, -1), 150 + 11 * step, 1e-6);
    EXPECT_NEAR(Envelope::getX(top, 10.4 / n, -1), 150 + 10 * step, 1e-6);
    EXPECT_NEAR(Envelope::getY(top, 0.5, -1), 100, 1e-6);
    // Sides run with growing u and v: the bottom from c3 to c2, the left from c0 to c3.
    EXPECT_NEAR(Envelope::getX(e.sides[2], 0, -1), 150, 1e-6);
    EXPECT_NEAR(Envelope::getY(e.sides[3], 1, -1), 300, 1e-6);
    // Without a path, the last argument is the answer. The -1 passed above would show if a real
    // side wrongly fell back to it.
    EXPECT_EQ(Envelope::getX(nullptr, 0.5, 42), 42);
}

TEST(Envelope, MovingTheRightCornersMovesAPointByItsShareOfTheDrag)
{
    Fixture f;
    Envelope e(f.owner);
    // Both right corners go from x = 450 to 510, so the right side moves by 60 and stays upright.
    // A point a quarter of the way across, x = 75, moves by 15 to 90, while x = 0 stays and x =
    // 300 reaches 360. No side changes its height, so y stays at 50.
    moveCorner(e, 1, 510, 100);
    moveCorner(e, 2, 510, 300);
    asRaster(e, 300, 200);
    for (double x : {0.0, 75.0, 150.0, 300.0}) {
        const Point3d p = e.transform({x, 50, 0});
        EXPECT_NEAR(p.x, x + (x / 300) * 60, 1e-9) << x;
        EXPECT_NEAR(p.y, 50, 1e-9) << x;
    }
}

TEST(Envelope, DegenerateSourceOrEmptySidesGiveFinitePoints)
{
    Fixture f;
    Envelope e(f.owner);
    asRaster(e, 300, 200);
    // With a width of 0, the position across the source would be 0 / 0. The test asks only for
    // finite numbers, not for a particular point.
    e.sourceRect = TykMath::Rect2d(10, 10, 0, 200); // one straight vertical line
    Point3d p = e.transform({10, 60, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // Corners dragged onto one another: a side without samples answers its start corner.
    asRaster(e, 300, 200);
    // The loop variable is a reference to the pointer, so the envelope's own entry is cleared.
    // Deleting without clearing would leave transform() reading freed samples.
    for (SmPath*& s : e.sides) {
        delete s;
        s = nullptr;
    }
    // The middle of the source must still land on the middle, with the corners alone to go by.
    p = e.transform({150, 100, 0});
    EXPECT_NEAR(p.x, 150, 1e-9);
    EXPECT_NEAR(p.y, 100, 1e-9);
}

// A kind no reader makes: spline data comes from project files.
struct StrangeSpline : VSplineBase {
    // The end points have no meaning; only the type number matters to the test.
    StrangeSpline() : VSplineBase({1, 1, 0}, {2, 2, 0}) {}
    int type() const override { return 9; }
};

TEST(Envelope, BentOutlineKeepsEachItemsKindAndSkipsUnknownKinds)
{
    Envelope e; // no board: the sides answer the rest rectangle, so p maps to p - S's corner
    e.previewSplines = new SplineData();
    SplineList* list = e.previewSplines->splines;
    list->append(new VLinearSpline({10, 20, 0}, {110, 20, 0}));
    list->append(new VSpacerSpline({5, 5, 0}, {6, 6, 0}));
    list->append(new StrangeSpline());
    list->append(new VQuadraticSpline({110, 20, 0}, {60, 70, 0}, {10, 120, 0}));
    list->append(new VCubicSpline({10, 120, 0}, {20, 110, 0}, {30, 100, 0}, {40, 120, 0}));
    list->append(new VMarkerSpline({10, 20, 0}, {110, 120, 0}));
    // Marks the list built above as current, so that it is the one that gets bent.
    e.previewStale = false;

    // Has to exist before the call, or the warning about type 9 would not be captured.
    LogCapture log;
    SplineData* bent = e.getDeformedSplines();
    ASSERT_TRUE(bent);
    EXPECT_TRUE(log.contains(QStringLiteral("Unhandled spline type: 9")));
    EXPECT_FALSE(e.splinesDirty);
    const QList<VSplineBase*>& items = bent->splines->items;
    // Six items went in and the unknown one is dropped, with the rest keeping their order. The
    // list's size counts 56 for each item, so it must be 280 and leave nothing for the dropped
    // one.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(bent->splines->size(), 5u * 56u);
    const int kinds[] = {1, 0, 2, 3, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(items[i]->type(), kinds[i]) << i;
    // The mapping subtracts the source corner, so each expected coordinate is the original less x0
    // or y0. Control points have to go through it as well as the ends, or curves would keep their
    // old shape between moved ends.
    const double x0 = e.sourceRect.x1, y0 = e.sourceRect.y1;
    EXPECT_NEAR(items[0]->start.x, 10 - x0, 1e-9);
    EXPECT_NEAR(items[0]->end.y, 20 - y0, 1e-9);
    EXPECT_EQ(items[1]->start.x, 0); // separators sit at the origin
    EXPECT_NEAR(static_cast<VQuadraticSpline*>(items[2])->control.x, 60 - x0, 1e-9);
    EXPECT_NEAR(static_cast<VCubicSpline*>(items[3])->control2.y, 100 - y0, 1e-9);
    // Built once until something changes.
    EXPECT_EQ(e.getDeformedSplines(), bent);
}

TEST(Envelope, CornerFarBeyondAnyBoardBuildsNoSides)
{
    Fixture f;
    Envelope e(f.owner);
    // Beyond the range of a 32-bit int, so a length or a sample count taken from it would not fit.
    moveCorner(e, 1, 4.0e9, 100); // as a crafted file may place it
    e.updateTransformData();
    // All four sides are given up, including the bottom and the left, which do not touch the moved
    // corner. transform() then has to manage without samples.
    for (const SmPath* side : e.sides)
        EXPECT_EQ(side, nullptr);
    const Point3d p = e.transform({10, 10, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// Leaves each point where it is, so a test sees only what the raster step itself does to the
// cells.
struct Identity : Envelope::Mapping {
    TykMath::Point3d map(double x, double y) const override { return {x, y, 0}; }
};

TEST(Envelope, UndeformedRasterKeepsEachCellAndFillsZeroCellsWithTheWholeMean)
{
    // 4 x 3, one zero cell (row 0, column 1) between non-zero ones.
    const float h[] = {10.7f, 0, 31.9f, 5, 6, 20.2f, 7, 8, 9, 10, 11, 12};
    // Cells are drawn between neighbouring source points, so the result is one smaller each way: 4
    // x 3 gives 3 x 2. The last column and the last row serve as edges only.
    int w = 0, hh = 0;
    const std::vector<float> out = Envelope::bendRaster(h, 4, 3, Identity(), &w, &hh);
    ASSERT_EQ(w, 3);
    ASSERT_EQ(hh, 2);
    // Cell (j, k) is the source's (j, k); the hole takes trunc((10 + 31 + 20) / 3).
    EXPECT_FLOAT_EQ(out[0], 10.7f);
    // Only the left, right and lower neighbours count, each cut to a whole number first: 61 / 3 is
    // 20.33, stored as 20. The diagonal 6 is not in the sum.
    EXPECT_FLOAT_EQ(out[1], 20.0f);
    EXPECT_FLOAT_EQ(out[2], 31.9f);
    EXPECT_FLOAT_EQ(out[3], 6.0f);
    EXPECT_FLOAT_EQ(out[4], 20.2f);
    EXPECT_FLOAT_EQ(out[5], 7.0f);
}

TEST(Envelope, HoleFillingReadsOnlyUnfilledNeighbours)
{
    // As rows: 0 0 9, then 0 0 0, then 3.9 0 0. Zero neighbours are left out of the mean, so a
    // hole beside a single filled cell takes that cell's whole part.
    const std::vector<float> grid = {0, 0, 9, 0, 0, 0, 3.9f, 0, 0};
    const std::vector<float> out = Envelope::fillHoles(grid, 3, 3);
    EXPECT_FLOAT_EQ(out[1], 9); // from the right only: the filled left cell does not feed it
    EXPECT_FLOAT_EQ(out[0], 0);
    EXPECT_FLOAT_EQ(out[3], 3); // 3.9 taken as 3
    // The centre touches cells 1 and 3, which are filled in the result but zero in the input. It
    // stays zero only because filling reads the input grid and writes to another.
    EXPECT_FLOAT_EQ(out[4], 0);
    // Huge heights are summed without overflow.
    const std::vector<float> big = {3.0e9f, 0, 3.0e9f};
    EXPECT_FLOAT_EQ(Envelope::fillHoles(big, 3, 1)[1], 3.0e9f);
}

// Puts the first row at y = 0 and later rows at -4, so the lower edge of a cell ends up above its
// upper edge.
struct Backwards : Envelope::Mapping {
    TykMath::Point3d map(double x, double y) const override { return {x, y > 0 ? -4.0 : 0.0, 0}; }
};

TEST(Envelope, RowsMappedBackwardsOrTooFewRowsWriteNothing)
{
    // The same eight heights serve as 4 x 2 for the reversed rows and as 8 x 1 for the single row.
    // One row has no row below to close a cell with, so nothing is drawn there either.
    const float h[] = {5, 5, 5, 5, 5, 5, 5, 5};
    int w = 0, hh = 0;
    std::vector<float> out = Envelope::bendRaster(h, 4, 2, Backwards(), &w, &hh);
    // Even with nothing drawn, the reported size has to match the number of cells returned,
    // because callers index by it.
    ASSERT_EQ(size_t(w) * hh, out.size());
    for (float v : out)
        EXPECT_EQ(v, 0);
    out = Envelope::bendRaster(h, 8, 1, Identity(), &w, &hh);
    for (float v : out)
        EXPECT_EQ(v, 0);
}

// A bulge that never folds: x widens down the rows, y sags across the columns.
struct Bulge : Envelope::Mapping {
    // Selects the answer of rowsDescend() and nothing else, so the two runs below share one and
    // the same mapping.
    bool banded = true;
    TykMath::Point3d map(double x, double y) const override
    {
        // The sine depends on x alone, so at a fixed x each row lies 1.3 below the one before.
        // That makes a true answer from rowsDescend() correct. If you change the formula, keep y
        // growing with the row.
        return {x * (1 + y / 900.0) + 3, y * 1.3 + 20 * std::sin(x / 80.0) + 25, 0};
    }
    bool rowsDescend(int, int) const override { return banded; }
};

TEST(Envelope, RowBandsOnThreadsBendAsOneThreadDoes)
{
    const int w = 640, h = 480;
    std::vector<float> heights(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            heights[size_t(y) * w + x] = float(1 + (x * 7 + y * 13) % 251);
    Bulge threaded, single;
    single.banded = false;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const std::vector<float> a = Envelope::bendRaster(heights.data(), w, h, threaded, &w1, &h1);
    const std::vector<float> b = Envelope::bendRaster(heights.data(), w, h, single, &w2, &h2);
    ASSERT_EQ(w1, w2);
    ASSERT_EQ(h1, h2);
    ASSERT_GT(size_t(w1) * h1, size_t(w) * h);
    // Compared exactly, not within a tolerance: a cell on the border between two bands must get
    // the same value as in the single run.
    EXPECT_TRUE(a == b);
}

TEST(Envelope, PatternIsBuiltOnceUntilSomethingChanges)
{
    // Small on purpose: a 40 x 30 relief gives a 39 x 29 pattern, one less each way as in the
    // raster tests.
    Fixture f(40, 30);
    Envelope e(f.owner);
    const Pattern first = e.pattern();
    ASSERT_TRUE(first.body);
    EXPECT_FALSE(e.patternDirty);
    EXPECT_EQ(first.width(), 39);
    EXPECT_EQ(first.height(), 29);
    const Pattern second = e.pattern();
    EXPECT_EQ(first.body, second.body);
    // Besides forcing a rebuild, this marks the envelope as modified, which building the pattern
    // does not do by itself.
    e.setDirty();
    EXPECT_TRUE(e.modified);
    EXPECT_NE(e.pattern().body, first.body);
}

// A render bends the envelope's relief on its thread while the window draws
// the bent outline on its own, each through the carving's operations: after
// each change both rebuild what they read, and neither frees what the other
// holds.
TEST(Envelope, ARenderAndTheWindowReadTheBentShapeAtOnce)
{
    Fixture f(60, 40);
    Envelope e(f.owner);
    ASSERT_TRUE(e.isValid());
    // Bends the shape before the second thread starts. From then on, this test changes the
    // envelope only through the operations.
    moveCorner(e, 2, e.c[2]->ConsPoint::x + 20, e.c[2]->ConsPoint::y + 15);
    CarvingShapeOps* ops = CarvingShapeOps::instance();
    ASSERT_NE(ops, nullptr);
    // Both are touched by two threads: this one sets stop and reads bent, the render thread does
    // the reverse.
    std::atomic<bool> stop{false};
    std::atomic<int> bent{0};
    std::thread render([&] {
        while (!stop)
            if (ops->envelopePattern(&e).body)
                ++bent;
    });
    int drawn = 0;
    // The loop wants 2000 outlines and 200 bent patterns. The 20 second limit ends it if one
    // thread starves the other, and the check of bent after the join then fails.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((drawn < 2000 || bent < 200) && std::chrono::steady_clock::now() < until) {
        // Marks the shape dirty on each turn, so that both threads keep rebuilding and don't just
        // hand out finished results.
        ops->setEnvelopeDirty(&e);
        SplineData* outline = ops->deformedSplines(&e);
        ASSERT_NE(outline, nullptr);
        EXPECT_FALSE(outline->splines->items.isEmpty());
        // The outline is held by the caller until it is released here, even if the envelope has
        // meanwhile built a newer one.
        SplineData::release(outline);
        ++drawn;
    }
    stop = true;
    render.join();
    EXPECT_GE(bent, 200);
    EXPECT_TRUE(ops->envelopePattern(&e).body);
}

// Counts plain outline points only, by adding each comparison as 0 or 1. The cast is needed
// because vertices() is not a const method.
int outlinePoints(const Carving* c)
{
    int n = 0;
    for (const Vertex* v : const_cast<Carving*>(c)->vertices())
        n += v->vertexType == Vertex::OutlinePoint;
    return n;
}

TEST(Envelope, ResetIsOneUndoStepBackToThePlainRectangle)
{
    Fixture f;
    // Declared before the envelope and so destroyed after it, since the envelope's board is given
    // a pointer to it.
    Undo history(50); // outlives the envelope's board
    Envelope e(f.owner);
    e.board->setUndo(&history);
    history.checkPoint(QStringLiteral("Edit"));
    // Adds a fifth point and moves a corner, both different from the plain rectangle, so that
    // reset() has something to remove and something to put back.
    e.envelopeCarving->addVertex(300, 60, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, e.c[1]);
    ConsPoint::moveToXY(e.c[2], 520, 340, SolveThorough, &history);
    e.envelopeCarving->updateVertices(true);
    ASSERT_EQ(outlinePoints(e.envelopeCarving), 5);
    // Cleared by hand so that the flag found after reset() was raised by reset().
    e.patternDirty = false;

    e.reset();
    EXPECT_EQ(outlinePoints(e.envelopeCarving), 4);
    EXPECT_TRUE(e.patternDirty);
    const int BW = e.board->faceWidthUnits(0), BH = e.board->faceHeightUnits(0);
    EXPECT_NEAR(BW, 600, 4);
    EXPECT_NEAR(BH, 400, 4);
    // Whole-number division, as both operands are ints: for a board of 600 x 400 the corner lies
    // at (450, 300).
    EXPECT_DOUBLE_EQ(double(e.c[2]->ConsPoint::x), double(3 * BW / 4));
    EXPECT_DOUBLE_EQ(double(e.c[2]->ConsPoint::y), double(3 * BH / 4));

    // Closes the step. The single undo below must take back the reset but leave the edits made
    // before it, so reset() has to be a step apart from them.
    history.checkPoint(QString());
    ASSERT_TRUE(history.undo(nullptr, false));
    // Undo puts the points back; the carving's vertices are brought up to date before they are
    // counted.
    e.envelopeCarving->updateVertices(false);
    EXPECT_EQ(outlinePoints(e.envelopeCarving), 5);
    EXPECT_NEAR(double(e.c[2]->ConsPoint::x), 520, 1e-6);
    EXPECT_NEAR(double(e.c[2]->ConsPoint::y), 340, 1e-6);
}

// Lets bendRaster() be called directly with an envelope's own mapping. It holds a plain pointer,
// so the envelope must outlive it.
struct Through : Envelope::Mapping {
    const Envelope* e;
    explicit Through(const Envelope* env) : e(env) {}
    TykMath::Point3d map(double x, double y) const override { return e->transform({x, y, 0}); }
};

TEST(Envelope, BentReliefFollowsTheMappingOfItsCellCorners)
{
    Fixture f(60, 40);
    Envelope e(f.owner);
    // On the 120 x 80 board, c1 goes from (90, 20) to (100, 20) and c2 from (90, 60) to (80, 60),
    // so the right side slants.
    moveCorner(e, 1, 100, 20); // c1 up and out, c2 in
    moveCorner(e, 2, 80, 60);
    // Must come before Through is used: transform() depends on the sides and rectangles, and
    // nothing else in this test prepares them.
    const Pattern bent = e.pattern();
    ASSERT_TRUE(bent.body);
    std::vector<float> heights(60 * 40, 100);
    int w = 0, h = 0;
    const std::vector<float> want = Envelope::bendRaster(heights.data(), 60, 40, Through(&e), &w, &h);
    ASSERT_EQ(bent.width(), w);
    ASSERT_EQ(bent.height(), h);
    // An unbent relief of 60 would give 59, so a greater width shows that the moved corner took
    // effect.
    EXPECT_GT(w, 59);
    // Compares which cells are covered, not their heights, and stops at the first difference.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(bent.body->cell(x, y) != 0, want[size_t(y) * w + x] != 0) << x << "," << y;
}

// Keeps the board together with the node read into it, so the board is still there while a test
// looks at the node.
struct Loaded {
    std::unique_ptr<Board> board = makeBoard(128, 1000, 800);
    CarvingNode* node = nullptr;
    QString error;
};

// The error text is copied while the local Fio still exists. A failed load is handed on as a null
// node, for the caller to check.
std::unique_ptr<Loaded> loaded(QByteArray bytes)
{
    auto r = std::make_unique<Loaded>();
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    r->node = CarvingNode::load(&fio, r->board.get(), 0, false);
    r->error = fio.errorText;
    return r;
}

TEST(Envelope, RecordInsideTheCarvingReadsBackWithItsCorners)
{
    Fixture f;
    auto* e = new Envelope(f.owner);
    moveCorner(*e, 2, 480, 330);
    // From here the envelope belongs to the carving, so the test does not delete it.
    f.owner->setEnvelope(e);
    const QByteArray bytes = saved(f.owner);
    // The four corners follow the board record as vertex heads with their tags.
    const QByteArray head = QByteArray::fromHex("38E90009");
    // A lower bound, as the record may hold further vertices with the same head.
    EXPECT_GE(bytes.count(head), 4);

    auto r = loaded(bytes);
    ASSERT_TRUE(r->node) << qPrintable(r->error);
    auto* c = static_cast<Carving*>(r->node);
    ASSERT_TRUE(c->envelope);
    const Envelope* back = c->envelope;
    ASSERT_TRUE(back->isValid());
    // A loaded envelope starts like a new one, unmodified and with both results still to be built.
    EXPECT_TRUE(back->patternDirty && back->splinesDirty);
    EXPECT_FALSE(back->modified);
    EXPECT_TRUE(back->board->envelopeBoard);
    // Must be the carving just read and not the one saved, which would tie the two together.
    EXPECT_EQ(back->owner, c);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(double(back->c[i]->ConsPoint::x), double(e->c[i]->ConsPoint::x)) << i;
        EXPECT_DOUBLE_EQ(double(back->c[i]->ConsPoint::y), double(e->c[i]->ConsPoint::y)) << i;
    }
    EXPECT_EQ(back->envelopeCarving->vertices().size(), e->envelopeCarving->vertices().size());
}

TEST(Envelope, PreviewCarvingAheadOfTheEnvelopeCarvingIsSkippedByName)
{
    Fixture f;
    auto* e = new Envelope(f.owner);
    // A pattern carving made after it sits at the top of the face tree.
    auto* preview = new Carving(e->board, 0, relief(20, 20), 5, 5, 20, 20, 0);
    preview->setName(QStringLiteral("Preview"));
    // Confirms the setup: a loader that simply took the first carving on the face would pick
    // Preview.
    ASSERT_EQ(e->board->rootList(0).first(), static_cast<CarvingNode*>(preview));
    f.owner->setEnvelope(e);
    auto r = loaded(saved(f.owner));
    ASSERT_TRUE(r->node) << qPrintable(r->error);
    auto* c = static_cast<Carving*>(r->node);
    ASSERT_TRUE(c->envelope);
    EXPECT_EQ(c->envelope->envelopeCarving->name, QStringLiteral("Envelope"));
}

TEST(Envelope, RecordWithoutEnvelopeCarvingLoadsTheCarvingWithoutOne)
{
    Fixture f;
    auto* e = new Envelope(f.owner);
    f.owner->setEnvelope(e);
    f.owner->setName(QStringLiteral("Owner"));
    // Together with the name and the id, this shows whether the reader has passed the whole
    // envelope. If it gave up halfway, these fields would be read from the wrong place.
    f.owner->dither = 3; // written after the envelope
    // The envelope carving is looked up by name, so after this no carving in the record matches.
    // That drops the envelope but is not an error for the carving around it.
    e->envelopeCarving->setName(QStringLiteral("Renamed"));
    auto r = loaded(saved(f.owner));
    ASSERT_TRUE(r->node) << qPrintable(r->error);
    auto* c = static_cast<Carving*>(r->node);
    EXPECT_EQ(c->envelope, nullptr);
    EXPECT_TRUE(r->error.isEmpty()) << qPrintable(r->error);
    // The fields after the envelope read right.
    EXPECT_EQ(c->carvingId.toString(), f.owner->carvingId.toString());
    EXPECT_EQ(c->dither, 3);
    EXPECT_EQ(c->name, QStringLiteral("Owner"));
}

TEST(Envelope, RecordCutShortFailsTheCarvingCleanly)
{
    Fixture f;
    f.owner->setEnvelope(new Envelope(f.owner));
    const QByteArray bytes = saved(f.owner);
    const qsizetype lastHead = bytes.lastIndexOf(QByteArray::fromHex("38E90009"));
    ASSERT_GT(lastHead, 0);
    // One cut falls just after the four-byte head of the last vertex, one 40 bytes before it and
    // one in the middle of the record. Each has to give no carving at all, not one with half an
    // envelope.
    for (qsizetype cut : {lastHead + 5, lastHead - 40, qsizetype(bytes.size() / 2)}) {
        auto r = loaded(bytes.left(cut));
        EXPECT_EQ(r->node, nullptr) << cut;
        EXPECT_FALSE(r->error.isEmpty()) << cut;
    }
}

TEST(Envelope, ReplacedEnvelopesAreFreedWhenTheHistoryDropsThem)
{
    // Set, replace, clear; undo all and redo; then clear the history. Run
    // under the address sanitizer, a double free or a leak shows here.
    Fixture f;
    // Stored in the fixture, where it outlives the board that is given a pointer to it on the next
    // line.
    f.history = std::make_unique<Undo>(50);
    f.board->setUndo(f.history.get());
    Undo* undo = f.history.get();
    auto* first = new Envelope(f.owner);
    undo->checkPoint(QStringLiteral("One"));
    f.owner->setEnvelope(first);
    // Copied from first while first is still in use, so the two must share nothing that either of
    // them frees.
    auto* second = new Envelope(*first);
    undo->checkPoint(QStringLiteral("Two"));
    f.owner->setEnvelope(second);
    undo->checkPoint(QStringLiteral("Three"));
    f.owner->setEnvelope(nullptr);
    undo->checkPoint(QStringLiteral("Four"));
    // The states so far are first, second, none. Two undos lead back to first, and a redo returns
    // to second.
    EXPECT_EQ(f.owner->envelope, nullptr);
    ASSERT_TRUE(undo->undo(nullptr, false));
    EXPECT_EQ(f.owner->envelope, second);
    ASSERT_TRUE(undo->undo(nullptr, false));
    EXPECT_EQ(f.owner->envelope, first);
    ASSERT_TRUE(undo->redo(nullptr));
    EXPECT_EQ(f.owner->envelope, second);
    EXPECT_TRUE(second->isValid());
    // Drops first, which only the history still held. The current envelope, second, belongs to the
    // carving and must survive.
    undo->clear();
    EXPECT_EQ(f.owner->envelope, second);
    // A change dropping the redo step frees the envelope only it held.
    auto* third = new Envelope(*second);
    undo->checkPoint(QStringLiteral("Five"));
    f.owner->setEnvelope(third);
    undo->checkPoint(QStringLiteral("Six"));
    ASSERT_TRUE(undo->undo(nullptr, false));
    EXPECT_EQ(f.owner->envelope, second);
    // A new change after an undo discards the redo step, and third with it. The undo step made
    // here then holds second, which the final clear() frees.
    f.owner->setEnvelope(nullptr);
    undo->clear();
}

} // namespace
