#include "compiler/PointReduce.h"

#include "compiler/CompileSwitches.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// The largest squared distance whose square root is still within tol, so
// that a point is within the tolerance exactly when its squared distance is
// at most this (no square root per check).
double squaredLimit(double tol)
{
    double t = tol * tol;
    for (int i = 0; i < 64 && std::sqrt(t) > tol; ++i)
        t = std::nextafter(t, 0.0);
    for (int i = 0; i < 64; ++i) {
        const double up = std::nextafter(t, std::numeric_limits<double>::infinity());
        if (!(std::sqrt(up) <= tol))
            break;
        t = up;
    }
    return t;
}

// Room for a chunk's columns, kept by each thread from one chunk to the
// next and never cleared (each column is written before it is read). Fresh
// room for every chunk costs a page fault per page on a pool thread, whose
// allocator hands freed memory straight back, and those faults cost more
// than the columns' arithmetic. A larger request replaces the room, so no
// columns of an earlier chunk may still be in use.
double* columnRoom(size_t count)
{
    thread_local std::unique_ptr<double[]> room;
    thread_local size_t size = 0;
    if (size < count) {
        size = 0;
        room.reset();
        room.reset(new double[count]);
        size = count;
    }
    return room.get();
}

// A point where a reduction started afresh: it was kept and became the
// anchor with nothing known about the points after it. Two reductions of a
// chunk that both start afresh at one point keep the same points after it.
struct FreshStart {
    int at;
    // The floats kept up to and including this point's.
    size_t kept;
};

// One chunk's reduction. D is the number of coordinates when known at
// compile time (3 or 4, the point formats), else 0 and `dims` holds it.
template <int D>
class Reducer {
public:
    Reducer(const GDataType& g, std::vector<float>& out)
        : m_p(g.data())
        , m_stride(g.stride)
        , m_dims(D > 0 ? D : std::clamp(std::min(g.dims, g.stride), 0, 8))
        , m_valueAt(g.dims)
        , m_n(g.stride > 0 ? g.count / g.stride : 0)
        , m_tol(g.tolerance)
        , m_out(out)
    {
        const CompileSwitches& sw = CompileSwitches::get();
        m_amortise = sw.perpAmortise;
        m_maxSpan = m_amortise ? 8192 : 512;
        // The value after the coordinates (the velocity, or the power) must
        // not change along a run.
        m_compareValue = g.stride > g.dims;
        if (m_tol > 0)
            m_limit = squaredLimit(m_tol);
    }

    // Reduces the chunk from its first point to its end.
    void run() { runFrom(0, true); }
    // Reduces from point `from` as if the run had just started afresh there
    // (it was kept and became the anchor), keeping it first when `keepFirst`.
    // At each such fresh start further on, with more points to come,
    // stop(point, floats kept so far) says whether to end there. True when
    // the chunk's end was reached.
    template <typename Stop>
    bool runFrom(int from, bool keepFirst, const Stop& stop);
    bool runFrom(int from, bool keepFirst)
    {
        return runFrom(from, keepFirst, [](int, size_t) { return false; });
    }

private:
    const float* at(int i) const { return m_p + size_t(i) * m_stride; }
    int dims() const { return D > 0 ? D : m_dims; }

    void keep(int i)
    {
        const float* q = at(i);
        for (int k = 0; k < m_stride; ++k)
            m_out.push_back(q[k]);
    }

    // Points i and i + 1 coincide (the segment between them is 0 long); the
    // chunk's last segment never counts as 0.
    bool coincident(int i) const
    {
        if (i >= m_n - 2)
            return false;
        const float* a = at(i);
        const float* b = at(i + 1);
        for (int k = 0; k < dims(); ++k)
            if (double(b[k]) - a[k] != 0)
                return false;
        return true;
    }

    double dist(int i, int j) const
    {
        const float* a = at(i);
        const float* b = at(j);
        double s = 0;
        for (int k = 0; k < dims(); ++k) {
            const double d = double(b[k]) - a[k];
            s += d * d;
        }
        return std::sqrt(s);
    }

