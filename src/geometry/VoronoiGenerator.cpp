#include "geometry/VoronoiGenerator.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <unistd.h>

#include <sys/mman.h>

namespace Voronoi {

namespace {

std::atomic<bool> sweepWarningGiven{false};

// 2 sin 15°: sites at distance d are seen from a point at radius r at more than 30
// degrees when d > r × SeenFactor.
constexpr double SeenFactor = 0.5176380902050414;

double rounded(double v, double step)
{
    return std::floor(v / step + 0.5) * step;
}

// rounded(std::hypot(dx, dy), 0.001), for the price of a square root: the plain root
// is within a few units in the last place of hypot's, so the two round alike unless
// the value lies that close to halfway between thousandths, when hypot decides.
double roundedLength(double dx, double dy)
{
    const double t = std::sqrt(dx * dx + dy * dy) / 0.001 + 0.5;
    const double whole = std::floor(t);
    const double margin = 1e-9 + t * 1e-12;
    if (t - whole > margin && t - whole < 1 - margin)
        return whole * 0.001;
    return rounded(std::hypot(dx, dy), 0.001);
}

// Runs work(from, to) over [0, n) on up to eight threads, this one among them; fewer
// than two threads' worth of `perThread` items runs here alone. The range goes out
// in pieces to whichever thread is free, so that a thread the machine's load holds
// back delays only its piece.
template <typename Work>
void inParallel(size_t n, size_t perThread, const Work& work)
{
    const size_t threads = std::min<size_t>({n / perThread, std::max(1u, std::thread::hardware_concurrency()), 8});
    if (threads < 2) {
        work(size_t(0), n);
        return;
    }
    const size_t pieces = std::min(n, threads * 8);
    const size_t step = (n + pieces - 1) / pieces;
    std::atomic<size_t> nextPiece{0};
    const auto run = [&] {
        for (size_t from; (from = nextPiece.fetch_add(1) * step) < n;)
            work(from, std::min(n, from + step));
    };
    std::vector<std::thread> pool;
    try {
        for (size_t t = 1; t < threads; ++t)
            pool.emplace_back(run);
    } catch (const std::system_error&) {
        // Fewer threads than hoped: the pieces go to those there are.
    }
    run();
    for (std::thread& t : pool)
        t.join();
}

// Sorts the sites by (y, x) through one integer key each, y's offset from the lowest
// above x's, a 12-bit digit at a time from the lowest, each pass a stable counting
// sort: no comparison to guess wrong. Sites with equal keys are equal, so the order
// is a comparison sort's. False, leaving the sites as they were, when the offsets
// need more than 62 bits together.
template <typename Site> bool sortByKey(std::vector<Site>& sites)
{
    const size_t n = sites.size();
    if (n == 0)
        return true;
    qint64 minX = sites[0].x, maxX = minX, minY = sites[0].y, maxY = minY;
    for (const Site& s : sites) {
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
    }
    // In unsigned arithmetic the offsets are exact for any two signed values.
    const int shift = std::bit_width(quint64(maxX) - quint64(minX));
    const int bits = shift + std::bit_width(quint64(maxY) - quint64(minY));
    if (bits > 62)
        return false;
    constexpr int Digit = 12;
    constexpr size_t Buckets = size_t(1) << Digit;
    const int passes = (bits + Digit - 1) / Digit;
    const std::unique_ptr<quint64[]> first(new quint64[n]), second(new quint64[n]);
    quint64* keys = first.get();
    quint64* sorted = second.get();
    std::vector<size_t> counts(static_cast<size_t>(passes) * Buckets, 0);
    for (size_t i = 0; i < n; ++i) {
        const quint64 k = ((quint64(sites[i].y) - quint64(minY)) << shift) | (quint64(sites[i].x) - quint64(minX));
        keys[i] = k;
        for (int p = 0; p < passes; ++p)
            ++counts[p * Buckets + ((k >> (p * Digit)) & (Buckets - 1))];
    }
    for (int p = 0; p < passes; ++p) {
        size_t* at = &counts[p * Buckets];
        size_t sum = 0;
        for (size_t b = 0; b < Buckets; ++b) {
            const size_t c = at[b];
            at[b] = sum;
            sum += c;
        }
        for (size_t i = 0; i < n; ++i)
            sorted[at[(keys[i] >> (p * Digit)) & (Buckets - 1)]++] = keys[i];
        std::swap(keys, sorted);
    }
    const quint64 mask = shift == 0 ? 0 : ~quint64(0) >> (64 - shift);
    for (size_t i = 0; i < n; ++i) {
        sites[i].x = static_cast<qint64>(quint64(minX) + (keys[i] & mask));
        sites[i].y = static_cast<qint64>(quint64(minY) + (keys[i] >> shift));
    }
    return true;
}

// Maps the pages of the sweep's large stores on a helper thread, a little ahead of
// the sweep that fills them: the first touch of each fresh page otherwise stops the
// sweep in the kernel, some 15,000 times for 100,000 sites. Pages are only made
// present, their bytes left as they are, so the sweep may write beside it.
class PageWarmer {
public:
    explicit PageWarmer(std::vector<std::pair<char*, size_t>> ranges)
    {
#ifdef MADV_POPULATE_WRITE
        try {
            m_thread = std::thread([this, ranges = std::move(ranges)] { run(ranges); });
        } catch (const std::system_error&) {
            // No thread to be had: the sweep maps its own pages as it goes.
        }
#else
        (void)ranges;
#endif
    }
    ~PageWarmer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;

private:
#ifdef MADV_POPULATE_WRITE
    // The stores fill at about the pace of their sizes, so each is warmed by the same
    // share of itself, step by step.
    void run(const std::vector<std::pair<char*, size_t>>& ranges)
    {
        const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        constexpr int Steps = 64;
        std::vector<uintptr_t> done(ranges.size());
        for (size_t r = 0; r < ranges.size(); ++r)
            done[r] = (reinterpret_cast<uintptr_t>(ranges[r].first) + page - 1) & ~(page - 1);
        for (int step = 1; step <= Steps; ++step) {
            for (size_t r = 0; r < ranges.size(); ++r) {
                if (m_stop.load(std::memory_order_relaxed))
                    return;
                const uintptr_t begin = reinterpret_cast<uintptr_t>(ranges[r].first);
                const uintptr_t to = (begin + ranges[r].second * step / Steps) & ~(page - 1);
                if (to <= done[r])
                    continue;
                if (madvise(reinterpret_cast<void*>(done[r]), to - done[r], MADV_POPULATE_WRITE) != 0)
                    return; // an older kernel, or no memory to spare: the sweep maps its own
                done[r] = to;
            }
        }
    }
#endif
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

} // namespace

VoronoiGenerator::VoronoiGenerator(const QList<TykMath::Point2d>& points)
{
    if (points.isEmpty())
        return;
    // Sorted as bare coordinates, then given their other forms.
    struct Bare {
        qint64 x, y;
    };
    std::vector<Bare> bare;
    bare.reserve(points.size());
    m_edges.reserve(4 * points.size());
    for (const TykMath::Point2d& p : points) {
        qint64 x = 0, y = 0;
        // Input the fixed-point sweep cannot hold fails the run instead of the program.
        if (!toFixed(p.x, VertexCoord::Scale, &x) || !toFixed(p.y, VertexCoord::Scale, &y) ||
            !GeneralCoord::rangeCheck(p.x) || !GeneralCoord::rangeCheck(p.y)) {
            fail(QStringLiteral("voronoi: point (%1, %2) is out of range").arg(p.x).arg(p.y));
            return;
        }
        bare.push_back({x, y});
    }
    m_bounds = TykMath::Rect2d(points.first(), points.first());
    for (const TykMath::Point2d& p : points)
        m_bounds |= p;
    const auto before = [](const Bare& a, const Bare& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
    // A large set is sorted by its keys, or where they do not fit in four quarters on
    // as many threads and merged: sites that compare equal are equal, so the result is
    // the one sort's.
    constexpr size_t SortInQuarters = 32768;
    if (bare.size() < SortInQuarters) {
        std::sort(bare.begin(), bare.end(), before);
    } else if (!sortByKey(bare)) {
        const size_t n = bare.size();
        const auto cut = [n](size_t q) { return static_cast<std::ptrdiff_t>(n * q / 4); };
        inParallel(4, 1, [&](size_t from, size_t to) {
            for (size_t q = from; q < to; ++q)
                std::sort(bare.begin() + cut(q), bare.begin() + cut(q + 1), before);
        });
        std::vector<Bare> halves(n);
        inParallel(2, 1, [&](size_t from, size_t to) {
            for (size_t h = from; h < to; ++h)
                std::merge(bare.begin() + cut(2 * h), bare.begin() + cut(2 * h + 1), bare.begin() + cut(2 * h + 1),
                           bare.begin() + cut(2 * h + 2), halves.begin() + cut(2 * h), before);
        });
        std::merge(halves.begin(), halves.begin() + cut(2), halves.begin() + cut(2), halves.end(), bare.begin(),
                   before);
    }
    m_sites.resize(bare.size());
    for (size_t i = 0; i < bare.size(); ++i) {
        Vertex& v = m_sites[i];
        v.x = VertexCoord::fromRaw(bare[i].x);
        v.y = VertexCoord::fromRaw(bare[i].y);
        v.rx = v.x.real();
        v.ry = v.y.real();
        qint64 gx = 0, gy = 0;
        if (!toFixed(v.rx, GeneralCoord::Scale, &gx) || !toFixed(v.ry, GeneralCoord::Scale, &gy)) {
            fail(QStringLiteral("voronoi: point (%1, %2) is out of range").arg(v.rx).arg(v.ry));
            m_sites.clear();
            return;
        }
        v.gx = GeneralCoord::fromRaw(gx);
        v.gy = GeneralCoord::fromRaw(gy);
    }
    m_sweep = GeneralCoord(VertexCoord(m_bounds.y1));
    m_sweepReal = m_sweep.real();
}

VoronoiGenerator::~VoronoiGenerator() = default;

bool VoronoiGenerator::fail(const QString& message)
{
    if (!m_failed) {
        m_failed = true;
        m_error = message;
        qWarning("%s; no centre lines made", qPrintable(message));
    }
    return false;
}

GeneralCoord VoronoiGenerator::outOfRange(double real)
{
    fail(QStringLiteral("voronoi: coordinate %1 out of range").arg(real));
    return GeneralCoord::fromRaw(0);
}

Point2d* VoronoiGenerator::newPoint(GeneralCoord x, GeneralCoord y)
{
    return m_pointStore.make(x, y);
}

Edge* VoronoiGenerator::newEdge(Point2d* start, Vertex* left, Vertex* right)
{
    Edge* e = m_edgeStore.make();
    e->start = start;
    e->left = left;
    e->right = right;
    e->order = static_cast<quint32>(m_edges.size());
    m_edges.push_back(e);
    return e;
}

void VoronoiGenerator::directEdge(Edge* e)
{
    const double dx = e->right->rx - e->left->rx;
    const double dy = e->right->ry - e->left->ry;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) {
        e->dirX = -dy / len;
        e->dirY = dx / len;
    }
}

Node* VoronoiGenerator::newNode()
{
    return m_nodeStore.make();
}

QList<SegmentChain*> VoronoiGenerator::generate(double minSpacing, bool clipped)
{
    qint64 spacing = 0;
    const bool spacingFits = toFixed(minSpacing, VertexCoord::Scale, &spacing);
    // The centre lines measure every edge: a sweep still to come does it as it goes.
    if (spacingFits && !clipped && !m_swept) {
        m_measureSpacing = spacing;
        m_measureInSweep = true;
    }
    if (!sweep())
        return {};
    if (!spacingFits) {
        fail(QStringLiteral("voronoi: spacing %1 out of range").arg(minSpacing));
        return {};
    }
    QList<SegmentChain*> chains = clipped ? finishEdgesClipped(VertexCoord::fromRaw(spacing))
                                          : finishEdgesNormal(VertexCoord::fromRaw(spacing));
    if (m_failed) {
        qDeleteAll(chains);
        return {};
    }
    return chains;
}

bool VoronoiGenerator::sweep()
{
    if (m_swept)
        return !m_failed;
    m_swept = true;
    if (m_failed)
        return false;
    findInsideBounds();
    // Every site adds at most two arcs and two edges and every circle event takes an
    // arc away and adds a vertex and an edge, so the edges and diagram vertices stay
    // within 4 and 3 per site: their stores are set aside whole and warmed ahead.
    std::unique_ptr<PageWarmer> warmer;
    constexpr size_t WarmFrom = 8192; // sites; fewer fill too little memory for a thread
    std::pair<char*, size_t> edgeStore{nullptr, 0};
    if (m_sites.size() >= WarmFrom) {
        const size_t n = m_sites.size();
        edgeStore = m_edgeStore.reserve(4 * n + 4);
        warmer = std::make_unique<PageWarmer>(std::vector<std::pair<char*, size_t>>{
            edgeStore, m_pointStore.reserve(3 * n + 3),
            {reinterpret_cast<char*>(m_edges.data()), m_edges.capacity() * sizeof(Edge*)}});
    }
    // The edges' own figures are worked out on a helper thread behind the sweep, in
    // the order the edges came: they fill the store set aside one after another.
    std::atomic<bool> done{false};
    size_t followed = 0;
    std::vector<size_t> growing;
    std::thread follower;
    if (m_measureInSweep)
        m_marks.assign(m_edges.capacity(), 0);
    if (edgeStore.first) {
        // Within the store and the marks alike.
        const size_t count = std::min(edgeStore.second / sizeof(Edge),
                                      m_measureInSweep ? m_marks.size() : std::numeric_limits<size_t>::max());
        try {
            follower = std::thread([&, this, count] {
                followEdges(done, reinterpret_cast<Edge*>(edgeStore.first), count, &followed, &growing);
            });
        } catch (const std::system_error&) {
            // No thread to be had: the edges are all done after the sweep.
        }
    }
    const bool swept = sweepSites();
    done.store(true, std::memory_order_release);
    if (follower.joinable())
        follower.join();
    if (!swept)
        return false;
    if (m_measureInSweep && m_marks.size() < m_edges.size())
        m_marks.resize(m_edges.size());
    const size_t rest = m_edges.size() - followed;
    inParallel(rest, 16384, [&, this](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            Edge* e = m_edges[followed + i];
            directEdge(e);
            if (m_measureInSweep)
                measureEdge(e, e->end, m_measureSpacing, &m_marks[followed + i]);
        }
    });
    if (m_measureInSweep) {
        for (size_t i : growing)
            measureEdge(m_edges[i], m_edges[i]->end, m_measureSpacing, &m_marks[i]);
        m_measured = true;
    }
    return true;
}

void VoronoiGenerator::followEdges(const std::atomic<bool>& done, Edge* first, size_t count, size_t* reached,
                                   std::vector<size_t>* growing)
{
    // Far enough behind the sweep that most edges have their end.
    constexpr size_t Lag = 4096, Run = 1024;
    size_t i = 0;
    while (!done.load(std::memory_order_acquire)) {
        const size_t made = std::min(m_edgesMade.load(std::memory_order_acquire), count);
        if (made < i + Lag + Run) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        for (const size_t to = i + Run; i < to; ++i) {
            Edge* e = std::launder(first + i);
            directEdge(e);
            if (!m_measureInSweep)
                continue;
            Point2d* end = std::atomic_ref<Point2d*>(e->end).load(std::memory_order_acquire);
            if (!end) {
                growing->push_back(i);
                continue;
            }
            measureEdge(e, end, m_measureSpacing, &m_marks[i]);
            // Both ends have all their edges and the sweep is done with them: a dropped
            // edge leaves them here rather than in the filter.
            if (m_marks[i] & Dropped) {
                e->start->takeEdge(e);
                end->takeEdge(e);
                m_marks[i] |= Detached;
            }
        }
    }
    *reached = i;
}

bool VoronoiGenerator::sweepSites()
{
    size_t next = 0;
    const Vertex* previous = nullptr;
    for (;;) {
        while (!m_queue.empty() && !m_failed) {
            const QueuedEvent first = m_queue.front();
            CircleEvent* top = first.event;
            if (top->invalid) {
                popEvent();
                m_eventStore.recycle(top);
                continue;
            }
            if (next < m_sites.size()) {
                const Vertex& s = m_sites[next];
                if (s.gy.value < first.y || (s.gy.value == first.y && s.gx.value < top->x.value))
                    break;
            }
            popEvent();
            moveSweepLine(top->y);
            collapseNode(top);
            m_eventStore.recycle(top);
            m_edgesMade.store(m_edges.size(), std::memory_order_release);
        }
        if (m_failed)
            return false;
        if (next >= m_sites.size())
            break;
        Vertex* site = &m_sites[next++];
        if (previous && previous->x == site->x && previous->y == site->y)
            continue; // duplicates are dropped
        previous = site;
        moveSweepLine(site->gy);
        insertNode(site);
        if (m_failed)
            return false;
        m_edgesMade.store(m_edges.size(), std::memory_order_release);
    }
    return !m_failed;
}

// The binary heap's steps exactly as std::push_heap and std::pop_heap take them, so
// that events firing at one place leave in the same order, with the choice between
// two children made without a branch: a branch there is a coin toss the processor
// loses every other time.
void VoronoiGenerator::pushEvent(QueuedEvent e)
{
    m_queue.push_back(e);
    QueuedEvent* heap = m_queue.data();
    std::ptrdiff_t hole = static_cast<std::ptrdiff_t>(m_queue.size()) - 1;
    std::ptrdiff_t parent = (hole - 1) / 2;
    while (hole > 0 && later(heap[parent], e)) {
        heap[hole] = heap[parent];
        hole = parent;
        parent = (hole - 1) / 2;
    }
    heap[hole] = e;
}

void VoronoiGenerator::popEvent()
{
    const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(m_queue.size()) - 1;
    if (len > 0) {
        QueuedEvent* heap = m_queue.data();
        const QueuedEvent value = heap[len];
        heap[len] = heap[0];
        // Down to a leaf along the earlier child each time, then value back up.
        std::ptrdiff_t hole = 0, child = 0;
        while (child < (len - 1) / 2) {
            // The grandchildren, asked for while the children are compared: each
            // step down waits on memory otherwise.
            if (4 * child + 3 < len)
                __builtin_prefetch(&heap[4 * child + 3]);
            child = 2 * (child + 1);
            child -= static_cast<std::ptrdiff_t>(later(heap[child], heap[child - 1]));
            heap[hole] = heap[child];
            hole = child;
        }
        if ((len & 1) == 0 && child == (len - 2) / 2) {
            child = 2 * (child + 1);
            heap[hole] = heap[child - 1];
            hole = child - 1;
        }
        std::ptrdiff_t parent = (hole - 1) / 2;
        while (hole > 0 && later(heap[parent], value)) {
            heap[hole] = heap[parent];
            hole = parent;
            parent = (hole - 1) / 2;
        }
        heap[hole] = value;
    }
    m_queue.pop_back();
}

void VoronoiGenerator::moveSweepLine(GeneralCoord y)
{
    if (!(y.value < m_sweep.value)) {
        m_sweep = y;
        m_sweepReal = y.real();
        return;
    }
    const qint64 back = m_sweep.value - y.value;
    if (back > 5 && !sweepWarningGiven.exchange(true)) {
        qWarning(
            "voronoi: sweep line asked to go back from %f to %f (%f units); holding it. Centerlines may be a "
            "rounding step out.",
            m_sweep.real(), y.real(), back / GeneralCoord::Scale);
    }
}

namespace {

// What stopped a breakpoint being worked out.
enum class BreakpointFault { None, Coordinate, Hundredths };

// Where the breakpoint stands at sweep line `sweep` (`L` its real value), in
// hundredths as the site's x. Touches nothing, so that the descent may work out
// breakpoints it then does not follow; a fault leaves the real value that could
// not be held in `bad`. In line, so that the three a step of the descent works out
// are interleaved.
[[gnu::always_inline]] inline BreakpointFault breakpointOf(const Node* inner, qint64 sweep, double L,
                                                          qint64* hundredths, double* bad)
{
    const Vertex* p = inner->edgeLeft;
    const Vertex* q = inner->edgeRight;
    const bool pOn = p->gy.value == sweep;
    const bool qOn = q->gy.value == sweep;
    const double px = p->rx, py = p->ry, qx = q->rx, qy = q->ry;
    if (pOn || qOn) {
        const double on = pOn && qOn ? (px + qx) / 2 : pOn ? px : qx;
        return toFixed(on, VertexCoord::Scale, hundredths) ? BreakpointFault::None : BreakpointFault::Hundredths;
    }
    const double mp = 2 * (py - L), mq = 2 * (qy - L);
    const double a = 1 / mp - 1 / mq;
    const double b = 2 * qx / mq - 2 * px / mp;
    const double c = (px * px / mp + mp / 4) - (qx * qx / mq + mq / 4);
    double x;
    if (std::abs(a) > 1e-8) {
        // Rounding can take a tangent pair's discriminant just below zero.
        const double root = std::sqrt(std::max(0.0, b * b - 4 * a * c));
        const bool larger = q->y.value < p->y.value;
        if (std::isfinite(root) && std::isfinite(b)) {
            // Dividing by 2a keeps the order of -b + root and -b - root when a > 0 and
            // turns it when a < 0, so the root wanted is known before either division.
            x = (-b + ((a > 0) == larger ? root : -root)) / (2 * a);
        } else {
            const double x1 = (-b + root) / (2 * a), x2 = (-b - root) / (2 * a);
            x = larger ? std::max(x1, x2) : std::min(x1, x2);
        }
    } else if (std::abs(b) > 1e-8) {
        x = -c / b;
    } else {
        x = (px + qx) / 2;
    }
    // The breakpoint in thousandths, then in hundredths as the real value would round:
    // an integer's tenth off its halves rounds alike by either way, so only a value
    // ending in 5 (or a very large one) goes through the doubles.
    qint64 g = 0;
    if (Q_UNLIKELY(!toFixed(x, GeneralCoord::Scale, &g))) {
        *bad = x;
        return BreakpointFault::Coordinate;
    }
    const qint64 rest = g % 10;
    if (g > -(qint64(1) << 40) && g < (qint64(1) << 40) && rest != 5 && rest != -5) {
        *hundredths = g >= 0 ? (g + 5) / 10 : -((5 - g) / 10);
        return BreakpointFault::None;
    }
    return toFixed(GeneralCoord::fromRaw(g).real(), VertexCoord::Scale, hundredths) ? BreakpointFault::None
                                                                                      : BreakpointFault::Hundredths;
}

} // namespace

bool VoronoiGenerator::breakpointFailed(int fault, double bad)
{
    if (static_cast<BreakpointFault>(fault) == BreakpointFault::Coordinate)
        outOfRange(bad);
    else
        fail(QStringLiteral("voronoi: breakpoint out of range"));
    return false;
}

void VoronoiGenerator::updateHeight(Node* n)
{
    if (n)
        n->height = 1 + std::max(heightOf(n->left), heightOf(n->right));
}

void VoronoiGenerator::replaceChild(Node* parent, Node* oldChild, Node* newChild)
{
    if (newChild)
        newChild->parent = parent;
    if (!parent)
        m_root = newChild;
    else if (parent->left == oldChild)
        parent->left = newChild;
    else
        parent->right = newChild;
}

void VoronoiGenerator::rotateLeft(Node* n)
{
    Node* r = n->right;
    replaceChild(n->parent, n, r);
    n->right = r->left;
    if (n->right)
        n->right->parent = n;
    r->left = n;
    n->parent = r;
    updateHeight(n);
    updateHeight(r);
}

void VoronoiGenerator::rotateRight(Node* n)
{
    Node* l = n->left;
    replaceChild(n->parent, n, l);
    n->left = l->right;
    if (n->left)
        n->left->parent = n;
    l->right = n;
    n->parent = l;
    updateHeight(n);
    updateHeight(l);
}

void VoronoiGenerator::rebalance(Node* node)
{
    // A node whose height was set before its turn: the first (by the caller) and the
    // one above a rotation.
    const Node* preset = node;
    for (Node* n = node; n;) {
        if (!n->isLeaf()) {
            const int before = n->height;
            updateHeight(n);
            const int balance = heightOf(n->right) - heightOf(n->left);
            // Any other node that keeps its height and its balance leaves every height
            // and balance above it as it was: the rest of the way up would change nothing.
            if (n != preset && n->height == before && balance > -2 && balance < 2)
                return;
            if (balance >= 2) {
                if (heightOf(n->right->left) - heightOf(n->right->right) == 1)
                    rotateRight(n->right);
                rotateLeft(n);
                n = n->parent; // the node that took n's place
                updateHeight(n->parent);
                preset = n->parent;
            } else if (balance <= -2) {
                if (heightOf(n->left->right) - heightOf(n->left->left) == 1)
                    rotateLeft(n->left);
                rotateRight(n);
                n = n->parent;
                updateHeight(n->parent);
                preset = n->parent;
            }
        }
        n = n->parent;
    }
}

void VoronoiGenerator::linkBefore(Node* n, Node* at)
{
    n->prev = at->prev;
    n->next = at;
    if (at->prev)
        at->prev->next = n;
    at->prev = n;
}

void VoronoiGenerator::unlink(Node* n)
{
    if (n->prev)
        n->prev->next = n->next;
    if (n->next)
        n->next->prev = n->prev;
    n->prev = n->next = nullptr;
}

void VoronoiGenerator::invalidate(Node* leaf)
{
    if (leaf && leaf->event) {
        leaf->event->invalid = true;
        leaf->event->node = nullptr;
        leaf->event = nullptr;
    }
}

void VoronoiGenerator::insertNode(Vertex* p)
{
    if (!m_root) {
        m_root = newNode();
        m_root->site = p;
        return;
    }
    // Down the beach line two levels a step: a node's breakpoint and both of its
    // children's are worked out side by side, none waiting on the choice the one
    // before makes, and only then is the way chosen. A fault counts only on the
    // way taken.
    const qint64 sweep = m_sweep.value;
    const double L = m_sweepReal;
    const qint64 px = p->x.value;
    Node* n = m_root;
    while (!n->isLeaf()) {
        Node* const l = n->left;
        Node* const r = n->right;
        qint64 v = 0, vl = 0, vr = 0;
        double bad = 0, badL = 0, badR = 0;
        const BreakpointFault f = breakpointOf(n, sweep, L, &v, &bad);
        const BreakpointFault fl = l->isLeaf() ? BreakpointFault::None : breakpointOf(l, sweep, L, &vl, &badL);
        const BreakpointFault fr = r->isLeaf() ? BreakpointFault::None : breakpointOf(r, sweep, L, &vr, &badR);
        if (Q_UNLIKELY(f != BreakpointFault::None)) {
            breakpointFailed(static_cast<int>(f), bad);
            return;
        }
        const bool right = px >= v;
        Node* const child = right ? r : l;
        if (child->isLeaf()) {
            n = child;
            break;
        }
        const BreakpointFault fc = right ? fr : fl;
        if (Q_UNLIKELY(fc != BreakpointFault::None)) {
            breakpointFailed(static_cast<int>(fc), right ? badR : badL);
            return;
        }
        n = px >= (right ? vr : vl) ? child->right : child->left;
    }
    Vertex* r = n->site;
    invalidate(n);

    if (r->y == p->y) {
        Point2d* start = newPoint(general((r->rx + p->rx) / 2), r->gy);
        Edge* e = newEdge(start, r, p);
        Node* left = newNode();
        Node* right = newNode();
        left->site = r;
        right->site = p;
        left->parent = right->parent = n;
        // r's arc becomes r, the new edge, p.
        linkBefore(left, n);
        if (n->next)
            linkBefore(right, n->next);
        else
            right->prev = n, n->next = right;
        n->site = nullptr;
        n->setEdge(e);
        n->left = left;
        n->right = right;
        updateHeight(n);
        rebalance(n->parent);
        checkCircle(left);
        return;
    }

    double y;
    if (r->gy.value == m_sweep.value) {
        y = r->ry;
    } else {
        const double m = 2 * (r->ry - L);
        const double dx = p->rx - r->rx;
        y = dx * dx / m + m / 4 + L;
    }
    Point2d* start = newPoint(p->gx, general(y));
    if (m_failed)
        return;
    Edge* e1 = newEdge(start, r, p);
    Edge* e2 = newEdge(start, p, r);
    e1->twin = e2;
    e2->twin = e1;
    start->addEdge(e1);
    start->addEdge(e2);

    Node* rightR = newNode();
    Node* inner = newNode();
    Node* leftR = newNode();
    Node* middleP = newNode();
    rightR->site = r;
    leftR->site = r;
    middleP->site = p;
    inner->setEdge(e1);
    inner->left = leftR;
    inner->right = middleP;
    leftR->parent = middleP->parent = inner;
    // r's arc becomes r, e1, p, e2, r.
    linkBefore(leftR, n);
    linkBefore(inner, n);
    linkBefore(middleP, n);
    if (n->next)
        linkBefore(rightR, n->next);
    else
        rightR->prev = n, n->next = rightR;
    n->site = nullptr;
    n->setEdge(e2);
    n->left = inner;
    n->right = rightR;
    inner->parent = rightR->parent = n;
    updateHeight(inner);
    updateHeight(n);
    rebalance(n);
    checkCircle(leftR);
    checkCircle(rightR);
}

void VoronoiGenerator::checkCircle(Node* leaf)
{
    Node* lb = leaf->prev;
    Node* rb = leaf->next;
    if (!lb || !rb)
        return;
    const Vertex* a = lb->edgeLeft;
    const Vertex* c = rb->edgeRight;
    const Vertex* b = leaf->site;
    if (a == c)
        return;
    const double ax = a->rx, ay = a->ry, bx = b->rx, by = b->ry, cx = c->rx, cy = c->ry;
    if ((bx - ax) * (cy - by) - (by - ay) * (cx - bx) <= 0)
        return;
    // The meeting point of the perpendicular bisectors of AB and BC.
    const double d = 2 * ((bx - ax) * (cy - by) - (by - ay) * (cx - bx));
    const double ab = (bx * bx + by * by) - (ax * ax + ay * ay);
    const double bc = (cx * cx + cy * cy) - (bx * bx + by * by);
    const double ox = (ab * (cy - by) - bc * (by - ay)) / d;
    const double oy = (bc * (bx - ax) - ab * (cx - bx)) / d;
    if (!GeneralCoord::rangeCheck(ox) || !GeneralCoord::rangeCheck(oy) || std::isnan(ox) || std::isnan(oy))
        return;
    // Where the event fires: the lowest point of the circle. Only its rounding to
    // thousandths counts, so the plain root serves unless the value lies within its
    // few units in the last place of halfway between thousandths, when hypot decides.
    const double hx = bx - ox, hy = by - oy;
    const double root = std::sqrt(hx * hx + hy * hy);
    double ey = oy + root;
    const double scaled = std::abs(ey * GeneralCoord::Scale);
    if (!(scaled < 4.6e18 &&
          std::abs(scaled - std::floor(scaled) - 0.5) > 1e-9 + 1e-11 * (std::abs(oy) + root)))
        ey = oy + std::hypot(hx, hy);
    if (!GeneralCoord::rangeCheck(ey) || std::isnan(ey))
        return;
    CircleEvent* event = m_eventStore.make();
    event->vertexX = general(ox);
    event->vertexY = general(oy);
    event->x = b->gx;
    event->y = general(ey);
    event->node = leaf;
    leaf->event = event;
    pushEvent({event->y.value, event});
    ++m_circleEvents;
}

void VoronoiGenerator::collapseNode(CircleEvent* event)
{
    Node* n = event->node;
    if (!n)
        return;
    n->event = nullptr;
    Node* l = n->prev;
    Node* r = n->next;
    Node* leftArc = l ? l->prev : nullptr;
    Node* rightArc = r ? r->next : nullptr;
    if (!leftArc || !rightArc || leftArc == rightArc || leftArc->site == rightArc->site) {
        fail(QStringLiteral("voronoi: left and right parabolas have the same focus"));
        return;
    }
    invalidate(leftArc);
    invalidate(rightArc);

    Point2d* vertex = newPoint(event->vertexX, event->vertexY);
    Edge* const endsLeft = l->edge;
    Edge* const endsRight = r->edge;
    vertex->addEdge(endsLeft);
    vertex->addEdge(endsRight);

    Node* parent = n->parent;
    Node* higher = parent == l ? r : l;
    Edge* e = newEdge(vertex, leftArc->site, rightArc->site);
    vertex->addEdge(e);
    higher->setEdge(e);
    // The helper thread behind the sweep reads an edge's end as it comes, and then
    // the vertex's edges, all of them by now.
    std::atomic_ref<Point2d*>(endsLeft->end).store(vertex, std::memory_order_release);
    std::atomic_ref<Point2d*>(endsRight->end).store(vertex, std::memory_order_release);

    Node* sibling = parent->left == n ? parent->right : parent->left;
    Node* grand = parent->parent;
    replaceChild(grand, parent, sibling);
    // The arc and the breakpoint above it are off the beach line; no event names them.
    unlink(n);
    unlink(parent);
    m_nodeStore.recycle(parent);
    m_nodeStore.recycle(n);
    rebalance(grand);
    checkCircle(leftArc);
    checkCircle(rightArc);
}

qint64 VoronoiGenerator::siteDistance(const Edge* e)
{
    const qint64 ix = e->right->x.value - e->left->x.value;
    const qint64 iy = e->right->y.value - e->left->y.value;
    // The distance in hundredths, worked out in long double as the sums of the squares'
    // hundredths. For sites up to some 30,000,000 units apart the long double quotients
    // are exact enough that each floor is the integer one; below 2^36 of those hundredths
    // the root times ten lies at least 4.8e-8 from halfway between integers (400 A is
    // never an odd square), far beyond the error of a double root, so the double and
    // the long double round alike.
    constexpr qint64 Side = qint64(1) << 31;
    if (ix > -Side && ix < Side && iy > -Side && iy < Side) {
        const quint64 a = quint64(ix * ix) / 100 + quint64(iy * iy) / 100;
        if (a < (quint64(1) << 36))
            return static_cast<qint64>(std::sqrt(double(a) / 100) * 100 + 0.5);
    }
    const long double dx = static_cast<long double>(ix);
    const long double dy = static_cast<long double>(iy);
    const long double d = std::sqrt((std::floor(dx * dx / 100) + std::floor(dy * dy / 100)) / 100);
    return static_cast<qint64>(d * 100 + 0.5);
}

void VoronoiGenerator::dropEdge(Edge* e)
{
    if (e->start)
        e->start->takeEdge(e);
    if (e->end)
        e->end->takeEdge(e);
    e->dropped = true;
}

void VoronoiGenerator::findInsideBounds()
{
    // real() only grows with the value, so the test needs no division.
    const auto lowest = [](double bound) {
        qint64 v = static_cast<qint64>(std::ceil(bound * GeneralCoord::Scale));
        while (GeneralCoord::fromRaw(v - 1).real() >= bound)
            --v;
        while (GeneralCoord::fromRaw(v).real() < bound)
            ++v;
        return v;
    };
    const auto highest = [](double bound) {
        qint64 v = static_cast<qint64>(std::floor(bound * GeneralCoord::Scale));
        while (GeneralCoord::fromRaw(v + 1).real() <= bound)
            ++v;
        while (GeneralCoord::fromRaw(v).real() > bound)
            --v;
        return v;
    };
    m_insideX1 = lowest(m_bounds.x1);
    m_insideX2 = highest(m_bounds.x2);
    m_insideY1 = lowest(m_bounds.y1);
    m_insideY2 = highest(m_bounds.y2);
}

void VoronoiGenerator::measureEdge(Edge* e, const Point2d* end, qint64 minSpacing, unsigned char* mark) const
{
    if (!end) {
        e->dropped = true;
        *mark = Dropped;
        return;
    }
    const auto inside = [this](const Point2d* p) {
        return p->x.value >= m_insideX1 && p->x.value <= m_insideX2 && p->y.value >= m_insideY1 &&
               p->y.value <= m_insideY2;
    };
    const qint64 siteDist = siteDistance(e);
    const double lx = e->left->rx, ly = e->left->ry;
    const double sx = e->start->x.real(), sy = e->start->y.real();
    const double ex = end->x.real(), ey = end->y.real();
    e->startRadius = roundedLength(sx - lx, sy - ly);
    e->endRadius = roundedLength(ex - lx, ey - ly);
    e->length = roundedLength(ex - sx, ey - sy);
    e->dropped = siteDist < minSpacing || !inside(e->start) || !inside(end);
    e->spread = rounded(siteDist / VertexCoord::Scale, 0.01);
    e->startSeen = e->spread > e->startRadius * SeenFactor;
    e->endSeen = e->spread > e->endRadius * SeenFactor;
    *mark = e->dropped ? Dropped : !e->startSeen || !e->endSeen ? Unsure : 0;
}

void VoronoiGenerator::measureEdges(VertexCoord minSpacing)
{
    if (m_measured && minSpacing.value == m_measureSpacing)
        return;
    // Each edge's figures hang on its own ends and sites only, so the edges split
    // between threads freely; a small diagram is not worth the threads' start.
    m_marks.assign(m_edges.size(), 0);
    inParallel(m_edges.size(), 16384, [&, this](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            measureEdge(m_edges[i], m_edges[i]->end, minSpacing.value, &m_marks[i]);
    });
}

Segment VoronoiGenerator::segmentOf(const Edge* e, bool withDepth) const
{
    Segment s;
    s.startX = e->start->x.real();
    s.startY = e->start->y.real();
    s.endX = e->end->x.real();
    s.endY = e->end->y.real();
    if (withDepth) {
        // Measured by measureEdges.
        s.startZ = e->startRadius;
        s.endZ = e->endRadius;
        s.leftX = e->left->rx;
        s.leftY = e->left->ry;
        s.rightX = e->right->rx;
        s.rightY = e->right->ry;
    }
    return s;
}

QList<SegmentChain*> VoronoiGenerator::finishEdgesNormal(VertexCoord minSpacing)
{
    // Filter (marked by measureEdges): rays, edges between sites too close together
    // and edges leaving the bounds. The marks say which are dropped and which of those
    // kept may be pruned, without going out to each edge.
    measureEdges(minSpacing);
    // The chains below tell the edges' order by a 32-bit count.
    if (m_edges.size() >= (size_t(1) << 32)) {
        fail(QStringLiteral("voronoi: too many edges"));
        return {};
    }
    std::vector<Edge*> unsure;
    size_t kept = 0;
    for (size_t i = 0; i < m_edges.size(); ++i) {
        Edge* e = m_edges[i];
        const unsigned char mark = m_marks[i];
        if (mark & Dropped) {
            if (!(mark & Detached))
                dropEdge(e);
            continue;
        }
        m_edges[kept++] = e;
        if (mark & Unsure)
            unsure.push_back(e);
    }
    m_edges.resize(kept);

    // Prune, in the edges' order: an end is good when the two sites are seen from it
    // at more than 30 degrees (marked by measureEdges), or when no edge there is
    // longer than an eighth of their distance. An edge good at both ends by sight is
    // never dropped here and so is not asked.
    // Each edge and then its ends asked for from memory some way ahead.
    constexpr size_t EdgesAhead = 16, EndsAhead = 8;
    for (size_t i = 0; i < unsure.size(); ++i) {
        if (i + EdgesAhead < unsure.size())
            __builtin_prefetch(unsure[i + EdgesAhead]);
        if (i + EndsAhead < unsure.size()) {
            __builtin_prefetch(unsure[i + EndsAhead]->start);
            __builtin_prefetch(unsure[i + EndsAhead]->end);
        }
        Edge* e = unsure[i];
        const double reach = e->spread / 8;
        auto good = [reach](const Point2d* p, bool seen) {
            if (seen)
                return true;
            for (const Edge* other : p->edges)
                if (other->length > reach)
                    return false;
            return true;
        };
        if (!good(e->start, e->startSeen) || !good(e->end, e->endSeen))
            dropEdge(e);
    }

    // Join into chains that stop at junctions: a chain is a run of edges through
    // points where exactly two meet, begun at its first edge in the edges' order and
    // grown at its start while it can, then at its end, and so on. A chain hangs on
    // its own edges alone, so the chains are found and made on several threads:
    // first each edge learns whether it begins its chain (no edge of its run comes
    // before it), then each chain is walked from there and made at its final size,
    // its length summed in the order its segments came.
    //
    // The walk steps on from an edge's end nearest where the chain stands, so an
    // edge shorter than that nearness is crossed one way only. A run holding one is
    // walked here in the edges' order, as the chains first were, and its chains made
    // at once; every other run can be walked from either end alike.
    struct Piece {
        Edge* edge;
        bool reversed; // the segment runs from the edge's end to its start
        bool atStart;  // put before the chain's first segment
    };
    const size_t count = m_edges.size();
    const auto near = [](const Point2d* a, const Point2d* b) {
        return std::abs(a->x.value - b->x.value) <= 5 && std::abs(a->y.value - b->y.value) <= 5;
    };
    const auto tiny = [near](const Edge* e) { return near(e->start, e->end); };
    // Whether a chain begins at an edge, or its run holds a tiny edge.
    enum : unsigned char { Inside, Begins, Tiny };
    // The other edge through p after `from`; null where p is no point of a run.
    const auto through = [](const Point2d* p, const Edge* from) -> const Edge* {
        if (p->edgeCount() != 2)
            return nullptr;
        Edge* const* two = p->edges.begin();
        return two[0] == from ? two[1] : two[0];
    };
    const auto farEnd = [](const Edge* e, const Point2d* p) { return e->start == p ? e->end : e->start; };
    // Out from both ends a step at a time, so that the search stops at the nearest
    // earlier edge on either side.
    const auto beginsChain = [&](const Edge* e) -> unsigned char {
        if (tiny(e))
            return Tiny;
        const Point2d* ends[2] = {e->start, e->end};
        const Edge* last[2] = {e, e};
        bool going[2] = {true, true};
        while (going[0] || going[1]) {
            for (int side = 0; side < 2; ++side) {
                if (!going[side])
                    continue;
                const Edge* n = through(ends[side], last[side]);
                if (!n || n == e) { // the run's end, or round a ring back to e
                    going[side] = false;
                    continue;
                }
                if (tiny(n))
                    return Tiny;
                if (n->order < e->order)
                    return Inside;
                ends[side] = farEnd(n, ends[side]);
                last[side] = n;
            }
        }
        return Begins;
    };
    const auto extensionAt = [](const Point2d* p) -> Edge* {
        if (p->edgeCount() != 2)
            return nullptr;
        for (Edge* e : p->edges)
            if (!e->visited)
                return e;
        return nullptr;
    };
    const auto segment = [this](const Piece& p) {
        const Segment s = segmentOf(p.edge, true);
        return p.reversed ? s.reversed() : s;
    };
    // Walks the chain begun at `first` into `pieces`; says why when it loses its way.
    const auto walk = [&](Edge* first, std::vector<Piece>& pieces) -> QString {
        first->visited = true;
        pieces.clear();
        pieces.push_back({first, false, false});
        const Point2d* chainStart = first->start;
        const Point2d* chainEnd = first->end;
        for (;;) {
            Edge* e = extensionAt(chainStart);
            const bool atStart = e != nullptr;
            if (!e)
                e = extensionAt(chainEnd);
            if (!e)
                return {};
            e->visited = true;
            // The chain grows at the end it met the edge at, by the edge's
            // far end.
            const Point2d*& tip = atStart ? chainStart : chainEnd;
            const bool fromStart = near(tip, e->start);
            if (!fromStart && !near(tip, e->end))
                return QStringLiteral("FinishEdges(): internal error: line %1, start dist = %2, end dist = %3")
                    .arg(atStart ? 1143 : 1157)
                    .arg(std::hypot(tip->x.real() - e->start->x.real(), tip->y.real() - e->start->y.real()))
                    .arg(std::hypot(tip->x.real() - e->end->x.real(), tip->y.real() - e->end->y.real()));
            pieces.push_back({e, fromStart == atStart, atStart});
            tip = fromStart ? e->end : e->start;
        }
    };
    const auto makeChain = [&](const std::vector<Piece>& pieces) {
        auto* chain = new SegmentChain;
        chain->segments.reserve(static_cast<qsizetype>(pieces.size()));
        for (size_t i = pieces.size(); i-- > 0;)
            if (pieces[i].atStart)
                chain->segments.append(segment(pieces[i]));
        for (const Piece& p : pieces)
            if (!p.atStart)
                chain->segments.append(segment(p));
        // The sum in the order the pieces came: the first, then those put before it
        // (the last of the segments so far put first), then those put after.
        const qsizetype before = std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.atStart; });
        qsizetype front = before, back = before;
        double length = 0.0;
        for (const Piece& p : pieces)
            length += p.atStart ? chain->segments[--front].length() : chain->segments[back++].length();
        chain->length = length;
        return chain;
    };

    // The edges go out in stretches; each stretch makes the chains that begin in it as
    // it meets their first edges, and notes its edges whose runs hold a tiny edge. A
    // walk that loses its way (which the edges' own ends rule out) fails the run, with
    // the message of the earliest chain to fail.
    struct Made {
        size_t at; // the chain's first edge
        SegmentChain* chain;
    };
    constexpr size_t Stretch = 2048;
    const size_t stretches = (count + Stretch - 1) / Stretch;
    std::vector<std::vector<Made>> madeIn(stretches);
    std::vector<std::vector<size_t>> tinyIn(stretches);
    std::mutex failing;
    size_t failedAt = count;
    QString failure;
    inParallel(stretches, 8, [&, this](size_t from, size_t to) {
        std::vector<Piece> pieces;
        for (size_t k = from; k < to; ++k) {
            for (size_t i = k * Stretch; i < std::min(count, (k + 1) * Stretch); ++i) {
                Edge* e = m_edges[i];
                if (e->dropped)
                    continue;
                const unsigned char kind = beginsChain(e);
                if (kind == Tiny) {
                    tinyIn[k].push_back(i);
                    continue;
                }
                if (kind != Begins)
                    continue;
                const QString lost = walk(e, pieces);
                if (!lost.isEmpty()) {
                    const std::lock_guard<std::mutex> lock(failing);
                    if (i < failedAt) {
                        failedAt = i;
                        failure = lost;
                    }
                    return;
                }
                madeIn[k].push_back({i, makeChain(pieces)});
            }
        }
    });
    // The runs holding a tiny edge, in order: a chain begins where the walks so far
    // have not been.
    std::vector<Made> madeHere;
    {
        std::vector<Piece> pieces;
        bool lostHere = false;
        for (const std::vector<size_t>& tiny : tinyIn) {
            for (size_t i : tiny) {
                Edge* e = m_edges[i];
                if (i > failedAt || e->visited)
                    continue;
                const QString lost = walk(e, pieces);
                if (!lost.isEmpty()) {
                    failedAt = i;
                    failure = lost;
                    lostHere = true;
                    break;
                }
                madeHere.push_back({i, makeChain(pieces)});
            }
            if (lostHere)
                break;
        }
    }
    if (failedAt < count) {
        fail(failure);
        for (const std::vector<Made>& made : madeIn)
            for (const Made& m : made)
                delete m.chain;
        for (const Made& m : madeHere)
            delete m.chain;
        return {};
    }
    // Both in the order of their first edges: merged, then handed over in one copy.
    size_t total = madeHere.size();
    for (const std::vector<Made>& made : madeIn)
        total += made.size();
    const std::unique_ptr<SegmentChain*[]> ordered(new SegmentChain*[total]);
    SegmentChain** out = ordered.get();
    auto here = madeHere.begin();
    for (const std::vector<Made>& made : madeIn)
        for (const Made& m : made) {
            for (; here != madeHere.end() && here->at < m.at; ++here)
                *out++ = here->chain;
            *out++ = m.chain;
        }
    for (; here != madeHere.end(); ++here)
        *out++ = here->chain;
    return QList<SegmentChain*>(ordered.get(), ordered.get() + total);
}

