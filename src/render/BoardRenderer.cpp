// Render scheduling: where a whole-board render runs and how the GUI thread
// waits for it; the full-resolution preview switch.
#include "render/BoardRenderer.h"

#include "render/ActiveBandRender.h"
#include "render/BitApply.h"
#include "render/FeatherDraft.h"
#include "render/LaserPreview.h"
#include "render/LayerMerge.h"
#include "render/PocketFloors.h"
#include "render/RasterTools.h"
#include "render/RenderBody.h"
#include "render/RenderTasks.h"
#include "render/RenderWalk.h"

#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardHost.h"
#include "board/BoardViewLink.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "core/TaskPool.h"
#include "paths/SmPath.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

namespace {

bool perfOn()
{
    static const bool on = qEnvironmentVariableIsSet("HB_PERF");
    return on;
}

// Keeps a task alive while the waiting side polls it.
void hold(OfflineTask* task)
{
    std::lock_guard<std::recursive_mutex> lock(TaskPool::instance().mutex);
    ++task->holdCount;
}

void release(OfflineTask* task)
{
    TaskPool& pool = TaskPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    --task->holdCount;
    pool.destroyIfUnheld(task);
}

// Taken on the thread that starts a render, before the render runs.
void noteViewStep(Board* board)
{
    const BoardViewLink* view = board->boardView();
    board->renderViewStep = view ? view->goodStepSize() : 0;
}

// The carvings a preview render reads are brought up to date on the thread
// that starts it, before it runs: the render then only reads them, as the
// window's drawing does meanwhile. Updated on the render's thread, a carving
// would replace its smooth and raster paths under the window's drawing of
// them (and the old smooth path could be retired by both sides at once).
void settleCarvings(Board* board, bool together)
{
    for (int f = 0; f < Board::FaceCount; ++f) {
        CarvingNodeIterator it(board->rootList(f), CarvingNodeIterator::CarvingsOnly);
        // Before a render, whose start has cancelled the board's tasks so that
        // nothing reads them meanwhile, the dirty outlines that stand alone (an
        // imported drawing's thousands) are brought up to date together on
        // helper threads first.
        if (together) {
            std::vector<Carving*> carvings;
            for (CarvingNode* node = it.toFirst(); node; node = it.nav(true))
                carvings.push_back(static_cast<Carving*>(node));
            Carving::updateAlone(carvings);
        }
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
            auto* c = static_cast<Carving*>(node);
            if (c->isDirty())
                c->updateCarving(0);
            if (c->smPathStale)
                c->getSmPath();
            // A cut-out's paths, which the window draws in place of its outline.
            c->settleCutPaths();
            // The extent a relief is placed by, which the window reads too.
            if (c->carvingType() == Carving::PatternCarving)
                c->dimensions(nullptr, nullptr, nullptr, nullptr);
        }
    }
}

qint64 realClock()
{
    static QElapsedTimer timer;
    static std::once_flag once;
    std::call_once(once, [] { timer.start(); });
    return timer.elapsed();
}

// Waits at most `ms` for `ended`, and no longer than that: the pool's
// condition is signalled whenever a task finishes, and `ended` is read under
// the pool lock the worker sets a task's state under, so an end is never
// missed between the check and the wait.
void waitForEnd(const std::function<bool()>& ended, int ms)
{
    TaskPool& pool = TaskPool::instance();
    std::unique_lock<std::recursive_mutex> lock(pool.mutex);
    pool.wakeUp.wait_for(lock, std::chrono::milliseconds(ms), ended);
}

// The first task of the board's render group yet to reach a final state, or
// none. The pool lock is held or taken.
const OfflineTask* busyTask(const Board& board)
{
    TaskPool& pool = TaskPool::instance();
    std::lock_guard<std::recursive_mutex> lock(pool.mutex);
    for (const OfflineTask* task : pool.descendants(&board.renderTasks))
        if (task != &board.renderTasks && !task->isFinished())
            return task;
    return nullptr;
}

} // namespace

