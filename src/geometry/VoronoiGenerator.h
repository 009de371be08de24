// The Voronoi diagram of a point set by Fortune's sweep on fixed-point
// coordinates, finished into centre-line chains for V-bit tool paths. A
// state that rounding of awkward input can reach makes the run fail with a
// logged warning and an empty result; the program goes on.
#pragma once

#include "geometry/Point2d.h"
#include "geometry/Rect2d.h"
#include "geometry/SegmentChain.h"
#include "geometry/VoronoiDiagram.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Voronoi {

class VoronoiGenerator {
public:
    explicit VoronoiGenerator(const QList<TykMath::Point2d>& points);
    ~VoronoiGenerator();
    VoronoiGenerator(const VoronoiGenerator&) = delete;
    VoronoiGenerator& operator=(const VoronoiGenerator&) = delete;

    // Sweeps and finishes the edges; the chains belong to the caller. Used once.
    QList<SegmentChain*> generate(double minSpacing, bool clipped);

    // The sweep alone; false when the run failed.
    bool sweep();
    bool failed() const { return m_failed; }
    const QString& errorText() const { return m_error; }
    const std::vector<Edge*>& edges() const { return m_edges; }
    const std::vector<Vertex>& sites() const { return m_sites; }
    int circleEventCount() const { return m_circleEvents; }
    const TykMath::Rect2d& bounds() const { return m_bounds; }

private:
    // A queued circle event with the height it fires at beside it, so that ordering
    // the heap goes out to the event only between events of one height.
    struct QueuedEvent {
        qint64 y;
        CircleEvent* event;
    };
    // Whether a fires after b: the heap keeps the earliest on top.
    static bool later(const QueuedEvent& a, const QueuedEvent& b)
    {
        if (Q_UNLIKELY(a.y == b.y))
            return a.event->x.value > b.event->x.value;
        return a.y > b.y;
    }
    void pushEvent(QueuedEvent e);
    void popEvent();

    bool fail(const QString& message);
    // In line: the sweep rounds every breakpoint and circle it works out.
    GeneralCoord general(double real)
    {
        qint64 v = 0;
        if (Q_LIKELY(toFixed(real, GeneralCoord::Scale, &v)))
            return GeneralCoord::fromRaw(v);
        return outOfRange(real);
    }
    GeneralCoord outOfRange(double real);
    Point2d* newPoint(GeneralCoord x, GeneralCoord y);
    Edge* newEdge(Point2d* start, Vertex* left, Vertex* right);
    Node* newNode();

    // The sweep's events and sites in order; false when the run failed.
    bool sweepSites();
    void moveSweepLine(GeneralCoord y);
    // Fails the run for a breakpoint that could not be worked out; always false.
    bool breakpointFailed(int fault, double bad);
    void insertNode(Vertex* p);
    void checkCircle(Node* leaf);
    void collapseNode(CircleEvent* event);
    void invalidate(Node* leaf);
    void rebalance(Node* node);
    void rotateLeft(Node* n);
    void rotateRight(Node* n);
    void replaceChild(Node* parent, Node* oldChild, Node* newChild);
    static int heightOf(const Node* n) { return n ? n->height : 0; }
    static void updateHeight(Node* n);
    // Puts `n` into the beach line's order just before `at`.
    static void linkBefore(Node* n, Node* at);
    static void unlink(Node* n);

    QList<SegmentChain*> finishEdgesNormal(VertexCoord minSpacing);
    QList<SegmentChain*> finishEdgesClipped(VertexCoord minSpacing);
    static qint64 siteDistance(const Edge* e);
    // The direction of an edge, from its sites.
    static void directEdge(Edge* e);
    // Fills a finished edge's spread, radii, length and seen marks, and marks it
    // dropped when it is to be filtered out; an edge without an end is dropped.
    void measureEdge(Edge* e, const Point2d* end, qint64 minSpacing, unsigned char* mark) const;
    // The bounds in fixed point, for measureEdge.
    void findInsideBounds();
    // measureEdge for every edge, on several threads, unless the sweep did it.
    void measureEdges(VertexCoord minSpacing);
    // On a helper thread during the sweep: directEdge and, when asked, measureEdge for
    // the edges the sweep has made, some way behind it, till `done`; a dropped edge
    // is taken off its ends there. Says how many of the first edges it went through,
    // and which of those had no end yet then.
    void followEdges(const std::atomic<bool>& done, Edge* first, size_t count, size_t* reached,
                     std::vector<size_t>* growing);
    void dropEdge(Edge* e);
    bool clipToBounds(double* x, double* y, double dx, double dy, bool start);
    bool rayToBounds(double x, double y, double dx, double dy, double* ox, double* oy);
    Segment segmentOf(const Edge* e, bool withDepth) const;

