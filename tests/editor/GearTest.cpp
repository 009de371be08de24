// Gears: the profile's radii, flanks and teeth, its properties over the
// whole range of settings, and gears placed and finished on a board.
#include "EditorFixture.h"

#include "editor/GearProfile.h"

#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "core/Undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

GearParams params(int teeth, double pressure, int type = 0, double module = 16)
{
    GearParams g;
    g.type = type;
    g.teeth = teeth;
    g.pressureAngle = pressure;
    g.module = module;
    return g;
}

double radius(const GearPoint& p)
{
    return std::hypot(p.x, p.y);
}

TEST(GearProfile, DefaultSettingsAt128UnitsPerInch)
{
    // 18 teeth, 8 teeth per inch of pitch diameter, 20 degrees.
    const GearRadii r = gearRadii(params(18, 20, 0, 128.0 / 8));
    EXPECT_EQ(r.teeth, 18);
    EXPECT_DOUBLE_EQ(r.pitch, 144);
    EXPECT_NEAR(r.base, 135.3157, 1e-4);
    EXPECT_DOUBLE_EQ(r.tip, 160);
    EXPECT_DOUBLE_EQ(r.root, 124);
    EXPECT_DOUBLE_EQ(r.start, r.base);
    EXPECT_NEAR(r.tolerance, 0.048, 1e-12);
}

TEST(GearProfile, EachToothStartsRadiallyWhileTheRootLiesInsideTheBase)
{
    for (int teeth : {18, 41}) {
        const GearRadii r = gearRadii(params(teeth, 20));
        const GearRun run = gearSpurOutline(params(teeth, 20));
        ASSERT_GE(run.size(), 2);
        EXPECT_NEAR(radius(run[0]), r.root, 1e-9) << teeth;
        EXPECT_EQ(run[0].arc, 0) << teeth;
        EXPECT_NEAR(radius(run[1]), r.base, 1e-9) << teeth;
        EXPECT_NEAR(std::atan2(run[0].y, run[0].x), std::atan2(run[1].y, run[1].x), 1e-12) << teeth;
    }
    // 42 teeth: the root circle lies outside the base circle, the flanks
    // start on it and nothing is straight.
    const GearRadii r = gearRadii(params(42, 20));
    EXPECT_GT(r.root, r.base);
    const GearRun run = gearSpurOutline(params(42, 20));
    EXPECT_NEAR(radius(run[0]), r.root, 1e-9);
    for (const GearPoint& p : run)
        ASSERT_EQ(p.arc, 1);
}

TEST(GearProfile, ToothCountsBelowTheLeastAreRaised)
{
    struct Case {
        int type, teeth, points;
    } cases[] = {
        {1, 1, 12}, // ring teeth: four points each, at least 3 teeth
        {1, 3, 12},
        {2, 0, 6}, // rack: the back and four points per tooth, at least 1
        {2, 2, 10},
    };
    for (const Case& k : cases) {
        const QList<GearRun> runs = buildGearProfile(params(k.teeth, 20, k.type));
        ASSERT_FALSE(runs.isEmpty());
        EXPECT_EQ(runs.last().size(), k.points) << k.type << " " << k.teeth;
    }
    EXPECT_EQ(gearRadii(params(1, 20)).teeth, 3);
}

TEST(GearProfile, RunsOfEachType)
{
    GearParams spur = params(12, 20);
    EXPECT_EQ(buildGearProfile(spur).size(), 1);
    spur.bore = 40;
    const QList<GearRun> bored = buildGearProfile(spur);
    ASSERT_EQ(bored.size(), 2);
    ASSERT_EQ(bored[1].size(), 4);
    for (const GearPoint& p : bored[1]) {
        EXPECT_NEAR(radius(p), 20, 1e-9);
        EXPECT_EQ(p.arc, 1);
    }
    // The ring: the rim one module outside the tooth roots, then the teeth.
    const QList<GearRun> ring = buildGearProfile(params(20, 20, 1, 10));
    ASSERT_EQ(ring.size(), 2);
    EXPECT_NEAR(radius(ring[0][0]), 12.5 + 100 + 10, 1e-9);
    EXPECT_NEAR(radius(ring[1][0]), 112.5, 1e-9);
    EXPECT_NEAR(radius(ring[1][1]), 90, 1e-9);
    // The rack: its back 3.25 modules below the pitch line, teeth half a pitch thick there.
    const GearRun rack = buildGearProfile(params(3, 20, 2, 10)).first();
    EXPECT_DOUBLE_EQ(rack[0].y, -32.5);
    EXPECT_DOUBLE_EQ(rack[1].x, 3 * M_PI * 10);
    const double p = M_PI * 10, tp = std::tan(20 * M_PI / 180);
    EXPECT_NEAR(rack[2].x, 2.5 * p + p / 4 + 12.5 * tp, 1e-9);
    EXPECT_NEAR(rack[3].y, 10, 1e-12);
}

