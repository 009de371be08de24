// The older-line trajectory planner: turns moves into servo setpoints, one per
// servo tick, each advancing a whole number of counts along a polyline of
// vertices. Velocity rises by at most 2 counts per tick and is lowered, looking
// back over the pending setpoints, wherever an axis's step would jump by more
// than 3 counts. Integer arithmetic only.
#pragma once

#include "machine/firmware-kt/Point.h"

#include <cstdint>

namespace KT {

// 256 × √n from the firmware's table of 2048 roots (8.8 fixed point).
uint32_t approx_sqrt(uint64_t n);

// Counts one setpoint, tells the output hook and moves the encoders to it.
void outpoint(int32_t x, int32_t y, int32_t z);

class TrajBase {
public:
    static constexpr int kVertices = 80;
    static constexpr int kPending = 50;
    static constexpr int kFree = 999;         // velocity of a free pending element
    static constexpr uint16_t kSlowMotion = 0x100; // vertex entered in slow motion

    struct Vertex {
        Point p;
        uint16_t flags = 0;
        int16_t dir[3] = {0, 0, 0}; // unit vector to the next vertex × 256
        int16_t length = 0;         // counts to the next vertex, 0 for the last
        int16_t maxVel = 0;         // counts per tick
        Vertex* prev = nullptr;
        Vertex* next = nullptr;
    };

    struct Pending {
        Vertex* v = nullptr; // segment it lies on
        int16_t dist = 0;    // counts along that segment
        Point p;
        int16_t step[3] = {0, 0, 0};
        int16_t vel = kFree; // counts to advance to the next setpoint
        Pending* prev = nullptr;
        Pending* next = nullptr;
    };

    TrajBase();
    TrajBase(const TrajBase&) = delete;
    TrajBase& operator=(const TrajBase&) = delete;

    // Links both rings, frees every pending element, origin 0.
    void init();

    // Plans the move from `start` to `target` at `feed` (8.8 inches per
    // second); `start` becomes the target. `slow` plans it in slow motion.
    void moveSplit(Point& start, const Point& target, int32_t feed, uint16_t flags, bool slow);
    void insert(const Point& start, const Point& p, int32_t velocity, uint16_t flags);
    // Generates and outputs setpoints; `flush` decelerates to a stop and outputs all.
    void flushPending(bool flush);

    bool pending() const { return _head != _tail; }
    // Marks every pending setpoint done (after a drain).
    void clearPending();
    // The last vertex entered, in real counts.
    Point lastVertex() const;
    // Vertices from the output head's through the last entered (0 when idle).
    int verticesInUse() const;
    // Length of the segment under the output head.
    int16_t headSegmentLength() const { return _head->v ? _head->v->length : 0; }

    Point origin;

private:
    struct Step {
        int excess;
        bool endOfPath;
    };
    Step _generate(Pending* e, Pending* n);
    void _output(Pending* e);
    Pending* _correct(Pending* p, int excess);

    Vertex _vertices[kVertices];
    Pending _pendingRing[kPending];
    Vertex* _vbase = _vertices;
    Vertex* _cur = _vertices;
    Pending* _pbase = _pendingRing;
    Pending* _head = _pendingRing;
    Pending* _tail = _pendingRing;
};

extern TrajBase traj;

} // namespace KT
