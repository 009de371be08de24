// The board renderer: decides where a whole-board render runs (at once on the
// caller's thread for the boards of editors, envelopes and trajectories, else
// on a render thread started by a background task) and keeps the calling GUI
// thread responsive while it waits; switches the full-resolution preview;
// runs the face walks and the raster tools on the board's grids. One
// instance is installed for the process at start-up (install()).
#pragma once

#include "board/BoardRenderService.h"
#include "core/OfflineTask.h"

#include <QtGlobal>

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <vector>

class QEvent;
class QObject;
class QTimer;
class RenderTask;

class BoardRenderer : public BoardRenderService {
public:
    BoardRenderer() = default;
    // Its poll and its guard on the application's events go with it (a
    // renderer of a test dies before the application).
    ~BoardRenderer() override;
    // Installs the process's renderer (idempotent).
    static void install();
    static BoardRenderer* instance();

    // Milliseconds since some fixed point; sleeps a number of milliseconds.
    using Clock = std::function<qint64()>;
    using Sleep = std::function<void(int ms)>;
    // Replaces the clock and the sleep of the render wait (tests); empty
    // functions restore the real ones.
    void setWaitClock(Clock clock, Sleep sleep);

    // Waits for a task to reach a final state, processing events every 10 ms
    // during the first second and every 100 ms after; returns as soon as the
    // task has ended. Logs "render: still waiting after %llds, ..." every 15 s.
    void waitForTask(const OfflineTask& task);

    void render(Board* board, bool first, bool updateInfo) override;
    // An ordinary board's render started from the GUI thread returns once its
    // task is submitted; a 10 ms poll on the GUI thread finishes it. Other
    // boards, other threads and compiles render as render() does.
    //
    // The render thread reads (and fills in) the carvings while the GUI thread
    // goes on, so no edit may run beside it. Every entry point that changes a
    // board cancels and joins its renders itself first (the board's history
    // before a step, an undo or a redo; a resize; the editors' hand-backs;
    // posted calls through cancelRendersForEdit), whoever calls it; an event
    // filter on the application is the fast path: every event that can reach
    // a handler that edits (eventMayEdit) first cancels and joins every
    // background render (cancelForEdit), before any widget, dialog or
    // shortcut sees it. Hover
    // moves, paints, timers and posted calls pass, as they did while a render
    // was waited for in line. A cancelled render is stale, the newest edit
    // wins: its board renders again once no button is held and input has been
    // quiet for a moment, unless the edit asked for a render itself first.
    void renderInBackground(Board* board, bool updateInfo) override;
    // A compile cancels the board's background render before it attaches its
    // builder; the preview renders again after the compile.
    void settleRender(Board* board) override { settleBackground(board, true); }
    // Whether a background render of the board has not yet ended, and whether
    // a cancelled one waits to be rendered again (tests).
    bool backgroundRenderRunning(const Board* board) const;
    bool renderPending(const Board* board) const;
    // Whether a task of the board's render group has yet to end: the body's
    // task, and the bit applications and the closing task that run on the
    // task pool after a background render is no longer counted as running,
    // still calling the installed service (tests: the service may go only
    // once none is left).
    static bool renderTasksRunning(const Board* board);
    // Cancels every background render and waits until its body and its bit
    // tasks have ended; their boards render again later (see above). A
    // full-resolution band render on its way is cancelled and joined too.
    void cancelForEdit() override;
    // Whether an event can reach a handler that edits a board: button,
    // key, wheel, tablet, touch, shortcut, context-menu, input-method and
    // drop events, moves with a button held, focus leaving a field (which
    // commits what was typed in it) and closes.
    static bool eventMayEdit(const QEvent* event);
    void setFullResPreview(Board* board, bool on, bool renderNow) override;
    void freeBoard(Board* board) override;
    void renderReal(Board* board) override;
    void renderFace(Board* board, int face, bool analysis, OfflineTask** chain) override;
    void renderEnd(Board* board, OfflineTask* task) override;
    void applyBit(Board* board, int face, int x0, int y0, int x1, int y1, Bit* bit, int mode, OfflineTask* task,
                  int flags) override;

    OfflineTask* renderActiveBand(Board* board, int face, int top, int bottom, int serial) override;

