// The constraint registry, switching constraints on, copies between figures and flips.
#include "ConsFixture.h"

#include "constraints/AngleCons.h"
#include "constraints/ConsFigure.h"
#include "constraints/DistanceCons.h"
#include "constraints/EqualCons.h"
#include "constraints/MidpointCons.h"

#include "core/Undo.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Covers the life of a constraint: it is registered when made, switched on by a solve, removed or
// cleared, copied to another figure and mirrored. Much of it depends on the registry keeping its
// order, since the tests find new constraints by their position in it.
class ConstraintTest : public ConsFixture {};

// A figure of free points with optional arc centres, as a carving shows its vertices.
class TestFigure : public ConsFigure {
public:
    // Points zigzag 10 apart in x, with y alternating between 0 and 10. Four points from dx 0 lie
    // at (0, 0), (10, 10), (20, 0) and (30, 10), so points 0 and 2, and also 1 and 3, are 20 apart
    // in x.
    explicit TestFigure(int n, double dx = 0)
    {
        for (int i = 0; i < n; ++i) {
            points.push_back(new ConsPoint(dx + 10 * i, (i % 2) * 10, false));
            centres.push_back(nullptr);
        }
    }
    // The figure owns its points: made with new and not through pt(), they are not free-standing
    // variables, and clearAll() leaves them alone. The centres may be null, which delete accepts.
    ~TestFigure() override
    {
        for (ConsPoint* p : points)
            delete p;
        for (ConsPoint* p : centres)
            delete p;
    }
    int pointCount() const override { return int(points.size()); }
    // The index is not checked; it must lie between 0 and pointCount() - 1.
    ConsPoint* pointAt(int i) const override { return points[i]; }
    ConsPoint* arcCentreAt(int i) const override { return centres[i]; }
    std::vector<ConsPoint*> points;
    // Kept the same length as points, so one index serves both; null means the vertex has no arc
    // centre.
    std::vector<ConsPoint*> centres;
};

TEST_F(ConstraintTest, NewConstraintsAreRegisteredInactiveAndListedByTheirVariables)
{
    ConsPoint* a = pt(0, 0);
    // A 3-4-5 triangle: the distance is already 5, so activation succeeds with nothing to move.
    ConsPoint* b = pt(3, 4);
    ConsValue* len = val(5);
    auto* d = new DistanceCons(a, b, len, 0, nullptr);
    EXPECT_FALSE(d->active);
    EXPECT_TRUE(Constraint::isRegistered(d));
    EXPECT_FALSE(Constraint::isRegistered(nullptr));
    EXPECT_EQ(Constraint::constraints().last(), d);
    for (ConsVar* v : {static_cast<ConsVar*>(a), static_cast<ConsVar*>(b), static_cast<ConsVar*>(len)})
        EXPECT_TRUE(v->constraints.contains(d));
    EXPECT_TRUE(d->activate(SolveThorough, nullptr));
    EXPECT_TRUE(d->activate(SolveThorough, nullptr)); // already on
    d->deactivate(nullptr);
    EXPECT_FALSE(d->active);
    // No history is passed to keep the constraint, so d is not used after this.
    d->remove(nullptr);
    EXPECT_EQ(Constraint::constraints().count, 0);
    EXPECT_TRUE(a->constraints.isEmpty());
}

TEST_F(ConstraintTest, ActivateSolvesTheConstraintIn)
{
    ConsPoint* a = pt(0, 0, true);
    // Starts about 3.16 from a. With a and the length fixed, b is what has to give way.
    ConsPoint* b = pt(3, 1);
    auto* d = new DistanceCons(a, b, val(5, true), 0, nullptr);
    EXPECT_TRUE(d->activate(SolveThorough, nullptr));
    EXPECT_NEAR(std::hypot(b->x, b->y), 5, 0.02);
}

TEST_F(ConstraintTest, ActivateFailsForAnImpossibleConstraintAndPutsValuesBack)
{
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(3, 0, true);
    // Fixed ends 3 apart can never be 5 apart. The failed constraint stays registered, switched
    // off, and can be tried again.
    auto* d = new DistanceCons(a, b, val(5, true), 0, nullptr);
    EXPECT_FALSE(d->activate(SolveThorough, nullptr));
    EXPECT_FALSE(d->active);
    EXPECT_TRUE(Constraint::isRegistered(d));
    EXPECT_EQ(b->x, 3);
    // It has no variables at all, so there is nothing to solve and activation fails.
    Constraint* empty = Constraint::makeEmpty(Constraint::Equal);
    EXPECT_FALSE(empty->activate(SolveThorough, nullptr));
}

