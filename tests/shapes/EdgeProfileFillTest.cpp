// The edge-profile fill: the band inside or outside the line with its cleared
// strip, ledge and step, mitred corners, the grid step and origin, the outline
// thinning, the depth the cut takes and keeps, and the drop curves it shapes
// the band with.
#include "ShapeFixture.h"

#include "carving/Cut.h"
#include "generators/PictureCarving.h"
#include "patterns/Pattern.h"
#include "shapes/EdgeProfileSurface.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace edgefill {

using namespace shapetest;
using P = PictureCarving;

// A cell holds the height left above the full depth, (1 - drop) * Full. 0 is kept for cells the
// profile does not touch, so a cell cut to the full depth holds a small value above 0 instead.
constexpr float Full = 1048576.0f;

// A fill's result with two origins in board units: regionX and regionY are the region's own
// corner, x and y the pattern's after the fill has moved them out by its margin. The pattern is a
// plain pointer that is not deleted here.
struct Filled {
    Pattern* pattern = nullptr;
    int regionX = 0;
    int regionY = 0;
    int x = 0;
    int y = 0;
    // Takes board coordinates: with x = 90, column 100 is cell 10. Outside the pattern, or without
    // a body, it gives 0 just like an untouched cell, so a test that expects 0 should first assert
    // that there is a body.
    float at(int bx, int by) const
    {
        if (!pattern || !pattern->body)
            return 0;
        const int i = bx - x, j = by - y;
        if (i < 0 || j < 0 || i >= pattern->width() || j >= pattern->height())
            return 0;
        return pattern->body->cell(i, j);
    }
};

Filled fillOn(EdgeProfileSurface& s, Carving* region)
{
    s.setRegion(region->surfaceCarving(), true);
    Filled f;
    int w = 0, h = 0;
    // The order matters: the region's origin and size come first, and the origin is copied before
    // fill() overwrites f.x and f.y with the pattern's.
    region->dimensionsRounded(&f.x, &f.y, &w, &h);
    f.regionX = f.x;
    f.regionY = f.y;
    const float upi = region->board() ? region->board()->unitsPerInch() : 128.0f;
    f.pattern = s.fill(upi, w, h, &f.x, &f.y);
    return f;
}

// The first column at or after x0 on row y whose value is not 0.
int firstWorked(const Filled& f, int x0, int y)
{
    // 400 columns are enough for the fixture's square: from 60 the scan reaches 459, past the
    // right side at 356. A row with nothing worked gives -1.
    for (int x = x0; x < x0 + 400; ++x)
        if (f.at(x, y) != 0)
            return x;
    return -1;
}

class EdgeProfileFill : public ::testing::Test {
protected:
    // A 2-inch square at 128 units per inch, its line at x and y = 100 and 356.
    std::unique_ptr<Board> board = makeBoard(128, 1024, 1024);
    // Declared after the board because its initialiser uses it, and members are initialised in the
    // order of declaration.
    Carving* square = rectangle(board.get(), 100, 100, 256, 256);
};