BoardRenderer::~BoardRenderer()
{
    // The process's renderer outlives the application: what is left of its
    // timer and filter then goes with the process.
    if (!QCoreApplication::instance())
        return;
    // Background renders still watched end with their renderer: their tasks
    // are joined and the count of running renders goes down, so that the
    // paths retired meanwhile are freed (left raised, no retired path would
    // be freed again in this process).
    std::vector<Background> running;
    running.swap(background);
    for (Background& b : running)
        cancelEntry(b, false);
    delete poll;
    delete gate;
}

void BoardRenderer::install()
{
    BoardRenderService::setInstance(instance());
}

BoardRenderer* BoardRenderer::instance()
{
    static BoardRenderer renderer;
    return &renderer;
}

void BoardRenderer::setWaitClock(Clock c, Sleep s)
{
    clock = std::move(c);
    sleep = std::move(s);
}

void BoardRenderer::waitForTask(const OfflineTask& task)
{
    waitUntil(&task, [&] { return task.isFinished(); }, [&] { return task.state.load(); });
}

namespace {

// The keys of the waits on this thread's stack, outermost first (a compile
// waits for its own render on its own thread).
std::vector<const void*>& threadWaits()
{
    thread_local std::vector<const void*> waits;
    return waits;
}

} // namespace

bool BoardRenderer::waitingOn(const void* key)
{
    const std::vector<const void*>& waits = threadWaits();
    return std::find(waits.begin(), waits.end(), key) != waits.end();
}

bool BoardRenderer::waitUntil(const void* key, const std::function<bool()>& ended,
                              const std::function<OfflineTask::State()>& state)
{
    // The events processed below may ask for the same wait again (a timer
    // or a posted call that renders the board being waited for): the inner
    // wait would end the outer one's render under it. It is refused.
    if (waitingOn(key)) {
        qDebug("render: a wait asked for again from inside itself is refused");
        return false;
    }
    std::vector<const void*>& waits = threadWaits();
    waits.push_back(key);
    struct Done {
        std::vector<const void*>& waits;
        const void* key;
        ~Done() { waits.erase(std::find(waits.begin(), waits.end(), key)); }
    } done{waits, key};
    const Clock now = clock ? clock : Clock(realClock);
    const Sleep pause = sleep ? sleep : Sleep([&](int ms) { waitForEnd(ended, ms); });
    const qint64 start = now();
    qint64 nextReport = 15000;
    while (!ended()) {
        const qint64 elapsed = now() - start;
        pause(elapsed < 1000 ? 10 : 100);
        QCoreApplication::processEvents();
        const qint64 after = now() - start;
        if (after >= nextReport) {
            qDebug("render: still waiting after %llds, task state = %s", static_cast<long long>(after / 1000),
                   taskStateName(state()));
            nextReport += 15000;
        }
    }
    return true;
}

void BoardRenderer::render(Board* board, bool first, bool updateInfo)
{
    if (board->renderWaiting) {
        // A request from a timer or a posted event while this board's render
        // waits: cancelling the render in flight from inside its own wait
        // would nest the waits (and, in a compile, feed the program twice).
        // It runs once the wait is over.
        board->renderAgain = true;
        return;
    }
    renderOnce(board, first, updateInfo);
}

RenderTask* BoardRenderer::startTask(Board* board, bool first)
{
    board->cancelTasks();
    // A compile's copy is its own thread's alone: its walk brings its
    // outlines up to date together on helper threads.
    if (!board->boardScript())
        settleCarvings(board, true);
    noteViewStep(board);
    // Its bit applications and closing task run after the body: the board is
    // watched until they have all ended, and edits meanwhile are guarded.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        installGate();
        if (std::find(inFlight.begin(), inFlight.end(), board) == inFlight.end())
            inFlight.push_back(board);
        ensurePoll();
    }
    // The request is taken now, on the thread that starts the render: an
    // edit after this asks for the next render, and the render's own thread
    // never writes the flag the edits write.
    board->needsRender = false;
    auto* task = new RenderTask(&board->renderTasks, board, first);
    hold(task);
    SmPath::renderBegin();
    task->submit();
    board->renderTasks.submit();
    if (BoardHost* host = BoardHost::instance())
        host->trackTask(&board->renderTasks);
    return task;
}

