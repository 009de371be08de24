// Caps the size any file of the test process may grow to for one scope, with
// the signal that would end the process ignored: a write beyond the cap comes
// up short, as on a full disk (root ignores file modes, so a read-only folder
// would not do).
#pragma once

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        m_active = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        if (!m_active)
            return;
        rlimit capped = m_saved;
        capped.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the cap took hold; a test checks this before it relies on it.
    bool active() const { return m_active; }
    // Ends the cap before the scope does.
    void lift()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_saved);
        m_active = false;
        if (m_previous != SIG_ERR)
            std::signal(SIGXFSZ, m_previous);
        m_previous = SIG_ERR;
    }

private:
    rlimit m_saved{};
    bool m_active = false;
    void (*m_previous)(int) = SIG_ERR;
};
