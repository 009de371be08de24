// The render cache of derived patterns.
#include "core/Cache.h"

#include "core/HrTimer.h"
#include "core/MemoryStatus.h"

#include <QtGlobal>

#include <algorithm>
#include <mutex>

Cache* renderCache = nullptr;

namespace {

// Guards the hash, the list, size, base, maxSize and the weights. Taken
// before the item lock when both are needed.
std::mutex& cacheLock()
{
    static std::mutex m;
    return m;
}

bool lighter(const CacheItem* a, const CacheItem* b)
{
    return a->weight < b->weight;
}

} // namespace

void Cache::List::insert(CacheItem* item)
{
    const auto at = std::lower_bound(items.begin(), items.end(), item, lighter);
    items.insert(at - items.begin(), item);
}

// The caller has already changed the weight, so the list is briefly out of order and the item is
// sought by pointer, not by binary search. It goes behind its equals, while insert() goes in front
// of them, so among equal weights a found item outlives a new one.
bool Cache::List::moveUp(CacheItem* item)
{
    if (!remove(item))
        return false;
    const auto at = std::upper_bound(items.begin(), items.end(), item, lighter);
    items.insert(at - items.begin(), item);
    return true;
}

bool Cache::List::remove(CacheItem* item)
{
    return items.removeOne(item);
}

void Cache::List::rebuild(const QList<CacheItem*>& held)
{
    items = held;
    std::stable_sort(items.begin(), items.end(), lighter);
}

Cache::Cache(unsigned maxSize_) : maxSize(maxSize_) {}

Cache::~Cache()
{
    clear();
}

long long Cache::getTimer()
{
    return hrTimer();
}

void Cache::insert(CacheItem* item)
{
    // Taking the reference first lets the refusal below delete an item that nobody else holds: its
    // count goes from 0 to 1 and back.
    item->lock();
    std::unique_lock<std::mutex> lock(cacheLock());
    const long long bytes = item->size();
    // Compared in 64 bits: a negative size must not pass as a small one.
    if (bytes < 0 || 2 * bytes >= static_cast<long long>(maxSize)) {
        lock.unlock();
        item->unlock();
        return;
    }
    if (m_hash.contains(item->key))
        removeKey(item->key);
    // The weight starts from that of the last eviction: with base 100 and cost 50 it is 150, so an
    // untouched item of weight 120 goes first.
    item->weight = base + item->cost;
    m_hash.insert(item->key, item);
    m_list.insert(item);
    size += bytes;
    // The new item may itself be the lightest and be evicted at once, so a caller that goes on
    // using it needs a reference of its own.
    if (size > static_cast<long long>(maxSize))
        houseClean();
}

CacheItem* Cache::find(const QString& key)
{
    std::lock_guard<std::mutex> lock(cacheLock());
    CacheItem* item = m_hash.value(key);
    if (!item)
        return nullptr;
    // Taken under the cache lock, so that no eviction can delete the item between the lookup and
    // the new reference.
    item->lock();
    item->weight = base + item->cost;
    if (!m_list.moveUp(item))
        resync();
    return item;
}

bool Cache::remove(CacheItem* item)
{
    std::lock_guard<std::mutex> lock(cacheLock());
    if (!item || m_hash.value(item->key) != item)
        return false;
    removeKey(item->key);
    return true;
}

void Cache::setMaxSize(unsigned maxSize_)
{
    std::lock_guard<std::mutex> lock(cacheLock());
    maxSize = maxSize_;
    if (size > static_cast<long long>(maxSize))
        houseClean();
}

void Cache::clear()
{
    std::lock_guard<std::mutex> lock(cacheLock());
    const QList<CacheItem*> held = m_hash.values();
    m_hash.clear();
    m_list.items.clear();
    size = 0;
    base = 0;
    for (CacheItem* item : held)
        item->unlock();
}

void Cache::houseClean()
{
    while (size > static_cast<long long>(maxSize)) {
        if (m_list.isEmpty()) {
            // An empty list with bytes still counted means the bookkeeping has drifted. The
            // recount from the hash ends the loop when nothing is held.
            resync();
            continue;
        }
        CacheItem* first = m_list.first();
        base = first->weight;
        const QString key = first->key;
        const bool consistent = m_hash.value(key) == first;
        // This works from the hash, so a stale first item would stay in the list and be met again
        // without the resync.
        removeKey(key);
        if (!consistent)
            resync(); // the list held an item the hash no longer maps
    }
}

void Cache::removeKey(const QString& key)
{
    CacheItem* item = m_hash.take(key);
    if (!item)
        return;
    m_list.remove(item);
    size = std::max(0LL, size - item->size());
    // This may run the item's destructor with the cache lock held; the mutex is not recursive, so
    // a destructor must not call the cache.
    item->unlock();
}

void Cache::resync()
{
    size = 0;
    const QList<CacheItem*> held = m_hash.values();
    for (const CacheItem* item : held)
        size += item->size();
    m_list.rebuild(held);
}

unsigned renderCacheBudget(const QByteArray& variable, unsigned long long physicalMemory)
{
    const QByteArray text = variable.trimmed();
    const bool digits =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        // Leading zeros are skipped so that the length test counts significant digits only and
        // toUInt() cannot overflow. A text of zeros alone falls through to the memory rule.
        qsizetype i = 0;
        while (i < text.size() && text[i] == '0')
            ++i;
        const QByteArray significant = text.mid(i);
        if (!significant.isEmpty()) {
            // 4096 MiB and more do not fit the 32-bit budget: take the largest
            // budget it can hold rather than a wrapped, far smaller one.
            if (significant.size() > 4 || significant.toUInt() >= 4096)
                return 0xFFFFFFFFu;
            return significant.toUInt() << 20;
        }
    }
    if (physicalMemory == 0)
        return 0x1000000;
    // A sixteenth of memory, held between 16 and 128 MiB: 1 GiB gives 64 MiB, and 2 GiB or more
    // gives 128 MiB.
    return static_cast<unsigned>(std::clamp<unsigned long long>(physicalMemory / 16, 0x1000000, 0x8000000));
}

unsigned renderCacheCells()
{
    unsigned long long total = 0;
    memStatus(&total, nullptr);
    return renderCacheBudget(qgetenv("HB_RENDER_CACHE"), total);
}

void initCaches()
{
    if (!renderCache)
        renderCache = new Cache(renderCacheCells());
}
