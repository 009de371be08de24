#include "geometry/VoronoiCoord.h"

#include "geometry/Fatal.h"

#include <cmath>
#include <cstdio>

namespace Voronoi {

namespace {

constexpr double Limit = 9223372036854775808.0; // 2^63

[[noreturn]] void outOfRange(const char* type, double scale, double v)
{
    char message[256];
    std::snprintf(message, sizeof message,
                  "%s:Numeric value out of range: MIN = %f <= (data = %f) <= MAX = %f", type, -Limit / scale,
                  v, Limit / scale);
    tykFatal(message);
}

} // namespace

bool toFixed(double v, double scale, qint64* out)
{
    const double s = v * scale;
    // 2^63 itself does not fit a signed 64-bit value, so the bound is strict.
    if (!(std::abs(s) < Limit))
        return false;
    const double r = s >= 0.0 ? s + 0.5 : s - 0.5;
    if (!(std::abs(r) < Limit))
        return false;
    *out = static_cast<qint64>(r);
    return true;
}

VertexCoord::VertexCoord(double real)
{
    if (!toFixed(real, Scale, &value))
        outOfRange("VertexCoord", Scale, real);
}

bool VertexCoord::rangeCheck(double v)
{
    return std::abs(v * Scale) <= Limit;
}

GeneralCoord::GeneralCoord(double real)
{
    if (!toFixed(real, Scale, &value))
        outOfRange("GeneralCoord", Scale, real);
}

bool GeneralCoord::rangeCheck(double v)
{
    return std::abs(v * Scale) <= Limit;
}

} // namespace Voronoi
