// The face node trees on a real board: root list changes with their undo and
// notices, the node-tree lock against a reading render, the carving tree's own
// moves, the hit tests, selection counting and the two board bits.
#include "board/Board.h"
#include "board/BoardRenderService.h"

#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "geometry/Path.h"
#include "paths/SmPath.h"

#include "support/LogCapture.h"
#include "support/NullRenderService.h"
#include "support/TestOutlines.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace boardnodestest {

namespace {

// Counts the renders the board asks for.
class CountingRenderer : public NullRenderService {
public:
    void render(Board*, bool, bool) override { ++renders; }
    int renders = 0;
};

class BoardNodes : public ::testing::Test {
protected:
    BoardNodes()
    {
        // A history long enough for every step a test takes; it outlives the board.
        board->setUndo(&history);
    }

    // A node made outside the board's lists, as a paste or the reader makes it.
    Carving* loose(int face = 0, Carving::Type type = Carving::VectorOutline)
    {
        auto* c = new Carving(nullptr, face, type);
        c->setBoard(board.get());
        return c;
    }
    // A closed outline through the points, at the top of its face list.
    Carving* outline(std::initializer_list<QPointF> points, int face = 0)
    {
        return TestOutlines::closedOutline(board.get(), face, points);
    }
    Carving* box(double x, double y, double w, double h, int face = 0)
    {
        return outline({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)}, face);
    }
    int events() const { return static_cast<int>(history.events.size()); }

    Undo history{100};
    std::unique_ptr<Board> board = std::make_unique<Board>(128, 200, 100, 20, Board::Inches, QString(), false,
                                                           false, false, false);
};

TEST_F(BoardNodes, AddUndoRedoOnAnEmptyFace)
{
    Carving* n = loose(2);
    QSignalSpy inserted(board.get(), &Board::nodeInserted);
    QSignalSpy removed(board.get(), &Board::nodeRemoved);
    history.checkPoint(QStringLiteral("Add"));
    ASSERT_TRUE(board->addNode(n, -1, true));
    EXPECT_EQ(board->findNode(n), 0);
    EXPECT_EQ(board->nodeAt(2, 0), n);
    EXPECT_EQ(inserted.count(), 1);
    auto* e = static_cast<UndoEv2<CarvingNode*, int>*>(history.events.last());
    EXPECT_EQ(e->code, 600);
    EXPECT_EQ(e->value1, n);
    EXPECT_EQ(e->value2, 0);

    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(board->findNode(n), -1);
    EXPECT_TRUE(board->rootList(2).isEmpty());
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<CarvingNode*>(), n);
    EXPECT_TRUE(board->needsRender);

    ASSERT_TRUE(history.redo(nullptr));
    EXPECT_EQ(board->findNode(n), 0);
    EXPECT_EQ(inserted.count(), 2);
}

TEST_F(BoardNodes, TakeWithAStaleIndexChangesAndTellsNothing)
{
    Carving* a = loose();
    Carving* n = loose();
    board->addNode(a, -1, false);
    board->addNode(n, -1, false);
    QSignalSpy removed(board.get(), &Board::nodeRemoved);
    const int count = events();

    struct Case {
        const char* label;
        int index;
    };
    for (const Case& k : {Case{"past the end", 2}, Case{"another node's place", 0}, Case{"negative", -1}}) {
        EXPECT_FALSE(board->takeNode(n, k.index, true)) << k.label;
        EXPECT_EQ(board->findNode(n), 1) << k.label;
    }
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(events(), count);

    history.checkPoint(QStringLiteral("Delete"));
    EXPECT_TRUE(board->takeNode(n, 1, true));
    EXPECT_EQ(history.events.last()->code, 601);
    // The board does not delete what it takes out; undo still holds it.
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(board->findNode(n), 1);
}

