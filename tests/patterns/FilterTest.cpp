// The relief filter toolkit: each effect's rule on small grids worked by
// hand, masks, zero divisors, the Gaussian kernel, the histogram, the
// rotation resampler and the worker thread.
#include "patterns/Filter.h"
#include "patterns/FilterDoneEvent.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <cmath>
#include <vector>

namespace filtertest {

namespace {

using Grid = std::vector<float>;

Grid run(int effect, int amount, const Grid& src, int w, int h, const Mask& mask = Mask())
{
    Grid dst = src;
    EXPECT_TRUE(Filter::apply(effect, amount, src.data(), dst.data(), w, h, mask));
    return dst;
}

} // namespace

TEST(Filter, EffectNames)
{
    const std::pair<int, const char*> cases[] = {
        {0, "No Filter"},   {1, "Rotate"},  {2, "Flip Horizontally"}, {4, "Flip Both"},
        {5, "Raise/Lower"}, {9, "Blur"},    {11, "Quantize"},         {14, "High Pass"},
        {17, "Max Median"}, {19, "Invert"}, {20, "Unknown Filter"},   {-1, "Unknown Filter"},
    };
    for (auto [effect, name] : cases)
        EXPECT_EQ(Filter::effectName(effect), QString::fromLatin1(name)) << effect;
}

TEST(Filter, PatchAndUnknownEffectsLeaveTheDestinationButStillReport)
{
    Filter filter;
    QSignalSpy spy(&filter, &Filter::done);
    const Grid src = {1, 2, 3, 4};
    for (int effect : {0, 1, 8, 20}) {
        Grid dst = {9, 9, 9, 9};
        EXPECT_TRUE(Filter::apply(effect, 3, src.data(), dst.data(), 2, 2, Mask(), &filter));
        EXPECT_EQ(dst, Grid(4, 9)) << effect;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 4);
}

TEST(Filter, Flips)
{
    const Grid src = {1, 2, 3, 4, 5, 6}; // 3 x 2
    EXPECT_EQ(run(Filter::FlipHorizontally, 0, src, 3, 2), (Grid{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(run(Filter::FlipVertically, 0, src, 3, 2), (Grid{4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(run(Filter::FlipBoth, 0, src, 3, 2), (Grid{6, 5, 4, 3, 2, 1}));
}

TEST(Filter, RaiseLowerClampsAndSkipsEmptyCells)
{
    EXPECT_EQ(run(Filter::RaiseLower, -5000, {3000, 0, 7000.9f}, 3, 1), (Grid{0, 0, 2000}));
    EXPECT_EQ(run(Filter::RaiseLower, 10, {1048570, 0}, 2, 1), (Grid{1048576, 0}));
}

TEST(Filter, InvertTurnsTheReliefUpsideDown)
{
    EXPECT_EQ(run(Filter::Invert, 0, {1, 1048576, 0, 1000.7f}, 4, 1), (Grid{1048576, 1, 0, 1047577}));
}

TEST(Filter, RoundEdgesLowersTheOutermostRing)
{
    Grid src(25, 0);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            src[size_t(y) * 5 + x] = 500;
    const Grid dst = run(Filter::RoundEdges, 0, src, 5, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool block = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            const float expected = !block ? 0 : (x == 2 && y == 2 ? 500 : 1);
            EXPECT_EQ(dst[size_t(y) * 5 + x], expected) << x << "," << y;
        }
    }
    // The grid's own border counts as an edge.
    EXPECT_EQ(run(Filter::RoundEdges, 0, Grid(9, 8), 3, 3), (Grid{1, 1, 1, 1, 8, 1, 1, 1, 1}));
}

TEST(Filter, TrimEdgesPeelsOneRingPerRound)
{
    Grid heights(49, 0);
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x)
            heights[size_t(y) * 7 + x] = 40;
    Grid dst = heights;
    EXPECT_TRUE(Filter::trimEdges(1, nullptr, dst.data(), 7, 7, Mask()));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(dst[size_t(y) * 7 + x], x >= 2 && x <= 4 && y >= 2 && y <= 4 ? 40 : 0) << x << "," << y;
    dst = heights;
    Filter::trimEdges(0, nullptr, dst.data(), 7, 7, Mask());
    EXPECT_EQ(dst, heights);
}

TEST(Filter, MedianFamilyAtACorner)
{
    // Radius 1 at (0, 0): the cell and its two edge neighbours, 30 10 20.
    const Grid src = {30, 10, 99, 20, 99, 99, 99, 99, 99};
    struct Case {
        int effect;
        float corner;
    };
    for (Case c : {Case{Filter::Median, 20}, Case{Filter::MinMedian, 20}, Case{Filter::MaxMedian, 20},
                   Case{Filter::Average, 20}, Case{Filter::Blur, 20}})
        EXPECT_EQ(run(c.effect, 1, src, 3, 3)[0], c.corner) << c.effect;
    // At the centre all five of the disc: 10 20 99 99 99 → median 99,
    // second smallest 20, second largest 99, average (327 + 2) / 5 = 65.
    const Grid mid = {99, 10, 99, 20, 99, 99, 99, 99, 99};
    EXPECT_EQ(run(Filter::Median, 1, mid, 3, 3)[4], 99);
    EXPECT_EQ(run(Filter::MinMedian, 1, mid, 3, 3)[4], 20);
    EXPECT_EQ(run(Filter::Average, 1, mid, 3, 3)[4], 65);
    // An even count takes the mean of the two middle values: a 2 x 1 grid.
    EXPECT_EQ(run(Filter::Median, 1, {10, 21}, 2, 1), (Grid{15, 15}));
}

TEST(Filter, HugeAmountsStayBounded)
{
    // A radius or kernel far past the grid reads the whole grid, without
    // asking for a window the size of the amount.
    const Grid src = {1, 2, 3, 4, 5, 6, 7, 8, 90};
    EXPECT_EQ(run(Filter::Median, 1 << 30, src, 3, 3), Grid(9, 5));
    QElapsedTimer clock;
    clock.start();
    const Grid smooth = run(Filter::Smooth, 1 << 30, src, 3, 3);
    EXPECT_LT(clock.elapsed(), 2000);
    for (float v : smooth)
        EXPECT_TRUE(v >= 1 && v <= 90) << v;
}

TEST(Filter, DenoiseTakesTheMirroredMedian)
{
    // A spike in a flat field goes; the mirrored window at the border reads
    // row 1 for row -1.
    Grid src(25, 100);
    src[12] = 5000;
    EXPECT_EQ(run(Filter::Denoise, 1, src, 5, 5), Grid(25, 100));
    const Grid edge = {7, 1, 7, 50, 50, 50, 50, 50, 50}; // 3 x 3
    // (1, 0): window rows 1, 0, 1 → 50 50 50 / 7 1 7 / 50 50 50 → median 50.
    EXPECT_EQ(run(Filter::Denoise, 1, edge, 3, 3)[1], 50);
}

TEST(Filter, QuantizeStretchesAndRaisesToTheNextStep)
{
    // lo 1, hi 524289: scale 2, four levels of 262144.
    const Grid src = {1, 100000, 200000, 524289, 0};
    EXPECT_EQ(run(Filter::Quantize, 4, src, 5, 1), (Grid{262144, 262144, 524288, 1048576, 0}));
    // Outside the mask cells are stretched, not quantised.
    Mask m(0, 0, 5, 1);
    m.data->set(true);
    m.data->set(1, 0, false);
    EXPECT_EQ(run(Filter::Quantize, 4, src, 5, 1, m)[1], 200000);
}

TEST(Filter, SmoothSpreadsASingleCellByTheGaussian)
{
    Grid src(81, 0);
    src[4 * 9 + 4] = 1600;
    const Grid dst = run(Filter::Smooth, 0, src, 9, 9);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const int d = std::abs(x - 4) + std::abs(y - 4);
            const bool near = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
            const float expected = !near ? 0 : d == 0 ? 400 : d == 1 ? 200 : 100;
            EXPECT_EQ(dst[size_t(y) * 9 + x], expected) << x << "," << y;
        }
    }
}

TEST(Filter, GaussianKernelRows)
{
    const std::vector<int> small = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    for (int amount : {0, 1}) {
        const Filter::Kernel_Matrix k = Filter::gaussian(amount / 5.0 + 0.6, amount + 3);
        EXPECT_EQ(k.n, 3);
        EXPECT_EQ(k.weights, small) << amount;
    }
    const Filter::Kernel_Matrix five = Filter::gaussian(2 / 5.0 + 0.6, 5);
    EXPECT_EQ(five.n, 5);
    EXPECT_EQ(five.weights, (std::vector<int>{1,  4, 7, 4,  1,  4,  20, 33, 20, 4, 7, 33, 54,
                                              33, 7, 4, 20, 33, 20, 4,  1,  4,  7, 4, 1}));
    const Filter::Kernel_Matrix nine = Filter::gaussian(6 / 5.0 + 0.6, 9);
    EXPECT_EQ(nine.n, 9);
    // The corners are the unit of the others, 1 or 0 where the division
    // rounds just below 1; the centre is e^(2 x 16 / (2 x 1.8^2)) = 139 times one.
    for (int corner : {0, 8, 72, 80})
        EXPECT_LE(nine.weights[size_t(corner)], 1) << corner;
    EXPECT_EQ(nine.weights[40], 139);
    EXPECT_EQ(nine.weights[4], 11);
}

TEST(Filter, KernelWithoutWeightInsideTheGridKeepsTheCell)
{
    Filter::Kernel_Matrix k;
    k.n = 3;
    k.weights = {0, 0, 0, 0, 0, 0, 0, 0, 5}; // only the bottom-right neighbour
    Grid dst(4, -1);
    const Grid src = {10, 20, 30, 40};
    EXPECT_TRUE(Filter::applyKernel(k, src.data(), dst.data(), 2, 2, Mask()));
    EXPECT_EQ(dst, (Grid{40, 20, 30, 40}));
}

TEST(Filter, ZeroSumKernelsGiveADefinedRelief)
{
    // Emboss and High Pass divide by a weight sum of 0; the response is added
    // to the cell instead: a flat relief stays as it is, empty cells stay
    // empty, occupied cells stay within 1 and full scale.
    const Grid flat(16, 5000);
    EXPECT_EQ(run(Filter::Emboss, 1, flat, 4, 4), flat);
    EXPECT_EQ(run(Filter::HighPass, 3, flat, 4, 4), flat);

    Grid step(25, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 2; x < 5; ++x)
            step[size_t(y) * 5 + x] = x == 2 ? 10 : 1048576;
    for (int effect : {Filter::Emboss, Filter::HighPass}) {
        const Grid out = run(effect, 1, step, 5, 5);
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_FALSE(std::isnan(out[i]));
            if (step[i] == 0)
                EXPECT_EQ(out[i], 0) << effect << " cell " << i;
            else
                EXPECT_TRUE(out[i] >= 1 && out[i] <= 1048576) << effect << " cell " << i << " " << out[i];
        }
    }
    // High pass sharpens the low side of the step down to 1, the high side stays at full scale.
    const Grid hp = run(Filter::HighPass, 1, step, 5, 5);
    EXPECT_EQ(hp[2 * 5 + 2], 1);
    EXPECT_EQ(hp[2 * 5 + 3], 1048576);
}

TEST(Filter, QuantizeWithoutRangeOrLevelsIsDefined)
{
    // All occupied cells of one height: no stretch, only the step.
    EXPECT_EQ(run(Filter::Quantize, 4, {3000, 0, 3000}, 3, 1), (Grid{262144, 0, 262144}));
    // No level at all counts as one: everything occupied goes to full scale.
    EXPECT_EQ(run(Filter::Quantize, 0, {1, 0, 524289}, 3, 1), (Grid{1048576, 0, 1048576}));
    // An empty grid stays empty.
    EXPECT_EQ(run(Filter::Quantize, 4, Grid(4, 0), 2, 2), Grid(4, 0));
}

TEST(Filter, Histogram)
{
    EXPECT_EQ(Filter::histogram(Grid(6, 0).data(), 3, 2, 4), std::vector<int>(4, 0));
    // Four bins of 262144: 1 and 262143 in bin 1, 262144 in bin 2, full scale
    // clamps into bin 3. Fullest bin (2 counts) reads 3.
    const Grid v = {1, 262143, 262144, 1048576, 0, 0};
    EXPECT_EQ(Filter::histogram(v.data(), 3, 2, 4), (std::vector<int>{0, 3, 2, 2}));
    // No bins or one bin: one bin reading 0, nothing divided by zero.
    EXPECT_EQ(Filter::histogram(v.data(), 3, 2, 0), std::vector<int>{0});
    EXPECT_EQ(Filter::histogram(v.data(), 3, 2, 1), std::vector<int>{0});
    EXPECT_EQ(Filter::histogram(v.data(), 3, 2, -7), std::vector<int>{0});
}

TEST(Filter, MaskedFiltersLeaveUnmaskedCellsUntouched)
{
    // A relief of whole heights with every effect limited to its left half.
    const int w = 12, h = 10;
    Grid src(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src[size_t(y) * w + x] = (x > 1 && x < 10 && y > 1 && y < 8) ? float(1000 + 37 * x + 101 * y) : 0;
    Mask mask(0, 0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            mask.data->set(x, y, true);
    for (int effect : {5, 6, 7, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19}) {
        Grid dst = src;
        ASSERT_TRUE(Filter::apply(effect, 2, src.data(), dst.data(), w, h, mask)) << effect;
        bool changedInside = false;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * w + x;
                if (x >= w / 2)
                    EXPECT_EQ(dst[i], src[i])
                        << Filter::effectName(effect).toStdString() << " at " << x << "," << y;
                else if (dst[i] != src[i])
                    changedInside = true;
            }
        }
        EXPECT_TRUE(changedInside) << Filter::effectName(effect).toStdString();
    }
}

TEST(Filter, RotationResamplerMixesAMillionthOfTheNeighbours)
{
    // A 4 x 3 block of full scale with a zero border, turned by 0 degrees
    // into its diagonal canvas: the result is 5 x 4 with a rim of 1s along
    // the top and left, 1048575 down the last column and row, 1048574 in
    // their corner.
    const int w = 6, h = 5;
    Grid padded(size_t(w) * h, 0);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x)
            padded[size_t(y) * w + x] = 1048576;
    const int n = int(std::sqrt(double(w * w + h * h))) + 1;
    Grid dst(size_t(n) * n, -1);
    const QRect r = Filter::rotate(0.0f, padded.data(), w, h, dst.data(), n, n, false);
    ASSERT_EQ(r.width(), 5);
    ASSERT_EQ(r.height(), 4);
    auto cell = [&](int x, int y) { return dst[size_t(r.top() + y) * n + r.left() + x]; };
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(cell(x, 0), 1) << x;
    for (int y = 1; y < 4; ++y)
        EXPECT_EQ(cell(0, y), 1) << y;
    EXPECT_EQ(cell(0, 0), 0) << "a millionth of a millionth rounds away";
    EXPECT_EQ(cell(2, 2), 1048576);
    EXPECT_EQ(cell(4, 1), 1048575);
    EXPECT_EQ(cell(2, 3), 1048575);
    EXPECT_EQ(cell(4, 3), 1048574);
    // Measuring alone gives the same rectangle.
    EXPECT_EQ(Filter::rotate(0.0f, padded.data(), w, h, nullptr, 0, 0, false), r);
}

TEST(Filter, WorkerThreadGivesTheSameResultAndReportsOnce)
{
    const int w = 300, h = 200;
    Grid src(size_t(w) * h);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = float((i * 7919) % 5000);
    Grid expected = src;
    Filter::apply(Filter::Median, 3, src.data(), expected.data(), w, h, Mask());

    Filter filter;
    QSignalSpy spy(&filter, &Filter::done);
    Grid dst(src.size(), 0);
    Filter::FilterThread* t = filter.thread();
    t->effect = Filter::Median;
    t->amount = 3;
    t->src = src.data();
    t->dst = dst.data();
    t->w = w;
    t->h = h;
    ASSERT_TRUE(filter.start());
    ASSERT_TRUE(spy.wait(20000));
    EXPECT_TRUE(t->ok);
    EXPECT_EQ(dst, expected);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
}

TEST(Filter, WorkerThreadRotatesAJob)
{
    const Grid src = {5, 5, 5, 5, 5, 5}; // 3 x 2
    Filter::RotateInfo job;
    job.src = src.data();
    job.w = 3;
    job.h = 2;
    job.pivotX = 10;
    job.pivotY = 0;
    Filter filter;
    QSignalSpy spy(&filter, &Filter::done);
    filter.thread()->effect = Filter::Rotate;
    filter.thread()->angle = 90;
    filter.thread()->rotateJob = &job;
    ASSERT_TRUE(filter.start());
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(job.dw, 4); // trunc(sqrt(13)) + 1
    EXPECT_EQ(job.dh, 4);
    ASSERT_NE(job.dst, nullptr);
    // The pivot (10, 0) turned by 90 degrees lies at (0, -10).
    EXPECT_EQ(job.shiftX, -10);
    EXPECT_EQ(job.shiftY, -10);
    EXPECT_FALSE(job.rect.isEmpty());
}

TEST(Filter, StaleOrForeignEventsAreIgnored)
{
    Filter filter;
    QSignalSpy spy(&filter, &Filter::done);
    QCoreApplication::postEvent(&filter, new FilterDoneEvent(filter.serial() + 1));
    QCoreApplication::postEvent(&filter, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
    QCoreApplication::postEvent(&filter, new FilterDoneEvent(filter.serial()));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
}

TEST(Filter, DestroyedWhileRunningStopsAndNeverReports)
{
    const int w = 1500, h = 1500;
    Grid src(size_t(w) * h, 1000), dst(src.size(), 0);
    int reports = 0;
    QElapsedTimer clock;
    clock.start();
    {
        Filter filter;
        QObject::connect(&filter, &Filter::done, [&] { ++reports; });
        Filter::FilterThread* t = filter.thread();
        t->effect = Filter::Median;
        t->amount = 10;
        t->src = src.data();
        t->dst = dst.data();
        t->w = w;
        t->h = h;
        ASSERT_TRUE(filter.start());
        EXPECT_FALSE(filter.start()) << "one job at a time";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 0);
    EXPECT_LT(clock.elapsed(), 5000) << "the cancel flag stops the job early";
}

} // namespace filtertest
