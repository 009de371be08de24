/*
 * A watcher thread sleeps on a condition variable until a step is set, and then until that step's
 * deadline. `begin` and `end` only change the step and its start time under the mutex and wake the
 * thread. When the deadline passes with the same step still set, gdb's stacks are appended to the
 * report and the process ends with status 4.
 */
#include "StepWatch.h"

#include <cstdio>
#include <string>

#include <unistd.h>

StepWatch::StepWatch(const QString& reportPath, std::chrono::seconds limit)
    : m_reportPath(reportPath), m_limit(limit), m_thread([this] { _watch(); })
{
}

StepWatch::~StepWatch()
{
    {
        // Set under the mutex, so that the watcher cannot test the flag, miss the notification and
        // then sleep on, which would leave `join` waiting.
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void StepWatch::begin(const QString& step)
{
    {
        std::lock_guard lock(m_mutex);
        m_step = step;
        m_started = std::chrono::steady_clock::now();
    }
    m_changed.notify_all();
}

void StepWatch::end()
{
    begin(QString());
}

void StepWatch::_watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (m_step.isEmpty()) {
            m_changed.wait(lock);
            continue;
        }
        const auto deadline = m_started + m_limit;
        // A timeout alone is not enough, as a new step may begin before the mutex is taken back.
        // With a limit of 60 s, a step begun at 59 s is due at 119 s, so the loop waits again.
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && !m_step.isEmpty() &&
            std::chrono::steady_clock::now() >= m_started + m_limit) {
            const QString step = m_step;
            lock.unlock();
            _stalled(step);
            return;
        }
    }
}

void StepWatch::_stalled(const QString& step)
{
    // The window's thread is stuck, so the report is appended to from here.
    FILE* report = std::fopen(m_reportPath.toLocal8Bit().constData(), "a");
    if (!report)
        _exit(5);
    const std::string command = "gdb -p " + std::to_string(getpid()) +
                                " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt 40' 2>&1";
    std::fprintf(report, "stacks:\n");
    std::fflush(report);
    if (FILE* gdb = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t written = 0;
        // Enough for every thread's stack; a runaway dump is cut.
        while (std::fgets(buffer, sizeof buffer, gdb) && written < 512 * 1024) {
            written += std::fputs(buffer, report) >= 0 ? std::char_traits<char>::length(buffer) : 0;
        }
        pclose(gdb);
    }
    std::fprintf(report, "step %s failed: no end after %lld s (stacks above)\n", step.toUtf8().constData(),
                 static_cast<long long>(m_limit.count()));
    std::fclose(report);
    // No destructors or exit handlers run here, so none can block on the stuck thread; the report
    // therefore has to be closed first.
    _exit(4);
}
