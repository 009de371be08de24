// The board document: units and face sizes, anchor points, the history it
// hands over, the coalesced selection notice, the render-finished event, the
// editing aids, and closing a board without leaving its carvings and
// constraints behind.
#include "board/Board.h"
#include "board/BoardViewLink.h"

#include "bits/Bit.h"
#include "bits/BoardBitInfo.h"
#include "bits/Prefs.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/MachineTargets.h"
#include "core/Undo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace boardtest {

namespace {

// Stands in for the view on the other end of the board's link. It ignores the flag it is passed
// and only counts calls, so a test can check how often the board asked for a refresh.
class CountingView : public BoardViewLink {
public:
    void update(bool) override { ++updates; }
    int updates = 0;
};

// At 128 units per inch this is a board of 12 by 8 inches, 0.75 inch thick (1536, 1024 and 96
// units). Tests that expect fixed sizes rely on these numbers.
std::unique_ptr<Board> defaultBoard()
{
    return std::make_unique<Board>(128, 1536, 1024, 96, Board::Inches, QStringLiteral("A"), false, false, false,
                                   false);
}

// Start-up picks the program's default bit from the bit library into prefs:
// a new board carves with it, and a null pattern bit falls back to it.
TEST(BoardDocument, ANewBoardTakesTheProgramsDefaultBit)
{
    Bit selected, standIn;
    prefs.selBit = &selected;
    auto board = defaultBoard();
    EXPECT_EQ(board->patternBit(), &selected);
    EXPECT_EQ(board->roughBit(), &selected);
    // The false leaves the change out of the undo history; the test of a handed-over history
    // passes true and finds an event.
    board->setPatternBit(nullptr, false);
    EXPECT_EQ(board->patternBit(), &selected);
    // A bit set on the board class stands in for it.
    Board::setDefaultBit(&standIn);
    // The class default is asked first: prefs.selBit is still set here and is not the answer.
    EXPECT_EQ(Board::defaultBit(), &standIn);
    // Both defaults are global and point at bits on this test's stack, so they have to be cleared
    // before the test returns. With both gone there is no bit to fall back to and the answer is
    // null.
    Board::setDefaultBit(nullptr);
    prefs.selBit = nullptr;
    EXPECT_EQ(Board::defaultBit(), nullptr);
}

TEST(BoardDocument, ANewDefaultBoard)
{
    Bit bit;
    Board::setDefaultBit(&bit);
    auto board = defaultBoard();
    // The board picks up its bits while it is constructed. Clearing the default straight
    // afterwards therefore does not disturb the two bit checks below, and no later test inherits a
    // pointer to a dead bit.
    Board::setDefaultBit(nullptr);

    EXPECT_EQ(board->faceWidthUnits(0), 1536);
    EXPECT_EQ(board->faceHeightUnits(0), 1024);
    EXPECT_EQ(board->faceDepthUnits(0), 96);
    EXPECT_EQ(board->upm, 128);
    EXPECT_FALSE(board->isMetric());
    EXPECT_FLOAT_EQ(board->unitsPerInch(), 128);
    // An inch board derives its centimetre scale: 128 / 2.54 = 50.3937.
    EXPECT_NEAR(board->unitsPerCm(), 50.3937, 1e-4);
    // 48 is half of the 96 unit thickness.
    EXPECT_EQ(board->coreRadius, 48);
    EXPECT_EQ(board->patternBit(), &bit);
    EXPECT_EQ(board->roughBit(), &bit);
    EXPECT_EQ(board->machineTarget, QStringLiteral("K/L/M"));
    EXPECT_EQ(board->machineTarget, MachineTargets::defaultTarget());
    EXPECT_EQ(board->selectState, 0);
    EXPECT_NE(board->undoHistory(), nullptr);
    EXPECT_EQ(board->name(), QStringLiteral("A"));
    EXPECT_EQ(board->fullResPreview.load(), 0);
    EXPECT_EQ(board->fullResRequest.load(), -1);
    // With no subsampling set, each face's grid has one cell per unit, so the grid of face 0 is
    // 1536 columns by 1024 rows.
    for (int f = 0; f < Board::FaceCount; ++f) {
        EXPECT_EQ(board->grids[f].columns(), board->faceWidthUnits(f)) << f;
        EXPECT_EQ(board->grids[f].rows(), board->faceHeightUnits(f)) << f;
    }
}

TEST(BoardDocument, TheEmptyBoardTheReaderFills)
{
    Board board;
    EXPECT_EQ(board.upm, 0);
    EXPECT_EQ(board.faceWidthUnits(0), 0);
    EXPECT_EQ(board.coreRadius, 0);
    EXPECT_TRUE(board.name().isEmpty());
    EXPECT_FALSE(board.editorBoard || board.envelopeBoard || board.trajectoryBoard || board.co2Car);
    EXPECT_TRUE(board.grids[0].isEmpty());
    // The history exists from construction on, before the board has any size.
    EXPECT_NE(board.undoHistory(), nullptr);
}

TEST(BoardDocument, UnitConversions)
{
    struct Case {
        int upm;
        Board::MeasureSystem system;
        float perInch;
        float perCm;
    };
    // The number given counts units per inch on an inch board but units per centimetre on a metric
    // one; the other scale is derived with 2.54. For 254 metric that gives 254 * 2.54 = 645.16 per
    // inch, for 128 inch units 128 / 2.54 = 50.3937 per centimetre.
    const Case cases[] = {
        {128, Board::Inches, 128.0f, 50.393700f},
        {254, Board::Metric, 645.16f, 254.0f},
        {100, Board::Metric, 254.0f, 100.0f},
    };
    Board board;
    for (const Case& k : cases) {
        // One board runs through all the cases, so each call has to replace both the scale and the
        // system left by the case before.
        board.setUpm(k.upm, k.system);
        EXPECT_NEAR(board.unitsPerInch(), k.perInch, 1e-3) << k.upm;
        EXPECT_NEAR(board.unitsPerCm(), k.perCm, 1e-3) << k.upm;
        EXPECT_EQ(board.isMetric(), k.system == Board::Metric);
    }
}

TEST(BoardDocument, FaceSizesFollowTheFaceTable)
{
    // Three different sizes, so that any two swapped axes show up. Faces f and f + 3 share their
    // sizes, and the depth of a face is the dimension its width and height leave over.
    Board board(128, 100, 50, 10, Board::Inches, QString(), false, false, false, false);
    // width, height, depth of faces 0 to 5
    const int expected[6][3] = {{100, 50, 10}, {100, 10, 50}, {50, 10, 100},
                                {100, 50, 10}, {100, 10, 50}, {50, 10, 100}};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(board.faceWidthUnits(f), expected[f][0]) << f;
        EXPECT_EQ(board.faceHeightUnits(f), expected[f][1]) << f;
        EXPECT_EQ(board.faceDepthUnits(f), expected[f][2]) << f;
        EXPECT_DOUBLE_EQ(board.faceDepth(f), expected[f][2]) << f;
    }
}

