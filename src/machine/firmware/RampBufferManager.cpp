/*
 * Turns queued segments into timed servo points. rampSegment extends the list at its back from
 * _current to _next, with calcNewVLevel giving the speed and _advance the position. _startReRamp
 * takes points off the back when a limit ahead is too low, and _outputPoints sends points from the
 * front. _state carries the requests of pause and halt into the planning loop, which brakes, and
 * _outputPoints then marks the point at rest. A point sent to the servo buffer can't be planned
 * again, which is why _lookAhead points are held back.
 */
#include "machine/firmware/RampBufferManager.h"

#include "machine/firmware/Debug.h"
#include "machine/firmware/NormalizedEncoder.h"
#include "machine/firmware/OSCore.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
float comp(const HB2::Point<float>& p, int axis)
{
    switch (axis) {
    case 0:
        return p.w;
    case 1:
        return p.x;
    case 2:
        return p.y;
    default:
        return p.z;
    }
}

HB2::Point<int> truncated(const HB2::Point<float>& p) { return {int(p.w), int(p.x), int(p.y), int(p.z)}; }
} // namespace

RampBufferManager::RampBufferManager(CircularBuffer<ServoPoint>* servoPoints) : _servo(servoPoints) {}

RampBufferManager::~RampBufferManager() { releaseAll(); }

bool RampBufferManager::isRampingComplete() const
{
    const RampBufferItem* back = _list.back();
    return !back || (back->point.segment && back->point.segment->isStop(back->point.pos));
}

bool RampBufferManager::isMotionComplete() const
{
    return _rampFinished && isRampingComplete() && (!_servo || _servo->isEmpty());
}

void RampBufferManager::pause()
{
    if (_state == RAMP_RUNNING)
        _state = RAMP_PAUSE_REQUESTED;
}

bool RampBufferManager::isPauseComplete() const
{
    return _state == RAMP_PAUSED && (!_servo || _servo->isEmpty());
}

void RampBufferManager::resume()
{
    // The planner finishes a pause within the planning round that saw it;
    // a pause still under way here can only end through more planning,
    // which this thread would have to do.
    while (_state == RAMP_PAUSE_REQUESTED || _state == RAMP_PAUSING) {
        OSCore::delayMs(1);
        if (OSCore::runawayWait())
            return;
    }
    if (_state == RAMP_PAUSED)
        _state = RAMP_RUNNING;
}

int RampBufferManager::halt()
{
    // At rest there is nothing to brake, so the plan goes at once and the state is running again.
    // While a pause is still being planned neither branch applies, and the caller gets that state
    // back unchanged.
    if (_state == RAMP_PAUSED) {
        releaseAll();
        _resume = {};
        _current = {};
        _next = {};
        _limitSeg.reset();
        _rampFinished = true;
        _throttleReset = true;
        _throttle = 1.0f;
        _state = RAMP_RUNNING;
    } else if (_state == RAMP_RUNNING && !isMotionComplete()) {
        _state = RAMP_HALT_REQUESTED;
    }
    return _state;
}

float RampBufferManager::throttle()
{
    if (_throttleReset) {
        _throttleReset = false;
        return 0;
    }
    return _throttle;
}

const RampBufferPoint* RampBufferManager::peekBackPoint() const
{
    return _list.back() ? &_list.back()->point : nullptr;
}

void RampBufferManager::releaseFront()
{
    if (RampBufferItem* item = _list.popFront()) {
        // Clearing the point drops its reference to the segment; an idle item in the pool would
        // otherwise keep the segment in use.
        item->point = {};
        _pool.release(item);
    }
}

void RampBufferManager::releaseBack()
{
    if (RampBufferItem* item = _list.popBack()) {
        item->point = {};
        _pool.release(item);
    }
}

void RampBufferManager::releaseAll()
{
    while (!_list.isEmpty())
        releaseFront();
}

float RampBufferManager::pointDistance(const HB2::Point<float>& a, const HB2::Point<float>& b)
{
    float dw = a.w - b.w, dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dw * dw + dx * dx + dy * dy + dz * dz);
}

float RampBufferManager::calcVStep(const RampBufferPoint& point) const
{
    const TrajSegment* segment = point.segment.get();
    if (!segment)
        return 1;
    float step = FLT_MAX;
    for (int axis = 0; axis < 4; ++axis) {
        float d = comp(segment->direction, axis);
        // An axis sees only its share d of the acceleration along the path, so the tightest axis
        // decides: limits of 2 and 1 with shares 0.6 and 0.8 allow 3.33 and 1.25, giving 1.25.
        if (d != 0)
            step = std::min(step, std::fabs(comp(_accel, axis) / d));
    }
    return step == FLT_MAX ? 1.0f : step;
}

