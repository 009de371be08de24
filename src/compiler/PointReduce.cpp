#include "compiler/PointReduce.h"

#include "compiler/CompileSwitches.h"

#include <QList>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>

namespace {

struct ReduceSettings {
    bool amortise = true;
    int maxSpan = 8192;
};

ReduceSettings settings()
{
    ReduceSettings r;
    r.amortise = CompileSwitches::get().perpAmortise;
    r.maxSpan = r.amortise ? 8192 : 512;
    return r;
}

class Chunk {
public:
    explicit Chunk(const GDataType& g)
        : p(g.data()), stride(g.stride), dims(std::min(g.dims, 8)), n(g.stride > 0 ? g.count / g.stride : 0)
    {
        seg.resize(size_t(std::max(0, n - 1)));
        for (int i = 0; i + 2 < n; ++i)
            seg[size_t(i)] = dist(i, i + 1);
        if (n >= 2)
            seg[size_t(n - 2)] = 99999999.0;
    }

    double dist(int i, int j) const
    {
        double s = 0;
        for (int k = 0; k < dims; ++k) {
            const double d = double(p[size_t(j) * stride + k]) - p[size_t(i) * stride + k];
            s += d * d;
        }
        return std::sqrt(s);
    }

    // The greatest distance of the points between a and b from the line
    // through them.
    double deviation(int a, int b) const
    {
        double u[8];
        double uu = 0;
        for (int k = 0; k < dims; ++k) {
            u[k] = double(p[size_t(b) * stride + k]) - p[size_t(a) * stride + k];
            uu += u[k] * u[k];
        }
        double worst = 0;
        for (int i = a + 1; i < b; ++i) {
            double dd = 0, du = 0;
            for (int k = 0; k < dims; ++k) {
                const double d = double(p[size_t(i) * stride + k]) - p[size_t(a) * stride + k];
                dd += d * d;
                du += d * u[k];
            }
            const double v = uu > 1e-18 ? dd - du * du / uu : dd;
            worst = std::max(worst, v);
        }
        return worst > 0 ? std::sqrt(worst) : 0;
    }

    const float* p;
    int stride;
    int dims;
    int n;
    std::vector<double> seg;
};

} // namespace

GDataType reduceFn(const GDataType& chunk)
{
    GDataType out;
    out.stride = chunk.stride;
    out.dims = chunk.dims;
    out.tolerance = 0;
    const Chunk k(chunk);
    const int n = k.n;
    if (n < 1)
        return out;
    const int stride = chunk.stride;
    const double tol = chunk.tolerance;
    const ReduceSettings& cfg = settings();
    out.own.reserve(size_t(stride) * std::min(n, 1024));
    auto keep = [&](int i) {
        const float* q = k.p + size_t(i) * stride;
        out.own.insert(out.own.end(), q, q + stride);
    };
    auto finish = [&] {
        out.count = int(out.own.size());
        return out;
    };
    keep(0);
    if (n == 2)
        keep(1);
    if (n <= 2)
        return finish();

    // The value after the coordinates (the velocity, or the power) must not
    // change along a run.
    const bool compareValue = stride > chunk.dims;
    int a = 0, c = 1, h = 1, s = 2;
    double L = 0;
    const auto& seg = k.seg;
    for (;;) {
        // Coincident points end the run at the last good end.
        if (tol > 0)
            while (seg[size_t(c - 1)] == 0 && a < h && h < c - 1) {
                keep(h);
                a = h;
                c = h + 1;
                h = c;
                s = 2;
            }
        if (seg[size_t(c - 1)] == 0) {
            if (c - 1 != a)
                keep(c);
            keep(c);
            if (c + 1 >= n - 1) {
                if (c + 1 == n - 1)
                    keep(n - 1);
                return finish();
            }
            a = c;
            L = seg[size_t(c)];
            h = c + 1;
            c = c + 2;
            s = 2;
            continue;
        }
        if (c - 1 == a) {
            L = seg[size_t(a)];
            c = c + 1;
            continue;
        }
        bool same = true;
        if (compareValue)
            same = std::fabs(double(k.p[size_t(c) * stride + chunk.dims]) - k.p[size_t(a) * stride + chunk.dims]) <=
                   1e-6;
        L += seg[size_t(c - 1)];
        bool ok;
        if (tol > 0) {
            const int span = c - a;
            if (span >= cfg.maxSpan) {
                ok = false;
            } else if (cfg.amortise && span < s && c < n - 1) {
                ok = true;
            } else if (k.deviation(a, c) <= tol) {
                ok = true;
                s = 2 * span;
                // A point whose value differs cannot end this run: it stays
                // no known-good end.
                if (same)
                    h = c;
            } else {
                ok = false;
                if (a < h && h < c - 1 && c - h >= 2) {
                    int lo = h, hi = c;
                    for (int i = 0; i < 6 && hi - lo > 1; ++i) {
                        const int mid = lo + (hi - lo) / 2;
                        if (k.deviation(a, mid) <= tol)
                            lo = mid;
                        else
                            hi = mid;
                    }
                    h = lo;
                }
            }
        } else {
            ok = std::fabs(k.dist(a, c) - L) < double(0.0001f);
        }
        if (same && ok) {
            if (c >= n - 1) {
                keep(c);
                return finish();
            }
            c = c + 1;
            continue;
        }
        const int e = tol > 0 && a < h && h < c ? h : c - 1;
        keep(e);
        a = e;
        c = e + 1;
        h = c;
        s = 2;
        L = 0;
        if (c >= n - 1) {
            keep(c);
            return finish();
        }
    }
}

void mergeFn(GDataType& result, const GDataType& part)
{
    const float* q = part.data();
    if (result.own.empty() && result.view && result.count > 0)
        result.own.assign(result.view, result.view + result.count);
    if (q && part.count > 0)
        result.own.insert(result.own.end(), q, q + part.count);
    result.count += part.count;
    result.stride = part.stride;
    result.dims = part.dims;
    result.tolerance = part.tolerance;
}

GDataType reduceChunks(const std::vector<GDataType>& chunks)
{
    if (chunks.size() == 1)
        return reduceFn(chunks.front());
    const QList<GDataType> list(chunks.begin(), chunks.end());
    return QtConcurrent::blockingMappedReduced<GDataType>(list, reduceFn, mergeFn,
                                                         QtConcurrent::OrderedReduce |
                                                             QtConcurrent::SequentialReduce);
}
