// Gives a test its own render cache and takes it away again at the end, so
// that cached results never leak from one test into another.
#pragma once

#include "core/Cache.h"

class RenderCacheScope {
public:
    explicit RenderCacheScope(unsigned cells = 64u << 20) : m_previous(renderCache)
    {
        renderCache = new Cache(cells);
    }
    ~RenderCacheScope()
    {
        delete renderCache;
        renderCache = m_previous;
    }
    RenderCacheScope(const RenderCacheScope&) = delete;
    RenderCacheScope& operator=(const RenderCacheScope&) = delete;

private:
    Cache* m_previous;
};