TEST_F(EdgeProfileFill, DefaultCoveIsABand48UnitsWideInside)
{
    EdgeProfileSurface s;
    const Filled f = fillOn(s, square);
    ASSERT_TRUE(f.pattern && f.pattern->body);
    // The default depth of 0.25 inch times 128 units; the default width of 0.375 inch gives the 48
    // units.
    EXPECT_EQ(s._patternDepth, 32);
    EXPECT_FLOAT_EQ(s.getPatternRise(), 0.25f);
    // The middle of the square (100 + 128), far from the corners, so only the left side shapes the
    // cells near it.
    const int row = 228;
    const int line = firstWorked(f, 60, row);
    ASSERT_GE(line, 99);
    ASSERT_LE(line, 101);
    for (int x = 60; x < line; ++x)
        EXPECT_EQ(f.at(x, row), 0) << "nothing outside the line at " << x;
    // From near the full depth at the line to the untouched surface 48 units in.
    EXPECT_LT(f.at(line, row), Full * 0.001f);
    // The cell's centre is 47.5 of 48 units in, so t is about 0.01 and the cove's drop is still
    // about 0.14, which leaves some 0.86 of Full.
    EXPECT_GT(f.at(line + 47, row), Full * 0.8f) << "a cove is steep at the inner edge";
    for (int x = line; x < line + 47; ++x)
        EXPECT_LT(f.at(x, row), f.at(x + 1, row)) << "rising inward at " << x;
    for (int x = line + 48; x < 228; ++x)
        EXPECT_EQ(f.at(x, row), 0) << "untouched farther in at " << x;
    // The quarter ellipse: halfway across the band (t = 0.5) the cut is at
    // sqrt(0.75) of the depth.
    const float mid = f.at(line + 24, row);
    // The half is the cell's centre: 24.5 / 128 = 0.191 inch from the line. t runs from 1 at the
    // line to 0 at the inner edge, here 0.49, and the last argument is the depth over the width.
    const double s24 = (24 + 0.5) / 128.0;
    const double expected = (1 - P::profileDrop(P::Cove, 1 - s24 / 0.375, 0.25 / 0.375)) * Full;
    EXPECT_NEAR(mid, expected, 1.0);
    // The same on every side.
    EXPECT_FLOAT_EQ(f.at(228, line + 10), f.at(line + 10, row));
    // Walks left from beyond the square to the last worked column, the mirror image of line, so
    // equal offsets from both must match.
    int right = 400;
    while (right > 228 && f.at(right, row) == 0)
        --right;
    EXPECT_FLOAT_EQ(f.at(right - 10, row), f.at(line + 10, row));
}

TEST_F(EdgeProfileFill, ClearingCutsA16UnitStripOutside)
{
    EdgeProfileSurface s;
    // In inches: 0.125 * 128 = 16 units.
    s.clear = 0.125;
    const Filled f = fillOn(s, square);
    const int row = 228;
    const int first = firstWorked(f, 60, row);
    ASSERT_GT(first, 0);
    int strip = 0;
    // The strip is at the full depth but must differ from untouched cells, so it holds exactly 1.
    // The count ends at the band, whose first cell is already higher, at about 57.
    for (int x = first; f.at(x, row) == 1.0f; ++x)
        ++strip;
    EXPECT_EQ(strip, 16);
    const int line = first + 16;
    EXPECT_LT(f.at(line, row), Full * 0.001f) << "the band starts at the line";
}

TEST_F(EdgeProfileFill, OutsideMirrorsTheBandAcrossTheLine)
{
    EdgeProfileSurface in;
    const Filled a = fillOn(in, square);
    EdgeProfileSurface out;
    out.side = 1;
    const Filled b = fillOn(out, square);
    ASSERT_TRUE(b.pattern && b.pattern->body);
    const int row = 228;
    const int line = firstWorked(a, 60, row);
    // The line lies between columns line - 1 and line, so the pairs step away from it on both
    // sides. The last outer cell is line - 48, which is why line - 49 must be 0.
    for (int i = 0; i < 48; ++i)
        EXPECT_FLOAT_EQ(b.at(line - 1 - i, row), a.at(line + i, row)) << i;
    EXPECT_EQ(b.at(line - 49, row), 0);
    for (int x = line; x < 228; ++x)
        EXPECT_EQ(b.at(x, row), 0) << "nothing inside at " << x;
    // The margin covers the band outside the region's box.
    EXPECT_LE(b.x, 100 - 48);
}