TEST_F(ConstraintTest, ClearAllEmptiesTheRegistryAndTheFreeStandingVariables)
{
    // Made with new directly, so it is not free-standing: clearAll() must detach it from its
    // constraint but leave it alive, and the test deletes it.
    ConsPoint* embedded = new ConsPoint(1, 1);
    ConsPoint* a = pt(0, 0);
    new DistanceCons(a, embedded, val(2), 0, nullptr);
    new EqualCons(val(1), val(2), nullptr);
    Constraint::clearAll();
    EXPECT_EQ(Constraint::constraints().count, 0);
    EXPECT_EQ(ConsVar::globals().count, 0);
    EXPECT_TRUE(ConsVar::isLive(embedded));
    EXPECT_TRUE(embedded->constraints.isEmpty());
    delete embedded;
}

// Adds, removals from anywhere, removals of the newest and a removal kept
// for undo, interleaved: the registry lists exactly the live constraints in
// the order they were registered, whenever it is read.
TEST_F(ConstraintTest, RegistryListsTheLiveConstraintsInOrderThroughInterleavedRemovals)
{
    // The expected registry: it gets the same changes in the same order, and erase keeps the rest
    // in sequence.
    std::vector<Constraint*> live;
    Undo undo(100);
    // A fixed seed repeats the same steps on every run, so a failure can be reproduced.
    unsigned seed = 12345;
    // Returns a number from 0 to n - 1, taken from the upper bits of the seed. The unsigned
    // arithmetic wraps around by design, and n must not be 0.
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 3000; ++step) {
        const unsigned op = next(10);
        // Five of ten draws add and five remove, so the list keeps growing and shrinking. An empty
        // list forces an add, which also keeps next() from being called with 0.
        if (op < 5 || live.empty()) {
            live.push_back(Constraint::makeEmpty(Constraint::Distance));
        } else if (op < 8) {
            const auto at = live.begin() + next(unsigned(live.size()));
            delete *at;
            live.erase(at);
        } else if (op < 9) {
            delete live.back();
            live.pop_back();
        } else {
            const auto at = live.begin() + next(unsigned(live.size()));
            (*at)->remove(&undo); // leaves the registry, kept by the history
            // The pointer is still valid here because the history holds the removed constraint; it
            // leaves the expected list just below.
            EXPECT_FALSE(Constraint::isRegistered(*at));
            live.erase(at);
        }
        // Reading the registry rarely lets many removals pile up between two reads; the last nine
        // steps are checked one by one.
        if (step % 97 == 0 || step > 2990) {
            const DynList<Constraint>& list = Constraint::constraints();
            ASSERT_EQ(list.count, int(live.size())) << "step " << step;
            for (int i = 0; i < list.count; ++i)
                ASSERT_EQ(list.at(i), live[size_t(i)]) << "step " << step << " slot " << i;
        }
    }
    for (Constraint* c : live)
        EXPECT_TRUE(Constraint::isRegistered(c));
    Constraint::clearAll();
    EXPECT_EQ(Constraint::constraints().count, 0);
}

// Freeing a board frees its constraints oldest first; that must cost each
// constraint the same whatever the registry's size (a shifting removal made
// 80,000 cost sixteen times 20,000: it grows with the square of the number).
// Measured against freeing the same number newest first, which takes each
// from the registry's end: the same objects in the same memory, so a loaded
// machine's caches weigh on both alike. The sound registry frees them in
// about the same time either way; a shifting one takes a hundred times longer
// oldest first.
TEST_F(ConstraintTest, FreeingConstraintsOldestFirstTakesTimeLinearInTheirNumber)
{
    // Makes n constraints, deletes them in the chosen order and returns the nanoseconds the
    // deletions took. The registry must be empty on entry, or the count check fails.
    auto freeAll = [](int n, bool oldestFirst) {
        std::vector<Constraint*> made;
        made.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            made.push_back(Constraint::makeEmpty(Constraint::Distance));
        // Reversed before the timer starts, so the cost of reordering is not measured.
        if (!oldestFirst)
            std::reverse(made.begin(), made.end());
        QElapsedTimer timer;
        timer.start();
        for (Constraint* c : made)
            delete c;
        const qint64 ns = timer.nsecsElapsed();
        EXPECT_EQ(Constraint::constraints().count, 0);
        return ns;
    };
    constexpr int n = 80000;
    qint64 oldest = INT64_MAX;
    qint64 newest = INT64_MAX;
    // Other load on the machine can only add time, so the smallest of five runs comes closest to
    // the real cost. Alternating the two orders exposes both to the same conditions.
    for (int round = 0; round < 5; ++round) {
        oldest = std::min(oldest, freeAll(n, true));
        newest = std::min(newest, freeAll(n, false));
    }
    // The lower limit of 1 avoids dividing by zero if the clock shows no time passed.
    const double ratio = double(oldest) / double(std::max<qint64>(newest, 1));
    EXPECT_LT(ratio, 4.0) << "oldest first " << oldest << " ns, newest first " << newest << " ns";
}

