// Full-resolution views of reduced and profile-defined pattern bodies.
#include "patterns/FullResGrid.h"

#include "patterns/PatternAlloc.h"

#include <cstdlib>

// Borrows a plain body's own grid, or fills an owned copy of a reduced one by bicubic sampling at
// every cell, so a borrowed view must not outlive the body's grid.
FullResGrid::FullResGrid(const Pattern::Data* body, const char* tag)
{
    if (!body || !body->grid || body->gridWidth <= 0 || body->gridHeight <= 0)
        return;
    m_width = body->gridWidth;
    m_height = body->gridHeight;
    if (!body->isReduced()) {
        m_values = body->grid;
        return;
    }
    m_owned = allocPatternData(m_width, m_height, tag);
    if (!m_owned) {
        // Zero sizes keep loops over width() and height() from reading null heights.
        m_width = 0;
        m_height = 0;
        return;
    }
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            m_owned[x + static_cast<long long>(y) * m_width] = body->sampleBicubic(x, y);
    m_values = m_owned;
}

FullResGrid::~FullResGrid()
{
    std::free(m_owned);
}
