// The queue of carving work handed from render threads to the GUI thread.
#include "carving/CarvingGuiPost.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"

#include "core/QueuedCall.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QTimer>

namespace {

QMutex s_lock;
QHash<Carving*, int> s_pending;

// A retry while a render the program waits for reads the carvings.
constexpr int RetryMs = 10;

void runPending(Carving* carving)
{
    int kinds = 0;
    {
        QMutexLocker lock(&s_lock);
        auto it = s_pending.find(carving);
        if (it == s_pending.end())
            return;
        kinds = it.value();
        // The crop and the flattening change the carving: no render may read
        // it meanwhile (the one that posted this may still run).
        const bool edits = kinds & (CarvingGuiPost::CropSourcesGone | CarvingGuiPost::FlattenRefused);
        CarvingBoard* board = carving->board();
        if (edits && board) {
            lock.unlock();
            if (!board->settleRendersForEdit()) {
                QTimer::singleShot(RetryMs, QCoreApplication::instance(), [carving] { runPending(carving); });
                return;
            }
            lock.relock();
            it = s_pending.find(carving);
            if (it == s_pending.end())
                return;
            kinds = it.value();
        }
        s_pending.erase(it);
    }
    carving->runGuiWork(kinds);
}

} // namespace

namespace CarvingGuiPost {

bool onGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

bool post(Carving* carving, Kind kind)
{
    {
        QMutexLocker lock(&s_lock);
        int& kinds = s_pending[carving];
        if (kinds & kind)
            return false;
        const bool queued = kinds != 0;
        kinds |= kind;
        if (queued)
            return true;
    }
    QueuedCall::post(QCoreApplication::instance(), [carving] { runPending(carving); });
    return true;
}

void forget(Carving* carving)
{
    QMutexLocker lock(&s_lock);
    s_pending.remove(carving);
}

} // namespace CarvingGuiPost
