// Numbers of a G-code program made safe: decimal text to a finite double,
// and doubles to 32-bit integers only when they fit (a G-code word can hold
// any number of digits).
#pragma once

#include <cmath>
#include <cstdint>

namespace GCodeNumbers {

// The decimal text [sign] digits-and-points as a double: 0 for text that
// does not convert (two points, a sign alone) and for a value that is not
// finite.
double parse(const char* begin, const char* end);

// Powers of ten that a double holds exactly.
inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads the longest run of [sign] digits and points from p as parse()
// would, in one pass; returns where the run ends (p itself when it holds
// neither a sign nor a digit or point). The byte at end must be readable and
// no digit, point or sign: the run stops there.
inline const char* scan(const char* p, const char* end, double* value)
{
    (void)end;
    const char* begin = p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const auto digit = [](const char* at) { return unsigned(static_cast<unsigned char>(*at)) - '0'; };
    // The whole part, then the fraction: up to 15 digits make an integer
    // below 2^53 and the fraction a power of ten below 10^22, both exact,
    // so the one division rounds correctly.
    uint64_t mantissa = 0;
    const char* first = p;
    for (unsigned d; (d = digit(p)) < 10; ++p)
        mantissa = mantissa * 10 + d;
    long digits = p - first, fraction = 0;
    if (*p == '.') {
        const char* point = ++p;
        for (unsigned d; (d = digit(p)) < 10; ++p)
            mantissa = mantissa * 10 + d;
        fraction = p - point;
        digits += fraction;
        if (*p == '.') {
            // A second point: the run goes on, and does not convert.
            while (digit(p) < 10 || *p == '.')
                ++p;
            *value = 0;
            return p;
        }
    }
    if (digits > 15) {
        *value = parse(begin, p);
        return p;
    }
    if (digits == 0) {
        *value = 0;
        return p;
    }
    const double v = double(mantissa) / kExactPow10[fraction];
    *value = negative ? -v : v;
    return p;
}

// floor(v) as a 32-bit integer; false (and no change) when v is not finite
// or lies outside the 32-bit range.
inline bool floorToInt32(double v, int32_t* out)
{
    // The range is checked in double (NaN fails it) before any conversion;
    // then truncation, one lower for a negative fraction.
    if (!(v >= -2147483648.0 && v < 2147483648.0))
        return false;
    int64_t i = int64_t(v);
    if (double(i) > v)
        --i;
    if (i < INT32_MIN)
        return false;
    *out = int32_t(i);
    return true;
}

// Rounded half up.
inline bool roundToInt32(double v, int32_t* out)
{
    return floorToInt32(v + 0.5, out);
}

// A 64-bit count as a 32-bit field, held at the largest value.
inline int32_t saturated(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

} // namespace GCodeNumbers
