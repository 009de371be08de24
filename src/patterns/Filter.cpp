// Relief filters on height grids, the rotation resampler, the histogram and
// the worker thread that runs one filter job off the owner's thread.
#include "patterns/Filter.h"

#include "geometry/MooreTrace.h"
#include "geometry/Rounding.h"
#include "patterns/DiscHistogram.h"
#include "patterns/FilterDoneEvent.h"
#include "patterns/PatternAlloc.h"
#include "patterns/RankHistogram.h"
#include "patterns/RotateResampler.h"
#include "core/RowThreads.h"
#include "patterns/TileRanks.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr float Full = 1048576.0f;

inline long long at(int x, int y, int w)
{
    return static_cast<long long>(y) * w + x;
}

inline bool cancelled(const Filter* filter)
{
    return filter && filter->isCancelled();
}

inline float whole(float v)
{
    return std::trunc(v);
}

// The neighbour index of a 3 x 3 window, mirrored at the border: row -1 is
// row 1, row n is row n - 2. A line of one cell mirrors onto itself.
inline int mirror(int i, int n)
{
    if (i < 0)
        return n > 1 ? 1 : 0;
    if (i >= n)
        return n > 1 ? n - 2 : 0;
    return i;
}

// The nine heights of the mirrored window of (x, y), top-left first.
inline void window3(const float* src, int w, int h, int x, int y, float v[9])
{
    int k = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        const int yy = mirror(y + dy, h);
        for (int dx = -1; dx <= 1; ++dx)
            v[k++] = src[at(mirror(x + dx, w), yy, w)];
    }
}

// Runs `passes` passes of a per-cell rule: the first reads the source, each
// further one a copy of the destination in one scratch grid.
template <typename Pass> bool multiPass(int passes, const float* src, float* dst, int w, int h, Pass pass)
{
    passes = std::max(1, passes);
    float* scratch = nullptr;
    if (passes > 1) {
        scratch = allocPatternData(w, h, "Filter scratch");
        if (!scratch)
            return false;
    }
    bool ok = pass(src);
    for (int p = 1; ok && p < passes; ++p) {
        std::memcpy(scratch, dst, static_cast<size_t>(w) * h * sizeof(float));
        ok = pass(scratch);
    }
    std::free(scratch);
    return ok;
}

bool validGrid(const float* src, const float* dst, int w, int h)
{
    return src && dst && w > 0 && h > 0;
}

} // namespace

// ---- the worker ----

Filter::RotateInfo::~RotateInfo()
{
    std::free(dst);
}

Filter::FilterThread::~FilterThread()
{
    wait();
}

void Filter::FilterThread::run()
{
    // The job runs without posting; the done event follows once the result
    // is stored, so the owner reads it when done() arrives.
    bool result;
    if (effect == Rotate)
        result = Filter::rotate(angle, rotateJob, nullptr);
    else
        result = Filter::apply(effect, amount, src, dst, w, h, mask, filter);
    ok = result;
    Filter::finished(filter);
}

Filter::Filter() : m_thread(new FilterThread(this)) {}

Filter::~Filter()
{
    m_cancel = true;
    m_thread->wait();
    // A done event still queued carries the old serial and is ignored.
    ++m_serial;
    delete m_thread;
}

bool Filter::start()
{
    if (m_thread->isRunning())
        return false;
    m_cancel = false;
    m_thread->ok = false;
    m_thread->start();
    return true;
}

void Filter::finished(Filter* filter)
{
    if (filter && !filter->isCancelled())
        QCoreApplication::postEvent(filter, new FilterDoneEvent(filter->m_serial));
}

void Filter::customEvent(QEvent* event)
{
    if (event->type() != FilterDoneEvent::EventType)
        return;
    if (static_cast<FilterDoneEvent*>(event)->serial == m_serial)
        emit done();
}

QString Filter::effectName(int effect)
{
    static const char* const names[] = {
        "No Filter",  "Rotate",      "Flip Horizontally", "Flip Vertically",
        "Flip Both",  "Raise/Lower", "Round Edges",       "Trim Edges",
        "Patch",      "Blur",        "Denoise",           "Quantize",
        "Emboss",     "Smooth",      "High Pass",         "Median",
        "Min Median", "Max Median",  "Average",           "Invert",
    };
    if (effect < 0 || effect >= static_cast<int>(std::size(names)))
        return QStringLiteral("Unknown Filter");
    return QString::fromLatin1(names[effect]);
}

// ---- dispatch ----

bool Filter::apply(int effect, int amount, const float* src, float* dst, int w, int h, const Mask& mask,
                   Filter* filter)
{
    // The worker thread posts for itself once it has stored the result.
    Filter* poster = filter && QThread::currentThread() == filter->m_thread ? nullptr : filter;
    bool ok;
    try {
        ok = dispatch(effect, amount, src, dst, w, h, mask, filter);
    } catch (const std::exception&) {
        // A window or kernel too large for the memory left: the job fails,
        // the program goes on.
        ok = false;
    }
    finished(poster);
    return ok;
}

