/*
 * Cuts each move into pieces in normalized counts, queues them one by one and runs the ramp
 * planner after each, so planning goes on while a long move is still being added. enable() has to
 * come before addSegment(), and halt() ends what it began. nextServoPoint() drains the planned
 * points, and throttle() feeds the measured tracking error back to the planner as a speed factor.
 * The load statistics are gathered inside throttle() and do not influence the motion.
 */
#include "machine/firmware/TrajProc.h"

#include "machine/stream/Error.h"

#include "machine/firmware/CountCast.h"
#include "machine/firmware/Debug.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/NormalizedEncoder.h"
#include "machine/firmware/OSCore.h"

#include <algorithm>
#include <cmath>

const HB2::Point<float> TrajProc::ACCEL_LIMITS{0.1f, 3.0f, 2.0f, 2.0f};
const HB2::Point<float> TrajProc::VELOCITY_LIMITS{3.0f, 60.0f, 60.0f, 30.0f};

namespace {
float component(const HB2::Point<float>& p, int axis)
{
    return axis == 0 ? p.w : axis == 1 ? p.x : axis == 2 ? p.y : p.z;
}

// r^2 / 111111, r^2 / 27778 and r^2 / 10000 for a resolution r in counts
// per inch: squared tracking errors of about 0.003, 0.006 and 0.01 inch.
// The products need 64 bits.
void thresholds(uint32_t resolution, uint32_t out[3])
{
    // With r = 1000, r2 is 1000000 and the three results are 9, 35 and 100; the multiply-and-shift
    // pairs stand for the divisions by 27778 and 10000.
    uint64_t r2 = uint64_t(resolution) * resolution;
    out[0] = uint32_t(r2 / 111111);
    out[1] = uint32_t((r2 * 2533254525ull) >> 46);
    out[2] = uint32_t((r2 * 1759218605ull) >> 44);
}
} // namespace

TrajProc::TrajProc(RampBufferManager* ramp, TrajSegmentManager* segments, CircularBuffer<ServoPoint>* servoPoints,
                   IServoView* servoView, unsigned char index)
    : _ramp(ramp), _segments(segments), _servo(servoPoints), _view(servoView), _index(index)
{
    Machine::registerUpdate(this);
    _segments->initSync();
    init();
    resetLoadStats();
    thresholds(uint32_t(Machine::inToEncoder(AXIS_Y, 1.0f)), _yThresh);
    thresholds(uint32_t(Machine::inToEncoder(AXIS_X, 1.0f)), _xThresh);
}

TrajProc::~TrajProc() { Machine::deregisterUpdate(this); }

void TrajProc::init()
{
    HB2::Point<int> perInch = Machine::inToEncoder(HB2::Point<float>(1, 1, 1, 1));
    // The resolutions go in first, because the limits and the chunk length below are obtained
    // through NormalizedEncoder.
    NormalizedEncoder::init({float(perInch.w), float(perInch.x), float(perInch.y), float(perInch.z)});
    _ramp->setNormalizedAccelLimits(NormalizedEncoder::normalizedLimits(ACCEL_LIMITS));
    _ramp->setNormalizedVelocityLimits(NormalizedEncoder::normalizedLimits(VELOCITY_LIMITS));
    // Half an inch in normalized counts: 38400 counts per inch give 19200. The value is static, so
    // all processors share it.
    _maxChunkLen = NormalizedEncoder::s_maxEncodersPerInch / 2;
}

void TrajProc::enable(HB2::Point<int> position)
{
    _segments->enable(true);
    _endPoint = position;
    _endPwm = 0;
    _enabled = true;
}

// The slowest axis decides. An axis covers |d| of each count of path, so its limit divided by |d|
// caps the path speed: for a direction of 0.6 in X and 0.8 in Y with normalized limits of 60, the
// caps are 100 and 75, and 75 wins. Axes that do not move are skipped, so a zero direction leaves
// the velocity as it was.
void TrajProc::_calcVMax(const HB2::Point<float>& direction, unsigned& velocity) const
{
    const HB2::Point<float>& limits = _ramp->velocityLimits();
    for (int axis = 0; axis < 4; ++axis) {
        float d = std::fabs(component(direction, axis));
        // Compared as floats: a direction component near zero gives a cap
        // no unsigned holds, and only a cap below `velocity` is converted.
        if (d != 0) {
            const float cap = component(limits, axis) / d;
            if (cap < float(velocity))
                velocity = unsigned(std::max(0.0f, cap));
        }
    }
}

