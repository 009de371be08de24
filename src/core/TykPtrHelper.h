// The process-wide registry of shared-pointer counts: one count per object
// address, so that shared pointers made separately from the same object share it.
#pragma once

#include <map>
#include <mutex>

class TykPtrHelper {
public:
    using Map = std::map<const void*, int>;
    using Entry = Map::iterator;

    // Created empty on first use; entries stay valid while they exist.
    static Map& counts();
    // Guards every count change.
    static std::mutex& mutex();
    // The entry of an empty pointer.
    static Entry end() { return counts().end(); }

    // Counts one more reference to the object; a null object gives end()
    // without locking.
    static Entry retain(const void* object);
    // Counts one reference less; false when that was the last one and the
    // caller must delete the object. end() gives true.
    static bool release(Entry entry);
};
