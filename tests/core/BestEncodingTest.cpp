#include "core/BestEncoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Products added to sums, divisions and roots: a fused multiply-add or a
// reordered sum in either build would change the last bits somewhere.
HB_IN_CLONE inline double work(const std::vector<double>& v)
{
    double s = 0, t = 1;
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        s += v[i] * v[i + 1];
        t = t * 0.999 + std::sqrt(v[i] * v[i] + 1.0) / (i + 1.5);
    }
    return s + t;
}

__attribute__((noinline)) double plainWork(const std::vector<double>& v)
{
    return work(v);
}

std::vector<double> values()
{
    std::vector<double> v(1000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = std::sin(double(i) * 0.37) * 1e3 + 1.0 / 3.0;
    return v;
}

} // namespace

// The work run in the build this processor runs best gives the very bits of
// the same work run plainly.
TEST(BestEncoding, AnswersTheSameBitsAsThePlainBuild)
{
    const std::vector<double> v = values();
    const double expected = plainWork(v);
    const double got = inBestEncoding([&]() HB_IN_CLONE { return work(v); });
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " against " << expected;
}
