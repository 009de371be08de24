// Whole-board render scheduling: the deferral, boards that render at once,
// the background render with its wait, nested requests and a board closed
// while its render waits, the full-resolution request from another thread,
// the performance line and the task classes.
#include "render/BoardRenderer.h"
#include "render/ActiveBandRender.h"
#include "render/BitApply.h"
#include "render/RenderBody.h"
#include "render/RenderTasks.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "board/BoardHost.h"
#include "board/BoardViewLink.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "paths/SmPath.h"
#include "core/TaskPool.h"

#include "support/LogCapture.h"
#include "support/TestOutlines.h"
#include "support/Watchdog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

// Every render of this process prints its performance line (the switch is
// read once, at the first render).
const bool perfSwitch = [] {
    setenv("HB_PERF", "", 1);
    return true;
}();

class RecordingHost : public BoardHost {
public:
    void untrackTask(const OfflineTask*) override { ++untracked; }
    void trackTask(const OfflineTask*) override
    {
        // The host is the window: it is only ever called on its thread.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offThread.fetch_add(1);
        else
            ++tracked;
    }
    void blockInput(bool block) override { block ? ++blocks : ++unblocks; }
    void setFullResPreview(bool on) override { toggles.append(on); }
    void setCarvingInfo(Board* board, CarvingInfo*) override { infoBoards.append(board); }
    int tracked = 0, untracked = 0, blocks = 0, unblocks = 0;
    QList<Board*> infoBoards;
    std::atomic<int> offThread{0};
    QList<bool> toggles;
};

class CountingView : public BoardViewLink {
public:
    void update(bool) override
    {
        ++updates;
        if (board && board->surfaceHeld.load())
            ++whileHeld;
    }
    void setGoodStepSize(int step) override { goodStep = step; }
    int goodStepSize() const override { return goodStep; }
    int updates = 0;
    int goodStep = 0;
    // With a board set, the frames asked for while its surface was held
    // (which the view draws as it was).
    const Board* board = nullptr;
    int whileHeld = 0;
};

class Scheduling : public ::testing::Test {
protected:
    Scheduling()
    {
        BoardRenderer::install();
        BoardHost::setInstance(&host);
    }
    ~Scheduling() override
    {
        BoardHost::setInstance(nullptr);
        BoardRenderer::instance()->setWaitClock({}, {});
    }
    static Board* ordinaryBoard() { return new Board(128, 1536, 1024, 96, Board::Inches, "b", false, false, false, false); }

    RecordingHost host;
};

TEST_F(Scheduling, DeferredRenderOnlyRecordsTheRequest)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    QSignalSpy rendered(board.get(), &Board::rendered);
    board->renderDeferral = 1;
    board->render(false, true);
    EXPECT_TRUE(board->renderRequested);
    EXPECT_EQ(rendered.count(), 0);
    EXPECT_EQ(host.blocks, 0);
    EXPECT_EQ(host.tracked, 0);
}

TEST_F(Scheduling, EnvelopeBoardRendersAtOnceWithoutTasks)
{
    Board board(128, 1536, 1024, 96, Board::Inches, "e", false, false, true, false);
    CountingView view;
    board.setView(&view);
    QSignalSpy rendered(&board, &Board::rendered);
    board.render(false, true);
    EXPECT_EQ(rendered.count(), 1);
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(host.blocks, 0);
    EXPECT_EQ(host.tracked, 0);
    board.setView(nullptr);
}

TEST_F(Scheduling, BackgroundRenderBlocksInputTracksAndCompletes)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    CountingView view;
    board->setView(&view);
    QSignalSpy rendered(board.get(), &Board::rendered);
    board->render(false, true);
    EXPECT_GE(rendered.count(), 1);
    EXPECT_EQ(host.blocks, 1);
    EXPECT_EQ(host.unblocks, 1);
    EXPECT_GE(host.tracked, 1);
    // The closing task posts the completion event, which refreshes the view
    // and signals a second time (it may already have arrived while the
    // render's own wait turned the event loop).
    if (rendered.count() < 2) {
        EXPECT_TRUE(rendered.wait(5000));
    }
    EXPECT_EQ(rendered.count(), 2);
    EXPECT_GE(view.updates, 2);
    EXPECT_EQ(host.offThread, 0);
    board->setView(nullptr);
}

// The render's log line names the view's good step, taken when the render
// starts: the render thread never calls into the view (the window may be
// tearing it down while a render still runs).
TEST_F(Scheduling, RenderNamesTheViewsStepWithoutCallingTheViewFromItsThread)
{
    class ThreadCheckingView : public CountingView {
    public:
        int goodStepSize() const override
        {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                ++offThread;
            return CountingView::goodStepSize();
        }
        mutable std::atomic<int> offThread{0};
    };
    std::unique_ptr<Board> board(ordinaryBoard());
    ThreadCheckingView view;
    view.setGoodStepSize(4);
    board->setView(&view);
    QSignalSpy rendered(board.get(), &Board::rendered);
    LogCapture log;
    board->render(false, false);
    while (rendered.count() < 2)
        ASSERT_TRUE(rendered.wait(10000)) << rendered.count();
    board->setView(nullptr);
    const QStringList lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("resolutionSubsampleFactor = ")) &&
               line.endsWith(QStringLiteral(", goodStep = 4"));
    })) << lines.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(view.offThread.load(), 0);
}

