// The base of the keypad jog: the machine's jog loop drives the head
// through these operations. Under emulation nothing moves: every jog ends
// at once at position zero.
#pragma once

#include "machine/firmware/Axis.h"
#include "machine/stream/Point.h"

class JogHook {
public:
    virtual ~JogHook() { _enabled = false; }

    bool enable()
    {
        _enabled = true;
        return true;
    }
    void disable() { _enabled = false; }
    bool isEnabled() const { return _enabled; }

    virtual int jogUpdate() = 0;
    virtual bool controlEnable() { return _enabled; }
    virtual void controlDisable() {}
    // Percent of drive granted: 100 while enabled.
    virtual unsigned setDriveLimit(Axis, unsigned) { return _enabled ? 100 : 0; }
    virtual void setPosition(HB2::Point<int>) {}
    virtual HB2::Point<int> getPosition() const { return {}; }
    virtual int getAuxPosition() const { return 1; }
    virtual HB2::Point<int> getSetpoint() const { return {}; }
    virtual bool moveTo(HB2::Point<int>) { return _enabled; }
    virtual bool moveStop() { return _enabled; }
    virtual bool home(HB2::Point<int>& point)
    {
        point = {};
        return true;
    }
    virtual bool probeCheck() const { return true; }
    virtual void probeEnable(bool) {}
    virtual bool contactCheck() const { return false; }
    virtual unsigned _updateFrequency() const = 0;

private:
    bool _enabled = false;
};