bool VoronoiGenerator::clipToBounds(double* x, double* y, double dx, double dy, bool start)
{
    if (*x >= m_bounds.x1 && *x <= m_bounds.x2 && *y >= m_bounds.y1 && *y <= m_bounds.y2)
        return true;
    double tx = 0, ty = 0;
    if (rounded(dx, 0.001) != 0) {
        if (*x < m_bounds.x1)
            tx = (m_bounds.x1 - *x) / dx;
        else if (*x > m_bounds.x2)
            tx = (m_bounds.x2 - *x) / dx;
    }
    if (rounded(dy, 0.001) != 0) {
        if (*y < m_bounds.y1)
            ty = (m_bounds.y1 - *y) / dy;
        else if (*y > m_bounds.y2)
            ty = (m_bounds.y2 - *y) / dy;
    }
    if (tx * ty < 0) {
        return fail(start ? QStringLiteral("voronoi: Can't move Start into bounds along vector")
                          : QStringLiteral("voronoi: Can't move End into bounds along vector"));
    }
    const double t = (tx > 0 || ty > 0) ? std::max(tx, ty) : std::min(tx, ty);
    *x += t * dx;
    *y += t * dy;
    return true;
}

bool VoronoiGenerator::rayToBounds(double x, double y, double dx, double dy, double* ox, double* oy)
{
    bool any = false;
    double t = 0;
    if (rounded(dx, 0.001) != 0) {
        t = ((dx > 0 ? m_bounds.x2 : m_bounds.x1) - x) / dx;
        any = true;
    }
    if (rounded(dy, 0.001) != 0) {
        const double ty = ((dy > 0 ? m_bounds.y2 : m_bounds.y1) - y) / dy;
        t = any ? std::min(t, ty) : ty;
        any = true;
    }
    if (!any)
        return fail(QStringLiteral("voronoi: Bad Edge"));
    *ox = x + t * dx;
    *oy = y + t * dy;
    return true;
}

