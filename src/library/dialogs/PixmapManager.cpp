/*
 * Lends pixmaps from a fixed array to list rows and takes them back, either when a row releases
 * one or when the cleanup thread wants more free. An entry is free, lent but not yet stamped, or
 * lent and linked into a use list that runs from longest unused to latest used. stamp() moves an
 * entry to the end of that list and reclaim() works from its front. One mutex guards owners, links
 * and the free list; most static functions just forward to the process-wide pool.
 */
#include "library/dialogs/PixmapManager.h"

#include "core/LogStream.h"
#include "library/dialogs/ListItem.h"

#include <QDateTime>

std::atomic<PixmapManager*> PixmapManager::_pInstance{nullptr};

namespace {
std::mutex s_instanceMutex;
}

qint64 PixmapManager::systemClock()
{
    return QDateTime::currentSecsSinceEpoch();
}

PixmapManager::PixmapManager(Clock clock, bool startCleanup)
    : cleanupThread(this), lruHead(&m_head), lruTail(&m_tail), m_clock(std::move(clock))
{
    // The two sentinels stay linked for the pool's whole life, so _unlink() and _appendToUseList()
    // need no case for an empty list.
    m_head.next = &m_tail;
    m_tail.prev = &m_head;
    freeEntries.reserve(poolSize);
    for (int i = 0; i < poolSize; ++i) {
        entries[i].pixmap = &pool[i];
        freeEntries.append(&entries[i]);
    }
    // Started last, because run() uses the lists and the clock set up above.
    if (startCleanup)
        cleanupThread.start();
}

PixmapManager::~PixmapManager()
{
    // Waits without limit: the thread works on this object's members, so they must not go while it
    // runs.
    stopCleanup(-1);
}

PixmapManager* PixmapManager::getInstance()
{
    PixmapManager* pool = _pInstance.load(std::memory_order_acquire);
    if (pool)
        return pool;
    std::lock_guard lock(s_instanceMutex);
    // Looked up again under the lock, since another thread may have made the pool between the
    // first load and here.
    pool = _pInstance.load(std::memory_order_acquire);
    if (!pool) {
        // Lives until the process ends.
        pool = new PixmapManager();
        _pInstance.store(pool, std::memory_order_release);
    }
    return pool;
}

PixmapManager* PixmapManager::exchangeInstance(PixmapManager* pool)
{
    std::lock_guard lock(s_instanceMutex);
    return _pInstance.exchange(pool, std::memory_order_acq_rel);
}

QPixmap* PixmapManager::getPixmapFromPool(const ListItem* owner)
{
    return getInstance()->lend(owner);
}

void PixmapManager::updateTimeStamp(QPixmap* pixmap)
{
    getInstance()->stamp(pixmap);
}

void PixmapManager::freePixmap(QPixmap* pixmap)
{
    getInstance()->release(pixmap);
}

int PixmapManager::pixmapIndex(const QPixmap* pixmap)
{
    return getInstance()->indexOf(pixmap);
}

bool PixmapManager::cleanupRunning()
{
    PixmapManager* pool = _pInstance.load(std::memory_order_acquire);
    return pool && pool->cleanupThread.isRunning();
}

void PixmapManager::shutdown(int milliseconds)
{
    // Reads the pointer directly, as getInstance() would create a pool just to stop it.
    PixmapManager* pool = _pInstance.load(std::memory_order_acquire);
    if (!pool)
        return;
    const bool joined = pool->stopCleanup(milliseconds);
    logPrintf("shutdown: pixmap cleanup thread %s\n", joined ? "joined" : "WOULD NOT STOP");
}

bool PixmapManager::stopCleanup(int milliseconds)
{
    cleanupThread.stopRequested.store(true);
    const bool joined = milliseconds < 0 ? cleanupThread.wait() : cleanupThread.wait(QDeadlineTimer(milliseconds));
    if (joined)
        (void)cleanupThread.finished.load(std::memory_order_acquire);
    return joined;
}

