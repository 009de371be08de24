// The carving offset: ovals resized, exact offsets of lines and arcs on either side whichever
// way the outline runs, reflected copies offset like their masters, the polygon stage and its
// arc hints, the switches that pick a way, and the path offset command reaching all this.
#include "CarvingShapes.h"

#include "bits/Bit.h"
#include "carving/CarvingPathOps.h"
#include "geometry/Path.h"
#include "paths/ops/BezierOffset.h"
#include "paths/ops/Offset.h"
#include "paths/ops/PathOpsService.h"
#include "support/LogCapture.h"

#include <QByteArray>

#include <cstdlib>

namespace offsettest {

namespace {

// Sets an environment switch for one scope.
class EnvSwitch {
public:
    // A null value unsets the variable, so a value from the surrounding environment cannot steer
    // the case. The name is kept as a pointer and must outlive the object, as a string literal
    // does.
    EnvSwitch(const char* name, const char* value) : m_name(name)
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Leaves the variable unset after the scope, whatever it held before.
    ~EnvSwitch() { qunsetenv(m_name); }

private:
    const char* m_name;
};

class CarvingOffset : public CarvingShapes {
protected:
    // The result joins the fixture's owned carvings like the sources do; null comes back as null.
    Carving* offset(Carving* c, double d, int style = CarvingCornerMitre)
    {
        return keep(offsetCarving(c, d, style));
    }
    // Counts the events below the history's current position. Tests compare counts from before and
    // after a call, since the board is shared by all cases of a test.
    int eventsWithCode(int code) const
    {
        int n = 0;
        for (int i = 0; i < board.history->position; ++i)
            n += board.history->events[i]->code == code;
        return n;
    }
    // The outline through the points with the segment from vertex `bezier` bowed into a Bezier.
    Carving* mixedOutline(const std::vector<QPointF>& points, int bezier)
    {
        Carving* c = outline(points);
        Vertex* b = outlineOf(c)[bezier];
        // The next vertex is taken without wrapping, so bezier must not be the last index.
        Vertex* e = outlineOf(c)[bezier + 1];
        const QPointF third = QPointF(e->x() - b->x(), e->y() - b->y()) / 3;
        // Handles at a third of the chord would give a straight cubic; shifting both by the same
        // vector across the chord bows it. From (0, 0) to (100, 0) the bow is (0, -10), so the
        // control points are about (33.3, -10) and (66.7, -10), and the middle of the curve dips
        // to y = -7.5, outside a counter-clockwise square.
        const QPointF bow(third.y() * 0.3, -third.x() * 0.3);
        b->form = Vertex::BezierForm;
        b->autoHandles = false;
        e->autoHandles = false;
        b->nextHandle->x = third.x() + bow.x();
        b->nextHandle->y = third.y() + bow.y();
        e->prevHandle->x = -third.x() + bow.x();
        e->prevHandle->y = -third.y() + bow.y();
        c->updateVertices(false);
        return c;
    }
};

} // namespace

// A positive distance grows an oval, while it moves a closed vector outline inward. Half-axes 10
// and 5 become 13 and 8 by 3; by -12 they would fall to -2 and -7, and both are held at 1.
TEST_F(CarvingOffset, OvalIsResizedByTheDistanceOnBothHalfAxes)
{
    struct Case {
        const char* label;
        double rx, ry, d;
        double wantRx, wantRy;
    } const cases[] = {
        {"grown", 10, 5, 3, 13, 8},
        {"shrunk to the least", 10, 5, -12, 1, 1},
        {"circle grown", 5, 5, 2, 7, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Carving* src = oval(200, 100, k.rx, k.ry);
        src->name = QStringLiteral("Source");
        // Counted after the source is built and before the offset, so the difference below belongs
        // to the offset alone.
        const int ratioEvents = eventsWithCode(Carving::AspectRatioEvent);
        Carving* r = offset(src, k.d);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->carvingType(), Carving::OvalOutline);
        // The checks by index expect the result's axis points in the order that oval() uses:
        // right, top, left, bottom.
        const QList<Vertex*> axis = outlineOf(r);
        Vertex* centre = r->first(Vertex::ConstructionPoint);
        ASSERT_NE(centre, nullptr);
        EXPECT_DOUBLE_EQ(centre->x(), 200);
        EXPECT_DOUBLE_EQ(centre->y(), 100);
        ASSERT_EQ(axis.size(), 4);
        EXPECT_NEAR(axis[0]->x() - 200, k.wantRx, 1e-9);
        EXPECT_NEAR(axis[1]->y() - 100, k.wantRy, 1e-9);
        EXPECT_NEAR(200 - axis[2]->x(), k.wantRx, 1e-9);
        EXPECT_NEAR(100 - axis[3]->y(), k.wantRy, 1e-9);
        // Axis points slide along their own axis only; they keep the ratio only on a circle.
        const bool circle = k.rx == k.ry;
        EXPECT_TRUE(axis[0]->allowX && !axis[0]->allowY);
        EXPECT_TRUE(!axis[1]->allowX && axis[1]->allowY);
        for (Vertex* v : axis)
            EXPECT_EQ(v->keepAspect, circle);
        EXPECT_EQ(eventsWithCode(Carving::AspectRatioEvent) - ratioEvents, circle ? 1 : 0);
        EXPECT_NE(r->name, QStringLiteral("Offset"));
        EXPECT_TRUE(r->selected);
        // The source is left as it was.
        EXPECT_NEAR(outlineOf(src)[0]->x() - 200, k.rx, 1e-9);
    }
}

// The sign of the distance picks the side, not the direction of drawing: a side of 100 becomes 80
// by 10 and 120 by -10, both ways round.
TEST_F(CarvingOffset, SquareMovesInwardForAPositiveDistanceWhicheverWayItRuns)
{
    struct Case {
        const char* label;
        bool clockwise;
        double d;
        double side; // of the result
    } const cases[] = {
        {"inward", false, 10, 80},
        {"inward, drawn clockwise", true, 10, 80},
        {"outward", false, -10, 120},
        {"outward, drawn clockwise", true, -10, 120},
    };
    Bit bit;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Carving* src = square(100, 100, 100, k.clockwise);
        src->currentCut->bit = &bit;
        src->currentCut->depth = 24;
        Carving* r = offset(src, k.d);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->carvingType(), Carving::VectorOutline);
        EXPECT_EQ(r->name, QStringLiteral("Offset"));
        EXPECT_TRUE(r->autoClose);
        EXPECT_TRUE(r->selected);
        // Compared by address: the result's cut refers to the very same bit as the source's.
        EXPECT_EQ(r->currentCut->bit, &bit);
        EXPECT_DOUBLE_EQ(r->currentCut->depth, 24);
        // The mitred offset of a square is a square: four lines, every side |d| from the source.
        EXPECT_EQ(formsOf(r), QList<int>(4, Vertex::LineForm));
        EXPECT_NEAR(std::fabs(areaOf(r)), k.side * k.side, 1e-6);
        for (Vertex* v : outlineOf(r)) {
            // The source is centred on (150, 150), so each vertex lies half a side from the centre
            // on both axes: for a side of 80, at 110 or 190.
            EXPECT_NEAR(std::fabs(v->x() - 150), k.side / 2, 1e-9);
            EXPECT_NEAR(std::fabs(v->y() - 150), k.side / 2, 1e-9);
        }
        EXPECT_TRUE(allOnSide(r, src, k.d > 0));
        EXPECT_FALSE(selfCrossing(r));
        EXPECT_EQ(outlineOf(src).size(), 4);
    }
}