TEST_F(ConstraintTest, ValidVariablesFollowTheKindsTable)
{
    ConsPoint* p = pt(0, 0);
    ConsValue* v = val(1);
    // The same point at both ends is accepted: the check is on number and kind, not on the
    // variables being different.
    EXPECT_TRUE((new DistanceCons(p, p, v, 0, nullptr))->hasValidVars());
    auto* wrong = new DistanceCons;
    // A value stands first, where a distance needs a point. Passing just two entries below makes
    // the count wrong too.
    ConsVar* list[3] = {v, p, v};
    wrong->setVars(list, 3);
    EXPECT_FALSE(wrong->hasValidVars());
    wrong->setVars(list, 2);
    EXPECT_FALSE(wrong->hasValidVars());
}

TEST_F(ConstraintTest, CopyRepeatsConstraintsOnTheMatchingPoints)
{
    TestFigure from(4);
    TestFigure to(4, 100);
    ConsValue* shared = val(20);
    auto* d02 = new DistanceCons(from.points[0], from.points[2], shared, 1, nullptr);
    auto* d13 = new DistanceCons(from.points[1], from.points[3], shared, 1, nullptr);
    // Shares no point with the figure, so copying must leave it out: two constraints are added,
    // not three.
    auto* eq = new EqualCons(val(1), val(1), nullptr);
    ASSERT_TRUE(d02->activate(SolveThorough, nullptr));
    ASSERT_TRUE(d13->activate(SolveThorough, nullptr));
    ASSERT_TRUE(eq->activate(SolveThorough, nullptr));
    const int before = Constraint::constraints().count;
    Constraint::copy(from, to);
    ASSERT_EQ(Constraint::constraints().count, before + 2);
    // Copies are appended in the order of their originals, so they are found by position.
    auto* c02 = static_cast<DistanceCons*>(Constraint::constraints().at(before));
    auto* c13 = static_cast<DistanceCons*>(Constraint::constraints().at(before + 1));
    EXPECT_EQ(c02->a(), to.points[0]);
    EXPECT_EQ(c02->b(), to.points[2]);
    EXPECT_EQ(c13->a(), to.points[1]);
    EXPECT_EQ(c13->b(), to.points[3]);
    EXPECT_EQ(c02->axis, 1);
    // The two copies share one new length, not the source's.
    EXPECT_EQ(c02->c(), c13->c());
    EXPECT_NE(c02->c(), shared);
    EXPECT_TRUE(c02->active);
    EXPECT_FALSE(ConsVar::globals().contains(c02->c()));
    // Fetched before clearAll() frees the constraint. The copied length is not free-standing, so
    // clearAll() leaves it and the test has to delete it.
    ConsValue* copiedLength = c02->c();
    Constraint::clearAll();
    delete copiedLength;
}

TEST_F(ConstraintTest, CopyLeavesOutConstraintsReachingPastTheFigure)
{
    TestFigure from(2);
    TestFigure to(1, 50);
    ConsPoint* outside = pt(-10, 0);
    auto* inside = new DistanceCons(from.points[0], from.points[1], val(10), 0, nullptr);
    auto* across = new DistanceCons(from.points[0], outside, val(10), 0, nullptr);
    // Both are switched on, so being inactive cannot be why they are left out.
    ASSERT_TRUE(inside->activate(SolveThorough, nullptr));
    ASSERT_TRUE(across->activate(SolveThorough, nullptr));
    const int before = Constraint::constraints().count;
    Constraint::copy(from, to); // point 1 has no counterpart, the outside point none either
    EXPECT_EQ(Constraint::constraints().count, before);
}

TEST_F(ConstraintTest, ReflectIfWithinSwapsArmsOrEndsOnTheFlipAxis)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(1, 0);
    ConsPoint* c = pt(1, 1);
    auto* angle = new AngleCons(a, b, c, val(90), nullptr);
    auto* dx = new DistanceCons(a, b, val(1), 1, nullptr);
    auto* dy = new DistanceCons(b, c, val(1), 2, nullptr);
    // Holds points and no values, yet the angle and dx count as within it: their lengths and angle
    // value are not looked at.
    QSet<const ConsVar*> all{a, b, c};
    // Mirroring turns the 90 from c to a into 270; swapping the arms makes it 90 again.
    EXPECT_TRUE(angle->reflectIfWithin(all, Constraint::XAxis));
    EXPECT_EQ(angle->a(), c);
    EXPECT_EQ(angle->c(), a);
    // Mirrored, the x step from a to b goes from 1 to -1, and swapping the ends restores it. The y
    // step of dy does not change, so its ends stay.
    EXPECT_TRUE(dx->reflectIfWithin(all, Constraint::XAxis));
    EXPECT_EQ(dx->a(), b);
    EXPECT_FALSE(dy->reflectIfWithin(all, Constraint::XAxis));
    EXPECT_EQ(dy->a(), b);
    // Without c, the angle is only partly inside the mirrored set and must be left as it is.
    QSet<const ConsVar*> some{a, b};
    EXPECT_FALSE(angle->reflectIfWithin(some, Constraint::XAxis));
    auto* eq = new EqualCons(val(1), val(1), nullptr);
    EXPECT_FALSE(eq->reflectIfWithin(all, Constraint::XAxis));
}

} // namespace
