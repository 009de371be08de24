// Relief clean-up operations on the full-resolution height grid.
#include "patterns/PatternCleanup.h"

#include "patterns/PatternAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// The pattern's full-resolution grid and size. False only when the body is
// reduced and cannot get the memory to expand; then it stays as it was.
bool fullGrid(const Pattern& pattern, float** grid, int* w, int* h)
{
    *grid = nullptr;
    *w = 0;
    *h = 0;
    Pattern::Data* body = pattern.body;
    if (!body)
        return true;
    // The expansion takes place in the body itself, so other patterns sharing that body get the
    // full-size grid as well. Callers may use plain x + y * w indexing only after this.
    if (!body->tryEnsureFullRes())
        return false;
    // A body without cells is no failure: the caller gets a null grid with sizes of 0 and has to
    // test the pointer, not just the return value.
    if (!body->grid || body->gridWidth <= 0 || body->gridHeight <= 0)
        return true;
    *grid = body->grid;
    *w = body->gridWidth;
    *h = body->gridHeight;
    return true;
}

void report(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

// One blur pass along every row, from `in` into `out`.
void blurRows(const float* in, float* out, int w, int h, int r)
{
    // The divisor stays 2r + 1 at the ends of a row too, so cells outside the grid count as 0.
    // With r = 1 the row 4, 8, 0 becomes 4, 4, 2.67: the last cell is (8 + 0) / 3.
    const double div = 2.0 * r + 1.0;
    // The sum starts with cells 0 to r - 1 only, because the loop adds cell i + r before it writes
    // cell i. The limit w keeps a radius wider than the row inside it.
    const int first = std::min(r, w);
    for (int y = 0; y < h; ++y) {
        const float* src = in + static_cast<long long>(y) * w;
        float* dst = out + static_cast<long long>(y) * w;
        double sum = 0;
        for (int i = 0; i < first; ++i)
            sum += src[i];
        for (int i = 0; i < w; ++i) {
            if (i + r < w)
                sum += src[i + r];
            if (i - r - 1 >= 0)
                sum -= src[i - r - 1];
            dst[i] = static_cast<float>(sum / div);
        }
    }
}

// One blur pass along every column, walking the rows so that memory is read
// in order; each column keeps its own running sum.
void blurColumns(const float* in, float* out, int w, int h, int r)
{
    const double div = 2.0 * r + 1.0;
    // Sums are kept as doubles because each one goes through h additions and subtractions, and
    // float rounding would build up down the column.
    std::vector<double> sums(static_cast<size_t>(w), 0.0);
    const int first = std::min(r, h);
    for (int i = 0; i < first; ++i) {
        const float* row = in + static_cast<long long>(i) * w;
        for (int x = 0; x < w; ++x)
            sums[x] += row[x];
    }
    for (int i = 0; i < h; ++i) {
        float* dst = out + static_cast<long long>(i) * w;
        // The row entering the window and the row leaving it, null once they fall outside the
        // grid, so that the inner loop needs no index tests.
        const float* add = i + r < h ? in + static_cast<long long>(i + r) * w : nullptr;
        const float* sub = i - r - 1 >= 0 ? in + static_cast<long long>(i - r - 1) * w : nullptr;
        for (int x = 0; x < w; ++x) {
            double s = sums[x];
            if (add)
                s += add[x];
            if (sub)
                s -= sub[x];
            sums[x] = s;
            dst[x] = static_cast<float>(s / div);
        }
    }
}

QList<unsigned char> zeroMask(long long cells)
{
    return QList<unsigned char>(static_cast<qsizetype>(cells), 0);
}

// Grows a region from the cells on the stack to their four neighbours; visit
// marks a neighbour that belongs and pushes it. Each cell is pushed at most
// once, so any grid works within memory, whatever the shape of the region.
template <typename Visit> void spread(std::vector<unsigned>& stack, int w, int h, Visit&& visit)
{
    // The order in which cells leave the stack does not matter to the result, since visit decides
    // on each cell by itself.
    while (!stack.empty()) {
        const unsigned c = stack.back();
        stack.pop_back();
        const int cx = static_cast<int>(c % static_cast<unsigned>(w));
        const int cy = static_cast<int>(c / static_cast<unsigned>(w));
        // The side tests keep the region from wrapping: without them the left neighbour of column
        // 0 would be the last cell of the row above.
        if (cx > 0)
            visit(c - 1);
        if (cx < w - 1)
            visit(c + 1);
        if (cy > 0)
            visit(c - static_cast<unsigned>(w));
        if (cy < h - 1)
            visit(c + static_cast<unsigned>(w));
    }
}

} // namespace

float PatternCleanup::peak(const float* grid, long long cells)
{
    float top = 0;
    for (long long i = 0; i < cells; ++i)
        top = std::max(top, grid[i]);
    return top;
}

