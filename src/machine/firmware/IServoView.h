// What the motion side reads of the servo controller: tuning, positions in
// machine counts, the flags of the servo point being followed, and the
// per-axis outputs.
#pragma once

#include "machine/firmware/Axis.h"
#include "machine/firmware/PidTune.h"
#include "machine/stream/Point.h"

#include <cstdint>

class IServoView {
public:
    virtual ~IServoView() = default;

    virtual PidTune wTuning() const = 0;
    virtual PidTune xTuning() const = 0;
    virtual PidTune yTuning() const = 0;
    virtual PidTune zTuning() const = 0;
    virtual bool isEnabled() const = 0;
    virtual bool inMotion() const = 0;
    virtual bool isPaused() const = 0;
    virtual int currentAux() const = 0;
    virtual int deltaAux() const = 0;
    virtual HB2::Point<int> currentBacklash() const = 0;
    virtual HB2::Point<int> currentSetPoint() const = 0;
    virtual uint16_t currentSetFlags() const = 0;
    virtual HB2::Point<int> currentServoPosition() const = 0;
    virtual HB2::Point<int> currentPosition() const = 0;
    virtual HB2::Point<int> deltaPosition() const = 0;
    virtual bool isXEnabled() const = 0;
    virtual bool isYEnabled() const = 0;
    virtual bool isZEnabled() const = 0;
    virtual bool isAxisEnabled(Axis axis) const = 0;
    virtual int xDrivePercent() const = 0;
    virtual int yDrivePercent() const = 0;
    virtual int zDrivePercent() const = 0;
    virtual int drivePercent(Axis axis) const = 0;
    virtual unsigned xLimitPercent() const = 0;
    virtual unsigned yLimitPercent() const = 0;
    virtual unsigned zLimitPercent() const = 0;
    virtual unsigned limitPercent(Axis axis) const = 0;
    // Whether the servo loop ran out of points while moving.
    virtual bool starves() const = 0;
    virtual void enableWAxisEncoders() = 0;
    virtual void disableWAxisEncoders() = 0;
};