TEST_F(EdgeProfileFill, InsetLeavesALedgeOrAStep)
{
    const int row = 228;
    // An inset of 0.1 in a depth of 0.25 leaves 0.6 of the height, about 629146.
    const float ledge = (1 - 0.1f / 0.25f) * Full;
    EdgeProfileSurface bevel;
    bevel.profile = P::Bevel;
    bevel.inset = 0.1;
    const Filled a = fillOn(bevel, square);
    const int line = firstWorked(a, 60, row);
    int flat = 0;
    for (int x = line; x < 228; ++x)
        flat += std::fabs(a.at(x, row) - ledge) < 1;
    // 0.1 inch is 12.8 units, and the centres of 13 cells (0.5 to 12.5) lie within it.
    EXPECT_EQ(flat, 13) << "a ledge 0.1 inch wide at depth 0.1";
    // 0.475 inch is 60.8 units: the cell centred at 60.5 is still cut, the one at 61.5 is not.
    EXPECT_EQ(a.at(line + 61, row), 0) << "E = width + setback = 0.475 in";
    EXPECT_NE(a.at(line + 60, row), 0);

    EdgeProfileSurface bead;
    bead.profile = P::Bead;
    bead.inset = 0.1;
    const Filled b = fillOn(bead, square);
    int steps = 0;
    for (int x = line; x < 228; ++x)
        steps += std::fabs(b.at(x, row) - ledge) < 1;
    // A bead ends in a sheer step, so the inset adds no width: the band still stops after 48
    // units, its last cell just below the ledge height. One cell may therefore fall within the
    // tolerance.
    EXPECT_LE(steps, 1) << "no ledge on a bead";
    EXPECT_GT(b.at(line + 47, row), ledge * 0.99f);
    EXPECT_LE(b.at(line + 47, row), ledge + 1) << "the step down to 0.1 at the band's start";
    EXPECT_EQ(b.at(line + 48, row), 0);
}

TEST_F(EdgeProfileFill, OutsideAConvexCornerTheBandIsMitred)
{
    EdgeProfileSurface s;
    s.side = 1;
    const Filled f = fillOn(s, square);
    const int line = firstWorked(f, 0, 228); // the outer end of the band
    ASSERT_GT(line, 0);
    for (int a : {5, 20, 40}) {
        // (a, a) out from the corner at (100, 100) carves as a straight out.
        const float diagonal = f.at(99 - a, 99 - a);
        // With a mitre the distance at a corner is the larger of the two offsets, so (a, a) counts
        // as a. A rounded corner would measure 40 diagonally as about 57, past the 48-unit band,
        // and give 0.
        const float straight = f.at(99 - a, 228);
        EXPECT_NEAR(diagonal, straight, Full * 0.002f) << a;
    }
}

TEST_F(EdgeProfileFill, GridStepAndOriginFollowTheSubsampleFactor)
{
    // g is the expected grid step, the largest power of two not above the factor: 3 gives 2 and 6
    // gives 4.
    struct Case {
        int ssf;
        int g;
    } cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 4}, {6, 4}, {8, 8}};
    // Off whole units and off the multiples of the larger steps, so the origin has to be snapped
    // to the grid to pass.
    Carving* odd = rectangle(board.get(), 101.3, 97.6, 300, 200);
    for (const Case& c : cases) {
        ASSERT_TRUE(board->setResolutionSubsampleFactor(c.ssf, false));
        EdgeProfileSurface s;
        const Filled f = fillOn(s, odd);
        ASSERT_TRUE(f.pattern && f.pattern->body) << c.ssf;
        // The body stores the step as its power of two: a shift of 2 means a step of 4.
        EXPECT_EQ(1 << f.pattern->body->reduceShift, c.g) << c.ssf;
        // clear 0: the margin is two steps.
        const int m = 2 * c.g;
        for (const auto& [origin, region, offset] :
             {std::tuple{f.x, f.regionX, s.regionOffsetX}, std::tuple{f.y, f.regionY, s.regionOffsetY}}) {
            // The remainder takes the sign of the origin, which the margin can push below 0;
            // adding g first brings it into 0 to g - 1. For -3 and a step of 4 this gives 1.
            EXPECT_EQ(((origin % c.g) + c.g) % c.g, 0) << c.ssf;
            EXPECT_EQ(offset, region - origin);
            // Before the region, by at most m + g - 1 and one more for the
            // region mask's own margin.
            EXPECT_GE(region - origin, m - 1) << c.ssf;
            // For a step of 4 the margin m is 8, so the gap must lie between 7 and 13.
            EXPECT_LE(region - origin, m + c.g - 1 + 2) << c.ssf;
        }
    }
    ASSERT_TRUE(board->setResolutionSubsampleFactor(1, false));

    // Without a board the step is 1.
    std::unique_ptr<Carving> loose(rectangle(nullptr, 0, 0, 64, 64));
    EdgeProfileSurface s;
    const Filled f = fillOn(s, loose.get());
    ASSERT_TRUE(f.pattern && f.pattern->body);
    EXPECT_EQ(f.pattern->body->reduceShift, 0);
}

