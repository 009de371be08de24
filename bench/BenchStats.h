// Small statistics the benchmarks report.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace BenchStats {

// The p-th quantile (0 to 1) by the nearest-rank rule; 0 for no samples.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p * double(v.size())) - 1));
    return v[i];
}

} // namespace BenchStats
