// A unit of background work (a band of a board render, applying a bit, a
// thumbnail) run off the GUI thread by the one low-priority worker, in the
// order the tasks were created and a child only after its parent finished.
#pragma once

#include <QString>

#include <atomic>

class OfflineTask {
public:
    enum State {
        New = 0, // created, not submitted
        Queued = 1,
        Running = 2,
        Cancelling = 3, // asked to stop while running, or its parent did not succeed
        Cancelled = 4,
        Failed = 5,
        OK = 6,
    };

    explicit OfflineTask(OfflineTask* parent = nullptr);
    OfflineTask(const OfflineTask&) = delete;
    OfflineTask& operator=(const OfflineTask&) = delete;

    // Called with the pool lock held; must not take it again. The default
    // reports 1 of 1 when finished, 0 of 1 before.
    virtual void progress(unsigned* done, unsigned* total, QString* text) const;
    // The work, on the worker thread; true means success. Long work reads
    // `state` as it goes and stops once it is no longer Running.
    virtual bool run() = 0;
    // Children of this task take this task's parent. An owner that deletes a
    // task directly must not do so while the task is queued or running.
    virtual ~OfflineTask();

    void submit();
    // Cancels the task and every descendant.
    void cancel();
    // Waits until the task finished (Cancelled, Failed or OK).
    void wait() const;
    // Waits for the task and all its descendants, deleting the released ones;
    // a task not submitted (or queued behind one) is not waited for.
    void waitAll() const;
    // Releases the task: it deletes itself once no one holds it.
    void remove();
    void removeLocked();
    // Cancels everything and waits at most `ms` for each worker (-1: no limit).
    static void shutdownPool(int ms);

    bool isFinished() const { return state.load() > Cancelling; }
    static const char* stateName(State state);

    int holdCount = 0;
    // Atomic because the waiting and running sides read it without the pool lock.
    std::atomic<State> state{New};
    OfflineTask* parent;
    bool removed = false;
    QString name = QStringLiteral("NoTaskName");
    // The number the next named task gets; process-wide, from 0.
    static std::atomic<int> _taskNum;

private:
    friend class TaskPool;
    friend class TaskGroup;
    bool dying = false; // being deleted; the pool must not delete it again
};

// Names a task after a label and the next task number ("RenderTask17"), so
// that no two tasks of one process share a name.
void nameTask(OfflineTask* task, const QString& label);
