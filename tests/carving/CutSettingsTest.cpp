// Cut settings and tabs: depth, rise and bits with their events on the cut
// and its mate, legacy tab fractions, re-anchoring, tab reliefs, tab values
// and the optimisation level of a family.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include "bits/Bit.h"
#include "core/UndoEv.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <memory>
#include <vector>

namespace {

// Builds small carvings on a test board, changes their cut and tab settings, and checks the values
// left behind along with the undo events recorded on the way. Starting values are mostly written
// straight into the fields, so that the call under test is what reaches the history. A test that
// looks at events takes mark() just before that call and hands it to eventsSince() afterwards; one
// that undoes opens a check point first. Carvings made by outline() go into the owned list and
// share the one board, which has to outlive them.
class CutSettings : public ::testing::Test {
protected:
    Carving* outline(std::initializer_list<QPointF> points, Carving::Type type = Carving::VectorOutline)
    {
        // Goes into the owned list before any vertex is added, so the carving is released even
        // when a later step throws.
        auto* c = new Carving(&board, 0, type);
        owned.emplace_back(c);
        for (QPointF p : points) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            // The vertex is put in the list by hand, so its flag has to be set by hand as well.
            v->inList = true;
        }
        // Runs once, after the last point, so that the carving is brought up to date with the full
        // outline.
        c->updateVertices(false);
        return c;
    }
    // The codes of the events recorded since the mark, with their targets.
    std::vector<std::pair<int, UndoTarget*>> eventsSince(qsizetype mark) const
    {
        std::vector<std::pair<int, UndoTarget*>> out;
        for (qsizetype i = mark; i < board.history->events.size(); ++i) {
            UndoEvent* e = board.history->events[i];
            // Check points sit in the same list as the changes; leaving them out lets a test count
            // changes alone.
            if (!board.history->isCheckPoint(e))
                out.emplace_back(e->code, e->target);
        }
        return out;
    }
    qsizetype mark() const { return board.history->events.size(); }
    // Destroys the carvings from the newest to the oldest, an order the vector's own destructor
    // does not promise. A copy made from another carving therefore goes before its root, and all
    // of them go while the board still exists.
    void TearDown() override
    {
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board; // 128 units per inch, 96 thick
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

using Events = std::vector<std::pair<int, UndoTarget*>>;

} // namespace

// Checks which events a new depth records and in what order: 201 for the depth, then 203 when the
// rise has to follow. A rise held as a length may not exceed the depth, so 64 drops to 32 when the
// depth goes from 96 to 32, but stays 64 when the depth grows to 96. A step of 0.005 counts as no
// change, yet setDepth() still answers true.
TEST_F(CutSettings, DepthAndRise)
{
    struct Case {
        const char* label;
        double depth, rise;
        bool riseIsLength;
        double newDepth;
        std::vector<int> codes;
        double riseAfter;
    } const cases[] = {
        {"within the tolerance", 16, 100, false, 16.005, {}, 100},
        {"a plain change", 16, 100, false, 20, {201}, 100},
        // Rise 0.5 inch as a length: a depth of 0.25 inch pulls it down.
        {"rise follows a shallower depth", 96, 64, true, 32, {201, 203}, 32},
        {"rise stays under a deeper depth", 32, 64, true, 96, {201}, 64},
        {"a percentage rise is no length", 96, 64, false, 32, {201}, 64},
    };
    for (const Case& k : cases) {
        Carving* c = outline({{0, 0}, {10, 0}});
        Cut* cut = c->defaultCut;
        cut->depth = k.depth;
        cut->rise = k.rise;
        cut->riseDimension = k.riseIsLength;
        const qsizetype m = mark();
        EXPECT_TRUE(cut->setDepth(k.newDepth)) << k.label;
        std::vector<int> codes;
        for (const auto& e : eventsSince(m))
            codes.push_back(e.first);
        EXPECT_EQ(codes, k.codes) << k.label;
        EXPECT_DOUBLE_EQ(cut->rise, k.riseAfter) << k.label;
    }
}

// One undo has to take back both the depth and the rise it pulled down. The check point comes
// before setDepth(), so the two events belong to the same step: undo gives 96 and 64, redo gives
// 32 and 32.
TEST_F(CutSettings, DepthAndRiseUndo)
{
    Carving* c = outline({{0, 0}, {10, 0}});
    Cut* cut = c->defaultCut;
    cut->depth = 96;
    cut->rise = 64;
    cut->riseDimension = true;
    board.history->checkPoint(QStringLiteral("Depth"));
    cut->setDepth(32);
    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_DOUBLE_EQ(cut->depth, 96);
    EXPECT_DOUBLE_EQ(cut->rise, 64);
    ASSERT_TRUE(board.history->redo(nullptr));
    EXPECT_DOUBLE_EQ(cut->depth, 32);
    EXPECT_DOUBLE_EQ(cut->rise, 32);
}

// Every change is repeated on the mate, with an event of its own holding the
// mate's own old value.
TEST_F(CutSettings, MateFollows)
{
    Carving* c = outline({{0, 0}, {10, 0}});
    Cut* cut = c->defaultCut;
    Cut mateCut(c, nullptr, 8, 100, 0, 0);
    // Links one way, from the carving's cut to a local one, so the changes below are made on cut
    // and looked for on mateCut.
    cut->mate = &mateCut;
    Bit a(QStringLiteral("A"), Bit::Straight, 0.25f, 0, 0), b(QStringLiteral("B"), Bit::Straight, 0.5f, 0, 0),
        m(QStringLiteral("M"), Bit::Straight, 0.125f, 0, 0);
    cut->cutBit = &a;
    // The mate starts with a bit other than A. If the old value were taken from the first cut, the
    // event would hold A and the check on value2 would fail.
    mateCut.cutBit = &m;

    board.history->checkPoint(QStringLiteral("Bit"));
    // Taken after the check point, so start is the event of the cut itself and start + 1 that of
    // its mate.
    const qsizetype start = mark();
    const int infoBefore = board.infoChanges;
    cut->setCutBit(&b);
    const Events events = eventsSince(start);
    ASSERT_EQ(events.size(), 2u);
    const Events expected = {{217, cut}, {217, &mateCut}};
    EXPECT_EQ(events, expected);
    using BitEvent = UndoEv2<Bit*, Bit*>;
    // The cast relies on the code 217 checked above, whose event carries two bit pointers; value2
    // is the old one.
    EXPECT_EQ(static_cast<BitEvent*>(board.history->events[start + 1])->value2, &m);
    EXPECT_EQ(mateCut.cutBit, &b);
    EXPECT_GT(board.infoChanges, infoBefore);
    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_EQ(cut->cutBit, &a);
    EXPECT_EQ(mateCut.cutBit, &m);

    // The same bit again records nothing.
    const qsizetype again = mark();
    cut->setCutBit(&a);
    EXPECT_TRUE(eventsSince(again).empty());

    cut->depth = 16;
    cut->setDepth(24);
    EXPECT_DOUBLE_EQ(mateCut.depth, 24);
    cut->setRise(50);
    EXPECT_DOUBLE_EQ(mateCut.rise, 50);
    // The fields bit and cutBit are separate, each with its own setter, and both setters have to
    // reach the mate.
    cut->setBit(&b);
    EXPECT_EQ(mateCut.bit, &b);
    // The mate is a local and is gone when the test returns, while the carving lives on until
    // TearDown(); the link must not outlast it.
    cut->mate = nullptr;
}

// The copy needs lists of its own: with a shared pointer, editing the tabs of one cut would change
// the other. Copying from itself or from null must leave the values of the first copy as they are.
TEST_F(CutSettings, CopySettingsCopiesTheTabLists)
{
    Carving* c = outline({{0, 0}, {10, 0}});
    Cut* from = c->defaultCut;
    from->depth = 40;
    from->tabAnchors = new QList<TykMath::Point2d>{{1, 2}, {3, 4}};
    from->legacyTabFractions = new QList<double>{0.5};
    Cut to(c, nullptr, 0, 0, 0, 0);
    to.copySettingsFrom(from);
    to.copySettingsFrom(&to);
    to.copySettingsFrom(nullptr);
    EXPECT_DOUBLE_EQ(to.depth, 40);
    ASSERT_NE(to.tabAnchors, nullptr);
    EXPECT_NE(to.tabAnchors, from->tabAnchors);
    EXPECT_EQ(to.tabAnchors->size(), 2);
    ASSERT_NE(to.legacyTabFractions, nullptr);
    EXPECT_NE(to.legacyTabFractions, from->legacyTabFractions);
}

// A fraction is a share of the path length. The path here is 200 units long, so 0.25 lies 50 units
// along, at (50, 0), and 0.75 lies 150 along, at (100, 50). Values outside 0 to 1 are held to the
// ends: -1 gives the start and 2 the end. The four results replace the anchor at (9, 9) instead of
// joining it, and the fraction list is then null.
TEST_F(CutSettings, LegacyTabsBecomeAnchors)
{
    // A short path (fewer than 6 samples) keeps its fractions for later.
    Carving* tiny = outline({{0, 0}, {3, 0}});
    tiny->defaultCut->legacyTabFractions = new QList<double>{0.5};
    tiny->defaultCut->convertLegacyTabs();
    EXPECT_NE(tiny->defaultCut->legacyTabFractions, nullptr);

    Carving* c = outline({{0, 0}, {100, 0}, {100, 100}});
    Cut* cut = c->defaultCut;
    cut->tabAnchors = new QList<TykMath::Point2d>{{9, 9}};
    cut->legacyTabFractions = new QList<double>{0.25, 0.75, -1, 2};
    cut->convertLegacyTabs();
    EXPECT_EQ(cut->legacyTabFractions, nullptr);
    ASSERT_NE(cut->tabAnchors, nullptr);
    ASSERT_EQ(cut->tabAnchors->size(), 4);
    const QPointF expected[] = {{50, 0}, {100, 50}, {0, 0}, {100, 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR((*cut->tabAnchors)[i].x, expected[i].x(), 1e-6) << i;
        EXPECT_NEAR((*cut->tabAnchors)[i].y, expected[i].y(), 1e-6) << i;
    }
}

// The four arguments are a frame: left, top, width and height. The first usable frame is stored
// and strays are put on the path; the same frame again moves nothing; a different one carries the
// anchors along in proportion.
TEST_F(CutSettings, ReanchorTabs)
{
    Carving* c = outline({{0, 0}, {100, 0}});
    Cut* cut = c->defaultCut;
    // Anchors 0.005 inch (0.64 units) off the path stay; 0.02 inch (2.56) off move on.
    cut->tabAnchors = new QList<TykMath::Point2d>{{20, 0.64}, {60, 2.56}};
    cut->reanchorTabs(0, 0, 0, 10); // degenerate: ignored
    EXPECT_FALSE(cut->anchorFrameValid);
    cut->reanchorTabs(0, 0, 100, 10);
    EXPECT_TRUE(cut->anchorFrameValid);
    EXPECT_DOUBLE_EQ((*cut->tabAnchors)[0].y, 0.64);
    EXPECT_NEAR((*cut->tabAnchors)[1].y, 0, 1e-9);

    cut->reanchorTabs(0, 0, 100, 10);
    EXPECT_DOUBLE_EQ((*cut->tabAnchors)[0].x, 20);
    EXPECT_DOUBLE_EQ((*cut->tabAnchors)[1].x, 60);

    cut->reanchorTabs(0, 0, 200, 10);
    // Doubling the width doubles x, so 60 becomes 120. That is past the end of the line at 100,
    // which shows that this step scales without putting anchors back on the path.
    EXPECT_DOUBLE_EQ((*cut->tabAnchors)[0].x, 40);
    EXPECT_DOUBLE_EQ((*cut->tabAnchors)[1].x, 120);
    EXPECT_DOUBLE_EQ(cut->anchorFrame[2], 200);

    cut->reanchorTabs(10, 5, 200, 20);
    // Old offset times the scale plus the new corner: x is 10 + 40 * 200 / 200 = 50, and y is 5 +
    // 0.64 * 20 / 10 = 6.28.
    EXPECT_DOUBLE_EQ((*cut->tabAnchors)[0].x, 50);
    EXPECT_DOUBLE_EQ((*cut->tabAnchors)[0].y, 5 + 2 * 0.64);
}

// Gives one value per row across the tab, for a height of 10. Flat yields 1 whatever the height,
// and the wedge climbs from both edges to the middle. The half width is a whole number: five rows
// give h = 2, which fills four of them and leaves the last at 0, and a single row gives h = 0 and
// stays at 0.
TEST_F(CutSettings, TabRowValues)
{
    struct Case {
        const char* label;
        Carving::TabProfile profile;
        int rows;
        std::vector<float> values;
    } const cases[] = {
        // h = 2: trunc(sqrt(4 - 2.25)) = 1, plus 10 - 2.
        {"round", Carving::TabRound, 4, {9, 9, 9, 9}},
        {"wedge", Carving::TabWedge, 4, {3, 8, 8, 3}},
        {"flat", Carving::TabFlat, 3, {1, 1, 1}},
        {"round of odd width", Carving::TabRound, 5, {9, 9, 9, 9, 0}},
        {"wedge of one row", Carving::TabWedge, 1, {0}},
    };
    for (const Case& k : cases) {
        const QList<float> values = Carving::tabRowValues(k.profile, k.rows, 10);
        EXPECT_EQ(std::vector<float>(values.begin(), values.end()), k.values) << k.label;
    }
}

// The tab relief runs along the tab, one row per unit of width; the carving
// becomes a tab (merge type 12, the tab's depth, level 100) without events.
TEST_F(CutSettings, TabReliefs)
{
    struct Case {
        const char* label;
        Carving::TabProfile profile;
        double width;
        QPointF end; // of the tab, from (100, 100)
        int patternWidth, patternHeight; // 0: no relief
    } const cases[] = {
        {"along x", Carving::TabRound, 4, {130, 100}, 30, 4},
        {"along y", Carving::TabWedge, 4, {100, 130}, 4, 30},
        {"under one unit wide", Carving::TabRound, 0.5, {130, 100}, 0, 0},
        {"under one unit long", Carving::TabRound, 4, {100.5, 100}, 0, 0},
        {"no profile", Carving::TabNone, 4, {130, 100}, 0, 0},
    };
    for (const Case& k : cases) {
        Carving* c = outline({{100, 100}, k.end, {130, 110}});
        c->_tabProfile = k.profile;
        c->tabWidth = k.width;
        c->tabHeight = 10;
        c->tabDepth = 12;
        // Starts away from 0 so that the reset by updateTab() can be seen.
        c->feather = 3;
        const qsizetype m = mark();
        c->updateTab();
        EXPECT_TRUE(eventsSince(m).empty()) << k.label;
        if (k.patternWidth == 0) {
            EXPECT_EQ(c->pattern.body, nullptr) << k.label;
            EXPECT_EQ(c->mergeType, CarvingNode::MergeNone) << k.label;
            // Without a relief there is no pattern body, and the checks below would read through a
            // null pointer.
            continue;
        }
        ASSERT_NE(c->pattern.body, nullptr) << k.label;
        EXPECT_EQ(c->pattern.name, QStringLiteral("Tab")) << k.label;
        EXPECT_EQ(c->pattern.width(), k.patternWidth) << k.label;
        EXPECT_EQ(c->pattern.height(), k.patternHeight) << k.label;
        // The height of 10 board units is kept in inches here, at 128 units per inch.
        EXPECT_FLOAT_EQ(c->pattern.body->rise, 10.0f / 128) << k.label;
        EXPECT_EQ(c->mergeType, CarvingNode::MergeTab) << k.label;
        EXPECT_EQ(c->feather, 0) << k.label;
        EXPECT_DOUBLE_EQ(c->currentCut->depth, 12) << k.label;
        EXPECT_EQ(c->optLevel, 100) << k.label;
    }
}

// Depth and height are held within the board, the depth at least the height.
TEST_F(CutSettings, TabValuesClampToTheBoard)
{
    struct Case {
        const char* label;
        double height, depth;
        double heightAfter, depthAfter;
    } const cases[] = {
        {"inside", 10, 20, 10, 20},
        {"depth through the board", 10, 200, 10, 96},
        {"height through the board", 200, 300, 96, 96},
        {"depth above the height", 30, 20, 30, 30},
    };
    for (const Case& k : cases) {
        Carving* c = outline({{0, 0}, {30, 0}, {30, 10}});
        c->_tabProfile = Carving::TabFlat;
        c->tabWidth = 2;
        // Written past any setter, so updateTab() itself has to bring the values into range. With
        // the board 96 thick, 200 and 300 both become 96; a depth of 20 under a height of 30 is
        // raised to 30.
        c->tabHeight = k.height;
        c->tabDepth = k.depth;
        c->updateTab();
        EXPECT_DOUBLE_EQ(c->tabHeight, k.heightAfter) << k.label;
        EXPECT_DOUBLE_EQ(c->tabDepth, k.depthAfter) << k.label;
        EXPECT_DOUBLE_EQ(c->currentCut->depth, k.depthAfter) << k.label;
    }
}

// A tab is placed through events, in a fixed order with the width first. The width is cut to a
// whole number, so 4.7 is stored as 4; the second call with 4.7 compares as 4 again and finds
// nothing to record. One undo clears the profile, the width and the level together.
TEST_F(CutSettings, PlaceTab)
{
    Carving* c = outline({{0, 0}, {30, 0}, {30, 10}});
    board.history->checkPoint(QStringLiteral("Tab"));
    qsizetype m = mark();
    EXPECT_TRUE(c->placeTab(4.7, 10, 12, Carving::TabWedge));
    std::vector<int> codes;
    for (const auto& e : eventsSince(m))
        codes.push_back(e.first);
    EXPECT_EQ(codes, (std::vector<int>{373, 372, 375, 371, 362}));
    auto* width = static_cast<UndoEv2<int, int>*>(board.history->events[m]);
    EXPECT_EQ(width->value1, 4);
    EXPECT_EQ(width->value2, 0);
    EXPECT_EQ(c->optLevel, 100);

    // The present values again: nothing recorded, still the level's answer.
    m = mark();
    EXPECT_TRUE(c->placeTab(4.7, 10, 12, Carving::TabWedge));
    EXPECT_TRUE(eventsSince(m).empty());

    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_EQ(c->tabProfile(), Carving::TabNone);
    EXPECT_DOUBLE_EQ(c->tabWidth, 0);
    EXPECT_EQ(c->optLevel, 0);
}

// Accepts a depth from the tab height up to the board thickness, 10 to 96 here, with a small
// tolerance at both ends. A value inside the tolerance is stored as given, so 9.995 and 96.004 are
// not rounded to the limit. The cases build on each other: a refused one has to keep what the case
// before it left.
TEST_F(CutSettings, UserTabDepth)
{
    Carving* c = outline({{0, 0}, {30, 0}, {30, 10}});
    c->tabHeight = 10;
    c->tabDepth = 20;
    struct Case {
        double depth;
        bool accepted;
    } const cases[] = {{5, false}, {9.995, true}, {10, true}, {50, true}, {96.004, true}, {97, false}};
    for (const Case& k : cases) {
        const double before = c->tabDepth;
        EXPECT_EQ(c->setUserTabDepth(k.depth), k.accepted) << k.depth;
        EXPECT_DOUBLE_EQ(c->tabDepth, k.accepted ? k.depth : before) << k.depth;
    }
}

// The level is refused on a plain outline and accepted on a pattern carving or on an outline
// marked as a region. It must lie within 0 to 100, so 101 and -1 change nothing.
TEST_F(CutSettings, OptLevelOnTheFamily)
{
    Carving* plain = outline({{0, 0}, {30, 0}});
    EXPECT_FALSE(plain->setOptLevel(50));
    EXPECT_EQ(plain->optLevel, 0);

    Carving* relief = outline({{0, 0}, {30, 0}}, Carving::PatternCarving);
    auto* copy = new Carving(relief, Carving::MirrorX, D<double>(), nullptr, -1);
    owned.emplace_back(copy);
    EXPECT_FALSE(relief->setOptLevel(101));
    EXPECT_FALSE(relief->setOptLevel(-1));
    EXPECT_EQ(relief->optLevel, 0);
    // Asked of a copy, the level goes to the root and every member.
    const qsizetype m = mark();
    EXPECT_TRUE(copy->setOptLevel(60));
    EXPECT_EQ(relief->optLevel, 60);
    EXPECT_EQ(copy->optLevel, 60);
    // One event for the root and one for the copy.
    EXPECT_EQ(eventsSince(m).size(), 2u);

    plain->region = true;
    EXPECT_TRUE(plain->setOptLevel(50));
}
