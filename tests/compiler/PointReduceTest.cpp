// The reduction of point blocks against a plain, step-by-step reference of
// the same rules: whatever the fast paths do, the kept points must be the
// very same floats, for every tolerance, point layout and span setting.
#include "SwitchedEnv.h"

#include "compiler/CompileSwitches.h"
#include "compiler/PointReduce.h"

#include <QRandomGenerator>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <limits>
#include <vector>

namespace pointreducetest {

namespace {

// The rules written out once, slowly: every segment measured up front, every
// deviation scanned in full with its division.
std::vector<float> plainReduce(const std::vector<float>& f, int stride, int dims, double tol)
{
    const bool amortise = CompileSwitches::get().perpAmortise;
    const int maxSpan = amortise ? 8192 : 512;
    const int n = int(f.size()) / stride;
    const int used = std::min(dims, 8);
    const float* p = f.data();
    auto dist = [&](int i, int j) {
        double s = 0;
        for (int k = 0; k < used; ++k) {
            const double d = double(p[size_t(j) * stride + k]) - p[size_t(i) * stride + k];
            s += d * d;
        }
        return std::sqrt(s);
    };
    auto deviation = [&](int a, int b) {
        double u[8];
        double uu = 0;
        for (int k = 0; k < used; ++k) {
            u[k] = double(p[size_t(b) * stride + k]) - p[size_t(a) * stride + k];
            uu += u[k] * u[k];
        }
        double worst = 0;
        for (int i = a + 1; i < b; ++i) {
            double dd = 0, du = 0;
            for (int k = 0; k < used; ++k) {
                const double d = double(p[size_t(i) * stride + k]) - p[size_t(a) * stride + k];
                dd += d * d;
                du += d * u[k];
            }
            worst = std::max(worst, uu > 1e-18 ? dd - du * du / uu : dd);
        }
        return worst > 0 ? std::sqrt(worst) : 0.0;
    };
    std::vector<double> seg(size_t(std::max(0, n - 1)));
    for (int i = 0; i + 2 < n; ++i)
        seg[size_t(i)] = dist(i, i + 1);
    if (n >= 2)
        seg[size_t(n - 2)] = 99999999.0;

    std::vector<float> out;
    auto keep = [&](int i) { out.insert(out.end(), p + size_t(i) * stride, p + size_t(i + 1) * stride); };
    if (n < 1)
        return out;
    keep(0);
    if (n == 2)
        keep(1);
    if (n <= 2)
        return out;
    const bool compareValue = stride > dims;
    int a = 0, c = 1, h = 1, s = 2;
    double L = 0;
    for (;;) {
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
                return out;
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
            ++c;
            continue;
        }
        const bool same =
            !compareValue || std::fabs(double(p[size_t(c) * stride + dims]) - p[size_t(a) * stride + dims]) <= 1e-6;
        L += seg[size_t(c - 1)];
        bool ok;
        if (tol > 0) {
            const int span = c - a;
            if (span >= maxSpan) {
                ok = false;
            } else if (amortise && span < s && c < n - 1) {
                ok = true;
            } else if (deviation(a, c) <= tol) {
                ok = true;
                s = 2 * span;
                if (same)
                    h = c;
            } else {
                ok = false;
                if (a < h && h < c - 1 && c - h >= 2) {
                    int lo = h, hi = c;
                    for (int i = 0; i < 6 && hi - lo > 1; ++i) {
                        const int mid = lo + (hi - lo) / 2;
                        if (deviation(a, mid) <= tol)
                            lo = mid;
                        else
                            hi = mid;
                    }
                    h = lo;
                }
            }
        } else {
            ok = std::fabs(dist(a, c) - L) < double(0.0001f);
        }
        if (same && ok) {
            if (c >= n - 1) {
                keep(c);
                return out;
            }
            ++c;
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
            return out;
        }
    }
}

// A block of `n` points of `stride` floats: relief-like rows (a wavy surface
// walked back and forth), a random walk with bends, long straight runs, or a
// line with points about 0.0005 off it (right at one of the tolerances); with
// repeated points and values changing now and then.
std::vector<float> makeBlock(int kind, int n, int stride, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<float> out;
    out.reserve(size_t(n) * stride);
    double x = 0, y = 0, z = 0.1, dx = 0.005, dy = 0;
    float value = 1;
    for (int i = 0; i < n; ++i) {
        switch (kind) {
        case 0: { // relief rows
            const int row = i / 700, col = i % 700;
            x = (row % 2 ? 700 - col : col) * 0.005;
            y = row * 0.01;
            z = 0.1 + 0.05 * std::sin(x * (2 + seed % 5)) * std::cos(y * 2) + (rng.generateDouble() - 0.5) * 2e-4;
            break;
        }
        case 1: // a random walk that bends
            if (rng.bounded(40) == 0) {
                dx = (rng.generateDouble() - 0.5) * 0.02;
                dy = (rng.generateDouble() - 0.5) * 0.02;
            }
            x += dx;
            y += dy + (rng.generateDouble() - 0.5) * 1e-4;
            z += (rng.generateDouble() - 0.5) * 2e-4;
            break;
        case 2: // long straight runs with a slight bend and exact steps
            x = (i % 20000) * 0.001;
            y = (i / 20000) + x * 1e-5;
            z = 0.1;
            break;
        default: // a line with points off it by about 0.0005, either side of it
            x = i * 0.01;
            y = i % 3 == 1 ? 0.0005 * (1 + (rng.generateDouble() - 0.5) * 1e-6) : 0.0;
            z = 0.1;
            break;
        }
        if (rng.bounded(300) == 0)
            value = float(1 + rng.bounded(3));
        // Now and then the same point again, or a value step smaller than
        // the comparison's limit.
        if (i > 0 && rng.bounded(150) == 0) {
            out.insert(out.end(), out.end() - stride, out.end());
            continue;
        }
        const float tiny = rng.bounded(200) == 0 ? 5e-7f : 0.0f;
        out.insert(out.end(), {float(x), float(y), float(z)});
        for (int k = 3; k < stride; ++k)
            out.push_back(k == stride - 1 ? value + tiny : float(k) * 0.5f + (kind == 1 ? float(rng.bounded(2)) : 0.f));
    }
    return out;
}

GDataType chunkOf(const std::vector<float>& f, int stride, int dims, double tolerance)
{
    GDataType g;
    g.view = f.data();
    g.count = int(f.size());
    g.stride = stride;
    g.dims = dims;
    g.tolerance = tolerance;
    return g;
}

// The reductions in scope run in one of the reducer's two builds (the base
// one, or the VEX-encoded one where this processor has it); the build chosen
// before comes back after.
class ReduceBuild {
public:
    explicit ReduceBuild(bool vex) : _was(reduceVex()) { setReduceVex(vex); }
    ~ReduceBuild() { setReduceVex(_was); }

private:
    bool _was;
};

const char* buildName(bool vex)
{
    return vex ? "VEX build" : "base build";
}

// Runs body(vex, amortise) in each of the reducer's builds, with its long
// spans kept ("1") and not ("0").
template <typename Body> void inEachSetting(const Body& body)
{
    for (const bool vex : {false, true})
        for (const char* amortise : {"1", "0"}) {
            const ReduceBuild build(vex);
            const SwitchedEnv env("HB_PERP_AMORTISE", amortise);
            body(vex, amortise);
        }
}

bool sameFloats(const GDataType& got, const std::vector<float>& want)
{
    return got.count == int(want.size()) &&
           (want.empty() || std::memcmp(got.data(), want.data(), want.size() * sizeof(float)) == 0);
}

TEST(PointReduceReference, KeepsTheSamePointsAsThePlainRules)
{
    const struct {
        int stride, dims;
    } layouts[] = {{4, 3}, {3, 3}, {5, 3}, {5, 4}, {6, 4}, {4, 4}, {10, 9}};
    inEachSetting([&](bool vex, const char* amortise) {
        for (int kind = 0; kind < 4; ++kind)
            for (const auto& l : layouts)
                for (double tol : {0.0, 0.0001, 0.0005, 0.002, 0.05})
                    for (quint32 seed : {1u, 2u}) {
                        const int n = kind == 2 ? 45000 : 6000;
                        const std::vector<float> in = makeBlock(kind, n, l.stride, seed * 7 + quint32(kind));
                        const std::vector<float> want = plainReduce(in, l.stride, l.dims, tol);
                        const GDataType got = reduceFn(chunkOf(in, l.stride, l.dims, tol));
                        EXPECT_TRUE(sameFloats(got, want))
                            << buildName(vex) << ", amortise " << amortise << " kind " << kind << " stride "
                            << l.stride << " dims " << l.dims << " tolerance " << tol << " seed " << seed
                            << ": " << got.count / l.stride << " points kept, "
                            << want.size() / size_t(l.stride) << " by the plain rules";
                        EXPECT_EQ(got.stride, l.stride);
                        EXPECT_EQ(got.dims, l.dims);
                        EXPECT_EQ(got.tolerance, 0);
                    }
    });
}

// The VEX-encoded build is taken wherever the processor has it, and only
// there.
TEST(PointReduceReference, TheVexBuildIsTakenWhereverThisProcessorHasIt)
{
    EXPECT_EQ(reduceVex(), reduceVexAvailable()) << "as the program starts";
    const ReduceBuild build(true);
    EXPECT_EQ(reduceVex(), reduceVexAvailable());
    setReduceVex(false);
    EXPECT_FALSE(reduceVex());
}

// A chunk worked in stretches, as threads share a large one, keeps the very
// points the whole chunk's reduction keeps, however the stretches fall.
TEST(PointReduceReference, StretchesKeepTheSamePoints)
{
    const struct {
        int stride, dims;
    } layouts[] = {{4, 3}, {5, 4}, {10, 9}};
    inEachSetting([&](bool vex, const char* amortise) {
        for (int kind = 0; kind < 4; ++kind)
            for (const auto& l : layouts)
                for (double tol : {0.0001, 0.0005, 0.002, 0.05}) {
                    const int n = kind == 2 ? 45000 : 6000;
                    const std::vector<float> in = makeBlock(kind, n, l.stride, 11 + quint32(kind));
                    const GDataType chunk = chunkOf(in, l.stride, l.dims, tol);
                    const GDataType whole = reduceFn(chunk);
                    const std::vector<float> want(whole.data(), whole.data() + whole.count);
                    for (int stretches : {2, 3, 7, 40}) {
                        const GDataType got = reduceInStretches(chunk, stretches);
                        EXPECT_TRUE(sameFloats(got, want))
                            << buildName(vex) << ", amortise " << amortise << " kind " << kind << " stride "
                            << l.stride << " tolerance " << tol << " in " << stretches
                            << " stretches: " << got.count / l.stride << " points kept, "
                            << whole.count / l.stride << " by the whole chunk";
                        EXPECT_EQ(got.stride, l.stride);
                        // Stretches taken on by the pass that reaches them, as a thread
                        // does that finds the next stretch unclaimed: alone, in runs, all.
                        const struct {
                            const char* name;
                            bool (*joined)(int k, int count);
                        } joins[] = {{"every other", [](int k, int) { return k % 2 == 1; }},
                                     {"two of three", [](int k, int) { return k % 3 != 0; }},
                                     {"the last", [](int k, int count) { return k == count - 1; }},
                                     {"all", [](int, int) { return true; }}};
                        for (const auto& j : joins) {
                            std::vector<bool> joined(static_cast<size_t>(stretches), false);
                            for (int k = 0; k < stretches; ++k)
                                joined[size_t(k)] = j.joined(k, stretches);
                            const GDataType taken = reduceInStretches(chunk, stretches, joined);
                            EXPECT_TRUE(sameFloats(taken, want))
                                << buildName(vex) << ", amortise " << amortise << " kind " << kind << " stride "
                                << l.stride << " tolerance " << tol << " in " << stretches << " stretches, "
                                << j.name << " joined: " << taken.count / l.stride << " points kept, "
                                << whole.count / l.stride << " by the whole chunk";
                        }
                        // The same stretches shared with the pool's helpers.
                        const GDataType shared = reduceShared(chunk, stretches);
                        EXPECT_TRUE(sameFloats(shared, want))
                            << buildName(vex) << ", amortise " << amortise << " kind " << kind << " stride "
                            << l.stride << " tolerance " << tol << " shared in " << stretches
                            << " stretches: " << shared.count / l.stride << " points kept, "
                            << whole.count / l.stride << " by the whole chunk";
                        EXPECT_EQ(shared.stride, l.stride);
                        EXPECT_EQ(shared.dims, l.dims);
                    }
                }
    });
}

// Short blocks, every length up to a few dozen points, with repeats and
// turns, where the first and last points and the coincidence rules meet.
TEST(PointReduceReference, ShortBlocksOfEveryLength)
{
    QRandomGenerator rng(77);
    for (int n = 0; n < 40; ++n)
        for (int trial = 0; trial < 30; ++trial) {
            std::vector<float> in;
            for (int i = 0; i < n; ++i) {
                if (i > 0 && rng.bounded(4) == 0) {
                    in.insert(in.end(), in.end() - 4, in.end());
                    continue;
                }
                const float t = float(i) * 0.01f;
                const float bend = rng.bounded(3) == 0 ? float(rng.generateDouble()) * 0.002f : 0.0f;
                in.insert(in.end(), {t, bend, 0.1f, float(1 + rng.bounded(2) * (rng.bounded(5) == 0))});
            }
            for (double tol : {0.0, 0.001}) {
                const std::vector<float> want = plainReduce(in, 4, 3, tol);
                EXPECT_TRUE(sameFloats(reduceFn(chunkOf(in, 4, 3, tol)), want)) << n << " " << trial << " " << tol;
            }
        }
}

// Points that are not numbers or not finite still give the same points.
TEST(PointReduceReference, OddFloats)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> in;
    for (int i = 0; i < 200; ++i) {
        float x = float(i) * 0.01f;
        if (i % 37 == 5)
            x = nan;
        if (i % 41 == 7)
            x = inf;
        in.insert(in.end(), {x, 0.0f, i % 53 == 3 ? -0.0f : 0.0f, 1});
    }
    for (double tol : {0.0, 0.001})
        EXPECT_TRUE(sameFloats(reduceFn(chunkOf(in, 4, 3, tol)), plainReduce(in, 4, 3, tol))) << tol;
}

