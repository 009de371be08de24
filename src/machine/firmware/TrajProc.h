// The trajectory processor: turns each straight move (from the end of the
// queued motion to a new point, with a speed and a laser power) into
// trajectory segments of bounded length and speed, queues them and lets the
// velocity planner turn them into servo points. It owns the axis limits,
// knows where queued motion ends, and on the machine lowers the speed when
// the axes cannot follow (the throttle).
#pragma once

#include "machine/firmware/CircularBuffer.h"
#include "machine/firmware/MachineUpdate.h"
#include "machine/firmware/RampBufferManager.h"
#include "machine/firmware/ServoPoint.h"
#include "machine/firmware/TrajSegmentManager.h"

#include <cstdint>

class IServoView;

class TrajProc : public MachineUpdate {
public:
    // Axis limits in machine counts per tick and per tick squared, W X Y Z.
    static const HB2::Point<float> ACCEL_LIMITS;
    static const HB2::Point<float> VELOCITY_LIMITS;
    // Normalized counts per tick, whatever the axes allow.
    static constexpr unsigned MAX_VELOCITY = 350;

    // Segments are at most this long (normalized counts): half an inch.
    static inline float _maxChunkLen = 19200;

    TrajProc(RampBufferManager* ramp, TrajSegmentManager* segments, CircularBuffer<ServoPoint>* servoPoints,
             IServoView* servoView, unsigned char index = 0);
    ~TrajProc() override;
    TrajProc(const TrajProc&) = delete;
    TrajProc& operator=(const TrajProc&) = delete;

    // Reads the encoder resolutions and sets the planner's limits.
    void init();
    void _modeChange() override { init(); }
    bool isMain() const { return _index == 0; }

    // Motion starts from `position` (machine counts).
    void enable(HB2::Point<int> position);
    void disable() { _enabled = false; }
    bool isEnabled() const { return _enabled; }

    // Points in machine counts, speed in inches per second. False while
    // disabled or when a segment cannot be queued.
    bool addSegment(HB2::Point<int> start, float startPower, HB2::Point<int> end, float endPower,
                    unsigned short flags, float speed);
    // Lowers `velocity` (normalized counts per tick) to what every moving
    // axis allows along `direction`.
    void _calcVMax(const HB2::Point<float>& direction, unsigned& velocity) const;
    // Points in normalized counts.
    virtual bool addSegmentCore(HB2::Point<int> start, float startPower, HB2::Point<int> end, float endPower,
                                unsigned short flags, unsigned short maxVelocity, bool wait);
    virtual bool flush();

    bool rampSegment() { return _ramp->rampSegment(_segments); }
    bool isRampFinished() const { return _ramp->isRampFinished(); }
    bool isMotionComplete() const { return _ramp->isMotionComplete(); }

    // Brakes to rest and holds until resume().
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return _paused; }
    void halt();
    void clearToDo() { _segments->clearToDo(); }

    // Takes the oldest servo point; false when there is none.
    bool nextServoPoint(ServoPoint* point);
    bool hasServoPoint() const { return !_servo->isEmpty(); }
    ServoPoint peekServoPoint() const;
    // False exactly after a point on which the machine rests.
    bool inMotion() const { return !_lastWasStop; }

    HB2::Point<int> endPoint() const { return _endPoint; }
    float endPwm() const { return _endPwm; }

    HB2::Point<int> adjustBacklash(HB2::Point<int> point, short) const { return point; }
    HB2::Point<int> backlash() const { return {}; }
    void resetBacklash() {}

    // Once per servo tick on the machine: compares where the previous tick
    // was commanded with where the axes are and lowers or restores the
    // planner's speed factor.
    void throttle(HB2::Point<int> commanded, HB2::Point<int> actual, int);
    void resetThrottle();
    bool throttleIgnoreZ() const { return _ignoreZ; }
    void setThrottleIgnoreZ(bool on) { _ignoreZ = on; }
    void _recordExcursion(unsigned durationMs, float avgThrottle);
    void longestExcursions(unsigned* durationsMs, unsigned char* avgPercent) const;
    // Closes an open excursion; its average throttle in percent, or 0.
    unsigned char finalizeLoadStats();
    void resetLoadStats();
    char highLoadAxis() const { return _highLoadAxis; }
    float minThrottle() const { return _minThrottle; }
    float avgThrottle() const { return _throttleCount ? float(_throttleSum / _throttleCount) : 1.0f; }
    float peakDeficit() const { return _peakDeficit; }
    void getStats() const {}

    // Squared tracking errors (counts squared) for low, middle and high load.
    const uint32_t* yThresholds() const { return _yThresh; }
    const uint32_t* xThresholds() const { return _xThresh; }

    RampBufferManager* rampBuffer() const { return _ramp; }
    TrajSegmentManager* segmentManager() const { return _segments; }
    CircularBuffer<ServoPoint>* servoBuffer() const { return _servo; }

private:
    RampBufferManager* _ramp;
    TrajSegmentManager* _segments;
    CircularBuffer<ServoPoint>* _servo;
    IServoView* _view;
    unsigned char _index;
    HB2::Point<int> _endPoint;
    float _endPwm = 0;
    bool _enabled = false;
    bool _paused = false;
    bool _lastWasStop = true;

    uint32_t _yThresh[3] = {};
    uint32_t _xThresh[3] = {};
    uint64_t _errSum[3] = {}; // X, Y, Z
    unsigned _samples = 0;
    unsigned _holdOff = 0;
    char _highLoadAxis = 0;
    float _deficit = 0;
    float _peakDeficit = 0;
    float _minThrottle = 1.0f;
    double _throttleSum = 0;
    unsigned _throttleCount = 0;
    bool _inExcursion = false;
    unsigned _tick = 0;
    unsigned _excursionStart = 0;
    double _excursionSum = 0;
    unsigned _excursionPoints = 0;
    unsigned _excursionMs[3] = {};
    unsigned char _excursionPct[3] = {};
    bool _ignoreZ = false;
    // The previous tick's commanded point (kept per processor).
    HB2::Point<int> _lastCommanded;
};
