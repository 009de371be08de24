// The bounded key counts of the G-code scan.
#include "importers/GCodeCounts.h"

GCodeCounts::GCodeCounts(int maxKeys) : m_maxKeys(maxKeys)
{
    // At most half full: probes stay short.
    uint32_t tableSize = 16;
    int bits = 4;
    while (tableSize < uint32_t(maxKeys) * 2) {
        tableSize *= 2;
        ++bits;
    }
    m_mask = tableSize - 1;
    m_shift = 32 - bits;
    m_slots.assign(tableSize, Slot());
    m_usedSlots.reserve(size_t(maxKeys));
}

void GCodeCounts::clear()
{
    // The cached slot must be forgotten: once reset its key reads 0, and add(0) would count in a
    // slot not marked as used.
    m_size = 0;
    m_last = nullptr;
    for (const uint32_t i : m_usedSlots)
        m_slots[i] = Slot();
    m_usedSlots.clear();
}

size_t GCodeCounts::slotOf(int32_t key) const
{
    uint32_t s = (uint32_t(key) * 0x9E3779B1u) >> m_shift; // Fibonacci hashing: the high bits
    // Ends because _add leaves at least half the slots free, so an absent key meets an unused one.
    for (;;) {
        s &= m_mask;
        if (!m_slots[s].used || m_slots[s].key == key)
            return s;
        ++s;
    }
}

bool GCodeCounts::_add(int32_t key)
{
    const size_t at = slotOf(key);
    Slot& slot = m_slots[at];
    if (!slot.used) {
        if (m_size >= m_maxKeys)
            return false;
        m_usedSlots.push_back(uint32_t(at));
        slot.used = 1;
        slot.key = key;
        ++m_size;
    }
    ++slot.count;
    // The pointer stays valid because the table is not resized after construction.
    m_last = &slot;
    return true;
}

int64_t GCodeCounts::count(int32_t key) const
{
    const Slot& slot = m_slots[slotOf(key)];
    return slot.used ? slot.count : 0;
}

bool GCodeCounts::mostCommon(int32_t* key, int64_t* count) const
{
    bool found = false;
    int32_t bestKey = 0;
    int64_t best = 0;
    forEach([&](int32_t k, int64_t c) {
        // Ties go by key, so the order of arrival doesn't matter.
        if (!found || c > best || (c == best && k < bestKey)) {
            found = true;
            bestKey = k;
            best = c;
        }
    });
    if (found) {
        *key = bestKey;
        *count = best;
    }
    return found;
}
