// The process-wide registry of shared-pointer counts.
#include "core/TykPtrHelper.h"

TykPtrHelper::Map& TykPtrHelper::counts()
{
    // Never destroyed: pointers held by other static objects may let go at exit.
    static Map* map = new Map;
    return *map;
}

std::mutex& TykPtrHelper::mutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

TykPtrHelper::Entry TykPtrHelper::retain(const void* object)
{
    if (!object)
        return end();
    Map& map = counts();
    std::lock_guard<std::mutex> lock(mutex());
    auto [entry, inserted] = map.try_emplace(object, 1);
    if (!inserted)
        ++entry->second;
    return entry;
}

bool TykPtrHelper::release(Entry entry)
{
    Map& map = counts();
    std::lock_guard<std::mutex> lock(mutex());
    if (entry == map.end())
        return true;
    if (--entry->second == 0) {
        map.erase(entry);
        return false;
    }
    return true;
}