// Reduced into a chunk result that already holds points (its own, or a view
// of others), only the chunk's kept points and layout remain.
TEST(PointReduceReference, IntoUsedStorageKeepsOnlyTheChunksPoints)
{
    const std::vector<float> in = makeBlock(0, 3000, 4, 9);
    const GDataType chunk = chunkOf(in, 4, 3, 0.0005);
    const GDataType want = reduceFn(chunk);
    const std::vector<float> stale(size_t(want.count) * 3 + 8, 7.0f);
    const struct {
        const char* name;
        std::vector<float> own;
        const float* view;
    } cases[] = {
        {"empty", {}, nullptr},
        {"more floats than kept", stale, nullptr},
        {"fewer floats than kept", {1, 2, 3, 4}, nullptr},
        {"a view of other points", {}, stale.data()},
    };
    for (const auto& c : cases) {
        GDataType out;
        out.own = c.own;
        out.view = c.view;
        out.count = c.view ? 12 : int(c.own.size());
        out.stride = 5;
        out.dims = 4;
        out.tolerance = 0.1;
        reduceFn(chunk, out);
        EXPECT_TRUE(sameFloats(out, std::vector<float>(want.data(), want.data() + want.count))) << c.name;
        EXPECT_EQ(out.stride, 4) << c.name;
        EXPECT_EQ(out.dims, 3) << c.name;
        EXPECT_EQ(out.tolerance, 0) << c.name;
    }
}

