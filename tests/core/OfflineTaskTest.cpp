/*
 * Runs small tasks through the offline pool and checks their order, their states and who deletes
 * them. A Probe notes its name in a RunLog, may be held by a Gate, then ends as its Behaviour
 * says, so a test can stop a task at a known point, act on it and let it go. Tests often wait for
 * Running before they act, because the worker picks a task up at a time of its own. Those that
 * look into TaskPool lock its mutex first.
 */
#include "support/LogCapture.h"
#include "support/LogStreamCapture.h"
#include "support/Watchdog.h"

#include "core/OfflineTask.h"
#include "core/TaskGroup.h"
#include "core/OfflineThread.h"
#include "core/TaskPool.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Names of the tasks in the order the worker ran them.
class RunLog {
public:
    void add(const QString& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_names << name;
    }
    QStringList names() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_names;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_names;
};

// Holds a task in run() until the test opens it.
class Gate {
public:
    void open()
    {
        // The flag is set under the lock: otherwise a waiter that has just found it false could
        // miss the notification and sleep on.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before sleeping, so a gate opened earlier lets the task straight
        // through. Nothing closes it again.
        m_cv.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

enum class Behaviour { Succeed, Fail, Throw, OutOfMemory, UntilCancelled };

// A task whose course the test sets in advance. Set its gate before submit(), as run() reads the
// pointer on the worker thread without a lock. The log, gate and flag it points to must outlive
// its use of them.
class Probe : public OfflineTask {
public:
    Probe(const QString& n, RunLog* log, OfflineTask* parent = nullptr, Behaviour b = Behaviour::Succeed)
        : OfflineTask(parent), m_log(log), m_behaviour(b)
    {
        name = n;
    }
    ~Probe() override
    {
        if (deleted)
            *deleted = true;
    }

    bool run() override
    {
        // The name is logged before the gate, so a task still held there already shows in the
        // RunLog.
        if (m_log)
            m_log->add(name);
        if (gate)
            gate->pass();
        switch (m_behaviour) {
        case Behaviour::Succeed: return true;
        case Behaviour::Fail: return false;
        case Behaviour::Throw: throw std::runtime_error("bad input");
        case Behaviour::OutOfMemory: throw std::bad_alloc();
        case Behaviour::UntilCancelled:
            // Polls state as a cooperative task would and leaves the loop when cancel() moves it
            // off Running. It returns true even so; the tests expect such a task to end as
            // Cancelled, not OK.
            while (state == Running)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return true;
        }
        return true;
    }

    void progress(unsigned* done, unsigned* total, QString* text) const override
    {
        if (!reportsProgress) {
            OfflineTask::progress(done, total, text);
            return;
        }
        *done = doneSteps;
        *total = totalSteps;
        *text = stepText;
    }

    Gate* gate = nullptr;
    std::atomic<bool>* deleted = nullptr;
    bool reportsProgress = false;
    std::atomic<unsigned> doneSteps{0};
    unsigned totalSteps = 1;
    QString stepText;

private:
    RunLog* m_log;
    Behaviour m_behaviour;
};

// Polls about every millisecond and gives up once more than ms milliseconds have passed. The
// condition is tested before the clock, so one that already holds costs no sleep.
bool eventually(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Like the program at exit, the test process shuts the pool down, so that the
// last worker is joined rather than left to the end of the process.
class PoolShutdown : public testing::Environment {
public:
    void TearDown() override { OfflineTask::shutdownPool(-1); }
};

// Registered during static initialisation, before the tests start. GoogleTest owns the object and
// calls its TearDown after the last test.
const testing::Environment* const poolShutdown = testing::AddGlobalTestEnvironment(new PoolShutdown);

} // namespace

TEST(OfflineTask, RunsInOrderOfCreationNotSubmission)
{
    RunLog log;
    Gate gate;
    Probe busy("busy", &log);
    busy.gate = &gate;
    busy.submit();
    // With busy held at its gate, the three tasks below pile up in the queue and are chosen from
    // together. Otherwise C, submitted first, could run before A and B were there.
    ASSERT_TRUE(eventually([&] { return busy.state == OfflineTask::Running; }));

    Probe a("A", &log), b("B", &log), c("C", &log);
    c.submit();
    a.submit();
    b.submit();
    EXPECT_EQ(a.state, OfflineTask::Queued);
    gate.open();
    for (Probe* t : {&a, &b, &c})
        t->wait();
    EXPECT_EQ(log.names(), (QStringList{"busy", "A", "B", "C"}));
    EXPECT_EQ(c.state, OfflineTask::OK);
    busy.wait();
}

TEST(OfflineTask, ChildWaitsForItsParent)
{
    RunLog log;
    Probe parent("parent", &log);
    Probe child("child", &log, &parent);
    // Queued ahead of its parent, the child cannot run yet, as the parent is still New. Submitting
    // the parent later must bring the child along without a second submit.
    child.submit();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(child.state, OfflineTask::Queued); // the worker skipped it and ended
    parent.submit();
    child.wait();
    EXPECT_EQ(log.names(), (QStringList{"parent", "child"}));
    EXPECT_EQ(child.state, OfflineTask::OK);
}

TEST(OfflineTask, DescendantsOfAnUnsuccessfulParentEndCancelled)
{
    for (Behaviour b : {Behaviour::Fail, Behaviour::Throw, Behaviour::OutOfMemory}) {
        RunLog log;
        Probe parent("parent", &log, nullptr, b);
        Probe child("child", &log, &parent);
        Probe grandchild("grandchild", &log, &child);
        parent.submit();
        child.submit();
        grandchild.submit();
        parent.waitAll();
        EXPECT_EQ(parent.state, OfflineTask::Failed);
        EXPECT_EQ(child.state, OfflineTask::Cancelled);
        EXPECT_EQ(grandchild.state, OfflineTask::Cancelled);
        EXPECT_EQ(log.names(), QStringList{"parent"});

        Probe late("late", &log, &parent);
        late.submit(); // under a failed parent it is not even queued
        EXPECT_EQ(late.state, OfflineTask::Cancelled);
    }
}

TEST(OfflineTask, CancelReachesEveryDescendant)
{
    RunLog log;
    Gate gate;
    Probe busy("busy", &log, nullptr, Behaviour::UntilCancelled);
    // The gate keeps busy from noticing the cancel. Without it the state could move from
    // Cancelling to Cancelled before the test reads it.
    busy.gate = &gate;
    Probe child("child", &log, &busy);
    Probe grandchild("grandchild", &log, &child);
    Probe unsubmitted("unsubmitted", &log, &busy);
    busy.submit();
    child.submit();
    grandchild.submit();
    ASSERT_TRUE(eventually([&] { return busy.state == OfflineTask::Running; }));

    busy.cancel();
    EXPECT_EQ(busy.state, OfflineTask::Cancelling);
    EXPECT_EQ(child.state, OfflineTask::Cancelled);
    EXPECT_EQ(grandchild.state, OfflineTask::Cancelled);
    EXPECT_EQ(unsubmitted.state, OfflineTask::Cancelled);
    gate.open();
    busy.wait();
    EXPECT_EQ(busy.state, OfflineTask::Cancelled);
    EXPECT_EQ(log.names(), QStringList{"busy"});
}

TEST(OfflineTask, CancellingAFinishedResultMarksItStale)
{
    Probe task("task", nullptr);
    task.submit();
    task.wait();
    ASSERT_EQ(task.state, OfflineTask::OK);
    // The run is over, so there is no Cancelling stage: the state goes from OK straight to
    // Cancelled.
    task.cancel();
    EXPECT_EQ(task.state, OfflineTask::Cancelled);
    task.submit(); // a finished task can run again
    task.wait();
    EXPECT_EQ(task.state, OfflineTask::OK);
}

TEST(OfflineTask, RemovedTaskDeletesItselfWhenUnheld)
{
    std::atomic<bool> deleted{false};
    auto* idle = new Probe("idle", nullptr);
    idle->deleted = &deleted;
    // Nothing holds the idle probe, so it is gone before remove() returns and the flag needs no
    // polling. The pointer must not be used after this.
    idle->remove();
    EXPECT_TRUE(deleted);

    deleted = false;
    Gate gate;
    auto* running = new Probe("running", nullptr);
    running->deleted = &deleted;
    running->gate = &gate;
    running->submit();
    ASSERT_TRUE(eventually([&] { return running->state == OfflineTask::Running; }));
    running->remove();
    EXPECT_FALSE(deleted); // the worker holds it
    gate.open();
    EXPECT_TRUE(eventually([&] { return deleted.load(); }));
}

TEST(OfflineTask, WaitAllDeletesReleasedDescendants)
{
    std::atomic<bool> deleted{false};
    Probe parent("parent", nullptr);
    auto* child = new Probe("child", nullptr, &parent);
    child->deleted = &deleted;
    Gate gate;
    child->gate = &gate;
    parent.submit();
    child->submit();
    ASSERT_TRUE(eventually([&] { return child->state == OfflineTask::Running; }));
    child->remove();
    // Opens the gate a little later, to let waitAll start while the child is still held. The child
    // may vanish once the gate opens, so the test then looks only at the flag.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.open();
    });
    parent.waitAll();
    opener.join();
    EXPECT_TRUE(eventually([&] { return deleted.load(); }));
}