// The ribbon's summary is refreshed after a render that asks for it, on both
// ways a render runs; it names no board while nothing is selected.
TEST_F(Scheduling, UpdateInformationRefreshesTheSummaryAfterTheRender)
{
    const struct {
        bool envelope;
        bool update;
        int summaries;
    } cases[] = {{false, true, 1}, {false, false, 0}, {true, true, 1}, {true, false, 0}};
    for (const auto& c : cases) {
        Board board(128, 256, 256, 10, Board::Inches, "u", false, false, c.envelope, false);
        host.infoBoards.clear();
        int renderedBefore = -1;
        QObject::connect(&board, &Board::rendered, [&] {
            if (renderedBefore < 0)
                renderedBefore = static_cast<int>(host.infoBoards.size());
        });
        board.render(false, c.update);
        EXPECT_EQ(host.infoBoards.size(), c.summaries) << c.envelope << c.update;
        EXPECT_EQ(renderedBefore, 0) << "the summary follows the rendered signal";
        if (c.summaries) {
            EXPECT_EQ(host.infoBoards.first(), nullptr);
        }
        board.cancelTasks();
        QCoreApplication::processEvents();
    }
}

TEST_F(Scheduling, WaitLogsEveryFifteenSecondsByTheClock)
{
    // A task that finishes when the clock passes 31 s.
    class Slow : public OfflineTask {
    public:
        bool run() override { return true; }
    } task;
    task.state = OfflineTask::Running;
    qint64 now = 0;
    int sleeps = 0;
    BoardRenderer::instance()->setWaitClock([&] { return now; },
                                            [&](int ms) {
                                                ++sleeps;
                                                now += ms;
                                                if (now >= 31000)
                                                    task.state = OfflineTask::OK;
                                            });
    LogCapture log;
    BoardRenderer::instance()->waitForTask(task);
    QStringList waits;
    for (const QString& line : log.lines())
        if (line.startsWith("render: still waiting"))
            waits << line;
    EXPECT_EQ(waits, QStringList({"render: still waiting after 15s, task state = Running",
                                  "render: still waiting after 30s, task state = Running"}));
    // 100 short sleeps in the first second, then 100 ms ones.
    EXPECT_EQ(sleeps, 100 + 300);
}

TEST_F(Scheduling, FullResolutionRequestFromAnotherThreadWaitsForTheGuiThread)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    ASSERT_EQ(board->fullResPreview.load(), 0);
    host.toggles.clear(); // the new board switched its preview off
    std::thread other([&] { board->setFullResPreview(true, false); });
    other.join();
    EXPECT_EQ(board->fullResPreview.load(), 0);
    EXPECT_EQ(board->fullResRequest.load(), 1);

    board->render(false, false);
    EXPECT_EQ(board->fullResPreview.load(), 1);
    EXPECT_EQ(board->fullResRequest.load(), -1);
    EXPECT_EQ(host.toggles, QList<bool>({true}));
}

TEST_F(Scheduling, SwitchingToTheCurrentValueDoesNothing)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    host.toggles.clear();
    LogCapture log;
    board->setFullResPreview(false, true);
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.startsWith("setFullResPreview")) << line.toStdString();
    EXPECT_TRUE(host.toggles.isEmpty());
}

TEST_F(Scheduling, NestedRequestDuringTheWaitRunsOnceAfterIt)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    QSignalSpy rendered(board.get(), &Board::rendered);
    bool nestedWhileWaiting = false;
    QTimer::singleShot(0, board.get(), [&] {
        nestedWhileWaiting = board->renderWaiting;
        board->render(false, false);
    });
    board->render(false, false);
    EXPECT_TRUE(nestedWhileWaiting);
    // The outer render, then the recorded one; neither nested in the other.
    EXPECT_EQ(rendered.count(), 2);
    EXPECT_EQ(host.blocks, 2);
    EXPECT_EQ(host.unblocks, 2);
    EXPECT_FALSE(board->renderAgain);
    EXPECT_FALSE(board->renderWaiting);
}

// A wait asked for again from inside itself (an event processed in the wait
// that waits on the same task) is refused at once: the inner wait returns
// with the task still running, and the outer one ends with the task.
TEST_F(Scheduling, AWaitOnTheSameTaskFromInsideItselfIsRefused)
{
    class Idle : public OfflineTask {
    public:
        bool run() override { return true; }
    } task;
    task.state.store(OfflineTask::Running);
    BoardRenderer* renderer = BoardRenderer::instance();
    qint64 now = 0;
    int pauses = 0;
    bool innerReturned = false, stillRunning = false;
    renderer->setWaitClock([&] { return now; },
                           [&](int ms) {
                               now += ms;
                               if (++pauses == 1) {
                                   renderer->waitForTask(task);
                                   innerReturned = true;
                                   stillRunning = !task.isFinished();
                               }
                               if (pauses == 3)
                                   task.state.store(OfflineTask::OK);
                           });
    renderer->waitForTask(task);
    EXPECT_TRUE(innerReturned);
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(task.isFinished());
    EXPECT_EQ(pauses, 3);
    // The refusal is for the same task only: a wait on it after the first
    // has ended runs as any does.
    task.state.store(OfflineTask::Running);
    pauses = 1;
    renderer->waitForTask(task);
    EXPECT_EQ(pauses, 3);
}

TEST_F(Scheduling, BoardClosedWhileItsRenderWaits)
{
    Board* board = ordinaryBoard();
    bool deleted = false;
    QTimer::singleShot(0, [board, &deleted] {
        delete board;
        deleted = true;
    });
    board->render(false, false);
    // Returned without touching the closed board; input unblocked.
    EXPECT_EQ(host.unblocks, 1);
    while (!deleted)
        QCoreApplication::processEvents();
}