// A block cut into consecutive chunks of the given numbers of points.
std::vector<GDataType> cut(const std::vector<float>& f, int stride, const std::vector<int>& points, double tolerance)
{
    std::vector<GDataType> chunks;
    size_t first = 0;
    for (int n : points) {
        GDataType g = chunkOf(f, stride, 3, tolerance);
        g.view = f.data() + first * size_t(stride);
        g.count = n * stride;
        chunks.push_back(g);
        first += size_t(n);
    }
    return chunks;
}

// The chunks reduced one after another and joined in order.
std::vector<float> oneByOne(const std::vector<GDataType>& chunks)
{
    std::vector<float> out;
    for (const GDataType& g : chunks) {
        const GDataType r = reduceFn(g);
        out.insert(out.end(), r.data(), r.data() + r.count);
    }
    return out;
}

// Whoever reduces which chunk, and whenever, the reduced chunks come back
// joined in chunk order: more chunks than the pool has threads, chunks of a
// point or two, uneven ones.
TEST(PointReduceChunks, JoinedInChunkOrderWhoeverReducesThem)
{
    const std::vector<float> in = makeBlock(0, 20000, 4, 5);
    const struct {
        const char* name;
        std::vector<int> points;
    } cases[] = {
        {"none", {}},
        {"one", {20000}},
        {"two", {10000, 10000}},
        {"eight", std::vector<int>(8, 2500)},
        {"forty", std::vector<int>(40, 500)},
        {"tiny ones between", {1, 2, 9000, 1, 2, 3, 10990, 1}},
        {"uneven", {17000, 100, 2900}},
    };
    for (const auto& c : cases) {
        const std::vector<GDataType> chunks = cut(in, 4, c.points, 0.0005);
        const std::vector<float> want = oneByOne(chunks);
        for (int run = 0; run < 5; ++run) {
            const GDataType got = reduceChunks(chunks);
            EXPECT_TRUE(sameFloats(got, want)) << c.name << " run " << run << ": " << got.count << " floats, "
                                               << want.size() << " one chunk after another";
            EXPECT_EQ(got.stride, 4) << c.name;
        }
    }
}