TEST(TaskGroup, ProgressSumsChildren)
{
    TaskGroup group;
    Probe finished("finished", nullptr, &group);
    finished.reportsProgress = true;
    finished.totalSteps = 3;
    Probe running("running", nullptr, &group);
    running.reportsProgress = true;
    running.totalSteps = 4;
    running.doneSteps = 1;
    running.stepText = "band 2";
    Gate gate;
    running.gate = &gate;
    // Made but not yet submitted: its maker may still be constructing it.
    Probe made("made", nullptr, &group);
    // Its five steps would make the total 12 if the group counted it.
    made.reportsProgress = true;
    made.totalSteps = 5;

    group.submit();
    finished.submit();
    running.submit();
    finished.wait();
    ASSERT_TRUE(eventually([&] { return running.state == OfflineTask::Running; }));

    unsigned done = 0, total = 0;
    QString text;
    // The finished child counts as 3 of 3 although its doneSteps stayed 0; the running one adds 1
    // of 4. That gives 4 of 7.
    group.progress(&done, &total, &text);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(total, 7u);
    EXPECT_EQ(text, "band 2");

    gate.open();
    running.wait();
    // Now the second child counts in full as well, 3 + 4 = 7, though its doneSteps is still 1, and
    // its step text is dropped.
    group.progress(&done, &total, &text);
    EXPECT_EQ(done, 7u);
    EXPECT_EQ(text, "");
}