    std::vector<Vertex> m_sites;
    std::vector<QueuedEvent> m_queue; // a heap by later()
    Node* m_root = nullptr;
    // The run's objects live in arenas freed with the generator: a large
    // outline makes millions of them, too many for one allocation each. The
    // beach line's nodes and the circle events die during the sweep and are
    // handed back, so that the few thousand alive at a time stay in the cache.
    template <typename T> class Arena {
    public:
        template <typename... A> T* make(A&&... args)
        {
            if (!m_free.empty()) {
                T* t = m_free.back();
                m_free.pop_back();
                return new (t) T(std::forward<A>(args)...);
            }
            if (m_blocks.empty() || m_used == m_blocks.back().size)
                addBlock(BlockSize);
            Slot& slot = m_blocks.back().cells[m_used++];
            return new (slot.bytes) T(std::forward<A>(args)...);
        }
        // Makes the first block hold `count` objects, so that a run whose size is
        // known ahead fills one stretch of memory; returns its first byte and its
        // length. Only before the first make().
        std::pair<char*, size_t> reserve(size_t count)
        {
            if (!m_blocks.empty() || count == 0)
                return {nullptr, 0};
            addBlock(count);
            return {reinterpret_cast<char*>(m_blocks.back().cells.get()), count * sizeof(Slot)};
        }
        // Only what needs no destructor comes back: the arena's own end then
        // need not tell the cells in use from the free ones.
        void recycle(T* t)
        {
            static_assert(std::is_trivially_destructible_v<T>);
            m_free.push_back(t);
        }
        ~Arena()
        {
            if constexpr (std::is_trivially_destructible_v<T>)
                return;
            for (size_t b = 0; b < m_blocks.size(); ++b) {
                const size_t n = b + 1 == m_blocks.size() ? m_used : m_blocks[b].size;
                for (size_t i = 0; i < n; ++i)
                    reinterpret_cast<T*>(m_blocks[b].cells[i].bytes)->~T();
            }
        }

    private:
        static constexpr size_t BlockSize =
            1024; // small enough to come from the heap, not a mapping of its own
        struct Slot {
            alignas(T) unsigned char bytes[sizeof(T)];
        };
        struct Block {
            std::unique_ptr<Slot[]> cells; // left uninitialised: each slot is constructed on use
            size_t size = 0;
        };
        void addBlock(size_t size)
        {
            m_blocks.push_back({std::unique_ptr<Slot[]>(new Slot[size]), size});
            m_used = 0;
        }
        std::vector<Block> m_blocks;
        std::vector<T*> m_free;
        size_t m_used = 0;
    };
    Arena<Point2d> m_pointStore;
    Arena<Edge> m_edgeStore;
    Arena<Node> m_nodeStore;
    Arena<CircleEvent> m_eventStore;
    std::vector<Edge*> m_edges; // in creation order
    // How many edges the sweep has made whole, for its helper thread.
    std::atomic<size_t> m_edgesMade{0};
    // The bounds as the lowest and highest fixed-point values whose real() lies within them.
    qint64 m_insideX1 = 0, m_insideX2 = 0, m_insideY1 = 0, m_insideY2 = 0;
    // The spacing generate() measures the edges with, when the sweep is to do it.
    qint64 m_measureSpacing = 0;
    bool m_measureInSweep = false;
    // Each measured edge's mark, in the order the edges came: dropped (and whether it
    // has left its ends' edges yet), or kept but not seen at more than 30 degrees from
    // both ends (so to be asked by the prune).
    enum : unsigned char { Dropped = 1, Unsure = 2, Detached = 4 };
    std::vector<unsigned char> m_marks;
    bool m_measured = false;
    TykMath::Rect2d m_bounds;
    GeneralCoord m_sweep;
    double m_sweepReal = 0; // m_sweep.real()
    int m_circleEvents = 0;
    bool m_swept = false;
    bool m_failed = false;
    QString m_error;
};

} // namespace Voronoi
