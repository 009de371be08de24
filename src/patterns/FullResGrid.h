// The full-resolution heights of a pattern body for operations that read
// every cell: the body's own grid when it is plain, else an expanded copy
// that the body itself does not keep.
#pragma once

#include "patterns/Pattern.h"

class FullResGrid {
public:
    // Null values when the body has no grid or the copy cannot be allocated.
    FullResGrid(const Pattern::Data* body, const char* tag);
    ~FullResGrid();
    FullResGrid(const FullResGrid&) = delete;
    FullResGrid& operator=(const FullResGrid&) = delete;

    const float* values() const { return m_values; }
    float at(int x, int y) const { return m_values[x + static_cast<long long>(y) * m_width]; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    const float* m_values = nullptr;
    float* m_owned = nullptr;
    int m_width = 0;
    int m_height = 0;
};