TEST_F(EdgeProfileFill, AMirrorCopyTakesItsSourcesPatternAndOffsets)
{
    ASSERT_TRUE(square->setRegion(true));
    auto* own = new EdgeProfileSurface();
    own->clear = 0.125;
    ASSERT_TRUE(square->setSurface(TykPtr<Surface>(own)));
    // Read back from the carving, as that is the surface the mirror copy will find through its
    // source.
    auto* source = dynamic_cast<EdgeProfileSurface*>(square->surface.get());
    ASSERT_TRUE(source);
    const Filled a = fillOn(*source, square);
    ASSERT_TRUE(a.pattern && a.pattern->body);

    auto* copy = new Carving(square, Carving::MirrorX, D<double>(), nullptr, -1);
    ASSERT_TRUE(copy->isMirror());
    EdgeProfileSurface mirror;
    // A value the source does not have, so the later equality shows that patternFill() copied the
    // depth.
    mirror._patternDepth = 1;
    mirror.setRegion(copy->surfaceCarving(), true);
    int x = 0, y = 0, w = 0, h = 0;
    copy->dimensionsRounded(&x, &y, &w, &h);
    const int x0 = x, y0 = y;
    Pattern* got = mirror.patternFill(128.0f, w, h, &x, &y);
    ASSERT_TRUE(got && got->body);
    EXPECT_EQ(got->width(), a.pattern->width());
    EXPECT_EQ(mirror._patternDepth, source->_patternDepth);
    // The source's offsets are taken from the copy's own origin, so the shared pattern lands at
    // the same place relative to the copy's region.
    EXPECT_EQ(x, x0 - source->regionOffsetX);
    EXPECT_EQ(y, y0 - source->regionOffsetY);
}

TEST_F(EdgeProfileFill, NothingToFillLeavesTheLastValues)
{
    EdgeProfileSurface s;
    // This 7 and the 5 and 6 below are marks: a fill that fails has to leave the depth and both
    // origins as they were.
    s._patternDepth = 7;
    int x = 5, y = 6;
    EXPECT_FALSE(s.fill(128, 10, 10, &x, &y)->body) << "no carving";
    s.setRegion(square->surfaceCarving(), true);
    // Every ordered comparison with NaN is false, so a check for values at or below 0 alone would
    // let it through.
    for (double bad : {0.0, -1.0, std::nan("")}) {
        s.depth = bad;
        EXPECT_FALSE(s.fill(128, 10, 10, &x, &y)->body) << bad;
        // Put back to a usable value, so that the next failure can only come from the width.
        s.depth = 0.25;
        s.width = bad;
        EXPECT_FALSE(s.fill(128, 10, 10, &x, &y)->body) << bad;
        s.width = 0.375;
    }
    EXPECT_EQ(s._patternDepth, 7);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    // An open line has no region.
    Carving* open = polygon(board.get(), {{10, 10}, {200, 40}}, false);
    s.setRegion(open->surfaceCarving(), true);
    EXPECT_FALSE(s.fill(128, 10, 10, &x, &y)->body);
}

