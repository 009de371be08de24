// The worker thread of the background task pool.
#include "core/OfflineThread.h"

#include "core/OfflineTask.h"
#include "core/TaskPool.h"

#include <QtDebug>

#include <exception>
#include <new>

void OfflineThread::run()
{
    TaskPool& pool = TaskPool::instance();
    for (;;) {
        OfflineTask* task = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(pool.mutex);
            for (OfflineTask* t : pool.tasks) {
                if (t->state == OfflineTask::Queued && (!t->parent || t->parent->isFinished())) {
                    task = t;
                    break;
                }
            }
            if (!task) {
                finished = true;
                return;
            }
            const bool parentOk = !task->parent || task->parent->state == OfflineTask::OK;
            task->state = parentOk ? OfflineTask::Running : OfflineTask::Cancelling;
            ++task->holdCount;
        }

        OfflineTask::State result = OfflineTask::Failed;
        if (task->state == OfflineTask::Running) {
            try {
                result = task->run() ? OfflineTask::OK : OfflineTask::Failed;
            } catch (const std::bad_alloc&) {
                qDebug("OfflineThread: a task ran out of memory -- it is abandoned, the program carries on");
            } catch (const std::exception& e) {
                qDebug("OfflineThread: a task threw (%s) -- it is abandoned", e.what());
            }
        }

        {
            // One critical section from the result to the release: an owner that
            // sees the task finished and deletes it blocks in the destructor on
            // this lock until the worker is done with the task.
            std::lock_guard<std::recursive_mutex> lock(pool.mutex);
            if (task->state == OfflineTask::Running)
                task->state = result;
            else if (task->state == OfflineTask::Cancelling)
                task->state = OfflineTask::Cancelled;
            if (task->state != OfflineTask::OK)
                task->cancel(); // its queued descendants end Cancelled
            --task->holdCount;
            pool.destroyIfUnheld(task);
        }
        pool.wakeAll();
    }
}
