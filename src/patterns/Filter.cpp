// Relief filters on height grids, the rotation resampler, the histogram and
// the worker thread that runs one filter job off the owner's thread.
#include "patterns/Filter.h"

#include "geometry/MooreTrace.h"
#include "geometry/Rounding.h"
#include "patterns/FilterDoneEvent.h"
#include "patterns/PatternAlloc.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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
    static const int emboss[9] = {0, 0, 1, 0, 0, 0, -1, 0, 0};
    static const int highPass[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    // The worker thread posts for itself once it has stored the result.
    Filter* poster = filter && QThread::currentThread() == filter->m_thread ? nullptr : filter;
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
        const int a = std::max(0, amount);
        ok = applyKernel(gaussian(a / 5.0 + 0.6, a + 3), src, dst, w, h, mask, filter);
        break;
    }
    case Invert: ok = invert(src, dst, w, h, mask, filter); break;
    default: break; // No Filter, Rotate, Patch and unknown numbers change nothing
    }
    finished(poster);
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

bool Filter::median(int effect, int radius, const float* src, float* dst, int w, int h, const Mask& mask,
                    Filter* filter)
{
    if (!validGrid(src, dst, w, h))
        return false;
    const int r = std::max(1, radius);
    // The disc's offsets, row by row from the top.
    std::vector<std::pair<int, int>> disc;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            if (dx * dx + dy * dy <= r * r)
                disc.emplace_back(dx, dy);
        }
    }
    std::vector<long long> values;
    values.reserve(disc.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const long long index = at(x, y, w);
            if (!mask.passes(x, y)) {
                dst[index] = src[index];
                continue;
            }
            const bool inside = x >= r && y >= r && x < w - r && y < h - r;
            long long result;
            if (effect == Average) {
                // Summed in single precision, truncated after each value.
                float sum = 0;
                int count = 0;
                for (const auto& [dx, dy] : disc) {
                    const int xx = x + dx, yy = y + dy;
                    if (!inside && (xx < 0 || yy < 0 || xx >= w || yy >= h))
                        continue;
                    sum = std::trunc(sum + whole(src[at(xx, yy, w)]));
                    ++count;
                }
                const long long total = static_cast<long long>(sum);
                result = (total + count / 2) / count;
            } else {
                values.clear();
                for (const auto& [dx, dy] : disc) {
                    const int xx = x + dx, yy = y + dy;
                    if (!inside && (xx < 0 || yy < 0 || xx >= w || yy >= h))
                        continue;
                    values.push_back(static_cast<long long>(whole(src[at(xx, yy, w)])));
                }
                const size_t n = values.size();
                if (effect == MinMedian || effect == MaxMedian) {
                    // The second smallest (or largest); a lone value is itself.
                    const size_t k = n < 2 ? 0 : (effect == MinMedian ? 1 : n - 2);
                    std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
                    result = values[k];
                } else {
                    const size_t mid = n / 2;
                    std::nth_element(values.begin(), values.begin() + static_cast<long>(mid), values.end());
                    const long long upper = values[mid];
                    if (n % 2) {
                        result = upper;
                    } else {
                        const long long lower = *std::max_element(values.begin(), values.begin() + mid);
                        result = (lower + upper) / 2;
                    }
                }
            }
            dst[index] = static_cast<float>(result);
        }
        if (cancelled(filter))
            return false;
    }
    return true;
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
    if (!dst) {
        dw = static_cast<int>(std::sqrt(double(w) * w + double(h) * h)) + 1;
        dh = dw;
    }
    QRect result;
    if (dh <= 0 || dw <= 0 || !src || w <= 0 || h <= 0)
        return result;
    const float a = degrees * (-3.1415927f) / 180.0f;
    const float mx = static_cast<float>((dw + 1) / 2), my = static_cast<float>((dh + 1) / 2);
    const float sx = static_cast<float>((w + 1) / 2), sy = static_cast<float>((h + 1) / 2);
    const float rowDx = std::sin(a), rowDy = std::cos(a);
    const float colDx = std::sin(a + 1.5707964f), colDy = std::cos(a + 1.5707964f);
    float rowX = sx - my * rowDx - mx * colDx + 0.000001f;
    float rowY = sy - my * rowDy - mx * colDy + 0.000001f;
    auto value = [&](float x, float y) -> float {
        if (x < 0 || y < 0)
            return 0;
        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
        if (ix >= w || iy >= h)
            return 0;
        const float fx = x - ix, fy = y - iy;
        const float A = src[at(ix, iy, w)];
        if (ix < w - 1 && iy < h - 1) {
            const float B = src[at(ix + 1, iy, w)], C = src[at(ix, iy + 1, w)],
                        D = src[at(ix + 1, iy + 1, w)];
            if (clipEdges && (A == 0 || B == 0 || C == 0 || D == 0))
                return 0;
            return std::trunc((1 - fx) * (A + (C - A) * fy) + fx * (B + (D - B) * fy) + 0.5f);
        }
        if (ix == w - 1 && iy < h - 1)
            return std::trunc(A + (src[at(ix, iy + 1, w)] - A) * fy + 0.5f);
        if (iy == h - 1 && ix < w - 1)
            return std::trunc(A + (src[at(ix + 1, iy, w)] - A) * fx + 0.5f);
        return A;
    };
    for (int i = 0; i < dh; ++i) {
        float x = rowX, y = rowY;
        int first = -1, last = -1;
        for (int j = 0; j < dw; ++j) {
            const float v = value(x, y);
            if (dst)
                dst[at(j, i, dw)] = v;
            if (v != 0 || std::isnan(v)) {
                if (first < 0)
                    first = j;
                last = j;
            }
            x += colDx;
            y += colDy;
        }
        if (first >= 0)
            result = result.united(QRect(QPoint(first, i), QPoint(last, i)));
        rowX += rowDx;
        rowY += rowDy;
    }
    return result;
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
        if (job->dst) {
            job->dw = job->dh = m;
            job->rect = rotate(degrees, job->src, job->w, job->h, job->dst, m, m, false);
            ok = true;
        }
    }
    finished(filter);
    return ok;
}
