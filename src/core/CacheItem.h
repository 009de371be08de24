// One entry of the render cache: a derived pattern kept with what it cost to
// compute, shared by reference count between the cache and its users.
#pragma once

#include <QString>

class CacheItem {
public:
    CacheItem(const QString& key, long long cost);
    CacheItem(const CacheItem&) = delete;
    CacheItem& operator=(const CacheItem&) = delete;
    virtual ~CacheItem();
    // The item's size in bytes; called with the cache lock held, so it must not
    // use the cache.
    virtual int size() const = 0;

    // Takes a reference.
    void lock();
    // Gives one back; the last one deletes the item.
    void unlock();

    QString key;
    long long cost;       // wall-clock microseconds it took to compute
    long long weight = 0; // eviction priority, set by the cache
    int refCount = 0;     // guarded by the item lock
};
