// The velocity planner: walks the queued trajectory segments one servo tick
// (one millisecond) at a time within each axis's acceleration and velocity
// limits and emits one servo point per tick, so the number of points it
// emits is the motion's time in milliseconds. It keeps a look-ahead of
// planned points back from the servo side; when the speed must drop ahead
// (a sharp joint, a stop, a pause or halt) it takes planned points back and
// plans them again along a braking curve.
//
// Units: positions in normalized counts (every axis at the finest axis
// resolution), velocities in counts per tick, accelerations in counts per
// tick per tick.
#pragma once

#include "machine/firmware/CircularBuffer.h"
#include "machine/firmware/DoublyLinkedListTemplated.h"
#include "machine/firmware/ITrajSegmentRefGetter.h"
#include "machine/firmware/RampBufferItemPool.h"
#include "machine/firmware/ServoPoint.h"

class RampBufferManager {
public:
    enum StateEnum : int {
        RAMP_RUNNING = 0,
        RAMP_PAUSE_REQUESTED = 1,
        RAMP_PAUSING = 2,
        RAMP_PAUSED = 3,
        RAMP_HALT_REQUESTED = 4,
        RAMP_HALTING = 5,
        RAMP_HALTED = 6, // at rest, the stop point not yet emitted
    };

    // Points are emitted in bursts after this many planned ticks.
    static constexpr unsigned EMIT_TICKS = 20;

    explicit RampBufferManager(CircularBuffer<ServoPoint>* servoPoints);
    // Planned points refer to segments: destroy the planner before the
    // segment manager.
    ~RampBufferManager();
    RampBufferManager(const RampBufferManager&) = delete;
    RampBufferManager& operator=(const RampBufferManager&) = delete;

    void setNormalizedAccelLimits(const HB2::Point<float>& limits) { _accel = limits; }
    void setNormalizedVelocityLimits(const HB2::Point<float>& limits) { _velocity = limits; }
    const HB2::Point<float>& accelLimits() const { return _accel; }
    const HB2::Point<float>& velocityLimits() const { return _velocity; }

    // Plans and emits as far as the queued segments allow; answers whether
    // planned points remain.
    bool rampSegment(ITrajSegmentRefGetter* getter);

    // A segment was queued.
    void setRampStarted() { _rampFinished = false; }
    bool isRampFinished() const { return _rampFinished; }
    // No planned point, or the last one rests on a stop.
    bool isRampingComplete() const;
    bool isMotionComplete() const;

    void pause();
    bool isPauseComplete() const;
    bool isPaused() const { return _state == RAMP_PAUSED; }
    void resume();
    // Paused: drops the whole plan at once. Moving: asks for a controlled
    // stop that the next planning rounds carry out. Answers the state.
    int halt();
    StateEnum state() const { return _state; }

    // 0 once right after a stop reset it, else the factor.
    float throttle();
    void setThrottle(float factor) { _throttle = factor; }

    unsigned count() const { return _list.count(); }
    bool isEmpty() const { return _list.isEmpty(); }
    RampBufferItem* peekFront() const { return _list.front(); }
    RampBufferItem* peekBack() const { return _list.back(); }
    const RampBufferPoint* peekBackPoint() const;
    unsigned freeServoPoints() const { return _servo ? _servo->freeCount() : 0; }
    unsigned rampItemPoolAvailable() const { return _pool.available(); }
    unsigned rampItemPoolLowWaterMark() const { return _pool.lowWaterMark(); }
    // Ticks needed to stop from full speed, plus two (set when motion starts).
    unsigned lookAhead() const { return _lookAhead; }

    void releaseFront();
    void releaseBack();
    void releaseAll();

    static float pointDistance(const HB2::Point<float>& a, const HB2::Point<float>& b);
    // The acceleration along the point's segment that keeps every axis
    // within its limit.
    float calcVStep(const RampBufferPoint& point) const;
    float computeVLimitAtTransition(const TrajSegment& limiting, const TrajSegment& next) const;
    // The velocity of the next tick from velocity v, step a, cap c and the
    // braking distance d still available; never below 1.
    static float calcNewVLevel(float v, float a, float c, float d);

private:
    enum AdvanceEnum { ADVANCED, AT_STOP, STARVED };

    bool _primeBuffer(ITrajSegmentRefGetter* getter);
    AdvanceEnum _advance(ITrajSegmentRefGetter* getter, const RampBufferPoint& from, float velocity,
                         RampBufferPoint& to) const;
    void _startReRamp(float cap, float distance);
    void _append(const RampBufferPoint& point);
    void _outputPoints(bool all);
    ServoPoint _servoPoint(const RampBufferPoint& point) const;
    void _putServoPoint(const ServoPoint& point);
    float _segmentStep(TrajSegment* segment) const;
    void _dropPlan(ITrajSegmentRefGetter* getter);

    HB2::Point<float> _accel;
    HB2::Point<float> _velocity;
    RampBufferItemPool _pool;
    DoublyLinkedListTemplated<RampBufferItem> _list;
    TrajSegmentRef _limitSeg;
    RampBufferPoint _resume; // empty segment when not paused
    // The point planning continues from and the one being planned. Members,
    // so several planners can live in one process.
    RampBufferPoint _current;
    RampBufferPoint _next;
    bool _transitionLimit = false;
    StateEnum _state = RAMP_RUNNING;
    bool _rampFinished = true;
    bool _throttleReset = false;
    float _vCap = 0;
    float _brakeDist = 0;
    float _throttle = 1.0f;
    CircularBuffer<ServoPoint>* _servo;
    unsigned _ticks = 0;
    unsigned _lookAhead = 2;
};
