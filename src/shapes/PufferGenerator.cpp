// The set-up and height rule of each puff profile.
#include "shapes/PufferGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr double HalfPi = std::numbers::pi / 2;

// The Curve profile's relief cells in vector lanes, one lane per cell through
// the same single-precision steps as CurveGenerator::heightAt and reliefCell,
// so that every value is the one the cell gets alone. heightAt rounds the
// double difference of the map value and the centre to float: a double has
// more than twice a float's digits, so that is the float difference. No
// fused multiply-add may be allowed here: A - x * x is rounded twice.
void curveRowPlain(const CurveGenerator& g, const float* map, float* out, int n)
{
    for (int x = 0; x < n; ++x)
        out[x] = PufferGenerator::reliefCell(g, map[x]);
}

#if defined(__x86_64__)
__attribute__((target("avx"))) void curveRowAvx(const CurveGenerator& g, const float* map, float* out, int n)
{
    const __m256 zero = _mm256_setzero_ps(), centre = _mm256_set1_ps(g.centre), A = _mm256_set1_ps(g.A),
                 B = _mm256_set1_ps(g.B), e = _mm256_set1_ps(g.e),
                 full = _mm256_set1_ps(PufferGenerator::MAX_Z), h = _mm256_set1_ps(g.h),
                 top = _mm256_set1_ps(PufferGenerator::MAX_Z + 1), infinite = _mm256_set1_ps(INFINITY),
                 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256 m = _mm256_loadu_ps(map + x);
        const __m256 d = _mm256_sub_ps(m, centre);
        // max(0, u) is 0 > u ? 0 : u, which keeps NaN and -0 as std::max(u, 0) does.
        const __m256 under = _mm256_max_ps(zero, _mm256_mul_ps(_mm256_sub_ps(A, _mm256_mul_ps(d, d)), B));
        const __m256 v = _mm256_div_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_sqrt_ps(under), e), full), h);
        const __m256 clamped = _mm256_min_ps(top, _mm256_max_ps(zero, v));
        const __m256 keep = _mm256_and_ps(_mm256_cmp_ps(m, zero, _CMP_GT_OQ),
                                          _mm256_cmp_ps(_mm256_and_ps(v, magnitude), infinite, _CMP_LT_OQ));
        _mm256_storeu_ps(out + x, _mm256_and_ps(keep, clamped));
    }
    curveRowPlain(g, map + x, out + x, n - x);
}

void curveRowSse2(const CurveGenerator& g, const float* map, float* out, int n)
{
    const __m128 zero = _mm_setzero_ps(), centre = _mm_set1_ps(g.centre), A = _mm_set1_ps(g.A),
                 B = _mm_set1_ps(g.B), e = _mm_set1_ps(g.e), full = _mm_set1_ps(PufferGenerator::MAX_Z),
                 h = _mm_set1_ps(g.h), top = _mm_set1_ps(PufferGenerator::MAX_Z + 1),
                 infinite = _mm_set1_ps(INFINITY), magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128 m = _mm_loadu_ps(map + x);
        const __m128 d = _mm_sub_ps(m, centre);
        const __m128 under = _mm_max_ps(zero, _mm_mul_ps(_mm_sub_ps(A, _mm_mul_ps(d, d)), B));
        const __m128 v = _mm_div_ps(_mm_mul_ps(_mm_add_ps(_mm_sqrt_ps(under), e), full), h);
        const __m128 clamped = _mm_min_ps(top, _mm_max_ps(zero, v));
        const __m128 keep =
            _mm_and_ps(_mm_cmpgt_ps(m, zero), _mm_cmplt_ps(_mm_and_ps(v, magnitude), infinite));
        _mm_storeu_ps(out + x, _mm_and_ps(keep, clamped));
    }
    curveRowPlain(g, map + x, out + x, n - x);
}
#endif

} // namespace

FlatGenerator::FlatGenerator(float maxDistance, float heightCells, double angle)
{
    D = maxDistance;
    h = heightCells;
    a = std::max(angle, 0.05);
    // The plateau cannot stand higher than the slope reaches at the deepest cell.
    if (a < HalfPi && h > float(double(D) * std::tan(a)))
        h = float(double(D) * std::tan(a));
}

float FlatGenerator::heightAt(double d) const
{
    if (a < HalfPi) {
        const float v = float(d * std::tan(a));
        return v > h ? MAX_Z : v * MAX_Z / h;
    }
    // A vertical wall one cell wide.
    return d > 1.1 ? MAX_Z : 1.0f;
}

WedgeGenerator::WedgeGenerator(float maxDistance, float heightCells)
{
    D = maxDistance;
    h = heightCells;
}

float WedgeGenerator::heightAt(double d) const
{
    return float(d * 1048575.0 / double(D));
}

CurveGenerator::CurveGenerator(float maxDistance, float heightCells, double angle)
{
    D = maxDistance;
    centre = maxDistance;
    h = heightCells;
    float r = h;
    if (angle < HalfPi) {
        const float t = float(std::tan(angle));
        // The arc must leave the border at the angle and still reach h at D:
        // a height past what the angle allows is lowered (to 0 or below for
        // a flat angle or a narrow region, which then makes no pattern).
        if (double(h) + 0.1 > double(t) * double(D) / 2)
            h = float(double(t) * double(D) / 2 - 0.1);
        r = (h * t * D + h * h) / (t * D - 2 * h);
        e = h - r;
    } else {
        e = 0;
    }
    A = float(double(D) * double(D) / (1.0 - double(e) * double(e) / (double(r) * double(r))));
    B = r * r / A;
}

float CurveGenerator::heightAt(double d) const
{
    const float x = float(d - double(centre));
    // Rounding can take the product a hair below 0 at the border.
    const float under = std::max((A - x * x) * B, 0.0f);
    return (std::sqrt(under) + e) * MAX_Z / h;
}

bool CurveGenerator::hasLanes(LanesEnum lanes)
{
#if defined(__x86_64__)
    static const bool avx = __builtin_cpu_supports("avx");
    return lanes != AvxLanes || avx;
#else
    return lanes == PlainLanes;
#endif
}

void CurveGenerator::reliefRow(const float* map, float* out, int n) const
{
    static const LanesEnum widest = hasLanes(AvxLanes)    ? AvxLanes
                                    : hasLanes(Sse2Lanes) ? Sse2Lanes
                                                          : PlainLanes;
    reliefRow(widest, map, out, n);
}

void CurveGenerator::reliefRow(LanesEnum lanes, const float* map, float* out, int n) const
{
#if defined(__x86_64__)
    if (lanes == AvxLanes)
        return curveRowAvx(*this, map, out, n);
    if (lanes == Sse2Lanes)
        return curveRowSse2(*this, map, out, n);
#endif
    curveRowPlain(*this, map, out, n);
}

BubbleGenerator::BubbleGenerator(float maxDistance, float heightCells, double angle)
{
    D = maxDistance;
    h = heightCells;
    p = 1 + 2 * angle / HalfPi;
    K = std::pow(double(D), p) / 1048574.0;
}

float BubbleGenerator::heightAt(double d) const
{
    // The smooth map starts at 1 inside; nothing lies below it.
    return (MAX_Z - float(std::pow(std::max(d - 1, 0.0), p) / K)) + 1;
}
