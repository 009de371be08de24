// The median family of the relief filters (Median, Min Median, Max Median,
// Average, Blur) against the direct per-cell computation, cell for cell:
// radii 1 to 17, with and without a mask, clipped windows of odd and even
// counts, large and negative heights, and grids big enough to run on several
// threads.
#include "patterns/Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace medianfamilytest {

namespace {

using Grid = std::vector<float>;

// The direct computation, as the filters first did it: each cell sorts (or
// sums) its whole disc dx^2 + dy^2 <= r^2, clipped at the border, over the
// integer parts of the heights; cells outside the mask keep their height.
Grid reference(int effect, int radius, const Grid& src, int w, int h, const Mask& mask)
{
    Grid dst(src.size());
    const int r = std::min(std::max(1, radius), std::max(w, h));
    std::vector<int> span(size_t(2 * r + 1));
    for (int dy = -r; dy <= r; ++dy)
        span[size_t(dy + r)] = int(std::sqrt(double(r) * r - double(dy) * dy) + 1e-9);
    std::vector<long long> values;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t index = size_t(y) * w + x;
            if (!mask.passes(x, y)) {
                dst[index] = src[index];
                continue;
            }
            std::vector<float> window;
            for (int dy = std::max(-r, -y); dy <= std::min(r, h - 1 - y); ++dy) {
                const int half = span[size_t(dy + r)];
                for (int xx = std::max(x - half, 0); xx <= std::min(x + half, w - 1); ++xx)
                    window.push_back(std::trunc(src[size_t(y + dy) * w + xx]));
            }
            long long result;
            if (effect == Filter::Average || effect == Filter::Blur) {
                float sum = 0;
                for (float v : window)
                    sum = std::trunc(sum + v);
                const int count = int(window.size());
                result = (static_cast<long long>(sum) + count / 2) / count;
            } else {
                values.assign(window.begin(), window.end());
                std::sort(values.begin(), values.end());
                const size_t n = values.size();
                if (effect == Filter::MinMedian)
                    result = values[n < 2 ? 0 : 1];
                else if (effect == Filter::MaxMedian)
                    result = values[n < 2 ? 0 : n - 2];
                else
                    result = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
            }
            dst[index] = float(result);
        }
    }
    return dst;
}

struct Heights {
    const char* name;
    float low, high;
    bool fractions;
};

Grid heights(const Heights& kind, int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pick(kind.low, kind.high);
    Grid g(size_t(w) * h);
    for (float& v : g)
        v = float(kind.fractions ? pick(rng) : std::floor(pick(rng)));
    // Runs of equal heights, as reliefs have, so that windows hold repeats.
    for (size_t i = 0; i + 3 < g.size(); i += 7)
        g[i + 1] = g[i + 2] = g[i];
    return g;
}

Mask checkered(int w, int h)
{
    Mask m(0, 0, w, h);
    m.data->set(true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 3 + y / 2) % 3 == 0)
                m.data->set(x, y, false);
    return m;
}

void expectSame(int effect, int radius, const Grid& src, int w, int h, const Mask& mask, const char* what)
{
    const Grid expected = reference(effect, radius, src, w, h, mask);
    Grid got(src.size(), -12345.0f);
    ASSERT_TRUE(Filter::apply(effect, radius, src.data(), got.data(), w, h, mask));
    int wrong = 0;
    for (size_t i = 0; i < got.size() && wrong < 5; ++i) {
        if (got[i] != expected[i]) {
            ++wrong;
            ADD_FAILURE() << Filter::effectName(effect).toStdString() << " r " << radius << " " << what
                          << ": cell (" << i % size_t(w) << ", " << i / size_t(w) << ") " << got[i]
                          << " instead of " << expected[i];
        }
    }
}

const int effects[] = {Filter::Median, Filter::MinMedian, Filter::MaxMedian, Filter::Average, Filter::Blur};