TEST_F(Scheduling, PerformanceLineOnStandardError)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    std::fflush(stderr);
    const int saved = dup(fileno(stderr));
    dup2(file.handle(), fileno(stderr));
    board->render(false, false);
    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    file.seek(0);
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(text.contains(QRegularExpression(
        R"(HB_PERF render: \d+ ms \| heightmap \d+\.\d\d MB \| upm 128 \| ssf 1 \| workShift 0 \| working-res\n)")))
        << text.toStdString();
}

// Records the bit applications and the closing work of the renders it runs,
// in the order the task pool ran them.
class SequenceRenderer : public BoardRenderer {
public:
    void applyBit(Board* board, int face, int x0, int y0, int x1, int y1, Bit* bit, int mode, OfflineTask* task,
                  int flags) override
    {
        BoardRenderer::applyBit(board, face, x0, y0, x1, y1, bit, mode, task, flags);
        std::lock_guard<std::mutex> lock(mutex);
        events << QStringLiteral("bit %1").arg(mode);
        lastBitTask = task;
    }
    void renderEnd(Board* board, OfflineTask* task) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            events << QStringLiteral("end");
            endParent = task ? task->parent : nullptr;
            bitTaskBeforeEnd = lastBitTask;
        }
        BoardRenderer::renderEnd(board, task);
    }
    std::mutex mutex;
    QStringList events;
    OfflineTask* lastBitTask = nullptr;
    OfflineTask* bitTaskBeforeEnd = nullptr;
    OfflineTask* endParent = nullptr;
};

// Puts back the process's default bit and clears the bit application's row
// hook when a test that set them ends.
struct HookAndBitRestore {
    Bit* oldDefault = Board::defaultBit();
    ~HookAndBitRestore()
    {
        BitApplication::setRowHook({});
        Board::setDefaultBit(oldDefault);
    }
};

// A 64 x 64 board with a flat relief 16 x 16 at (8, 8): square walls a
// ballnose cannot cut, optimised and then applied by two bit tasks.
std::unique_ptr<Board> flatReliefBoard()
{
    auto board = std::make_unique<Board>(128, 64, 64, 10, Board::Inches, "b", false, false, false, false);
    Pattern flat(QStringLiteral("flat"));
    flat.body = new Pattern::Data(16, 16, nullptr, true);
    flat.body->depth = 2;
    std::fill(flat.body->grid, flat.body->grid + 16 * 16, 2.0f);
    auto* c = new Carving(board.get(), 0, flat, 8, 8, 16, 16, 4);
    c->floorFeather = false;
    c->currentCut->riseDimension = true;
    c->currentCut->rise = 1;
    c->optLevel = 50;
    return board;
}

// The completion event of a preview comes after the bits of its raster
// group were applied: the closing task hangs below the last bit task, and
// the view sees the relief as the bit leaves it.
TEST_F(Scheduling, CompletionFollowsTheLastQueuedBitApplication)
{
    SequenceRenderer renderer;
    // A ballnose of radius 3 cells as the board's pattern bit.
    Bit bit(QStringLiteral("ball"), Bit::BallnoseType, 7.0f / 128, 0, 0);
    struct Restore {
        Bit* oldDefault = Board::defaultBit();
        ~Restore()
        {
            BoardRenderService::setInstance(BoardRenderer::instance());
            Board::setDefaultBit(oldDefault);
        }
    } restore;
    BoardRenderService::setInstance(&renderer);
    Board::setDefaultBit(&bit);
    // The completion event refreshes a view and signals again.
    CountingView view;
    std::unique_ptr<Board> board = flatReliefBoard();
    board->setView(&view);
    QSignalSpy rendered(board.get(), &Board::rendered);
    board->render(false, false);
    while (rendered.count() < 2)
        ASSERT_TRUE(rendered.wait(10000)) << rendered.count();
    board->cancelTasks();
    {
        std::lock_guard<std::mutex> lock(renderer.mutex);
        EXPECT_EQ(renderer.events, QStringList({"bit 1", "bit 0", "end"}));
        EXPECT_NE(renderer.bitTaskBeforeEnd, nullptr);
        EXPECT_EQ(renderer.endParent, renderer.bitTaskBeforeEnd);
    }
    // The bit rounded the foot of the relief's square wall: the cell next
    // to it is shallower than the middle.
    const FaceGrid& g = board->grids[0];
    const float middle = g.z[16 * g.columns() + 16];
    EXPECT_GT(middle, 0);
    EXPECT_LT(g.z[16 * g.columns() + 23], middle);
    board->setView(nullptr);
}

