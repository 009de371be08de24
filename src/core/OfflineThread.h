// The worker thread of the background task pool: runs queued tasks one at a
// time and ends when it finds none; the next submit starts a new one.
#pragma once

#include <QThread>

class OfflineThread : public QThread {
public:
    OfflineThread() = default;

    // Set under the pool lock when the worker found nothing to run and ends.
    bool finished = false;

protected:
    void run() override;
};