TEST(TaskGroup, ClearReleasesChildrenAndResetsTheGroup)
{
    std::atomic<bool> idleDeleted{false}, runningDeleted{false};
    Gate gate;
    TaskGroup group;
    // The group has to finish first, because its children wait for it before they run.
    group.submit();
    group.wait();
    auto* running = new Probe("running", nullptr, &group);
    running->deleted = &runningDeleted;
    running->gate = &gate;
    auto* idle = new Probe("idle", nullptr, &group);
    idle->deleted = &idleDeleted;
    running->submit();
    ASSERT_TRUE(eventually([&] { return running->state == OfflineTask::Running; }));

    // The group goes back to New, the idle child is deleted, and the running child is cancelled
    // but lives on, as the worker holds it. It can therefore be read until the gate opens.
    group.clear();
    EXPECT_EQ(group.state, OfflineTask::New);
    EXPECT_TRUE(idleDeleted);
    EXPECT_FALSE(runningDeleted);
    EXPECT_EQ(running->state, OfflineTask::Cancelling);
    gate.open();
    EXPECT_TRUE(eventually([&] { return runningDeleted.load(); }));

    RunLog log;
    Probe again("again", &log, &group);
    group.submit();
    again.submit();
    again.wait();
    EXPECT_EQ(log.names(), QStringList{"again"});
}