const Heights kinds[] = {
    {"small integers", 0, 256, false},            // the running sum applies to Average
    {"heights with fractions", 0, 1048576, true}, // the defining sum for Average
    {"above 65535", 65536, 3000000, true},        // a range wider than the direct bins
    {"negative", -70000, 500, true},
    {"large negative integers", -2e9f, -1e9f, false},
    {"small negative integers", -3000, 3000, false}, // the running sum with negative terms
};

} // namespace

TEST(MedianFamily, SameAsTheDirectComputationCellForCell)
{
    // 23 x 19: a radius-17 disc is clipped on every side, giving windows of
    // odd and even counts.
    const int w = 23, h = 19;
    const Mask none;
    const Mask mask = checkered(w, h);
    unsigned seed = 1;
    for (const Heights& kind : kinds) {
        const Grid src = heights(kind, w, h, seed++);
        for (int effect : effects)
            for (int radius : {1, 2, 5, 10, 17}) {
                expectSame(effect, radius, src, w, h, none, kind.name);
                expectSame(effect, radius, src, w, h, mask, kind.name);
            }
    }
}

TEST(MedianFamily, ThinGridsAndSingleCells)
{
    const Heights kind = {"mixed", -300, 300, true};
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 1}, {2, 2}})
        for (int effect : effects)
            for (int radius : {1, 2, 17})
                expectSame(effect, radius, heights(kind, w, h, 7), w, h, Mask(), "thin");
}

TEST(MedianFamily, LargeGridsOnSeveralThreads)
{
    const int w = 301, h = 203;
    const Mask mask = checkered(w, h);
    for (const Heights& kind : {kinds[0], kinds[2]}) {
        const Grid src = heights(kind, w, h, 99);
        for (int effect : effects) {
            expectSame(effect, 5, src, w, h, Mask(), kind.name);
            expectSame(effect, 10, src, w, h, mask, kind.name);
        }
    }
}

TEST(MedianFamily, EveryRadiusUpToTen)
{
    // Few distinct heights (many ties) and many, on a grid wider and taller
    // than the widest window.
    struct Case {
        Heights kind;
        unsigned seed;
    };
    const Case cases[] = {
        {{"ties", 0, 6, false}, 3},
        {{"wide integers", 0, 1048576, false}, 4},
        {{"mixed signs", -5000, 5000, true}, 5},
    };
    const int w = 47, h = 41;
    const Mask mask = checkered(w, h);
    for (const Case& c : cases) {
        const Grid src = heights(c.kind, w, h, c.seed);
        for (int effect : effects)
            for (int radius = 1; radius <= 10; ++radius) {
                expectSame(effect, radius, src, w, h, Mask(), c.kind.name);
                expectSame(effect, radius, src, w, h, radius % 2 ? mask : Mask(), c.kind.name);
            }
    }
}

TEST(MedianFamily, GridsOfSeveralTilesEachWay)
{
    // Windows meet tile seams across and down, with and without a mask.
    const int w = 520, h = 500;
    const Mask mask = checkered(w, h);
    const Heights kind = {"wide integers", 0, 1048576, false};
    const Grid src = heights(kind, w, h, 21);
    for (int effect : effects) {
        expectSame(effect, 1, src, w, h, mask, kind.name);
        expectSame(effect, 3, src, w, h, Mask(), kind.name);
    }
}

TEST(MedianFamily, WindowsWiderThanTheGridOnBothSidesOfTheTiledRadius)
{
    // The radius is kept below the grid's longer side, so that it is not bounded.
    const int w = 70, h = 30;
    const Mask mask = checkered(w, h);
    for (const Heights& kind : {kinds[0], kinds[3]}) {
        const Grid src = heights(kind, w, h, 8);
        for (int effect : effects)
            for (int radius : {63, 64, 65}) {
                expectSame(effect, radius, src, w, h, Mask(), kind.name);
                expectSame(effect, radius, src, w, h, mask, kind.name);
            }
    }
}

} // namespace medianfamilytest
