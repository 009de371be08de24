// The revolve fill's nearest outline sample against a scan of every sample.
#include "shapes/NearestSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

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

// Rows measured as the revolve fill measures them (each probe bounded by the
// nearest sample of the probe above, walked along the outline) give the same
// distances as the envelope of every sample and as a scan, over outlines
// that break the walk: a disc (its centre on a probe), a thin sliver, a
// single point, samples on cell borders, two outlines far apart, huge and
// tiny figures.
struct RowCase {
    std::string label;
    std::function<std::vector<NearestSamples::Point>()> samples;
    int x0, x1, y0, y1;
};

std::vector<NearestSamples::Point> ring(double cx, double cy, double r, int n)
{
    std::vector<NearestSamples::Point> p;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * 3.14159265358979 / n;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        const double b = (i + 1) * 2 * 3.14159265358979 / n;
        // The midpoint as the fill adds it, a little inside the circle.
        p.push_back({(cx + r * std::cos(a) + cx + r * std::cos(b)) / 2,
                     (cy + r * std::sin(a) + cy + r * std::sin(b)) / 2});
    }
    return p;
}

TEST(NearestSamples, BoundedRowsAgreeWithEverySample)
{
    const std::vector<RowCase> cases = {
        {"disc", [] { return ring(60, 60, 50, 800); }, 8, 112, 8, 112},
        {"disc off the cells", [] { return ring(60.3, 59.7, 49.6, 700); }, 8, 112, 8, 112},
        {"tiny disc", [] { return ring(3, 3, 0.7, 40); }, 0, 6, 0, 6},
        {"huge disc, rows near its middle", [] { return ring(0, 0, 1e5, 4000); }, -100, 100, -4, 4},
        {"sliver",
         [] {
             std::vector<NearestSamples::Point> p;
             for (int i = 0; i <= 400; ++i)
                 p.push_back({i * 0.25, 20 + 0.001 * (i % 2)});
             for (int i = 400; i >= 0; --i)
                 p.push_back({i * 0.25, 20.002});
             return p;
         },
         -5, 105, 10, 30},
        {"one point",
         [] {
             return std::vector<NearestSamples::Point>{{7, 7}};
         },
         0, 14, 0, 14},
        {"one point on a cell",
         [] {
             return std::vector<NearestSamples::Point>{{7, 7}, {7, 7}};
         },
         0, 14, 0, 14},
        {"samples on cell borders",
         [] {
             std::vector<NearestSamples::Point> p;
             for (int i = 0; i < 40; ++i)
                 p.push_back({double(i), 0}), p.push_back({39, double(i)}), p.push_back({39.0 - i, 39}),
                     p.push_back({0, 39.0 - i});
             return p;
         },
         0, 39, 0, 39},
        {"two outlines",
         [] {
             auto p = ring(20, 20, 15, 300);
             const auto q = ring(90, 30, 12, 200);
             p.insert(p.end(), q.begin(), q.end());
             return p;
         },
         0, 110, 0, 50},
    };
    for (const RowCase& c : cases) {
        const std::vector<NearestSamples::Point> points = c.samples();
        const NearestSamples samples(points, false);
        NearestSamples::RowScratch scratch;
        std::vector<double> xs, last, got, bound2, reference;
        std::vector<int> nearest, lastNearest;
        for (int x = c.x0; x <= c.x1; ++x)
            xs.push_back(x);
        const size_t n = xs.size();
        for (int y = c.y0; y <= c.y1; ++y) {
            got.assign(n, 0);
            reference.assign(n, 0);
            nearest.assign(n, 0);
            const double* bounds = nullptr;
            if (!lastNearest.empty()) {
                bound2.assign(n, 0);
                for (size_t i = 0; i < n; ++i) {
                    nearest[i] = lastNearest[i];
                    bound2[i] = samples.bestFrom(xs[i], y, &nearest[i]);
                }
                bounds = bound2.data();
            }
            samples.rowNearest(y, xs.data(), int(n), bounds, got.data(), nearest.data(), scratch);
            samples.rowDistances(y, xs.data(), int(n), reference.data(), scratch);
            for (size_t i = 0; i < n; ++i) {
                double best2 = 1e300;
                for (const auto& p : points)
                    best2 = std::min(best2, (p.x - xs[i]) * (p.x - xs[i]) + (p.y - y) * (p.y - y));
                ASSERT_EQ(got[i], reference[i]) << c.label << ": row " << y << ", x " << xs[i];
                // The envelope's boundaries round: where many samples are
                // equally far (a disc's centre) its answer may be the scan's
                // next double, as the envelope of every sample's is.
                ASSERT_NEAR(got[i], std::sqrt(best2), 1e-12 * (1 + got[i])) << c.label << ": row " << y;
                // The sample named is one at that distance.
                const auto& p = points[size_t(nearest[i])];
                ASSERT_EQ(std::sqrt((p.x - xs[i]) * (p.x - xs[i]) + (p.y - y) * (p.y - y)), got[i])
                    << c.label;
            }
            lastNearest = nearest;
        }
    }
    std::vector<double> xs = {0, 1, 2}, out(3, 0);
    std::vector<int> nearest(3, 0);
    NearestSamples::RowScratch scratch;
    NearestSamples({}).rowNearest(0, xs.data(), 3, nullptr, out.data(), nearest.data(), scratch);
    EXPECT_LT(out[0], 0);
    EXPECT_EQ(nearest[0], -1);
}

} // namespace