// A cleared group is New again and stays so until the next render fills it;
// a finished task someone still holds is left under it, and a task may be
// queued behind it. Neither the group nor what waits behind it will run, so
// waiting for the group returns at once.
TEST(TaskGroup, WaitAllSkipsWhatWillNeverRun)
{
    TaskGroup group;
    auto* held = new Probe("held", nullptr, &group);
    TaskPool& pool = TaskPool::instance();
    {
        std::lock_guard<std::recursive_mutex> lock(pool.mutex);
        ++held->holdCount; // as a renderer keeps the body it polls
    }
    group.submit();
    held->submit();
    held->wait();
    group.clear();
    ASSERT_EQ(group.state, OfflineTask::New);
    RunLog log;
    Probe behind("behind", &log, &group);
    behind.submit();

    EXPECT_TRUE(returnsInTime([&] { group.waitAll(); }, [&] { group.cancel(); }))
        << "waited for a group that was never submitted again";
    EXPECT_EQ(behind.state, OfflineTask::Queued);
    EXPECT_TRUE(log.names().isEmpty());

    // Once the group is submitted, what is queued behind it is waited for.
    group.submit();
    EXPECT_TRUE(returnsInTime([&] { group.waitAll(); }, [&] { group.cancel(); }));
    EXPECT_EQ(behind.state, OfflineTask::OK);
    {
        std::lock_guard<std::recursive_mutex> lock(pool.mutex);
        --held->holdCount;
        // Lowering the count by itself deletes nothing; this call does, under the same lock, so
        // that no other holder of the mutex can act between the two. The pointer is not to be used
        // afterwards.
        pool.destroyIfUnheld(held);
    }
}

// A running task may queue more work under the task waited for (a render
// queues its closing task); the wait covers that work too.
TEST(OfflineTask, WaitAllCoversTasksQueuedWhileItWaits)
{
    RunLog log;
    Gate first, second;
    Probe parent("parent", &log);
    parent.gate = &first;
    parent.submit();
    ASSERT_TRUE(eventually([&] { return parent.state == OfflineTask::Running; }));
    std::atomic<Probe*> late{nullptr};
    std::thread helper([&] {
        // Made once the wait has begun.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        auto* task = new Probe("late", &log, &parent);
        task->gate = &second;
        task->submit();
        late = task;
        // The parent is let go only after the late task is queued and stored, so the wait cannot
        // end before there is more to cover. That task is then held another 100 ms: a wait for the
        // parent alone would return with it not yet OK.
        first.open();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        second.open();
    });
    parent.waitAll();
    ASSERT_NE(late.load(), nullptr);
    EXPECT_EQ(late.load()->state, OfflineTask::OK);
    helper.join();
    late.load()->wait();
    delete late.load();
    EXPECT_EQ(log.names(), (QStringList{"parent", "late"}));
}

TEST(TaskGroup, DestroyingTheGroupReleasesItsChildren)
{
    std::atomic<bool> deleted{false};
    auto group = std::make_unique<TaskGroup>();
    auto* child = new Probe("child", nullptr, group.get());
    child->deleted = &deleted;
    child->submit();
    // The group was never submitted, so the child is still queued and no worker holds it: it can
    // be deleted before reset() returns.
    group.reset();
    EXPECT_TRUE(deleted);
}

TEST(OfflineTask, OwnerMayDeleteATaskAsSoonAsItFinished)
{
    // The worker still finishes its bookkeeping after the state turns OK; the
    // owner's delete must wait for it rather than pull the task away.
    for (int i = 0; i < 200; ++i) {
        // The gap is short, hence the many rounds, each deleting the task right after wait()
        // returns.
        auto* task = new Probe("quick", nullptr);
        auto* child = new Probe("child", nullptr, task);
        task->submit();
        task->wait();
        delete task;
        // A plain task, unlike a TaskGroup, does not take its children with it: the child is
        // detached and remains the test's to delete.
        EXPECT_EQ(child->parent, nullptr);
        delete child;
    }
}