// The outline as a polyline, arcs sampled the short way round.
QList<QPointF> polyline(const GearRun& run, int from, int count)
{
    QList<QPointF> out;
    const int n = run.size();
    for (int i = from; i < from + count; ++i) {
        const GearPoint& p = run[(i % n + n) % n];
        const GearPoint& q = run[((i + 1) % n + n) % n];
        out.append({p.x, p.y});
        if (!p.arc)
            continue;
        const double a0 = std::atan2(p.y - p.yc, p.x - p.xc);
        double a1 = std::atan2(q.y - p.yc, q.x - p.xc);
        double d = a1 - a0;
        while (d > M_PI)
            d -= 2 * M_PI;
        while (d < -M_PI)
            d += 2 * M_PI;
        const double r = std::hypot(p.x - p.xc, p.y - p.yc);
        for (int k = 1; k < 8; ++k)
            out.append({p.xc + r * std::cos(a0 + d * k / 8), p.yc + r * std::sin(a0 + d * k / 8)});
    }
    return out;
}

bool segmentsCross(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const auto orient = [](QPointF p, QPointF q, QPointF r) {
        return (q.x() - p.x()) * (r.y() - p.y()) - (q.y() - p.y()) * (r.x() - p.x());
    };
    const double d1 = orient(c, d, a), d2 = orient(c, d, b), d3 = orient(a, b, c), d4 = orient(a, b, d);
    const double eps = 1e-9;
    return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

// Whether the open polyline crosses itself (neighbouring segments excepted).
// Two segments that cross share a point, so their bounding boxes overlap:
// only such pairs are tried, found by a sweep over the boxes' left edges
// (every pair of a few thousand segments, 3,658 times over, took 20 s).
bool crossesItself(const QList<QPointF>& pts)
{
    struct Box {
        int i;
        double x0, x1, y0, y1;
    };
    std::vector<Box> boxes;
    for (int i = 0; i + 1 < pts.size(); ++i) {
        const QPointF& a = pts[i];
        const QPointF& b = pts[i + 1];
        boxes.push_back({i, std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()),
                         std::max(a.y(), b.y())});
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& p, const Box& q) { return p.x0 < q.x0; });
    for (size_t k = 0; k < boxes.size(); ++k) {
        const Box& p = boxes[k];
        for (size_t m = k + 1; m < boxes.size() && boxes[m].x0 <= p.x1; ++m) {
            const Box& q = boxes[m];
            if (std::abs(p.i - q.i) < 2 || q.y0 > p.y1 || q.y1 < p.y0)
                continue;
            const int i = std::min(p.i, q.i), j = std::max(p.i, q.i);
            if (segmentsCross(pts[i], pts[i + 1], pts[j], pts[j + 1]))
                return true;
        }
    }
    return false;
}

// The crossing check itself: a crossing far apart in the point order, one
// between segments two apart, none where segments only touch end to end.
TEST(GearProfile, TheCrossingCheckFindsCrossingsAnywhereInTheLine)
{
    const struct {
        QList<QPointF> line;
        bool crosses;
    } cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {5, -5}}, true},     // last across first
        {{{0, 0}, {10, 0}, {10, 10}, {5, -5}}, true},                       // two apart
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}}, false},              // a square left open
        {{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}}, false}, // a zigzag
    };
    for (const auto& c : cases)
        EXPECT_EQ(crossesItself(c.line), c.crosses) << c.line.size() << " points";
    // A spur's outline (tip radius 112, centred), then on to a point beyond
    // its far side: the last segment leaves through the outline there.
    const GearRun run = gearSpurOutline(params(12, 20));
    QList<QPointF> line = polyline(run, 0, run.size() + 1);
    EXPECT_FALSE(crossesItself(line));
    line.append({-200, 7});
    EXPECT_TRUE(crossesItself(line));
}