TEST(BoardDocument, AnchorPointsOfEveryKindAreReadOnly)
{
    Board board(128, 100, 50, 10, Board::Inches, QString(), false, false, false, false);
    for (int f = 0; f < 6; ++f) {
        const double w = board.faceWidthUnits(f), h = board.faceHeightUnits(f);
        // In order of kind: the origin, the centre, the far corner, then the middles of the edges
        // at y = 0, y = h, x = 0 and x = w. They use the face's own sizes: face 2 is 50 by 100, so
        // its centre is (25, 50).
        const QPointF at[7] = {{0, 0}, {w / 2, h / 2}, {w, h}, {w / 2, 0}, {w / 2, h}, {0, h / 2}, {w, h / 2}};
        for (int k = 0; k < 7; ++k) {
            ConsPoint* p = board.anchorPoint(k, f);
            EXPECT_DOUBLE_EQ(p->x, at[k].x()) << "face " << f << " kind " << k;
            EXPECT_DOUBLE_EQ(p->y, at[k].y()) << "face " << f << " kind " << k;
            EXPECT_TRUE(p->isReadOnly()) << "face " << f << " kind " << k;
        }
    }
    EXPECT_DOUBLE_EQ(board.boardOrigin.x, 0);
    EXPECT_DOUBLE_EQ(board.boardOrigin.y, 0);
    EXPECT_TRUE(board.boardOrigin.isReadOnly());

    // The vertex layer's five fixed points are anchor kinds 0, 3, 4, 5 and 6.
    const std::pair<VertexBoard::FixedPoint, int> map[] = {{VertexBoard::Origin, 0},
                                                           {VertexBoard::TopCentre, 3},
                                                           {VertexBoard::BottomCentre, 4},
                                                           {VertexBoard::LeftMiddle, 5},
                                                           {VertexBoard::RightMiddle, 6}};
    // Pointers are compared, not coordinates: both calls must hand out the same point object, so
    // that a constraint tied through either one refers to the same anchor.
    for (const auto& [which, kind] : map)
        EXPECT_EQ(board.fixedPoint(2, which), board.anchorPoint(kind, 2)) << kind;
}