// A render waited for in line returns only once the bit applications and the
// closing task its body queued have ended: the caller may then read the maps,
// render again or free the bit. The bit tasks are slowed at every row they
// report, so a wait that ended with the body would return while they still
// work; the bit of each round is freed right after its render returns (the
// address sanitizer flags a task still reading it).
TEST_F(Scheduling, InLineRenderReturnsOnceItsBitApplicationsHaveEnded)
{
    HookAndBitRestore restore;
    std::atomic<int> slowed{0};
    BitApplication::setRowHook([&](OfflineTask* task, int) {
        if (dynamic_cast<ApplyBitTask*>(task)) {
            slowed.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    });
    std::unique_ptr<Board> board = flatReliefBoard();
    for (int round = 0; round < 8; ++round) {
        auto bit = std::make_unique<Bit>(QStringLiteral("ball"), Bit::BallnoseType, 7.0f / 128, 0, 0);
        Board::setDefaultBit(bit.get());
        board->setPatternBit(bit.get(), false);
        board->setDirty();
        board->render(false, false);
        {
            TaskPool& pool = TaskPool::instance();
            std::lock_guard<std::recursive_mutex> lock(pool.mutex);
            for (const OfflineTask* t : pool.descendants(&board->renderTasks))
                EXPECT_TRUE(t == &board->renderTasks || t->isFinished())
                    << "round " << round << ": " << t->name.toStdString() << " still "
                    << OfflineTask::stateName(t->state.load());
        }
        // The bit rounded the foot of the relief's square wall.
        const FaceGrid& g = board->grids[0];
        const float middle = g.z[16 * g.columns() + 16];
        EXPECT_GT(middle, 0) << round;
        EXPECT_LT(g.z[16 * g.columns() + 23], middle) << round;
        Board::setDefaultBit(restore.oldDefault);
        board->setPatternBit(nullptr, false);
        bit.reset();
    }
    EXPECT_GT(slowed.load(), 0) << "no bit task ran";
    board->cancelTasks();
}

// A renderer whose render body waits for the test to let it go, or for the
// render to be cancelled (then it stops, as the real body does at its next
// check): a render as slow as the test wants it.
class GatedRenderer : public BoardRenderer {
public:
    void renderReal(Board* board) override
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++bodies;
            while (!open && !RenderBody::stopped(*board))
                opened.wait_for(lock, std::chrono::milliseconds(2));
            if (!open) {
                ++stoppedBodies;
                return;
            }
        }
        BoardRenderer::renderReal(board);
    }
    // A band render that waits like the body; cancelled, it stops.
    class GatedBand : public ActiveBandTask {
    public:
        GatedBand(GatedRenderer& r, Board* board, int face, int top, int bottom, int serial)
            : ActiveBandTask(board, face, top, bottom, serial), renderer(r)
        {
        }
        bool run() override
        {
            {
                std::unique_lock<std::mutex> lock(renderer.mutex);
                ++renderer.bands;
                ++renderer.bandsRunning;
                while (!renderer.open && state.load() == Running)
                    renderer.opened.wait_for(lock, std::chrono::milliseconds(2));
                --renderer.bandsRunning;
                if (!renderer.open) {
                    ++renderer.stoppedBands;
                    return false;
                }
            }
            return ActiveBandTask::run();
        }
        GatedRenderer& renderer;
    };
    OfflineTask* newBandTask(Board* board, int face, int top, int bottom, int serial) override
    {
        return new GatedBand(*this, board, face, top, bottom, serial);
    }
    int bandCount(int* running = nullptr, int* stopped = nullptr)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (running)
            *running = bandsRunning;
        if (stopped)
            *stopped = stoppedBands;
        return bands;
    }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        opened.notify_all();
    }
    int bodyCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bodies;
    }
    int stoppedCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stoppedBodies;
    }
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int bodies = 0;
    int stoppedBodies = 0;
    int bands = 0, bandsRunning = 0, stoppedBands = 0;
};

// Turns the event loop until the board has no background render running or
// waiting to run again, its tasks have ended and its view holds nothing.
::testing::AssertionResult settled(BoardRenderer& renderer, Board& board)
{
    for (int i = 0; i < 1000; ++i) {
        if (!renderer.backgroundRenderRunning(&board) && !renderer.renderPending(&board) &&
            !board.surfaceHeld && !BoardRenderer::renderTasksRunning(&board))
            return ::testing::AssertionSuccess();
        QTest::qWait(10);
    }
    return ::testing::AssertionFailure()
           << "running " << renderer.backgroundRenderRunning(&board) << " pending "
           << renderer.renderPending(&board) << " held " << board.surfaceHeld.load();
}

class Background : public Scheduling {
protected:
    Background() { BoardRenderService::setInstance(&renderer); }
    ~Background() override
    {
        renderer.letGo();
        BoardRenderService::setInstance(BoardRenderer::instance());
    }
    void settle(Board& board) { ASSERT_TRUE(settled(renderer, board)); }
    // Waits until the render thread has entered the n-th body (a render
    // cancelled while still queued never runs one).
    void bodyStarted(int n)
    {
        for (int i = 0; i < 5000 && renderer.bodyCount() < n; ++i)
            QTest::qWait(1);
        ASSERT_GE(renderer.bodyCount(), n);
    }
    GatedRenderer renderer;
};

// An edit's render returns to the event loop at once: input is not blocked,
// timers fire and the view is left alone while the body runs; the progress
// is tracked; requests made meanwhile make one render after it; the view
// and the signal follow the end: one frame, asked for as the hold on the
// surface ends (a frame while it lasts would draw the surface as it was).
TEST_F(Background, EditRenderReturnsAtOnceAndTheViewFollowsItsEnd)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    CountingView view;
    view.board = board.get();
    board->setView(&view);
    QSignalSpy rendered(board.get(), &Board::rendered);
    board->renderInBackground(true);
    EXPECT_TRUE(renderer.backgroundRenderRunning(board.get()));
    EXPECT_TRUE(board->surfaceHeld);
    EXPECT_EQ(host.blocks, 0);
    EXPECT_GE(host.tracked, 1);

    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    QTest::qWait(100);
    EXPECT_TRUE(fired);
    EXPECT_EQ(renderer.bodyCount(), 1);
    EXPECT_EQ(rendered.count(), 0);
    EXPECT_EQ(view.updates, 0);
    EXPECT_TRUE(board->surfaceHeld);

    board->renderInBackground(true);
    board->renderInBackground(false);
    renderer.letGo();
    ASSERT_TRUE(rendered.wait(5000));
    settle(*board);
    // The running render, then one for both requests made while it ran.
    EXPECT_EQ(renderer.bodyCount(), 2);
    EXPECT_EQ(renderer.stoppedCount(), 0);
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(view.whileHeld, 0);
    EXPECT_FALSE(board->surfaceHeld);
    EXPECT_EQ(host.blocks, 0);
    EXPECT_EQ(host.infoBoards.size(), 2);
    EXPECT_EQ(host.offThread, 0);
    board->setView(nullptr);
}

