// Auto-connect: open shapes whose ends lie within the threshold joined into chains and closed
// outlines, each run one undo step.
#include "WorkspaceFixtures.h"

#include "dxf/DXFCircularArc.h"
#include "dxf/DXFEditEvents.h"
#include "dxf/DXFDummyEvent.h"
#include "dxf/DXFUndo.h"
#include "dxf/DXFUndoEvent.h"
#include "dxf/DxfProgress.h"


#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace {

// Remembers what the run reports; cancels once asked the given number of times.
class RecordingProgress : public DxfProgress {
public:
    explicit RecordingProgress(int cancelAfter = -1) : _cancelAfter(cancelAfter) {}
    // The parameter hides the field of the same name, so the field needs this->.
    void setMaximum(int maximum) override { this->maximum = maximum; }
    void setValue(int value) override { values.push_back(value); }
    // With a negative limit the count is never touched and the run is never cancelled. With a
    // limit of 1 the first question gives 1 > 1, no, and the second 2 > 1, yes; each later one
    // says yes too.
    bool wasCanceled() const override { return _cancelAfter >= 0 && ++_asked > _cancelAfter; }

    int maximum = -1;
    std::vector<int> values;

private:
    int _cancelAfter;
    // Mutable because wasCanceled is const but has to count its calls.
    mutable int _asked = 0;
};

void selectAllShapes(DXFModel& m)
{
    for (DXFShape* s : shapesOf(m))
        s->setSelected(true);
}

// Gives the same list as shapesOf. Some tests index into it, so its order counts: shapes left
// alone come before the composite a run adds.
QList<DXFShape*> unassigned(DXFModel& m)
{
    return shapesOf(m);
}

// Cuts off the length of the prefix without checking that it is there, so callers pass only names
// that begin with "Composite". "Composite12" gives 12; a rest that is no number gives 0.
int compositeNumber(const QString& name)
{
    return name.mid(int(QStringLiteral("Composite").size())).toInt();
}

void expectPoint(const DoublePoint& p, double x, double y, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-12) << what;
    EXPECT_NEAR(p.y, y, 1e-12) << what;
}

TEST(DXFAutoConnect, TwoLinesJoinAtTheMidpointAndUndoInOneStep)
{
    struct Case {
        Segment second;
        const char* label;
    };
    // Both cases describe the same gap from 1 to 1.05. In the second the near end is the line's
    // end point, so the run has to turn that line round to keep the chain running one way.
    const Case cases[] = {
        {{1.05, 0, 2, 0}, "second forwards"},
        {{2, 0, 1.05, 0}, "second reversed"},
    };
    for (const Case& c : cases) {
        auto m = modelOfSegments({{0, 0, 1, 0}, c.second});
        selectAllShapes(*m);
        // Asking for a name uses up its number, so the composite made by the run below gets the
        // following one: if this call yields Composite7, the test expects Composite8. It has to
        // come right before the run, with no other composite made in between.
        const int next = compositeNumber(DXFShape::takeCompositeName()) + 1;
        RecordingProgress progress;
        m->autoConnectSelectedItems(0.125, &progress);
        const QList<DXFShape*> after = unassigned(*m);
        ASSERT_EQ(after.size(), 1) << c.label;
        DXFShape* joined = after.first();
        EXPECT_EQ(joined->name(), QStringLiteral("Composite%1").arg(next)) << c.label;
        ASSERT_EQ(joined->entities().size(), 2) << c.label;
        expectPoint(joined->getEndPoints().first, 0, 0, c.label);
        expectPoint(joined->getEndPoints().second, 2, 0, c.label);
        // Neither line wins: both ends move to the middle of the gap, (1 + 1.05) / 2 = 1.025,
        // while the outer ends stay where they were.
        expectPoint(joined->entities().at(0)->getEndPoints().second, 1.025, 0, c.label);
        expectPoint(joined->entities().at(1)->getEndPoints().first, 1.025, 0, c.label);
        EXPECT_TRUE(joined->isSelected()) << c.label;
        EXPECT_FALSE(joined->isClosed()) << c.label;
        EXPECT_EQ(progress.maximum, 2) << c.label;
        EXPECT_EQ(progress.values.back(), 2) << c.label;
        // The step as recorded is a sound workspace: it saves and reads back.
        auto copy = reloaded(*m);
        ASSERT_NE(copy, nullptr) << c.label;
        EXPECT_EQ(unassigned(*copy).size(), 1) << c.label;

        m->undo();
        const QList<DXFShape*> back = unassigned(*m);
        ASSERT_EQ(back.size(), 2) << c.label;
        // Collected as a set because the order of the restored shapes is not what is tested. The
        // pairs are compared exactly and hold start before end, so a line that was turned round
        // must come back as (2, 1.05), not (1.05, 2).
        std::set<std::pair<double, double>> starts;
        for (DXFShape* s : back) {
            auto* line = static_cast<DXFLine*>(s->entities().at(0));
            starts.insert({line->_startPoint.x, line->_endPoint.x});
        }
        EXPECT_TRUE(starts.count({0, 1})) << c.label;
        EXPECT_TRUE(starts.count({c.second.x1, c.second.x2})) << c.label;
        // One undo is enough to reach this state, so the two deletions and the creation were
        // recorded as a single step.
        EXPECT_EQ(m->undoHistory()->state(), DXFUndo::CanRedo) << c.label;
    }
}