bool Filter::dispatch(int effect, int amount, const float* src, float* dst, int w, int h, const Mask& mask,
                      Filter* filter)
{
    static const int emboss[9] = {0, 0, 1, 0, 0, 0, -1, 0, 0};
    static const int highPass[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    bool ok = true;
    switch (effect) {
    case FlipHorizontally: ok = flip(true, false, src, dst, w, h, mask, filter); break;
    case FlipVertically: ok = flip(false, true, src, dst, w, h, mask, filter); break;
    case FlipBoth: ok = flip(true, true, src, dst, w, h, mask, filter); break;
    case RaiseLower: ok = raiseLower(amount, src, dst, w, h, mask, filter); break;
    case RoundEdges: ok = roundEdges(src, dst, w, h, mask, filter); break;
    case TrimEdges: ok = trimEdges(amount, src, dst, w, h, mask, filter); break;
    case Blur:
    case Median:
    case MinMedian:
    case MaxMedian:
    case Average: ok = median(effect == Blur ? Average : effect, amount, src, dst, w, h, mask, filter); break;
    case Denoise: ok = denoise(amount, src, dst, w, h, mask, filter); break;
    case Quantize: ok = quantize(amount, src, dst, w, h, mask, filter); break;
    case Emboss: ok = applyKernel(emboss, amount, src, dst, w, h, mask, filter); break;
    case HighPass: ok = applyKernel(highPass, amount, src, dst, w, h, mask, filter); break;
    case Smooth: {
        const int a = std::clamp(amount, 0, 1 << 24);
        // No cell of a kernel wider than twice the grid ever lies on it: the
        // side stays within that, so a large amount cannot ask for a kernel
        // that fills the memory.
        const int side = static_cast<int>(std::min<long long>(a + 3LL, 2LL * std::max(w, h) + 1));
        ok = applyKernel(gaussian(a / 5.0 + 0.6, side), src, dst, w, h, mask, filter);
        break;
    }
    case Invert: ok = invert(src, dst, w, h, mask, filter); break;
    default: break; // No Filter, Rotate, Patch and unknown numbers change nothing
    }
    return ok;
}

// ---- the filters ----

bool Filter::flip(bool leftRight, bool topBottom, const float* src, float* dst, int w, int h, const Mask&,
                  Filter* filter)
{
    if (!validGrid(src, dst, w, h))
        return false;
    if (!leftRight && !topBottom)
        return true;
    for (int y = 0; y < h; ++y) {
        const float* in = src + at(0, topBottom ? h - 1 - y : y, w);
        float* out = dst + at(0, y, w);
        if (leftRight) {
            for (int x = 0; x < w; ++x)
                out[x] = in[w - 1 - x];
        } else {
            std::memcpy(out, in, static_cast<size_t>(w) * sizeof(float));
        }
        if (cancelled(filter))
            return false;
    }
    return true;
}

bool Filter::raiseLower(int amount, const float* src, float* dst, int w, int h, const Mask& mask,
                        Filter* filter)
{
    if (!validGrid(src, dst, w, h))
        return false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const long long v = static_cast<long long>(whole(src[at(x, y, w)]));
            if (v == 0 || !mask.passes(x, y))
                continue;
            dst[at(x, y, w)] = static_cast<float>(std::clamp(v + amount, 0LL, 1048576LL));
            if (cancelled(filter))
                return false;
        }
    }
    return true;
}

bool Filter::roundEdges(const float* src, float* dst, int w, int h, const Mask& mask, Filter* filter)
{
    if (!validGrid(src, dst, w, h))
        return false;
    auto empty = [&](int x, int y) { return whole(src[at(x, y, w)]) == 0; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float v = whole(src[at(x, y, w)]);
            bool edge = false;
            if (v != 0 && mask.passes(x, y)) {
                edge = x == 0 || y == 0 || x == w - 1 || y == h - 1 || empty(x - 1, y) || empty(x + 1, y) ||
                       empty(x, y - 1) || empty(x, y + 1);
            }
            dst[at(x, y, w)] = edge ? 1.0f : v;
        }
        if (cancelled(filter))
            return false;
    }
    return true;
}

bool Filter::trimEdges(int rings, const float*, float* dst, int w, int h, const Mask& mask, Filter* filter)
{
    if (!dst || w <= 0 || h <= 0)
        return false;
    for (int round = 0; round < rings; ++round) {
        const PathList outlines = mooreTrace(dst, w, h, 0, 0, 0, -1);
        if (outlines.isEmpty())
            break;
        for (int i = 0; i < outlines.count(); ++i) {
            const Path* path = outlines.at(i);
            if (path->isEmpty() || path->scale() != 1)
                continue;
            for (const Path::GridPoint& p : path->gridPoints()) {
                if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h || !mask.passes(p.x, p.y))
                    continue;
                dst[at(p.x, p.y, w)] = 0;
                if (cancelled(filter))
                    return false;
            }
        }
    }
    return true;
}

