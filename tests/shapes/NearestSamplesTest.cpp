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
    // Without the tree every sample is scanned, with the same answers.
    const NearestSamples scanned(points, false);
    for (const double x : {0.0, 37.5, -150.0})
        EXPECT_EQ(scanned.distance(x, x / 2, &hint), tree.distance(x, x / 2, &hint)) << x;
}

// Whole rows at once: the rows through a circle's middle (where the nearest
// sample changes at nearly every probe), rows beside everything, samples
// sharing an x, probes sharing an x, and no samples at all.
TEST(NearestSamples, RowsAgreeWithAScanOfEverySample)
{
    std::vector<NearestSamples::Point> points;
    for (int i = 0; i < 4000; ++i)
        points.push_back({300 * std::cos(i * 0.0015708), 300 * std::sin(i * 0.0015708)});
    for (int i = 0; i < 20; ++i)
        points.push_back({50, double(i * 7 - 60)}); // one column of samples
    points.push_back({-80.5, 10});
    points.push_back({-80.5, 10}); // the same sample twice
    const NearestSamples samples(points);
    NearestSamples::RowScratch scratch;
    std::vector<double> xs;
    for (int x = -420; x <= 420; ++x)
        xs.push_back(x);
    xs.insert(xs.begin() + 400, xs[400]); // a probe twice
    std::vector<double> got(xs.size());
    for (double y : {0.0, 0.5, -1.0, 17.0, 50.0, 299.0, 300.0, 301.0, -450.0, 1000.0}) {
        samples.rowDistances(y, xs.data(), int(xs.size()), got.data(), scratch);
        for (size_t i = 0; i < xs.size(); ++i) {
            double best2 = 1e300;
            for (const auto& p : points)
                best2 = std::min(best2, (p.x - xs[i]) * (p.x - xs[i]) + (p.y - y) * (p.y - y));
            ASSERT_EQ(got[i], std::sqrt(best2)) << "row " << y << ", x " << xs[i];
        }
    }
    // A reach from the row before leaves out samples but not the answers; a
    // reach that leaves every sample out falls back to all of them.
    std::vector<double> lastRow(xs.size()), bounded(xs.size());
    samples.rowDistances(40, xs.data(), int(xs.size()), lastRow.data(), scratch);
    double reach = 0;
    for (double d : lastRow)
        reach = std::max(reach, d + 1);
    samples.rowDistances(41, xs.data(), int(xs.size()), got.data(), scratch);
    samples.rowDistances(41, xs.data(), int(xs.size()), bounded.data(), scratch, reach);
    EXPECT_EQ(bounded, got);
    samples.rowDistances(41, xs.data(), int(xs.size()), bounded.data(), scratch, 0.0);
    EXPECT_EQ(bounded, got) << "a reach of 0 leaves every sample out";
    std::vector<double> none(3, 0.0);
    NearestSamples({}).rowDistances(0, xs.data(), 3, none.data(), scratch);
    EXPECT_LT(none[0], 0);
}

} // namespace
