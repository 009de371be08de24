// One straight piece of planned motion between two points (normalized
// encoder counts), with a laser power at each end, a speed limit and flags.
// Planned points share a segment through counted references.
#pragma once

#include "machine/firmware/OSMutex.h"
#include "machine/stream/Point.h"

#include <cstdint>

class TrajSegment {
public:
    // The end of a stop segment is a point where the machine comes to rest;
    // the other flag bits are carried to the servo points.
    static constexpr uint16_t FLAG_STOP = 0x1000;

    TrajSegment() = default;
    TrajSegment(const TrajSegment&) = delete;
    TrajSegment& operator=(const TrajSegment&) = delete;
    virtual ~TrajSegment() = default;

    // The point `distance` along the segment, counted from `travelled` (the
    // distance already covered by a point on it); `travelled` becomes the
    // distance covered at the answer. Past the end (or on a zero-length
    // segment) the answer is the end and `distance` keeps the excess,
    // otherwise it becomes 0.
    virtual HB2::Point<float> positionAt(float& distance, float& travelled) const;
    // The machine comes to rest at the point: a stop segment's exact end.
    virtual bool isStop(const HB2::Point<float>& point) const;
    // The flags carried to a servo point there: the stop flag only at the
    // stop.
    virtual uint16_t flagsAt(const HB2::Point<float>& point) const;
    virtual void addRef();
    virtual bool isReferenced() const;
    // Lowers a non-zero count; true when it reached 0.
    virtual bool removeRef();
    uint16_t refCount() const { return _refCount; }

    HB2::Point<float> start;
    HB2::Point<float> end;
    float startPower = 0;
    float endPower = 0;
    HB2::Point<float> direction; // unit vector, zero for a zero-length segment
    float length = 0;            // Euclidean over the four axes
    float step = 0;              // the ramp buffer's, 0 until it stores one
    uint16_t flags = 0;
    uint16_t maxVelocity = 0; // counts per servo tick

    // Guards every segment's reference count.
    static OSMutex _mutex;

protected:
    void setRefCount(uint16_t count);

private:
    uint16_t _refCount = 0;
};

// A counted reference to a segment: copying adds a reference, dropping one
// removes it.
class TrajSegmentRef {
public:
    TrajSegmentRef() = default;
    explicit TrajSegmentRef(TrajSegment* segment) : _segment(segment)
    {
        if (_segment)
            _segment->addRef();
    }
    TrajSegmentRef(const TrajSegmentRef& other) : TrajSegmentRef(other._segment) {}
    TrajSegmentRef& operator=(const TrajSegmentRef& other)
    {
        TrajSegment* segment = other._segment; // other may be this
        if (segment)
            segment->addRef();
        reset();
        _segment = segment;
        return *this;
    }
    ~TrajSegmentRef() { reset(); }

    void reset()
    {
        if (_segment)
            _segment->removeRef();
        _segment = nullptr;
    }
    TrajSegment* get() const { return _segment; }
    TrajSegment* operator->() const { return _segment; }
    explicit operator bool() const { return _segment != nullptr; }

    static const TrajSegmentRef Null;

private:
    TrajSegment* _segment = nullptr;
};