bool TrajProc::addSegment(HB2::Point<int> start, float startPower, HB2::Point<int> end, float endPower,
                          unsigned short flags, float speed)
{
    if (!_enabled)
        return false;
    // A move to the same point succeeds without queueing anything, but one that carries the stop
    // flag goes on, so that the stop itself reaches the planner.
    if (start == end && !(flags & TrajSegment::FLAG_STOP))
        return true;
    // Kept in machine counts and set before planning, so endPoint() already gives the new target
    // while pieces are being queued.
    _endPoint = end;
    _endPwm = endPower;

    HB2::Point<int> s = NormalizedEncoder::machineToNormalized(start);
    HB2::Point<int> e = NormalizedEncoder::machineToNormalized(end);
    // In 64 bits: the ends of a refused (saturated) move may lie the whole int range apart.
    auto delta = [](int to, int from) { return float(int64_t(to) - int64_t(from)); };
    HB2::Point<float> diff{delta(e.w, s.w), delta(e.x, s.x), delta(e.y, s.y), delta(e.z, s.z)};
    float length = std::sqrt(diff.w * diff.w + diff.x * diff.x + diff.y * diff.y + diff.z * diff.z);
    HB2::Point<float> dir = length > 0 ? HB2::Point<float>(diff.w / length, diff.x / length, diff.y / length,
                                                           diff.z / length)
                                       : HB2::Point<float>();
    // Power change per normalized count, used below to give each joint between pieces its share of
    // the power ramp.
    float slope = length > 0 ? (endPower - startPower) / length : 0;

    // Clamped before the conversion: a feed past the top speed runs at it,
    // one that is no number plans none (never an undefined cast), and one
    // that rounds below a count per tick plans one. The planner runs a
    // speed of none at one count per tick as well.
    const float perTick = speed * (NormalizedEncoder::s_maxEncodersPerInch / 1000.0f);
    unsigned velocity = perTick >= float(MAX_VELOCITY) ? MAX_VELOCITY
                        : perTick > 0                  ? std::max(1u, unsigned(perTick))
                                                       : 0;
    _calcVMax(dir, velocity);
    // The velocity is at most MAX_VELOCITY here, so it fits 16 bits.
    auto maxVelocity = static_cast<unsigned short>(velocity);

    const float chunk = _maxChunkLen;
    // Only the last piece may carry the stop flag; otherwise the machine would come to rest at
    // every joint.
    const auto midFlags = static_cast<unsigned short>(flags & ~TrajSegment::FLAG_STOP);
    // Between two points that fit an int, so the conversion cannot overflow.
    auto along = [&dir](const HB2::Point<int>& from, float distance) {
        return HB2::Point<int>(CountCast::toIntSaturated(float(from.w) + dir.w * distance),
                               CountCast::toIntSaturated(float(from.x) + dir.x * distance),
                               CountCast::toIntSaturated(float(from.y) + dir.y * distance),
                               CountCast::toIntSaturated(float(from.z) + dir.z * distance));
    };

    if (length <= chunk)
        return addSegmentCore(s, startPower, e, endPower, flags, maxVelocity, true);

    HB2::Point<int> from = s;
    float power = startPower;
    float rest = length;
    unsigned queued = 0;
    // Whole chunks are cut only while more than two remain, and the remainder is then halved, so
    // no tiny piece is left at the end. A length of 50000 with a chunk of 19200 gives 19200, 15400
    // and 15400; with power going from 0 to 1, the joints get 0.384 and 0.692.
    while (rest > 2 * chunk) {
        // An aborted run plans no more of a long move.
        if (Error::aborted())
            return false;
        HB2::Point<int> to = along(from, chunk);
        if (!addSegmentCore(from, power, to, power + slope * chunk, midFlags, maxVelocity, true))
            return false;
        from = to;
        power += slope * chunk;
        rest -= chunk;
        if (++queued % 10 == 0)
            OSCore::delayMs(1);
    }
    if (rest > chunk) {
        HB2::Point<int> mid = along(from, rest / 2);
        if (!addSegmentCore(from, power, mid, power + slope * rest / 2, midFlags, maxVelocity, true))
            return false;
        from = mid;
        power += slope * rest / 2;
    }
    // Ends at the exact target with the caller's power and flags, so rounding at the joints cannot
    // shift the end of the move.
    return addSegmentCore(from, power, e, endPower, flags, maxVelocity, true);
}

