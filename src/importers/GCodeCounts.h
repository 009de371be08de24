// A bounded count per integer key (depth levels, step lengths): once it holds
// its most keys, new keys are not counted, so a scan's memory is fixed
// whatever the file's size. Open addressing over a table sized once.
#pragma once

#include <cstdint>
#include <vector>

class GCodeCounts {
public:
    explicit GCodeCounts(int maxKeys);

    void clear();
    // Adds one to the key's count; a new key only while fewer than maxKeys
    // are held. False when the key was not counted.
    bool add(int32_t key);
    int size() const { return m_size; }
    int64_t count(int32_t key) const;
    // The key with the highest count, the smallest key among equal counts;
    // false when empty.
    bool mostCommon(int32_t* key, int64_t* count) const;

    template <typename F> void forEach(F f) const
    {
        for (size_t i = 0; i < m_used.size(); ++i)
            if (m_used[i])
                f(m_keys[i], m_counts[i]);
    }

private:
    size_t slotOf(int32_t key) const;

    int m_maxKeys;
    int m_size = 0;
    uint32_t m_mask;
    int m_shift;
    std::vector<int32_t> m_keys;
    std::vector<int64_t> m_counts;
    std::vector<uint8_t> m_used;
};