// The window draws the outlines while the render runs on its thread: the
// outlines are brought up to date before the render starts, so that the
// render only reads them (its update of a dirty outline replaced the smooth
// path the window was drawing, and both sides could retire the old one).
TEST_F(Background, TheOutlinesAreUpToDateBeforeTheRenderRuns)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    std::vector<Carving*> outlines;
    for (const int face : {0, 3}) {
        Carving* c = TestOutlines::rectangle(board.get(), face, 100, 100, 300, 200);
        c->setDirty();
        outlines.push_back(c);
    }
    board->renderInBackground(false);
    // The body waits at its gate.
    std::vector<SmPath*> paths;
    for (Carving* c : outlines) {
        EXPECT_FALSE(c->isDirty());
        EXPECT_FALSE(c->smPathStale);
        ASSERT_NE(c->smPath, nullptr);
        EXPECT_GT(c->smPath->curveCount(), 0);
        paths.push_back(c->smPath);
    }
    renderer.letGo();
    settle(*board);
    EXPECT_EQ(renderer.bodyCount(), 1);
    for (size_t i = 0; i < outlines.size(); ++i)
        EXPECT_EQ(outlines[i]->smPath, paths[i]);
}

// A cut-out's paths, which the window draws in place of its outline, are
// built before the render starts as well: built by the render on its thread,
// they were appended under the window's drawing of the list.
TEST_F(Background, ACutOutsPathsAreBuiltBeforeTheRenderRuns)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    Bit bit;
    bit.description.toolType = Bit::Endmill;
    bit.description.diameter = 0.125f;
    Carving* c = TestOutlines::rectangle(board.get(), 0, 100, 100, 300, 200);
    c->defaultCut->cutBit = &bit;
    c->cutOut = true;
    c->cutPathList.clear();
    board->renderInBackground(false);
    // The body waits at its gate.
    ASSERT_FALSE(c->cutPathList.isEmpty());
    const Path* built = c->cutPathList.at(0);
    renderer.letGo();
    settle(*board);
    EXPECT_EQ(renderer.bodyCount(), 1);
    ASSERT_EQ(c->cutPathList.count(), 1);
    EXPECT_EQ(c->cutPathList.at(0), built);
    c->defaultCut->cutBit = nullptr;
}

// The full-resolution band reads the outlines on the task pool while the
// window draws them, as a preview render does: they are brought up to date
// before the band starts.
TEST_F(Background, TheOutlinesAreUpToDateBeforeTheBandRuns)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    board->activeBandMode = true;
    Carving* outline = TestOutlines::rectangle(board.get(), 0, 100, 100, 300, 200);
    outline->setDirty();
    board->renderActiveBand(0, 10, 200);
    for (int i = 0; i < 5000 && renderer.bandCount() < 1; ++i)
        QTest::qWait(1);
    // The band waits at its gate.
    ASSERT_EQ(renderer.bandCount(), 1);
    EXPECT_FALSE(outline->isDirty());
    EXPECT_FALSE(outline->smPathStale);
    ASSERT_NE(outline->smPath, nullptr);
    SmPath* path = outline->smPath;
    renderer.letGo();
    for (int i = 0; i < 300 && !board->activeBand(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(board->activeBand());
    EXPECT_EQ(outline->smPath, path);
}

// A caller that renders in line (an analysis, a plain render) cancels the
// background render, stale beside its own, and waits for its own alone.
TEST_F(Background, PlainRenderCancelsTheBackgroundOne)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    QSignalSpy rendered(board.get(), &Board::rendered);
    board->renderInBackground(false);
    bodyStarted(1);
    QTimer::singleShot(30, [&] { renderer.letGo(); });
    board->render(false, false);
    EXPECT_FALSE(renderer.backgroundRenderRunning(board.get()));
    EXPECT_FALSE(renderer.renderPending(board.get()));
    EXPECT_EQ(renderer.bodyCount(), 2);
    EXPECT_EQ(renderer.stoppedCount(), 1);
    EXPECT_GE(rendered.count(), 1);
    // Input is blocked while it waits for its own.
    EXPECT_EQ(host.blocks, 1);
    EXPECT_EQ(host.unblocks, 1);
    settle(*board);
    EXPECT_EQ(renderer.bodyCount(), 2);
}

// Before a compile attaches its builder the running render is cancelled and
// joined; the board renders again afterwards.
TEST_F(Background, SettlingCancelsTheRenderAndRendersAgainLater)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    QSignalSpy rendered(board.get(), &Board::rendered);
    board->renderInBackground(false);
    bodyStarted(1);
    board->settleRender();
    EXPECT_FALSE(renderer.backgroundRenderRunning(board.get()));
    EXPECT_TRUE(renderer.renderPending(board.get()));
    EXPECT_EQ(renderer.stoppedCount(), 1);
    EXPECT_FALSE(BoardRenderer::renderTasksRunning(board.get()));
    EXPECT_EQ(rendered.count(), 0);
    EXPECT_FALSE(board->renderWaiting);
    EXPECT_TRUE(board->surfaceHeld);
    renderer.letGo();
    settle(*board);
    EXPECT_EQ(renderer.bodyCount(), 2);
    EXPECT_GE(rendered.count(), 1);
}

