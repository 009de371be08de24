// The servo controller under emulation: follows every servo point at once
// and remembers where it is. Nothing is driven; every output reads as
// enabled at full strength. The emulator counts the points passing through
// updateState() as the carve time.
#pragma once

#include "machine/firmware/IServoControl.h"
#include "machine/firmware/IServoView.h"
#include "machine/firmware/ServoPoint.h"

class ServoDummy : public IServoControl, public IServoView {
public:
    // IServoControl
    void tuneW(const PidTune&) override {}
    void tuneX(const PidTune&) override {}
    void tuneY(const PidTune&) override {}
    void tuneZ(const PidTune&) override {}
    bool setEnabled(bool on) override;
    void halt() override {}
    void setCurrentSetPoint(const HB2::Point<int>& counts) override { _position = counts; }
    void resetCurrentServoPosition(Axis axis, int counts) override;
    bool setXEnabled(bool) override { return true; }
    bool setYEnabled(bool) override { return true; }
    bool setZEnabled(bool) override { return true; }
    bool setPwmEnabled(bool) override { return true; }
    bool setAxisEnabled(Axis, bool) override { return true; }
    void setXLimitPercent(unsigned) override {}
    void setYLimitPercent(unsigned) override {}
    void setZLimitPercent(unsigned) override {}
    void setPwmLimitPercent(unsigned) override {}
    void setLimitPercent(Axis, unsigned) override {}
    void setXDrivePercent(int) override {}
    void setYDrivePercent(int) override {}
    void setZDrivePercent(int) override {}
    void setPwmDrivePercent(int) override {}
    void setDrivePercent(Axis, int) override {}
    void resetPid() override {}

    // IServoView
    PidTune wTuning() const override { return {}; }
    PidTune xTuning() const override { return {}; }
    PidTune yTuning() const override { return {}; }
    PidTune zTuning() const override { return {}; }
    bool isEnabled() const override { return _enabled; }
    bool inMotion() const override { return _inMotion; }
    bool isPaused() const override { return false; }
    int currentAux() const override { return 0; }
    int deltaAux() const override { return 0; }
    HB2::Point<int> currentBacklash() const override { return {}; }
    HB2::Point<int> currentSetPoint() const override { return _position; }
    uint16_t currentSetFlags() const override { return _flags; }
    HB2::Point<int> currentServoPosition() const override { return _position; }
    HB2::Point<int> currentPosition() const override { return _position; }
    HB2::Point<int> deltaPosition() const override { return _step; }
    bool isXEnabled() const override { return true; }
    bool isYEnabled() const override { return true; }
    bool isZEnabled() const override { return true; }
    bool isAxisEnabled(Axis) const override { return true; }
    int xDrivePercent() const override { return 100; }
    int yDrivePercent() const override { return 100; }
    int zDrivePercent() const override { return 100; }
    int drivePercent(Axis) const override { return 100; }
    unsigned xLimitPercent() const override { return 100; }
    unsigned yLimitPercent() const override { return 100; }
    unsigned zLimitPercent() const override { return 100; }
    unsigned limitPercent(Axis) const override { return 100; }
    bool starves() const override { return false; }
    void enableWAxisEncoders() override {}
    void disableWAxisEncoders() override {}

    // Not part of the interfaces.
    void haltBacklash() {}
    bool isPwmEnabled() const { return true; }
    unsigned pwmLimitPercent() const { return 100; }
    int pwmDrivePercent() const { return 100; }

    // Follows one servo point: position, step from the last one, flags; the
    // machine is in motion unless the point is a resting one.
    void updateState(const ServoPoint& point);

private:
    bool _enabled = false;
    bool _inMotion = false;
    HB2::Point<int> _position;
    HB2::Point<int> _step;
    uint16_t _flags = 0;
};
