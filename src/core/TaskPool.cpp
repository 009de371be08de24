// The shared state of the background task pool.
#include "core/TaskPool.h"

#include "core/OfflineTask.h"
#include "core/OfflineThread.h"

TaskPool& TaskPool::instance()
{
    // Never destroyed: a worker that would not stop at shutdown may still use it.
    static TaskPool* pool = new TaskPool;
    return *pool;
}

QList<OfflineTask*> TaskPool::descendants(const OfflineTask* task) const
{
    QList<OfflineTask*> out;
    out.append(const_cast<OfflineTask*>(task));
    for (qsizetype i = 0; i < out.size(); ++i) {
        for (OfflineTask* t : tasks) {
            if (t->parent == out[i] && !out.contains(t))
                out.append(t);
        }
    }
    return out;
}

void TaskPool::destroyIfUnheld(OfflineTask* task)
{
    if (task->removed && task->holdCount == 0 && !task->dying) {
        task->dying = true;
        delete task;
    }
}

void TaskPool::reapFinished()
{
    for (qsizetype i = 0; i < workers.size();) {
        OfflineThread* worker = workers[i];
        if (worker->finished) {
            // It released the lock for good; deleting joins it.
            workers.removeAt(i);
            delete worker;
        } else {
            ++i;
        }
    }
}

namespace {
// At exit the workers that have ended are joined, so that no ended thread is
// left unreaped behind the program (a process that never shut the pool down,
// as a test does); one still running is left alone.
struct ReapAtExit {
    ~ReapAtExit()
    {
        TaskPool& pool = TaskPool::instance();
        std::lock_guard<std::recursive_mutex> lock(pool.mutex);
        pool.reapFinished();
    }
} reapAtExit;
} // namespace
