// The shared state of the background task pool: its one lock, the live tasks
// in order of construction, the workers not yet reaped and the wait condition.
#pragma once

#include <QList>

#include <condition_variable>
#include <mutex>

class OfflineTask;
class OfflineThread;

class TaskPool {
public:
    static TaskPool& instance();

    // Recursive, because the pool deletes tasks with the lock held and a
    // task's destructor (a group's clear()) takes it again.
    std::recursive_mutex mutex;
    // Woken whenever a task finishes or is cancelled.
    std::condition_variable_any wakeUp;
    QList<OfflineTask*> tasks;
    QList<OfflineThread*> workers;
    bool shuttingDown = false;

    void wakeAll() { wakeUp.notify_all(); }

    // The task, its children, their children and so on, breadth first, from
    // the task list. Lock held.
    QList<OfflineTask*> descendants(const OfflineTask* task) const;
    // Deletes a released task that no one holds. Lock held.
    void destroyIfUnheld(OfflineTask* task);
    // Joins and drops the workers that have ended. Lock held.
    void reapFinished();
};
