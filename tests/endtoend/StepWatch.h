// A watch over the journey's steps, on a thread of its own: a step that runs
// far longer than any step should (the window stuck in a loop or a wait)
// gets every thread's stack written to the report, then the program ends, so
// that the test reports where it stuck instead of only running out of time.
#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class StepWatch {
public:
    StepWatch(const QString& reportPath, std::chrono::seconds limit);
    ~StepWatch();

    // The step now running; an empty name means between steps (not watched).
    void begin(const QString& step);
    void end();

private:
    void _watch();
    void _stalled(const QString& step);

    QString m_reportPath;
    std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_step;
    std::chrono::steady_clock::time_point m_started;
    bool m_quit = false;
    std::thread m_thread;
};
