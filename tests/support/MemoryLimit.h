// Caps the test process's address space for one scope, so that a test can
// make large allocations fail for real and check that nothing is lost.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

#include <fstream>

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
        if (m_active)
            setrlimit(RLIMIT_AS, &m_saved);
    }
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;

    bool active() const
    {
        return m_active;
    }

    // Whether an allocation of this size really fails under the cap. Memory
    // the allocator keeps in reserve (arenas of finished threads) can still
    // serve one; a test then has nothing to check.
    static bool refuses(size_t bytes)
    {
        void* probe = std::malloc(bytes);
        std::free(probe);
        return probe == nullptr;
    }

    static long long mappedBytes()
    {
        std::ifstream statm("/proc/self/statm");
        long long pages = 0;
        statm >> pages;
        return pages * sysconf(_SC_PAGESIZE);
    }

private:
    rlimit m_saved{};
    bool m_active = false;
};
