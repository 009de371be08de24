/*
 * Turns moves into whole-count servo setpoints and releases them late, so that setpoints still
 * held back can be slowed when a corner or the end of the path comes into view. moveSplit works
 * out a path velocity and cuts the move into short pieces, insert appends each piece to a ring of
 * vertices, and flushPending walks a second ring of pending setpoints along them. There _generate
 * makes the next setpoint, _correct lowers velocities behind it and _output releases the oldest.
 * Until flushPending(true) ends the path, its last stretch stays pending.
 */
#include "machine/firmware-kt/TrajBase.h"

#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/Motion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace KT {

TrajBase traj;

namespace {

// T[i] = round(1024 × √i) for i < 2048, then a 0 entry.
const std::array<uint16_t, 2049>& rootTable()
{
    static const std::array<uint16_t, 2049> table = [] {
        std::array<uint16_t, 2049> t{};
        for (int i = 0; i < 2048; ++i)
            t[size_t(i)] = uint16_t(std::lround(1024.0 * std::sqrt(double(i))));
        t[2048] = 0;
        return t;
    }();
    return table;
}

int64_t sq(int64_t v) { return v * v; }

// Servo ticks per second in 8.8 fixed point (1024.57 ticks per second).
constexpr int64_t kTickRate = 262295;
// Longest piece the planner takes in one insertion, per axis.
constexpr int32_t kMaxPiece = 208;
constexpr int kTopVelocity = 70;
// Per-axis velocity caps in 8.8 counts per tick (60, 60 and 30 counts).
constexpr int64_t kCapXY = 15360;
constexpr int64_t kCapZ = 7680;

} // namespace

uint32_t approx_sqrt(uint64_t n)
{
    ++sqrts;
    const auto& t = rootTable();
    // Small inputs read the table directly: 100 finds 10240, and (10240 + 2) >> 2 is 2560, or 256
    // × 10.
    if (n < 2048)
        return (uint32_t(t[size_t(n)]) + 2) >> 2;
    uint64_t m = n;
    int k = 0;
    // 131007 is 2047 × 64 − 1, so i stops at 2046 and t[i + 1] never reaches the closing 0 entry.
    // Each shift by 6 divides the root by 8, which the shift by 3k restores.
    while (m > 131007) {
        m >>= 6;
        ++k;
    }
    const size_t i = size_t(m >> 6);
    // The sum of two neighbours stands for the middle of their interval: 2048 gives i = 32 and
    // 5793 + 5882 + 1 = 11676, against an exact 11585.
    return (uint32_t(t[i]) + uint32_t(t[i + 1]) + 1) << (3 * k);
}

void outpoint(int32_t x, int32_t y, int32_t z)
{
    if (MWMCommand == 3)
        ++totPointsRaster;
    else
        ++totPointsVector;
    callOutputPoint(x, y, z);
    UpdateEncoder(0, x);
    UpdateEncoder(1, y);
    UpdateEncoder(2, z);
}

TrajBase::TrajBase() { init(); }

void TrajBase::init()
{
    for (int i = 0; i < kVertices; ++i) {
        _vertices[i] = Vertex{};
        _vertices[i].next = &_vertices[(i + 1) % kVertices];
        _vertices[i].prev = &_vertices[(i + kVertices - 1) % kVertices];
    }
    for (int i = 0; i < kPending; ++i) {
        _pendingRing[i] = Pending{};
        _pendingRing[i].next = &_pendingRing[(i + 1) % kPending];
        _pendingRing[i].prev = &_pendingRing[(i + kPending - 1) % kPending];
    }
    _vbase = _cur = _vertices;
    _pbase = _head = _tail = _pendingRing;
    origin = Point{};
}

void TrajBase::clearPending()
{
    // Every element is freed, not only [head, tail): a path that ended without
    // a drain may leave lowered velocities behind, which would otherwise cap
    // the next path.
    for (auto& e : _pendingRing)
        e.vel = kFree;
    _head = _tail;
}