float RampBufferManager::_segmentStep(TrajSegment* segment) const
{
    if (!segment)
        return 1;
    // Zero means not worked out yet. The result stays on the segment, so acceleration limits
    // changed later don't reach a segment that already has its step.
    if (segment->step == 0) {
        RampBufferPoint p;
        p.segment = TrajSegmentRef(segment);
        segment->step = calcVStep(p);
    }
    return segment->step;
}

float RampBufferManager::computeVLimitAtTransition(const TrajSegment& limiting, const TrajSegment& next) const
{
    float w = float(limiting.maxVelocity);
    for (int axis = 0; axis < 4; ++axis) {
        float d = comp(limiting.direction, axis);
        float n = comp(next.direction, axis);
        if (n == d)
            continue;
        float u = std::min(comp(_velocity, axis), std::fabs(comp(_accel, axis) / (n - d)));
        if (u > 0 && u < std::fabs(n * w))
            w = std::min(n != 0 ? std::fabs(u / n) : FLT_MAX, float(limiting.maxVelocity));
    }
    return w;
}

float RampBufferManager::calcNewVLevel(float v, float a, float c, float d)
{
    float next;
    // Above the cap, speed is held until braking can't wait. With v 10, a 2 and c 4, a distance of
    // 40 compares 144 with 16 + 156 = 172, so 10 is kept; at 20 the right side is 92 and the speed
    // falls to 8.
    if (v <= c)
        next = std::min(v + a, c);
    else
        next = (v + a) * (v + a) > c * c + 2 * a * (d - 1) ? v - a : v;
    // The floor of 1 keeps the motion creeping forward until it reaches its goal; rampSegment
    // takes 1 as rest while it is stopping.
    return std::max(next, 1.0f);
}

bool RampBufferManager::_primeBuffer(ITrajSegmentRefGetter* getter)
{
    TrajSegmentRef first = getter->nextSegment(TrajSegmentRef::Null);
    if (!first)
        return false;
    RampBufferPoint start;
    start.segment = first;
    start.pos = first->start;
    _append(start);
    _limitSeg = first;
    _vCap = float(first->maxVelocity);
    _transitionLimit = true;
    _brakeDist = 0;
    float ticks = 0;
    // The slowest axis to go from full speed to rest sets the look-ahead: a velocity limit of 40
    // at 2 per tick takes 20 ticks, so 22 points are kept.
    for (int axis = 0; axis < 4; ++axis) {
        float a = comp(_accel, axis);
        if (a > 0)
            ticks = std::max(ticks, std::round(comp(_velocity, axis) / a));
    }
    _lookAhead = 2 + unsigned(ticks);
    return true;
}

RampBufferManager::AdvanceEnum RampBufferManager::_advance(ITrajSegmentRefGetter* getter,
                                                           const RampBufferPoint& from, float velocity,
                                                           RampBufferPoint& to) const
{
    to = from;
    float left = velocity;
    float moved = 0;
    for (;;) {
        TrajSegment* segment = to.segment.get();
        float before = left;
        to.pos = segment->positionAt(left, to.travelled);
        moved += before - left;
        if (segment->isStop(to.pos)) {
            to.velocity = moved;
            return AT_STOP;
        }
        bool onEnd = to.travelled >= segment->length;
        if (left <= 0 && !onEnd)
            break;
        // A point on a segment's very end moves onto the next segment when
        // one is queued, so a stop right there is met in the same tick.
        TrajSegmentRef next = getter->nextSegment(to.segment);
        if (!next) {
            if (left <= 0)
                break;
            // Distance is left over and nothing is queued, so the half-finished point is unusable;
            // the caller must drop it and plan the tick again later from the same start.
            return STARVED;
        }
        to.segment = next;
        to.travelled = 0;
    }
    to.velocity = moved;
    return ADVANCED;
}

void RampBufferManager::_append(const RampBufferPoint& point)
{
    RampBufferItem* item = _pool.get();
    if (!item) {
        Debug::fatal("RampBufferManager: no free ramp item");
        return;
    }
    const RampBufferItem* back = _list.back();
    item->point = point;
    item->step = back ? HB2::Point<float>(point.pos.w - back->point.pos.w, point.pos.x - back->point.pos.x,
                                          point.pos.y - back->point.pos.y, point.pos.z - back->point.pos.z)
                      : HB2::Point<float>();
    _list.pushBack(item);
}

