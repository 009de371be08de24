/*
 * Carries moves from program coordinates to the planner traj. MoveToPointP puts them in the blq
 * ring, where BLQ_enQ marks X reversals; when moveEntry takes one out, it adds any take-up travel
 * to traj.origin, so later moves shift with it, and plans the shifted move. MotionFlush empties
 * ring and planner, and the blocking moves end with it. When the planner has nothing pending, the
 * blocking moves and SetSlowMotion first call reinitOrigin, which drops the accumulated shift.
 */
#include "machine/firmware-kt/Motion.h"

#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/TrajBase.h"

namespace KT {

int32_t CurrentEncoder[3] = {0, 0, 0};
int32_t CurrentPosition[3] = {0, 0, 0};
int motionDir = 0;

namespace {

constexpr int kQueueSize = 16;
// X travel after a reversal that confirms it, in counts.
constexpr int32_t kReversalHysteresis = 37;
// Compensation of a confirmed X reversal, in counts.
constexpr int32_t kXBacklash = 100;

struct BacklashQueue {
    BlqEntry entries[kQueueSize];
    int read = 0;
    int write = 0;
    bool full = false;
    int reversal = -1; // index of the move that began a pending reversal
    int direction = 0; // current X direction
    int64_t travel = 0; // X travel since the pending reversal began
    int32_t lastX = 0;