int TrajBase::verticesInUse() const
{
    if (!pending())
        return 0;
    int n = 0;
    for (const Vertex* v = _head->v; v != _cur && n < kVertices; v = v->next)
        ++n;
    return n;
}

Point TrajBase::lastVertex() const
{
    Point p = _cur->prev->p;
    if (_cur->prev->flags & kSlowMotion)
        p.y /= 8;
    return p;
}

void TrajBase::moveSplit(Point& start, const Point& target, int32_t feed, uint16_t flags, bool slow)
{
    Point s = start;
    Point t = target;
    // Set before the early returns, so a dropped move still leaves the caller at the target.
    start = target;
    if (slow) {
        flags |= kSlowMotion;
        s.y *= 8;
        t.y *= 8;
    }
    // A feed of 0 or below has no duration to plan: the move is dropped
    // rather than divided by.
    if (feed <= 0)
        return;

    // Path velocity from the whole move: distance with y in real counts,
    // velocity with y as the planner holds it.
    const int64_t dx = int64_t(t.x) - s.x;
    const int64_t dy = int64_t(t.y) - s.y;
    const int64_t dz = int64_t(t.z) - s.z;
    const int64_t dyReal = slow ? dy / 8 : dy;
    const int64_t ax = std::llabs(dx), ay = std::llabs(dyReal), az = std::llabs(dz);

    int64_t j; // distance in inches × 65536
    if (ay == 0 && az == 0) {
        j = ((ax & 0xFFFFFF) << 7) / (config.xEncPerInch >> 9);
    } else {
        const int64_t a = ax < 0x200000 ? (ax << 10) / config.xEncPerInch : (ax << 8) / (config.xEncPerInch >> 2);
        const int64_t b = (ay << 10) / config.yEncPerInch;
        const int64_t c = (az << 10) / config.zEncPerInch;
        // a, b and c are inches × 1024 and the root adds a factor of 256, hence >> 2 to reach
        // 65536. From 32 inches in X or Y the inputs drop to inches × 32 and the result is shifted
        // up instead.
        if (a < 0x8000 && b < 0x8000)
            j = int64_t(approx_sqrt(uint64_t(sq(a) + sq(b) + sq(c)))) >> 2;
        else
            j = int64_t(approx_sqrt(uint64_t(sq(a >> 5) + sq(b >> 5) + sq(c >> 5)))) << 3;
    }

    const int64_t r = kTickRate / feed; // ticks per inch
    int64_t q;                          // ticks of the move × 256
    // The product is roughly the move's whole ticks; above 0x7FFFFF, ticks × 256 would pass 31
    // bits, so q saturates.
    if ((r >> 8) * (j >> 8) <= 0x7FFFFF)
        q = r < 1024 ? (r * (j >> 4)) >> 4 : (r >> 4) * (j >> 4);
    else
        q = 0x7FFFFFFF;
    if (q == 0)
        return; // no length or no time: nothing to plan

    int64_t vx, vy, vz; // 8.8 counts per tick
    if (q < 0x10000) {
        vx = (dx << 16) / q;
        vy = (dy << 16) / q;
        vz = (dz << 16) / q;
    } else {
        const int64_t qq = q >> 8;
        vx = ax < 0x800000 ? (dx << 8) / qq : (dx * 128) / (q >> 9);
        vy = (dy << 8) / qq;
        vz = (dz << 8) / qq;
    }
    if (std::llabs(vx) > kCapXY || std::llabs(vy) > kCapXY || std::llabs(vz) > kCapZ) {
        // One divisor for all three axes keeps the direction, and the + 1 keeps the result under
        // the cap: vx = 30720 gives k = 513 and 15330, just below 15360.
        const int64_t k = std::max({std::llabs(vx) / 60, std::llabs(vy) / 60, std::llabs(vz) / 30}) + 1;
        vx = vx * 256 / k;
        vy = vy * 256 / k;
        vz = vz * 256 / k;
    }
    // The components enter as counts × 16 and the root adds 256, so >> 12 returns whole counts per
    // tick, rounded and at least 1.
    const int64_t root = approx_sqrt(uint64_t(sq(vx >> 4) + sq(vy >> 4) + sq(vz >> 4)));
    const int32_t v = int32_t(std::max<int64_t>(1, (root + 2048) >> 12));

    // Halve toward the target until each piece is at most 208 counts per axis.
    Point stack[64];
    int top = 0;
    stack[top++] = t;
    while (top > 0) {
        // The top entry is the next point to reach. A move of 800 counts stacks 800, 400, 200,
        // inserts 200 and 400, then stacks 600 and inserts 600 and 800, ending exactly on the
        // target.
        const Point p = stack[top - 1];
        const int64_t d[3] = {int64_t(p.x) - s.x, int64_t(p.y) - s.y, int64_t(p.z) - s.z};
        if ((std::llabs(d[0]) > kMaxPiece || std::llabs(d[1]) > kMaxPiece || std::llabs(d[2]) > kMaxPiece)
            && top < 64) {
            stack[top++] = Point{int32_t(s.x + d[0] / 2), int32_t(s.y + d[1] / 2), int32_t(s.z + d[2] / 2)};
            continue;
        }
        insert(s, p, v, flags);
        s = p;
        --top;
    }
}

