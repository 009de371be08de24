// The shape builder: the regions of overlapping carvings in their order, the hit test (holes,
// islands in holes), and commits that merge or erase the picked regions and replace the inputs.
#include "CarvingShapes.h"

#include "paths/ops/ShapeBuilder.h"

namespace {

// Fixture for the shape builder tests. A test draws carvings on the fixture's board, opens a
// session over them and reads its regions by index, by point or by outline. Commit tests also
// snapshot the board's root first, because a commit is judged by which nodes appeared and which
// inputs left. Region indices run from 0 to regionCount() - 1, and -1 from regionAt means that no
// region was hit.
class ShapeBuilder : public CarvingShapes {
protected:
    std::unique_ptr<ShapeBuilderSession> session(const QList<Carving*>& carvings)
    {
        // create() returns a raw pointer that the caller owns, and null when it refuses the input.
        // The null passes through, so tests assert on the pointer before using it.
        return std::unique_ptr<ShapeBuilderSession>(ShapeBuilderSession::create(carvings));
    }
    static double ringArea(const QList<QPointF>& ring)
    {
        // Shoelace sum. The modulo joins the last point to the first, so the ring needs no closing
        // duplicate. The sign follows the winding: (0,0), (100,0), (100,100), (0,100) adds 0 +
        // 10000 + 10000 + 0 and gives +10000, while the reverse order gives -10000.
        double a = 0;
        for (qsizetype i = 0; i < ring.size(); ++i)
            a +=
                ring[i].x() * ring[(i + 1) % ring.size()].y() - ring[(i + 1) % ring.size()].x() * ring[i].y();
        return a / 2;
    }
    static double regionArea(const ShapeBuilderSession& s, int i)
    {
        // The signed sum subtracts a hole only if its ring winds against the outer one, so the
        // area checks below also test the winding of the outlines.
        double a = 0;
        for (const QList<QPointF>& ring : s.regionOutlines(i))
            a += ringArea(ring);
        return a;
    }
    // The carvings on the face other than the given ones, owned by the test from now on.
    QList<Carving*> madeBesides(const QList<CarvingNode*>& before)
    {
        // Whatever was not in the snapshot counts as made by the commit. The cast relies on each
        // new root node being a carving.
        QList<Carving*> out;
        for (CarvingNode* n : board.root())
            if (!before.contains(n))
                out.append(keep(static_cast<Carving*>(n)));
        return out;
    }
    bool onFace(Carving* c) const { return board.roots[0].contains(c); }
    static QList<double> areas(const QList<Carving*>& list)
    {
        // Taking the absolute value, rounding and sorting makes the list independent of winding,
        // tiny numeric errors and creation order. Expected lists must therefore be whole numbers
        // in ascending order.
        QList<double> out;
        for (Carving* c : list)
            out.append(std::round(std::fabs(areaOf(c))));
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace

TEST_F(ShapeBuilder, TwoSquaresGiveTheirOverlapThenEachRest)
{
    Carving* a = square(0, 0, 100);
    Carving* b = square(50, 50, 100, true);
    auto s = session({a, b});
    ASSERT_TRUE(s);
    ASSERT_EQ(s->regionCount(), 3);
    // The overlap spans 50 to 100 on both axes, which is 2500. Each square keeps 10000 - 2500 =
    // 7500.
    EXPECT_NEAR(regionArea(*s, 0), 2500, 1e-6);
    EXPECT_NEAR(regionArea(*s, 1), 7500, 1e-6);
    EXPECT_NEAR(regionArea(*s, 2), 7500, 1e-6);
    // The last two points miss both squares. (120, 20) is the telling one: it is inside the
    // bounding box of the pair, but right of the first square and above y = 50, where the second
    // begins.
    struct Hit {
        double x, y;
        int region;
    } const hits[] = {{75, 75, 0},  {25, 25, 1},    {90, 10, 1},  {125, 125, 2},
                      {60, 140, 2}, {300, 300, -1}, {120, 20, -1}};
    for (const Hit& h : hits)
        EXPECT_EQ(s->regionAt(h.x, h.y), h.region) << h.x << ", " << h.y;
    EXPECT_TRUE(s->regionOutlines(3).isEmpty());
    EXPECT_TRUE(s->regionOutlines(-1).isEmpty());
}

TEST_F(ShapeBuilder, CommitMergesOrErasesThePickedRegionsAndReplacesTheInputs)
{
    // Areas follow from regions of 2500, 7500 and 7500. Merging 0 and 1 gives 10000 beside the
    // untouched 7500, merging all three gives 17500, and erasing region 0 leaves the two rests.
    // Regions that are not chosen are still rebuilt as carvings of their own.
    struct Case {
        const char* label;
        QSet<int> chosen;
        bool erase;
        QList<double> areas;
    } const cases[] = {
        {"merge the overlap into A", {0, 1}, false, {7500, 10000}},
        {"erase the overlap", {0}, true, {7500, 7500}},
        {"merge everything", {0, 1, 2}, false, {17500}},
        {"nothing chosen rebuilds every region", {}, false, {2500, 7500, 7500}},
        {"bad indices are ignored", {-1, 3, 40}, false, {2500, 7500, 7500}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // A successful commit takes its inputs off the board, so each case draws new squares. The
        // board itself is shared by all cases, which is why the snapshot is also taken anew each
        // time.
        Carving* a = square(0, 0, 100);
        Carving* b = square(50, 50, 100);
        auto s = session({a, b});
        ASSERT_TRUE(s);
        const QList<CarvingNode*> before = board.root();
        ASSERT_TRUE(s->commit(k.chosen, k.erase));
        const QList<Carving*> made = madeBesides(before);
        EXPECT_EQ(areas(made), k.areas);
        EXPECT_FALSE(onFace(a));
        EXPECT_FALSE(onFace(b));
        for (Carving* c : made)
            EXPECT_TRUE(c->selected);
        // The session is spent: its inputs are gone.
        const QList<CarvingNode*> after = board.root();
        EXPECT_FALSE(s->commit(k.chosen, k.erase));
        EXPECT_EQ(board.root(), after);
    }
}

TEST_F(ShapeBuilder, ErasingEveryRegionChangesNothing)
{
    Carving* a = square(0, 0, 100);
    Carving* b = square(50, 50, 100);
    auto s = session({a, b});
    ASSERT_TRUE(s);
    const QList<CarvingNode*> before = board.root();
    // With all three regions erased nothing would be left to build. The commit then reports false
    // and must leave the inputs where they are.
    EXPECT_FALSE(s->commit({0, 1, 2}, true));
    EXPECT_EQ(board.root(), before);
    EXPECT_FALSE(ShapeBuilderSession().commit({0}, false));
}

TEST_F(ShapeBuilder, ADiscInADiscErasedLeavesTheWholeOuterDisc)
{
    Carving* outer = arcCircle(200, 200, 100);
    Carving* inner = arcCircle(200, 200, 30);
    auto s = session({outer, inner});
    ASSERT_TRUE(s);
    ASSERT_EQ(s->regionCount(), 2);
    // The centre lies in both discs, so it hits the overlap, region 0. (260, 200) is 60 from the
    // centre, between the radii 30 and 100, so it hits the ring.
    EXPECT_EQ(s->regionAt(200, 200), 0);
    EXPECT_EQ(s->regionAt(260, 200), 1);
    ASSERT_EQ(s->regionOutlines(1).size(), 2); // the ring and its hole
    const QList<CarvingNode*> before = board.root();
    ASSERT_TRUE(s->commit({0}, true));
    const QList<Carving*> made = madeBesides(before);
    ASSERT_EQ(made.size(), 1);
    // The full disc of about 31416 is expected, not the ring's 28588: the erased inner disc leaves
    // no hole in the new carving. The 1% tolerance, about 314, allows for the flattened arcs and
    // still tells the two apart.
    EXPECT_NEAR(std::fabs(areaOf(made[0])), M_PI * 100 * 100, 0.01 * M_PI * 100 * 100);
    // It keeps the arcs of the outer disc.
    EXPECT_TRUE(formsOf(made[0]).contains(Vertex::ArcForm));
}

TEST_F(ShapeBuilder, AHoleInAnIslandInAHoleBelongsToTheIsland)
{
    // A U and a bar across its top close a frame around a hole; a square sits in that hole; a
    // big square covers them all. What the big square alone covers is its outline minus the
    // frame, plus the frame's hole minus the small square.
    Carving* u =
        outline({{50, 50}, {250, 50}, {250, 250}, {200, 250}, {200, 100}, {100, 100}, {100, 250}, {50, 250}});
    Carving* bar = outline({{50, 200}, {250, 200}, {250, 260}, {50, 260}});
    Carving* island = square(130, 130, 40);
    Carving* big = square(0, 0, 300);
    auto s = session({u, bar, island, big});
    ASSERT_TRUE(s);
    // regionAt may return -1, so the index is checked before it is used to fetch outlines.
    const int inIsland = s->regionAt(150, 150);
    ASSERT_GE(inIsland, 0);
    EXPECT_EQ(s->regionOutlines(inIsland).size(), 1);
    EXPECT_NEAR(regionArea(*s, inIsland), 1600, 1e-6);
    const int outside = s->regionAt(10, 10);
    const int hole = s->regionAt(110, 110);
    ASSERT_GE(outside, 0);
    ASSERT_GE(hole, 0);
    // Only the big square covers both points, but the frame separates them, so they must be two
    // regions rather than one.
    EXPECT_NE(outside, hole);
    EXPECT_EQ(s->regionOutlines(outside).size(), 2);
    EXPECT_EQ(s->regionOutlines(hole).size(), 2);
    // The frame's outer edge runs from 50 to 250 across and from 50 to 260 down, 200 by 210, which
    // leaves 90000 - 42000 = 48000.
    EXPECT_NEAR(regionArea(*s, outside), 300 * 300 - 200 * 210, 1e-6);
    EXPECT_NEAR(regionArea(*s, hole), 100 * 100 - 1600, 1e-6);
    // Every point of the big square lies in exactly one region.
    for (int x = 5; x < 300; x += 10)
        for (int y = 5; y < 300; y += 10) {
            int hits = 0;
            for (int i = 0; i < s->regionCount(); ++i) {
                // Even-odd test: a point belongs to a region when an odd number of its rings
                // contain it. (155, 155) is inside both rings of the hole's region, so that counts
                // 0, and inside the island's single ring, which counts 1. Samples end in 5 while
                // all edges lie on multiples of 10, so no sample falls on an edge.
                int inside = 0;
                for (const QList<QPointF>& ring : s->regionOutlines(i)) {
                    Polygon::Ring r;
                    for (QPointF p : ring)
                        r.push_back({p.x(), p.y()});
                    inside += Polygon::pointInRing({double(x), double(y)}, r) == Polygon::Containment::Inside;
                }
                hits += inside % 2;
            }
            EXPECT_EQ(hits, 1) << x << ", " << y;
        }
}

TEST_F(ShapeBuilder, NoSessionForFewerThanTwoCarvings)
{
    EXPECT_FALSE(session({}));
    EXPECT_FALSE(session({square(0, 0, 100)}));
    ShapeBuilderSession empty;
    EXPECT_EQ(empty.regionCount(), 0);
    EXPECT_EQ(empty.regionAt(0, 0), -1);
    EXPECT_TRUE(empty.regionOutlines(0).isEmpty());
}

TEST_F(ShapeBuilder, SliversAreDropped)
{
    // Two strips 3 tall overlapping by 1: their common 3 square units are no region.
    Carving* a = outline({{0, 0}, {50, 0}, {50, 3}, {0, 3}});
    Carving* b = outline({{49, 0}, {100, 0}, {100, 3}, {49, 3}});
    auto s = session({a, b});
    ASSERT_TRUE(s);
    ASSERT_EQ(s->regionCount(), 2);
    // The dropped overlap, 49 to 50, is still cut from both strips. The first keeps 49 * 3 = 147
    // rather than 150, and the second runs from 50 to 100.
    EXPECT_NEAR(regionArea(*s, 0), 49 * 3, 1e-6);
    EXPECT_NEAR(regionArea(*s, 1), 50 * 3, 1e-6);
    EXPECT_EQ(s->regionAt(49.5, 1.5), -1);
}

TEST_F(ShapeBuilder, ThreeDeepOverlapIsPickedInsideTheThird)
{
    Carving* a = square(0, 0, 100);
    Carving* b = square(50, 0, 100);
    Carving* c = square(60, 20, 20);
    auto s = session({a, b, c});
    ASSERT_TRUE(s);
    // The small square, 60 to 80 by 20 to 40, lies wholly inside the 50 by 100 overlap of the
    // other two. It is a region of its own, 400, and becomes a hole in that overlap, which keeps
    // 5000 - 400 = 4600.
    const int i = s->regionAt(70, 30);
    ASSERT_GE(i, 0);
    EXPECT_NEAR(regionArea(*s, i), 400, 1e-6);
    EXPECT_NE(s->regionAt(55, 90), i);
    EXPECT_NEAR(regionArea(*s, s->regionAt(55, 90)), 50 * 100 - 400, 1e-6);
}