    void rout(Board* board, int x, int y, int depth, int id, Bit* bit, int face) override;
    void routScaled(Board* board, int x, int y, int depth16, int id, Bit* bit, int face) override;
    void drill(Board* board, int x, int y, int depth, int radius, int id, int face) override;
    void keyhole(Board* board, int x0, int y0, Bit* bit, int x1, int y1, Bit* cutOutBit, int depth, int id,
                 int face) override;
    void edgeRout(Board* board, int start, int length, int depth, Bit* bit, int edge, int inset, int id) override;
    int pocketFloorZ(const Board* board, int x, int y) const override;
    void buildPocketFloors(Board* board) override;
    void mergeAlone(Board* board, Carving* carving, int face, float* z, unsigned short* owner) override;
    void feather(Board* board, Carving* carving, int width, int depth, bool flip) override;
    void doDraft(Board* board, Carving* carving, int level) override;
    void showData(Board* board, const char* label, int face, int x, int y, int width, int height) override;
    int featherAboveBoard(Board* board, int face, int x0, int y0, int x1, int y1, int reach) override;
    float* buildLaserSurfaceField(Board* board, int face, const float* millingZ, int x, int y, int w,
                                  int h) override;
    // Vectorizing (Vectorize.cpp) and relief slicing (ReliefSlice.cpp).
    PathList vectorize(Board* board, const QList<Carving*>& carvings, bool holes) override;
    bool sliceRelief(Board* board, const QList<Carving*>& carvings, const LayerSliceSpec& spec,
                     QList<LayerSlice>& slices, double* height, QString& error) override;

protected:
    // The task that renders a full-resolution band (a gated one in tests).
    virtual OfflineTask* newBandTask(Board* board, int face, int top, int bottom, int serial);

private:
    // waitForTask's loop for any end: `ended` read under the pool lock,
    // `state` for the log line. The wait is on `key` (a board, a task): a
    // wait on a key already waited on further up the stack, asked for by an
    // event processed in that wait, is refused at once (false).
    bool waitUntil(const void* key, const std::function<bool()>& ended,
                   const std::function<OfflineTask::State()>& state);
    // Whether this thread is inside a wait on `key`.
    static bool waitingOn(const void* key);
    struct Background {
        QPointer<Board> board;
        Board* key = nullptr;
        RenderTask* task = nullptr;
        bool updateInfo = false;
        // Another background request came while this one ran.
        bool again = false;
        qint64 started = 0;
    };
    // A board whose background render was cancelled: its maps are part
    // written and its view holds its surface until it renders again.
    struct Stale {
        QPointer<Board> board;
        bool updateInfo = false;
    };

    void renderOnce(Board* board, bool first, bool updateInfo);
    RenderTask* startTask(Board* board, bool first);
    void endTask(Board* board, RenderTask* task);
    // Steps after the render body: overlay, signal, summary, view, the
    // performance line. False when the board was closed meanwhile.
    bool finishRender(Board* board, bool updateInfo, qint64 elapsedMs);
    void startBackground(Board* board, bool updateInfo);
    void pollBackground();
    void ensurePoll();
    void installGate();
    // Cancels and joins a background render taken off the list.
    void cancelEntry(Background& entry, bool renderAgain);
    void markStale(Board* board, bool updateInfo);
    void dropStale(const Board* board);
    // Cancels the board's background render, if any. With renderAgain the
    // board renders again later; without, the caller renders it itself.
    void settleBackground(Board* board, bool renderAgain);

    Clock clock;
    Sleep sleep;
    std::vector<Background> background;
    // Boards a render was started for, until its tasks have all ended (the
    // bit applications and the closing task run after the body); the hold on
    // a surface ends with them.
    std::vector<QPointer<Board>> inFlight;
    std::vector<Stale> stale;
    // Boards a full-resolution band was asked for (it reads the carvings on
    // the task pool, as a render does), and those whose band an edit cut
    // short: they ask for it again once input is quiet.
    std::vector<QPointer<Board>> bandBoards;
    std::vector<QPointer<Board>> staleBands;
    // When the last edit cancelled a render (realClock).
    qint64 lastCancel = 0;
    QTimer* poll = nullptr;
    QObject* gate = nullptr;
    QPointer<QCoreApplication> gateOn;
};
