// The render cache: keeps the results of expensive pattern operations within a
// byte budget and evicts by a greedy-dual weight, so results that were costly
// to compute or were used recently survive longer.
#pragma once

#include "core/CacheItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class Cache {
public:
    // The held items by ascending weight; the first is evicted first.
    class List {
    public:
        bool isEmpty() const { return items.isEmpty(); }
        CacheItem* first() const { return items.first(); }
        // Before the first item whose weight is not lower: the newest first
        // among equal weights.
        void insert(CacheItem* item);
        // Just after the last item whose weight does not exceed the item's;
        // false when the item was not in the list.
        bool moveUp(CacheItem* item);
        bool remove(CacheItem* item);
        void rebuild(const QList<CacheItem*>& held);

        QList<CacheItem*> items;
    };

    explicit Cache(unsigned maxSize);
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;
    ~Cache();

    // Takes over the item and one reference to it; an item of half the budget
    // or more is refused (and deleted when nobody else holds it).
    void insert(CacheItem* item);
    // The item with that key carrying a new reference for the caller, or null.
    CacheItem* find(const QString& key);
    // Removes the item only while the cache holds this very item under its key.
    bool remove(CacheItem* item);
    void setMaxSize(unsigned maxSize);
    void clear();
    static long long getTimer();

    // Kept in 64 bits so that a budget of 2 GiB or more cannot make it wrap.
    long long size = 0;
    unsigned maxSize;
    long long base = 0; // the weight of the last evicted item

private:
    void houseClean();
    void removeKey(const QString& key);
    void resync();

    QHash<QString, CacheItem*> m_hash;
    List m_list;
};

// The budget from "HB_RENDER_CACHE" (megabytes) or else from physical memory.
unsigned renderCacheCells();
// The rule of renderCacheCells() for a given variable text and memory size.
unsigned renderCacheBudget(const QByteArray& variable, unsigned long long physicalMemory);

// The process-wide render cache; null until initCaches() runs, and callers
// compute without it while it is null.
extern Cache* renderCache;
void initCaches();
