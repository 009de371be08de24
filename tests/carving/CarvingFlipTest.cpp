// Flipping carvings in place and mirroring them across a line: the mirror
// line, the fallbacks when constraints resist, the tab anchors, the family,
// and that a failed flip leaves everything as it was.
#include "LogCapture.h"
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"

#include "support/TestOutlines.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <memory>
#include <string>
#include <vector>

using TykMath::Point2d;

namespace {

// Sets environment switches for one scope.
class EnvSwitches {
public:
    // A null value sets nothing, which lets a table row leave a switch out. Its name is noted all
    // the same, so the switch is unset at the end of the scope.
    EnvSwitches(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values) {
            names.append(name);
            if (value)
                qputenv(name, value);
        }
    }
    // Unsets the switches instead of restoring earlier values, so a row starts without what the
    // previous row set.
    ~EnvSwitches()
    {
        for (const char* n : names)
            qunsetenv(n);
    }

private:
    // Holds the pointers, not copies of the text, so the names must outlive the object; string
    // literals do.
    QList<const char*> names;
};

// Flips small closed outlines and compares each vertex, in list order, with its mirrored place. A
// flip has to pick a mirror line, move the vertices against whatever constraints hold them, carry
// along tab anchors and arc centres, and record its flag; a refused one has to put these back.
// Environment switches select how resisting constraints are treated, so the rows that need them
// set them for their own scope. Centre constraints are suppressed through state shared by all
// vertices, which is why many tests check that the suppression has ended.
class CarvingFlip : public ::testing::Test {
protected:
    Carving* outline(std::initializer_list<QPointF> points, Carving::Type type = Carving::VectorOutline)
    {
        Carving* c = TestOutlines::closedOutline(&board, 0, points, type);
        owned.emplace_back(c);
        // The count is taken after the carving was added, so names start at F1.
        c->name = QStringLiteral("F%1").arg(owned.size());
        return c;
    }
    // The right angle is at the first vertex, and no mirroring maps the shape onto itself, so a
    // flip always shows in the points. The box is 200 by 100 with its middle at (200, 150).
    Carving* triangle() { return outline({{100, 100}, {300, 100}, {100, 200}}); }
    // Construction points are included, so rows that add one list it among the expected points.
    static QList<QPointF> points(Carving* c)
    {
        QList<QPointF> out;
        for (Vertex* v : c->vertices())
            out.append(QPointF(v->ConsPoint::x, v->ConsPoint::y));
        return out;
    }
    void anchor(Vertex* v, int axis)
    {
        ConsPoint* origin = board.fixedPoint(0, VertexBoard::Origin);
        // The distance is the vertex's present coordinate, so the constraint already holds when it
        // is activated and moves nothing. Axis 1 ties x; the tests pass 2 to tie y.
        const double at = axis == 1 ? v->ConsPoint::x : v->ConsPoint::y;
        auto* d = new DistanceCons(origin, v, ConsValue::global(at, true), axis, nullptr);
        // A failure here leaves this helper but not the calling test, which runs on.
        ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    }
    int eventsWithCode(int code) const
    {
        // Events past the position have been undone and do not count.
        int n = 0;
        for (int i = 0; i < board.history->position; ++i)
            n += board.history->events[i]->code == code;
        return n;
    }
    void TearDown() override
    {
        // Backwards, so copies are destroyed ahead of their sources.
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

// Compares point by point in order: the same shape with its vertices listed from another start
// does not match.
bool near(const QList<QPointF>& a, const QList<QPointF>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x() - b[i].x()) > 1e-6 || std::abs(a[i].y() - b[i].y()) > 1e-6)
            return false;
    return true;
}

// Spells the points out for failure messages.
std::string show(const QList<QPointF>& l)
{
    std::string out;
    for (QPointF p : l)
        out += '(' + std::to_string(p.x()) + ',' + std::to_string(p.y()) + ')';
    return out;
}

} // namespace

