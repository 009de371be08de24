// A bounded count per integer key (depth levels, step lengths): once it holds
// its most keys, new keys are not counted, so a scan's memory is fixed
// whatever the file's size. Open addressing over a table sized once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GCodeCounts {
public:
    explicit GCodeCounts(int maxKeys);

    void clear();
    // Adds one to the key's count; a new key only while fewer than maxKeys
    // are held. False when the key was not counted.
    bool add(int32_t key)
    {
        // Programs repeat a step or a level move after move.
        if (m_last && m_last->key == key) {
            ++m_last->count;
            return true;
        }
        return _add(key);
    }
    int size() const { return m_size; }
    int64_t count(int32_t key) const;
    // The key with the highest count, the smallest key among equal counts;
    // false when empty.
    bool mostCommon(int32_t* key, int64_t* count) const;

    template <typename F> void forEach(F f) const
    {
        for (const uint32_t i : m_usedSlots)
            f(m_slots[i].key, m_slots[i].count);
    }

private:
    struct Slot {
        int64_t count = 0;
        int32_t key = 0;
        int32_t used = 0;
    };

    bool _add(int32_t key);
    size_t slotOf(int32_t key) const;

    int m_maxKeys;
    int m_size = 0;
    uint32_t m_mask;
    int m_shift;
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_usedSlots; // which slots hold a key: a clear costs what was counted
    Slot* m_last = nullptr;            // the slot of the key counted last
};