TEST_F(EdgeProfileFill, ARegionPastTheBudgetGivesNoProfileAndALogLine)
{
    // A clear of a mile: the grid's cell count is far past 32 bits.
    EdgeProfileSurface s;
    // In units this is 8110080 on each side of the square, some 2.6e14 cells, so the count needs
    // more than 32 bits before it is compared with the budget.
    s.clear = 63360;
    LogCapture log;
    const Filled f = fillOn(s, square);
    ASSERT_TRUE(f.pattern);
    // A refusal is a pattern without a body, not a null pointer.
    EXPECT_FALSE(f.pattern->body);
    EXPECT_TRUE(log.contains(QStringLiteral("no profile is built")));
    // 150 inches: some 1.5e9 cells, past the budget.
    s.clear = 150;
    // 2 * 19200 + 256 = 38656 units a side. That count still fits 32 bits, so here it is the
    // budget itself that refuses.
    EXPECT_FALSE(fillOn(s, square).pattern->body);
}

TEST_F(EdgeProfileFill, ManyOutlinePointsKeepEveryCorner)
{
    // A disc of 2000 points with ten spikes: each spike's tip is a corner.
    std::vector<QPointF> points;
    for (int i = 0; i < 2000; ++i) {
        const double a = 2 * std::numbers::pi * i / 2000;
        const double r = i % 200 == 0 ? 440 : 400;
        points.emplace_back(512 + r * std::cos(a), 512 + r * std::sin(a));
    }
    auto* gear = new Carving(board.get(), 0, Carving::VectorOutline);
    for (QPointF p : points)
        gear->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    gear->setAutoClose(true);
    // Counts each tip once, and only if a kept point lies within 0.001 of it: thinning may drop
    // points but must not move a corner.
    auto hasTips = [&](const QList<QPointF>& poly) {
        int found = 0;
        for (int i = 0; i < 2000; i += 200)
            for (const QPointF& q : poly)
                if (std::hypot(q.x() - points[size_t(i)].x(), q.y() - points[size_t(i)].y()) < 1e-3) {
                    ++found;
                    break;
                }
        return found;
    };
    // Cleared first so that a value inherited from the environment cannot choose the other
    // thinning. The variable has to be read on each call, as both ways run in one process.
    qunsetenv("HB_OLD_EDGETHIN");
    const QList<QPointF> kept = EdgeProfileSurface::outlinePolygon(gear);
    EXPECT_LE(kept.size(), 740);
    EXPECT_GE(kept.size(), 700);
    EXPECT_EQ(hasTips(kept), 10);

    qputenv("HB_OLD_EDGETHIN", "1");
    const QList<QPointF> even = EdgeProfileSurface::outlinePolygon(gear);
    // The environment belongs to the whole process, so the variable goes before anything else asks
    // for an outline.
    qunsetenv("HB_OLD_EDGETHIN");
    EXPECT_EQ(even.size(), 720);

    // A square keeps its four corners only.
    EXPECT_EQ(EdgeProfileSurface::outlinePolygon(square).size(), 4);
}

TEST_F(EdgeProfileFill, AMetricBoardKeepsItsDepthOverRenders)
{
    // 50 units per centimetre: 127 per inch.
    auto metric = makeBoard(50, 600, 600, Board::Metric);
    Carving* c = rectangle(metric.get(), 100, 100, 300, 300);
    ASSERT_TRUE(c->setRegion(true));
    auto* made = new EdgeProfileSurface();
    made->setRegion(c->surfaceCarving(), false);
    ASSERT_TRUE(c->setSurface(TykPtr<Surface>(made)));
    auto* s = dynamic_cast<EdgeProfileSurface*>(c->surface.get());
    ASSERT_TRUE(s);
    ASSERT_TRUE(c->defaultCut->setDepth(Dim(32)));
    EXPECT_NEAR(s->depth, 32 / 127.0, 1e-6) << "the height is the depth over the units per inch";
    // Each round turns the height into a depth and back, so a wrong scale would show as drift:
    // with 128 for 127, 32 would come back as 31.75 after one round.
    for (int render = 0; render < 3; ++render) {
        s->regionChanged = true;
        c->genSurfacePattern();
        EXPECT_EQ(s->_patternDepth, 32) << render;
        EXPECT_NEAR(double(c->defaultCut->depth), 32, 0.01) << render;
        EXPECT_NEAR(s->depth, 32 / 127.0, 1e-6) << render;
        // What an edit of the same depth does after the render.
        c->defaultCut->syncPuffHeight();
    }
}

