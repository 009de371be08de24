// The placeholder task that runs while a board view draws, so that the main
// window's task display shows "Drawing" with a moving counter. It never ends
// by itself: the view cancels it after the draw.
#pragma once

#include "core/OfflineTask.h"

#include <atomic>

class Board;

class DummyDrawTask : public OfflineTask {
public:
    DummyDrawTask(OfflineTask* parent, Board* board);

    void progress(unsigned* done, unsigned* total, QString* text) const override;
    bool run() override;

    int counter() const { return _counter.load(); }

private:
    // The rows of face 0, taken at construction: the worker never reads the board.
    int _rows = 0;
    std::atomic<int> _counter{0};
};