void BoardRenderer::endTask(Board* board, RenderTask* task)
{
    release(task);
    SmPath::renderEnd();
    // The paths a compile's render retired are freed when the preview render
    // that follows the compile ends: the program is ready before.
    if (!board || !board->boardScript())
        SmPath::flushRetired();
    // A queued event may have closed the board while it waited.
    if (!board)
        return;
    board->renderWaiting = false;
    const int request = board->fullResRequest.exchange(-1);
    if (request >= 0)
        board->setFullResPreview(request != 0, false);
}

bool BoardRenderer::finishRender(Board* board, bool updateInfo, qint64 elapsedMs)
{
    QPointer<Board> alive(board);
    if (!board->boardScript() && !board->laserPainted && !board->laserOverlay.isNull()) {
        board->laserOverlay = QImage();
        board->laserNeedsClear = true;
    }
    emit board->rendered();
    if (!alive)
        return false;
    // The ribbon's summary follows the render (the selection's values may
    // have changed with it); without a main window there is none.
    if (updateInfo)
        BoardCarving::updateCarvingInfo(board, BoardHost::instance());
    if (!alive)
        return false;
    board->resolutionChanged = false;
    // A background render's hold on the surface ends once its tasks have
    // (see pollBackground), and that end asks for the frame: one drawn
    // while the hold lasts would show the surface as it was.
    if (BoardViewLink* view = board->boardView(); view && !board->surfaceHeld.load())
        view->update(false);
    if (perfOn()) {
        std::fprintf(stderr,
                     "HB_PERF render: %lld ms | heightmap %.2f MB | upm %d | ssf %d | workShift %d | %s\n",
                     static_cast<long long>(elapsedMs), heightMapBytes(*board) / 1048576.0, board->upm,
                     board->subsampleFactor, board->resolutionShift,
                     board->fullResPreview.load() ? "FULL-RES" : "working-res");
        std::fflush(stderr);
    }
    return true;
}

void BoardRenderer::renderOnce(Board* board, bool first, bool updateInfo)
{
    QElapsedTimer perfTimer;
    perfTimer.start();
    QPointer<Board> alive(board);
    if (board->editorBoard || board->envelopeBoard || board->trajectoryBoard) {
        board->renderWaiting = true;
        noteViewStep(board);
        board->needsRender = false;
        board->renderReal();
        board->renderWaiting = false;
    } else {
        // A render asked for from inside this board's own wait (a nested
        // event loop) is refused: it runs once the wait is over.
        if (board->renderWaiting || waitingOn(board)) {
            board->renderAgain = true;
            return;
        }
        // A caller that renders in line needs the maps of its own render: a
        // background render of the board, stale beside it, is cancelled.
        settleBackground(board, false);
        BoardHost* host = BoardHost::instance();
        if (host)
            host->blockInput(true);
        RenderTask* task = startTask(board, first);
        board->renderWaiting = true;
        waitUntil(board, [&] { return task->isFinished(); }, [&] { return task->state.load(); });
        // The bit applications and the closing task the body queued write
        // the maps and read the bits after it: the caller gets the maps of
        // its render, and may free or reuse what they work on, only once
        // they have all ended (a queued event may close the board meanwhile;
        // its destructor joins them).
        waitUntil(board, [&] { return !alive || !busyTask(*alive); },
                  [&] {
                      const OfflineTask* busy = alive ? busyTask(*alive) : nullptr;
                      return busy ? busy->state.load() : OfflineTask::OK;
                  });
        endTask(alive, task);
        if (BoardHost* h = BoardHost::instance())
            h->blockInput(false);
        if (!alive)
            return;
    }
    if (!finishRender(board, updateInfo, perfTimer.elapsed()))
        return;
    if (board->renderAgain) {
        board->renderAgain = false;
        // In a compile the program is fed by the render that just ended; the
        // request is kept for the preview render that follows the compile.
        if (board->boardScript())
            board->needsRender = true;
        else
            renderOnce(board, false, updateInfo);
    }
}