bool TrajProc::addSegmentCore(HB2::Point<int> start, float startPower, HB2::Point<int> end, float endPower,
                              unsigned short flags, unsigned short maxVelocity, bool wait)
{
    bool queued = _segments->addSegment(start, startPower, end, endPower, flags, maxVelocity, wait);
    if (queued)
        _ramp->setRampStarted();
    else
        Debug::fatal("TrajProc::addSegmentCore() failed to add segment");
    // The planner runs even when queueing failed; the caller learns of the failure from the
    // result.
    _ramp->rampSegment(_segments);
    return queued;
}

// Waits for nothing and queues nothing; it only answers whether motion is enabled.
bool TrajProc::flush()
{
    if (!_enabled)
        Debug::fatal("TrajProc::flush() flush w/o motion");
    return _enabled;
}

void TrajProc::pause()
{
    if (!_ramp->isRampingComplete()) {
        _ramp->pause();
        // This loop drives the planner itself, since the braking has to be planned before the
        // pause can complete.
        while (!_ramp->isPauseComplete()) {
            _ramp->rampSegment(_segments);
            if (_ramp->isPauseComplete())
                break;
            OSCore::delayMs(1);
            if (OSCore::runawayWait()) {
                Debug::fatal("TrajProc::pause() never came to rest");
                break;
            }
        }
    }
    // Set even when nothing was ramping or the wait was given up, so resume() will act in those
    // cases too.
    _paused = true;
}

void TrajProc::resume()
{
    if (!_paused)
        return;
    _paused = false;
    _ramp->resume();
}

// Does not brake or wait as pause() does. Clearing the pause makes a later resume() do nothing,
// and addSegment() refuses moves until enable() is called again.
void TrajProc::halt()
{
    _enabled = false;
    _segments->enable(false);
    _ramp->halt();
    _paused = false;
}

bool TrajProc::nextServoPoint(ServoPoint* point)
{
    // Taken into a local first, so the stop flag is noted for inMotion() even when the caller
    // passes null.
    ServoPoint taken;
    if (!_servo->get(&taken))
        return false;
    _lastWasStop = taken.flags & ServoPoint::FLAG_STOP;
    if (point)
        *point = taken;
    return true;
}

ServoPoint TrajProc::peekServoPoint() const
{
    ServoPoint point;
    _servo->peek(&point);
    return point;
}

void TrajProc::resetThrottle()
{
    _errSum[0] = _errSum[1] = _errSum[2] = 0;
    _samples = 0;
    _holdOff = 0;
    _ramp->setThrottle(1.0f);
}