TEST(DXFAutoConnect, ThresholdEdges)
{
    struct Case {
        Segment a, b;
        bool joined;
        const char* label;
    };
    // 0.125 and 1.125 are exact in binary, so the gap equals the threshold with no rounding to
    // blur the comparison. That is what lets the first two cases show that x and y treat equality
    // differently.
    const Case cases[] = {
        {{0, 0, 1, 0}, {1.125, 0, 2, 0}, false, "gap of the threshold in x: the sweep stops"},
        {{0, 0, 0, 1}, {0, 1.125, 0, 2}, true, "gap of the threshold in y: accepted"},
        {{0, 0, 1, 0}, {1.2, 0, 2, 0}, false, "beyond the threshold"},
    };
    for (const Case& c : cases) {
        auto m = modelOfSegments({c.a, c.b});
        selectAllShapes(*m);
        m->autoConnectSelectedItems(0.125, nullptr);
        EXPECT_EQ(unassigned(*m).size(), c.joined ? 1 : 2) << c.label;
        // A run that joins nothing must leave the history empty, so the user gets no undo step
        // without effect.
        EXPECT_EQ(m->undoHistory()->events().isEmpty(), !c.joined) << c.label;
    }
}

TEST(DXFAutoConnect, ChainClosedOntoItself)
{
    auto m = modelOfSegments({});
    auto* shape = new DXFShape({new DXFLine(DxfLineData{0, 0, 0, 1, 0, 0}), new DXFLine(DxfLineData{1, 0, 0, 1, 1, 0})},
                               nullptr, QStringLiteral("Two"));
    // There is no select call after this: the run below takes up the new shape as createShape
    // leaves it.
    m->createShape(shape, m->unassignedList());
    // The open ends (0, 0) and (1, 1) are about 1.41 apart, inside the threshold of 2.
    m->autoConnectSelectedItems(2, nullptr);
    const QList<DXFShape*> after = unassigned(*m);
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after.first()->isClosed());
    // Closing a chain on itself also replaces the shape: the result no longer carries the name
    // "Two".
    EXPECT_TRUE(after.first()->name().startsWith(QStringLiteral("Composite")));
    // The end (1, 1) is moved onto the start (0, 0).
    expectPoint(after.first()->getEndPoints().first, 0, 0, "start");
    expectPoint(after.first()->getEndPoints().second, 0, 0, "end");
    m->undo();
    ASSERT_EQ(unassigned(*m).size(), 1);
    expectPoint(unassigned(*m).first()->getEndPoints().second, 1, 1, "restored end");
}

TEST(DXFAutoConnect, SingleArcIsNeverClosed)
{
    auto m = modelOfSegments({});
    auto* arc = new DXFCircularArc;
    arc->_radius = 1;
    // The arc leaves ten degrees open. Its ends are 2 * sin(5°), about 0.17, apart, which is well
    // within the 0.5 used below, so it is not distance that keeps it open.
    arc->_angles.set(0, 350, false);
    m->createShape(new DXFShape(arc, nullptr), m->unassignedList());
    // This only tells that the selection offers something open to work on. It does not promise a
    // join, as the run below shows.
    EXPECT_TRUE(m->canAutoConnectSelectedItems());
    m->autoConnectSelectedItems(0.5, nullptr);
    EXPECT_TRUE(m->undoHistory()->events().isEmpty());
    EXPECT_FALSE(unassigned(*m).first()->isClosed());
}