void RampBufferManager::_startReRamp(float cap, float distance)
{
    _vCap = cap;
    _transitionLimit = false;
    _brakeDist = distance + 1;
    // Walk back from the last planned point while it is faster than a
    // braking curve from it could still bring down to the cap in time.
    float v = cap;
    float d = distance;
    while (_list.count() >= 2) {
        RampBufferItem* back = _list.back();
        float a = _segmentStep(back->point.segment.get());
        // m is the number of whole braking ticks that fit into d, from v * m + a * m * m / 2 = d.
        // With v 2, a 2 and d 24 it is (10 - 2) / 2 = 4, so a point at speed 10 can still slow
        // down in time and may stay.
        float m = std::floor((std::sqrt(v * v + 2 * a * d) - v) / a);
        if (m > 0) {
            d -= v * m + a * m * m / 2;
            v += m * a;
        }
        if (back->point.velocity <= v)
            break;
        // A point's velocity is also the distance covered in its tick, so removing the point gives
        // back that much room to brake.
        d += back->point.velocity;
        _brakeDist += back->point.velocity;
        releaseBack();
    }
    if (const RampBufferItem* back = _list.back())
        _current = back->point;
}

bool RampBufferManager::rampSegment(ITrajSegmentRefGetter* getter)
{
    if (_state == RAMP_PAUSED || !getter)
        return !_list.isEmpty();
    if (_resume.segment) {
        // After a pause the list is empty, so planning picks up from the saved point, which is
        // cleared so that it is used only once.
        _current = _resume;
        _resume = {};
        _vCap = _limitSeg ? float(_limitSeg->maxVelocity) * _throttle : 0;
    } else {
        if (_list.isEmpty() && !_primeBuffer(getter)) {
            if (_state == RAMP_HALT_REQUESTED)
                _state = RAMP_RUNNING; // nothing moves
            return false;
        }
        _current = _list.back()->point;
    }

    if (_current.segment->isStop(_current.pos)) {
        if (_state == RAMP_HALT_REQUESTED)
            _state = RAMP_RUNNING;
        _outputPoints(true);
        return !_list.isEmpty();
    }

    bool atStop = false;
    bool atRest = false;
    for (;;) {
        // Tested on each tick, so a request also takes effect in the middle of a call; braking
        // then starts as early as the unsent points allow.
        if (_state == RAMP_PAUSE_REQUESTED || _state == RAMP_HALT_REQUESTED) {
            _startReRamp(0, 0);
            _state = _state == RAMP_PAUSE_REQUESTED ? RAMP_PAUSING : RAMP_HALTING;
        }
        bool stopping = _state == RAMP_PAUSING || _state == RAMP_HALTING;
        float v = calcNewVLevel(_current.velocity, _segmentStep(_current.segment.get()), _vCap, _brakeDist);
        if (stopping && v <= 1) {
            atRest = true;
            break;
        }
        AdvanceEnum result = _advance(getter, _current, v, _next);
        if (result == STARVED) {
            // The queued motion ends here for now: plan on when more
            // arrives. A pause or halt comes to rest where planning stops.
            atRest = stopping;
            break;
        }
        _brakeDist -= _next.velocity;
        // While _brakeDist is positive, the limit ahead is already known and braking towards it is
        // under way, so no new limit is looked for.
        if (_state == RAMP_RUNNING && _brakeDist <= 0) {
            TrajSegment* segment = _next.segment.get();
            _vCap = float(segment->maxVelocity) * _throttle;
            bool reRamp = false;
            if (result == AT_STOP) {
                // A stop may be entered at no more than one acceleration step, so that the drop
                // from there to rest stays within the limit.
                _vCap = _segmentStep(_current.segment.get());
                if (std::max(_current.velocity, _next.velocity) > _vCap) {
                    _startReRamp(_vCap, _next.velocity);
                    reRamp = true;
                }
            } else if (segment != _limitSeg.get()) {
                if (_transitionLimit && _limitSeg) {
                    float limit = _throttle * computeVLimitAtTransition(*_limitSeg.get(), *segment);
                    _vCap = limit;
                    if (std::max(_current.velocity, _next.velocity) > limit) {
                        _startReRamp(limit, _current.segment->length - _current.travelled);
                        reRamp = true;
                    }
                }
                if (!reRamp) {
                    _limitSeg = _next.segment;
                    // The flag is off after a re-ramp so that the joint just braked for isn't
                    // tested and planned over again; past that joint, the test is on for the next
                    // one.
                    if (!_transitionLimit) {
                        _transitionLimit = true;
                        _brakeDist = 0;
                    }
                }
            }
            // _next was planned at the old speed and isn't in the list yet, so it is dropped and
            // the tick is planned again from the new _current.
            if (reRamp)
                continue;
        }
        // Sending before appending frees items when the pool runs dry. That needs _lookAhead below
        // the pool's 60, so full speed must come to rest within 57 ticks.
        if (++_ticks >= EMIT_TICKS || _pool.available() == 0)
            _outputPoints(false);
        _append(_next);
        _current = _next;
        if (result == AT_STOP) {
            atStop = true;
            break;
        }
    }

    // The halted state must be set before _outputPoints, which then puts the stop flag on the last
    // point. _dropPlan has to come after it, because it throws away everything unsent.
    if (atRest && _state == RAMP_HALTING) {
        _state = RAMP_HALTED;
        if (_list.isEmpty()) { // nothing left to carry the stop flag
            _rampFinished = true;
            _throttleReset = true;
            _throttle = 1.0f;
            _state = RAMP_RUNNING;
        }
        _outputPoints(true);
        _dropPlan(getter);
    } else {
        if (atRest && _state == RAMP_PAUSING && _list.isEmpty()) {
            // Already at rest on an emitted point: hold there.
            _resume = _current;
            _state = RAMP_PAUSED;
        }
        _outputPoints(atStop || atRest);
    }
    return !_list.isEmpty();
}

