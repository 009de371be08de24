// Arc segments and their centres: the radius and tangency constraints a fixed
// centre keeps, releasing it, the radius, moving the centre, the sweep
// direction and the arc's midpoint, on masters and on mirror copies.
#include "VertexFixture.h"

#include "constraints/AngleCons.h"
#include "constraints/CenterPt.h"
#include "constraints/DistanceCons.h"

#include <cmath>

namespace {

// The tests build small figures around one arc vertex, s, fix or release its centre, and then read
// back the centre, its constraints and the recorded events. The centre hangs on the vertex where
// the arc starts, and ties it to that vertex, to the arc's end and, at tangent joins, to the
// neighbouring segments. Constraints live in one registry shared by all figures, so loops that
// build a figure per pass clear it first. Mirror copies hold no centre of their own: edits made on
// them land on the master. The fields are overwritten by each figure, and a test sets just those
// it needs.
class VertexArcTest : public VertexFixture {
protected:
    // The constraints of a centre by role.
    struct Roles {
        Constraint* startRadius = nullptr;
        Constraint* endRadius = nullptr;
        Constraint* inTangent = nullptr;
        Constraint* outTangent = nullptr;
    };
    // Distances are told apart by their second variable: the centre's owner marks the start
    // radius, and a distance to anything else is taken as the end radius. Other constraints are
    // matched by the address of the angle value they use. A role without a constraint stays null,
    // so callers check before following a pointer.
    static Roles roles(Vertex::CenterPt* c)
    {
        Roles r;
        for (int i = 0; i < c->constraints.count; ++i) {
            Constraint* k = c->constraints.at(i);
            if (k->kind == Constraint::Distance)
                (k->var(1) == c->owner ? r.startRadius : r.endRadius) = k;
            else if (k->var(3) == &c->inTangent)
                r.inTangent = k;
            else if (k->var(3) == &c->outTangent)
                r.outTangent = k;
        }
        return r;
    }
    // Counts over the whole registry rather than one centre, so the figure under test has to be
    // the only one with angles.
    int registeredAngles() const
    {
        int n = 0;
        const DynList<Constraint>& all = Constraint::constraints();
        for (int i = 0; i < all.count; ++i)
            n += all.at(i)->kind == Constraint::Angle;
        return n;
    }

    // A line from P (0, 0) to S (10, 0), an arc to N about (10, 10) (or, reversed,
    // about (10, -10)), and a line on to M, both joins tangent.
    void tangentFigure(bool reversed)
    {
        c = newCarving();
        // Flipping the sign of y mirrors the figure about the x axis. Either way the radius at S
        // is vertical against a horizontal line, and the radius at N is horizontal against a
        // vertical line, so both joins are tangent with radius 10.
        const double side = reversed ? -1 : 1;
        p = c->add(0, 0);
        s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
        n = c->add(20, 10 * side);
        m = c->add(20, 20 * side);
        s->join = Vertex::TangentJoin;
        n->join = Vertex::TangentJoin;
        if (reversed)
            s->flags |= Vertex::ArcReversed;
    }

    FakeCarving* c = nullptr;
    Vertex *p = nullptr, *s = nullptr, *n = nullptr, *m = nullptr;
};

TEST_F(VertexArcTest, AFixedCentreKeepsRadiiAndTangents)
{
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        Constraint::clearAll();
        tangentFigure(reversed);
        ASSERT_TRUE(s->setCenter(10, reversed ? -10 : 10, true, nullptr));
        Vertex::CenterPt* centre = s->centerPt;
        ASSERT_TRUE(centre && centre->fixed);
        EXPECT_DOUBLE_EQ(centre->radius.value, 10);
        const Roles r = roles(centre);
        ASSERT_TRUE(r.startRadius && r.endRadius && r.inTangent && r.outTangent);
        EXPECT_TRUE(r.startRadius->isActive() && r.endRadius->isActive());
        EXPECT_TRUE(r.inTangent->isActive() && r.outTangent->isActive());
        // A line before: 270 degrees, or 90 for a reversed arc; the line after the other way.
        EXPECT_DOUBLE_EQ(centre->inTangent.value, reversed ? 90 : 270);
        EXPECT_DOUBLE_EQ(centre->outTangent.value, reversed ? 270 : 90);
        // Each tangent angle is measured against the far end of the adjoining line, P or M, not
        // against the arc's own ends.
        EXPECT_EQ(r.inTangent->var(2), p);
        EXPECT_EQ(r.outTangent->var(2), m);
        // Nothing had to move: the figure was already tangent.
        EXPECT_NEAR(n->ConsPoint::x, 20, 0.011);
        EXPECT_EQ(s->radius(), 10);
        EXPECT_TRUE(s->chkCenter(true));
    }
}

