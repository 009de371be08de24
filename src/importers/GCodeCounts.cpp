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
    m_keys.assign(tableSize, 0);
    m_counts.assign(tableSize, 0);
    m_used.assign(tableSize, 0);
}

void GCodeCounts::clear()
{
    m_size = 0;
    std::fill(m_used.begin(), m_used.end(), uint8_t(0));
    std::fill(m_counts.begin(), m_counts.end(), int64_t(0));
}

size_t GCodeCounts::slotOf(int32_t key) const
{
    uint32_t s = (uint32_t(key) * 0x9E3779B1u) >> m_shift; // Fibonacci hashing: the high bits
    for (;;) {
        s &= m_mask;
        if (!m_used[s] || m_keys[s] == key)
            return s;
        ++s;
    }
}

bool GCodeCounts::add(int32_t key)
{
    const size_t s = slotOf(key);
    if (m_used[s]) {
        ++m_counts[s];
        return true;
    }
    if (m_size >= m_maxKeys)
        return false;
    m_used[s] = 1;
    m_keys[s] = key;
    m_counts[s] = 1;
    ++m_size;
    return true;
}

int64_t GCodeCounts::count(int32_t key) const
{
    const size_t s = slotOf(key);
    return m_used[s] ? m_counts[s] : 0;
}

bool GCodeCounts::mostCommon(int32_t* key, int64_t* count) const
{
    bool found = false;
    int32_t bestKey = 0;
    int64_t best = 0;
    forEach([&](int32_t k, int64_t c) {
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