namespace {

inline long long wholeValue(float v)
{
    return wholeHeight(v);
}

// The disc window dx^2 + dy^2 <= r^2 of a cell, clipped at the grid's border:
// its half-width on each row, and the rows, first to last, of a cell's row.
struct Disc {
    Disc(int radius, int h) : r(radius), rows(h), span(static_cast<size_t>(2 * radius + 1))
    {
        for (int dy = -r; dy <= r; ++dy)
            span[static_cast<size_t>(dy + r)] = static_cast<int>(std::sqrt(double(r) * r - double(dy) * dy) + 1e-9);
        for (int s : span)
            cells += 2LL * s + 1;
    }
    int half(int dy) const { return span[static_cast<size_t>(dy + r)]; }
    int first(int y) const { return std::max(-r, -y); }
    int last(int y) const { return std::min(r, rows - 1 - y); }

    int r;
    int rows;
    std::vector<int> span;
    long long cells = 0; // of the whole disc
};

// Slides the disc along row y: enter(x, y) and leave(x, y) for each cell
// entering and leaving the window as it moves, then at(x) for every cell of
// the row, and finally leaves the window empty again.
template <typename Enter, typename Leave, typename At>
void slideRow(const Disc& disc, int y, int w, Enter enter, Leave leave, At at)
{
    const int dyFirst = disc.first(y), dyLast = disc.last(y);
    for (int dy = dyFirst; dy <= dyLast; ++dy)
        for (int xx = 0, end = std::min(disc.half(dy), w - 1); xx <= end; ++xx)
            enter(xx, y + dy);
    for (int x = 0; x < w; ++x) {
        if (x > 0) {
            for (int dy = dyFirst; dy <= dyLast; ++dy) {
                const int half = disc.half(dy);
                if (x - 1 - half >= 0)
                    leave(x - 1 - half, y + dy);
                if (x + half < w)
                    enter(x + half, y + dy);
            }
        }
        at(x);
    }
    for (int dy = dyFirst; dy <= dyLast; ++dy)
        for (int xx = std::max(0, w - 1 - disc.half(dy)); xx < w; ++xx)
            leave(xx, y + dy);
}

// Runs job(i, scratch) for i from 0 to count - 1 on `threads` threads, each
// with scratch state of its own from makeScratch(); jobs are handed out
// `batch` at a time. False when cancelled or when a thread could not get its
// memory.
template <typename MakeScratch, typename Job>
bool forJobs(int count, int batch, int threads, const Filter* filter, MakeScratch makeScratch, Job job)
{
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    auto worker = [&]() {
        try {
            auto scratch = makeScratch();
            for (;;) {
                const int first = next.fetch_add(batch);
                if (first >= count || failed)
                    return;
                for (int i = first; i < std::min(count, first + batch); ++i)
                    job(i, scratch);
                if (cancelled(filter)) {
                    failed = true;
                    return;
                }
            }
        } catch (const std::exception&) {
            failed = true;
        }
    };
    std::vector<std::thread> pool;
    try {
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(worker);
    } catch (const std::exception&) {
        // Fewer helpers than hoped: the jobs still all get done.
    }
    worker();
    for (std::thread& t : pool)
        t.join();
    return !failed;
}

// How many threads a job of about `work` cell visits deserves.
int threadsFor(long long work)
{
    return static_cast<int>(
        std::clamp<long long>(work / 200000, 1, std::min(8u, RowThreads::hardwareThreads())));
}

// Runs rowJob(y, scratch) for every row on a few threads, rows handed out in
// small batches.
template <typename MakeScratch, typename RowJob>
bool forRows(int w, int h, long long rowCost, const Filter* filter, MakeScratch makeScratch, RowJob rowJob)
{
    const int threads = threadsFor(static_cast<long long>(w) * h * std::max(1LL, rowCost));
    return forJobs(h, 8, threads, filter, makeScratch, rowJob);
}

// One step of the in-order average for n cells side by side: sum[x] =
// trunc(sum[x] + add[x]). Each cell keeps its own chain of single-precision
// additions, so the cells of a row run in vector lanes with results identical
// to one cell at a time. The truncation is a round trip through int32, exact
// while every partial sum stays below 2^31 in magnitude: the caller keeps the
// sum of the window's magnitudes below 2^30, which leaves room for rounding.
inline void addTruncatedPlain(float* sum, const float* add, int n)
{
    for (int x = 0; x < n; ++x)
        sum[x] = static_cast<float>(static_cast<int32_t>(sum[x] + add[x]));
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void addTruncatedAvx2(float* sum, const float* add, int n)
{
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256 v = _mm256_add_ps(_mm256_loadu_ps(sum + x), _mm256_loadu_ps(add + x));
        _mm256_storeu_ps(sum + x, _mm256_cvtepi32_ps(_mm256_cvttps_epi32(v)));
    }
    addTruncatedPlain(sum + x, add + x, n - x);
}

void addTruncatedSse2(float* sum, const float* add, int n)
{
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128 v = _mm_add_ps(_mm_loadu_ps(sum + x), _mm_loadu_ps(add + x));
        _mm_storeu_ps(sum + x, _mm_cvtepi32_ps(_mm_cvttps_epi32(v)));
    }
    addTruncatedPlain(sum + x, add + x, n - x);
}
#endif

