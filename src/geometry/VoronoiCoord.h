// Fixed-point coordinates of the centre-line Voronoi sweep, so that equal
// inputs compare equal: sites in hundredths, everything else in thousandths.
#pragma once

#include <QtGlobal>

#include <cmath>

namespace Voronoi {

// Half away from zero; false when |v × scale| exceeds 2^63 (or v is not a number).
// Inline: the sweep rounds every breakpoint and circle it works out.
inline bool toFixed(double v, double scale, qint64* out)
{
    constexpr double Limit = 9223372036854775808.0; // 2^63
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

struct VertexCoord {
    static constexpr double Scale = 100.0;
    qint64 value = 0;

    VertexCoord() = default;
    // A value out of range stops the program: callers keep inputs far inside it.
    explicit VertexCoord(double real);
    static VertexCoord fromRaw(qint64 raw)
    {
        VertexCoord c;
        c.value = raw;
        return c;
    }
    static bool rangeCheck(double v);
    double real() const { return value / Scale; }
    bool operator==(const VertexCoord& o) const { return value == o.value; }
    bool operator<(const VertexCoord& o) const { return value < o.value; }
};

struct GeneralCoord {
    static constexpr double Scale = 1000.0;
    qint64 value = 0;

    GeneralCoord() = default;
    explicit GeneralCoord(double real);
    explicit GeneralCoord(const VertexCoord& v) : GeneralCoord(v.real()) {}
    static GeneralCoord fromRaw(qint64 raw)
    {
        GeneralCoord c;
        c.value = raw;
        return c;
    }
    static bool rangeCheck(double v) { return std::abs(v * Scale) <= 9223372036854775808.0; }
    double real() const { return value / Scale; }
    bool operator==(const GeneralCoord& o) const { return value == o.value; }
    bool operator<(const GeneralCoord& o) const { return value < o.value; }
};

} // namespace Voronoi