TEST_F(CarvingOffset, CornerStylesOfAnOutwardSquare)
{
    // Outward, the offset sides part at the corners: mitred they meet, bevelled straight pieces
    // join them, rounded a curve about the corner does.
    struct Case {
        int style;
        int joints; // vertices of the joints' form
        int jointForm;
        // Mitred, the area is 120 * 120 = 14400. Each bevel takes off a triangle with legs of 10,
        // 50 in area, leaving 14200. Rounded, four side strips of 1000 and four quarter circles of
        // radius 10 add up to about 14314.
        double area;
        double nearest; // a bevel cuts the corner at 10 / sqrt(2)
    } const cases[] = {
        {CarvingCornerMitre, 0, Vertex::BezierForm, 120 * 120, 9},
        {CarvingCornerBevel, 0, Vertex::BezierForm, 120 * 120 - 4 * 50, 7},
        {CarvingCornerRound, 4, Vertex::BezierForm, 100 * 100 + 4 * 100 * 10 + M_PI * 100, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style);
        Carving* src = square(0, 0, 100);
        Carving* r = offset(src, -10, k.style);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(formsOf(r).count(k.jointForm), k.joints);
        // One percent is about 143, less than the 200 between mitre and bevel, so the area tells
        // those two apart. The rounded area lies within reach of both, and there the count of
        // Bezier joints decides.
        EXPECT_NEAR(std::fabs(areaOf(r)), k.area, 0.01 * k.area);
        const auto [lo, hi] = distanceRange(r, src);
        EXPECT_GT(lo, k.nearest);
        // A mitred corner lies 10 * sqrt(2), about 14.14, from the corner of the square; the other
        // styles stay about 10 away at most.
        EXPECT_LT(hi, k.style == CarvingCornerMitre ? 10 * M_SQRT2 + 1 : 11);
        EXPECT_TRUE(allOnSide(r, src, false));
        EXPECT_FALSE(selfCrossing(r));
    }
}

