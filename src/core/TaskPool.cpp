// The shared state of the background task pool.
#include "core/TaskPool.h"

#include "core/OfflineTask.h"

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
