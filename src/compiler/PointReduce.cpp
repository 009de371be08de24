#include "compiler/PointReduce.h"

#include "compiler/CompileSwitches.h"
#include "core/BestEncoding.h"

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

// Room for kept points and fresh starts, handed back by a reduction that is
// done with it and taken by the next one. Taken fresh on every call, the
// few megabytes a parallel reduction reserves go back to the system when it
// ends (the allocator trims its heap once that much is free at its top) and
// cost a page fault per page written the next time: a hundred or more on
// every reduction of relief rows shared by two threads, none on one thread,
// whose single buffer the heap keeps. Bounded, so that a huge reduction's
// room is not held after it.
class Spares {
public:
    // Empty floats with room for at least `room`: the smallest spare that
    // has it, else new.
    std::vector<float> floats(size_t room)
    {
        std::vector<float> v;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            size_t best = m_floats.size();
            for (size_t i = 0; i < m_floats.size(); ++i)
                if (m_floats[i].capacity() >= room &&
                    (best == m_floats.size() || m_floats[i].capacity() < m_floats[best].capacity()))
                    best = i;
            if (best < m_floats.size()) {
                v = std::move(m_floats[best]);
                m_floats[best] = std::move(m_floats.back());
                m_floats.pop_back();
                m_bytes -= v.capacity() * sizeof(float);
            }
        }
        v.clear();
        v.reserve(room);
        return v;
    }

    void give(std::vector<float>&& v)
    {
        const size_t bytes = v.capacity() * sizeof(float);
        if (bytes == 0)
            return;
        std::vector<float> dropped;
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_floats.size() >= MostFloats || m_bytes + bytes > MostBytes) {
            // Freed after the lock is let go.
            dropped = std::move(v);
            return;
        }
        m_bytes += bytes;
        m_floats.push_back(std::move(v));
    }

    std::unique_ptr<FreshStart[]> starts(size_t count)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_starts.empty() && count <= StartsCount) {
                std::unique_ptr<FreshStart[]> s = std::move(m_starts.back());
                m_starts.pop_back();
                return s;
            }
        }
        return std::unique_ptr<FreshStart[]>(new FreshStart[std::max(count, StartsCount)]);
    }

    void give(std::unique_ptr<FreshStart[]>&& s)
    {
        if (!s)
            return;
        std::unique_ptr<FreshStart[]> dropped;
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_starts.size() >= MostStarts) {
            dropped = std::move(s);
            return;
        }
        m_starts.push_back(std::move(s));
    }

    // Every array of fresh starts has this many places.
    static constexpr size_t StartsCount = 4096;

private:
    static constexpr size_t MostFloats = 64;
    static constexpr size_t MostBytes = size_t(32) << 20;
    static constexpr size_t MostStarts = 64;

    std::mutex m_lock;
    std::vector<std::vector<float>> m_floats;
    std::vector<std::unique_ptr<FreshStart[]>> m_starts;
    size_t m_bytes = 0;
};

// Never destroyed: a pool helper may hand room back while the program ends.
Spares& spares()
{
    static Spares* const s = new Spares;
    return *s;
}

// The reducer is built twice, in the encoding every x86-64 runs and, where
// the compiler can, in VEX encoding for processors with AVX (see
// core/BestEncoding.h for why): a class's members cannot be cloned as a
// lambda is, so the whole class is built a second time. Both builds keep
// the very same floats.
namespace base {
#include "compiler/PointReduceKernel.inc"
} // namespace base

#if HB_VEX_BUILDS
#pragma GCC push_options
#pragma GCC target("avx")
namespace vex {
#include "compiler/PointReduceKernel.inc"
} // namespace vex
#pragma GCC pop_options
#endif

std::atomic<bool>& vexChosen()
{
    static std::atomic<bool> chosen{reduceVexAvailable()};
    return chosen;
}

bool useVex()
{
    return vexChosen().load(std::memory_order_relaxed);
}

// Works body(reducer) with the reducer for the chunk's coordinate count, in
// the build chosen.
template <template <int> class Reducer, typename Body>
void withReducerOf(const GDataType& chunk, std::vector<float>& out, const Body& body)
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