TEST(DXFAutoConnect, ThreeLinesInOneRunOneUndo)
{
    // The middle line is given last, so the chain cannot be built by following the order of the
    // shapes. Both joints, near x = 1 and x = 2, have to be found in the same run.
    auto m = modelOfSegments({{0, 0, 1, 0}, {2.05, 0, 3, 0}, {1.05, 0, 2, 0}});
    selectAllShapes(*m);
    m->autoConnectSelectedItems(0.125, nullptr);
    ASSERT_EQ(unassigned(*m).size(), 1);
    DXFShape* joined = unassigned(*m).first();
    EXPECT_EQ(joined->entities().size(), 3);
    expectPoint(joined->getEndPoints().first, 0, 0, "start");
    expectPoint(joined->getEndPoints().second, 3, 0, "end");
    m->undo();
    EXPECT_EQ(unassigned(*m).size(), 3);
    // One entity in each shape means the undo went back to the original lines and did not stop at
    // a chain of two.
    for (DXFShape* s : unassigned(*m))
        EXPECT_EQ(s->entities().size(), 1);
    m->redo();
    EXPECT_EQ(unassigned(*m).size(), 1);
}

TEST(DXFAutoConnect, CandidateNearerTheOtherEndIsPassedOver)
{
    // (0.3, 0) lies within the threshold of (0, 0) but nearer to the line's other end (0.1, 0),
    // which takes it: the chain keeps running from (0, 0).
    auto m = modelOfSegments({{0, 0, 0.1, 0}, {0.3, 0, 1, 0}});
    selectAllShapes(*m);
    m->autoConnectSelectedItems(0.5, nullptr);
    ASSERT_EQ(unassigned(*m).size(), 1);
    DXFShape* joined = unassigned(*m).first();
    expectPoint(joined->getEndPoints().first, 0, 0, "start");
    // The joint lies halfway between the end that took the candidate and the candidate itself:
    // (0.1 + 0.3) / 2 = 0.2. Had the start taken it, the joint would be at 0.15.
    expectPoint(joined->entities().at(0)->getEndPoints().second, 0.2, 0, "joint");
    expectPoint(joined->getEndPoints().second, 1, 0, "end");
}

TEST(DXFAutoConnect, ProgressSteps)
{
    struct Case {
        int shapes, step;
    };
    for (const Case& c : {Case{250, 2}, Case{100, 1}}) {
        auto m = modelOfSegments({});
        // Lines of length 1 set 10 apart leave gaps of 9, far beyond the threshold, so the sweep
        // has nothing to join.
        for (int i = 0; i < c.shapes; ++i)
            m->createShape(new DXFShape(new DXFLine(DxfLineData{i * 10.0, 0, 0, i * 10.0 + 1, 0, 0}), nullptr),
                           m->unassignedList());
        RecordingProgress progress;
        m->autoConnectSelectedItems(0.125, &progress);
        EXPECT_EQ(progress.maximum, c.shapes);
        ASSERT_FALSE(progress.values.empty());
        EXPECT_EQ(progress.values.front(), 0);
        // Nothing joins: every end point is swept, and reported every step.
        ASSERT_EQ(int(progress.values.size()), 1 + 2 * c.shapes / c.step) << c.shapes;
        for (size_t i = 1; i < progress.values.size(); ++i)
            EXPECT_EQ(progress.values[i], int(i) * c.step) << c.shapes;
        // Creating the shapes through createShape records nothing either, so an empty history here
        // speaks for the run alone.
        EXPECT_TRUE(m->undoHistory()->events().isEmpty());
    }
}

TEST(DXFAutoConnect, NoOpenShapeRecordsNothing)
{
    auto m = modelOfSegments({});
    auto* square = new DXFShape({new DXFLine(DxfLineData{0, 0, 0, 1, 0, 0}), new DXFLine(DxfLineData{1, 0, 0, 1, 1, 0}),
                                 new DXFLine(DxfLineData{1, 1, 0, 0, 1, 0}), new DXFLine(DxfLineData{0, 1, 0, 0, 0, 0})},
                                nullptr, QStringLiteral("Square"));
    m->createShape(square, m->unassignedList());
    EXPECT_FALSE(m->canAutoConnectSelectedItems());
    // The run is started although the check above refused it, since it must cope with a selection
    // that holds no open shape.
    m->autoConnectSelectedItems(1, nullptr);
    EXPECT_TRUE(m->undoHistory()->events().isEmpty());
    // Passing false clears the selection, which leaves the check with no shapes to look at.
    m->selectAll(false);
    EXPECT_FALSE(m->canAutoConnectSelectedItems());
}

