// A unit of background work and the pool's operations on it.
#include "core/OfflineTask.h"

#include "core/LogStream.h"
#include "core/OfflineThread.h"
#include "core/TaskPool.h"

#include <chrono>

using PoolLock = std::lock_guard<std::recursive_mutex>;

std::atomic<int> OfflineTask::_taskNum{0};

void nameTask(OfflineTask* task, const QString& label)
{
    const int n = OfflineTask::_taskNum.fetch_add(1);
    if (task)
        task->name = label + QString::number(n);
}

OfflineTask::OfflineTask(OfflineTask* parent_) : parent(parent_)
{
    TaskPool& pool = TaskPool::instance();
    PoolLock lock(pool.mutex);
    pool.tasks.append(this);
}

OfflineTask::~OfflineTask()
{
    TaskPool& pool = TaskPool::instance();
    PoolLock lock(pool.mutex);
    pool.tasks.removeOne(this);
    for (OfflineTask* t : pool.tasks) {
        if (t->parent == this)
            t->parent = parent;
    }
}

void OfflineTask::progress(unsigned* done, unsigned* total, QString* text) const
{
    if (done)
        *done = isFinished() ? 1 : 0;
    if (total)
        *total = 1;
    if (text)
        text->clear();
}

const char* OfflineTask::stateName(State s)
{
    switch (s) {
    case New: return "New";
    case Queued: return "Queued";
    case Running: return "Running";
    case Cancelling: return "Cancelling";
    case Cancelled: return "Cancelled";
    case Failed: return "Failed";
    case OK: return "OK";
    }
    return "?";
}

void OfflineTask::submit()
{
    TaskPool& pool = TaskPool::instance();
    std::unique_lock<std::recursive_mutex> lock(pool.mutex);
    const State current = state.load();
    if (pool.shuttingDown) {
        if (current != Running && current != Cancelling)
            state = Cancelled;
        lock.unlock();
        pool.wakeAll();
        return;
    }
    if (current == Running || current == Cancelling)
        return;
    if (parent && (parent->state == Cancelled || parent->state == Failed)) {
        state = Cancelled;
        lock.unlock();
        pool.wakeAll();
        return;
    }
    state = Queued;

    pool.reapFinished();
    if (!pool.workers.isEmpty())
        return; // the live worker looks for queued tasks before it ends
    auto* worker = new OfflineThread;
    pool.workers.append(worker);
    worker->start();
}

void OfflineTask::cancel()
{
    TaskPool& pool = TaskPool::instance();
    bool wake = false;
    {
        PoolLock lock(pool.mutex);
        const QList<OfflineTask*> list = pool.descendants(this);
        for (OfflineTask* t : list) {
            switch (t->state.load()) {
            case New:
            case Queued:
                t->state = Cancelled;
                wake = true;
                pool.destroyIfUnheld(t);
                break;
            case Running: t->state = Cancelling; break;
            case OK: t->state = Cancelled; break; // a finished result is stale now
            default: break;
            }
        }
    }
    if (wake)
        pool.wakeAll();
}

void OfflineTask::wait() const
{
    TaskPool& pool = TaskPool::instance();
    std::mutex own;
    std::unique_lock<std::mutex> lock(own);
    // A wake-up missed between the check and the wait costs at most 100 ms.
    while (!isFinished())
        pool.wakeUp.wait_for(lock, std::chrono::milliseconds(100));
}

namespace {

// Whether the task is bound to reach a final state without anyone submitting
// anything more: it runs, or it is queued and no ancestor it waits behind is
// still New (the worker takes a queued task only once its parent finished).
// Lock held.
bool willFinish(const OfflineTask* task)
{
    switch (task->state.load()) {
    case OfflineTask::Running:
    case OfflineTask::Cancelling: return true;
    case OfflineTask::Queued: break;
    default: return false;
    }
    for (const OfflineTask* p = task->parent; p; p = p->parent) {
        const OfflineTask::State s = p->state.load();
        if (s == OfflineTask::New)
            return false;
        // An ancestor that runs (whatever lies above it) or has finished:
        // the worker then runs or cancels what waits behind it.
        if (s != OfflineTask::Queued)
            return true;
    }
    return true;
}

} // namespace

void OfflineTask::waitAll() const
{
    // A task never submitted (or queued behind one) would never finish: it is
    // not waited for. The descendants are taken again after each round, since
    // a running task may submit more of them (a render queues its closing
    // task); the wait ends once none of them is still bound to run.
    TaskPool& pool = TaskPool::instance();
    for (;;) {
        QList<OfflineTask*> list;
        {
            PoolLock lock(pool.mutex);
            for (OfflineTask* t : pool.descendants(this)) {
                if (willFinish(t)) {
                    ++t->holdCount;
                    list.append(t);
                }
            }
        }
        if (list.isEmpty())
            return;
        for (OfflineTask* t : list) {
            t->wait();
            PoolLock lock(pool.mutex);
            --t->holdCount;
            pool.destroyIfUnheld(t);
        }
    }
}

void OfflineTask::remove()
{
    PoolLock lock(TaskPool::instance().mutex);
    removeLocked();
}

void OfflineTask::removeLocked()
{
    removed = true;
    TaskPool::instance().destroyIfUnheld(this);
}

void OfflineTask::shutdownPool(int ms)
{
    TaskPool& pool = TaskPool::instance();
    {
        PoolLock lock(pool.mutex);
        pool.shuttingDown = true;
        for (OfflineTask* t : pool.tasks) {
            const State s = t->state.load();
            if (s == New || s == Queued)
                t->state = Cancelled;
            else if (s == Running)
                t->state = Cancelling;
        }
    }
    pool.wakeAll();

    int stuck = 0;
    for (;;) {
        OfflineThread* worker = nullptr;
        {
            PoolLock lock(pool.mutex);
            if (pool.workers.isEmpty())
                break;
            worker = pool.workers.takeFirst();
        }
        pool.wakeAll();
        if (worker->wait(ms))
            delete worker;
        else
            ++stuck; // left running; it ends on its own if its task ever returns
    }

    int retired = 0;
    {
        PoolLock lock(pool.mutex);
        for (OfflineTask* t : pool.tasks) {
            if (!t->isFinished()) {
                t->state = Cancelled;
                ++retired;
            }
        }
    }
    pool.wakeAll();

    logPrintf("shutdown: offline pool down (%d retired%s)\n", retired,
              stuck ? ", SOME THREADS WOULD NOT STOP" : "");
}