// The even number of passes brings the result back into grid, and scratch is left holding an
// intermediate pass. Two box passes along an axis weigh near cells more than far ones: for r = 1
// the weights are 1, 2, 3, 2, 1 over 9.
void PatternCleanup::boxBlur(float* grid, float* scratch, int w, int h, int r)
{
    for (int round = 0; round < 2; ++round) {
        blurRows(grid, scratch, w, h, r);
        blurColumns(scratch, grid, w, h, r);
    }
}

QList<unsigned char> PatternCleanup::wand(const Pattern& pattern, int x, int y, double tolerance,
                                          bool contiguous, bool* ok)
{
    // Failure is reported first, so an early return for lack of memory needs no report of its own.
    report(ok, false);
    try {
        float* grid;
        int w, h;
        if (!fullGrid(pattern, &grid, &w, &h))
            return {};
        const long long cells = static_cast<long long>(w) * h;
        QList<unsigned char> mask = zeroMask(cells);
        report(ok, true);
        // A seed outside the grid or on an empty cell selects nothing, which still counts as
        // success.
        if (!grid || x < 0 || y < 0 || x >= w || y >= h)
            return mask;
        const double s = grid[static_cast<long long>(y) * w + x];
        if (s <= 0)
            return mask;
        // The tolerance is a share of the whole relief's peak, not of the seed's height: 0.05 with
        // a peak of 1000 accepts 50 either way, whatever the seed.
        const double limit = tolerance * peak(grid, cells);
        auto matches = [&](long long i) {
            const float v = grid[i];
            return v > 0 && std::fabs(v - s) <= limit;
        };
        unsigned char* m = mask.data();
        if (!contiguous) {
            for (long long i = 0; i < cells; ++i)
                m[i] = matches(i) ? 1 : 0;
            return mask;
        }
        std::vector<unsigned> stack;
        const unsigned seed = static_cast<unsigned>(static_cast<long long>(y) * w + x);
        // The seed is marked before it is pushed, as visit does with later cells, so no neighbour
        // can push it a second time.
        m[seed] = 1;
        stack.push_back(seed);
        auto visit = [&](unsigned n) {
            if (!m[n] && matches(n)) {
                m[n] = 1;
                stack.push_back(n);
            }
        };
        spread(stack, w, h, visit);
        return mask;
    } catch (const std::bad_alloc&) {
        // The stack can run out of memory long after success was reported above, so that report is
        // taken back here.
        report(ok, false);
        return {};
    }
}

QList<unsigned char> PatternCleanup::background(const Pattern& pattern, double tolerance, double* level,
                                                bool* ok)
{
    report(ok, false);
    if (level)
        *level = 0;
    try {
        float* grid;
        int w, h;
        if (!fullGrid(pattern, &grid, &w, &h))
            return {};
        const long long cells = static_cast<long long>(w) * h;
        QList<unsigned char> mask = zeroMask(cells);
        report(ok, true);
        // A grid this narrow is all border, with no inside for a plate to surround; the mask stays
        // empty and the level 0.
        if (!grid || w <= 2 || h <= 2)
            return mask;
        auto at = [&](int cx, int cy) { return static_cast<long long>(cy) * w + cx; };

        std::vector<float> ring;
        // The two full rows hold the corners and the two columns leave them out, so each border
        // cell counts once. A 4 x 3 grid gives 8 + 2 = 10 values.
        ring.reserve(static_cast<size_t>(2 * w + 2 * (h - 2)));
        for (int cx = 0; cx < w; ++cx) {
            ring.push_back(grid[at(cx, 0)]);
            ring.push_back(grid[at(cx, h - 1)]);
        }
        for (int cy = 1; cy < h - 1; ++cy) {
            ring.push_back(grid[at(0, cy)]);
            ring.push_back(grid[at(w - 1, cy)]);
        }
        // For an even count this is the upper of the two middle values. nth_element reorders the
        // ring, which is not used again.
        const size_t middle = ring.size() / 2;
        std::nth_element(ring.begin(), ring.begin() + static_cast<long>(middle), ring.end());
        const double plate = ring[middle];
        if (level)
            *level = plate;
        // With a plate of 100, a peak of 1000 and a tolerance of 0.02, cells up to 120 belong to
        // the background.
        const double limit = tolerance * peak(grid, cells) + plate;

        unsigned char* m = mask.data();
        std::vector<unsigned> stack;
        auto visit = [&](long long n) {
            // There is only an upper limit, so empty cells and dips below the plate are taken in
            // too, unlike in wand, which skips empty cells.
            if (!m[n] && grid[n] <= limit) {
                m[n] = 1;
                stack.push_back(static_cast<unsigned>(n));
            }
        };
        // Each border cell that passes is a seed of its own, so background parts that the relief
        // cuts off from one another are all reached.
        for (int cx = 0; cx < w; ++cx) {
            visit(at(cx, 0));
            visit(at(cx, h - 1));
        }
        for (int cy = 1; cy < h - 1; ++cy) {
            visit(at(0, cy));
            visit(at(w - 1, cy));
        }
        spread(stack, w, h, visit);
        return mask;
    } catch (const std::bad_alloc&) {
        report(ok, false);
        return {};
    }
}