TEST_F(CarvingFlip, MirrorsAboutTheRightLine)
{
    // A mirror about m takes x to 2m - x. The triangle's own middle is x = 200, so 100 becomes
    // 300; a construction point at 400 makes it 700, and the point form about 0 makes it -100. The
    // construction point lies on the line and stays.
    struct Row {
        const char* label;
        bool horizontal;
        bool construction; // a construction point at (400, 250) gives the line
        bool atPoint;      // the point form about (0, 0)
        QList<QPointF> expected;
    } const rows[] = {
        {"own middle, h", true, false, false, {{300, 100}, {100, 100}, {300, 200}}},
        {"own middle, v", false, false, false, {{100, 200}, {300, 200}, {100, 100}}},
        {"construction point, h", true, true, false, {{700, 100}, {500, 100}, {700, 200}, {400, 250}}},
        {"construction point, v", false, true, false, {{100, 400}, {300, 400}, {100, 300}, {400, 250}}},
        {"through a point, h", true, false, true, {{-100, 100}, {-300, 100}, {-100, 200}}},
        {"through a point, v", false, false, true, {{100, -100}, {300, -100}, {100, -200}}},
    };
    for (const Row& r : rows) {
        Carving* c = triangle();
        if (r.construction) {
            auto* v = new Vertex(c, Vertex::ConstructionPoint, 400, 250);
            c->vertices().append(v);
            v->inList = true;
            EXPECT_EQ(c->flipMid(r.horizontal), r.horizontal ? 400 : 250) << r.label;
        }
        const QList<QPointF> before = points(c);
        // Keeps the mark, so the undo below can go back to exactly this place.
        UndoEvent* mark = board.history->checkPoint(QStringLiteral("flip"));
        const bool ok = r.atPoint
                            ? (r.horizontal ? c->hFlip(true, Point2d(0, 0)) : c->vFlip(true, Point2d(0, 0)))
                            : (r.horizontal ? c->hFlip(true) : c->vFlip(true));
        EXPECT_TRUE(ok) << r.label;
        EXPECT_TRUE(near(points(c), r.expected)) << r.label << ": " << show(points(c));
        EXPECT_EQ(c->hFlipped, r.horizontal) << r.label;
        EXPECT_EQ(c->vFlipped, !r.horizontal) << r.label;
        // Left on, the suppression would reach carvings that have nothing to do with this flip.
        EXPECT_FALSE(Vertex::centerConstraintsSuppressed()) << r.label;

        // Undoing the step takes it all back.
        ASSERT_TRUE(board.history->undo(mark, true)) << r.label;
        EXPECT_TRUE(near(points(c), before)) << r.label << ": " << show(points(c));
        EXPECT_FALSE(c->hFlipped || c->vFlipped) << r.label;
    }
}

TEST_F(CarvingFlip, UnchangedFlagDoesNothing)
{
    Carving* c = triangle();
    // Set directly, so the flag says flipped while the points have not moved; a flip that ignored
    // the flag would move them.
    c->hFlipped = true;
    const int before = int(board.history->events.size());
    // Asking for the state the carving already has succeeds without an event.
    EXPECT_TRUE(c->hFlip(true));
    EXPECT_TRUE(c->vFlip(false));
    EXPECT_EQ(int(board.history->events.size()), before);
    EXPECT_TRUE(near(points(c), {{100, 100}, {300, 100}, {100, 200}}));
}

TEST_F(CarvingFlip, PatternCarvingOnlyTogglesItsFlag)
{
    Carving* c = outline({{100, 100}, {300, 100}, {300, 200}, {100, 200}}, Carving::PatternCarving);
    const QList<QPointF> before = points(c);
    EXPECT_TRUE(c->hFlip(true));
    EXPECT_TRUE(c->hFlipped);
    // Compared exactly, not with a tolerance, since the points must not be touched.
    EXPECT_EQ(points(c), before);
    EXPECT_EQ(eventsWithCode(Carving::HFlipEvent), 1);
}

