// The tasks of one board render.
#include "render/RenderTasks.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Wraps the stages of a board render as tasks that report progress and a result. RenderTask runs
// the whole render on a thread and ticks while it waits, ApplyBitTask applies a bit to one
// rectangle of a face, and RenderEndTask does the closing work. The board's methods do the real
// work; the counters they or the waiting loop advance are atomics, so progress can be read from
// another thread meanwhile.
RenderTask::RenderTask(OfflineTask* parent, Board* board_, bool first_)
    : OfflineTask(parent), board(board_), first(first_)
{
    nameTask(this, QStringLiteral("RenderTask"));
}

void RenderTask::progress(unsigned* done, unsigned* total, QString* text) const
{
    if (done)
        *done = finished ? CycleLength + 2 : static_cast<unsigned>(tick.load());
    if (total)
        *total = CycleLength + 2;
    if (text)
        *text = QStringLiteral("Rendering");
}

bool RenderTask::run()
{
    finished = false;
    // The render runs on a joined standard thread: the join is where its
    // writes to the board become visible to this task and to whatever runs
    // after it (a QThread's wait is no such point for the thread sanitizer).
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread thread([&] {
        board->renderReal();
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Wakes every 100 ms to advance the tick, so one cycle takes about ten seconds. The
        // predicate is tested before the first wait, so a render that has already ended is not
        // missed.
        while (!ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) {
            const int next = tick.load() + 1;
            tick = next < CycleLength ? next : 0;
        }
    }
    thread.join();
    finished = true;
    return true;
}

namespace {
int weightFor(int x0, int x1, Board::BitMode mode)
{
    // Tenths of the width, scaled by mode: a rectangle 1000 wide weighs 100 when applying, 300
    // when optimizing and 400 when fitting. The product is widened first to avoid overflow.
    const int k = mode == Board::BitOptimize ? 3 : mode == Board::BitFit ? 4 : 1;
    return static_cast<int>(static_cast<qint64>(x1 - x0) * k / 10);
}
} // namespace

ApplyBitTask::ApplyBitTask(OfflineTask* parent, Board* board_, Board::Face face_, int x0_, int y0_, int x1_,
                           int y1_, Bit* bit_, Board::BitMode mode_)
    : OfflineTask(parent), board(board_), face(face_), x0(x0_), y0(y0_), x1(x1_), y1(y1_), currentRow(y0_),
      weight(weightFor(x0_, x1_, mode_)), bit(bit_), mode(mode_)
{
    nameTask(this, QStringLiteral("ApplyBitTask"));
}

void ApplyBitTask::progress(unsigned* done, unsigned* total, QString* text) const
{
    // currentRow is an absolute row that starts at y0, so subtracting y0 makes the count begin at
    // 0.
    if (done)
        *done = static_cast<unsigned>(static_cast<qint64>(currentRow.load() - y0) * weight);
    if (total)
        *total = static_cast<unsigned>(static_cast<qint64>(y1 - y0) * weight);
    if (text) {
        switch (mode) {
        case Board::BitApply: *text = QCoreApplication::translate("QObject", "Applying Bit"); break;
        case Board::BitOptimize: *text = QCoreApplication::translate("QObject", "Optimizing Bit"); break;
        case Board::BitFit: *text = QCoreApplication::translate("QObject", "Fitting Bit"); break;
        default: *text = QString(); break;
        }
    }
}

bool ApplyBitTask::run()
{
    board->applyBit(face, x0, y0, x1, y1, bit, mode, this, 0);
    // applyBit gets this task so that it can advance currentRow and set outOfMemory, which is read
    // only after it returns.
    return !outOfMemory.load();
}

RenderEndTask::RenderEndTask(OfflineTask* parent, Board* board_) : OfflineTask(parent), board(board_)
{
    nameTask(this, QStringLiteral("RenderEndTask"));
}

void RenderEndTask::progress(unsigned* done, unsigned* total, QString* text) const
{
    // Counted in board units like the total, since renderEnd stores its unit row and not its cell
    // row.
    if (done)
        *done = static_cast<unsigned>(progressValue.load());
    if (total)
        *total = static_cast<unsigned>(board->faceHeightUnits(0));
    if (text)
        *text = QStringLiteral("Finalizing");
}

bool RenderEndTask::run()
{
    board->renderEnd(this);
    return true;
}