QList<SegmentChain*> VoronoiGenerator::finishEdgesClipped(VertexCoord minSpacing)
{
    auto* chain = new SegmentChain;
    for (Edge* e : m_edges) {
        if (e->visited)
            continue;
        e->visited = true;
        if (siteDistance(e) < minSpacing.value) {
            if (e->twin)
                e->twin->visited = true;
            continue;
        }
        double sx = e->start->x.real(), sy = e->start->y.real();
        if (!clipToBounds(&sx, &sy, e->dirX, e->dirY, true))
            break;
        double ex, ey;
        if (e->end) {
            ex = e->end->x.real();
            ey = e->end->y.real();
            if (!clipToBounds(&ex, &ey, e->dirX, e->dirY, false))
                break;
        } else if (!rayToBounds(sx, sy, e->dirX, e->dirY, &ex, &ey)) {
            break;
        }
        if (e->twin && !e->twin->visited) {
            Edge* t = e->twin;
            t->visited = true;
            if (t->end) {
                double tx = t->end->x.real(), ty = t->end->y.real();
                if (!clipToBounds(&tx, &ty, t->dirX, t->dirY, false))
                    break;
                sx = tx;
                sy = ty;
            } else {
                double tx, ty;
                if (!rayToBounds(sx, sy, t->dirX, t->dirY, &tx, &ty))
                    break;
                sx = tx;
                sy = ty;
            }
        }
        Segment s;
        s.startX = sx;
        s.startY = sy;
        s.endX = ex;
        s.endY = ey;
        chain->addSegment(s);
    }
    if (m_failed) {
        delete chain;
        return {};
    }
    return {chain};
}

} // namespace Voronoi
