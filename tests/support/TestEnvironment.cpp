#include "TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#endif

namespace TestEnvironment {

#if defined(__SANITIZE_ADDRESS__)
namespace {

int threadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    return 1;
}

// The leak check at exit stops every thread to read its stack and
// thread-local memory. Qt's threads are detached: QThread::wait() returns
// while the thread still unwinds in the C library and in the sanitizer's own
// thread teardown. A thread caught in that state is the likely cause of the
// rare crash of the checker itself ("Tracer caught signal 11") after a test
// that passed, so the check should not start while threads are ending. Exit
// handlers run last-registered first, so this one, registered at the start of
// main, runs after the program's statics are gone and just before the check:
// the global thread pool has ended by then, and this waits until the thread
// count stops falling.
void settleThreads()
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + seconds(2);
    int last = threadCount();
    auto stableSince = steady_clock::now();
    while (last > 1 && steady_clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(2));
        const int now = threadCount();
        if (now != last) {
            last = now;
            stableSince = steady_clock::now();
        } else if (steady_clock::now() - stableSince > milliseconds(100)) {
            break;
        }
    }
}

} // namespace
#endif

void isolate()
{
#if defined(__SANITIZE_ADDRESS__)
    static bool settling = false;
    if (!settling) {
        settling = true;
        std::atexit(settleThreads);
    }
#endif
    // Kept for the life of the process; removed on exit.
    static std::unique_ptr<QTemporaryDir> root;
    if (root)
        return;
    root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/hbtest-XXXXXX");
    if (!root->isValid())
        std::abort();
    const QString base = root->path();
    const struct {
        const char* name;
        const char* sub;
    } vars[] = {
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"},
    };
    for (const auto& v : vars) {
        const QString dir = base + "/" + v.sub;
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(v.name, dir.toLocal8Bit());
    }
}

} // namespace TestEnvironment
