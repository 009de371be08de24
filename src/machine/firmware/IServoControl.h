// What the motion side asks of the servo controller: tuning, enabling,
// limits and drive strengths per axis, and resetting its position.
#pragma once

#include "machine/firmware/Axis.h"
#include "machine/firmware/PidTune.h"
#include "machine/stream/Point.h"

// Lets motion code command a servo controller through pure virtual calls without depending on its
// class; reading state back is left to IServoView. X, Y and Z have their own enable, limit and
// drive setters, W is tuned by name but otherwise has only the setters that take an Axis, and the
// PWM output has setters but no tuning.
class IServoControl {
public:
    virtual ~IServoControl() = default;

    virtual void tuneW(const PidTune& tune) = 0;
    virtual void tuneX(const PidTune& tune) = 0;
    virtual void tuneY(const PidTune& tune) = 0;
    virtual void tuneZ(const PidTune& tune) = 0;
    // Returns the previous state.
    virtual bool setEnabled(bool on) = 0;
    virtual void halt() = 0;
    virtual void setCurrentSetPoint(const HB2::Point<int>& counts) = 0;
    virtual void resetCurrentServoPosition(Axis axis, int counts) = 0;
    virtual bool setXEnabled(bool on) = 0;
    virtual bool setYEnabled(bool on) = 0;
    virtual bool setZEnabled(bool on) = 0;
    virtual bool setPwmEnabled(bool on) = 0;
    virtual bool setAxisEnabled(Axis axis, bool on) = 0;
    virtual void setXLimitPercent(unsigned percent) = 0;
    virtual void setYLimitPercent(unsigned percent) = 0;
    virtual void setZLimitPercent(unsigned percent) = 0;
    virtual void setPwmLimitPercent(unsigned percent) = 0;
    virtual void setLimitPercent(Axis axis, unsigned percent) = 0;
    // Drive percentages are signed, unlike the limits, so a negative value can be passed.
    virtual void setXDrivePercent(int percent) = 0;
    virtual void setYDrivePercent(int percent) = 0;
    virtual void setZDrivePercent(int percent) = 0;
    virtual void setPwmDrivePercent(int percent) = 0;
    virtual void setDrivePercent(Axis axis, int percent) = 0;
    virtual void resetPid() = 0;
};