    // The length of segment i; the last one is taken as endless, so the
    // exact test never merges it.
    double seg(int i) const { return i >= m_n - 2 ? 99999999.0 : dist(i, i + 1); }

    bool sameValue(int c, int a) const
    {
        return !m_compareValue || std::fabs(double(at(c)[m_valueAt]) - at(a)[m_valueAt]) <= 1e-6;
    }

    // Whether every point between a and b lies within the tolerance of the
    // line through them: its squared distance d.d - (d.u)^2 / u.u (d.d when
    // u is too short) at most the limit. With a product by 1/u.u in place of
    // the division, a point clearly within passes and one clearly beyond
    // fails; only one right at the limit takes the division.
    bool within(int a, int b)
    {
        const float* pa = at(a);
        const float* pb = at(b);
        double u[D > 0 ? D : 8];
        double uu = 0;
        for (int k = 0; k < dims(); ++k) {
            u[k] = double(pb[k]) - pa[k];
            uu += u[k] * u[k];
        }
        const double limit = m_limit;
        if constexpr (D > 0) {
            fill(a, b);
            const int count = b - a - 1;
            // The exact squared distance of point i after the anchor.
            auto exact = [&](int i) {
                double dd = 0, du = 0;
#pragma GCC unroll 8
                for (int k = 0; k < D; ++k) {
                    const double d = column(k)[i];
                    dd += d * d;
                    du += d * u[k];
                }
                return uu > 1e-18 ? dd - du * du / uu : dd;
            };
            if (!(uu > 1e-18)) {
                for (int i = 0; i < count; ++i)
                    if (exact(i) > limit)
                        return false;
                return true;
            }
            const double inv = 1.0 / uu;
            const double below = limit - 1e-300;
            const double* raised = column(D);
            auto exceeds = [&](int i) {
                double du = 0;
#pragma GCC unroll 8
                for (int k = 0; k < D; ++k)
                    du += column(k)[i] * u[k];
                return !(raised[i] - du * du * inv <= below) && exact(i) > limit;
            };
            // A bend shows first near the middle of a span.
            if (count > 0 && exceeds(count / 2))
                return false;
            // Two points at a time; a pair not clearly within is looked at
            // point by point.
            Pair uv[D];
            for (int k = 0; k < D; ++k)
                uv[k] = Pair{u[k], u[k]};
            const Pair invv{inv, inv};
            const Pair belowv{below, below};
            int i = 0;
            for (; i + 2 <= count; i += 2) {
                Pair du = load(column(0) + i) * uv[0];
#pragma GCC unroll 8
                for (int k = 1; k < D; ++k)
                    du += load(column(k) + i) * uv[k];
                const auto ok = load(raised + i) - du * du * invv <= belowv;
                if (!(ok[0] && ok[1]) && (exceeds(i) || exceeds(i + 1)))
                    return false;
            }
            return i == count || !exceeds(i);
        } else {
            for (int i = a + 1; i < b; ++i) {
                const float* q = at(i);
                double dd = 0, du = 0;
                for (int k = 0; k < dims(); ++k) {
                    const double d = double(q[k]) - pa[k];
                    dd += d * d;
                    du += d * u[k];
                }
                if ((uu > 1e-18 ? dd - du * du / uu : dd) > limit)
                    return false;
            }
            return true;
        }
    }

    using Pair = double __attribute__((vector_size(16)));
    static Pair load(const double* at)
    {
        Pair v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }

    // Column k of the points after the anchor: their offsets from it along
    // coordinate k; column D, their d.d raised by more than the error of a
    // product in place of the division (a few units in its last place).
    // They stay the same for every check of a run.
    const double* column(int k) const { return m_columns + size_t(k) * m_capacity; }