Pattern PatternCleanup::remove(const Pattern& pattern, const QList<unsigned char>& mask, double level,
                               bool* ok)
{
    report(ok, false);
    float* source;
    int w, h;
    if (!fullGrid(pattern, &source, &w, &h))
        return Pattern(pattern);
    const long long cells = static_cast<long long>(w) * h;
    // A mask made for another grid size cannot be matched to these cells, so the pattern comes
    // back unchanged and this is reported as success.
    if (!source || mask.size() != cells) {
        report(ok, true);
        return Pattern(pattern);
    }
    Pattern copy(pattern, true);
    if (!copy.body || !copy.body->grid || copy.body == pattern.body)
        return Pattern(pattern); // the copy could not get its grid
    float* grid = copy.body->grid;
    const unsigned char* m = mask.constData();
    for (long long i = 0; i < cells; ++i) {
        if (m[i])
            grid[i] = 0;
    }
    // The peak is taken after the removal, so it belongs to the cells that remain. When they rise
    // no more than 1 above the level, they are left as they are, which also keeps the divisor
    // below above 0.
    if (level > 0) {
        const double top = peak(grid, cells);
        if (top > level + 1) {
            // With a top of 1000 and a level of 200 the stretch is 1.25: 1000 stays 1000 and 600
            // becomes 500. Cells at or below the level end at 1 rather than 0, because 0 would
            // turn them into holes.
            const double stretch = top / (top - level);
            for (long long i = 0; i < cells; ++i) {
                if (grid[i] > 0)
                    grid[i] = static_cast<float>(std::max(1.0, (grid[i] - level) * stretch));
            }
        }
    }
    copy.name = pattern.name;
    copy.setRise(pattern.body->rise);
    copy.body->resolution = pattern.body->resolution;
    report(ok, true);
    return copy;
}

Pattern PatternCleanup::smoothEdges(const Pattern& pattern, int radius, bool* ok)
{
    report(ok, false);
    float* source;
    int w, h;
    if (!fullGrid(pattern, &source, &w, &h))
        return Pattern(pattern);
    const long long cells = static_cast<long long>(w) * h;
    if (radius <= 0 || !source || cells == 0) {
        report(ok, true);
        return Pattern(pattern);
    }
    float* cover = allocPatternData(w, h, "PatternCleanup::smoothEdges");
    float* heights = allocPatternData(w, h, "PatternCleanup::smoothEdges");
    float* scratch = allocPatternData(w, h, "PatternCleanup::smoothEdges");
    // Usable at any point below, since std::free accepts the null of a grid that was not obtained.
    auto freeAll = [&] {
        std::free(cover);
        std::free(heights);
        std::free(scratch);
    };
    if (!cover || !heights || !scratch) {
        freeAll();
        return Pattern(pattern);
    }
    // Coverage and heights are blurred separately so that empty cells can be divided out of the
    // mean later.
    for (long long i = 0; i < cells; ++i) {
        const float v = source[i];
        cover[i] = v > 0 ? 1.0f : 0.0f;
        heights[i] = v > 0 ? v : 0.0f;
    }
    boxBlur(cover, scratch, w, h, radius);
    boxBlur(heights, scratch, w, h, radius);
    // Released before the copy asks for another full grid, and set to null so that freeAll does
    // not free it twice.
    std::free(scratch);
    scratch = nullptr;

    Pattern result(pattern, true);
    if (!result.body || !result.body->grid || result.body == pattern.body) {
        freeAll();
        return Pattern(pattern);
    }
    float* out = result.body->grid;
    for (long long i = 0; i < cells; ++i) {
        const float c = cover[i];
        const float v = source[i];
        if (c < 0.5f) {
            out[i] = 0;
            continue;
        }
        // Both blurs share the same weights and divisor, so the quotient is the mean over covered
        // cells alone. The test above keeps c at 0.5 or more here.
        const float a = heights[i] / c;
        // An empty cell inside the new outline is filled with the local mean. A covered one moves
        // toward that mean by 2 (1 - c): all the way at c = 0.5, half way at 0.75. From 0.999 up
        // it keeps its exact height. The floor of 1 keeps covered cells from becoming holes.
        if (v <= 0)
            out[i] = std::max(a, 1.0f);
        else if (c < 0.999f)
            out[i] = std::max(v + (a - v) * std::clamp(2.0f * (1.0f - c), 0.0f, 1.0f), 1.0f);
        else
            out[i] = v;
    }
    freeAll();
    report(ok, true);
    return result;
}