TEST_F(CarvingFlip, CopyFlipsItsSource)
{
    // Pattern carvings: every member flips with its own event.
    auto* source = new Carving(&board, 0, Carving::PatternCarving);
    owned.emplace_back(source);
    auto* copy = new Carving(source, Carving::MirrorX, D<double>(), nullptr, -1);
    owned.emplace_back(copy);
    // The copy reflects its source, so it starts flipped.
    ASSERT_TRUE(copy->hFlipped);
    // Unflipping the copy is done by flipping the source: the two keep opposite flags, so both
    // change and both record an event.
    EXPECT_TRUE(copy->hFlip(false));
    EXPECT_TRUE(source->hFlipped);
    EXPECT_FALSE(copy->hFlipped);
    EXPECT_EQ(eventsWithCode(Carving::HFlipEvent), 2);

    // An outline's copies follow through their constraints; only the source
    // records the flip.
    Carving* outlineSource = triangle();
    // A linked copy is not mirrored, so unlike the one above it starts with the same flags as its
    // source.
    auto* outlineCopy = new Carving(outlineSource, Carving::LinkedCopy, D<double>(0, 300), nullptr, -1);
    owned.emplace_back(outlineCopy);
    EXPECT_TRUE(outlineCopy->vFlip(true));
    EXPECT_TRUE(outlineSource->vFlipped);
    // The request was made here, yet the flag lands on the source alone.
    EXPECT_FALSE(outlineCopy->vFlipped);
    // The source turns about its own middle, y = 150, so 100 and 200 change places.
    EXPECT_TRUE(near(points(outlineSource), {{100, 200}, {300, 200}, {100, 100}}))
        << show(points(outlineSource));
    EXPECT_EQ(eventsWithCode(Carving::VFlipEvent), 1);
}

TEST_F(CarvingFlip, AnchoredVertexBecomesTheMirrorLine)
{
    // The middle, x = 500, would send the anchored vertex to 600. Mirroring about the anchor
    // itself, x = 400, leaves it there and sends 600 to 200. Vertically the line is y = 100, and
    // 200 goes to 0.
    struct Row {
        const char* label;
        bool horizontal;
        QList<QPointF> expected;
    } const rows[] = {
        {"horizontal", true, {{400, 100}, {200, 100}, {200, 200}, {400, 200}}},
        {"vertical", false, {{400, 100}, {600, 100}, {600, 0}, {400, 0}}},
    };
    for (const Row& r : rows) {
        Carving* c = outline({{400, 100}, {600, 100}, {600, 200}, {400, 200}});
        anchor(c->vertices()[0], r.horizontal ? 1 : 2);
        EXPECT_TRUE(r.horizontal ? c->hFlip(true) : c->vFlip(true)) << r.label;
        EXPECT_TRUE(near(points(c), r.expected)) << r.label << ": " << show(points(c));
        EXPECT_FALSE(Vertex::centerConstraintsSuppressed()) << r.label;
    }
}

