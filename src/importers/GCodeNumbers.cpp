// Decimal numbers of G-code words: a fast path for the short numbers every
// program is made of, the standard conversion for the rest.
#include "importers/GCodeNumbers.h"

#include <charconv>
#include <system_error>

namespace GCodeNumbers {

double parse(const char* begin, const char* end)
{
    const char* s = begin;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) {
        negative = *s == '-';
        ++s;
    }
    // Up to 15 digits and a point: the digits make an integer below 2^53 and
    // the point a power of ten below 10^22, both exact, so the one division
    // rounds correctly.
    uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    bool point = false, fast = true;
    for (const char* p = s; p < end; ++p) {
        if (*p == '.') {
            if (point)
                return 0; // two points
            point = true;
            continue;
        }
        if (digits == 15) {
            fast = false;
            break;
        }
        mantissa = mantissa * 10 + uint64_t(*p - '0');
        ++digits;
        if (point)
            ++fraction;
    }
    if (fast) {
        if (digits == 0)
            return 0;
        const double v = double(mantissa) / kExactPow10[fraction];
        return negative ? -v : v;
    }
    double v = 0;
    const auto result = std::from_chars(s, end, v, std::chars_format::fixed);
    // Out of range (beyond the largest double, or below the smallest) reads
    // as 0, as every non-finite number does.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(v))
        return 0;
    return negative ? -v : v;
}

} // namespace GCodeNumbers