void RampBufferManager::_dropPlan(ITrajSegmentRefGetter* getter)
{
    releaseAll();
    _current = {};
    _next = {};
    _limitSeg.reset();
    _brakeDist = 0;
    // Hand out every queued segment unreferenced, so the segment manager
    // takes them back.
    while (getter->nextSegment(TrajSegmentRef::Null)) {
    }
}

ServoPoint RampBufferManager::_servoPoint(const RampBufferPoint& point) const
{
    ServoPoint out;
    out.pos = NormalizedEncoder::normalizedToMachine(truncated(point.pos));
    out.velocity = point.velocity;
    const TrajSegment* segment = point.segment.get();
    if (!segment)
        return out;
    // Power is linear along the segment: from 40 to 80 over a length of 100, a point at 25 gets
    // 50. At half the segment's speed that is halved to 25. A segment without length takes its end
    // power.
    float power = segment->endPower;
    if (segment->length > 0) {
        HB2::Point<int> s = truncated(segment->start), p = truncated(point.pos);
        float along = pointDistance({float(s.w), float(s.x), float(s.y), float(s.z)},
                                    {float(p.w), float(p.x), float(p.y), float(p.z)});
        power = segment->startPower + (segment->endPower - segment->startPower) * (along / segment->length);
    }
    // A laser slowed below its segment's speed burns less per tick.
    if (power > 0 && segment->maxVelocity != 0)
        power *= std::min(1.0f, std::max(0.0f, point.velocity / float(segment->maxVelocity)));
    out.power = power;
    out.flags = segment->flagsAt(point.pos);
    return out;
}

void RampBufferManager::_putServoPoint(const ServoPoint& point)
{
    if (!_servo)
        return;
    while (_servo->isFull()) {
        OSCore::delayMs(1);
        if (OSCore::runawayWait()) {
            Debug::fatal("RampBufferManager: servo points are not taken");
            return;
        }
    }
    _servo->put(point);
}

void RampBufferManager::_outputPoints(bool all)
{
    // Points inside the look-ahead stay, since they can still be slowed down; once the last point
    // rests on a stop, the whole plan is settled and all of it goes out.
    unsigned keep = all || isRampingComplete() ? 0 : _lookAhead;
    bool everything = keep == 0;
    while (_list.count() > keep) {
        RampBufferItem* item = _list.front();
        ServoPoint point = _servoPoint(item->point);
        bool last = everything && _list.count() == 1;
        bool endEmission = false;
        if (last && _state == RAMP_HALTED) {
            point.flags |= ServoPoint::FLAG_STOP;
            _state = RAMP_RUNNING;
        } else if (last && _state == RAMP_PAUSING) {
            // Saved before releaseFront clears the item; rampSegment starts from this point after
            // resume.
            _resume = item->point;
            point.flags |= ServoPoint::FLAG_PAUSE;
            _state = RAMP_PAUSED;
            endEmission = true;
        }
        releaseFront();
        // The flag may come from the segment itself or from a halt; both end the motion and put
        // the throttle back to 1.
        if (point.flags & ServoPoint::FLAG_STOP) {
            _rampFinished = true;
            _throttleReset = true;
            _throttle = 1.0f;
        }
        _putServoPoint(point);
        if (endEmission)
            break;
    }
    _ticks = 0;
}