TEST(DXFAutoConnect, DeletedShapesTakeNoPart)
{
    auto m = modelOfSegments({{0, 0, 1, 0}, {1.05, 0, 2, 0}});
    DXFShape* second = shapesOf(*m).at(1);
    second->setSelected(true);
    m->deleteSelectedItems();
    // Counted after the deletion, which records events of its own, so the comparison below sees
    // only what the run adds.
    const qsizetype before = m->undoHistory()->events().size();
    selectAllShapes(*m);
    // The deleted shape is no longer in the list selectAllShapes walks, so it is marked by hand.
    // Its end is only 0.05 from the first line's, so a run that went by the selected flag alone
    // would join it.
    second->setSelected(true);
    ASSERT_FALSE(second->isActive());
    m->autoConnectSelectedItems(0.125, nullptr);
    EXPECT_EQ(m->undoHistory()->events().size(), before);
    EXPECT_EQ(unassigned(*m).size(), 1);
}

TEST(DXFAutoConnect, CancelKeepsTheJoinsMade)
{
    // Two pairs; the sweep is cancelled after the first pair's join.
    auto m = modelOfSegments({{0, 0, 1, 0}, {1.05, 0, 2, 0}, {10, 0, 11, 0}, {11.05, 0, 12, 0}});
    selectAllShapes(*m);
    // The first question is answered no and the second yes, which lets exactly one pair through.
    RecordingProgress progress(1);
    m->autoConnectSelectedItems(0.125, &progress);
    const QList<DXFShape*> after = unassigned(*m);
    // Four lines less the two joined, plus their composite, make three.
    ASSERT_EQ(after.size(), 3);
    int composites = 0;
    for (DXFShape* s : after)
        composites += s->entities().size() == 2;
    EXPECT_EQ(composites, 1);
    ASSERT_FALSE(m->undoHistory()->events().isEmpty());
    // The closing event is there even after a cancel. It ends the step, so the undo below takes
    // back the partial run as a whole.
    EXPECT_NE(dynamic_cast<DXFDummyEvent*>(m->undoHistory()->events().last()), nullptr);
    // The progress is moved to its maximum, the four shapes, although the sweep stopped early.
    EXPECT_EQ(progress.values.back(), 4);
    m->undo();
    EXPECT_EQ(unassigned(*m).size(), 4);
}

TEST(DXFAutoConnect, EndPointsAtOnePlaceJoinInTheOrderGathered)
{
    // Three ends meet at (1, 0): the first line's end, then the starts of the second and the
    // third. Sorted stably they keep that order, so the first line takes the second.
    for (int run = 0; run < 3; ++run) {
        // Built afresh each time round, so that repeated runs on equal input can be seen to give
        // the same result.
        auto again = modelOfSegments({{0, 0, 1, 0}, {1, 0, 2, 0}, {1, 0, 1, 1}});
        selectAllShapes(*again);
        again->autoConnectSelectedItems(0.125, nullptr);
        const QList<DXFShape*> after = unassigned(*again);
        // An end is used up by its join: the first line's end takes one partner, and the third
        // line finds none left at (1, 0).
        ASSERT_EQ(after.size(), 2);
        EXPECT_EQ(after.at(0)->entities().size(), 1) << "the third line stays";
        // The line left alone keeps its place at the front, and the composite is added behind it.
        expectPoint(after.at(0)->getEndPoints().second, 1, 1, "third line");
        expectPoint(after.at(1)->getEndPoints().first, 0, 0, "joined start");
        expectPoint(after.at(1)->getEndPoints().second, 2, 0, "joined end");
    }
}