void BoardRenderer::renderInBackground(Board* board, bool updateInfo)
{
    QCoreApplication* app = QCoreApplication::instance();
    const bool inLine = board->editorBoard || board->envelopeBoard || board->trajectoryBoard;
    if (!app || QThread::currentThread() != app->thread() || inLine || board->boardScript() ||
        board->renderWaiting) {
        render(board, false, updateInfo);
        return;
    }
    for (Background& b : background)
        if (b.key == board && b.board) {
            // One render after the running one takes in every request made
            // meanwhile (from a timer or a posted call: an edit has cancelled
            // the running render before it got here).
            b.again = true;
            b.updateInfo = b.updateInfo || updateInfo;
            return;
        }
    startBackground(board, updateInfo);
}

bool BoardRenderer::backgroundRenderRunning(const Board* board) const
{
    for (const Background& b : background)
        if (b.key == board && b.board)
            return true;
    return false;
}

bool BoardRenderer::renderPending(const Board* board) const
{
    for (const Stale& s : stale)
        if (s.board == board)
            return true;
    return false;
}

bool BoardRenderer::renderTasksRunning(const Board* board)
{
    return board && busyTask(*board) != nullptr;
}

namespace {

// Quiet input this long lets a cancelled render start again: a wheel turn or
// a run of keys cancels one render, not one per event.
constexpr qint64 QuietMs = 40;

// The guard on the application's events (see eventMayEdit).
class EditGate : public QObject {
public:
    explicit EditGate(BoardRenderer* renderer_) : renderer(renderer_) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (BoardRenderer::eventMayEdit(event))
            renderer->cancelForEdit();
        return QObject::eventFilter(watched, event);
    }

private:
    BoardRenderer* renderer;
};

// Whether any task of the board's render group has yet to reach a final state.
bool groupBusy(Board& board)
{
    return busyTask(board) != nullptr;
}

bool buttonHeld()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           QGuiApplication::mouseButtons() != Qt::NoButton;
}

} // namespace

bool BoardRenderer::eventMayEdit(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::FocusOut:
    case QEvent::Close: return true;
    case QEvent::MouseMove:
    case QEvent::TabletMove:
        // A move with no button held is hover: it reads, it edits nothing
        // (a figure being drawn keeps its rubber band in the editor).
        return static_cast<const QSinglePointEvent*>(event)->buttons() != Qt::NoButton;
    default: return false;
    }
}

void BoardRenderer::installGate()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!gate)
        gate = new EditGate(this);
    if (gateOn != app) {
        app->installEventFilter(gate);
        gateOn = app;
    }
}

void BoardRenderer::ensurePoll()
{
    if (!poll) {
        poll = new QTimer();
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [this] { pollBackground(); });
    }
    if (!poll->isActive())
        poll->start();
}

void BoardRenderer::startBackground(Board* board, bool updateInfo)
{
    installGate();
    dropStale(board);
    // The view keeps its surface from here until the render has ended; the
    // maps are written meanwhile.
    board->surfaceHeld = true;
    Background b;
    b.board = board;
    b.key = board;
    b.updateInfo = updateInfo;
    b.started = realClock();
    b.task = startTask(board, false);
    background.push_back(b);
    ensurePoll();
}

void BoardRenderer::markStale(Board* board, bool updateInfo)
{
    for (Stale& s : stale)
        if (s.board == board) {
            s.updateInfo = s.updateInfo || updateInfo;
            return;
        }
    stale.push_back({board, updateInfo});
    // The maps are part written until it renders again.
    board->surfaceHeld = true;
    ensurePoll();
}

