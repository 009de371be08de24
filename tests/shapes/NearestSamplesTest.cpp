// The revolve fill's nearest outline sample against a scan of every sample.
#include "shapes/NearestSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TEST(NearestSamples, AgreesWithAScanOfEverySample)
{
    std::mt19937 random(168);
    std::uniform_real_distribution<double> coordinate(-200, 200);
    std::vector<NearestSamples::Point> points;
    // A circle's samples (the revolve's case: many equally far) and loose ones.
    for (int i = 0; i < 2000; ++i)
        points.push_back({100 * std::cos(i * 0.00314159), 100 * std::sin(i * 0.00314159)});
    for (int i = 0; i < 300; ++i)
        points.push_back({coordinate(random), coordinate(random)});
    const NearestSamples tree(points);
    int hint = 0;
    for (int q = 0; q < 500; ++q) {
        const double x = q < 3 ? 0 : coordinate(random), y = q < 3 ? 0 : coordinate(random);
        double best = 1e300;
        for (const auto& p : points)
            best = std::min(best, std::hypot(p.x - x, p.y - y));
        EXPECT_NEAR(tree.distance(x, y, &hint), best, 1e-9) << x << ", " << y;
    }
    EXPECT_LT(NearestSamples({}).distance(0, 0, &hint), 0);
}

} // namespace
