#include "machine/firmware/NormalizedEncoder.h"

#include <algorithm>

namespace {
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
}

HB2::Point<int> NormalizedEncoder::machineToNormalized(const HB2::Point<int>& counts)
{
    return perAxis<int>(counts, [](float e) { return s_maxEncodersPerInch / e; });
}

HB2::Point<int> NormalizedEncoder::normalizedToMachine(const HB2::Point<int>& counts)
{
    return perAxis<int>(counts, [](float e) { return e / s_maxEncodersPerInch; });
}

HB2::Point<float> NormalizedEncoder::normalizedLimits(const HB2::Point<float>& limits)
{
    return perAxis<float>(limits, [](float e) { return s_maxEncodersPerInch / e; });
}
