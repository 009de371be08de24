// The Bezier-fit offset: circles of Beziers either way round (two vertices included), squares
// under each corner style, the joint rules of neighbouring pieces, the parameter searches and
// the merge switch.
#include "CarvingShapes.h"

#include "paths/ops/BezierOffset.h"
#include "paths/ops/Offset.h"

namespace bezieroffsettest {

namespace {

// Holds an environment variable for one scope. The destructor unsets it and does not bring back an
// earlier value, and only the pointer to the name is stored, so the name must outlive the object,
// as a string literal does.
class EnvSwitch {
public:
    EnvSwitch(const char* name, const char* value) : m_name(name) { qputenv(name, value); }
    ~EnvSwitch() { qunsetenv(m_name); }

private:
    const char* m_name;
};

class BezierOffset : public CarvingShapes {
protected:
    // Passes distance and style on in swapped order, so that tests can leave the style out. A
    // positive distance moves into the shape and a negative one out of it: a circle of radius 50
    // goes to 40 with 10 and to 60 with -10.
    Carving* offset(Carving* c, double d, int style = CarvingCornerMitre)
    {
        return keep(bezierOffsetCarving(c, style, d));
    }
    // Measures the flattened outline, so bulges between vertices count as well as the vertices
    // themselves. The checks are non-fatal, and each stray point is reported with its coordinates.
    static void expectOnCircle(Carving* r, double cx, double cy, double radius, double tol)
    {
        for (const Polygon::Point& p : polygonOf(r))
            EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), radius, tol) << p.x << ", " << p.y;
    }
};

// A straight cubic from a to b with its handles at the thirds.
QList<QPointF> line(QPointF a, QPointF b)
{
    // Handles at the thirds make the position linear in t. From (0, 0) to (30, 0) the points are
    // 0, 10, 20 and 30, so x = 12 sits at t = 0.4; the parameter searches below rely on this.
    return {a, a + (b - a) / 3, a + 2 * (b - a) / 3, b};
}

} // namespace

TEST_F(BezierOffset, CircleOfBeziersShrinksOntoTheSmallerCircleWhicheverWayItRuns)
{
    struct Case {
        const char* label;
        int vertices;
        bool clockwise;
        // Signed: the expected radius is 50 - d, so -10 gives 60.
        double d;
        double radius;
        double tol;
    } const cases[] = {
        {"four quarters inward", 4, false, 10, 40, 0.75},
        {"four quarters inward, clockwise", 4, true, 10, 40, 0.75},
        {"four quarters outward", 4, false, -10, 60, 0.75},
        // Two vertices enclose no area of their own: the side still comes from the curve.
        {"two halves inward", 2, false, 5, 45, 4},
        {"two halves inward, clockwise", 2, true, 5, 45, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Carving* src = bezierCircle(200, 200, 50, k.vertices, k.clockwise);
        Carving* r = offset(src, k.d);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->name, QStringLiteral("Offset"));
        EXPECT_TRUE(r->autoClose);
        EXPECT_TRUE(r->selected);
        for (Vertex* v : outlineOf(r)) {
            EXPECT_EQ(v->form, Vertex::BezierForm);
            EXPECT_EQ(v->join, Vertex::TangentJoin);
        }
        const auto [lo, hi] = distanceRange(r, src);
        // Only the four-vertex circles are held to the radius and to a band of 1.5 about the
        // distance. The two-vertex rows are judged by the side and self-crossing checks that
        // follow.
        if (k.vertices == 4) {
            expectOnCircle(r, 200, 200, k.radius, k.tol);
            EXPECT_GT(lo, std::fabs(k.d) - 1.5);
            EXPECT_LT(hi, std::fabs(k.d) + 1.5);
        }
        // The flag picks the side expected: inside the source for a positive distance, outside for
        // a negative one.
        EXPECT_TRUE(allOnSide(r, src, k.d > 0));
        EXPECT_FALSE(selfCrossing(r));
    }
}

// Grows a square of side 100 by 10. A mitre keeps four vertices and the full 14400; a bevel takes
// a triangle of 10 * 10 / 2 = 50 off each corner, leaving 14200; a round corner adds a quarter
// disc at each corner, about 14314 in all. Bevel and round both need two vertices per corner.
TEST_F(BezierOffset, SquareCornersFollowTheStyle)
{
    struct Case {
        int style;
        int vertices;
        double area;
        double nearest; // a bevel cuts the corner at 10 / sqrt(2)
    } const cases[] = {
        {CarvingCornerMitre, 4, 120 * 120, 9},
        {CarvingCornerBevel, 8, 120 * 120 - 4 * 50, 7},
        {CarvingCornerRound, 8, 100 * 100 + 4 * 100 * 10 + M_PI * 100, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style);
        Carving* src = square(0, 0, 100);
        Carving* r = offset(src, -10, k.style);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(outlineOf(r).size(), k.vertices);
        // The tolerance of one percent, about 143, is wider than the gap of 86 between mitre and
        // round, so the area alone cannot tell those two apart; the vertex count and the distance
        // bounds do.
        EXPECT_NEAR(std::fabs(areaOf(r)), k.area, 0.01 * k.area);
        EXPECT_TRUE(allOnSide(r, src, false));
        const auto [lo, hi] = distanceRange(r, src);
        EXPECT_GT(lo, k.nearest);
        // A mitre tip lies 10 * sqrt(2), about 14.1, from the source corner, while an arc stays 10
        // away from it. The upper bound therefore holds only for the round style.
        if (k.style == CarvingCornerRound) {
            EXPECT_LT(hi, 11);
        }
    }
}