TEST(GearProfile, FewTeethAtAHighAngleComeToAPointInsteadOfCrossing)
{
    // Unheld, the tooth half-angle at the tip would be about -0.042 radians.
    const GearParams g = params(3, 30);
    const GearRadii r = gearRadii(g);
    EXPECT_LT(r.tip, r.pitch + 16);
    EXPECT_NEAR(gearHalfAngle(r, r.tip), 0, 1e-9);
    const GearRun run = gearSpurOutline(g);
    EXPECT_FALSE(crossesItself(polyline(run, 0, run.size() + 1)));
}

TEST(GearProfile, FlanksMeetTheirToleranceAndNoSpurCrossesItself)
{
    for (int teeth = 3; teeth <= 120; ++teeth) {
        for (int angle = 5; angle <= 35; ++angle) {
            const GearParams g = params(teeth, angle);
            QList<GearFlankPiece> pieces;
            const GearRun run = gearSpurOutline(g, &pieces);
            const GearRadii r = gearRadii(g);
            ASSERT_GE(gearHalfAngle(r, r.tip), -1e-12) << teeth << " " << angle;
            for (const GearFlankPiece& p : pieces)
                ASSERT_TRUE((p.fitted && p.error <= r.tolerance) || p.depth > 9)
                    << teeth << " teeth, " << angle << " degrees, " << p.r0 << ".." << p.r1 << " error " << p.error;
            // The teeth repeat: the last, first and second tooth show every
            // crossing there is.
            ASSERT_EQ(run.size() % r.teeth, 0);
            const int per = run.size() / r.teeth;
            const int window = teeth <= 4 ? run.size() + 1 : 3 * per + 1;
            ASSERT_FALSE(crossesItself(polyline(run, teeth <= 4 ? 0 : -per, window)))
                << teeth << " teeth, " << angle << " degrees";
        }
    }
}

// Gears on a board: 128 units per inch, the default settings.
class Gears : public ::testing::Test {
public:
    void SetUp() override { board = makeBoard(1536, 1024); }
    void TearDown() override { delete board; }
    QList<Carving*> carvings(CarvingGroup* g) const
    {
        QList<Carving*> out;
        if (g)
            for (CarvingNode* n : g->children)
                if (n->type == CarvingNode::CarvingNodeType)
                    out.append(static_cast<Carving*>(n));
        return out;
    }
    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
};

TEST_F(Gears, SettingsAreClamped)
{
    view.setGearParams(5, 1, 0.1, 50, -1);
    EXPECT_EQ(view.gearType, 2);
    EXPECT_EQ(view.gearTeeth, 3);
    EXPECT_EQ(view.gearPitch, 0.25);
    EXPECT_EQ(view.gearPressureAngle, 35.0);
    EXPECT_EQ(view.gearBore, 0.0);
    view.setGearParams(-1, 500, 8, 1, 0.5);
    EXPECT_EQ(view.gearType, 0);
    EXPECT_EQ(view.gearTeeth, 120);
    EXPECT_EQ(view.gearPressureAngle, 5.0);
}

TEST_F(Gears, ASpurWithoutBoreIsOneCarvingUntilFinished)
{
    view.setGearParams(0, 18, 8, 20, 0);
    Carving* c = view.placeGearAt(board, 0, 700, 500);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name.left(4), QStringLiteral("Gear"));
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_TRUE(c->selected);
    EXPECT_TRUE(c->gearOutline);
    double x = 0, y = 0, w = 0, h = 0;
    c->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(x + w / 2, 700, 2);
    EXPECT_NEAR(y + h / 2, 500, 2);
    EXPECT_NEAR(w, 320, 2);
    view.finishGear(c, nullptr, 1, 2);
    ASSERT_NE(c->parent, nullptr);
    EXPECT_EQ(c->parent->name, QStringLiteral("Gear"));
    EXPECT_EQ(carvings(c->parent), QList<Carving*>{c});
    EXPECT_TRUE(c->cutOut);
    EXPECT_FALSE(c->cutInner);
    ASSERT_NE(c->currentCut, nullptr);
    EXPECT_EQ(c->currentCut->minimumTabs, 4);
    EXPECT_EQ(c->currentCut->tabHeight, 1);
    EXPECT_EQ(c->currentCut->tabWidth, 2);
    EXPECT_EQ(c->currentCut->tabCount(), 4);
}