using AddTruncated = void (*)(float*, const float*, int);

AddTruncated addTruncated()
{
#if defined(__x86_64__)
    static const AddTruncated chosen = __builtin_cpu_supports("avx2") ? addTruncatedAvx2 : addTruncatedSse2;
    return chosen;
#else
    return addTruncatedPlain;
#endif
}

// Average over the window summed in single precision, truncated after each
// value, in window order (row by row, left to right): the defining rule, for
// grids where a running integer sum could differ from it. Every cell of a row
// takes the window's offsets in the same order, so one offset is added to the
// whole row at a time over a copy of the source row padded with zeros: a zero
// leaves an integral sum as it is, just as the clipped cell it stands for adds
// nothing. `lanes` says whether the partial sums stay within int32 (see
// addTruncatedPlain); other grids go one cell at a time.
bool averageInOrder(const Disc& disc, const float* src, float* dst, int w, int h, const Mask& mask,
                    const Filter* filter, bool lanes)
{
    if (!lanes) {
        return forRows(
            w, h, disc.cells, filter, [] { return 0; },
            [&](int y, int) {
                const int dyFirst = disc.first(y), dyLast = disc.last(y);
                for (int x = 0; x < w; ++x) {
                    const long long index = at(x, y, w);
                    if (!mask.passes(x, y)) {
                        dst[index] = src[index];
                        continue;
                    }
                    float sum = 0;
                    int count = 0;
                    for (int dy = dyFirst; dy <= dyLast; ++dy) {
                        const int half = disc.half(dy);
                        const float* line = src + at(0, y + dy, w);
                        for (int xx = std::max(x - half, 0), end = std::min(x + half, w - 1); xx <= end;
                             ++xx) {
                            sum = std::trunc(sum + whole(line[xx]));
                            ++count;
                        }
                    }
                    const long long total = static_cast<long long>(sum);
                    dst[index] = static_cast<float>((total + count / 2) / count);
                }
            });
    }
    const int r = disc.r;
    const AddTruncated step = addTruncated();
    struct Scratch {
        std::vector<float> padded, sum;
    };
    auto makeScratch = [&] {
        Scratch s;
        s.padded.assign(size_t(w) + 2 * size_t(r), 0.0f);
        s.sum.resize(size_t(w));
        return s;
    };
    return forRows(w, h, disc.cells, filter, makeScratch, [&](int y, Scratch& scratch) {
        const int dyFirst = disc.first(y), dyLast = disc.last(y);
        float* sum = scratch.sum.data();
        float* row = scratch.padded.data() + r; // row[-r .. w + r - 1], zero beyond the grid
        std::fill(sum, sum + w, 0.0f);
        for (int dy = dyFirst; dy <= dyLast; ++dy) {
            const float* line = src + at(0, y + dy, w);
            for (int x = 0; x < w; ++x)
                row[x] = whole(line[x]);
            const int half = disc.half(dy);
            for (int dx = -half; dx <= half; ++dx)
                step(sum, row + dx, w);
        }
        float* out = dst + at(0, y, w);
        const float* in = src + at(0, y, w);
        for (int x = 0; x < w; ++x) {
            if (!mask.passes(x, y)) {
                out[x] = in[x];
                continue;
            }
            int count = 0;
            for (int dy = dyFirst; dy <= dyLast; ++dy) {
                const int half = disc.half(dy);
                count += std::min(x + half, w - 1) - std::max(x - half, 0) + 1;
            }
            const long long total = static_cast<long long>(sum[x]);
            out[x] = static_cast<float>((total + count / 2) / count);
        }
    });
}

// The medians of windows up to this radius run over tiles whose heights are
// ranked tile by tile; a tile with its margin then fits a 16-bit histogram,
// and a window's 12,853 cells at most fit its 16-bit counts.
constexpr int tiledRadius = 64;

