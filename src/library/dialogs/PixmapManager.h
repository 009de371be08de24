// The process-wide pool of pixmaps behind the picture cells of list rows. A
// row borrows a pixmap when its picture is drawn; a cleanup thread takes the
// least recently used ones back once more than half the pool is lent out, and
// the row rebuilds its pixmap from its image the next time it is drawn.
#pragma once

#include <QList>
#include <mutex>
#include <QPixmap>
#include <QThread>

#include <atomic>
#include <functional>

class ListItem;

class PixmapManager {
public:
    static constexpr int poolSize = 1000;
    // The cleanup stops taking pixmaps back once this many are free.
    static constexpr int freeTarget = 500;

    struct PoolEntry {
        QPixmap* pixmap = nullptr;
        const ListItem* owner = nullptr;
        // Whole seconds since 1970 of the last use; 0 while just lent. 64 bits
        // so that the stamps do not run out in 2038.
        qint64 lastUsed = 0;
        PoolEntry* prev = nullptr;
        PoolEntry* next = nullptr;
    };

    class PixmapCleanupThread : public QThread {
    public:
        explicit PixmapCleanupThread(PixmapManager* pool) : m_pool(pool) {}
        std::atomic<bool> stopRequested{false};
        // Set as run() ends; read after the wait so that the end of the
        // thread's work is seen to happen before what follows the wait.
        std::atomic<bool> finished{false};

    protected:
        void run() override;

    private:
        PixmapManager* m_pool;
    };

    // Whole seconds since 1970; the pool asks it on both threads.
    using Clock = std::function<qint64()>;
    static qint64 systemClock();

    // A pool of its own; the process-wide one is made by getInstance().
    explicit PixmapManager(Clock clock = systemClock, bool startCleanup = true);
    ~PixmapManager();
    PixmapManager(const PixmapManager&) = delete;
    PixmapManager& operator=(const PixmapManager&) = delete;

    static PixmapManager* getInstance();
    // Puts `pool` in the process-wide place (null: none) and returns the one
    // that was there; the caller keeps ownership of both.
    static PixmapManager* exchangeInstance(PixmapManager* pool);

    static QPixmap* getPixmapFromPool(const ListItem* owner);
    static void updateTimeStamp(QPixmap* pixmap);
    static void freePixmap(QPixmap* pixmap);
    static int pixmapIndex(const QPixmap* pixmap);
    static bool cleanupRunning();
    // Stops the cleanup thread, waiting at most `milliseconds` (-1: no limit),
    // and logs the outcome. Nothing when no pool exists.
    static void shutdown(int milliseconds);

    // One pass of taking pixmaps back at the given time; the cleanup thread
    // runs it once a second. Returns how many it took back.
    int reclaim(qint64 now);

    QPixmap* lend(const ListItem* owner);
    void stamp(QPixmap* pixmap);
    void release(QPixmap* pixmap);
    int indexOf(const QPixmap* pixmap) const;
    int freeCount() const;
    bool stopCleanup(int milliseconds);

    QPixmap pool[poolSize];
    PoolEntry entries[poolSize];
    QList<PoolEntry*> freeEntries;
    PixmapCleanupThread cleanupThread;
    PoolEntry* lruHead;
    PoolEntry* lruTail;
    mutable std::mutex mutex;

private:
    void _unlink(PoolEntry* e);
    void _appendToUseList(PoolEntry* e);

    PoolEntry m_head;
    PoolEntry m_tail;
    Clock m_clock;

    static std::atomic<PixmapManager*> _pInstance;
};
