// Whole-outline operations: tilt across a mirror family with its undo, outline
// positions on flipped carvings, the old circle conversion, profile fitting
// and what the information panel may offer.
#include "TestBoard.h"

#include "carving/Carving.h"

#include "constraints/CenterPt.h"
#include "constraints/Vertex.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <memory>
#include <vector>

namespace {

// Exercises operations that act on a whole outline or on a family of mirrored copies, and reads
// the result from vertex positions, flags and history events. A change made on one member is
// expected to reach its relatives with the sign their mirroring calls for, and to come back in a
// single undo. Operations that cannot apply must answer false and leave type and points as they
// were. The walk to the board's margin needs neither board nor carving, so it is checked without
// the fixture.
class CarvingFitTilt : public ::testing::Test {
protected:
    Carving* outline(std::initializer_list<QPointF> list, bool closedShape,
                     Carving::Type type = Carving::VectorOutline)
    {
        auto* c = new Carving(&board, 0, type);
        owned.emplace_back(c);
        for (QPointF p : list) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            v->inList = true;
        }
        c->closed = closedShape;
        c->updateVertices(false);
        return c;
    }
    Carving* copyOf(Carving* source, int mirror)
    {
        // The copy stays tied to its source, which is how a change made on either one reaches the
        // family.
        auto* c = new Carving(source, mirror, D<double>(), nullptr, -1);
        owned.emplace_back(c);
        return c;
    }
    Vertex* addCentre(Carving* c, double x, double y)
    {
        auto* v = new Vertex(c, Vertex::ConstructionPoint, x, y);
        c->vertices().append(v);
        v->inList = true;
        // The outline was already updated once when it was built; the added vertex calls for
        // another pass.
        c->updateVertices(false);
        return v;
    }
    // Keeps list order but filters by type, so a centre does not mix with the outline points.
    static QList<QPointF> points(const Carving* c, Vertex::Type type = Vertex::OutlinePoint)
    {
        QList<QPointF> out;
        for (Vertex* v : c->vertices())
            if (v->vertexType == type)
                out.append(QPointF(v->ConsPoint::x, v->ConsPoint::y));
        return out;
    }
    int events(int code) const
    {
        int n = 0;
        // Stops at the present position: events that were undone stay in the list for redo and
        // must not be counted.
        for (int i = 0; i < board.history->position; ++i)
            n += board.history->events[i]->code == code;
        return n;
    }
    void TearDown() override
    {
        // Sources are pushed before their copies, so going from the back destroys the copies
        // first.
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

TEST_F(CarvingFitTilt, TiltMovesAcrossTheFamilyMirroredAndUndoes)
{
    Carving* master = outline({{100, 100}, {200, 100}, {200, 200}}, true);
    Carving* lr = copyOf(master, Carving::MirrorX);
    Carving* tb = copyOf(master, Carving::MirrorY);
    Carving* both = copyOf(master, Carving::MirrorXY);
    board.history->checkPoint(QStringLiteral("Tilt"));
    // Set on a copy, not on the master. A left-right mirror negates the horizontal tilt, so the
    // master gets -10; the copy mirrored both ways agrees with this one at 10, and the top-bottom
    // copy agrees with the master at -10.
    ASSERT_TRUE(lr->setHTiltAngle(10));
    EXPECT_FLOAT_EQ(master->hTiltAngle, -10);
    EXPECT_FLOAT_EQ(lr->hTiltAngle, 10);
    EXPECT_FLOAT_EQ(both->hTiltAngle, 10);
    EXPECT_FLOAT_EQ(tb->hTiltAngle, -10);
    // One event for each of the four members.
    EXPECT_EQ(events(Carving::HTiltEvent), 4);
    EXPECT_TRUE(master->tiltChanged && tb->tiltChanged);

    // Within the tolerance: nothing is recorded.
    const int position = board.history->position;
    // Half a thousandth away from the present 10, which counts as success without a change.
    EXPECT_TRUE(lr->setHTiltAngle(10.0005f));
    EXPECT_EQ(board.history->position, position);

    // The four events belong to one step, so a single undo clears the whole family and a single
    // redo brings it back.
    ASSERT_TRUE(board.history->undo(nullptr, false));
    for (Carving* c : {master, lr, tb, both})
        EXPECT_FLOAT_EQ(c->hTiltAngle, 0);
    ASSERT_TRUE(board.history->redo(nullptr));
    EXPECT_FLOAT_EQ(master->hTiltAngle, -10);
    EXPECT_FLOAT_EQ(tb->hTiltAngle, -10);

    // Vertical: the top-bottom copies see it negated.
    board.history->checkPoint(QStringLiteral("Tilt V"));
    // The left-right copy keeps the master's sign this time, since its mirror does not touch the
    // vertical.
    ASSERT_TRUE(master->setVTiltAngle(4));
    EXPECT_FLOAT_EQ(tb->vTiltAngle, -4);
    EXPECT_FLOAT_EQ(both->vTiltAngle, -4);
    EXPECT_FLOAT_EQ(lr->vTiltAngle, 4);
    EXPECT_EQ(events(Carving::VTiltEvent), 4);
}

TEST_F(CarvingFitTilt, FallThroughGivesEveryMemberAnEvent)
{
    Carving* master = outline({{100, 100}, {200, 100}, {200, 200}}, true);
    Carving* lr = copyOf(master, Carving::MirrorX);
    Carving* tb = copyOf(master, Carving::MirrorY);
    // Written directly to the field, so this leaves no event of its own.
    tb->tiltMaskFallThrough = true; // already has it: still gets an event
    board.history->checkPoint(QStringLiteral("Mask"));
    ASSERT_TRUE(lr->setTiltMaskFallThrough(true));
    EXPECT_TRUE(master->tiltMaskFallThrough && lr->tiltMaskFallThrough && tb->tiltMaskFallThrough);
    // Three members, three events, although one of them already had the value.
    EXPECT_EQ(events(Carving::TiltMaskEvent), 3);
    // Undo gives each member its own earlier value back, rather than clearing the flag across the
    // family.
    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_FALSE(master->tiltMaskFallThrough);
    EXPECT_FALSE(lr->tiltMaskFallThrough);
    EXPECT_TRUE(tb->tiltMaskFallThrough) << "its event holds the value it had";
}

TEST_F(CarvingFitTilt, OutlinePositionsCountFromTheEndWhenFlippedOneWay)
{
    Carving* c = outline({{0, 0}, {100, 0}}, false);
    int at = -1;
    // Positions are truncated; the smooth path's length is a hair over 100.
    ASSERT_TRUE(c->distanceAtPoint(25, 0, &at));
    // Positions are in hundredths of a unit, so 25 along the line is 2500; the slack of 1 covers
    // the truncation.
    EXPECT_NEAR(at, 2500, 1);
    c->hFlipped = true;
    ASSERT_TRUE(c->distanceAtPoint(25, 0, &at));
    // One flip counts from the other end: 10000 - 2500 = 7500.
    EXPECT_NEAR(at, 7500, 1);
    c->vFlipped = true;
    ASSERT_TRUE(c->distanceAtPoint(25, 0, &at));
    // The second flip cancels the first, and counting starts at the first vertex again.
    EXPECT_NEAR(at, 2500, 1);

    c->vFlipped = false;
    double x = -1, y = -1;
    // The inverse follows the same rule: with one flip, position 0 is the last vertex, at x = 100.
    ASSERT_TRUE(c->pointAtDistance(0, &x, &y, nullptr, nullptr, Vertex::OutlinePoint));
    EXPECT_NEAR(x, 100, 0.5);
    EXPECT_NEAR(y, 0, 0.5);
}

TEST_F(CarvingFitTilt, OldCircleBecomesFourArcs)
{
    // Four points at distance 2 from the centre (5, 5), a quarter turn apart.
    Carving* circle = outline({{7, 5}, {5, 7}, {3, 5}, {5, 3}}, true, Carving::OvalOutline);
    addCentre(circle, 5, 5);
    ASSERT_TRUE(circle->convertToArcCLines());
    EXPECT_EQ(circle->carvingType(), Carving::VectorOutline);
    EXPECT_TRUE(circle->closed);
    // Four arcs need five outline points: the first point is repeated at the end to finish the
    // last arc.
    EXPECT_EQ(points(circle), (QList<QPointF>{{7, 5}, {5, 7}, {3, 5}, {5, 3}, {7, 5}}));
    EXPECT_EQ(points(circle, Vertex::ConstructionPoint), (QList<QPointF>{{5, 5}}));
    for (Vertex* v : circle->vertices())
        if (v->vertexType == Vertex::OutlinePoint) {
            EXPECT_EQ(v->form, Vertex::ArcForm);
        }

    // Reaches 2 across but 3 down, so circular arcs would not fit and the conversion is refused.
    Carving* oval = outline({{7, 5}, {5, 8}, {3, 5}, {5, 2}}, true, Carving::OvalOutline);
    addCentre(oval, 5, 5);
    EXPECT_FALSE(oval->convertToArcCLines());
    EXPECT_EQ(oval->carvingType(), Carving::OvalOutline);

    // These points do lie on a circle, but one of the four is absent, which is refused too.
    Carving* three = outline({{7, 5}, {5, 7}, {3, 5}}, true, Carving::OvalOutline);
    addCentre(three, 5, 5);
    EXPECT_FALSE(three->convertToArcCLines());
    EXPECT_EQ(three->carvingType(), Carving::OvalOutline);
}

TEST_F(CarvingFitTilt, FittingMapsTheEndsOntoTheSpan)
{
    Carving* profile = outline({{2, 1}, {7, 3}, {12, 4}}, false);
    // The ends at x = 2 and x = 12 go to 0 and 5, so the middle goes to (7 - 2) / 10 * 5 = 2.5.
    // Heights are not scaled.
    ASSERT_TRUE(profile->fitVertices(0, 5));
    EXPECT_EQ(points(profile), (QList<QPointF>{{0, 1}, {2.5, 3}, {5, 4}}));

    // Ends on one x give no range: nothing moves, nothing becomes NaN.
    Carving* upright = outline({{2, 0}, {7, 3}, {2, 6}}, false);
    EXPECT_FALSE(upright->fitVertices(0, 5));
    EXPECT_EQ(points(upright), (QList<QPointF>{{2, 0}, {7, 3}, {2, 6}}));

    std::vector<float> cells(10 * 10, 1000.0f);
    auto* relief = new Carving(
        &board, 0, Pattern(QStringLiteral("R"), 10, 10, cells.data(), 1048576, 0, 0, 0, 0), 0, 0, 10, 10, 0);
    owned.emplace_back(relief);
    // A carving made from a pattern has no profile to stretch.
    EXPECT_FALSE(relief->fitVertices(0, 5));
}

TEST_F(CarvingFitTilt, Capabilities)
{
    Carving* closedFigure = outline({{0, 0}, {10, 0}, {10, 10}}, true);
    // The same points as the closed figure, so differing answers come from the closed flag alone.
    Carving* open = outline({{0, 0}, {10, 0}, {10, 10}}, false);
    EXPECT_TRUE(closedFigure->canExtrude());
    EXPECT_FALSE(open->canExtrude());
    EXPECT_TRUE(closedFigure->canPuff());
    EXPECT_TRUE(closedFigure->isVectorGroupable());
    EXPECT_FALSE(open->isVectorGroupable());
    EXPECT_FALSE(closedFigure->canRevolve()) << "no construction centre";
    // Set after the checks above, because it takes away an ability the figure just had.
    closedFigure->decorated = true;
    EXPECT_FALSE(closedFigure->canExtrude()) << "decorated is not plain";

    std::vector<float> cells(10 * 10, 1000.0f);
    auto* relief = new Carving(
        &board, 0, Pattern(QStringLiteral("R"), 10, 10, cells.data(), 1048576, 0, 0, 0, 0), 0, 0, 10, 10, 0);
    owned.emplace_back(relief);
    EXPECT_FALSE(relief->hasFlatten()) << "a flat board";
    // The answer follows the board at the time of the call, so the same relief gains it without
    // being rebuilt.
    board.rotary = true;
    EXPECT_TRUE(relief->hasFlatten());
    EXPECT_FALSE(relief->isVectorGroupable()) << "no text outline";
}

TEST(CarvingMarginWalk, ReachesTheMarginOrStopsWhenTheEndTurnsBack)
{
    // The path has to be ended after its points before it can be walked.
    auto straight = [](QPointF a, QPointF b) {
        Path p;
        p.put(a.x(), a.y(), 0);
        p.put(b.x(), b.y(), 0);
        p.end();
        return p;
    };
    // The board is 100 by 50 with a margin of 5, so the right-hand goal is x = 105. The third row
    // starts 3 outside the left edge and heads inward; the fourth ends at 102, short of the goal.
    // endX has no meaning where ok is false.
    struct Case {
        const char* label;
        QPointF from, to;
        bool forward;
        bool ok;
        double endX;
    } const cases[] = {
        {"out through the right edge", {95, 25}, {120, 25}, true, true, 105},
        {"walked backwards from the far end", {95, 25}, {120, 25}, false, true, 105},
        {"back onto the board from the left", {-3, 25}, {20, 25}, true, false, 0},
        {"runs out before the margin", {95, 25}, {102, 25}, true, false, 0},
    };
    for (const Case& k : cases) {
        const Path path = straight(k.from, k.to);
        PathIterator it(&path, PathIterator::Plain);
        double x = k.from.x(), y = k.from.y();
        if (!k.forward) {
            // A backward walk starts from the far end, so the iterator and the coordinates must be
            // moved there together.
            it.index = path.stepCount();
            x = k.to.x(), y = k.to.y();
        }
        // The coordinates are passed in as the start and come back as the point reached.
        EXPECT_EQ(Carving::walkToMargin(it, x, y, k.forward, 100, 50, 5), k.ok) << k.label;
        if (k.ok) {
            EXPECT_NEAR(x, k.endX, 1e-9) << k.label;
        }
        // Holds for failed walks too, as the path is level.
        EXPECT_DOUBLE_EQ(y, 25) << k.label;
    }
}

// A plain copy of an arc figure (the booleans work on such copies) keeps
// each arc's centre: a centre of its own at the same place.
TEST_F(CarvingFitTilt, PlainCopyKeepsArcCentres)
{
    // Two half circles of radius 2 about (5, 5); the third vertex closes the figure and gets no
    // centre.
    Carving* circle = outline({{7, 5}, {3, 5}, {7, 5}}, true);
    for (int i = 0; i < 2; ++i) {
        circle->vertices()[i]->form = Vertex::ArcForm;
        ASSERT_TRUE(circle->vertices()[i]->setCenter(5, 5, false, nullptr, true));
    }
    circle->updateVertices(true);
    auto* copy = new Carving(circle, Carving::PlainCopy, D<double>(), nullptr, -1);
    owned.emplace_back(copy);
    for (int i = 0; i < 2; ++i) {
        Vertex* v = copy->vertices()[i];
        ASSERT_NE(v->centerPt, nullptr) << i;
        // A shared centre would tie the copy to its original, so the pointers must differ while
        // the positions agree.
        EXPECT_NE(v->centerPt, circle->vertices()[i]->centerPt) << i;
        // The new centre must name the copied vertex as its owner, not the one it was copied from.
        EXPECT_EQ(v->centerPt->owner, v) << i;
        const D<double> c = v->center();
        EXPECT_DOUBLE_EQ(c.dx, 5) << i;
        EXPECT_DOUBLE_EQ(c.dy, 5) << i;
        EXPECT_DOUBLE_EQ(v->radius(), circle->vertices()[i]->radius()) << i;
    }
    EXPECT_EQ(copy->vertices()[2]->centerPt, nullptr);
}

} // namespace