// Median, Min Median and Max Median over tiles of the grid: each thread ranks
// one tile's heights (with the margin the windows reach into) at a time and
// snakes the disc through the tile, right along one row, down, left along the
// next, so that each step changes only the window's edge and the histogram
// stays in the cache. Cells beyond the grid carry a rank above all heights
// and are left out of the count.
bool medianTiles(int effect, const Disc& disc, const float* src, float* dst, int w, int h, const Mask& mask,
                 const Filter* filter)
{
    const int r = disc.r;
    // A tile's side with its margin: small enough for the histogram to stay
    // near the core, never above 255 x 255 < 65536 cells.
    const int stride = std::min(255, std::max(128, 4 * r + 32));
    const int side = stride - 2 * r;
    const int across = (w + side - 1) / side, down = (h + side - 1) / side;

    // Offsets from the window's centre: the whole disc, and the cells that
    // leave and enter it on a step right, left or down.
    std::vector<int> disk, leaveRight, enterRight, leaveLeft, enterLeft, leaveDown, enterDown;
    for (int d = -r; d <= r; ++d) {
        const int s = disc.half(d);
        for (int dx = -s; dx <= s; ++dx)
            disk.push_back(d * stride + dx);
        leaveRight.push_back(d * stride - s);
        enterRight.push_back(d * stride + s + 1);
        leaveLeft.push_back(d * stride + s);
        enterLeft.push_back(d * stride - s - 1);
        // The disc's columns reach as far as its rows.
        leaveDown.push_back(-s * stride + d);
        enterDown.push_back((s + 1) * stride + d);
    }
    const uint32_t discCells = uint32_t(disk.size());
    const int edge = 2 * r + 1;

    struct Scratch {
        TileRanks ranks;
        RankHistogram window;
    };
    auto makeScratch = [] { return std::make_unique<Scratch>(); };
    const int threads = threadsFor(static_cast<long long>(w) * h * (r + 1));
    return forJobs(across * down, 1, threads, filter, makeScratch, [&](int tile, std::unique_ptr<Scratch>& scratch) {
        const int x0 = (tile % across) * side, y0 = (tile / across) * side;
        const int tw = std::min(side, w - x0), th = std::min(side, h - y0);
        TileRanks& ranks = scratch->ranks;
        RankHistogram& window = scratch->window;
        ranks.build(src, w, h, x0 - r, y0 - r, stride, th + 2 * r);
        const uint32_t outside = ranks.outside();

        auto put = [&](int x, int y) {
            const long long index = at(x, y, w);
            if (!mask.passes(x, y)) {
                dst[index] = src[index];
                return;
            }
            const uint32_t n = discCells - window.count(outside);
            long long result;
            if (effect == Filter::MinMedian || effect == Filter::MaxMedian) {
                // The second smallest (or largest); a lone value is itself.
                const uint32_t k = n < 2 ? 0 : (effect == Filter::MinMedian ? 1 : n - 2);
                result = ranks.height(window.select(k));
            } else {
                const uint32_t mid = n / 2;
                const uint32_t upperBin = window.select(mid);
                const long long upper = ranks.height(upperBin);
                if (n % 2) {
                    result = upper;
                } else {
                    // The value below the middle one shares its bin or lies in the nearest one below.
                    const long long lower =
                        window.countBelow() <= mid - 1 ? upper : ranks.height(window.previous(upperBin));
                    result = (lower + upper) / 2;
                }
            }
            dst[index] = static_cast<float>(result);
        };

        const uint16_t* c = ranks.ranks() + r * stride + r;
        for (int o : disk)
            window.add(c[o]);
        for (int j = 0; j < th; ++j) {
            if (j > 0) {
                window.step(c, leaveDown.data(), enterDown.data(), edge);
                c += stride;
            }
            const bool rightward = j % 2 == 0;
            for (int i = 0; i < tw; ++i) {
                if (i > 0) {
                    if (rightward) {
                        window.step(c, leaveRight.data(), enterRight.data(), edge);
                        ++c;
                    } else {
                        window.step(c, leaveLeft.data(), enterLeft.data(), edge);
                        --c;
                    }
                }
                put(x0 + (rightward ? i : tw - 1 - i), y0 + j);
            }
        }
        window.clear(outside + 1);
    });
}

