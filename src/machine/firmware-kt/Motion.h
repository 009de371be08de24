// The older-line motion commands: queued and blocking moves, axis moves, the
// drain, slow motion and the stepped dive. Queued moves pass a 16-move
// look-ahead queue that finds reversals of the board-feed axis (X) and adds
// the backlash compensation before handing them to the planner.
#pragma once

#include "machine/firmware-kt/Point.h"

#include <cstdint>

namespace KT {

// Encoder values and positions per axis (0 X, 1 Y, 2 Z).
extern int32_t CurrentEncoder[3];
extern int32_t CurrentPosition[3];
// Sign of the last Z travel (−1, 0, +1).
extern int motionDir;

void UpdateEncoder(int axis, int32_t value);

// Feeds are 8.8 inches per second: 3072 is 12 in/s, 1536 is 6 in/s.
constexpr int32_t kFeedFast = 3072;
constexpr int32_t kFeedMedium = 1536;

// Queued move to `point` (program coordinates).
void MoveToPointP(const Point& point, int32_t feed);
// Move and wait until it is done.
void MoveToPoint(const Point& point, int32_t feed);
// Move one axis (0 x, 1 y, 2 z) to `value` and wait.
void AxisMoveToPoint(int axis, int32_t value, int32_t feed);
// Plans every queued move and outputs every setpoint, ending at rest.
void MotionFlush();
// Answers the previous state.
bool SetSlowMotion(bool on);
// Descends to `z` in small steps, backing off between them.
void controlDive(int32_t z, int32_t feed);

// One move of the backlash queue.
struct BlqEntry {
    Point p;
    int64_t feed = 0;
    int16_t mark = 0; // X reversal confirmed on this move: +1 or −1
};

// Adds a move to the backlash queue; false when the queue is full.
bool BLQ_enQ(BlqEntry entry);
// Moves waiting in the backlash queue.
int blqCount();

// Where motion will end: the last vertex planned, or the encoders at rest.
Point endingPosition();
bool slowMotion();

// Back to the state at power-up: encoders 0, queue empty, planner idle.
void resetMotion();

} // namespace KT