    // Works the columns out up to point b - 1.
    void fill(int a, int b)
    {
        if (b - a - 1 > m_capacity) {
            // No check spans more than the longest run allowed, nor more
            // than the chunk: room for that much is taken once. Eight more
            // keep the columns from starting at the same place in a page (a
            // span limit is a power of two), where a point's values would
            // all compete for the same cache sets.
            m_capacity = std::max({std::min(m_maxSpan, m_n), b - a, 64}) + 8;
            m_columns = columnRoom(size_t(m_capacity) * (D + 1));
            m_cacheAnchor = -1;
        }
        if (m_cacheAnchor != a) {
            m_cacheAnchor = a;
            m_filled = a + 1;
        }
        const float* pa = at(a);
        double* col = m_columns;
        const size_t cap = size_t(m_capacity);
        for (; m_filled < b; ++m_filled) {
            const float* q = at(m_filled);
            const size_t i = size_t(m_filled - a - 1);
            double dd = 0;
#pragma GCC unroll 8
            for (int k = 0; k < D; ++k) {
                const double d = double(q[k]) - pa[k];
                col[size_t(k) * cap + i] = d;
                dd += d * d;
            }
            col[size_t(D) * cap + i] = dd + 1e-13 * dd;
        }
    }

    const float* m_p;
    int m_stride;
    int m_dims;
    int m_valueAt;
    int m_n;
    double m_tol;
    double m_limit = 0;
    bool m_amortise = true;
    int m_maxSpan = 8192;
    bool m_compareValue = false;
    std::vector<float>& m_out;
    // The columns of the points after m_cacheAnchor up to m_filled, each
    // m_capacity long, in the calling thread's room.
    double* m_columns = nullptr;
    int m_capacity = 0;
    int m_cacheAnchor = -1;
    int m_filled = 0;
};

template <int D>
template <typename Stop>
bool Reducer<D>::runFrom(int from, bool keepFirst, const Stop& stop)
{
    const int n = m_n;
    if (from == 0) {
        if (n < 1)
            return true;
        if (keepFirst)
            keep(0);
        if (n == 2)
            keep(1);
        if (n <= 2)
            return true;
    } else {
        if (keepFirst)
            keep(from);
        if (from + 1 >= n - 1) {
            keep(from + 1);
            return true;
        }
    }

    const double tol = m_tol;
    // a: the anchor, the last point kept; c: the candidate end of the run;
    // h: the last end known to be within the tolerance; s: the span at which
    // the next check is due; L: the path length from the anchor (for the
    // exact test with no tolerance).
    int a = from, c = from + 1, h = from + 1, s = 2;
    double L = 0;
    for (;;) {
        // Coincident points end the run at the last good end.
        if (tol > 0)
            while (a < h && h < c - 1 && coincident(c - 1)) {
                keep(h);
                a = h;
                c = h + 1;
                h = c;
                s = 2;
            }
        if (coincident(c - 1)) {
            if (c - 1 != a)
                keep(c);
            keep(c);
            if (c + 1 >= n - 1) {
                if (c + 1 == n - 1)
                    keep(n - 1);
                return true;
            }
            a = c;
            if (tol <= 0)
                L = seg(c);
            h = c + 1;
            c = c + 2;
            s = 2;
            continue;
        }
        if (c - 1 == a) {
            if (tol <= 0)
                L = seg(a);
            ++c;
            continue;
        }
        if (tol > 0 && m_amortise) {
            // Candidates short of the next check pass unchecked while they
            // neither coincide with their predecessor nor change the value.
            const int stop = std::min({a + s, a + m_maxSpan, n - 1});
            const int from = c;
            while (c < stop && !coincident(c - 1) && sameValue(c, a))
                ++c;
            if (c != from)
                continue;
        }
        const bool same = sameValue(c, a);
        bool ok;
        if (tol > 0) {
            const int span = c - a;
            if (span >= m_maxSpan) {
                ok = false;
            } else if (m_amortise && span < s && c < n - 1) {
                ok = true;
            } else if (within(a, c)) {
                ok = true;
                s = 2 * span;
                // A point whose value differs cannot end this run: it stays
                // no known-good end.
                if (same)
                    h = c;
            } else {
                ok = false;
                // The last good end, by at most six halvings.
                if (a < h && h < c - 1 && c - h >= 2) {
                    int lo = h, hi = c;
                    for (int i = 0; i < 6 && hi - lo > 1; ++i) {
                        const int mid = lo + (hi - lo) / 2;
                        if (within(a, mid))
                            lo = mid;
                        else
                            hi = mid;
                    }
                    h = lo;
                }
            }
        } else {
            L += seg(c - 1);
            ok = std::fabs(dist(a, c) - L) < double(0.0001f);
        }
        if (same && ok) {
            if (c >= n - 1) {
                keep(c);
                return true;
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
            return true;
        }
        // From here on the run goes as from a fresh start at e.
        if (stop(e, m_out.size()))
            return false;
    }
}

// The room a chunk's kept points start with: an eighth of its points.
size_t keptRoom(const GDataType& chunk)
{
    const int n = chunk.stride > 0 ? chunk.count / chunk.stride : 0;
    return size_t(std::max(chunk.stride, 0)) * size_t(std::clamp(n / 8, 2, 1 << 16));
}

} // namespace