TEST_F(CarvingOffset, ArcCircleStaysACircleOnEitherSide)
{
    for (bool clockwise : {false, true})
        for (double d : {5.0, -5.0}) {
            SCOPED_TRACE(testing::Message() << "clockwise " << clockwise << " d " << d);
            Carving* src = arcCircle(300, 300, 40, 4, clockwise);
            Carving* r = offset(src, d);
            ASSERT_NE(r, nullptr);
            for (int form : formsOf(r))
                EXPECT_EQ(form, Vertex::ArcForm);
            // The vertices must lie on the exact circle, of radius 35 for d = 5 and 45 for d = -5,
            // whichever way the source runs.
            for (Vertex* v : outlineOf(r))
                EXPECT_NEAR(std::hypot(v->x() - 300, v->y() - 300), 40 - d, 1e-6);
            const auto [lo, hi] = distanceRange(r, src);
            // The limit is looser here than for the vertices, because these distances are taken
            // between polygons that stand in for the arcs.
            EXPECT_NEAR(lo, std::fabs(d), 1.0);
            EXPECT_NEAR(hi, std::fabs(d), 1.0);
            EXPECT_TRUE(allOnSide(r, src, d > 0));
        }
}

TEST_F(CarvingOffset, ReflectedCopyOffsetsToTheSameSideAsItsMaster)
{
    // An L shape, so that a reflection runs the other way round.
    for (int mirror : {int(Carving::MirrorX), int(Carving::MirrorY), int(Carving::MirrorXY)}) {
        SCOPED_TRACE(mirror);
        Carving* master = outline({{100, 100}, {300, 100}, {300, 150}, {150, 150}, {150, 300}, {100, 300}});
        auto* copy = new Carving(master, mirror, D<double>(), nullptr, -1);
        owned.emplace_back(copy);
        ASSERT_EQ(copy->mirrorType(), mirror);
        for (Carving* c : {master, copy}) {
            Carving* r = offset(c, 10);
            ASSERT_NE(r, nullptr);
            // Each carving is compared with its own polygon, as the copy lies elsewhere. The L has
            // an area of 17500: inward by 10 leaves 9900, while the wrong side would give 25900.
            EXPECT_LT(std::fabs(areaOf(r)), std::fabs(areaOf(c)));
            EXPECT_TRUE(allOnSide(r, c, true));
        }
    }
}