// A compile settles a background render whose body has ended but whose bit
// applications still run: they are cancelled and joined before the compile
// attaches its builder, and the preview renders again afterwards.
TEST_F(Scheduling, SettlingJoinsTheBitApplicationsOfAnEndedBody)
{
    HookAndBitRestore restore;
    Bit bit(QStringLiteral("ball"), Bit::BallnoseType, 7.0f / 128, 0, 0);
    Board::setDefaultBit(&bit);
    // A bit task holds at its first row until it is let go or cancelled.
    std::atomic<bool> entered{false}, letGo{false};
    BitApplication::setRowHook([&](OfflineTask* task, int) {
        if (!dynamic_cast<ApplyBitTask*>(task))
            return;
        entered = true;
        while (!letGo && task->state.load() == OfflineTask::Running)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::unique_ptr<Board> board = flatReliefBoard();
    BoardRenderer& renderer = *BoardRenderer::instance();
    board->renderInBackground(false);
    for (int i = 0; i < 5000 && !(entered && !renderer.backgroundRenderRunning(board.get())); ++i)
        QTest::qWait(1);
    ASSERT_TRUE(entered);
    ASSERT_FALSE(renderer.backgroundRenderRunning(board.get())) << "the body's end was not taken in";
    ASSERT_TRUE(BoardRenderer::renderTasksRunning(board.get()));
    board->settleRender();
    EXPECT_FALSE(BoardRenderer::renderTasksRunning(board.get()));
    EXPECT_TRUE(renderer.renderPending(board.get()));
    letGo = true;
    EXPECT_TRUE(settled(renderer, *board));
}

// Boards that render at once keep doing so.
TEST_F(Background, EnvelopeBoardStillRendersAtOnce)
{
    Board board(128, 1536, 1024, 96, Board::Inches, "e", false, false, true, false);
    renderer.letGo();
    QSignalSpy rendered(&board, &Board::rendered);
    board.renderInBackground(true);
    EXPECT_EQ(rendered.count(), 1);
    EXPECT_FALSE(renderer.backgroundRenderRunning(&board));
    EXPECT_FALSE(board.surfaceHeld);
}

// A board closed while its background render runs: the close cancels and
// joins it, and the poll lets the ended render go without touching the board.
TEST_F(Background, BoardClosedWhileItsBackgroundRenderRuns)
{
    Board* board = ordinaryBoard();
    board->renderInBackground(true);
    bodyStarted(1);
    delete board;
    EXPECT_EQ(renderer.stoppedCount(), 1);
    QTest::qWait(50);
    // The poll goes on serving the next board.
    renderer.letGo();
    std::unique_ptr<Board> next(ordinaryBoard());
    QSignalSpy rendered(next.get(), &Board::rendered);
    next->renderInBackground(false);
    EXPECT_TRUE(rendered.wait(5000));
    settle(*next);
}

// Closing a board's tab while its background render runs: the window cancels
// the board's tasks and then waits for them once more before freeing the
// view. The cancel empties the render group; the body the renderer still
// holds until its next poll stays under it, finished. The second wait must
// not wait for the emptied group, which nothing will submit again.
TEST_F(Background, WaitingAgainAfterTheCloseCancelReturns)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    board->renderInBackground(false);
    bodyStarted(1);
    board->cancelTasks();
    EXPECT_EQ(renderer.stoppedCount(), 1);
    EXPECT_FALSE(BoardRenderer::renderTasksRunning(board.get()));
    const bool returned = returnsInTime([&] { board->waitTasks(); },
                                        [&] {
                                            TaskPool& pool = TaskPool::instance();
                                            {
                                                std::lock_guard<std::recursive_mutex> lock(pool.mutex);
                                                board->renderTasks.state = OfflineTask::Cancelled;
                                            }
                                            pool.wakeAll();
                                        });
    EXPECT_TRUE(returned) << "the wait after the cancel waited for the emptied render group";
    renderer.letGo();
    settle(*board);
}

TEST(EditGate, EventsThatMayEdit)
{
    const QPointF at(5, 5);
    const struct {
        QEvent::Type type;
        Qt::MouseButtons buttons;
        bool mayEdit;
    } cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, true},    {QEvent::MouseButtonRelease, Qt::NoButton, true},
        {QEvent::MouseButtonDblClick, Qt::LeftButton, true}, {QEvent::MouseMove, Qt::LeftButton, true},
        {QEvent::MouseMove, Qt::RightButton, true},          {QEvent::MouseMove, Qt::NoButton, false},
    };
    for (const auto& c : cases) {
        QMouseEvent event(c.type, at, at, at, Qt::LeftButton, c.buttons, Qt::NoModifier);
        EXPECT_EQ(BoardRenderer::eventMayEdit(&event), c.mayEdit) << c.type << " buttons " << int(c.buttons);
    }
    const struct {
        QEvent::Type type;
        bool mayEdit;
    } plain[] = {
        {QEvent::KeyPress, true},       {QEvent::KeyRelease, true},  {QEvent::ShortcutOverride, true},
        {QEvent::Shortcut, true},       {QEvent::ContextMenu, true}, {QEvent::Wheel, true},
        {QEvent::Drop, true},           {QEvent::FocusOut, true},    {QEvent::Close, true},
        {QEvent::InputMethod, true},    {QEvent::Paint, false},      {QEvent::Timer, false},
        {QEvent::UpdateRequest, false}, {QEvent::HoverMove, false},  {QEvent::Enter, false},
        {QEvent::Leave, false},         {QEvent::FocusIn, false},    {QEvent::MetaCall, false},
    };
    for (const auto& c : plain) {
        QEvent event(c.type);
        EXPECT_EQ(BoardRenderer::eventMayEdit(&event), c.mayEdit) << c.type;
    }
}