GDataType reduceFn(const GDataType& chunk)
{
    GDataType out;
    out.own.reserve(keptRoom(chunk));
    reduceFn(chunk, out);
    return out;
}

void reduceFn(const GDataType& chunk, GDataType& out)
{
    // The points are kept in a vector of this thread's own and handed over
    // at the end: out may share a cache line with another chunk's result,
    // which another thread is filling at the same time.
    std::vector<float> kept = std::move(out.own);
    kept.clear();
    const int used = std::min({chunk.dims, chunk.stride, 8});
    if (used == 3)
        Reducer<3>(chunk, kept).run();
    else if (used == 4)
        Reducer<4>(chunk, kept).run();
    else
        Reducer<0>(chunk, kept).run();
    out.view = nullptr;
    out.own = std::move(kept);
    out.count = int(out.own.size());
    out.stride = chunk.stride;
    out.dims = chunk.dims;
    out.tolerance = 0;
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

namespace {

// Works body(reducer) with the reducer for the chunk's coordinate count.
template <typename Body>
void withReducer(const GDataType& chunk, std::vector<float>& out, const Body& body)
{
    const int used = std::min({chunk.dims, chunk.stride, 8});
    if (used == 3) {
        Reducer<3> r(chunk, out);
        body(r);
    } else if (used == 4) {
        Reducer<4> r(chunk, out);
        body(r);
    } else {
        Reducer<0> r(chunk, out);
        body(r);
    }
}

// A stretch of a chunk, reduced on its own from a fresh start at its first
// point, so that threads share a chunk's work without changing what it
// keeps. Its first pass goes to the first fresh start at or past the next
// stretch's first point. Its second pass goes on from there until it meets a
// fresh start of a later stretch's first pass: from that point on the later
// stretch keeps what the whole chunk's reduction keeps. A chunk's points are
// those of its first stretch up to where it meets a later one, then that
// one's, and so on.
struct alignas(64) Stretch {
    int first = 0;
    // The next stretch's first point; the chunk's end for the last stretch.
    int next = 0;
    std::vector<float> kept;
    // The first fresh starts of the first pass (up to startsNoted of them),
    // its first point first, and how many are noted so far: an earlier
    // stretch's second pass reads them while this pass goes on. None for
    // the first stretch, which no earlier one meets.
    std::unique_ptr<FreshStart[]> starts;
    std::atomic<size_t> startsReady{0};
    // The first pass reached the chunk's end; else it stopped at the fresh
    // start at stoppedAt.
    bool toEnd = false;
    int stoppedAt = 0;
    std::atomic<bool> firstDone{false};
    // Where the second pass met a later stretch: its index (-1 when the pass
    // reached the chunk's end instead), the floats kept here up to the
    // meeting point, and those kept there up to it.
    int meets = -1;
    size_t keptToMeeting = 0;
    size_t laterToMeeting = 0;
};

// Fewest points in a stretch, and most stretches in a chunk. A second pass
// goes on for a run or two past its stretch before it meets the next one:
// a few kept points on relief rows, but up to the next corner on long
// straight runs, where four stretches a chunk cost as much again as a
// third of the work. Two keep that small and still let a thread that
// starts late or is stopped leave no more than a quarter of the work of
// two chunks to the other.
constexpr int stretchPoints = 1 << 16;
constexpr int stretchesPerChunk = 2;
// An earlier stretch meets a later one within a few of its fresh starts; one
// that goes past these many goes on to the stretch after it.
constexpr size_t startsNoted = 4096;

int stretchCount(const GDataType& chunk)
{
    const int n = chunk.stride > 0 ? chunk.count / chunk.stride : 0;
    // Without a tolerance the reduction carries a path length along its run,
    // which a fresh start does not know: such chunks stay whole.
    if (!(chunk.tolerance > 0))
        return 1;
    return std::clamp(n / stretchPoints, 1, stretchesPerChunk);
}

// How many stretches a chunk is cut into when a caller asks for `wanted`:
// none shorter than four points, and a chunk without a tolerance stays whole
// (see stretchCount).
int cutCount(const GDataType& chunk, int wanted)
{
    const int n = chunk.stride > 0 ? chunk.count / chunk.stride : 0;
    if (!(chunk.tolerance > 0))
        return 1;
    return std::clamp(std::min(wanted, n / 4), 1, std::max(1, n));
}

// The chunk cut into `count` stretches of about the same length, each with
// room for its kept points.
void cutInto(std::vector<Stretch>& all, const GDataType& chunk, int count)
{
    const int n = chunk.count / chunk.stride;
    all = std::vector<Stretch>(size_t(count));
    for (int k = 0; k < count; ++k) {
        Stretch& st = all[size_t(k)];
        st.first = int(qint64(n) * k / count);
        st.next = int(qint64(n) * (k + 1) / count);
        st.kept.reserve(size_t(chunk.stride) * size_t(std::max(2, n / count / 4)));
        if (k > 0)
            st.starts.reset(new FreshStart[startsNoted]);
    }
}

void waitUntil(const std::atomic<bool>& flag)
{
    while (!flag.load(std::memory_order_acquire))
        std::this_thread::yield();
}

void firstPass(const GDataType& chunk, std::vector<Stretch>& all, size_t i)
{
    Stretch& st = all[i];
    const bool last = i + 1 == all.size();
    // Kept in a vector of this thread's own and handed over at the end: the
    // stretches lie side by side, and another thread fills the next one at
    // the same time.
    std::vector<float> kept = std::move(st.kept);
    size_t noted = 0;
    auto note = [&](int e, size_t floats) {
        if (!st.starts || noted == startsNoted)
            return;
        st.starts[noted] = {e, floats};
        st.startsReady.store(++noted, std::memory_order_release);
    };
    note(st.first, size_t(chunk.stride));
    const int next = st.next;
    int stoppedAt = 0;
    bool toEnd = false;
    withReducer(chunk, kept, [&](auto& r) {
        toEnd = r.runFrom(st.first, true, [&](int e, size_t floats) {
            note(e, floats);
            stoppedAt = e;
            return !last && e >= next;
        });
    });
    st.kept = std::move(kept);
    st.toEnd = toEnd;
    st.stoppedAt = stoppedAt;
    st.firstDone.store(true, std::memory_order_release);
}

// Whether the second pass of stretch i, at a fresh start at e with `kept`
// floats kept, meets a later stretch's first pass there; notes the meeting
// when it does. It waits for the later pass only until that pass has noted a
// start at or past e.
bool meetsLater(std::vector<Stretch>& all, size_t i, size_t& later, int e, size_t kept)
{
    for (;;) {
        const Stretch& t = all[later];
        size_t ready = t.startsReady.load(std::memory_order_acquire);
        while ((ready == 0 || t.starts[ready - 1].at < e) && ready < startsNoted &&
               !t.firstDone.load(std::memory_order_acquire)) {
            std::this_thread::yield();
            ready = t.startsReady.load(std::memory_order_acquire);
        }
        ready = t.startsReady.load(std::memory_order_acquire);
        if (ready > 0 && t.starts[ready - 1].at >= e) {
            const FreshStart* begin = t.starts.get();
            const FreshStart* found = std::lower_bound(begin, begin + ready, e,
                                                       [](const FreshStart& f, int at) { return f.at < at; });
            if (found->at != e)
                return false;
            Stretch& st = all[i];
            st.meets = int(later);
            st.keptToMeeting = kept;
            st.laterToMeeting = found->kept;
            return true;
        }
        // Past the starts noted: no meeting with this stretch before its
        // first pass ends, and the next stretch's first pass begins there.
        waitUntil(t.firstDone);
        // The last stretch's first pass reaches the chunk's end.
        if (t.toEnd || e <= t.stoppedAt)
            return false;
        ++later;
    }
}

void secondPass(const GDataType& chunk, std::vector<Stretch>& all, size_t i)
{
    Stretch& st = all[i];
    // The first pass was claimed before, perhaps by another thread.
    waitUntil(st.firstDone);
    if (st.toEnd)
        return;
    size_t later = i + 1;
    if (meetsLater(all, i, later, st.stoppedAt, st.kept.size()))
        return;
    std::vector<float> kept = std::move(st.kept);
    withReducer(chunk, kept, [&](auto& r) {
        r.runFrom(st.stoppedAt, false, [&](int e, size_t floats) { return meetsLater(all, i, later, e, floats); });
    });
    st.kept = std::move(kept);
}

// The chunk's kept points from its stretches, into out; the first
// stretch's points become out's.
void joinStretches(std::vector<Stretch>& all, std::vector<float>& out)
{
    out = std::move(all.front().kept);
    if (all.front().meets < 0)
        return;
    out.resize(all.front().keptToMeeting);
    size_t i = size_t(all.front().meets), from = all.front().laterToMeeting;
    for (;;) {
        const Stretch& st = all[i];
        const size_t to = st.meets < 0 ? st.kept.size() : st.keptToMeeting;
        out.insert(out.end(), st.kept.begin() + qsizetype(from), st.kept.begin() + qsizetype(to));
        if (st.meets < 0)
            return;
        from = st.laterToMeeting;
        i = size_t(st.meets);
    }
}

// One parallel reduction. The pool's helpers share it with the caller, so a
// helper that starts only after the work is done still finds it alive; it
// then claims nothing and touches neither the chunks nor the results.
// The room for every chunk's (or stretch's) kept points is taken here, on
// the caller's thread, whose allocator keeps the pages it has had: taken on a pool
// thread, whose allocator hands them back on every free, it costs a page
// fault per page written on each reduction.
// A large chunk is worked in stretches (see Stretch): its tasks are the
// stretches' first passes, their second passes and the join, in that order
// of claiming, so that a thread slow to start or stopped by the system
// leaves no more than a stretch to the others. A task waits only for tasks
// claimed before it.
struct Job {
    enum class StepEnum { Whole, First, Second, Join };
    struct Task {
        StepEnum step;
        int chunk;
        int stretch;
    };

    // With `cut` above 0, every chunk with a tolerance is worked in that
    // many stretches (fewer on a short one), whatever its length.
    explicit Job(const std::vector<GDataType>& c, int cut = 0)
        : chunks(c.data())
        , results(c.size())
        , stretches(c.size())
    {
        std::vector<Task> later;
        for (size_t i = 0; i < c.size(); ++i) {
            const int count = cut > 0 ? cutCount(c[i], cut) : stretchCount(c[i]);
            if (count <= 1) {
                results[i].own.reserve(keptRoom(c[i]));
                tasks.push_back({StepEnum::Whole, int(i), 0});
                continue;
            }
            cutInto(stretches[i], c[i], count);
            for (int k = 0; k < count; ++k) {
                tasks.push_back({StepEnum::First, int(i), k});
                if (k + 1 < count)
                    later.push_back({StepEnum::Second, int(i), k});
            }
        }
        tasks.insert(tasks.end(), later.begin(), later.end());
        for (size_t i = 0; i < c.size(); ++i)
            if (!stretches[i].empty())
                tasks.push_back({StepEnum::Join, int(i), 0});
        count = int(tasks.size());
        secondsLeft = std::vector<std::atomic<int>>(c.size());
        for (size_t i = 0; i < c.size(); ++i)
            secondsLeft[i].store(std::max(0, int(stretches[i].size()) - 1), std::memory_order_relaxed);
    }

    void run(const Task& t)
    {
        const GDataType& chunk = chunks[size_t(t.chunk)];
        std::vector<Stretch>& all = stretches[size_t(t.chunk)];
        switch (t.step) {
        case StepEnum::Whole:
            reduceFn(chunk, results[size_t(t.chunk)]);
            return;
        case StepEnum::First:
            firstPass(chunk, all, size_t(t.stretch));
            return;
        case StepEnum::Second:
            secondPass(chunk, all, size_t(t.stretch));
            secondsLeft[size_t(t.chunk)].fetch_sub(1, std::memory_order_acq_rel);
            return;
        case StepEnum::Join: {
            waitUntil(all.back().firstDone);
            while (secondsLeft[size_t(t.chunk)].load(std::memory_order_acquire) > 0)
                std::this_thread::yield();
            GDataType& out = results[size_t(t.chunk)];
            joinStretches(all, out.own);
            out.view = nullptr;
            out.count = int(out.own.size());
            out.stride = chunk.stride;
            out.dims = chunk.dims;
            out.tolerance = 0;
            return;
        }
        }
    }

    // The caller's chunks, whose storage outlives every claim. The helpers
    // read them through this copy of their address, made before the job is
    // posted, never through the caller's own vector on its stack.
    const GDataType* const chunks;
    std::vector<GDataType> results;
    std::vector<std::vector<Stretch>> stretches;
    std::vector<Task> tasks;
    int count = 0;
    // Per chunk, the second passes not yet finished.
    std::vector<std::atomic<int>> secondsLeft;
    // The next task to claim, and how many are finished.
    std::atomic<int> next{0};
    std::atomic<int> done{0};
};

// Claims tasks one at a time until none is left. A task claimed here is
// finished before the caller stops waiting, so the chunks it reads are
// still the caller's.
void work(Job& job)
{
    const int n = job.count;
    for (;;) {
        const int i = job.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= n)
            return;
        job.run(job.tasks[size_t(i)]);
        if (job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == n)
            job.done.notify_all();
    }
}

// Waits until every chunk is finished. A chunk still running elsewhere
// began about when the caller's own did and mostly ends soon after them,
// while a thread put to sleep wakes a long while after it is called (a
// tenth of a millisecond on an idle virtual machine, several milliseconds
// on a busy one, longer than the chunk it waited for). So the caller first
// watches for a quarter of the time its own chunks took, at most 2 ms; then
// it keeps watching but hands its core to any other thread that wants it
// between looks, for as long as its own chunks took, at most 50 ms; only a
// chunk still running after that puts it to sleep.
void waitForAll(Job& job, std::chrono::steady_clock::duration own)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point watch = start + std::min<Clock::duration>(own / 4, std::chrono::milliseconds(2));
    const Clock::time_point yielding = start + std::min<Clock::duration>(own, std::chrono::milliseconds(50));
    for (int spins = 1; job.done.load(std::memory_order_acquire) < job.count; ++spins) {
        if (spins % 64 == 0 && Clock::now() >= watch)
            break;
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }
    while (job.done.load(std::memory_order_acquire) < job.count && Clock::now() < yielding)
        std::this_thread::yield();
    for (int d = job.done.load(std::memory_order_acquire); d < job.count;
         d = job.done.load(std::memory_order_acquire))
        job.done.wait(d, std::memory_order_acquire);
}

