/*
 * Turns real numbers into fixed-point coordinates through toFixed() and stops the program with the
 * permitted range when one does not fit.
 */
#include "geometry/VoronoiCoord.h"

#include "geometry/Fatal.h"

#include <cmath>
#include <cstdio>

namespace Voronoi {

namespace {

constexpr double Limit = 9223372036854775808.0; // 2^63

[[noreturn]] void outOfRange(const char* type, double scale, double v)
{
    // snprintf cuts the text to fit, since %f can print a huge double with over 300 digits.
    char message[256];
    std::snprintf(message, sizeof message,
                  "%s:Numeric value out of range: MIN = %f <= (data = %f) <= MAX = %f", type, -Limit / scale,
                  v, Limit / scale);
    tykFatal(message);
}

} // namespace

VertexCoord::VertexCoord(double real)
{
    if (!toFixed(real, Scale, &value))
        outOfRange("VertexCoord", Scale, real);
}

bool VertexCoord::rangeCheck(double v)
{
    // NaN fails this comparison and so counts as out of range.
    return std::abs(v * Scale) <= Limit;
}

GeneralCoord::GeneralCoord(double real)
{
    if (!toFixed(real, Scale, &value))
        outOfRange("GeneralCoord", Scale, real);
}

} // namespace Voronoi