// With no outline point there is no line or arc to be found, so the source counts as all Beziers,
// as the log line shows, and the fit then has nothing to work on.
TEST_F(CarvingOffset, AClosedCarvingWithoutOutlinePointsMakesNothing)
{
    auto* c = new Carving(&board, 0, Carving::VectorOutline);
    owned.emplace_back(c);
    c->autoClose = true;
    LogCapture log;
    // Taken with the source already on the board, so an equal count afterwards means that the
    // failed offset left no node behind.
    const int nodes = board.root().size();
    EXPECT_EQ(offset(c, 5), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("offset: source is all beziers; using the bezier fit")));
    EXPECT_EQ(board.root().size(), nodes);
}

TEST_F(CarvingOffset, NothingWithoutACarvingOrABoard)
{
    EXPECT_EQ(offsetCarving(nullptr, 5, 0), nullptr);
    // This carving lives on the stack, so it must not be passed to keep() or put in owned.
    Carving loose(nullptr, 0, Carving::VectorOutline);
    EXPECT_EQ(offsetCarving(&loose, 5, 0), nullptr);
}

// Each arc hint gives up to two radii, r + d and then r - d, about the same centre. For 10 by 2
// these are 12 and 8, and a negative distance swaps them. A radius that is too small or negative
// is dropped: 0.4 by 0.2 keeps 0.6 and not 0.2, and 1 by 5 keeps 6 and not -4.
TEST_F(CarvingOffset, ArcHintsFollowTheOffsetRadii)
{
    struct Case {
        double radius, d;
        QList<double> hints;
    } const cases[] = {
        {0.4, 0.2, {0.6}}, {10, 2, {12, 8}}, {10, -2, {8, 12}}, {0.4, -0.2, {0.6}}, {1, 5, {6}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.radius << " by " << k.d);
        CarvingArc a;
        a.cx = 3;
        a.cy = 4;
        a.radius = k.radius;
        const QList<CarvingArc> hints = offsetArcHints({a}, k.d);
        QList<double> radii;
        for (const CarvingArc& h : hints) {
            radii.append(h.radius);
            EXPECT_EQ(h.cx, 3);
            EXPECT_EQ(h.cy, 4);
        }
        ASSERT_EQ(radii.size(), k.hints.size());
        for (qsizetype i = 0; i < radii.size(); ++i)
            EXPECT_NEAR(radii[i], k.hints[i], 1e-12);
    }
}

TEST_F(CarvingOffset, ArcPointsAreTheOnesNearAHintCircle)
{
    CarvingArc h;
    h.cx = 0;
    h.cy = 0;
    h.radius = 10;
    // The distances from the centre are 10, 12.4, 12.6, 7.6 and about 4.24. Against the radius of
    // 10, points 2.4 off on either side are marked and the one 2.6 off is not, so the limit lies
    // between.
    const Polygon::RingSet rings{{{10, 0}, {0, 12.4}, {-12.6, 0}, {0, -7.6}, {3, 3}}};
    PointKeySet keys;
    markArcPoints(rings, {h}, keys);
    EXPECT_TRUE(keys.contains(pointKey(10, 0)));
    EXPECT_TRUE(keys.contains(pointKey(0, 12.4)));
    EXPECT_TRUE(keys.contains(pointKey(0, -7.6)));
    EXPECT_FALSE(keys.contains(pointKey(-12.6, 0)));
    EXPECT_FALSE(keys.contains(pointKey(3, 3)));
    EXPECT_EQ(keys.size(), 3);
}

TEST_F(CarvingOffset, PolygonStageKeepsThePieceWithMorePoints)
{
    // A dumbbell: a zigzag-sided bell on the left, a square bell on the right and a bar 10 wide
    // between them. Offset inward by 8 the bar vanishes and the left bell, with more points,
    // stays.
    Carving* src = outline({{0, 0},
                            {100, 0},
                            {100, 45},
                            {200, 45},
                            {200, 0},
                            {300, 0},
                            {300, 100},
                            {200, 100},
                            {200, 55},
                            {100, 55},
                            {100, 100},
                            {0, 100},
                            {-20, 75},
                            {0, 50},
                            {-20, 25}});
    // Calls the polygon stage directly, so the typed offset cannot answer first.
    Carving* r = keep(polygonOffsetCarving(src, 8, CarvingCornerMitre));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, QStringLiteral("Offset"));
    EXPECT_TRUE(r->selected);
    double x = 0, y = 0, w = 0, h = 0;
    r->dimensions(&x, &y, &w, &h);
    // The right bell starts at x = 200, so a right edge below 100 shows that the left piece was
    // kept.
    EXPECT_LT(x + w, 100);
    // An inset of the plain square bell would have just four vertices; more than that shows the
    // zigzag side survived.
    EXPECT_GT(outlineOf(r).size(), 4);
    EXPECT_TRUE(allOnSide(r, src, true));
}