// An end point that is no number sorts after every other: the sweep, which stops at the first
// end beyond the threshold, still reaches the ends that do meet, wherever the line lies.
TEST(DXFAutoConnect, AnEndThatIsNoNumberStopsNoOtherJoin)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases put the missing number in x, in y and in both. In the last, x = 1.02 falls between
    // the ends at 1 and 1.05 that should meet, so a sort by x alone would place the odd end
    // between them. Comparisons with no number are all false, which breaks the ordering a sort
    // relies on unless such ends are handled apart.
    const Segment odd[] = {{nan, 0, 5, 5}, {0.5, nan, 5, 5}, {nan, nan, 9, 9}, {1.02, nan, 9, 9}};
    for (const Segment& bad : odd) {
        auto m = modelOfSegments({{0, 0, 1, 0}, bad, {1.05, 0, 2, 0}});
        selectAllShapes(*m);
        m->autoConnectSelectedItems(0.125, nullptr);
        const QList<DXFShape*> after = unassigned(*m);
        // What is left is the joined pair and the odd line, untouched.
        ASSERT_EQ(after.size(), 2);
        const auto joined = std::find_if(after.begin(), after.end(),
                                         [](DXFShape* s) { return s->entities().size() == 2; });
        ASSERT_NE(joined, after.end());
        expectPoint((*joined)->getEndPoints().first, 0, 0, "joined start");
        expectPoint((*joined)->getEndPoints().second, 2, 0, "joined end");
    }
}

// The shapes that stay keep their place in the selection, after the run and its undo, whether
// few of the selected shapes go (taken out one by one) or most (the rest put back at once).
TEST(DXFAutoConnect, TheSelectionLeftKeepsItsOrderWhetherFewOrMostShapesGo)
{
    struct Case {
        int joining, staying;
        const char* label;
    };
    for (const Case& c : {Case{2, 12, "few go"}, Case{12, 2, "most go"}, Case{6, 6, "half go"}}) {
        // Joining pieces of one line along y = 0 and lone pieces far apart, taking turns.
        std::vector<Segment> segments;
        // For 2 joining and 12 staying, the first two rounds add one of each and the other ten
        // only a lone piece. Taking turns puts gaps into the selection when the joined pieces
        // leave it, so a mistake in order would show.
        for (int i = 0; i < std::max(c.joining, c.staying); ++i) {
            if (i < c.joining)
                segments.push_back({double(i), 0, i + 1.0, 0});
            if (i < c.staying)
                segments.push_back({100.0 * (i + 1), 50, 100.0 * (i + 1) + 1, 50});
        }
        DXFEntityList list;
        for (const Segment& seg : segments)
            list.append(new DXFLine(DxfLineData{seg.x1, seg.y1, 0, seg.x2, seg.y2, 0}));
        auto m = std::make_unique<DXFModel>(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, &list);
        selectAllShapes(*m);
        const QList<DXFModelItem*> before = m->selectedItems();
        QList<DXFModelItem*> staying;
        // Only the lone pieces lie at y = 50, which is stored as given, so the exact comparison
        // tells the two kinds apart.
        for (DXFShape* s : shapesOf(*m))
            if (s->getEndPoints().first.y == 50)
                staying.append(s);
        m->autoConnectSelectedItems(0.01, nullptr);
        const QList<DXFModelItem*> after = m->selectedItems();
        ASSERT_EQ(after.size(), staying.size() + 1) << c.label;
        // The shapes that stay come first in their old order, and the composite is last.
        EXPECT_EQ(after.mid(0, staying.size()), staying) << c.label;
        EXPECT_EQ(static_cast<DXFShape*>(after.last())->entities().size(), c.joining) << c.label;
        // The originals that went into the composite must also lose their own selected flag, not
        // just their place in the list.
        for (DXFModelItem* item : before)
            EXPECT_EQ(item->isSelected(), staying.contains(item)) << c.label;
        m->undo();
        // Lists are compared element by element, so the undo has to bring back the same objects in
        // the same order.
        EXPECT_EQ(m->selectedItems(), before) << c.label;
    }
}

// A closed outline of n segments about (100, 100), each drawn from vertex i to vertex i + 1,
// handed to the model in shuffled order.
std::unique_ptr<DXFModel> shuffledOutline(int n)
{
    std::vector<Segment> segments;
    for (int i = 0; i < n; ++i) {
        // The % n makes the last segment end at angle 0 itself, so its end equals the first
        // segment's start bit for bit. With 2 * M_PI the sine would come out slightly off zero.
        const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * ((i + 1) % n) / n;
        segments.push_back({100 + 50 * std::cos(a0), 100 + 50 * std::sin(a0), 100 + 50 * std::cos(a1),
                            100 + 50 * std::sin(a1)});
    }
    // A fixed seed gives the same shuffle on each run with the same standard library.
    std::mt19937 rng(155);
    std::shuffle(segments.begin(), segments.end(), rng);
    DXFEntityList list;
    for (const Segment& s : segments)
        list.append(new DXFLine(DxfLineData{s.x1, s.y1, 0, s.x2, s.y2, 0}));
    return std::make_unique<DXFModel>(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, &list);
}