// Average where every window's sum stays below 2^24 in magnitude, so that it
// equals the single-precision sum: rows of running sums give each row
// segment of the disc in two reads. The running sums wrap in 32 bits; the
// difference of two is still exact, as every true segment sum fits.
bool averageRunning(const Disc& disc, const float* src, float* dst, int w, int h, const Mask& mask,
                    const Filter* filter)
{
    const int r = disc.r;
    const int ring = std::min(2 * r + 1, h);
    const size_t line = size_t(w) + 1;
    constexpr int block = 32;
    struct Scratch {
        std::vector<uint32_t> sums, total;
        std::vector<int32_t> count;
        int countFirst = 1, countLast = 0; // the rows the counts were made for
    };
    auto makeScratch = [&] {
        Scratch s;
        s.sums.resize(size_t(ring) * line);
        s.total.resize(size_t(w));
        s.count.resize(size_t(w));
        return s;
    };
    const int threads = threadsFor(static_cast<long long>(w) * h * 4);
    return forJobs((h + block - 1) / block, 1, threads, filter, makeScratch, [&](int job, Scratch& scratch) {
        const int y0 = job * block, y1 = std::min(h, y0 + block);
        auto sumsOf = [&](int yy) { return scratch.sums.data() + size_t(yy % ring) * line; };
        auto fill = [&](int yy) {
            uint32_t* p = sumsOf(yy);
            const float* in = src + at(0, yy, w);
            p[0] = 0;
            for (int x = 0; x < w; ++x)
                p[x + 1] = p[x] + uint32_t(static_cast<int32_t>(in[x]));
        };
        for (int yy = std::max(0, y0 - r); yy < std::min(h, y0 + r); ++yy)
            fill(yy);
        uint32_t* total = scratch.total.data();
        int32_t* count = scratch.count.data();
        for (int y = y0; y < y1; ++y) {
            if (y + r < h)
                fill(y + r);
            const int dyFirst = disc.first(y), dyLast = disc.last(y);
            const bool newCounts = dyFirst != scratch.countFirst || dyLast != scratch.countLast;
            std::fill(total, total + w, 0u);
            if (newCounts)
                std::fill(count, count + w, 0);
            for (int dy = dyFirst; dy <= dyLast; ++dy) {
                const int s = disc.half(dy);
                const uint32_t* p = sumsOf(y + dy);
                // Segments clipped on the left, whole ones, clipped on the right.
                const int a = std::min(s, w), b = std::max(a, w - s);
                for (int x = 0; x < a; ++x)
                    total[x] += p[std::min(x + s + 1, w)] - p[0];
                for (int x = a; x < b; ++x)
                    total[x] += p[x + s + 1] - p[x - s];
                for (int x = b; x < w; ++x)
                    total[x] += p[w] - p[std::max(x - s, 0)];
                if (newCounts)
                    for (int x = 0; x < w; ++x)
                        count[x] += std::min(x + s, w - 1) - std::max(x - s, 0) + 1;
            }
            scratch.countFirst = dyFirst;
            scratch.countLast = dyLast;
            float* out = dst + at(0, y, w);
            for (int x = 0; x < w; ++x) {
                // Exact: both operands are integers far below 2^53.
                const int32_t c = count[x];
                out[x] = static_cast<float>(
                    static_cast<int32_t>(double(static_cast<int32_t>(total[x]) + c / 2) / double(c)));
            }
            if (mask.data) {
                const float* in = src + at(0, y, w);
                for (int x = 0; x < w; ++x)
                    if (!mask.passes(x, y))
                        out[x] = in[x];
            }
        }
    });
}

bool medianFamily(int effect, int radius, const float* src, float* dst, int w, int h, const Mask& mask,
                  const Filter* filter)
{
    // A disc wider than the grid adds nothing; the bound keeps the window's
    // bookkeeping small whatever the amount asked for.
    const Disc disc(std::min(std::max(1, radius), std::max(w, h)), h);
    const long long cells = static_cast<long long>(w) * h;
    if (effect != Filter::Average && disc.r <= tiledRadius)
        return medianTiles(effect, disc, src, dst, w, h, mask, filter);

    // Wider windows slide along each row over bins of the whole grid's
    // heights: the cells of its leading edge enter, those of its trailing edge
    // leave, O(r) per cell.
    long long low = LLONG_MAX, high = LLONG_MIN;
    bool finite = true;
    for (long long i = 0; i < cells; ++i) {
        finite = finite && std::isfinite(src[i]);
        const long long v = wholeValue(src[i]);
        low = std::min(low, v);
        high = std::max(high, v);
    }

    if (effect == Filter::Average) {
        // Integer values whose sums all stay below 2^24 add exactly in single
        // precision, so a running integer sum gives the same result; other
        // grids keep the defining summation.
        const long long largest = std::max(high, low == LLONG_MIN ? LLONG_MAX : -low);
        if (!finite || largest >= (1LL << 24) / disc.cells)
            return averageInOrder(disc, src, dst, w, h, mask, filter,
                                  finite && largest < (1LL << 30) / disc.cells);
        return averageRunning(disc, src, dst, w, h, mask, filter);
    }

    // The heights become bins of a histogram: their offset from the lowest
    // where the range is narrow, else their rank among the distinct values.
    constexpr unsigned long long directBins = 1u << 21;
    const unsigned long long range = static_cast<unsigned long long>(high) - static_cast<unsigned long long>(low);
    std::vector<long long> distinct;
    std::vector<uint32_t> ranks;
    if (range >= directBins) {
        distinct.resize(static_cast<size_t>(cells));
        for (long long i = 0; i < cells; ++i)
            distinct[size_t(i)] = wholeValue(src[i]);
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        ranks.resize(static_cast<size_t>(cells));
        for (long long i = 0; i < cells; ++i)
            ranks[size_t(i)] = static_cast<uint32_t>(
                std::lower_bound(distinct.begin(), distinct.end(), wholeValue(src[i])) - distinct.begin());
    }
    const bool direct = distinct.empty();
    const uint32_t binCount = direct ? static_cast<uint32_t>(range + 1) : uint32_t(distinct.size());
    auto bin = [&](int x, int y) {
        const long long i = at(x, y, w);
        return direct ? static_cast<uint32_t>(wholeValue(src[i]) - low) : ranks[size_t(i)];
    };
    auto value = [&](uint32_t b) { return direct ? low + b : distinct[b]; };

    return forRows(w, h, disc.r, filter, [&] { return DiscHistogram(binCount); },
                   [&](int y, DiscHistogram& window) {
        uint32_t n = 0;
        slideRow(
            disc, y, w,
            [&](int x, int yy) {
                window.add(bin(x, yy));
                ++n;
            },
            [&](int x, int yy) {
                window.remove(bin(x, yy));
                --n;
            },
            [&](int x) {
                const long long index = at(x, y, w);
                if (!mask.passes(x, y)) {
                    dst[index] = src[index];
                    return;
                }
                long long result;
                if (effect == Filter::MinMedian || effect == Filter::MaxMedian) {
                    // The second smallest (or largest); a lone value is itself.
                    const uint32_t k = n < 2 ? 0 : (effect == Filter::MinMedian ? 1 : n - 2);
                    result = value(window.select(k));
                } else {
                    const uint32_t mid = n / 2;
                    const uint32_t upperBin = window.select(mid);
                    const long long upper = value(upperBin);
                    if (n % 2) {
                        result = upper;
                    } else {
                        // The value below the middle one shares its bin or lies in the nearest one below.
                        const long long lower =
                            window.countBelow() <= mid - 1 ? upper : value(window.previous(upperBin));
                        result = (lower + upper) / 2;
                    }
                }
                dst[index] = static_cast<float>(result);
            });
    });
}

} // namespace