    bool empty() const { return read == write && !full; }
};

BacklashQueue blq;
bool slowFlag = false;

int sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

void reinitOrigin()
{
    // X reversal tracking restarts from the real position, with no direction known. motionDir
    // stays, so a Z reversal is still noticed after a stop.
    traj.origin = Point{};
    blq.direction = 0;
    blq.lastX = CurrentPosition[0];
}

Point plus(Point a, const Point& b)
{
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
    return a;
}

void plan(Point& from, const Point& to, int32_t feed) { traj.moveSplit(from, to, feed, 0, slowFlag); }

// Hands one move on toward the planner: a new one joins the queue and the
// oldest leaves it once the queue is full; without one, the oldest leaves.
bool moveEntry(const BlqEntry* entry)
{
    Point e = endingPosition();
    if (entry) {
        callInputPoint(entry->p.x, entry->p.y, entry->p.z, float(entry->feed) / 256.0f);
        // Not refused as long as moves come through this function: the call that fills the ring
        // also takes one out below. The 16th waiting move thus releases the first.
        BLQ_enQ(*entry);
        if (!blq.full)
            return false;
    } else if (blq.empty()) {
        return false;
    }

    const BlqEntry taken = blq.entries[blq.read];
    const int oldRead = blq.read;
    blq.read = (blq.read + 1) % kQueueSize;
    // A pending reversal outlives its first move; the index steps on to the next one.
    if (blq.reversal == oldRead)
        blq.reversal = blq.read;
    blq.full = false;

    if (taken.mark != 0) {
        // The shift stays in the origin: a mark of -1 takes it from 0 to -100, and the next +1
        // brings it back to 0.
        const int32_t s = taken.mark > 0 ? kXBacklash : -kXBacklash;
        traj.origin.x += s;
        Point from = e;
        plan(from, Point{e.x + s, e.y, e.z}, kFeedFast);
        e.x += s;
    }
    const int64_t d = int64_t(taken.p.z) + traj.origin.z - e.z;
    if (d != 0) {
        const int dir = sign(d);
        // Unlike X, Z has no threshold: any change of sign is compensated. A motionDir of 0 means
        // no earlier direction is known.
        if (motionDir != 0 && motionDir != dir) {
            const int32_t b = dir > 0 ? config.zBacklash : -config.zBacklash;
            traj.origin.z += b;
            plan(e, Point{e.x, e.y, e.z + b}, kFeedFast);
        }
        motionDir = dir;
    }
    plan(e, plus(taken.p, traj.origin), int32_t(taken.feed));
    return true;
}

} // namespace

void UpdateEncoder(int axis, int32_t value)
{
    if (axis < 0 || axis > 2)
        return;
    CurrentEncoder[axis] = value;
    CurrentPosition[axis] = value;
}

bool slowMotion() { return slowFlag; }

Point endingPosition()
{
    // Moves still waiting in the backlash queue are not counted.
    if (traj.pending())
        return traj.lastVertex();
    return Point{CurrentEncoder[0], CurrentEncoder[1], CurrentEncoder[2]};
}

int blqCount()
{
    // read equals write both when empty and when full, so the flag has to decide.
    if (blq.full)
        return kQueueSize;
    return (blq.write - blq.read + kQueueSize) % kQueueSize;
}

bool BLQ_enQ(BlqEntry entry)
{
    if (blq.full)
        return false;
    const int32_t b = blq.lastX;
    const int32_t c = entry.p.x;
    blq.lastX = c;
    entry.mark = 0;
    const int e = sign(int64_t(c) - b);

    bool confirm = false;
    if (blq.empty())
        blq.reversal = -1;
    if (blq.reversal >= 0) {
        if (blq.direction == e && e != 0 && c != b) {
            blq.reversal = -1; // travel went back the old way: no reversal
        } else {
            // Travel adds up over moves until it passes 37 counts. Going up from X 1000, a move to
            // 980 gives -20 and only starts a pending reversal; one on to 950 makes -50, and that
            // move gets mark -1.
            blq.travel += int64_t(c) - b;
            confirm = true;
        }
    } else if (c != b && blq.direction != 0 && blq.direction != e) {
        blq.travel = int64_t(c) - b;
        blq.reversal = blq.write;
        confirm = true;
    } else if (blq.direction == 0) {
        blq.direction = e;
    }
    if (confirm) {
        if (blq.travel > kReversalHysteresis || blq.travel < -kReversalHysteresis) {
            blq.reversal = -1;
            blq.direction = e;
            entry.mark = int16_t(e);
        } else if (blq.direction == 0) {
            blq.direction = e;
        }
    }

    blq.entries[blq.write] = entry;
    blq.write = (blq.write + 1) % kQueueSize;
    blq.full = blq.write == blq.read;
    return true;
}

void MoveToPointP(const Point& point, int32_t feed)
{
    BlqEntry entry;
    entry.p = point;
    entry.feed = feed;
    moveEntry(&entry);
}

void MoveToPoint(const Point& point, int32_t feed)
{
    if (!traj.pending())
        reinitOrigin();
    MoveToPointP(point, feed);
    MotionFlush();
}

void AxisMoveToPoint(int axis, int32_t value, int32_t feed)
{
    if (!traj.pending())
        reinitOrigin();
    Point p = endingPosition();
    // MoveToPoint takes program coordinates and moveEntry adds the origin again, so it comes off
    // here.
    p.x -= traj.origin.x;
    p.y -= traj.origin.y;
    p.z -= traj.origin.z;
    if (axis >= 0 && axis <= 2)
        p[axis] = value;
    MoveToPoint(p, feed);
}

void MotionFlush()
{
    while (moveEntry(nullptr)) {
    }
    if (traj.pending() && traj.headSegmentLength() != 0)
        traj.flushPending(true);
    traj.clearPending();
}

bool SetSlowMotion(bool on)
{
    if (!traj.pending())
        reinitOrigin();
    // Drained first, because plan reads slowFlag when a move leaves the queue; waiting moves keep
    // the old setting.
    MotionFlush();
    const bool previous = slowFlag;
    slowFlag = on;
    return previous;
}

void controlDive(int32_t z, int32_t feed)
{
    MotionFlush();
    const int32_t x = CurrentPosition[0];
    const int32_t y = CurrentPosition[1];
    int32_t g = CurrentPosition[2];
    const auto u = int32_t(0.008f * float(config.zEncPerInch));
    const auto v = int32_t(0.004f * float(config.zEncPerInch));
    for (;;) {
        // With 1000 counts per inch u is 8 and v is 4. From Z 0 to 20 the steps reach 8, 12, 16
        // and 20, each backing off twice by 4, so the dive ends at 12.
        MoveToPointP(Point{x, y, g + u}, feed);
        MoveToPoint(Point{x, y, g + u - v}, kFeedMedium);
        AxisMoveToPoint(2, g + u - 2 * v, feed);
        const int32_t h = g + u - v;
        // Each step goes u − v deeper; a calibration too coarse for a step
        // would otherwise never arrive.
        if (h >= z + v - u || h <= g)
            break;
        g = h;
    }
}

void resetMotion()
{
    traj.init();
    // Has to precede reinitOrigin, which copies CurrentPosition[0] into the reversal tracking.
    for (int a = 0; a < 3; ++a)
        UpdateEncoder(a, 0);
    motionDir = 0;
    blq = BacklashQueue{};
    slowFlag = false;
    reinitOrigin();
}

} // namespace KT