void TrajProc::throttle(HB2::Point<int> commanded, HB2::Point<int> actual, int)
{
    ++_tick;
    HB2::Point<int> previous = _lastCommanded;
    // Updated before the early returns, so the next tick compares against the right point even
    // during a hold-off.
    _lastCommanded = commanded;
    float t = _ramp->throttle();
    if (t == 0) {
        resetThrottle();
        return;
    }
    // After a change of speed, as many ticks are skipped as points were waiting in the buffers,
    // since those were planned with the old factor.
    if (_holdOff) {
        --_holdOff;
        return;
    }
    auto sq = [](int64_t d) { return uint64_t(d * d); };
    _errSum[0] += sq(int64_t(previous.x) - actual.x);
    _errSum[1] += sq(int64_t(previous.y) - actual.y);
    if (!_ignoreZ)
        _errSum[2] += sq(int64_t(previous.z) - actual.z);
    if (++_samples < 100)
        return;
    uint64_t mean[3] = {_errSum[0] / _samples, _errSum[1] / _samples, _errSum[2] / _samples};
    _errSum[0] = _errSum[1] = _errSum[2] = 0;
    _samples = 0;

    // Order X, Y, Z; Z is judged by the Y thresholds.
    const uint32_t* limit[3] = {_xThresh, _yThresh, _yThresh};
    bool aboveMid = false, aboveHigh = false, belowLow = true;
    for (int i = 0; i < 3; ++i) {
        aboveMid |= mean[i] > limit[i][1];
        aboveHigh |= mean[i] > limit[i][2];
        belowLow &= mean[i] < limit[i][0];
    }
    unsigned pending = _servo->count() + _ramp->count();
    // One axis above its middle threshold is enough to slow down, but all three must be below the
    // low one to speed up. In between, the factor stays, which keeps it from swinging back and
    // forth.
    if (!aboveMid) {
        float raised = std::min(1.0f, t / 0.9f);
        if (belowLow && raised > t) {
            t = raised;
            _holdOff = pending;
        }
    } else {
        // From 1.0, repeated high load gives 0.7, 0.49 and then the floor of 0.35. Recovery from
        // 0.7 takes four steps: 0.78, 0.86, 0.96 and 1.0.
        float lowered = std::max(0.35f, t * (aboveHigh ? 0.7f : 0.9f));
        if (lowered < t) {
            t = lowered;
            _holdOff = pending;
        }
    }
    _ramp->setThrottle(t);

    // A fading sum, updated once per evaluated window. A steady factor t settles at (1 - t) /
    // 0.15, so 0.7 levels off at 2 and never warns, while 0.5 heads for 3.33 and does. The gap
    // between 3 and 1.5 keeps the warning from repeating for the same axis.
    _deficit = 0.85f * _deficit + (1 - t);
    _peakDeficit = std::max(_peakDeficit, _deficit);
    if (_deficit >= 3) {
        char axis = mean[0] >= mean[1] && mean[0] >= mean[2] ? 'X' : mean[1] >= mean[2] ? 'Y' : 'Z';
        if (axis != _highLoadAxis)
            Debug::warning("High Loading Detected: %c axis (deficit %d/10)", axis, int(_deficit * 10));
        _highLoadAxis = axis;
    } else if (_deficit <= 1.5f) {
        _highLoadAxis = 0;
    }

    _minThrottle = std::min(_minThrottle, t);
    _throttleSum += t;
    ++_throttleCount;
    // A factor of exactly 0.7 opens no excursion. The duration is counted in ticks, hold-offs
    // included, but the average is taken over evaluated windows only.
    if (t < 0.7f) {
        if (!_inExcursion) {
            _inExcursion = true;
            _excursionStart = _tick;
            _excursionSum = 0;
            _excursionPoints = 0;
        }
        _excursionSum += t;
        ++_excursionPoints;
    } else if (_inExcursion) {
        _inExcursion = false;
        _recordExcursion(_tick - _excursionStart, float(_excursionSum / _excursionPoints));
    }
}

// Keeps the three longest, longest first, moving durations and percentages together: 400 put into
// 500, 300, 100 leaves 500, 400, 300. A tie ranks behind the earlier entry, and a duration of 0 is
// not recorded.
void TrajProc::_recordExcursion(unsigned durationMs, float avgThrottle)
{
    auto pct = static_cast<unsigned char>(std::clamp(avgThrottle * 100.0f, 0.0f, 100.0f));
    for (int i = 0; i < 3; ++i) {
        if (durationMs > _excursionMs[i]) {
            for (int j = 2; j > i; --j) {
                _excursionMs[j] = _excursionMs[j - 1];
                _excursionPct[j] = _excursionPct[j - 1];
            }
            _excursionMs[i] = durationMs;
            _excursionPct[i] = pct;
            return;
        }
    }
}

void TrajProc::longestExcursions(unsigned* durationsMs, unsigned char* avgPercent) const
{
    for (int i = 0; i < 3; ++i) {
        if (durationsMs)
            durationsMs[i] = _excursionMs[i];
        if (avgPercent)
            avgPercent[i] = _excursionPct[i];
    }
}

unsigned char TrajProc::finalizeLoadStats()
{
    if (!_inExcursion)
        return 0;
    _inExcursion = false;
    float avg = _excursionPoints ? float(_excursionSum / _excursionPoints) : 1.0f;
    _recordExcursion(_tick - _excursionStart, avg);
    return static_cast<unsigned char>(std::clamp(avg * 100.0f, 0.0f, 100.0f));
}

// The throttle factor, the current error window and the tick counter carry on untouched.
void TrajProc::resetLoadStats()
{
    _highLoadAxis = 0;
    _deficit = 0;
    _peakDeficit = 0;
    _minThrottle = 1.0f;
    _throttleSum = 0;
    _throttleCount = 0;
    _inExcursion = false;
    _excursionStart = 0;
    _excursionSum = 0;
    _excursionPoints = 0;
    for (int i = 0; i < 3; ++i) {
        _excursionMs[i] = 0;
        _excursionPct[i] = 0;
    }
}