TEST_F(Gears, ThreeTeethPutTwoTabsOnTheLastTooth)
{
    view.setGearParams(0, 3, 8, 20, 0);
    Carving* c = view.placeGearAt(board, 0, 700, 500);
    view.finishGear(c, nullptr, 1, 1);
    double x = 0, y = 0, w = 0, h = 0;
    c->dimensions(&x, &y, &w, &h);
    const double cx = x + w / 2, cy = y + h / 2, R = (1.5 + 1) * 16;
    const int teeth[4] = {0, 1, 2, 2};
    ASSERT_EQ(c->currentCut->tabCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const double t = 2 * M_PI * teeth[i] / 3;
        EXPECT_NEAR(c->currentCut->tabAnchor(i).x, cx + R * std::cos(t), 1e-6) << i;
        EXPECT_NEAR(c->currentCut->tabAnchor(i).y, cy + R * std::sin(t), 1e-6) << i;
    }
}

TEST_F(Gears, ABoredSpurBecomesGearAndDrillHole)
{
    view.setGearParams(0, 18, 8, 20, 0.5);
    Carving* c = view.placeGearAt(board, 0, 700, 500);
    ASSERT_NE(c->parent, nullptr);
    EXPECT_EQ(carvings(c->parent).size(), 2);
    view.finishGear(c, nullptr, 1, 1);
    const QList<Carving*> parts = carvings(c->parent);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0], c);
    EXPECT_EQ(parts[1]->carvingType(), int(Carving::Drill));
    EXPECT_EQ(parts[1]->name.left(5), QStringLiteral("Drill"));
    EXPECT_NEAR(double(parts[1]->currentCut->diameter), 64, 1e-9);
    EXPECT_NEAR(double(parts[1]->currentCut->depth), board->faceDepthUnits(0), 1e-9);
}

TEST_F(Gears, ARingIsCutInsideItsTeethAndOutsideItsRim)
{
    view.setGearParams(1, 24, 8, 20, 0);
    Carving* rim = view.placeGearAt(board, 0, 700, 500);
    ASSERT_NE(rim->parent, nullptr);
    const QList<Carving*> parts = carvings(rim->parent);
    ASSERT_EQ(parts.size(), 2);
    Carving* teeth = parts[1];
    view.finishGear(rim, nullptr, 1, 1);
    EXPECT_TRUE(rim->cutOut);
    EXPECT_FALSE(rim->cutInner);
    EXPECT_TRUE(teeth->cutOut);
    EXPECT_TRUE(teeth->cutInner);
    EXPECT_EQ(rim->parent->name, QStringLiteral("Gear"));
}

TEST_F(Gears, ARackIsCentredOnThePressPointInX)
{
    view.setGearParams(2, 6, 8, 20, 0);
    Carving* c = view.placeGearAt(board, 0, 700, 500);
    double x = 0, y = 0, w = 0, h = 0;
    c->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(x + w / 2, 700, 1);
    const QList<Vertex*> pts = outlinePoints(c);
    ASSERT_FALSE(pts.isEmpty());
    // The back lies 3.25 modules from the pitch line through the press point.
    EXPECT_NEAR(pts[0]->y(), 500 - 3.25 * 16, 1);
}

TEST_F(Gears, APressWithTheGearToolIsOneStep)
{
    view.setGearParams(0, 12, 8, 20, 0);
    Undo* u = board->undoHistory();
    u->checkPoint(QStringLiteral("Add Gear"));
    Carving* c = view.placeGearAt(board, 0, 600, 400);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(board->rootList(0).size(), 1);
    u->undo(nullptr, false);
    EXPECT_TRUE(board->rootList(0).isEmpty());
}

} // namespace
