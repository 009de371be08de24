// One entry of the render cache.
#include "core/CacheItem.h"

#include <mutex>

namespace {

// One lock for the reference counts of all items.
std::mutex& itemLock()
{
    static std::mutex m;
    return m;
}

} // namespace

CacheItem::CacheItem(const QString& key_, long long cost_) : key(key_), cost(cost_) {}

CacheItem::~CacheItem() = default;

void CacheItem::lock()
{
    std::lock_guard<std::mutex> guard(itemLock());
    ++refCount;
}

void CacheItem::unlock()
{
    bool last;
    {
        std::lock_guard<std::mutex> guard(itemLock());
        last = refCount < 2;
        --refCount;
    }
    if (last)
        delete this;
}