TEST_F(VertexArcTest, ReleasingSwitchesRadiiOffAndRemovesTangents)
{
    tangentFigure(false);
    ASSERT_TRUE(s->setCenter(10, 10, true, nullptr));
    // After the release only the two radius pointers may still be followed. The tangent
    // constraints have left the registry by then, which is why they are counted and not
    // dereferenced.
    const Roles before = roles(s->centerPt);
    ASSERT_EQ(registeredAngles(), 2);
    ASSERT_TRUE(s->clrCenter(true));
    EXPECT_FALSE(s->centerPt->fixed);
    EXPECT_TRUE(Constraint::isRegistered(before.startRadius));
    EXPECT_TRUE(Constraint::isRegistered(before.endRadius));
    EXPECT_FALSE(before.startRadius->isActive());
    EXPECT_FALSE(before.endRadius->isActive());
    EXPECT_EQ(registeredAngles(), 0);
    EXPECT_FALSE(s->clrCenter(true)) << "already released";
    // The centre object survives the release, but without its fixed flag the arc reports radius 0.
    EXPECT_EQ(s->radius(), 0);

    // A later fix switches the same radii back on.
    ASSERT_TRUE(s->setCenter(10, 10, true, nullptr));
    const Roles after = roles(s->centerPt);
    EXPECT_EQ(after.startRadius, before.startRadius);
    EXPECT_TRUE(after.startRadius->isActive());

    // Undo of the release step brings the fixed flag back.
    Undo* h = history();
    // The checkpoint starts a new undo step, so the undo takes back the release alone and not the
    // centre set before it.
    h->checkPoint(QStringLiteral("release"));
    ASSERT_TRUE(s->clrCenter(true));
    ASSERT_TRUE(h->undo(nullptr, false));
    EXPECT_TRUE(s->centerPt->fixed);
}

TEST_F(VertexArcTest, SuppressionTreatsEveryCentreAsReleased)
{
    tangentFigure(false);
    ASSERT_TRUE(s->setCenter(10, 10, true, nullptr));
    const Roles r = roles(s->centerPt);
    Vertex::suppressCenterConstraints(true);
    // The suppression is static and covers every centre, so it must be switched off again even
    // when this check fails. EXPECT carries on to that call, where ASSERT would return and leave
    // it on for later tests.
    EXPECT_TRUE(s->centerPt->checkConstraints(true));
    Vertex::suppressCenterConstraints(false);
    EXPECT_FALSE(r.startRadius->isActive());
    EXPECT_EQ(registeredAngles(), 0);
    // Unlike clrCenter, suppression leaves the flag set; only the constraints give way.
    EXPECT_TRUE(s->centerPt->fixed);
}

TEST_F(VertexArcTest, EndRadiusOnlyForAnEndOnTheCircle)
{
    struct Case {
        double endX;
        bool tied;
    };
    // Radius 10: 10.05 is 0.5% off the circle, 10.2 is 2% off.
    for (const Case& k : {Case{10.05, true}, Case{10.2, false}}) {
        SCOPED_TRACE(k.endX);
        Constraint::clearAll();
        c = newCarving();
        s = c->add(0, 0, Vertex::OutlinePoint, Vertex::ArcForm);
        // The end lies level with the centre (0, 10), so endX is its distance from the centre, to
        // compare with the start's 10.
        n = c->add(k.endX, 10);
        ASSERT_TRUE(s->setCenter(0, 10, true, nullptr));
        const Roles r = roles(s->centerPt);
        EXPECT_TRUE(r.startRadius != nullptr);
        EXPECT_EQ(r.endRadius != nullptr, k.tied);
    }
}

TEST_F(VertexArcTest, TangentAfterAnotherArc)
{
    struct Case {
        bool prevReversed, reversed;
        double centreY;
        double angle;
    };
    // The previous arc runs about (10, 20) into S (10, 0).
    const Case cases[] = {{false, false, 10, 0}, {false, true, -10, 180}, {true, false, -10, 180}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        Constraint::clearAll();
        c = newCarving();
        p = c->add(-10, 20, Vertex::OutlinePoint, Vertex::ArcForm);
        s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
        // This puts N one radius to the right of the centre and level with it, at (20, 10) or (20,
        // -10), so it lies on the circle in each case.
        n = c->add(10 + std::fabs(k.centreY), k.centreY);
        if (k.prevReversed)
            p->flags |= Vertex::ArcReversed;
        if (k.reversed)
            s->flags |= Vertex::ArcReversed;
        // The previous arc needs its centre first, because the tangent at S is tied to that centre
        // instead of an outline point.
        ASSERT_TRUE(p->setCenter(10, 20, true, nullptr));
        s->join = Vertex::TangentJoin;
        s->setCenter(10, k.centreY, true, nullptr);
        const Roles r = roles(s->centerPt);
        ASSERT_TRUE(r.inTangent);
        EXPECT_EQ(r.inTangent->var(2), p->centerPt);
        // Both centres lie on the vertical through S. With (10, 20) and (10, 10) on the same side
        // the angle is 0; with (10, -10) on the opposite side it is 180, which happens when just
        // one of the arcs is reversed.
        EXPECT_DOUBLE_EQ(s->centerPt->inTangent.value, k.angle);
    }
}