void BoardRenderer::dropStale(const Board* board)
{
    stale.erase(std::remove_if(stale.begin(), stale.end(),
                               [&](const Stale& s) { return !s.board || s.board == board; }),
                stale.end());
}

void BoardRenderer::cancelEntry(Background& b, bool renderAgain)
{
    // The cancel reaches the body at its next check and the bit tasks at
    // their next row; the join waits for both, so nothing of this render
    // touches the board once it returns.
    if (b.board)
        b.board->cancelTasks();
    endTask(b.board, b.task);
    if (b.board && renderAgain)
        markStale(b.board, b.updateInfo);
}

void BoardRenderer::cancelForEdit()
{
    // Background renders are started, watched and ended on the GUI thread
    // alone (a compile's copy changes on its own thread, with none of them).
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    lastCancel = realClock();
    std::vector<Background> running;
    running.swap(background);
    for (Background& b : running)
        cancelEntry(b, true);
    // A background render whose body has ended may still apply its bits and
    // close: the same holds for those tasks (an in-line render waits for its
    // own). A board in an in-line wait (input blocked by the host) or in a
    // compile is left to its caller.
    for (const QPointer<Board>& board : inFlight)
        if (board && !board->renderWaiting && !board->boardScript() && groupBusy(*board)) {
            board->cancelTasks();
            markStale(board, false);
        }
    std::vector<QPointer<Board>> bands;
    bands.swap(bandBoards);
    for (const QPointer<Board>& board : bands)
        if (board && board->settleActiveBand()) {
            if (std::find(staleBands.begin(), staleBands.end(), board) == staleBands.end())
                staleBands.push_back(board);
            ensurePoll();
        }
}

void BoardRenderer::pollBackground()
{
    for (size_t i = 0; i < background.size();) {
        Background b = background[i];
        if (b.board && !b.task->isFinished()) {
            ++i;
            continue;
        }
        background.erase(background.begin() + qsizetype(i));
        // Cancelled from elsewhere (a change of resolution, a close): what it
        // left is stale.
        const bool cancelled = b.task->state.load() == OfflineTask::Cancelled;
        endTask(b.board, b.task);
        Board* board = b.board;
        if (!board)
            continue;
        if (cancelled) {
            markStale(board, b.updateInfo);
            continue;
        }
        if (!finishRender(board, b.updateInfo, realClock() - b.started))
            continue;
        if (b.again || board->renderAgain) {
            board->renderAgain = false;
            renderInBackground(board, b.updateInfo);
        }
        // The list may have changed under the calls above: start over.
        i = 0;
    }
    // Cancelled renders start again once the edit is over: no button held
    // (a drag's release asks for its own render) and input quiet. A board in
    // a compile or an in-line render waits for it to end.
    if (!stale.empty() && !buttonHeld() && realClock() - lastCancel >= QuietMs) {
        std::vector<Stale> again;
        again.swap(stale);
        for (const Stale& s : again) {
            if (!s.board)
                continue;
            if (s.board->renderWaiting || s.board->boardScript())
                stale.push_back(s);
            else if (!backgroundRenderRunning(s.board))
                renderInBackground(s.board, s.updateInfo);
        }
    }
    if (!staleBands.empty() && !buttonHeld() && realClock() - lastCancel >= QuietMs) {
        std::vector<QPointer<Board>> again;
        again.swap(staleBands);
        for (const QPointer<Board>& board : again)
            if (board)
                board->renderActiveBandAgain();
    }
    // A board leaves the watch once no render of it runs or waits to run and
    // the tasks of the last one have ended; the hold on its surface ends
    // then (a render whose completion event never comes, its closing task
    // cancelled, still lets the view go).
    for (size_t i = 0; i < inFlight.size();) {
        Board* board = inFlight[i];
        if (board && (backgroundRenderRunning(board) || renderPending(board) || groupBusy(*board))) {
            ++i;
            continue;
        }
        if (board && board->surfaceHeld.exchange(false))
            if (BoardViewLink* view = board->boardView())
                view->update(false);
        inFlight.erase(inFlight.begin() + qsizetype(i));
    }
    if (background.empty() && inFlight.empty() && stale.empty() && staleBands.empty() && poll)
        poll->stop();
}