TEST(DXFAutoConnect, ShuffledOutlineJoinsIntoOneClosedShapeAndTheHistoryHoldsEachOriginalOnce)
{
    // 2000 segments on a radius of 50 are each about 0.157 long, far more than the threshold of
    // 0.01, so an end can only meet its true neighbour.
    auto m = shuffledOutline(2000);
    const QList<DXFShape*> originals = shapesOf(*m);
    selectAllShapes(*m);
    m->autoConnectSelectedItems(0.01, nullptr);
    const QList<DXFShape*> after = unassigned(*m);
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after.first()->isClosed());
    EXPECT_EQ(after.first()->entities().size(), 2000);
    // Consecutive entities meet.
    const QList<DXFEntity*>& chain = after.first()->entities();
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        const DoublePoint e = chain[i]->getEndPoints().second, s = chain[i + 1]->getEndPoints().first;
        // The joints are compared with a small tolerance, as moved ends are computed values.
        ASSERT_LT(std::hypot(e.x - s.x, e.y - s.y), 1e-9) << i;
    }
    std::set<DXFModelItem*> deleted;
    int created = 0, deletions = 0;
    for (DXFUndoEvent* e : m->undoHistory()->events()) {
        if (dynamic_cast<DXFDeleteShapeEvent*>(e)) {
            ++deletions;
            deleted.insert(e->items().first());
        }
        if (dynamic_cast<DXFCreateShapeEvent*>(e))
            ++created;
    }
    // The count and the set work together: 2000 deletions that cover 2000 different originals
    // leave no room for one deleted twice, nor for a composite made and deleted on the way.
    EXPECT_EQ(deletions, 2000);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(deleted, std::set<DXFModelItem*>(originals.begin(), originals.end()));
    m->undo();
    EXPECT_EQ(unassigned(*m).size(), 2000);
}