TEST(BoardDocument, ResizeMovesTheAnchorsAndUndoesThroughItsEvent)
{
    auto board = defaultBoard();
    // The checkpoint comes before the resize, so that the undo below has a step to go back over.
    board->undoHistory()->checkPoint(QStringLiteral("Resize"));
    ASSERT_TRUE(board->resize(Board::Metric, 50, 600, 400, 20, true));
    // The width of face 2 is the board's height, so this also shows that the side faces follow the
    // resize.
    EXPECT_EQ(board->faceWidthUnits(2), 400);
    EXPECT_DOUBLE_EQ(board->anchorPoint(Board::AnchorFarCorner, 0)->x, 600);
    // 50 units per centimetre give 50 * 2.54 = 127 per inch.
    EXPECT_FLOAT_EQ(board->unitsPerInch(), 127);
    EXPECT_EQ(board->undoHistory()->events.last()->code, 604);

    // Undo has to bring back the scale and the unit system along with the sizes, move the anchors
    // again and ask for a new render.
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_EQ(board->faceWidthUnits(0), 1536);
    EXPECT_EQ(board->upm, 128);
    EXPECT_FALSE(board->isMetric());
    EXPECT_DOUBLE_EQ(board->anchorPoint(Board::AnchorFarCorner, 0)->y, 1024);
    EXPECT_TRUE(board->needsRender);

    ASSERT_TRUE(board->undoHistory()->redo(nullptr));
    EXPECT_EQ(board->faceHeightUnits(0), 400);

    // Refused sizes keep the board as it was, grids included.
    const int events = static_cast<int>(board->undoHistory()->events.size());
    // The height of -1 is what gets refused. The call also asks for another scale and system, and
    // neither may be applied: the checks below still find metric and 50.
    EXPECT_FALSE(board->resize(Board::Inches, 128, -1, 10, 10, true));
    EXPECT_EQ(board->faceHeightUnits(0), 400);
    EXPECT_EQ(board->upm, 50);
    EXPECT_TRUE(board->isMetric());
    EXPECT_EQ(board->grids[0].columns(), 600);
    EXPECT_EQ(board->undoHistory()->events.size(), events);
}

TEST(BoardDocument, TargetNamesCompareExactly)
{
    auto board = defaultBoard();
    struct Case {
        const char* target;
        bool tarvish;
        bool tarvish2;
    };
    // The match is case sensitive and covers the whole name: "tarvish" matches neither, and
    // "Tarvish2" does not count as "Tarvish".
    const Case cases[] = {
        {"K/L/M", false, false},
        {"Tarvish", true, false},
        {"Tarvish2", false, true},
        {"tarvish", false, false},
    };
    for (const Case& k : cases) {
        board->machineTarget = QString::fromLatin1(k.target);
        EXPECT_EQ(board->isTarvish(), k.tarvish) << k.target;
        EXPECT_EQ(board->isTarvish2(), k.tarvish2) << k.target;
    }
}

TEST(BoardDocument, TheBitLayerReadsBoardsThroughTheRegistration)
{
    auto board = defaultBoard();
    board->setUpm(100, Board::Metric);
    board->machineTarget = QStringLiteral("Tarvish2");
    board->setFilePath(QStringLiteral("/tmp/x/Sign.mpc"));
    const Board* b = board.get();
    EXPECT_TRUE(BoardBitInfo::metric(b));
    EXPECT_EQ(BoardBitInfo::targetName(b), QStringLiteral("Tarvish2"));
    EXPECT_EQ(BoardBitInfo::path(b), QStringLiteral("/tmp/x/Sign.mpc"));
    // The bit layer must get the very history the board holds, or its events would land where the
    // board's undo cannot reach them.
    EXPECT_EQ(BoardBitInfo::undo(board.get()), board->undoHistory());
}

TEST(BoardDocument, TenSelectionChangesGiveOneSignal)
{
    auto board = defaultBoard();
    QSignalSpy spy(board.get(), &Board::selectionChanged);
    // The counter moves at once with each call, while the signal waits for the event loop. Code
    // that needs the current state right after a change has to read the counter.
    for (int i = 0; i < 10; ++i)
        board->incSelectState();
    EXPECT_EQ(board->selectState, 10);
    EXPECT_EQ(spy.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    // With the pending mark cleared on delivery, the next change can announce itself again, as the
    // second round shows.
    EXPECT_FALSE(board->selectionPending);

    board->incSelectState();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 2);
}