TEST_F(BezierOffset, JoiningNeighbouringPieces)
{
    // X runs along +x to A, Y starts at B; d = 10 unless the case says otherwise.
    struct Case {
        const char* label;
        // Two cubics of four points each: X at indices 0 to 3, Y at 4 to 7.
        QList<QPointF> chain;
        int style;
        double distance;
        bool joined;
        bool round;
        QPointF meet;   // where X ends and Y starts when joined
        QPointF centre; // of a requested round joint
    } const cases[] = {
        {"ends within the gap snap to their midpoint",
         line({0, 0}, {30, 0}) + line({30.5, 0}, {30.5, 30}),
         CarvingCornerBevel,
         10,
         true,
         false,
         {30.25, 0},
         {}},
        {"an outer corner is mitred under style 0",
         line({0, -10}, {100, -10}) + line({110, 0}, {110, 100}),
         CarvingCornerMitre,
         10,
         true,
         false,
         {110, -10},
         {}},
        {"an outer corner asks for a bevel under style 1",
         line({0, -10}, {100, -10}) + line({110, 0}, {110, 100}),
         CarvingCornerBevel,
         10,
         false,
         false,
         {},
         {}},
        {"an outer corner asks for an arc about the corner under style 2",
         line({0, -10}, {100, -10}) + line({110, 0}, {110, 100}),
         CarvingCornerRound,
         10,
         false,
         true,
         {},
         {100, 0}},
        {"an inner corner is met whatever the style",
         line({0, 10}, {100, 10}) + line({90, 0}, {90, 100}),
         CarvingCornerRound,
         10,
         true,
         false,
         {90, 10},
         {}},
        {"a meeting point too far away gives a straight joint",
         line({-30, 0}, {0, 0}) +
             line({0, 1}, QPointF(0, 1) + 30 * QPointF(-std::cos(0.035), std::sin(0.035))),
         CarvingCornerRound,
         0.1,
         false,
         false,
         {},
         {}},
        {"parallel pieces take a joint",
         line({0, 0}, {30, 0}) + line({30, 5}, {60, 5}),
         CarvingCornerMitre,
         10,
         false,
         false,
         {},
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        OffsetJoin join;
        // The gap never drops below 0.75: at distance 10 the product is only 0.4. The first case's
        // ends, 0.5 apart, fall within it and snap together. In the far-meeting case the ends are
        // 1 apart, and the lines would only cross some 28.6 units away, against a distance of 0.1.
        join.gap = std::max(0.75, 0.04 * k.distance);
        join.distance = k.distance;
        join.cornerStyle = k.style;
        QList<QPointF> chain = k.chain;
        // The call takes the start index of each piece, edits the chain in place and reports a
        // wanted arc through the join object, so both are built afresh for each case.
        EXPECT_EQ(joinOffsetRuns(join, chain, 0, 4), k.joined);
        EXPECT_EQ(join.roundRequested, k.round);
        if (k.joined) {
            EXPECT_NEAR(chain[3].x(), k.meet.x(), 1e-6);
            EXPECT_NEAR(chain[3].y(), k.meet.y(), 1e-6);
            EXPECT_EQ(chain[3], chain[4]);
        } else {
            // A refused join must leave the points as they were, ready for a separate joint
            // between the two ends.
            EXPECT_EQ(chain, k.chain);
        }
        if (k.round) {
            EXPECT_NEAR(join.roundCentre.x(), k.centre.x(), 1e-9);
            EXPECT_NEAR(join.roundCentre.y(), k.centre.y(), 1e-9);
        }
    }
}

TEST_F(BezierOffset, NearestParameterSearches)
{
    const QList<QPointF> l = line({0, 0}, {30, 0});
    const QPointF c[4] = {l[0], l[1], l[2], l[3]};
    struct Case {
        // The foot of the perpendicular gives t = x / 30, clamped to 0 and to the limit: (-5, 3)
        // falls to 0, and (27, 1) would be 0.9 but stops at its limit of 0.5.
        QPointF p;
        double limit;
        double t;
    } const cases[] = {
        {{12, 5}, 1.0, 0.4}, {{-5, 3}, 1.0, 0.0},    {{40, -2}, 1.0, 1.0},
        {{27, 1}, 0.5, 0.5}, {{7.5, 0}, 0.97, 0.25},
    };
    for (const Case& k : cases) {
        EXPECT_NEAR(nearestCubicParameter(c, k.p, k.limit), k.t, 1e-5) << k.p.x() << ", " << k.p.y();
        // projectOntoCubic takes no limit, so the two searches can only be compared where the
        // limit is the whole curve.
        if (k.limit == 1.0) {
            EXPECT_NEAR(projectOntoCubic(c, k.p), k.t, 1e-5);
        }
    }
    // On a curve: the quarter circle's point nearest a point on the diagonal is its middle.
    const double h = Vertex::Kappa * 10;
    // The control points mirror each other across the diagonal, which puts the middle at t = 0.5.
    const QPointF q[4] = {{10, 0}, {10, h}, {h, 10}, {0, 10}};
    EXPECT_NEAR(projectOntoCubic(q, {20, 20}), 0.5, 1e-5);
    EXPECT_NEAR(nearestCubicParameter(q, {20, 20}, 1.0), 0.5, 1e-5);
}

TEST_F(BezierOffset, MergeSwitchKeepsEveryPiece)
{
    Carving* src = bezierCircle(200, 200, 50);
    Carving* merged = offset(src, 10);
    ASSERT_NE(merged, nullptr);
    int pieces = 0;
    {
        // The inner scope matters: the variable has to be unset again before the next offset is
        // made.
        EnvSwitch off("HB_NO_OFFSET_MERGE", "1");
        Carving* each = offset(src, 10);
        ASSERT_NE(each, nullptr);
        pieces = outlineOf(each).size();
        // Leaving the pieces unmerged may change the vertex count but not the shape, so the same
        // circle is expected.
        expectOnCircle(each, 200, 200, 40, 0.75);
    }
    EXPECT_GT(pieces, outlineOf(merged).size());
    {
        // A value that merely begins with 1 does not count as the switch; the result has as many
        // vertices as with no variable set.
        EnvSwitch other("HB_NO_OFFSET_MERGE", "11");
        Carving* again = offset(src, 10);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(outlineOf(again).size(), outlineOf(merged).size());
    }
}

TEST_F(BezierOffset, TooFewPointsMakeNothing)
{
    const int nodes = board.root().size();
    EXPECT_EQ(offset(outline({{0, 0}}), 5), nullptr);
    // Two points of which the second repeats the first.
    EXPECT_EQ(offset(outline({{0, 0}, {0.5, 0.5}}), 5), nullptr);
    // The two source outlines account for the growth, so a refused offset leaves no stray node on
    // the board.
    EXPECT_EQ(board.root().size(), nodes + 2);
}

TEST_F(BezierOffset, InwardLoopsOfAWaistAreCutOff)
{
    // A peanut of Beziers whose waist (30 across) is narrower than twice the distance: the offset
    // pieces along the waist cross each other, and the loop between them is cut away.
    Carving* src = outline({{0, 0}, {100, 15}, {200, 0}, {200, 100}, {100, 85}, {0, 100}});
    // Outgoing handles in vertex order, relative to their vertex. The incoming handle is the
    // negative of each, which keeps the outline smooth through every vertex.
    const QPointF out[] = {{35, 0}, {35, 0}, {0, 35}, {-35, 0}, {-35, 0}, {0, -35}};
    int i = 0;
    for (Vertex* v : outlineOf(src)) {
        v->form = Vertex::BezierForm;
        v->autoHandles = false;
        v->nextHandle->x = out[i].x();
        v->nextHandle->y = out[i].y();
        v->prevHandle->x = -out[i].x();
        v->prevHandle->y = -out[i].y();
        ++i;
    }
    // Runs once all the vertices have their new form and handles.
    src->updateVertices(false);
    Carving* r = offset(src, 20);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(selfCrossing(r));
    EXPECT_TRUE(allOnSide(r, src, true));
    const auto [lo, hi] = distanceRange(r, src);
    // A loop left in place would come nearer to the source than the offset distance; 2.5 is the
    // allowance for the fit.
    EXPECT_GT(lo, 20 - 2.5);
}

TEST_F(BezierOffset, PolygonStageRefitsOutlinesWithBeziers)
{
    Carving* src = bezierCircle(200, 200, 50);
    // Calls the polygon stage directly. Its arguments are distance then style, the reverse of
    // bezierOffsetCarving.
    Carving* r = keep(polygonOffsetCarving(src, 10, CarvingCornerMitre));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, QStringLiteral("Offset"));
    EXPECT_TRUE(r->selected);
    EXPECT_TRUE(r->autoClose);
    for (Vertex* v : outlineOf(r))
        EXPECT_EQ(v->form, Vertex::BezierForm);
    // Both the source and the result are measured on whole-unit samples.
    expectOnCircle(r, 200, 200, 40, 1.5);
}

} // namespace bezieroffsettest