// Stands for any handler of the window that edits: it notes whether a render
// of the board was running, or any of its tasks unfinished, when it ran.
class EditingHandler : public QObject {
public:
    EditingHandler(BoardRenderer& renderer_, Board& board_) : renderer(renderer_), board(board_) {}
    bool event(QEvent* e) override
    {
        if (!BoardRenderer::eventMayEdit(e))
            return QObject::event(e);
        ++handled;
        if (renderer.backgroundRenderRunning(&board) || BoardRenderer::renderTasksRunning(&board))
            ++raced;
        if (edit)
            edit();
        return true;
    }
    BoardRenderer& renderer;
    Board& board;
    std::function<void()> edit;
    int handled = 0, raced = 0;
};

// The guard: an event that may edit cancels and joins the running render
// before its handler sees it; the board renders again once input is quiet.
// A hover move leaves the render alone.
TEST_F(Background, AnEditCancelsTheRunningRenderBeforeItsHandlerRuns)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    QSignalSpy rendered(board.get(), &Board::rendered);
    EditingHandler handler(renderer, *board);
    board->renderInBackground(false);
    bodyStarted(1);

    const QPointF at(1, 1);
    QMouseEvent hover(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&handler, &hover);
    EXPECT_TRUE(renderer.backgroundRenderRunning(board.get()));
    EXPECT_EQ(renderer.stoppedCount(), 0);

    QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&handler, &key);
    EXPECT_EQ(handler.handled, 1);
    EXPECT_EQ(handler.raced, 0);
    EXPECT_EQ(renderer.stoppedCount(), 1);
    EXPECT_FALSE(renderer.backgroundRenderRunning(board.get()));
    EXPECT_TRUE(renderer.renderPending(board.get()));
    // The view keeps its surface: the maps are part written.
    EXPECT_TRUE(board->surfaceHeld);
    EXPECT_EQ(rendered.count(), 0);

    renderer.letGo();
    settle(*board);
    EXPECT_EQ(renderer.bodyCount(), 2);
    EXPECT_GE(rendered.count(), 1);
}

// The newest edit wins: an edit that asks for its render itself starts it
// at once, and nothing else renders after it.
TEST_F(Background, AnEditThatRendersReplacesTheCancelledRender)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    EditingHandler handler(renderer, *board);
    handler.edit = [&] { board->renderInBackground(false); };
    board->renderInBackground(false);
    for (int i = 0; i < 3; ++i) {
        bodyStarted(i + 1);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(&handler, &key);
        EXPECT_TRUE(renderer.backgroundRenderRunning(board.get()));
        EXPECT_FALSE(renderer.renderPending(board.get()));
    }
    EXPECT_EQ(handler.raced, 0);
    EXPECT_EQ(renderer.stoppedCount(), 3);
    renderer.letGo();
    settle(*board);
    EXPECT_EQ(renderer.bodyCount(), 4);
}

// Edits made while real renders run, a hundred times over: a relief moved,
// a second one added, moved and deleted, each by an event whose
// handler then asks for the render, at random points of the render before it
// (in its body, in its bit applications, in its closing task). No handler may
// run beside a render, and the field the last render leaves is the field an
// in-line render of the final board makes.
TEST_F(Scheduling, EditsWhileBackgroundRendersRunLeaveTheFieldOfTheLastEdit)
{
    Bit bit(QStringLiteral("ball"), Bit::BallnoseType, 7.0f / 128, 0, 0);
    struct Restore {
        Bit* oldDefault = Board::defaultBit();
        ~Restore() { Board::setDefaultBit(oldDefault); }
    } restore;
    Board::setDefaultBit(&bit);
    std::unique_ptr<Board> board(
        new Board(128, 512, 384, 32, Board::Inches, "b", false, false, false, false));
    Pattern dome(QStringLiteral("dome"));
    const int n = 64;
    dome.body = new Pattern::Data(n, n, nullptr, true);
    dome.body->depth = 20;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double r = std::hypot(x - n / 2.0, y - n / 2.0) / (n / 2.0);
            dome.body->grid[y * n + x] = r < 1 ? float(20 * std::sqrt(1 - r * r)) : 0.0f;
        }
    auto* moved = new Carving(board.get(), 0, dome, 40, 40, 128, 128, 2);
    moved->optLevel = 50; // bit tasks after the body
    Carving* extra = nullptr;
    BoardRenderer& renderer = *BoardRenderer::instance();
    EditingHandler handler(renderer, *board);
    std::mt19937 random(131);
    int step = 0;
    handler.edit = [&] {
        switch (step++ % 4) {
        case 0: moved->offset(random() % 2 ? 7 : -7, 3, false); break;
        case 1: extra = new Carving(board.get(), 0, dome, 300, 150, 96, 96, 3); break;
        case 2:
            if (extra)
                extra->offset(-5, 4, false);
            break;
        default:
            delete extra;
            extra = nullptr;
            break;
        }
        board->renderInBackground(false);
    };
    board->render(false, false);
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(int(random() % 25));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&handler, &key);
    }
    ASSERT_TRUE(settled(renderer, *board));
    EXPECT_EQ(handler.handled, 100);
    EXPECT_EQ(handler.raced, 0);
    const FaceGrid& g = board->grids[0];
    const std::vector<float> background(g.z.get(), g.z.get() + qsizetype(g.columns()) * g.rows());

    board->render(false, false);
    ASSERT_TRUE(settled(renderer, *board));
    const std::vector<float> inLine(g.z.get(), g.z.get() + qsizetype(g.columns()) * g.rows());
    EXPECT_GT(*std::max_element(inLine.begin(), inLine.end()), 0.0f);
    EXPECT_TRUE(background == inLine);
    delete extra;
}