TEST_F(BoardNodes, AnUndoOfAnInsertionWhoseNodeMovedFails)
{
    Carving* n = loose();
    Carving* other = loose();
    history.checkPoint(QStringLiteral("Add"));
    board->addNode(n, -1, true);
    // Moved behind the history's back.
    board->addNode(other, 0, false);
    LogCapture log;
    EXPECT_FALSE(history.undo(nullptr, false));
    EXPECT_EQ(board->findNode(n), 1);
}

TEST_F(BoardNodes, SelectedCarvingsRaiseTheCounterWithoutASignal)
{
    Carving* c = loose();
    c->selected = true;
    auto* g = new CarvingGroup(nullptr, 0, nullptr);
    g->setBoard(board.get());
    g->selected = true;
    QSignalSpy changed(board.get(), &Board::selectionChanged);

    board->addNode(c, -1, false);
    EXPECT_EQ(board->selectState, 1);
    board->addNode(g, -1, false);
    EXPECT_EQ(board->selectState, 1) << "a selected group is not a selected carving";
    board->takeNode(c, 0, false);
    EXPECT_EQ(board->selectState, 2);
    board->postAdd(c);
    EXPECT_EQ(board->selectState, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    delete c;
}

TEST_F(BoardNodes, RemovingACarvingDirtiesWhatWasBuiltFromIt)
{
    Carving* source = box(10, 10, 20, 20);
    Carving* derived = box(40, 10, 20, 20);
    source->addDerivedDependent(derived);
    derived->derivedSources.append(source);
    derived->dirty = false;
    source->dirty = false;
    ASSERT_TRUE(board->takeNode(source, board->findNode(source), false));
    EXPECT_TRUE(derived->dirty);
    EXPECT_FALSE(source->dirty);
    board->addNode(source, -1, false);
}

TEST_F(BoardNodes, TheCarvingTreeMovesRunOnTheBoard)
{
    Carving* b = box(0, 0, 10, 10);
    Carving* a = box(20, 0, 10, 10);
    auto* g = new CarvingGroup(board.get(), 0, nullptr);
    EXPECT_EQ(board->rootList(0), (QList<CarvingNode*>{g, a, b}));
    history.checkPoint(QStringLiteral("before"));

    ASSERT_TRUE(a->moveTo(g, nullptr));
    history.checkPoint(QStringLiteral("Move"));
    EXPECT_EQ(board->rootList(0), (QList<CarvingNode*>{g, b}));
    EXPECT_EQ(g->children, (QList<CarvingNode*>{a}));

    b->moveToTop();
    EXPECT_EQ(board->rootList(0), (QList<CarvingNode*>{b, g}));
    history.checkPoint(QStringLiteral("Top"));

    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(board->rootList(0), (QList<CarvingNode*>{g, b}));
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(board->rootList(0), (QList<CarvingNode*>{g, a, b}));
    EXPECT_EQ(a->parent, nullptr);

    history.checkPoint(QStringLiteral("again"));
    ASSERT_TRUE(g->remove(true));
    EXPECT_EQ(board->findNode(g), -1);
    history.checkPoint(QStringLiteral("Delete"));
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(board->findNode(g), 0);

    // A node destroyed by its owner leaves the board's list.
    delete b;
    EXPECT_EQ(board->rootList(0), (QList<CarvingNode*>{g, a}));
}

// A carving that counts its destruction.
class Watched : public Carving {
public:
    Watched(Board* board, int* deaths) : Carving(board, 0, Carving::VectorOutline), deaths(deaths) {}
    ~Watched() override { ++*deaths; }
    int* deaths;
};

TEST_F(BoardNodes, NodesNoHistoryCanBringBackGoOnceWhenTheBoardCloses)
{
    int deaths = 0;
    new Watched(board.get(), &deaths); // stays in the tree
    auto* back = new Watched(board.get(), &deaths);
    auto* removed = new Watched(board.get(), &deaths);

    // A removal undone (and its redo dropped later) leaves the carving in the tree.
    history.checkPoint(QStringLiteral("before"));
    ASSERT_TRUE(back->remove(true));
    history.checkPoint(QStringLiteral("Delete"));
    ASSERT_TRUE(history.undo(nullptr, false));
    // A removal still in effect when the board closes.
    history.checkPoint(QStringLiteral("again"));
    ASSERT_TRUE(removed->remove(true));
    // A creation undone.
    history.checkPoint(QStringLiteral("Delete"));
    new Watched(board.get(), &deaths);
    history.checkPoint(QStringLiteral("New"));
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(board->rootList(0).size(), 2);

    // Dropped from the history, they stay while the board lives: a render
    // walk may still hold them.
    history.clear();
    EXPECT_EQ(deaths, 0);
    board.reset();
    EXPECT_EQ(deaths, 4);
}

TEST_F(BoardNodes, TheTreesSelectionAndRemovalReachTheBoardsNotices)
{
    auto* g = new CarvingGroup(board.get(), 0, nullptr);
    Carving* a = box(0, 0, 10, 10);
    Carving* b = box(20, 0, 10, 10);
    ASSERT_TRUE(a->moveTo(g, nullptr));
    ASSERT_TRUE(b->moveTo(g, nullptr));
    QSignalSpy changed(board.get(), &Board::selectionChanged);
    QSignalSpy removed(board.get(), &Board::nodeRemoved);

    // Selecting from the list: one notice for the whole action.
    history.checkPoint(QStringLiteral("Select"));
    const int state = board->selectState;
    a->setSelected(true, true);
    b->setSelected(true, true);
    g->setSelected(true, true);
    EXPECT_EQ(board->selectState, state + 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(board->numSelected(0), 3);

    // Deleting the group takes it off the board with its carvings; undo puts
    // it all back.
    history.checkPoint(QStringLiteral("Delete"));
    ASSERT_TRUE(g->remove(true));
    EXPECT_EQ(board->findNode(g), -1);
    // Each carving leaves its group, then the group leaves the face.
    ASSERT_EQ(removed.count(), 3);
    EXPECT_EQ(removed.last().at(0).value<CarvingNode*>(), g);
    EXPECT_EQ(board->numSelected(), 0);
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(board->findNode(g), 0);
    EXPECT_EQ(g->children, (QList<CarvingNode*>{b, a}));
    EXPECT_EQ(board->numSelected(0), 3);
}

TEST_F(BoardNodes, AReadingRenderMakesAnInsertionWait)
{
    Carving* n = loose();
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
    std::thread reader([&] {
        const std::shared_lock lock(board->nodeTreeLock());
        holding = true;
        // The root lists can be walked while the lock is held for reading.
        EXPECT_TRUE(board->rootList(0).isEmpty());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released = true;
    });
    while (!holding)
        std::this_thread::yield();
    board->addNode(n, -1, false);
    EXPECT_TRUE(released.load()) << "the insertion did not wait for the reader";
    reader.join();
    EXPECT_EQ(board->findNode(n), 0);
}

TEST_F(BoardNodes, NumSelectedCountsGroupsAndTheirCarvingsApart)
{
    auto* g = new CarvingGroup(board.get(), 0, nullptr);
    Carving* a = box(0, 0, 10, 10);
    Carving* b = box(20, 0, 10, 10);
    Carving* elsewhere = box(0, 0, 10, 10, 3);
    ASSERT_TRUE(a->moveTo(g, nullptr));
    ASSERT_TRUE(b->moveTo(g, nullptr));
    g->selected = a->selected = true;
    elsewhere->selected = true;
    EXPECT_EQ(board->numSelected(0), 2);
    EXPECT_EQ(board->numSelected(3), 1);
    EXPECT_EQ(board->numSelected(), 3);

    EXPECT_TRUE(board->clearSelected(0));
    EXPECT_EQ(board->numSelected(0), 0);
    EXPECT_FALSE(g->selected);
    EXPECT_FALSE(board->clearSelected(0));
    EXPECT_TRUE(board->clearSelected());
    EXPECT_EQ(board->numSelected(), 0);
    EXPECT_FALSE(board->clearSelected());
}

TEST_F(BoardNodes, CarvingsInARectangle)
{
    Carving* inside = box(10, 10, 20, 20);
    Carving* touching = box(30, 10, 20, 20);
    Carving* across = box(45, 45, 20, 20);
    Carving* locked = box(12, 12, 5, 5);
    locked->locked = true;
    const QList<Carving*> expected{touching, inside};
    // Corners in every order give the same carvings; the edge at x 50 counts.
    const QPoint corners[4][2] = {{{10, 10}, {50, 40}}, {{50, 40}, {10, 10}}, {{10, 40}, {50, 10}}, {{50, 10}, {10, 40}}};
    for (const auto& c : corners) {
        QList<Carving*> out;
        EXPECT_EQ(board->carvingsIn(0, c[0].x(), c[0].y(), c[1].x(), c[1].y(), &out), 2);
        EXPECT_EQ(out, expected);
    }
    QList<Carving*> out;
    EXPECT_EQ(board->carvingsIn(0, 10, 10, 49, 40, &out), 1);
    Q_UNUSED(across);
}

TEST_F(BoardNodes, SelectionAtCyclesThroughOverlappingSelectedCarvings)
{
    Carving* low = box(0, 0, 40, 40);
    Carving* unselected = box(5, 5, 40, 40);
    Carving* high = box(10, 10, 40, 40);
    low->selected = high->selected = true;
    Q_UNUSED(unselected);
    // The walk goes from the top of the list: high first.
    Carving* first = board->selectionAt(0, 20, 20, 0, nullptr, false);
    EXPECT_EQ(first, high);
    Carving* second = board->selectionAt(0, 20, 20, 0, first, false);
    EXPECT_EQ(second, low);
    EXPECT_EQ(board->selectionAt(0, 20, 20, 0, second, false), nullptr);
    EXPECT_EQ(board->selectionAt(0, 20, 20, 0, nullptr, false), high);

    // The tolerance grows the box; locked carvings only when asked.
    EXPECT_EQ(board->selectionAt(0, 53, 20, 0, nullptr, false), nullptr);
    EXPECT_EQ(board->selectionAt(0, 53, 20, 3, nullptr, false), high);
    high->locked = true;
    EXPECT_EQ(board->selectionAt(0, 20, 20, 0, nullptr, false), low);
    EXPECT_EQ(board->selectionAt(0, 20, 20, 0, nullptr, true), high);
}

TEST_F(BoardNodes, PathAtNearARawPath)
{
    Carving* c = loose();
    board->addNode(c, -1, false);
    auto* path = new Path();
    path->putLine(10, 10, 60, 10);
    path->end();
    PathList list;
    list.append(path);
    c->pathList = list;
    c->smPath = nullptr;
    c->dirty = false; // keep the raw path instead of drawing the (empty) outline

    struct Case {
        int x, y, tolerance;
        bool selectedOnly;
        bool hit;
    };
    const Case cases[] = {
        {30, 10, 0, false, true},  {30, 13, 2, false, false}, {30, 13, 3, false, true},
        {70, 10, 5, false, false}, {30, 10, 1, true, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(board->pathAt(0, k.x, k.y, k.tolerance, k.selectedOnly) == c, k.hit)
            << k.x << "," << k.y << " t " << k.tolerance;
    c->locked = true;
    EXPECT_EQ(board->pathAt(0, 30, 10, 1, false), nullptr);
}

TEST_F(BoardNodes, PathAtNearASmoothPath)
{
    Carving* c = box(10, 10, 40, 20);
    ASSERT_NE(c->getSmPath(), nullptr);
    ASSERT_GT(c->getSmPath()->curveCount(), 0);

    struct Case {
        int x, y, tolerance, factor;
        bool hit;
    };
    const Case cases[] = {
        {30, 11, 2, 1, true},   // by the top edge
        {30, 20, 2, 1, false},  // the middle of the box is no outline
        {52, 20, 2, 1, false},  // at the tolerance is not near
        {52, 20, 3, 1, true},
        {30, 13, 1, 4, true},   // one pixel is four units at factor 4
        {30, 13, 1, 1, false},
    };
    for (const Case& k : cases) {
        board->subsampleFactor = k.factor;
        EXPECT_EQ(board->pathAt(0, k.x, k.y, k.tolerance, false) == c, k.hit)
            << k.x << "," << k.y << " t " << k.tolerance << " factor " << k.factor;
    }
    board->subsampleFactor = 1;
}

TEST_F(BoardNodes, CarvingAtReadsTheOwnerMap)
{
    Carving* c = box(10, 10, 20, 20);
    board->renderLists[0] = {c};
    board->grids[0].owner[15 * board->grids[0].columns() + 15] = 1;
    EXPECT_EQ(board->carvingAt(0, 15, 15), c);
    EXPECT_EQ(board->carvingAt(0, 16, 15), nullptr);
    EXPECT_EQ(board->carvingAt(0, -1, 0), nullptr);
    EXPECT_EQ(board->carvingAt(0, 200, 0), nullptr);
    c->locked = true;
    EXPECT_EQ(board->carvingAt(0, 15, 15), nullptr);
}

TEST_F(BoardNodes, PatternBitAndTheRoughingBitThatFollowedIt)
{
    CountingRenderer renderer;
    BoardRenderService::setInstance(&renderer);
    Bit start, next;
    Board::setDefaultBit(&start);
    auto b = std::make_unique<Board>(128, 100, 100, 10, Board::Inches, QString(), false, false, false, false);
    b->setUndo(&history);
    ASSERT_EQ(b->patternBit(), &start);
    ASSERT_EQ(b->roughBit(), &start);

    b->setPatternBit(&next, true);
    EXPECT_EQ(b->patternBit(), &next);
    EXPECT_EQ(b->roughBit(), &next);
    EXPECT_EQ(renderer.renders, 1);
    EXPECT_EQ(history.lastCheckPoint(), QStringLiteral("Set Pattern Bit"));

    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(b->patternBit(), &start);
    EXPECT_EQ(b->roughBit(), &start);
    EXPECT_EQ(renderer.renders, 2);

    // Null is the default bit, and the default bit is already set: nothing recorded.
    const int count = events();
    b->setPatternBit(nullptr, true);
    EXPECT_EQ(events(), count);

    // The roughing bit alone: recorded, no render, undo restores it.
    LogCapture log;
    b->setRoughBit(&next, true);
    EXPECT_EQ(b->roughBit(), &next);
    EXPECT_EQ(b->patternBit(), &start);
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(b->roughBit(), &start);
    EXPECT_TRUE(log.contains(QStringLiteral("undo: BRoughBit redo = 0")));
    ASSERT_TRUE(history.redo(nullptr));
    EXPECT_EQ(b->roughBit(), &next);
    EXPECT_EQ(renderer.renders, 2);

    b.reset();
    Board::setDefaultBit(nullptr);
    BoardRenderService::setInstance(nullptr);
}

TEST_F(BoardNodes, EditableCarvingsFollowTheLaserEditMode)
{
    Bit router;
    Bit laser;
    laser.description.toolType = Bit::Laser;
    Carving* vector = box(0, 0, 10, 10);
    Carving* routed = box(0, 0, 10, 10);
    Carving* lasered = box(0, 0, 10, 10);
    routed->defaultCut->bit = &router;
    lasered->defaultCut->bit = &laser;
    lasered->currentCut = lasered->defaultCut;
    routed->currentCut = routed->defaultCut;
    ASSERT_EQ(vector->defaultCut->bit, nullptr);

    EXPECT_FALSE(board->carvingInEditMode(nullptr));
    for (bool mode : {false, true}) {
        board->laserEditMode = mode;
        EXPECT_TRUE(board->carvingInEditMode(vector)) << mode;
        EXPECT_EQ(board->carvingInEditMode(routed), !mode) << mode;
        EXPECT_EQ(board->carvingInEditMode(lasered), mode) << mode;
    }
}

} // namespace

} // namespace boardnodestest
