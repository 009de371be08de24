// The firmware's workpiece, as the G-code runner and the jog see it: its
// kind, its physical size, and moves in board inches that it converts to
// machine counts for Motion. The flat and rotary boards implement it.
#pragma once

#include "machine/firmware/Axis.h"
#include "machine/firmware/Velocity.h"
#include "machine/stream/Point.h"

namespace HB2 {

class Board : public Velocity {
public:
    enum BoardTypeEnum : int {
        BOARD_FLAT = 0,
        BOARD_ROTARY = 2,
    };

    float velocity() override { return _velocity; }
    float velocity(float) override { return _velocity; }
    float cruiseVelocity() override { return _velocity; }
    float plungeVelocity() override { return _velocity; }
    float cleanVelocity() override { return _velocity; }

    virtual BoardTypeEnum boardType() const = 0;
    // W, X length, Y width, Z thickness (or the rotary size), inches.
    virtual Point<float> getSizePhys() const = 0;
    // Queue a move in board inches without waiting (the runner passes
    // false); the second form with a laser power.
    virtual void moveTo(Point<float> point, float velocity, bool wait) = 0;
    virtual void moveTo(Point<float> point, float power, float velocity, bool wait) = 0;
    // Z to 0 means the clearance above the surface.
    virtual void axisMoveTo(Axis axis, float value, bool wait) = 0;
    // Comes to rest and waits; true also flushes the aux roller with its
    // flag.
    virtual void flush(bool aux) = 0;
    virtual void setSurfaceOffset(float offset) = 0;

    // The board's own feed; a null source makes the board its own again.
    void setVelocity(float velocity)
    {
        _velocity = velocity;
        _source = this;
    }
    void setVelocity(Velocity* source)
    {
        if (source)
            _source = source;
        else
            setVelocity(1.7f);
    }
    Velocity* velocitySource() const { return _source; }

private:
    Velocity* _source = this;
    float _velocity = 1.7f;
};

} // namespace HB2