TEST(RenderTasks, NamesCountUpAndNeverRepeat)
{
    Board board;
    RenderTask a(nullptr, &board, false);
    RenderEndTask b(nullptr, &board);
    ASSERT_TRUE(a.name.startsWith("RenderTask"));
    ASSERT_TRUE(b.name.startsWith("RenderEndTask"));
    const int na = a.name.mid(10).toInt();
    const int nb = b.name.mid(13).toInt();
    EXPECT_EQ(nb, na + 1);
    OfflineTask* probe = &a;
    nameTask(probe, "Label");
    EXPECT_EQ(a.name, QString("Label%1").arg(nb + 1));
}

TEST(RenderTasks, ApplyBitProgressIsWeightedByArea)
{
    Board board;
    ApplyBitTask task(nullptr, &board, Board::Face0, 0, 10, 100, 60, nullptr, Board::BitFit);
    EXPECT_EQ(task.weight, 40);
    unsigned done = 0, total = 0;
    QString text;
    task.progress(&done, &total, &text);
    EXPECT_EQ(total, 2000u);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(text, "Fitting Bit");
    task.currentRow = 35;
    task.progress(&done, &total, nullptr);
    EXPECT_EQ(done, 1000u);

    const struct {
        Board::BitMode mode;
        int weight;
        const char* text;
    } cases[] = {{Board::BitApply, 10, "Applying Bit"}, {Board::BitOptimize, 30, "Optimizing Bit"}};
    for (const auto& c : cases) {
        ApplyBitTask t(nullptr, &board, Board::Face0, 0, 10, 100, 60, nullptr, c.mode);
        t.progress(nullptr, nullptr, &text);
        EXPECT_EQ(t.weight, c.weight);
        EXPECT_EQ(text, c.text);
    }
}

TEST(RenderTasks, RenderTaskProgressCyclesThenCompletes)
{
    Board board;
    RenderTask task(nullptr, &board, true);
    unsigned done = 1, total = 0;
    QString text;
    task.progress(&done, &total, &text);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(total, 102u);
    EXPECT_EQ(text, "Rendering");
    task.finished = true;
    task.progress(&done, nullptr, nullptr);
    EXPECT_EQ(done, 102u);
}

TEST(RenderTasks, StateNamesAndGridBytes)
{
    EXPECT_STREQ(taskStateName(OfflineTask::New), "New");
    EXPECT_STREQ(taskStateName(OfflineTask::Cancelling), "Cancelling");
    EXPECT_STREQ(taskStateName(OfflineTask::OK), "OK");
    Board board(128, 100, 50, 10, Board::Inches, "b", false, false, false, false);
    // Faces: 100x50, 100x10, 50x10, 100x50, 100x10, 50x10; six bytes a cell.
    EXPECT_EQ(heightMapBytes(board), 6 * (5000 + 1000 + 500) * 2);
}

} // namespace

// A posted call or timer that edits announces itself through the service:
// the running background render is cancelled and joined before it edits,
// and the board renders again afterwards.
TEST_F(Background, APostedEditCancelsTheRunningRenderThroughTheService)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    board->renderInBackground(false);
    bodyStarted(1);
    ASSERT_TRUE(renderer.backgroundRenderRunning(board.get()));
    BoardRenderService::cancelRendersForEdit();
    EXPECT_FALSE(renderer.backgroundRenderRunning(board.get()));
    EXPECT_FALSE(BoardRenderer::renderTasksRunning(board.get()));
    EXPECT_EQ(renderer.stoppedCount(), 1);
    EXPECT_TRUE(renderer.renderPending(board.get()));
    renderer.letGo();
    settle(*board);
}

// The full-resolution band reads the carvings on the task pool as a render
// does: an edit cancels and joins it before its handler runs, the band on
// show stays, and the rows are asked for again once input is quiet.
TEST_F(Background, AnEditCancelsTheBandRenderAndTheBandComesAgain)
{
    std::unique_ptr<Board> board(ordinaryBoard());
    ASSERT_FALSE(board->grids[0].isEmpty());
    board->activeBandMode = true;
    EditingHandler handler(renderer, *board);
    int running = 0, stopped = 0;
    handler.edit = [&] { renderer.bandCount(&running); };
    board->renderActiveBand(0, 10, 200);
    for (int i = 0; i < 5000 && renderer.bandCount(&running) < 1; ++i)
        QTest::qWait(1);
    ASSERT_EQ(renderer.bandCount(&running), 1);
    ASSERT_EQ(running, 1);

    QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&handler, &key);
    EXPECT_EQ(handler.handled, 1);
    EXPECT_EQ(running, 0) << "the band render ran beside the edit";
    renderer.bandCount(nullptr, &stopped);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(board->bandRenderRunning);
    // The view asks for the same rows on every frame: not again at once.
    board->renderActiveBand(0, 10, 200);
    EXPECT_EQ(renderer.bandCount(), 1);

    renderer.letGo();
    for (int i = 0; i < 300 && !board->activeBand(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(renderer.bandCount(), 2);
    ASSERT_TRUE(board->activeBand());
    EXPECT_EQ(board->activeBand()->start, 10);
    EXPECT_EQ(board->activeBand()->end, 200);
}
