/*
 * Simulates drawing progress: run, on the worker, steps an atomic counter about once a millisecond
 * through the row count, while progress reads it from outside.
 */
#include "views/DummyDrawTask.h"


#include "board/Board.h"

#include <QThread>

#include <algorithm>

DummyDrawTask::DummyDrawTask(OfflineTask* parent, Board* board) : OfflineTask(parent)
{
    _rows = board ? board->faceHeightUnits(0) : 0;
    nameTask(this, QStringLiteral("DummyDrawTask"));
}

void DummyDrawTask::progress(unsigned* done, unsigned* total, QString* text) const
{
    *done = unsigned(std::max(0, _counter.load()));
    *total = unsigned(std::max(0, _rows));
    *text = QStringLiteral("Drawing");
}

bool DummyDrawTask::run()
{
    if (state.load() != Running)
        return true;
    for (;;) {
        // Without rows there is nothing to count, but the task still has to wait for its
        // cancellation.
        if (_rows < 1) {
            QThread::msleep(1);
            if (state.load() != Running)
                return true;
            continue;
        }
        for (int i = 1; i <= _rows; ++i) {
            QThread::msleep(1);
            // The counter goes from 0 to _rows - 1, then starts over.
            _counter = i - 1;
            if (state.load() != Running)
                return true;
        }
    }
}
