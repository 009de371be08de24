/*
 * Turns environment variables into a set of switches published through one atomic pointer. Readers
 * take the pointer without a lock, and the first one builds the set under the mutex. A reload
 * appends a new set and swaps the pointer, so a thread still holding the earlier reference goes on
 * reading the earlier values.
 */
#include "compiler/CompileSwitches.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

namespace {

std::mutex mutex;
// Every set read stays alive: a thread may still hold the one it took.
std::deque<CompileSwitches>& sets()
{
    // Appending to a deque leaves references to its elements valid; a vector would move them as it
    // grows.
    static std::deque<CompileSwitches> all;
    return all;
}
std::atomic<const CompileSwitches*> current{nullptr};

} // namespace

CompileSwitches CompileSwitches::read()
{
    CompileSwitches s;
    s.roughFrame = qgetenv("HB_ROUGH_FRAME") == "1";
    bool ok = false;
    const double band = qgetenv("HB_Z_DEADBAND").toDouble(&ok);
    // NaN fails the comparisons and infinity the upper bound, so both read as off.
    s.zDeadband = ok && band > 0 && band < 1e300 ? band : 0;
    const double perp = qgetenv("HB_PERP_REDUCE").toDouble(&ok);
    s.perpReduce = ok && perp > 0 ? std::clamp(perp, 0.0001, 0.01) : 0;
    s.legacyReduce = qgetenv("HB_LEGACY_REDUCE") == "1";
    s.pointFormatV2 = qEnvironmentVariableIsSet("HB_POINT_FORMAT_V2");
    s.noRateCap = !qgetenv("HB_NO_RATE_CAP").isEmpty();
    s.perpAmortise = qgetenv("HB_PERP_AMORTISE") != "0";
    const QByteArray tolerance = qgetenv("HB_VEC_PERP_TOL");
    s.vectorToleranceSet = !tolerance.isEmpty();
    s.vectorTolerance = tolerance.toDouble();
    s.vectorMinSegment = qgetenv("HB_VEC_MIN_SEG").toDouble();
    s.vectorThinAudit = !qgetenv("HB_VEC_THIN_AUDIT").isEmpty();
    s.pointAudit = qgetenv("HB_POINT_AUDIT") == "1";
    s.pointDump = qEnvironmentVariableIsSet("HB_POINT_DUMP");
    s.compilePhases = !qgetenv("HB_COMPILE_PHASES").isEmpty();
    return s;
}

const CompileSwitches& CompileSwitches::get()
{
    if (const CompileSwitches* s = current.load(std::memory_order_acquire))
        return *s;
    std::lock_guard<std::mutex> lock(mutex);
    // Checked again under the lock, since another thread may have published its set after the load
    // above.
    if (!current.load())
        current.store(&sets().emplace_back(read()), std::memory_order_release);
    return *current.load();
}

void CompileSwitches::reload()
{
    std::lock_guard<std::mutex> lock(mutex);
    current.store(&sets().emplace_back(read()), std::memory_order_release);
}