bool Filter::median(int effect, int radius, const float* src, float* dst, int w, int h, const Mask& mask,
                    Filter* filter)
{
    if (!validGrid(src, dst, w, h))
        return false;
    try {
        return medianFamily(effect, radius, src, dst, w, h, mask, filter);
    } catch (const std::exception&) {
        return false; // no memory for the window's bookkeeping
    }
}

bool Filter::denoise(int passes, const float* src, float* dst, int w, int h, const Mask& mask, Filter* filter)
{
    if (!validGrid(src, dst, w, h))
        return false;
    return multiPass(passes, src, dst, w, h, [&](const float* in) {
        float v[9];
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const long long index = at(x, y, w);
                if (!mask.passes(x, y)) {
                    dst[index] = in[index];
                    continue;
                }
                window3(in, w, h, x, y, v);
                // Ordered by whole height, ties kept in window order.
                std::stable_sort(v, v + 9, [](float a, float b) { return whole(a) < whole(b); });
                dst[index] = v[4];
            }
            if (cancelled(filter))
                return false;
        }
        return true;
    });
}

bool Filter::quantize(int levels, const float* src, float* dst, int w, int h, const Mask& mask, Filter*)
{
    if (!validGrid(src, dst, w, h))
        return false;
    const long long cells = static_cast<long long>(w) * h;
    long long lo = 1048576, hi = 0;
    for (long long i = 0; i < cells; ++i) {
        const long long v = static_cast<long long>(whole(src[i]));
        if (v != 0) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // A relief of one height (or none) has no range to stretch over: its
    // heights are quantised as they are.
    const long long range = hi - lo;
    const double scale = range > 0 ? 1048576.0 / static_cast<double>(range) : 1.0;
    const double step = std::trunc(1048576.0 / std::max(1, levels));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const long long index = at(x, y, w);
            const double v = whole(src[index]);
            if (mask.passes(x, y)) {
                if (v == 0)
                    dst[index] = 0;
                else
                    dst[index] = static_cast<float>(
                        std::min(1048576.0, std::trunc(std::trunc(v * scale + step) / step) * step));
            } else {
                dst[index] = static_cast<float>(std::min(1048576.0, v * scale));
            }
        }
    }
    return true;
}

bool Filter::applyKernel(const int* weights, int passes, const float* src, float* dst, int w, int h,
                         const Mask& mask, Filter* filter)
{
    if (!validGrid(src, dst, w, h) || !weights)
        return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += weights[i];
    return multiPass(passes, src, dst, w, h, [&](const float* in) {
        float v[9];
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const long long index = at(x, y, w);
                const float self = whole(in[index]);
                if (!mask.passes(x, y)) {
                    dst[index] = self;
                    continue;
                }
                window3(in, w, h, x, y, v);
                float total = 0;
                for (int i = 0; i < 9; ++i)
                    total += static_cast<float>(weights[i]) * v[i];
                if (sum != 0) {
                    dst[index] = std::trunc((total + static_cast<float>(sum / 2)) / static_cast<float>(sum));
                } else if (self == 0) {
                    // Weights that sum to 0 (emboss, high pass) give a
                    // response, not a height: it is added to the cell's own
                    // height, occupied cells stay occupied and empty ones empty.
                    dst[index] = 0;
                } else {
                    dst[index] = std::clamp(std::trunc(self + total), 1.0f, Full);
                }
            }
            if (cancelled(filter))
                return false;
        }
        return true;
    });
}