void BoardRenderer::settleBackground(Board* board, bool renderAgain)
{
    // Background renders are started, watched and ended on the GUI thread
    // alone; a caller on another thread has none of them to settle.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    auto it = std::find_if(background.begin(), background.end(),
                           [&](const Background& b) { return b.key == board; });
    if (it != background.end()) {
        Background b = *it;
        background.erase(it);
        cancelEntry(b, renderAgain);
    } else if (board && renderAgain && groupBusy(*board)) {
        // A background render whose body has ended may still apply its bits:
        // they are joined before the caller (a compile) changes what they
        // read, and the preview renders again afterwards.
        board->cancelTasks();
        markStale(board, false);
    }
    if (renderAgain || !board)
        return;
    // The caller's render replaces what was cancelled; the hold on the
    // surface ends with it.
    dropStale(board);
}

void BoardRenderer::setFullResPreview(Board* board, bool on, bool renderNow)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        board->fullResRequest.exchange(on ? 1 : 0);
        return;
    }
    if ((board->fullResPreview.load() != 0) == on)
        return;
    // The window's switch follows the board and calls back here: a call
    // from inside this one is the same switch. When the board cannot take
    // the new factor its state goes back, and the two would call each other
    // without end.
    static const Board* switching = nullptr;
    if (switching == board)
        return;
    const Board* const outer = switching;
    switching = board;
    struct Restore {
        const Board* outer;
        ~Restore() { switching = outer; }
    } restore{outer};
    board->fullResPreview.store(on ? 1 : 0);
    const int factor = on ? 1 : board->sizeBasedPreviewSsf();
    qDebug("setFullResPreview: ssf = %d (fullRes=%d upm=%d %s, %.0f units/inch)", factor, on ? 1 : 0, board->upm,
           board->measureSystem == Board::Metric ? "metric" : "british", static_cast<double>(board->unitsPerInch()));
    // Every carving is made again at the new factor: a render still reading
    // them ends first, or it would rebuild them on its own thread while the
    // window draws them.
    board->settleRendersForEdit();
    board->setDirty();
    board->setResolutionSubsampleFactor(factor, renderNow);
    if (BoardHost* host = BoardHost::instance())
        host->setFullResPreview(on);
}

void BoardRenderer::freeBoard(Board* board)
{
    // The upscale buffer lives on the board and the board frees it; the kept
    // compile sweeps are the renderer's.
    if (board)
        BitApplication::clearSweepCache(*board);
}

void BoardRenderer::renderReal(Board* board)
{
    RenderBody::renderReal(*board);
}

void BoardRenderer::renderFace(Board* board, int face, bool analysis, OfflineTask** chain)
{
    if (face >= 0 && face < Board::FaceCount)
        RenderWalk::renderFace(*board, static_cast<Board::Face>(face), analysis, chain);
}

void BoardRenderer::renderEnd(Board* board, OfflineTask* task)
{
    RenderBody::renderEnd(*board, task);
}

void BoardRenderer::applyBit(Board* board, int face, int x0, int y0, int x1, int y1, Bit* bit, int mode,
                             OfflineTask* task, int zSurface)
{
    if (!board || face < 0 || face >= Board::FaceCount || mode < Board::BitApply || mode > Board::BitFit)
        return;
    const bool ok = BitApplication::applyBit(*board, face, x0, y0, x1, y1, bit, static_cast<Board::BitMode>(mode),
                                             task, zSurface);
    auto* bitTask = dynamic_cast<ApplyBitTask*>(task);
    if (!ok && bitTask)
        bitTask->outOfMemory = true;
}

