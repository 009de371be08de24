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
    const HB2::Point<float>& e = encodersPerInch;
    s_toNormalized = {s_maxEncodersPerInch / e.w, s_maxEncodersPerInch / e.x, s_maxEncodersPerInch / e.y,
                      s_maxEncodersPerInch / e.z};
    s_toMachine = {e.w / s_maxEncodersPerInch, e.x / s_maxEncodersPerInch, e.y / s_maxEncodersPerInch,
                   e.z / s_maxEncodersPerInch};
}

HB2::Point<int> NormalizedEncoder::machineToNormalized(const HB2::Point<int>& counts)
{
    const HB2::Point<float>& f = s_toNormalized;
    return {int(float(counts.w) * f.w), int(float(counts.x) * f.x), int(float(counts.y) * f.y),
            int(float(counts.z) * f.z)};
}

HB2::Point<int> NormalizedEncoder::normalizedToMachine(const HB2::Point<int>& counts)
{
    const HB2::Point<float>& f = s_toMachine;
    return {int(float(counts.w) * f.w), int(float(counts.x) * f.x), int(float(counts.y) * f.y),
            int(float(counts.z) * f.z)};
}

HB2::Point<float> NormalizedEncoder::normalizedLimits(const HB2::Point<float>& limits)
{
    return perAxis<float>(limits, [](float e) { return s_maxEncodersPerInch / e; });
}