// Chunks large enough that threads share each one in stretches come back
// with the points of the chunks reduced one after another.
TEST(PointReduceChunks, LargeChunksSharedInStretches)
{
    for (int kind : {0, 2, 3}) {
        const std::vector<float> in = makeBlock(kind, 400000, 4, 9);
        const std::vector<GDataType> chunks = cut(in, 4, {200000, 140000, 60000}, 0.0005);
        const std::vector<float> want = oneByOne(chunks);
        for (int run = 0; run < 3; ++run)
            EXPECT_TRUE(sameFloats(reduceChunks(chunks), want)) << "kind " << kind << " run " << run;
    }
}

// Every pool thread reduces a block of its own at the same moment, so no
// helper can be had: each caller reduces its own chunks, and none waits for
// one that no thread has begun.
TEST(PointReduceChunks, ReductionsOnEveryPoolThreadAtOnceFinish)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int callers = std::max(1, pool->maxThreadCount());
    const std::vector<float> in = makeBlock(1, 16000, 4, 3);
    const std::vector<GDataType> chunks = cut(in, 4, std::vector<int>(8, 2000), 0.001);
    const std::vector<float> want = oneByOne(chunks);
    // The callers find what they share through an atomic, not a capture:
    // the pool hands a task to its thread under Qt's own lock, which the
    // thread sanitizer does not see.
    struct Shared {
        Shared(const std::vector<GDataType>& c, const std::vector<float>& w, int n)
            : chunks(c)
            , want(w)
            , together(n)
        {
        }
        const std::vector<GDataType>& chunks;
        const std::vector<float>& want;
        std::latch together;
        std::atomic<int> same{0};
        QSemaphore finished;
    };
    static std::atomic<Shared*> shared{nullptr};
    Shared s(chunks, want, callers);
    shared.store(&s, std::memory_order_release);
    for (int i = 0; i < callers; ++i)
        pool->start([] {
            Shared* s = shared.load(std::memory_order_acquire);
            s->together.arrive_and_wait();
            if (sameFloats(reduceChunks(s->chunks), s->want))
                ++s->same;
            s->finished.release();
        });
    if (!s.finished.tryAcquire(callers, 60000)) {
        ADD_FAILURE() << "reductions on the pool's threads did not finish";
        std::abort(); // they still use this frame
    }
    EXPECT_EQ(s.same.load(), callers);
}

} // namespace

} // namespace pointreducetest
