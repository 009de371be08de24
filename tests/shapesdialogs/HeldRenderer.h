// A board renderer whose background render bodies hold until the test lets
// them go or the render is cancelled (they stop then, as the real body does
// at its next check): a render still running for as long as a test needs,
// whatever the machine's speed. Renders on the GUI thread (the boards of the
// editors, which render at once) are not held. The profile editor's table
// and the command sweep use it.
#pragma once

#include "board/Board.h"
#include "board/BoardRenderService.h"
#include "render/BoardRenderer.h"
#include "render/RenderBody.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

class HeldRenderer : public BoardRenderer {
public:
    // Only a background render's body holds: one waited for in line (a
    // command that needs the maps at once) runs as it comes.
    void renderInBackground(Board* board, bool updateInfo) override
    {
        const bool running = backgroundRenderRunning(board);
        {
            std::lock_guard<std::mutex> lock(mutex);
            armed.insert(board);
        }
        BoardRenderer::renderInBackground(board, updateInfo);
        if (running || !backgroundRenderRunning(board)) {
            std::lock_guard<std::mutex> lock(mutex);
            armed.erase(board);
        }
    }
    // A render waited for in line cancels the board's background render
    // first: a background render asked for but whose body never started
    // (cancelled before it ran) leaves no mark that would hold this one's
    // body on its pool thread, with the GUI thread waiting for it.
    void render(Board* board, bool first, bool updateInfo) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            armed.erase(board);
        }
        BoardRenderer::render(board, first, updateInfo);
    }
    void renderReal(Board* board) override
    {
        bool held = false;
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            std::lock_guard<std::mutex> lock(mutex);
            held = armed.erase(board) > 0;
        }
        if (held) {
            std::unique_lock<std::mutex> lock(mutex);
            ++bodies;
            ++holding;
            while (!open && !RenderBody::stopped(*board))
                opened.wait_for(lock, std::chrono::milliseconds(2));
            --holding;
            if (!open) {
                ++stopped;
                // What the board said when the cancel reached the body: an
                // edit that changed it before the cancel shows here.
                stoppedUpm = board->upm;
                stoppedProbe = probe ? probe() : 0;
                return;
            }
        }
        BoardRenderer::renderReal(board);
    }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        opened.notify_all();
    }
    void hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
    }
    int bodyCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bodies;
    }
    int stoppedCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stopped;
    }
    int holdingCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return holding;
    }
    int upmAtStop()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stoppedUpm;
    }
    // A value read on the render thread when the cancel reaches a held body
    // (something beside the board an edit may change, such as a library
    // bit's field), and what it read last.
    void probeAtStop(std::function<int()> read)
    {
        std::lock_guard<std::mutex> lock(mutex);
        probe = std::move(read);
    }
    int probedAtStop()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stoppedProbe;
    }
    // Starts a background render of the board and waits until its body
    // holds on the render thread; false when none came within 10 s.
    bool startHeld(Board* board)
    {
        const int before = bodyCount();
        board->renderInBackground(true);
        return turnUntil([&] { return bodyCount() > before && holdingCount() > 0; }, 10000);
    }
    // Turns the event loop until `done` or `ms` have passed, sleeping
    // between turns; deferred deletes run too, as the program's own loop
    // runs them (a loop turned by hand outside any event loop leaves them
    // queued), and QTest::qWaitFor sends them after each turn.
    static bool turnUntil(const std::function<bool()>& done, int ms)
    {
        return QTest::qWaitFor(done, ms);
    }
    // Lets every render go and turns the loop until the board has none
    // running or waiting to run again, and every task of its last render has
    // ended: the closing task and the bit applications run on the task pool
    // after the render is no longer counted as running. They call the
    // installed service, which the test may replace once this returns, and
    // an edit's cancel that still met them would mark the board to render
    // again (a render whose body then holds).
    bool settle(Board* board, int ms = 20000)
    {
        letGo();
        return turnUntil(
            [&] {
                return !backgroundRenderRunning(board) && !renderPending(board) && !renderTasksRunning(board);
            },
            ms);
    }

private:
    std::mutex mutex;
    std::condition_variable opened;
    // Boards whose next body on a render thread is a background render's.
    std::set<const Board*> armed;
    bool open = false;
    int bodies = 0;
    int stopped = 0;
    int holding = 0;
    int stoppedUpm = -1;
    std::function<int()> probe;
    int stoppedProbe = 0;
};

// Installs a renderer for the scope and gives the old one back after.
class RendererScope {
public:
    explicit RendererScope(BoardRenderService* service) : old(BoardRenderService::instance())
    {
        BoardRenderService::setInstance(service);
    }
    ~RendererScope() { BoardRenderService::setInstance(old); }
    RendererScope(const RendererScope&) = delete;
    RendererScope& operator=(const RendererScope&) = delete;

private:
    BoardRenderService* old;
};