TEST_F(EdgeProfileFill, ACutDepthReachesTheSurfaceHeight)
{
    ASSERT_TRUE(square->setRegion(true));
    auto* made = new EdgeProfileSurface();
    ASSERT_TRUE(square->setSurface(TykPtr<Surface>(made)));
    auto* s = dynamic_cast<EdgeProfileSurface*>(square->surface.get());
    ASSERT_TRUE(s);
    // Cleared so that the flag seen after setDepth() can only come from it. The depth of 64 units
    // over 128 per inch gives the height of 0.5.
    s->regionChanged = false;
    ASSERT_TRUE(square->defaultCut->setDepth(Dim(64)));
    EXPECT_NEAR(s->depth, 0.5, 1e-6);
    EXPECT_TRUE(s->regionChanged) << "a changed height refills";
    s->regionChanged = false;
    square->defaultCut->syncPuffHeight();
    EXPECT_FALSE(s->regionChanged) << "the same height changes nothing";
    square->genSurfacePattern();
    EXPECT_EQ(s->_patternDepth, 64);

    // Other surfaces keep no height.
    Carving* plain = rectangle(board.get(), 500, 500, 100, 100);
    ASSERT_TRUE(plain->setRegion(true));
    ASSERT_TRUE(plain->defaultCut->setDepth(Dim(40)));
    EXPECT_EQ(plain->surface->type, Surface::TypeNone);
}

TEST(EdgeProfileDrop, CrossSectionsAsATable)
{
    // The quarter ellipse's drop at t = 0.5. The ogees are two such curves at half height, so t =
    // 0.25 is the middle of the first one and gives half of r or half of 1 - r.
    const double r = std::sqrt(0.75);
    struct Row {
        P::Profile p;
        double t, aspect, drop;
        const char* label;
    } rows[] = {
        {P::Cove, 0.5, 0, r, "cove"},
        {P::Bead, 0.5, 0, 1 - r, "bead"},
        {P::Ogee, 0.25, 0, 0.5 * r, "ogee"},
        {P::RomanOgee, 0.25, 0, 0.5 * (1 - r), "roman ogee"},
        {P::InsetBead, 0.06, 0, 0.5, "inset bead groove"},
        {P::InsetBead, 0.56, 0, 0.1, "inset bead top"},
        {P::CoveAndBead, 0.4, 0, 0.35, "cove & bead flat"},
        {P::CoveAndBead, 0.5, 0.5, 0.45, "cove & bead with aspect"},
        {P::Bevel, -0.3, 0, 0, "clamped below"},
        {P::Cove, 1.7, 0, 1, "clamped above"},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(P::profileDrop(row.p, row.t, row.aspect), row.drop, 1e-9) << row.label;
    // A number that stands for no profile gives an empty name.
    EXPECT_TRUE(P::profileName(P::Profile(8)).isEmpty());
    // The order counts in this comparison. InsetBead is not in the list, though profileDrop()
    // still shapes it, as the table shows.
    const QList<P::Profile> offered = {P::Bevel,     P::Cove,        P::Bead,       P::Ogee,
                                       P::RomanOgee, P::CoveAndBead, P::BeadAndCove};
    EXPECT_EQ(P::allProfiles(), offered);
}

} // namespace edgefill