// Figures cut into shuffled pieces: a circle with some pieces reversed and small gaps, an open
// zigzag, four lines from one point, a column of pieces at one x and ends at -0, +0, infinity
// and no number. Everything a run leaves and sends is written down: the signals of the model
// and of every original shape, the history event by event, and the shapes after the run, its
// undo and its redo. The digest is the one this run gave when the join was first built; any
// change of order shows here.
TEST(DXFAutoConnect, ShuffledFiguresKeepTheirResultRecordAndSignals)
{
    std::vector<Segment> pieces;
    for (int i = 0; i < 60; ++i) {
        const double a0 = 2 * M_PI * i / 60, a1 = 2 * M_PI * (i + 1) / 60;
        // Every fourth piece starts 0.003 off in x, which is inside the threshold of 0.01 used
        // below, so the circle can still join there.
        const double gap = i % 4 == 0 ? 0.003 : 0;
        Segment s{10 * std::cos(a0) + gap, 10 * std::sin(a0), 10 * std::cos(a1), 10 * std::sin(a1)};
        if (i % 3 == 0)
            s = {s.x2, s.y2, s.x1, s.y1};
        pieces.push_back(s);
    }
    // 25 pieces climb and fall between y = 0 and y = 1, from x = 30 to x = 55, with exact joints.
    for (int i = 0; i < 25; ++i)
        pieces.push_back({30.0 + i, double(i % 2), 31.0 + i, double((i + 1) % 2)});
    for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}})
        pieces.push_back({50, 50, 50.0 + dx, 50.0 + dy});
    // All ends in the column share one x, so x gives the sweep nothing to tell them apart by; only
    // y does.
    for (int i = 0; i < 10; ++i)
        pieces.push_back({70, double(i), 70, i + 1.0});
    // Ends at -0 and +0, which are one place, and ends at infinity and at no number.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // -0.0 and 0.0 compare equal, so three ends meet at (0, 20). The ends at 200 and 200.005 are
    // close enough to join, though their lines run off to infinity and to no number. Two ends at
    // infinity have no usable distance, since inf - inf is no number.
    for (const Segment& s : {Segment{-1, 20, -0.0, 20}, {0.0, 20, 1, 20}, {0.0, 20, 0, 21}, {inf, 5, 200, 5},
                             {nan, 5, 200.005, 5}, {inf, 6, nan, 6}, {200, 6, inf, 5}})
        pieces.push_back(s);
    std::mt19937 rng(7);
    std::shuffle(pieces.begin(), pieces.end(), rng);
    DXFEntityList list;
    for (const Segment& s : pieces)
        list.append(new DXFLine(DxfLineData{s.x1, s.y1, 0, s.x2, s.y2, 0}));
    DXFModel m(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, &list);
    selectAllShapes(m);

    // "Composite" numbers count on from earlier runs in the process: written from this run's.
    const int base = DXFShape::takeCompositeNumber() + 1;
    const auto nameOf = [base](const DXFModelItem* item) {
        const QString& name = item->name();
        return name.startsWith(QStringLiteral("Composite"))
                   ? "Composite+" + QByteArray::number(compositeNumber(name) - base)
                   : name.toUtf8();
    };
    QByteArray log;
    // The serial goes into the record as it is, so the digest also fixes how serials are handed
    // out.
    const auto note = [&log, &nameOf](const char* what, const DXFModelItem* item) {
        log += what;
        if (item)
            log += ' ' + QByteArray::number(item->serial()) + ' ' + nameOf(item);
        log += '\n';
    };
    // Connected after the shapes were selected, so the record starts with the run and holds none
    // of the set-up's signals.
    QObject::connect(&m, &DXFModel::created, [&](DXFModelItem* i) { note("created", i); });
    QObject::connect(&m, &DXFModel::removed, [&](DXFModelItem* i) { note("removed", i); });
    QObject::connect(&m, &DXFModel::selectionChanged, [&] { note("selectionChanged", nullptr); });
    QObject::connect(&m, &DXFModel::hierarchyChanged, [&] { note("hierarchyChanged", nullptr); });
    for (DXFShape* shape : shapesOf(m)) {
        QObject::connect(shape, &DXFModelItem::updateSelection, [&](DXFModelItem* i) {
            note(i->isSelected() ? "selected" : "deselected", i);
        });
        // The shape is captured by value because the loop variable is gone by the time the signal
        // arrives; the rest is captured by reference and outlives the run.
        QObject::connect(shape, &DXFModelItem::update, [&, shape] { note("update", shape); });
    }

    m.autoConnectSelectedItems(0.01, nullptr);
    for (DXFUndoEvent* e : m.undoHistory()->events()) {
        const char* kind = dynamic_cast<DXFDeleteShapeEvent*>(e)  ? "delete"
                           : dynamic_cast<DXFCreateShapeEvent*>(e) ? "create"
                           : dynamic_cast<DXFSelectionEvent*>(e)   ? "selection"
                           : dynamic_cast<DXFDummyEvent*>(e)       ? "step"
                                                                   : "other";
        // Each event writes one line telling whether it ends a step, then a line for each of its
        // items.
        note(e->isStepEnd() ? "end" : "event", nullptr);
        for (DXFModelItem* item : e->items())
            note(kind, item);
    }
    const auto noteShapes = [&] {
        for (DXFShape* shape : shapesOf(m)) {
            note(shape->isClosed() ? "closed" : "open", shape);
            note(shape->isSelected() ? "is selected" : "is not selected", shape);
            for (DXFEntity* entity : shape->entities()) {
                const auto [a, b] = entity->getEndPoints();
                // 17 significant digits are enough to tell any two doubles apart, so even a change
                // in the last bit of a joint alters the digest.
                log += QByteArray::number(a.x, 'g', 17) + ' ' + QByteArray::number(a.y, 'g', 17) + ' ' +
                       QByteArray::number(b.x, 'g', 17) + ' ' + QByteArray::number(b.y, 'g', 17) + '\n';
            }
        }
    };
    noteShapes();
    // The connections are still in place, so the signals sent by the undo and the redo are
    // recorded too, each ahead of the shapes it leaves.
    m.undo();
    noteShapes();
    m.redo();
    noteShapes();

    // The digest covers the pieces' shuffled order as well, so changing a figure, the seed or the
    // text of a note changes it as surely as a change in the join. The byte count printed on
    // failure helps tell added or lost entries from reordered ones.
    EXPECT_EQ(QCryptographicHash::hash(log, QCryptographicHash::Sha256).toHex().toStdString(),
              "a7e0d374b8e1fb45dbb91da441079e2cac4c95ae072ee56332defe578effeef9")
        << log.size() << " bytes of record";
}

} // namespace