// The reductions that asked the pool for a helper, one entry per helper
// asked for. A helper takes an entry under this lock instead of carrying
// the job in its task: the pool hands a task to its thread under Qt's own
// lock, which the thread sanitizer does not see, so the helper's first
// reads of the job would look unordered against the caller's writes. Any
// helper may take any entry; each takes exactly one.
struct Posted {
    std::mutex lock;
    std::deque<std::shared_ptr<Job>> jobs;
};

Posted& posted()
{
    static Posted p;
    return p;
}

void post(const std::shared_ptr<Job>& job, int helpers)
{
    Posted& p = posted();
    std::lock_guard<std::mutex> lock(p.lock);
    for (int i = 0; i < helpers; ++i)
        p.jobs.push_back(job);
}

void helpOne()
{
    std::shared_ptr<Job> job;
    {
        Posted& p = posted();
        std::lock_guard<std::mutex> lock(p.lock);
        if (p.jobs.empty())
            return;
        job = std::move(p.jobs.front());
        p.jobs.pop_front();
    }
    work(*job);
}

// Runs the job on the caller's thread and up to `helpers` of the pool's,
// and waits for it. The helpers are asked for at once, and the caller starts
// on the first task without waiting for any of them: a helper slow to wake
// leaves its task to whoever is free first. The caller waits only for tasks
// another thread has already begun, so a reduction run on a pool thread
// finishes even when every other pool thread is busy.
std::vector<GDataType> runShared(const std::shared_ptr<Job>& job, int helpers)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    helpers = std::min(helpers, std::max(1, pool->maxThreadCount()));
    post(job, helpers);
    for (int i = 0; i < helpers; ++i)
        pool->start(helpOne);
    const auto began = std::chrono::steady_clock::now();
    work(*job);
    waitForAll(*job, std::chrono::steady_clock::now() - began);
    // The reduced chunks leave the job here: a helper still queued keeps
    // only the job itself.
    return std::move(job->results);
}

} // namespace

