// The tasks of one board render: the task that starts and watches the render
// thread, the bit applications the face walks
// queue one after another, and the closing task that runs after the last of
// them. Every task is made under a parent task and named with nameTask.
#pragma once

#include "board/Board.h"
#include "core/OfflineTask.h"

#include <atomic>

class Bit;

class RenderTask : public OfflineTask {
public:
    static constexpr int CycleLength = 100;

    RenderTask(OfflineTask* parent, Board* board, bool first);

    // Done 0..99 cycling while the thread runs, 102 of 102 once it ended.
    void progress(unsigned* done, unsigned* total, QString* text) const override;
    // Starts the render thread and waits for it.
    bool run() override;

    Board* board;
    std::atomic<int> tick{0};
    bool first;
    std::atomic<bool> finished{false};
};

class ApplyBitTask : public OfflineTask {
public:
    ApplyBitTask(OfflineTask* parent, Board* board, Board::Face face, int x0, int y0, int x1, int y1, Bit* bit,
                 Board::BitMode mode);

    // Rows done times the weight, of the rows times the weight.
    void progress(unsigned* done, unsigned* total, QString* text) const override;
    bool run() override;

    Board* board;
    Board::Face face;
    int x0, y0, x1, y1;
    // Advanced by the bit application as it works down the rectangle.
    std::atomic<int> currentRow;
    // Proportional to the work a row takes, so that the tasks of one render
    // add up by area.
    int weight;
    Bit* bit;
    Board::BitMode mode;
    // Set when the application ran out of memory: the task then fails.
    std::atomic<bool> outOfMemory{false};
};

class RenderEndTask : public OfflineTask {
public:
    RenderEndTask(OfflineTask* parent, Board* board);

    // Done the rows finished of face 0's height.
    void progress(unsigned* done, unsigned* total, QString* text) const override;
    bool run() override;

    Board* board;
    std::atomic<int> progressValue{0};
};