bool Filter::applyKernel(const Kernel_Matrix& kernel, const float* src, float* dst, int w, int h,
                         const Mask& mask, Filter* filter)
{
    const int n = kernel.n;
    if (!validGrid(src, dst, w, h) || n <= 0 || kernel.weights.size() < static_cast<size_t>(n) * n)
        return false;
    const int half = n / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!mask.passes(x, y))
                continue;
            long long weightSum = 0;
            long long total = 0;
            for (int ky = 0; ky < n; ++ky) {
                const int yy = y + ky - half;
                if (yy < 0 || yy >= h)
                    continue;
                for (int kx = 0; kx < n; ++kx) {
                    const int xx = x + kx - half;
                    if (xx < 0 || xx >= w)
                        continue;
                    const int k = kernel.weights[static_cast<size_t>(ky) * n + kx];
                    weightSum += k;
                    total = static_cast<long long>(static_cast<float>(total) +
                                                   static_cast<float>(k) * src[at(xx, yy, w)]);
                }
            }
            const long long index = at(x, y, w);
            dst[index] = weightSum > 0 ? static_cast<float>((total + weightSum / 2) / weightSum) : src[index];
            if (cancelled(filter))
                return false;
        }
    }
    return true;
}

bool Filter::invert(const float* src, float* dst, int w, int h, const Mask& mask, Filter* filter)
{
    if (!validGrid(src, dst, w, h))
        return false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const long long index = at(x, y, w);
            const float v = whole(src[index]);
            dst[index] = v != 0 && mask.passes(x, y) ? 1048577.0f - v : v;
        }
        if (cancelled(filter))
            return false;
    }
    return true;
}

// ---- kernels and histogram ----

Filter::Kernel_Matrix Filter::gaussian(double sigma, int size)
{
    Kernel_Matrix k;
    const int n = std::max(1, size % 2 ? size : size - 1);
    const int half = n / 2;
    const double s = std::max(0.8, sigma);
    std::vector<double> g(static_cast<size_t>(n));
    for (int j = -half; j <= half; ++j)
        g[j + half] = std::exp(-double(j) * j / (2.0 * s * s)) / (s * std::sqrt(2.0 * M_PI));
    std::vector<double> q(static_cast<size_t>(n) * n);
    double total = 0;
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < n; ++c) {
            q[static_cast<size_t>(i) * n + c] = g[i] * g[c];
            total += g[i] * g[c];
        }
    }
    if (total == 0)
        total = 1;
    const double corner = q[0] / total;
    k.n = n;
    k.weights.resize(q.size());
    for (size_t i = 0; i < q.size(); ++i) {
        // A corner that underflows would make every ratio infinite; the
        // weights are capped so that their sums stay within an int.
        const double ratio = corner > 0 ? (q[i] / total) * (1.0 / corner) : 1e300;
        k.weights[i] = static_cast<int>(std::min(std::trunc(ratio), 1048576.0));
    }
    return k;
}

std::vector<int> Filter::histogram(const float* values, int w, int h, int bins, int)
{
    // At least one bin: the bin width and the final scaling divide by them.
    const int n = std::clamp(bins, 1, 1048576);
    std::vector<int> counts(static_cast<size_t>(n), 0);
    if (!values || w <= 0 || h <= 0 || n < 2)
        return counts;
    const double b = std::trunc(1048576.0 / n);
    const long long cells = static_cast<long long>(w) * h;
    int top = 0;
    for (long long i = 0; i < cells; ++i) {
        const double v = values[i];
        if (v == 0)
            continue;
        const long long bin =
            std::clamp(static_cast<long long>(std::trunc((v + b) / b)), 0LL, (long long)n - 1);
        top = std::max(top, ++counts[static_cast<size_t>(bin)]);
    }
    counts[0] = 0;
    if (top == 0)
        return counts;
    const double per = static_cast<double>(top) / (n - 1);
    for (int& c : counts)
        c = static_cast<int>(std::trunc(c / per + 0.5));
    return counts;
}

// ---- rotation ----

QRect Filter::rotate(float degrees, const float* src, int w, int h, float* dst, int dw, int dh,
                     bool clipEdges)
{
    // The same resampler turns carvings' patterns on the board.
    return RotateResampler::rotate(degrees, src, w, h, dst, dw, dh, clipEdges);
}

bool Filter::rotate(float degrees, RotateInfo* job, Filter* filter)
{
    if (!job)
        return false;
    const double r = std::hypot(double(job->pivotX), double(job->pivotY));
    const double theta = std::atan2(double(job->pivotY), double(job->pivotX)) + degrees * M_PI / 180.0;
    job->shiftX = TykMath::roundHalfAway(r * std::cos(theta)) - job->pivotX;
    job->shiftY = TykMath::roundHalfAway(-r * std::sin(theta)) - job->pivotY;
    std::free(job->dst);
    job->dst = nullptr;
    job->dw = job->dh = 0;
    job->rect = QRect();
    bool ok = false;
    if (job->src && job->w > 0 && job->h > 0) {
        const int m = static_cast<int>(std::sqrt(double(job->w) * job->w + double(job->h) * job->h)) + 1;
        job->dst = allocPatternData(m, m, "Filter::rotate");
        // The rotated canvas is written cell by cell, so it needs no clearing.
        if (job->dst) {
            job->dw = job->dh = m;
            job->rect = rotate(degrees, job->src, job->w, job->h, job->dst, m, m, false);
            ok = true;
        }
    }
    finished(filter);
    return ok;
}