TEST(OfflineTask, AWorkerThatEndedIsReapedAndTheNextSubmitStartsAnother)
{
    // Ended workers are joined by the next submit and at exit; the exit hook
    // relies on reapFinished leaving a running worker alone.
    RunLog log;
    Probe first("first", &log);
    first.submit();
    first.wait();
    TaskPool& pool = TaskPool::instance();
    // A task can be done before its worker has ended, so this polls the workers' flags. An empty
    // list passes too.
    ASSERT_TRUE(eventually([&pool] {
        std::lock_guard<std::recursive_mutex> lock(pool.mutex);
        for (OfflineThread* worker : pool.workers) {
            if (!worker->finished)
                return false;
        }
        return true;
    }));
    {
        std::lock_guard<std::recursive_mutex> lock(pool.mutex);
        pool.reapFinished();
        EXPECT_TRUE(pool.workers.isEmpty());
    }

    Gate gate;
    Probe held("held", &log);
    held.gate = &gate;
    // The gate keeps this worker from ending, whether or not it has reached the task when the pool
    // is looked at.
    held.submit();
    {
        std::lock_guard<std::recursive_mutex> lock(pool.mutex);
        pool.reapFinished(); // the worker runs "held": it stays
        EXPECT_EQ(pool.workers.size(), 1);
    }
    gate.open();
    held.wait();
    EXPECT_EQ(log.names(), (QStringList{"first", "held"}));
}

// Shutdown leaves the pool closed for the rest of the process, so each case runs
// in a process of its own and reports through the log stream on stderr.
TEST(OfflineTaskDeathTest, ShutdownWithoutTasks)
{
    // This style starts the test program anew for the child process, since a plain fork from a
    // process with threads can leave locks held for good.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setLogStream(stderr);
            OfflineTask::shutdownPool(3000);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "shutdown: offline pool down \\(0 retired\\)\n");
}

TEST(OfflineTaskDeathTest, ShutdownGivesUpOnAStuckTask)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells which step failed: 2 the stuck task did not start, 3 shutdown took under
    // 290 or over 2000 ms for its 300 ms limit, 4 a state was not Cancelled, 5 the late submit was
    // not cancelled. The stuck thread still waits on a Gate on this stack, so the child leaves by
    // std::_Exit, without unwinding.
    EXPECT_EXIT(
        {
            setLogStream(stderr);
            Gate never;
            auto* stuck = new Probe("stuck", nullptr);
            stuck->gate = &never; // never looks at its state
            Probe queued("queued", nullptr);
            stuck->submit();
            queued.submit();
            if (!eventually([&] { return stuck->state == OfflineTask::Running; }))
                std::_Exit(2);
            QElapsedTimer timer;
            timer.start();
            OfflineTask::shutdownPool(300);
            const qint64 took = timer.elapsed();
            if (took < 290 || took > 2000)
                std::_Exit(3);
            if (queued.state != OfflineTask::Cancelled || stuck->state != OfflineTask::Cancelled)
                std::_Exit(4);
            Probe late("late", nullptr);
            late.submit(); // during shutdown nothing runs any more
            if (late.state != OfflineTask::Cancelled)
                std::_Exit(5);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        "shutdown: offline pool down \\(1 retired, SOME THREADS WOULD NOT STOP\\)\n");
}

TEST(OfflineTaskDeathTest, ShutdownStopsACooperativeTask)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The test does not call cancel() itself: shutdownPool has to, as busy's loop ends only when
    // its state leaves Running. The task then stops by itself, so none is retired.
    EXPECT_EXIT(
        {
            setLogStream(stderr);
            Probe busy("busy", nullptr, nullptr, Behaviour::UntilCancelled);
            busy.submit();
            if (!eventually([&] { return busy.state == OfflineTask::Running; }))
                std::_Exit(2);
            OfflineTask::shutdownPool(-1);
            std::_Exit(busy.state == OfflineTask::Cancelled ? 0 : 3);
        },
        testing::ExitedWithCode(0), "shutdown: offline pool down \\(0 retired\\)\n");
}
