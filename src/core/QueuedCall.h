#pragma once

#include <QMetaObject>
#include <QObject>
#include <QRunnable>
#include <QThreadPool>

#include <mutex>
#include <utility>

namespace QueuedCall {

// Held by the sender while Qt copies a call into its event and by the call
// before it reads what it carries.
std::mutex& handOverLock();

// Runs f on the receiver's thread from its event queue; dropped when the
// receiver is deleted first. Qt hands the event from thread to thread under a
// lock of its own that thread checkers cannot see; the hand-over lock orders
// the sender's copy of f before the receiver's first read of it in a way they
// can (the cost is one uncontended lock each side).
template <typename F>
void post(QObject* receiver, F f)
{
    std::lock_guard<std::mutex> lock(handOverLock());
    QMetaObject::invokeMethod(
        receiver,
        [call = std::move(f)]() mutable {
            { std::lock_guard<std::mutex> received(handOverLock()); }
            call();
        },
        Qt::QueuedConnection);
}

// What the pool runs for startInPool: made in our code while the caller
// holds the hand-over lock, and read only once the pool thread has taken it.
// (Qt's own wrapper of a std::function is made inside the pool's library,
// and the pool thread reads the function before any lock of ours.) The lock
// is taken again when f returns, for waitForDone.
template <typename F>
class PoolCall : public QRunnable {
public:
    explicit PoolCall(F f) : m_call(std::move(f)) {}
    void run() override
    {
        { std::lock_guard<std::mutex> received(handOverLock()); }
        m_call();
        { std::lock_guard<std::mutex> done(handOverLock()); }
    }

private:
    F m_call;
};

// Runs f on a thread of `pool`; false when the pool would not take it. The
// pool hands its tasks over under a lock of its own too: the hand-over lock
// orders the caller's copy of f before the task's first read.
template <typename F>
bool startInPool(QThreadPool& pool, F f)
{
    std::lock_guard<std::mutex> lock(handOverLock());
    try {
        pool.start(new PoolCall<F>(std::move(f)));
    } catch (...) {
        return false;
    }
    return true;
}

// The same on a thread of the process's pool.
template <typename F>
bool startInPool(F f)
{
    return startInPool(*QThreadPool::globalInstance(), std::move(f));
}

// Waits until `pool` has run all its tasks. What the ones startInPool gave it
// wrote is then ordered before the caller's next reads in a way thread
// checkers see too (the pool's own wait is not).
inline void waitForDone(QThreadPool& pool)
{
    pool.waitForDone();
    std::lock_guard<std::mutex> done(handOverLock());
}

} // namespace QueuedCall