TEST_F(VertexArcTest, MirrorCopiesWorkOnTheMastersCentre)
{
    // The board is 100 wide and the copy is mirrored in x, so a master's x appears as 100 - x: 10
    // becomes 90 and 20 becomes 80, while y stays.
    board = std::make_unique<FakeBoard>(100, 100);
    c = newCarving();
    s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    n = c->add(20, 10);
    FakeCarving* copy = newCarving();
    copy->mirrorOf(c, 1);
    Vertex* cs = copy->add(90, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    copy->add(80, 10);

    // In the copy's coordinates the centre is at (90, 10): the master's at (10, 10).
    ASSERT_TRUE(cs->setCenter(90, 10, true, nullptr));
    EXPECT_EQ(cs->centerPt, nullptr);
    ASSERT_TRUE(s->centerPt);
    EXPECT_DOUBLE_EQ(s->centerPt->ConsPoint::x, 10);
    EXPECT_DOUBLE_EQ(s->centerPt->ConsPoint::y, 10);
    const D<double> seen = cs->center();
    // In the answer of center() this flag says that a fixed centre exists; it is false once the
    // centre is unset.
    EXPECT_TRUE(seen.zero);
    EXPECT_DOUBLE_EQ(seen.dx, 90);
    EXPECT_DOUBLE_EQ(seen.dy, 10);
    EXPECT_DOUBLE_EQ(cs->radius(), 10);
    EXPECT_TRUE(cs->chkCenter(true));
    // Fixing a centre does not fix the radius; that takes setRadius with true.
    EXPECT_FALSE(cs->radiusFixed());

    // A copy's own centre keeps no constraints.
    Vertex::CenterPt own(cs, 1, 1);
    // Marked fixed by hand, so that a released state cannot be the reason for the false answer.
    own.fixed = true;
    EXPECT_FALSE(own.checkConstraints(true));

    // Reversing on the copy reverses the master and turns the copy the other way.
    const bool copyBefore = cs->isArcReversed();
    ASSERT_TRUE(cs->reverseArc(true));
    EXPECT_TRUE(s->isArcReversed());
    EXPECT_NE(cs->isArcReversed(), copyBefore);
    EXPECT_TRUE(cs->clrCenter(true));
    EXPECT_FALSE(s->centerPt->fixed);
}

TEST_F(VertexArcTest, ReversingTwiceChangesNothingTheSecondTime)
{
    c = newCarving();
    s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    n = c->add(20, 10);
    ASSERT_TRUE(s->reverseArc(true));
    // Counted after the first reversal: the repeat must add no event, or the single undo below
    // would not reach the real change.
    const int events = history()->events.size();
    EXPECT_FALSE(s->reverseArc(true));
    EXPECT_EQ(history()->events.size(), events);
    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_FALSE(s->isArcReversed());
}

TEST_F(VertexArcTest, RadiusOfLinesAndUnsetCentres)
{
    c = newCarving();
    Vertex* line = c->add(0, 0);
    s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    c->add(20, 10);
    EXPECT_EQ(line->radius(), 0);
    EXPECT_EQ(s->radius(), 0);
    EXPECT_FALSE(s->radiusFixed());
    EXPECT_FALSE(s->setRadius(5, true));
    Vertex loose(c, Vertex::OutlinePoint, 1.0, 1.0);
    EXPECT_FALSE(loose.setCenter(0, 0, true, nullptr)) << "not in its carving's list";
}

TEST_F(VertexArcTest, SetRadiusSolvesAndLeavesTheRadiusAsAsked)
{
    c = newCarving();
    s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    n = c->add(20, 10);
    ASSERT_TRUE(s->setCenter(10, 10, true, nullptr));
    ASSERT_TRUE(s->setRadius(12, false));
    EXPECT_NEAR(s->radius(), 12, 0.02);
    // Measured from the positions, this shows that the arc's end followed the new radius and not
    // just the stored value.
    EXPECT_NEAR(
        std::hypot(n->ConsPoint::x - s->centerPt->ConsPoint::x, n->ConsPoint::y - s->centerPt->ConsPoint::y),
        12, 0.02);
    EXPECT_FALSE(s->radiusFixed());
    ASSERT_TRUE(s->setRadius(14, true));
    EXPECT_TRUE(s->radiusFixed());
    EXPECT_NEAR(s->radius(), 14, 0.02);
}

// A refused radius or centre leaves nothing behind, with or without a board history.
TEST_F(VertexArcTest, RefusedEditsRollBackCompletely)
{
    for (bool withHistory : {true, false}) {
        SCOPED_TRACE(withHistory);
        Constraint::clearAll();
        c = newCarving();
        s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
        n = c->add(20, 10);
        ASSERT_TRUE(s->setCenter(10, 10, true, nullptr));
        // Dropped only after the centre is set, so the refused edits are the ones that run without
        // a history.
        if (!withHistory)
            board->history.reset();
        // Nothing can move: no radius but 10 fits.
        s->setReadOnly(true, nullptr);
        n->setReadOnly(true, nullptr);
        s->centerPt->setReadOnly(true, nullptr);
        EXPECT_FALSE(s->setRadius(12, true));
        EXPECT_DOUBLE_EQ(s->centerPt->radius.value, 10);
        // The refused call also asked for the radius to be fixed, so that mark has to be rolled
        // back along with the value.
        EXPECT_FALSE(s->centerPt->radius.isReadOnly());

        // The centre is free again, so its own read-only mark cannot be what refuses the move. S
        // and N stay held, and recentring is made to fail.
        s->centerPt->setReadOnly(false, nullptr);
        c->recenterResult = false;
        EXPECT_FALSE(s->setCenter(12, 12, true, nullptr));
        EXPECT_DOUBLE_EQ(s->centerPt->ConsPoint::x, 10);
        EXPECT_DOUBLE_EQ(s->centerPt->ConsPoint::y, 10);
        EXPECT_TRUE(s->centerPt->fixed);
        c->recenterResult = true;
        board->history = std::make_unique<Undo>(100);
    }
}

TEST_F(VertexArcTest, AFirstCentreThatCannotBeKeptIsUnsetAgain)
{
    c = newCarving();
    s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    c->add(20, 10);
    c->recenterResult = false;
    EXPECT_FALSE(s->setCenter(10, 10, false, nullptr));
    ASSERT_TRUE(s->centerPt);
    // There was no earlier centre to return to, so the object remains but is released. In the test
    // above, a centre that was already fixed stays fixed at its old place.
    EXPECT_FALSE(s->centerPt->fixed);
    EXPECT_FALSE(s->center().zero);
    EXPECT_TRUE(history()->events.isEmpty()) << "an edit that is not undoable leaves no events";
}

TEST_F(VertexArcTest, ArcMidpoint)
{
    c = newCarving();
    s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    n = c->add(0, 10);
    double x = 0, y = 0;
    // Without a centre the answer is the middle of the chord from (10, 0) to (0, 10).
    ASSERT_TRUE(s->arcMidpoint(&x, &y));
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);

    // About the origin from angle 0 to 90 degrees: the short way, or reversed
    // the three-quarter way round through the far side.
    ASSERT_TRUE(s->setCenter(0, 0, true, nullptr));
    ASSERT_TRUE(s->arcMidpoint(&x, &y));
    EXPECT_NEAR(x, 10 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(y, 10 / std::sqrt(2.0), 1e-9);
    // Reversed, the sweep runs from 0 down to -270 degrees, so its middle is at -135, the point
    // opposite the earlier one at 45.
    ASSERT_TRUE(s->reverseArc(true));
    ASSERT_TRUE(s->arcMidpoint(&x, &y));
    EXPECT_NEAR(x, -10 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(y, -10 / std::sqrt(2.0), 1e-9);

    // From 90 degrees to 0 with the flag clear: the end angle gains a full turn.
    Vertex* t = c->add(0, 10, Vertex::OutlinePoint, Vertex::ArcForm);
    c->add(10, 0);
    ASSERT_TRUE(t->setCenter(0, 0, true, nullptr));
    ASSERT_TRUE(t->arcMidpoint(&x, &y));
    // The sweep runs from 90 to 360 degrees, and its middle, 225, is the same point as in the
    // reversed case.
    EXPECT_NEAR(x, -10 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(y, -10 / std::sqrt(2.0), 1e-9);

    EXPECT_FALSE(n->arcMidpoint(&x, &y)) << "a line";
}

} // namespace
