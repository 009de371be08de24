// The board renderer: decides where a whole-board render runs (at once on the
// caller's thread for the boards of editors, envelopes and trajectories, else
// on a render thread started by a background task) and keeps the calling GUI
// thread responsive while it waits; switches the full-resolution preview;
// runs the face walks and the raster tools on the board's grids. One
// instance is installed for the process at start-up (install()).
#pragma once

#include "board/BoardRenderService.h"

#include <QtGlobal>

#include <QPointer>

#include <functional>
#include <vector>

class OfflineTask;
class QTimer;
class RenderTask;

class BoardRenderer : public BoardRenderService {
public:
    // Installs the process's renderer (idempotent).
    static void install();
    static BoardRenderer* instance();

    // Milliseconds since some fixed point; sleeps a number of milliseconds.
    using Clock = std::function<qint64()>;
    using Sleep = std::function<void(int ms)>;
    // Replaces the clock and the sleep of the render wait (tests); empty
    // functions restore the real ones.
    void setWaitClock(Clock clock, Sleep sleep);

    // Waits for a task to reach a final state: sleeps 10 ms at a time during
    // the first second and 100 ms after, processing events after each sleep,
    // and logs "render: still waiting after %llds, ..." every 15 s.
    void waitForTask(const OfflineTask& task);

    void render(Board* board, bool first, bool updateInfo) override;
    // An ordinary board's render started from the GUI thread returns once its
    // task is submitted; a 10 ms poll on the GUI thread finishes it. Other
    // boards, other threads and compiles render as render() does.
    void renderInBackground(Board* board, bool updateInfo) override;
    void settleRender(Board* board) override { settleBackground(board); }
    // Whether a background render of the board has not yet ended (tests).
    bool backgroundRenderRunning(const Board* board) const;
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

private:
    struct Background {
        QPointer<Board> board;
        Board* key = nullptr;
        RenderTask* task = nullptr;
        bool updateInfo = false;
        // Another background request came while this one ran.
        bool again = false;
        // A plain render waits for this one and finishes it itself.
        bool settling = false;
        qint64 started = 0;
    };

    void renderOnce(Board* board, bool first, bool updateInfo);
    RenderTask* startTask(Board* board, bool first);
    void endTask(Board* board, RenderTask* task);
    // Steps after the render body: overlay, signal, summary, view, the
    // performance line. False when the board was closed meanwhile.
    bool finishRender(Board* board, bool updateInfo, qint64 elapsedMs);
    void startBackground(Board* board, bool updateInfo);
    void pollBackground();
    // Waits for the board's background render, if any, and finishes it.
    void settleBackground(Board* board);

    Clock clock;
    Sleep sleep;
    std::vector<Background> background;
    // Boards whose background render body ended while their bit tasks run:
    // the hold on their surface ends with the tasks.
    std::vector<QPointer<Board>> held;
    QTimer* poll = nullptr;
};