template <typename Body> void withReducer(const GDataType& chunk, std::vector<float>& out, const Body& body)
{
#if HB_VEX_BUILDS
    if (useVex()) {
        withReducerOf<vex::Reducer>(chunk, out, body);
        return;
    }
#endif
    withReducerOf<base::Reducer>(chunk, out, body);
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
    out.own = spares().floats(keptRoom(chunk));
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
    withReducer(chunk, kept, [](auto& r) { r.run(); });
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

// A stretch of a chunk, reduced on its own from a fresh start at its first
// point, so that threads share a chunk's work without changing what it
// keeps. Its first pass goes to the first fresh start at or past the next
// stretch's first point. Its second pass goes on from there until it meets a
// fresh start of a later stretch's first pass: from that point on the later
// stretch keeps what the whole chunk's reduction keeps. A chunk's points are
// those of its first stretch up to where it meets a later one, then that
// one's, and so on.
//
// A first pass that reaches the next stretch before any thread has claimed
// that stretch's own first pass claims it and goes on through it, as the
// whole chunk's reduction would: the next stretch is then joined to this
// one (two threads that each start on a chunk reduce each whole, with no
// second pass to repeat the work). Only a stretch claimed elsewhere stops
// the pass.
struct alignas(64) Stretch {
    int first = 0;
    // The next stretch's first point; the chunk's end for the last stretch.
    int next = 0;
    // Its first pass is claimed: by its own task, or by the pass of an
    // earlier stretch that joined it.
    std::atomic<bool> claimed{false};
    // Joined to an earlier stretch, whose pass went on through it; set by
    // that pass before it marks this stretch's first pass done.
    bool joined = false;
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
// straight runs. It is owed only where a thread took a stretch over from
// another (a pass joins every stretch it reaches unclaimed), so a chunk is
// cut finely: a thread that starts late (a pool thread woken on a busy or
// virtual machine may start a millisecond or more after it was asked for)
// takes over the far part of what is left rather than a fixed share.
constexpr int stretchPoints = 1 << 16;
constexpr int stretchesPerChunk = 8;
// An earlier stretch meets a later one within a few of its fresh starts; one
// that goes past these many goes on to the stretch after it.
constexpr size_t startsNoted = 4096;
static_assert(startsNoted <= Spares::StartsCount);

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
        // The first stretch's pass mostly goes on through the others: it has
        // room for a quarter of the chunk's points, the others for a quarter
        // of their own.
        st.kept = spares().floats(size_t(chunk.stride) * size_t(std::max(2, (k == 0 ? n : n / count) / 4)));
        if (k > 0)
            st.starts = spares().starts(startsNoted);
    }
}

void waitUntil(const std::atomic<bool>& flag)
{
    while (!flag.load(std::memory_order_acquire))
        std::this_thread::yield();
}

// The first stretch after i that is not joined to an earlier one; all's
// size when there is none. The passes that could have joined them are done.
size_t nextOwn(const std::vector<Stretch>& all, size_t i)
{
    size_t k = i + 1;
    while (k < all.size() && all[k].joined)
        ++k;
    return k;
}

// The first pass of stretch i, whose claim is already taken. A later
// stretch still unclaimed when the pass reaches it is joined (claimed here)
// when `join` says it may be.
template <typename MayJoin>
void firstPass(const GDataType& chunk, std::vector<Stretch>& all, size_t i, const MayJoin& join)
{
    Stretch& st = all[i];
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
    // The stretch after those this pass covers, and its first point.
    size_t after = i + 1;
    int next = st.next;
    int stoppedAt = 0;
    bool toEnd = false;
    withReducer(chunk, kept, [&](auto& r) {
        toEnd = r.runFrom(st.first, true, [&](int e, size_t floats) {
            note(e, floats);
            stoppedAt = e;
            while (after < all.size() && e >= next) {
                if (!join(after) || all[after].claimed.exchange(true, std::memory_order_acq_rel))
                    return true;
                all[after].joined = true;
                next = all[after].next;
                ++after;
            }
            return false;
        });
    });
    st.kept = std::move(kept);
    st.toEnd = toEnd;
    st.stoppedAt = stoppedAt;
    st.firstDone.store(true, std::memory_order_release);
    // A joined stretch's first pass is this one: done with it.
    for (size_t k = i + 1; k < after; ++k)
        all[k].firstDone.store(true, std::memory_order_release);
}

void firstPass(const GDataType& chunk, std::vector<Stretch>& all, size_t i)
{
    firstPass(chunk, all, i, [](size_t) { return true; });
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
        // first pass ends, and the next stretch's first pass begins there
        // (past those it joined).
        waitUntil(t.firstDone);
        // The last stretch's first pass reaches the chunk's end.
        if (t.toEnd || e <= t.stoppedAt)
            return false;
        later = nextOwn(all, later);
    }
}

