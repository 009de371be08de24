// Even sampling of spline outlines: the items are flattened finely, then the
// flattened line is walked at equal steps of its length.
#include "curves/SplineSampler.h"

#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VQuadraticSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// Flattening pieces per Bezier: enough that the chord error stays far below
// the sampling step of the point paths (0.4 units) at any size.
int flatCount(const TykMath::Point3d* p, int n)
{
    double hull = 0;
    for (int i = 1; i < n; ++i)
        hull += p[i].distanceTo(p[i - 1]);
    return std::clamp(int(std::ceil(hull * 4)), 4, 4096);
}

void flatten(const VSplineBase* item, const TykMath::Transform3d& t, std::vector<TykMath::Point3d>& out)
{
    const TykMath::Point3d s = t.mapped(item->start);
    const TykMath::Point3d e = t.mapped(item->end);
    if (out.empty() || out.back() != s)
        out.push_back(s);
    switch (item->type()) {
    case VSplineBase::Linear: out.push_back(e); break;
    case VSplineBase::Quadratic: {
        const TykMath::Point3d p[3] = {s, t.mapped(static_cast<const VQuadraticSpline*>(item)->control), e};
        const int n = flatCount(p, 3);
        for (int i = 1; i <= n; ++i) {
            const double u = double(i) / n, v = 1 - u;
            const double a = v * v, b = 2 * u * v, c = u * u;
            out.emplace_back(a * p[0].x + b * p[1].x + c * p[2].x, a * p[0].y + b * p[1].y + c * p[2].y,
                             a * p[0].z + b * p[1].z + c * p[2].z);
        }
        break;
    }
    case VSplineBase::Cubic: {
        const auto* c3 = static_cast<const VCubicSpline*>(item);
        const TykMath::Point3d p[4] = {s, t.mapped(c3->control1), t.mapped(c3->control2), e};
        const int n = flatCount(p, 4);
        for (int i = 1; i <= n; ++i) {
            const double u = double(i) / n, v = 1 - u;
            const double a = v * v * v, b = 3 * u * v * v, c = 3 * u * u * v, d = u * u * u;
            out.emplace_back(a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
                             a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y,
                             a * p[0].z + b * p[1].z + c * p[2].z + d * p[3].z);
        }
        break;
    }
    default: break; // separators and marks draw nothing
    }
}

} // namespace

SplineSampler::SplineSampler(const SplineData* data) : m_data(data) {}

void SplineSampler::evaluate(double step)
{
    m_points.clear();
    std::vector<TykMath::Point3d> flat;
    for (const VSplineBase* item : std::as_const(m_data->splines->items))
        if (item->type() == VSplineBase::Linear || item->type() == VSplineBase::Quadratic ||
            item->type() == VSplineBase::Cubic)
            flatten(item, m_data->transform, flat);
    std::vector<double> at(flat.size(), 0.0);
    for (size_t i = 1; i < flat.size(); ++i)
        at[i] = at[i - 1] + flat[i].distanceTo(flat[i - 1]);
    const double length = flat.empty() ? 0.0 : at.back();
    if (!(length > 0) || !(step > 0))
        return;
    // A path longer than maxSamples steps (about 420,000 units at the point
    // paths' step, far beyond any outline a pattern can hold) is sampled at
    // longer steps: its points would otherwise cost time and memory without
    // bound.
    constexpr long maxSamples = 1L << 20;
    const double steps = length / step;
    const long n = steps >= double(maxSamples) ? maxSamples : std::max(1L, long(std::lround(steps)));
    m_points.reserve(size_t(3 * (n + 1)));
    size_t j = 1;
    for (long k = 0; k <= n; ++k) {
        const double d = k == n ? length : length * double(k) / double(n);
        while (j + 1 < flat.size() && at[j] < d)
            ++j;
        const double span = at[j] - at[j - 1];
        const double u = span > 0 ? std::clamp((d - at[j - 1]) / span, 0.0, 1.0) : 1.0;
        const TykMath::Point3d& a = flat[j - 1];
        const TykMath::Point3d& b = flat[j];
        m_points.push_back(a.x + u * (b.x - a.x));
        m_points.push_back(a.y + u * (b.y - a.y));
        m_points.push_back(a.z + u * (b.z - a.z));
    }
}