std::vector<GDataType> reduceEach(const std::vector<GDataType>& chunks)
{
    if (chunks.size() <= 1) {
        std::vector<GDataType> results;
        if (!chunks.empty())
            results.push_back(reduceFn(chunks.front()));
        return results;
    }
    const auto job = std::make_shared<Job>(chunks);
    return runShared(job, int(chunks.size()) - 1);
}

GDataType reduceShared(const GDataType& chunk, int stretches)
{
    if (cutCount(chunk, stretches) <= 1)
        return reduceFn(chunk);
    const std::vector<GDataType> one{chunk};
    const auto job = std::make_shared<Job>(one, stretches);
    return std::move(runShared(job, cutCount(chunk, stretches) - 1).front());
}

GDataType reduceInStretches(const GDataType& chunk, int stretches)
{
    const int count = cutCount(chunk, stretches);
    if (count <= 1)
        return reduceFn(chunk);
    std::vector<Stretch> all;
    cutInto(all, chunk, count);
    for (size_t k = 0; k < all.size(); ++k)
        firstPass(chunk, all, k);
    for (size_t k = 0; k + 1 < all.size(); ++k)
        secondPass(chunk, all, k);
    GDataType out;
    joinStretches(all, out.own);
    out.count = int(out.own.size());
    out.stride = chunk.stride;
    out.dims = chunk.dims;
    return out;
}

GDataType reduceChunks(const std::vector<GDataType>& chunks)
{
    std::vector<GDataType> results = reduceEach(chunks);
    if (results.size() == 1)
        return std::move(results.front());
    // Joined in chunk order into room for all of them.
    size_t total = 0;
    for (const GDataType& r : results)
        total += size_t(std::max(r.count, 0));
    GDataType result;
    result.own.reserve(total);
    for (const GDataType& r : results)
        mergeFn(result, r);
    return result;
}