TEST(BoardDocument, TheRenderFinishedEvent)
{
    auto board = defaultBoard();
    QSignalSpy rendered(board.get(), &Board::rendered);
    QEvent finished(static_cast<QEvent::Type>(10370));
    EXPECT_TRUE(board->event(&finished));
    // Without a view the event still counts as handled, but nothing is announced.
    EXPECT_EQ(rendered.count(), 0);

    CountingView view;
    board->setView(&view);
    EXPECT_TRUE(board->event(&finished));
    EXPECT_EQ(rendered.count(), 1);
    EXPECT_EQ(view.updates, 1);

    // Other events go to QObject: a neighbouring user event is no render
    // notice, and an event QObject does not know stays unhandled.
    QEvent other(static_cast<QEvent::Type>(10371));
    // The result is not checked because QObject passes types from QEvent::User upwards to
    // customEvent and answers true. Only the unchanged counts show that the board left this event
    // alone.
    board->event(&other);
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(rendered.count(), 1);
    QEvent key(QEvent::KeyPress);
    EXPECT_FALSE(board->event(&key));
    // The view is declared after the board and so is destroyed before it. Detaching it keeps the
    // board from holding a pointer to a dead view.
    board->setView(nullptr);

    // Posted, as the render's last task does it.
    QCoreApplication::postEvent(board.get(), new QEvent(static_cast<QEvent::Type>(10370)));
    QCoreApplication::processEvents();
    // The view is detached by now, so the posted event is taken without a signal and the count
    // stays at 1.
    EXPECT_EQ(rendered.count(), 1);
}

TEST(BoardDocument, GhostArrayRefreshesTheView)
{
    auto board = defaultBoard();
    // No view is attached yet: the ghost is stored all the same and no refresh is counted.
    board->setGhostArray(1, {QRect(0, 0, 10, 10)}, {QPoint(5, 5)});
    ASSERT_NE(board->ghost(), nullptr);
    EXPECT_EQ(board->ghost()->face, 1);

    CountingView view;
    board->setView(&view);
    board->setGhostArray(0, {QRect(0, 0, 10, 10), QRect(20, 0, 10, 10)}, {QPoint(5, 5), QPoint(25, 5)});
    EXPECT_EQ(board->ghost()->rects.size(), 2);
    board->clearGhostArray();
    EXPECT_EQ(board->ghost(), nullptr);
    // One refresh for replacing the ghost and one for clearing it; the first array was set before
    // the view was attached.
    EXPECT_EQ(view.updates, 2);
    board->setView(nullptr);
}

TEST(BoardDocument, AHandedOverHistoryStaysWithItsOwner)
{
    // Declared outside the inner scope so that it outlives the board and can be inspected
    // afterwards.
    Undo viewHistory(100);
    {
        auto board = defaultBoard();
        board->undoHistory()->checkPoint(QStringLiteral("own"));
        board->setUndo(&viewHistory);
        EXPECT_EQ(board->undoHistory(), &viewHistory);
        Bit bit;
        // The true asks for an undo event, which must go into the handed-over history and not the
        // board's former one.
        board->setPatternBit(&bit, true);
        EXPECT_FALSE(viewHistory.events.isEmpty());
    }
    // The board cleared the history it held when it closed, but left it alive.
    EXPECT_TRUE(viewHistory.events.isEmpty());
}

TEST(BoardDocument, ReplacingAHandedOverHistoryLeavesItAlive)
{
    Undo first(10), second(10);
    auto board = defaultBoard();
    board->setUndo(&first);
    first.checkPoint(QStringLiteral("a"));
    board->setUndo(&second);
    // Each call makes the board let go of the history it held. Both are stack objects, so the
    // board must not delete either of them.
    board->setUndo(nullptr);
    // Both still belong to their owner: usable, and the board holds neither.
    first.checkPoint(QStringLiteral("b"));
    second.checkPoint(QStringLiteral("c"));
    // Null is accepted and kept: the board does not make a history of its own in its place, so
    // undoHistory() can answer null from here on.
    EXPECT_EQ(board->undoHistory(), nullptr);
}