// A signed offset of 200 becomes -200 in the mirror image, so the flip and the constraint cannot
// both stand as they are. The rows show the outcomes: commit the reflection and let the constraint
// fail, refuse, or reflect the constraint as well.
TEST_F(CarvingFlip, ConstraintsTheMirrorWouldBreak)
{
    struct Row {
        const char* label;
        const char* exact;
        const char* cons;
        bool ok;
        QList<QPointF> expected;
        bool constraintHolds;
    } const rows[] = {
        {"exact reflection committed", nullptr, nullptr, true, {{300, 100}, {100, 100}, {300, 200}}, false},
        {"exact mode off: refused", "0", nullptr, false, {{100, 100}, {300, 100}, {100, 200}}, true},
        {"own constraints reflected", "0", "1", true, {{300, 100}, {100, 100}, {300, 200}}, true},
    };
    for (const Row& r : rows) {
        // Lives for one row, so the switches are gone before the next one starts.
        EnvSwitches env{{"HB_FLIP_EXACT", r.exact}, {"HB_FLIP_CONS", r.cons}};
        Carving* c = triangle();
        // The second vertex stands 200 to the right of the first.
        auto* d =
            new DistanceCons(c->vertices()[0], c->vertices()[1], ConsValue::global(200, true), 1, nullptr);
        ASSERT_TRUE(d->activate(SolveThorough, nullptr));
        // Tab anchors are plain points that no constraint moves, so the flip has to mirror them
        // itself.
        c->currentCut->setTabAnchors({Point2d(150, 100), Point2d(100, 150)}, false);

        // Opened after the set-up, so the messages looked for come from the flip.
        LogCapture log;
        EXPECT_EQ(c->hFlip(true), r.ok) << r.label;
        EXPECT_EQ(c->hFlipped, r.ok) << r.label;
        EXPECT_TRUE(near(points(c), r.expected)) << r.label << ": " << show(points(c));
        // Tells a kept constraint from a broken one; in the first row the flip succeeds although
        // the constraint no longer holds.
        EXPECT_EQ(std::abs(d->error()) < 0.01, r.constraintHolds) << r.label;
        EXPECT_FALSE(Vertex::centerConstraintsSuppressed()) << r.label;
        // Mirrored about x = 200, the anchors go from 150 to 250 and from 100 to 300; after a
        // refusal they must be where they were.
        const QList<Point2d> tabs = r.ok ? QList<Point2d>{Point2d(250, 100), Point2d(300, 150)}
                                         : QList<Point2d>{Point2d(150, 100), Point2d(100, 150)};
        ASSERT_NE(c->currentCut->tabAnchors, nullptr);
        EXPECT_EQ(*c->currentCut->tabAnchors, tabs) << r.label;
        EXPECT_EQ(log.contains("flip: committed the exact reflection (NoSolve)"), !r.exact) << r.label;
        if (r.cons) {
            EXPECT_TRUE(log.contains("flip: reflected 1 of this carving's own constraint(s)")) << r.label;
        }
        // A refused flip swaps the constraint back too.
        if (!r.ok) {
            // Reflecting this constraint means exchanging its two ends, so after a refusal the
            // first end must be the first vertex again.
            EXPECT_EQ(d->a(), c->vertices()[0]) << r.label;
        }
    }
}

TEST_F(CarvingFlip, CentredCarvingIsCentredAgain)
{
    Carving* c = triangle();
    ASSERT_TRUE(c->hCenter(true));
    double x = 0, w = 0;
    c->dimensions(&x, nullptr, &w, nullptr);
    // The left edge is at 668 and the width is 200, so the middle line is x = 768.
    ASSERT_EQ(x, 668);
    // Mirrored about the face's left edge, then brought back to the middle.
    EXPECT_TRUE(c->hFlip(true, Point2d(0, 0)));
    EXPECT_TRUE(c->hCentered);
    // The cached extent must not answer here, so a fresh measurement is forced.
    c->setDirty();
    c->dimensions(&x, nullptr, &w, nullptr);
    EXPECT_EQ(x, 668);
    // Position and width are the same as before the flip, so they cannot prove it; the vertex
    // check below does.
    EXPECT_EQ(w, 200);
    // Mirrored indeed: the right angle now sits on the right.
    EXPECT_NEAR(c->vertices()[0]->ConsPoint::x, 868, 1e-6);
}

TEST_F(CarvingFlip, ReflectAcrossALine)
{
    // Reflecting across y = x exchanges the coordinates, so (300, 100) becomes (100, 300). The
    // second row names the same line by another point and a longer direction, and the third uses a
    // negative one: neither length nor sign matters. A zero direction gives no line and is
    // refused.
    struct Row {
        const char* label;
        double ax, ay, ux, uy;
        bool ok;
        QList<QPointF> expected;
    } const rows[] = {
        {"y = x, unit", 0, 0, M_SQRT1_2, M_SQRT1_2, true, {{100, 100}, {100, 300}, {200, 100}}},
        {"y = x, long", 50, 50, 3, 3, true, {{100, 100}, {100, 300}, {200, 100}}},
        {"x = 0", 0, 0, 0, -2, true, {{-100, 100}, {-300, 100}, {-100, 200}}},
        {"zero direction", 0, 0, 0, 0, false, {{100, 100}, {300, 100}, {100, 200}}},
    };
    for (const Row& r : rows) {
        Carving* c = triangle();
        EXPECT_EQ(c->reflectAcrossLine(r.ax, r.ay, r.ux, r.uy), r.ok) << r.label;
        EXPECT_TRUE(near(points(c), r.expected)) << r.label << ": " << show(points(c));
        // A slanted mirror is neither a horizontal nor a vertical flip, so an outline's flag stays
        // clear even for x = 0.
        EXPECT_FALSE(c->hFlipped) << r.label;
        EXPECT_FALSE(Vertex::centerConstraintsSuppressed()) << r.label;
    }
    Carving* p = outline({{100, 100}, {300, 100}, {300, 200}, {100, 200}}, Carving::PatternCarving);
    // A pattern carving is not reflected point by point; success shows in its flag instead.
    EXPECT_TRUE(p->reflectAcrossLine(0, 0, 1, 1));
    EXPECT_TRUE(p->hFlipped);
}