int PixmapManager::indexOf(const QPixmap* pixmap) const
{
    // Compared as addresses so that any pointer may be asked about.
    const auto at = reinterpret_cast<quintptr>(pixmap);
    // An address inside the array but between two element starts leaves a remainder and gives -1,
    // as does null.
    const auto first = reinterpret_cast<quintptr>(&pool[0]);
    if (at < first || at >= first + sizeof(pool) || (at - first) % sizeof(QPixmap) != 0)
        return -1;
    return int((at - first) / sizeof(QPixmap));
}

int PixmapManager::freeCount() const
{
    std::lock_guard lock(mutex);
    return int(freeEntries.size());
}

QPixmap* PixmapManager::lend(const ListItem* owner)
{
    std::lock_guard lock(mutex);
    if (freeEntries.isEmpty())
        return nullptr;
    PoolEntry* e = freeEntries.takeFirst();
    e->owner = owner;
    // The entry is not in the use list until its first stamp(), so reclaim() cannot take a pixmap
    // that was lent but never stamped.
    e->lastUsed = 0;
    return e->pixmap;
}

void PixmapManager::stamp(QPixmap* pixmap)
{
    const int i = indexOf(pixmap);
    if (i < 0)
        return;
    const qint64 now = m_clock();
    std::lock_guard lock(mutex);
    PoolEntry* e = &entries[i];
    if (!e->owner)
        return;
    e->lastUsed = now;
    // Unlinking first makes this work for a first use and for a repeated one; appending at the
    // tail keeps the list in order of use.
    _unlink(e);
    _appendToUseList(e);
}

void PixmapManager::release(QPixmap* pixmap)
{
    const int i = indexOf(pixmap);
    if (i < 0)
        return;
    std::lock_guard lock(mutex);
    PoolEntry* e = &entries[i];
    if (!e->owner)
        return;
    _unlink(e);
    e->owner = nullptr;
    freeEntries.append(e);
}

void PixmapManager::_unlink(PoolEntry* e)
{
    // A null prev marks an entry outside the use list, such as one released before it was ever
    // stamped.
    if (!e->prev)
        return;
    e->prev->next = e->next;
    e->next->prev = e->prev;
    e->prev = e->next = nullptr;
}

void PixmapManager::_appendToUseList(PoolEntry* e)
{
    e->prev = m_tail.prev;
    e->next = &m_tail;
    m_tail.prev->next = e;
    m_tail.prev = e;
}

int PixmapManager::reclaim(qint64 now)
{
    int taken = 0;
    std::lock_guard lock(mutex);
    PoolEntry* e = m_head.next;
    // With 480 entries free, a pass takes back 20 at most.
    while (e != &m_tail && freeEntries.size() < freeTarget && !cleanupThread.stopRequested.load()) {
        // Everything from here on was used in the current second.
        if (e->lastUsed == now)
            break;
        PoolEntry* next = e->next;
        // Rows take their own mutex, then the pool's: waiting here for a
        // row's would deadlock, so a busy row is passed over this time. A
        // row's destructor gives its entries back under the pool's mutex
        // before its memory goes, so the owner named here is alive.
        const ListItem* owner = e->owner;
        if (owner->pixmapMutex.try_lock()) {
            owner->_clearCachedPixmap(e->pixmap);
            owner->pixmapMutex.unlock();
            // Done by hand because release() would lock the pool's mutex again, and it is not
            // recursive.
            _unlink(e);
            e->owner = nullptr;
            freeEntries.append(e);
            ++taken;
        }
        e = next;
    }
    return taken;
}

void PixmapManager::PixmapCleanupThread::run()
{
    while (!stopRequested.load()) {
        bool stop = false;
        // Ten naps of 100 ms make up the one-second interval, so a stop request is noticed within
        // about a tenth of a second.
        for (int i = 0; i < 10 && !stop; ++i) {
            msleep(100);
            stop = stopRequested.load();
        }
        if (!stop)
            m_pool->reclaim(m_pool->m_clock());
    }
    finished.store(true, std::memory_order_release);
}