void TrajBase::insert(const Point& start, const Point& p, int32_t velocity, uint16_t flags)
{
    const int32_t e = std::max(velocity, 1);
    const int16_t w = int16_t(std::min(e, kTopVelocity));

    // An idle planner first needs a setpoint resting on the start vertex, with zero step so that
    // it is not output itself.
    if (!pending()) {
        Pending* first = _tail;
        first->v = _cur;
        first->dist = 0;
        first->p = start;
        first->step[0] = first->step[1] = first->step[2] = 0;
        first->vel = e == 1 ? 1 : 2;
        _cur->p = start;
        _cur->length = 0;
        _cur->flags = flags & kSlowMotion;
        _tail = _tail->next;
        _cur = _cur->next;
    } else if (_cur == _head->v) {
        exthrow(24, 590); // every vertex is still ahead of the output
    }

    Vertex* last = _cur->prev;
    const int64_t d[3] = {int64_t(p.x) - last->p.x, int64_t(p.y) - last->p.y, int64_t(p.z) - last->p.z};
    const int64_t length = (int64_t(approx_sqrt(uint64_t(sq(d[0]) + sq(d[1]) + sq(d[2])))) + 128) >> 8;
    if (length < 5)
        return; // too short: the next point is measured from the same vertex
    last->length = int16_t(length);
    last->maxVel = w;
    // For d = (30, 40, 0) the length is 50 and dir becomes (153, 204, 0). Truncation does not
    // accumulate, since _generate measures from the stored vertex of each segment.
    for (int a = 0; a < 3; ++a)
        last->dir[a] = int16_t(d[a] * 256 / length);
    _cur->p = p;
    _cur->length = 0;
    _cur->maxVel = w;
    _cur->flags = flags;
    _cur = _cur->next;

    flushPending(false);
}

TrajBase::Step TrajBase::_generate(Pending* e, Pending* n)
{
    ++totMoves;
    int32_t advance = int32_t(e->dist) + e->vel;
    Vertex* v = e->v;
    // Carries the remainder over a vertex: dist 48 plus velocity 6 on a 50-count segment lands 4
    // counts into the next. Length 0 marks the path's end, where the setpoint stops on the vertex
    // itself.
    while (v->length != 0 && advance >= v->length) {
        advance -= v->length;
        v = v->next;
    }
    n->v = v;
    const bool end = v->length == 0;
    if (end) {
        n->dist = 0;
        n->p = v->p;
    } else {
        n->dist = int16_t(advance);
        for (int a = 0; a < 3; ++a)
            n->p[a] = v->p[a] + ((int32_t(v->dir[a]) * advance) >> 8);
    }
    int excess = 0;
    for (int a = 0; a < 3; ++a) {
        n->step[a] = int16_t(n->p[a] - e->p[a]);
        // Steps going from (10, 0, 0) to (4, 8, 0) give 3 + 5 = 8.
        excess += std::max(0, std::abs(int(n->step[a]) - int(e->step[a])) - 3);
    }
    // A free element's 999 sets no limit, while a velocity lowered by _correct survives
    // regeneration through this minimum.
    n->vel = int16_t(std::min({int(n->vel), int(e->vel) + 2, int(v->maxVel)}));
    return Step{excess, end};
}