TEST_F(CarvingFlip, ArcCentresAndDirections)
{
    // About x = 0 the centre (200, 150) goes to (-200, 150). In the last row exact mode is off and
    // the tie resists, so the flip is refused, and the direction stays unreversed although
    // reversal was requested.
    struct Row {
        const char* label;
        const char* exact;
        const char* revarc;
        bool tie; // a fixed x offset between the first two vertices resists
        bool ok;
        QPointF centre;
        bool reversed;
    } const rows[] = {
        {"centre follows", nullptr, nullptr, false, true, {-200, 150}, false},
        {"direction reversed on request", nullptr, "1", false, true, {-200, 150}, true},
        {"refused: all as it was", "0", "1", true, false, {200, 150}, false},
    };
    for (const Row& r : rows) {
        EnvSwitches env{{"HB_FLIP_EXACT", r.exact}, {"HB_FLIP_REVARC", r.revarc}};
        Carving* c = triangle();
        Vertex* a = c->vertices()[0];
        a->form = Vertex::ArcForm;
        ASSERT_TRUE(a->setCenter(200, 150, true, nullptr)) << r.label;
        if (r.tie) {
            // The second vertex has to stay 200 to the right of the first, which a mirror image
            // cannot satisfy.
            auto* d = new DistanceCons(a, c->vertices()[1], ConsValue::global(200, true), 1, nullptr);
            ASSERT_TRUE(d->activate(SolveThorough, nullptr)) << r.label;
        }
        EXPECT_EQ(c->hFlip(true, Point2d(0, 0)), r.ok) << r.label;
        const D<double> centre = a->center();
        EXPECT_TRUE(centre.zero) << r.label;
        // Checked for refused flips too, where the centre must be back at its old place.
        EXPECT_NEAR(centre.dx, r.centre.x(), 1e-6) << r.label;
        EXPECT_NEAR(centre.dy, r.centre.y(), 1e-6) << r.label;
        EXPECT_EQ(a->isArcReversed(), r.reversed) << r.label;
        EXPECT_FALSE(Vertex::centerConstraintsSuppressed()) << r.label;
    }
}

TEST_F(CarvingFlip, RefusedFlipKeepsTheCentring)
{
    // With exact mode off, a constraint that resists leads to a refusal.
    EnvSwitches env{{"HB_FLIP_EXACT", "0"}};
    Carving* c = triangle();
    auto* d = new DistanceCons(c->vertices()[0], c->vertices()[1], ConsValue::global(200, true), 1, nullptr);
    ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    // Centring shifts the whole carving, so the offset of 200 between the two vertices still holds
    // and both conditions are in force before the flip.
    ASSERT_TRUE(c->hCenter(true));
    // Taken after centring, since this is the state a refused flip has to return to.
    const QList<QPointF> centred = points(c);
    EXPECT_FALSE(c->hFlip(true));
    EXPECT_FALSE(c->hFlipped);
    // The flag has to survive as well as the position, or later moves would no longer keep the
    // carving on its line.
    EXPECT_TRUE(c->hCentered);
    EXPECT_TRUE(near(points(c), centred)) << show(points(c));
    EXPECT_FALSE(Vertex::centerConstraintsSuppressed());
}