TEST(BoardDocument, TheCarvingModelSeesTheBoardsMachineTarget)
{
    auto board = defaultBoard();
    board->machineTarget = QString::fromLatin1(klmTargetName);
    // The name is read through the base class, the way carving code sees a board, and has to
    // follow the board's machineTarget field.
    const CarvingBoard* asCarvingBoard = board.get();
    EXPECT_EQ(asCarvingBoard->machineTargetName(), QString::fromLatin1(klmTargetName));
}

// ---- Closing a board ----

class Census {
public:
    // Takes a snapshot of the global counts at the moment of construction. Two of them compare
    // equal when nothing was left behind or removed in between, so the place where the first one
    // is taken decides what the test covers.
    Census()
        : constraints(Constraint::constraints().count), globals(ConsVar::globals().count),
          vars(ConsVar::liveVars().size())
    {}
    bool operator==(const Census&) const = default;
    int constraints;
    int globals;
    size_t vars;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Census.
void PrintTo(const Census& c, std::ostream* os)
{
    *os << c.constraints << " constraints, " << c.globals << " global and " << c.vars << " live variables";
}

// A group with a carving on face 0 and a carving on face 1, tied to the
// face's origin and to each other.
void fillWithTiedCarvings(Board* board, ConsValue* ten, ConsValue* five)
{
    auto* group = new CarvingGroup(board, 0, nullptr);
    auto* inner = new Carving(board, 0, Carving::VectorOutline);
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(inner->moveTo(group, nullptr));
    auto* outer = new Carving(board, 1, Carving::VectorOutline);
    for (auto* c : {inner, outer}) {
        for (QPointF p : {QPointF(10, 10), QPointF(60, 10), QPointF(60, 40)}) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            // The vertex is appended to the list directly, so its membership mark has to be set by
            // hand.
            v->inList = true;
        }
        c->updateVertices(false);
    }
    new DistanceCons(board->anchorPoint(Board::AnchorOrigin, 1), outer->vertices()[0], ten, 1, nullptr);
    // This constraint joins vertices of two trees on different faces. Whichever tree is freed
    // first, the constraint must go without leaving the other vertex tied to it.
    new DistanceCons(inner->vertices()[1], outer->vertices()[1], five, 0, nullptr);
}

TEST(BoardDocument, ClosingABoardFreesItsTreesAndTheirConstraints)
{
    // Comes before the snapshot, so that the globals it sets up are not counted as leftovers of
    // the board.
    initConstraintGlobals();
    // The lengths outlive the board: only the board can take their constraints.
    ConsValue ten(10), five(5);
    const Census before;
    {
        auto board = defaultBoard();
        fillWithTiedCarvings(board.get(), &ten, &five);
        // Makes sure the helper really added constraints; without them the final comparison would
        // prove nothing.
        EXPECT_GT(Constraint::constraints().count, before.constraints);
        board->undoHistory()->checkPoint(QStringLiteral("made"));
    }
    EXPECT_EQ(Census(), before);
}

TEST(BoardDocument, RemovingAllNodesEmptiesTheBoardAndKeepsItForUse)
{
    initConstraintGlobals();
    ConsValue ten(10), five(5);
    auto board = defaultBoard();
    // Taken after the board is made, unlike in the test above: the board and its anchors stay, so
    // what belongs to them has to be in the count.
    const Census before;
    // The second round shows that an emptied board can be filled and emptied again, with the
    // counts back at the same values.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        fillWithTiedCarvings(board.get(), &ten, &five);
        board->undoHistory()->checkPoint(QStringLiteral("made"));
        ASSERT_FALSE(board->rootList(0).isEmpty());
        board->removeAllNodes();
        for (int f = 0; f < Board::FaceCount; ++f)
            EXPECT_TRUE(board->rootList(f).isEmpty()) << "face " << f;
        EXPECT_EQ(Census(), before);
        // The history starts over too, so no undo step reaches back to the freed nodes.
        EXPECT_EQ(board->undoHistory()->position, 0);
    }
    // Sizes and the anchors stay; the board takes new nodes.
    EXPECT_EQ(board->faceWidthUnits(0), 1536);
    EXPECT_DOUBLE_EQ(board->anchorPoint(Board::AnchorCentre, 0)->x, 768);
    auto* fresh = new Carving(board.get(), 2, Carving::VectorOutline);
    // A new carving enters the root list of its face by being constructed, and nothing from the
    // earlier rounds is left beside it.
    EXPECT_EQ(board->rootList(2), QList<CarvingNode*>{fresh});
}

} // namespace

} // namespace boardtest