void TrajBase::_output(Pending* e)
{
    if (e->step[0] != 0 || e->step[1] != 0 || e->step[2] != 0) {
        const int32_t y = (e->v->flags & kSlowMotion) ? e->p.y / 8 : e->p.y;
        outpoint(e->p.x, y, e->p.z);
    }
    e->vel = kFree;
}

// Returns the element whose velocity was lowered last; setpoints after it are stale and must be
// generated again from there. With velocities 4, 6, 4 and p last, the walk stops at the 6 and
// makes it 4. A large excess halves p's velocity first and skips the final −2. Reaching _head is
// an error, as nothing older is left to slow.
TrajBase::Pending* TrajBase::_correct(Pending* p, int excess)
{
    int a = -2;
    if (excess >= 23 && p->vel >= 3) {
        p->vel = int16_t(uint16_t(p->vel) >> 1);
        a = 0;
    }
    // Walk back until the velocities ahead can be reached by slowing at most
    // 2 counts per tick.
    Pending* c = p;
    int cv = c->vel;
    for (;;) {
        if (c == _head)
            exthrow(24, 505);
        Pending* b = c->prev;
        if (cv >= b->vel)
            break;
        cv += 2;
        b->vel = int16_t(std::min(int(b->vel), cv));
        cv = b->vel;
        c = b;
    }
    c->vel = int16_t(c->vel + a);
    if (c->vel <= 0)
        exthrow(24, 521);
    return c;
}

// Resumes from the newest pending setpoint, so at least one must exist; insert ensures this by
// seeding.
void TrajBase::flushPending(bool flush)
{
    Pending* p = _tail->prev;
    for (;;) {
        Pending* n = p->next;
        const Step s = _generate(p, n);
        bool correct = false;
        // With both velocities at 2 or less, slowing further is not attempted and the jump is
        // accepted.
        if (s.excess > 0 && (p->vel > 2 || (p != _head && p->prev->vel >= 3))) {
            // A later insert may extend the path, so this provisional end is not acted on yet.
            if (s.endOfPath && !flush)
                break;
            correct = true;
        } else if (s.endOfPath) {
            if (!flush)
                break;
            // The stop is accepted once the last step is small or the velocity is down to 2;
            // otherwise _correct slows the approach and the end is generated again.
            const bool small = std::abs(n->step[0]) <= 3 && std::abs(n->step[1]) <= 2 && std::abs(n->step[2]) <= 2;
            if (small || p->vel <= 2) {
                for (Pending* e = _head;; e = e->next) {
                    _output(e);
                    if (e == n)
                        break;
                }
                _head = n->next;
                p = n;
                break;
            }
            correct = true;
        } else {
            // Output starts only when the ring is full, leaving 49 setpoints of look-back; braking
            // from 70 at 2 per tick takes about 35.
            if (n->next == _head) {
                Vertex* old = _head->v;
                _output(_head);
                _head = _head->next;
                // Once the head leaves a vertex, that vertex can be reused, which is enough for
                // one insertion.
                if (!flush && _head->v != old) {
                    p = n;
                    break;
                }
            }
            p = n;
            continue;
        }
        if (correct)
            p = _correct(p, s.excess);
    }
    // Keeps setpoints up to p; one generated beyond it is made again on the next call.
    _tail = p->next;
}

} // namespace KT
