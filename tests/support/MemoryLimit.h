// Caps the test process's address space for one scope, so that a test can
// make large allocations fail for real and check that nothing is lost.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <vector>

class MemoryLimit {
public:
    // Whether the cap can work here: sanitizers reserve huge address ranges
    // up front and cannot run under one.
    static bool usable()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        return false;
#else
        return true;
#endif
#else
        return true;
#endif
    }

    // Allows `headroom` bytes beyond what the process maps now.
    explicit MemoryLimit(long long headroom)
    {
        // Free memory the allocator still holds would be handed out without
        // a new mapping; give it back first so the cap means what it says.
        malloc_trim(0);
        m_active = getrlimit(RLIMIT_AS, &m_saved) == 0;
        if (!m_active)
            return;
        rlimit capped = m_saved;
        capped.rlim_cur = static_cast<rlim_t>(mappedBytes() + headroom);
        m_active = setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~MemoryLimit()
    {
        for (void* block : m_taken)
            std::free(block);
        if (m_active)
            setrlimit(RLIMIT_AS, &m_saved);
    }
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;

    bool active() const
    {
        return m_active;
    }

    // Whether an allocation of this size really fails under the cap. The
    // blocks of at least that size the allocator keeps free in memory it
    // has mapped (what earlier tests of the process freed, arenas of
    // finished threads) are taken first and held until the cap ends: they
    // would serve the allocation under any cap. False when the allocator
    // still has one after all that.
    bool refuses(size_t bytes)
    {
        for (int taken = 0; taken < 64; ++taken) {
            void* block = std::malloc(bytes);
            if (!block)
                return true;
            m_taken.push_back(block);
        }
        return false;
    }

    static long long mappedBytes()
    {
        std::ifstream statm("/proc/self/statm");
        long long pages = 0;
        statm >> pages;
        return pages * sysconf(_SC_PAGESIZE);
    }

private:
    std::vector<void*> m_taken;
    rlimit m_saved{};
    bool m_active = false;
};