OfflineTask* BoardRenderer::renderActiveBand(Board* board, int face, int top, int bottom, int serial)
{
    if (!board)
        return nullptr;
    // A top-level task: the next render cancels the board's render group, and
    // the board drops the band itself. It reads the carvings: edits are
    // guarded against it as against a render.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        installGate();
        if (std::find(bandBoards.begin(), bandBoards.end(), board) == bandBoards.end())
            bandBoards.push_back(board);
        // As for a preview render: the band only reads the outlines the
        // window draws meanwhile.
        if (!board->boardScript())
            settleCarvings(board, false);
    }
    OfflineTask* task = newBandTask(board, face, top, bottom, serial);
    task->submit();
    return task;
}

OfflineTask* BoardRenderer::newBandTask(Board* board, int face, int top, int bottom, int serial)
{
    return new ActiveBandTask(board, face, top, bottom, serial);
}

void BoardRenderer::rout(Board* board, int x, int y, int depth, int id, Bit* bit, int face)
{
    RasterTools::rout(*board, x, y, depth, id, bit, face);
}

void BoardRenderer::routScaled(Board* board, int x, int y, int depth16, int id, Bit* bit, int face)
{
    RasterTools::routScaled(*board, x, y, depth16, id, bit, face);
}

void BoardRenderer::drill(Board* board, int x, int y, int depth, int radius, int id, int face)
{
    RasterTools::drill(*board, x, y, depth, radius, id, face);
}

void BoardRenderer::keyhole(Board* board, int x0, int y0, Bit* bit, int x1, int y1, Bit* cutOutBit, int depth, int id,
                            int face)
{
    RasterTools::keyhole(*board, x0, y0, bit, x1, y1, cutOutBit, depth, id, face);
}

void BoardRenderer::edgeRout(Board* board, int start, int end, int depth, Bit* bit, int edge, int inset, int id)
{
    RasterTools::edgeRout(*board, start, end, depth, bit, edge, inset, id);
}

int BoardRenderer::pocketFloorZ(const Board* board, int x, int y) const
{
    return board ? static_cast<int>(PocketFloors::floorZ(*board, board->pocketFloorFace, x, y)) : 0;
}

void BoardRenderer::buildPocketFloors(Board* board)
{
    if (board)
        PocketFloors::build(*board);
}

void BoardRenderer::feather(Board* board, Carving* carving, int width, int depth, bool flip)
{
    if (board && carving)
        FeatherDraft::feather(*board, carving, width, depth, flip);
}

void BoardRenderer::mergeAlone(Board* board, Carving* carving, int face, float* z, unsigned short* owner)
{
    if (!board || !carving || !z || !owner || face < 0 || face >= Board::FaceCount)
        return;
    LayerTarget t;
    t.board = board;
    t.z = z;
    t.owner = owner;
    t.width = board->faceWidthUnits(face);
    t.endRow = board->faceHeightUnits(face);
    t.factor = board->subsampleFactor;
    t.rowLength = board->gridColumns(face);
    t.shift = board->resolutionShift;
    LayerMerge::mergeLayer(carving, t, carving->renderX, carving->renderY);
}

void BoardRenderer::doDraft(Board* board, Carving* carving, int level)
{
    if (board)
        FeatherDraft::doDraft(*board, carving, level);
}

void BoardRenderer::showData(Board* board, const char* label, int face, int x, int y, int width, int height)
{
    if (board)
        FeatherDraft::showData(*board, label, face, x, y, width, height);
}

int BoardRenderer::featherAboveBoard(Board* board, int face, int x0, int y0, int x1, int y1, int reach)
{
    return board ? FeatherDraft::featherAboveBoard(*board, face, x0, y0, x1, y1, reach) : 0;
}

float* BoardRenderer::buildLaserSurfaceField(Board* board, int face, const float* millingZ, int x, int y, int w,
                                             int h)
{
    if (!board || face < 0 || face >= Board::FaceCount)
        return nullptr;
    return LaserPreview::buildLaserSurfaceField(*board, Board::Face(face), millingZ, x, y, w, h);
}
