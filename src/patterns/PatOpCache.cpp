// The render-cache entries of derived patterns and the rule that decides
// which results are worth keeping.
#include "patterns/PatOpCache.h"

#include "core/Cache.h"
#include "core/LogStream.h"
#include "core/PerfPrint.h"

#include <QtGlobal>

#include <mutex>

namespace {

// The spline outline's items are not counted yet: text and vector reliefs
// have no outline in this build, so an Outline or Centerline body counts as
// the fixed part alone.
constexpr int vectorResultCells = 216;

// The environment is read once per process, and call_once makes threads that ask together wait for
// the same value. A later change of the variable has no effect.
double perMBSetting()
{
    static std::once_flag once;
    static double perMB = 0.001;
    std::call_once(once, [] { perMB = PatOpCache::secondsPerMB(qgetenv("HB_CACHE_MS_PER_MB")); });
    return perMB;
}

// Any non-empty value turns the log on, even 0.
bool logPhases()
{
    static const bool on = !qgetenv("HB_RENDER_PHASES").isEmpty();
    return on;
}

} // namespace

PatOpCache::PatOpCache(const QString& op, const Pattern& source, const Pattern& result_, long long elapsed)
    : CacheItem(patOpKey(op, source), elapsed), result(result_)
{}

PatOpCache::~PatOpCache() = default;

int PatOpCache::size() const
{
    return cells(result);
}

int PatOpCache::cells(const Pattern& result)
{
    const Pattern::Data* body = result.body;
    if (!body)
        return 0;
    if (body->renderMode == Pattern::Outline || body->renderMode == Pattern::Centerline)
        return vectorResultCells;
    return static_cast<int>(static_cast<long long>(body->width()) * body->height());
}

// A cell counts as 4 bytes. 1024 x 1024 cells are 4 MB, so at 0.001 seconds per megabyte a result
// made in less than 4 ms is refused. Below 262144 cells (1 MB) nothing is refused.
bool PatOpCache::refuses(double cells, double seconds, double perMB)
{
    const double megabytes = cells * 4.0 / 1048576.0;
    return megabytes >= 1.0 && perMB * megabytes > seconds;
}

// The text 2.5 gives 0.0025. Text that is not a number gives 0, with which refuses() turns nothing
// away.
double PatOpCache::secondsPerMB(const QByteArray& variable)
{
    if (variable.isEmpty())
        return 0.001;
    bool ok = false;
    const double ms = variable.trimmed().toDouble(&ok);
    return ok ? ms / 1000.0 : 0.0;
}

// Data::renewSerial gives a body a new number, so entries made from its old heights stop matching.
// A source without a body is keyed as 0.
QString patOpKey(const QString& op, const Pattern& source)
{
    const unsigned serial = source.body ? static_cast<unsigned>(source.body->serial) : 0u;
    return QStringLiteral("PatOp:%1:%2").arg(op).arg(serial);
}

Pattern findCachedPattern(const QString& op, const Pattern& source)
{
    Cache* cache = renderCache;
    if (!cache)
        return Pattern();
    CacheItem* item = cache->find(patOpKey(op, source));
    if (!item)
        return Pattern();
    // Every item under a "PatOp:" key is made here.
    Pattern hit(static_cast<PatOpCache*>(item)->result);
    // The copy above already holds its own reference to the body, so the hit stays valid even if
    // the item is dropped once unlocked.
    item->unlock();
    return hit;
}

void storeCachedPattern(const QString& op, const Pattern& source, const Pattern& result, long long elapsed)
{
    Cache* cache = renderCache;
    if (!cache)
        return;
    const double cells = PatOpCache::cells(result);
    const long long ticks = ticksPerSecond();
    // Without a tick rate the time counts as 0, and then a positive perMB refuses each result of 1
    // MB or more.
    const double seconds = ticks > 0 ? static_cast<double>(elapsed) / static_cast<double>(ticks) : 0.0;
    const double perMB = perMBSetting();
    if (PatOpCache::refuses(cells, seconds, perMB)) {
        if (logPhases()) {
            const double megabytes = cells * 4.0 / 1048576.0;
            // A refused result has at least 1 MB, so this never divides by zero.
            logPrintf("    cache REFUSED %-18s %7.1f MB  %6.1f ms  (%.2f ms/MB)\n", qUtf8Printable(op),
                      megabytes, seconds * 1000.0, seconds * 1000.0 / megabytes);
        }
        return;
    }
    cache->insert(new PatOpCache(op, source, result, elapsed));
}
