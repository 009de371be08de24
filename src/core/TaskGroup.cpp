// A background task that only gathers children.
#include "core/TaskGroup.h"

#include "core/TaskPool.h"

using PoolLock = std::lock_guard<std::recursive_mutex>;

TaskGroup::TaskGroup(OfflineTask* parent_) : OfflineTask(parent_) {}

TaskGroup::~TaskGroup()
{
    {
        PoolLock lock(TaskPool::instance().mutex);
        dying = true;
    }
    clear();
}

bool TaskGroup::run()
{
    return true;
}

void TaskGroup::clear()
{
    cancel();
    TaskPool& pool = TaskPool::instance();
    PoolLock lock(pool.mutex);
    const QList<OfflineTask*> list = pool.descendants(this);
    for (OfflineTask* t : list) {
        if (t == this)
            continue;
        t->removed = true;
        pool.destroyIfUnheld(t);
    }
    state = New;
}

void TaskGroup::progress(unsigned* done, unsigned* total, QString* text) const
{
    TaskPool& pool = TaskPool::instance();
    PoolLock lock(pool.mutex);
    unsigned sumDone = 0, sumTotal = 0;
    QString runningText;
    const QList<OfflineTask*> list = pool.descendants(this);
    for (const OfflineTask* child : list) {
        // A task joins the pool in its base's constructor, and the thread
        // that makes it goes on constructing it outside the pool's lock: it
        // is read once submitted, which takes the lock after construction.
        if (child == this || child->state.load() == New)
            continue;
        unsigned d = 0, t = 0;
        QString childText;
        child->progress(&d, &t, &childText);
        if (t == 0)
            t = 1;
        if (child->isFinished() || d > t)
            d = t;
        if (child->state == Running)
            runningText = childText;
        sumDone += d;
        sumTotal += t;
    }
    if (done)
        *done = sumDone;
    if (total)
        *total = sumTotal;
    if (text)
        *text = runningText;
}