void secondPass(const GDataType& chunk, std::vector<Stretch>& all, size_t i)
{
    Stretch& st = all[i];
    // The first pass was claimed before, perhaps by another thread.
    waitUntil(st.firstDone);
    // A joined stretch's points are its first pass's, which went on.
    if (st.joined || st.toEnd)
        return;
    size_t later = nextOwn(all, i);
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

// The stretches 1 to count - 1 by halving: the middle one of the whole
// range, then the middles of its halves, and so on.
std::vector<int> halvingOrder(int count)
{
    std::vector<int> order;
    std::deque<std::pair<int, int>> ranges{{0, count}};
    while (!ranges.empty()) {
        const auto [lo, hi] = ranges.front();
        ranges.pop_front();
        if (hi - lo < 2)
            continue;
        const int mid = lo + (hi - lo) / 2;
        order.push_back(mid);
        ranges.push_back({lo, mid});
        ranges.push_back({mid, hi});
    }
    return order;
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
    // The first stretches of all chunks are claimed first; then, chunk by
    // chunk in turn, the stretch halfway along each, then those a quarter
    // and three quarters along, and so on. A thread that starts on a chunk
    // goes on through the stretches no one has claimed (see Stretch), and
    // one that comes late, or has finished its own, takes over the far half
    // of what is left of another's.
    explicit Job(const std::vector<GDataType>& c, int cut = 0)
        : chunks(c.data())
        , results(c.size())
        , stretches(c.size())
    {
        std::vector<Task> later;
        int most = 1;
        for (size_t i = 0; i < c.size(); ++i) {
            const int count = cut > 0 ? cutCount(c[i], cut) : stretchCount(c[i]);
            if (count <= 1) {
                results[i].own = spares().floats(keptRoom(c[i]));
                tasks.push_back({StepEnum::Whole, int(i), 0});
                continue;
            }
            cutInto(stretches[i], c[i], count);
            most = std::max(most, count);
            tasks.push_back({StepEnum::First, int(i), 0});
            for (int k = 0; k + 1 < count; ++k)
                later.push_back({StepEnum::Second, int(i), k});
        }
        std::vector<std::vector<int>> halving(c.size());
        for (size_t i = 0; i < c.size(); ++i)
            halving[i] = halvingOrder(int(stretches[i].size()));
        for (int j = 0; j + 1 < most; ++j)
            for (size_t i = 0; i < c.size(); ++i)
                if (j < int(halving[i].size()))
                    tasks.push_back({StepEnum::First, int(i), halving[i][size_t(j)]});
        tasks.insert(tasks.end(), later.begin(), later.end());
        for (size_t i = 0; i < c.size(); ++i)
            if (!stretches[i].empty())
                tasks.push_back({StepEnum::Join, int(i), 0});
        count = int(tasks.size());
        secondsLeft = std::vector<std::atomic<int>>(c.size());
        for (size_t i = 0; i < c.size(); ++i)
            secondsLeft[i].store(std::max(0, int(stretches[i].size()) - 1), std::memory_order_relaxed);
    }

    // The room of the stretches goes back to the spares; the reduced chunks
    // left with the caller.
    ~Job()
    {
        for (std::vector<Stretch>& all : stretches)
            for (Stretch& st : all) {
                spares().give(std::move(st.kept));
                spares().give(std::move(st.starts));
            }
        for (GDataType& r : results)
            spares().give(std::move(r.own));
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void run(const Task& t)
    {
        const GDataType& chunk = chunks[size_t(t.chunk)];
        std::vector<Stretch>& all = stretches[size_t(t.chunk)];
        switch (t.step) {
        case StepEnum::Whole:
            reduceFn(chunk, results[size_t(t.chunk)]);
            return;
        case StepEnum::First:
            // Not when an earlier stretch's pass has joined it.
            if (!all[size_t(t.stretch)].claimed.exchange(true, std::memory_order_acq_rel))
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

// Never destroyed: a helper the pool runs after its reduction returned (the
// program may be ending by then) still finds the lock and the empty list.
Posted& posted()
{
    static Posted* const p = new Posted;
    return *p;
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

GDataType reduceInStretches(const GDataType& chunk, int stretches, const std::vector<bool>& joined)
{
    const int count = cutCount(chunk, stretches);
    if (count <= 1)
        return reduceFn(chunk);
    std::vector<Stretch> all;
    cutInto(all, chunk, count);
    const auto mayJoin = [&joined](size_t k) { return k < joined.size() && joined[k]; };
    for (size_t k = 0; k < all.size(); ++k)
        if (!all[k].claimed.exchange(true))
            firstPass(chunk, all, k, mayJoin);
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

void recycleReduced(std::vector<GDataType>& parts)
{
    for (GDataType& r : parts) {
        spares().give(std::move(r.own));
        r.own = {};
        r.view = nullptr;
        r.count = 0;
    }
}

bool reduceVexAvailable()
{
#if HB_VEX_BUILDS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

bool reduceVex()
{
    return useVex();
}

void setReduceVex(bool on)
{
    vexChosen().store(on && reduceVexAvailable(), std::memory_order_relaxed);
}
