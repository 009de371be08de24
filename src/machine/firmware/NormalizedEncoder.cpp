/*
 * Converts encoder counts between machine units and a scale on which every axis has the counts per
 * inch of the finest one. init() must run before any conversion, since it fills the shared static
 * factors the other methods read. Point conversions go through scaled(), which guards the int
 * range, while limits stay in float.
 */
#include "machine/firmware/NormalizedEncoder.h"

#include "machine/firmware/CountCast.h"
#include "machine/firmware/Debug.h"

#include <algorithm>

namespace {
// The planner's points come from bounded board moves; one that still does
// not fit saturates and marks the run fatal instead of an undefined cast.
int scaled(int counts, float factor)
{
    bool fitted = true;
    // The product is computed in float, so counts beyond 16777216 may already lose their lowest
    // digits before truncation.
    const int out = CountCast::toIntSaturated(float(counts) * factor, &fitted);
    if (!fitted)
        Debug::fatal("NormalizedEncoder: %d counts past the counters", counts);
    return out;
}

// Per component: value * factor(axis counts per inch).
template<class Out, class In, class F>
HB2::Point<Out> perAxis(const HB2::Point<In>& v, F factor)
{
    const HB2::Point<float>& e = NormalizedEncoder::s_machineEncodersPerInch;
    return {Out(float(v.w) * factor(e.w)), Out(float(v.x) * factor(e.x)), Out(float(v.y) * factor(e.y)),
            Out(float(v.z) * factor(e.z))};
}
} // namespace

void NormalizedEncoder::init(const HB2::Point<float>& encodersPerInch)
{
    s_machineEncodersPerInch = encodersPerInch;
    s_maxEncodersPerInch = std::max({encodersPerInch.w, encodersPerInch.x, encodersPerInch.y, encodersPerInch.z});
    const HB2::Point<float>& e = encodersPerInch;
    // Every component must be non-zero, as each is a divisor here. With x at 1000 and a maximum of
    // 4000, the x factor is 4, so 500 counts become 2000, and s_toMachine's 0.25 brings them back
    // to 500.
    s_toNormalized = {s_maxEncodersPerInch / e.w, s_maxEncodersPerInch / e.x, s_maxEncodersPerInch / e.y,
                      s_maxEncodersPerInch / e.z};
    s_toMachine = {e.w / s_maxEncodersPerInch, e.x / s_maxEncodersPerInch, e.y / s_maxEncodersPerInch,
                   e.z / s_maxEncodersPerInch};
}

HB2::Point<int> NormalizedEncoder::machineToNormalized(const HB2::Point<int>& counts)
{
    const HB2::Point<float>& f = s_toNormalized;
    return {scaled(counts.w, f.w), scaled(counts.x, f.x), scaled(counts.y, f.y), scaled(counts.z, f.z)};
}

HB2::Point<int> NormalizedEncoder::normalizedToMachine(const HB2::Point<int>& counts)
{
    const HB2::Point<float>& f = s_toMachine;
    return {scaled(counts.w, f.w), scaled(counts.x, f.x), scaled(counts.y, f.y), scaled(counts.z, f.z)};
}

HB2::Point<float> NormalizedEncoder::normalizedLimits(const HB2::Point<float>& limits)
{
    // The same ratio as s_toNormalized, but the result keeps its fraction.
    return perAxis<float>(limits, [](float e) { return s_maxEncodersPerInch / e; });
}