TEST_F(CarvingOffset, PathCarvingIsOffsetThroughATemporaryOutlineThatIsGoneAfterwards)
{
    Path path(1);
    // Each loop stops one short of its corner, which the next loop puts as its first point, so no
    // corner is doubled. Only the last runs to 100, which brings the path back to (0, 0).
    for (int i = 0; i < 100; ++i)
        path.put(i, 0, 0);
    for (int i = 0; i < 100; ++i)
        path.put(100, i, 0);
    for (int i = 0; i < 100; ++i)
        path.put(100 - i, 100, 0);
    for (int i = 0; i <= 100; ++i)
        path.put(0, 100 - i, 0);
    auto* src = new Carving(&board, 0, &path, 100, 100, 100, 100);
    owned.emplace_back(src);
    ASSERT_EQ(src->carvingType(), Carving::PathCarving);
    const QList<CarvingNode*> before = board.root();
    Carving* r = offset(src, 10);
    ASSERT_NE(r, nullptr);
    // Only the result joined the face.
    QList<CarvingNode*> after = board.root();
    after.removeOne(r);
    // The lists are compared whole, so a temporary outline still on the board or a changed order
    // of the nodes would show.
    EXPECT_EQ(after, before);
    EXPECT_EQ(r->name, QStringLiteral("Offset"));
    double x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0, sw = 0, sh = 0;
    r->dimensions(&x, &y, &w, &h);
    src->dimensions(&sx, &sy, &sw, &sh);
    // The centre lines fitted to a raster square are not quite square; the offset lies inside.
    EXPECT_LT(w, sw - 10);
    EXPECT_LT(h, sh - 10);
}

