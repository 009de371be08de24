// The worker thread of the background task pool.
#include "core/OfflineThread.h"

#include "core/OfflineTask.h"
#include "core/TaskPool.h"

#include <QtDebug>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <new>

OfflineThread::~OfflineThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

void OfflineThread::start()
{
    m_thread = std::thread([this] {
        // Renders must not take the processor from the window: a higher nice
        // value for this thread alone. Failing that, it runs at normal priority.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
        run();
    });
}

bool OfflineThread::wait(int ms)
{
    TaskPool& pool = TaskPool::instance();
    {
        std::unique_lock<std::recursive_mutex> lock(pool.mutex);
        const auto stopped = [this] { return finished; };
        if (ms < 0)
            pool.wakeUp.wait(lock, stopped);
        else if (!pool.wakeUp.wait_for(lock, std::chrono::milliseconds(ms), stopped))
            return false;
    }
    // Past `finished` the worker only returns.
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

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
            if (task) {
                const bool parentOk = !task->parent || task->parent->state == OfflineTask::OK;
                task->state = parentOk ? OfflineTask::Running : OfflineTask::Cancelling;
                ++task->holdCount;
            } else {
                finished = true;
            }
        }
        if (!task) {
            pool.wakeAll(); // a shutdown may be waiting for this worker to end
            return;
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
