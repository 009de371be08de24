// Derived patterns (rotations, flips, trims, inversions, scalings and surface
// regions) kept in the render cache under the identity of their source body,
// so that a repeated request shares the stored result instead of recomputing.
#pragma once

#include "core/CacheItem.h"
#include "patterns/Pattern.h"

#include <QByteArray>
#include <QString>

class PatOpCache : public CacheItem {
public:
    // Keyed by the source's current serial, costed by the elapsed ticks; holds
    // one reference to the result's body.
    PatOpCache(const QString& op, const Pattern& source, const Pattern& result, long long elapsed);
    ~PatOpCache() override;

    // The result's size in cells, the unit of the render cache's budget.
    int size() const override;
    static int cells(const Pattern& result);

    // True when a result of that many cells, made in that many seconds, is
    // cheaper to make again than to keep at perMB seconds per megabyte.
    static bool refuses(double cells, double seconds, double perMB);
    // Seconds per megabyte from the text of "HB_CACHE_MS_PER_MB" (milliseconds
    // per megabyte; empty means the default of one, other text means 0).
    static double secondsPerMB(const QByteArray& variable);

    Pattern result;
};

// "PatOp:<operation>:<source serial>".
QString patOpKey(const QString& op, const Pattern& source);
// The stored result of an operation on the source, sharing its body; a
// pattern without a body on a miss or before the render cache exists.
Pattern findCachedPattern(const QString& op, const Pattern& source);
// Offers a result to the render cache unless it is cheaper to recompute.
void storeCachedPattern(const QString& op, const Pattern& source, const Pattern& result, long long elapsed);