TEST_F(CarvingOffset, PathOffsetCommandReachesTheInstalledService)
{
    // The instance is shared by the whole program, so the earlier one is kept and put back at the
    // end for the tests that follow.
    CarvingPathOps* previous = CarvingPathOps::instance();
    PathOpsService::install();
    Carving* src = square(0, 0, 100);
    const QList<CarvingNode*> before = board.root();
    // Cleared after the source is built, so that a true value below can only come from the
    // command.
    board.needsRender = false;
    EXPECT_TRUE(src->pathOffset(Dim(-5), CarvingCornerMitre));
    EXPECT_TRUE(board.needsRender);
    ASSERT_EQ(board.root().size(), before.size() + 1);
    // The command returns only a bool, so the new carving is fetched from the board, where it
    // comes first, and then given to keep().
    auto* made = static_cast<Carving*>(board.root().first());
    keep(made);
    // Outward by 5 on each side, a side of 100 becomes 110.
    EXPECT_NEAR(std::fabs(areaOf(made)), 110 * 110, 1e-6);
    CarvingPathOps::setInstance(previous);
}
TEST_F(CarvingOffset, SwitchesPickTheWayForOutlinesWithBeziers)
{
    const std::vector<QPointF> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    // A spike 4 wide reaching into a square: inward its sides cross, outward they cross the
    // square's own edge.
    const std::vector<QPointF> spike{{0, 0}, {100, 0}, {100, 100}, {52, 100}, {50, 30}, {48, 100}, {0, 100}};
    const QString allBeziers = QStringLiteral("offset: source is all beziers; using the bezier fit");
    const QString crossesItself = QStringLiteral("offset: typed declined -- the offset crosses itself");
    const QString crossesOutline =
        QStringLiteral("offset: typed declined -- the offset crosses the original outline");
    const QString fellBack =
        QStringLiteral("offset: typed (line/arc/bezier) offset DECLINED, falling back to bezier fit");
    struct Case {
        const char* label;
        const std::vector<QPointF>* points;
        double d;
        // Null leaves a switch unset. The values are matched as whole strings: mixed turns the
        // typed offset away only for "0", not "00", and force works only for "1", not "11".
        const char* mixed;
        const char* force;
        // The exact "offset: " lines in order. An empty list means that the typed offset was
        // taken, which the last checks of the loop rely on.
        QStringList logged;
    } const cases[] = {
        {"typed first", &square, 10, nullptr, nullptr, {}},
        {"mixed 0 goes to the Bezier fit", &square, 10, "0", nullptr, {allBeziers}},
        {"mixed 00 is not 0", &square, 10, "00", nullptr, {}},
        {"a typed offset crossing itself is declined",
         &spike,
         8,
         nullptr,
         nullptr,
         {crossesItself, fellBack}},
        {"unless forced", &spike, 8, nullptr, "1", {}},
        {"forcing takes exactly 1", &spike, 8, nullptr, "11", {crossesItself, fellBack}},
        {"a typed offset crossing the outline is declined",
         &spike,
         -8,
         nullptr,
         nullptr,
         {crossesOutline, fellBack}},
        {"unless forced, outward", &spike, -8, nullptr, "1", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // Both switches live until the end of the loop body, so they cover the offset call and do
        // not reach the next case.
        EnvSwitch mixed("HB_OFFSET_TYPED_MIXED", k.mixed);
        EnvSwitch force("HB_OFFSET_TYPED_FORCE", k.force);
        // Vertex 0 starts the bottom edge, so the bowed side lies away from the spike.
        Carving* src = mixedOutline(*k.points, 0);
        LogCapture log;
        Carving* r = offset(src, k.d);
        ASSERT_NE(r, nullptr);
        QStringList offsetLines;
        for (const QString& l : log.lines())
            if (l.startsWith(QStringLiteral("offset: ")))
                offsetLines.append(l);
        EXPECT_EQ(offsetLines, k.logged);
        EXPECT_EQ(r->name, QStringLiteral("Offset"));
        // A forced offset may cross its source, so the side check is waived where force is set.
        EXPECT_TRUE(allOnSide(r, src, k.d > 0) || k.force);
        if (k.logged.isEmpty()) {
            // The typed offset: the Bezier side stays Bezier pieces, the lines stay lines.
            EXPECT_GE(formsOf(r).count(Vertex::BezierForm), 1);
            // Only least counts are checked, since one source segment may come out as several
            // pieces.
            EXPECT_GE(formsOf(r).count(Vertex::LineForm), 3);
        }
    }
}

// An open outline has no inside, so the distance is measured across the direction of travel: by
// 10, the points (0, 0), (100, 0), (100, 100) become (0, 10), (90, 10), (90, 100).
TEST_F(CarvingOffset, OpenOutlinesAreOffsetSidewaysAndNeverBezierFitted)
{
    Carving* l = outline({{0, 0}, {100, 0}, {100, 100}}, false);
    LogCapture log;
    Carving* r = offset(l, 10);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->closed);
    EXPECT_FALSE(r->autoClose);
    // Left of travel: up from the first leg, left of the second.
    const QList<Vertex*> vs = outlineOf(r);
    ASSERT_EQ(vs.size(), 3);
    EXPECT_NEAR(vs[0]->y(), 10, 1e-9);
    EXPECT_NEAR(vs[1]->x(), 90, 1e-9);
    EXPECT_NEAR(vs[1]->y(), 10, 1e-9);
    EXPECT_NEAR(vs[2]->x(), 90, 1e-9);

    // An outline the typed offset cannot take goes to the polygon stage, not the Bezier fit.
    Carving* point = outline({{5, 5}, {5, 5}}, false);
    EXPECT_EQ(offset(point, 3), nullptr);
    // The capture began before the first offset, so this covers both open outlines.
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("bezier fit"))) << line.toStdString();
}

} // namespace offsettest
