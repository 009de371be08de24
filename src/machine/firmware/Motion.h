// The firmware's single motion service: moves to points in machine counts,
// flushes (comes to rest and waits), pauses, halts and re-enables, and
// reads positions and servo settings. Moves go to the trajectory processor,
// servo settings to the servo control and view.
#pragma once

#include "machine/firmware/IServoControl.h"
#include "machine/firmware/IServoView.h"
#include "machine/firmware/StallHandler.h"
#include "machine/firmware/TrajHandler.h"

class Backlash;
class SettingsData;
class TrajProc;

class Motion : public StallHandler, public TrajHandler {
public:
    enum FlushEnum : int {
        FLUSH_NONE = 0,
        FLUSH_NO_WAIT = 1,       // end with a stop, return at once
        FLUSH_WAIT = 2,          // end with a stop, wait until at rest
        FLUSH_WAIT_AUX = 3,      // as 2, then flush the aux roller
        FLUSH_WAIT_AUX_FLAG = 4, // as 3, with the aux roller's flag
    };

    Motion() = default;
    ~Motion() override;

    // Wires the processor and the servo, and becomes the instance. The
    // settings are not read.
    void setup(TrajProc* proc, IServoControl* control, IServoView* view, const SettingsData& settings,
               Backlash* backlash);
    static Motion* instance() { return _pInstance; }

    // Answers whether the processor was enabled.
    bool enable(bool on);
    bool isEnabled() const;
    bool inMotion() const;

    // Velocities in inches per second. Answer whether motion was enabled.
    bool moveToPoint(HB2::Point<int> point, float velocity, FlushEnum mode);
    bool moveToPoint(HB2::Point<int> point, float power, float velocity, FlushEnum mode);
    // A null point queues a zero-length stop at the end of queued motion.
    bool _move(const HB2::Point<int>* point, float velocity, float power);
    // 1 when the motion was ended (and, from mode 2, came to rest); 0 for
    // mode 0, while disabled or after a halt.
    int flush(FlushEnum mode);
    bool axisMoveTo(Axis axis, int counts, float velocity, FlushEnum mode);
    bool axisMoveBy(Axis axis, int counts, float velocity, FlushEnum mode);
    HB2::Point<int> endingPosition() const;

    void pause();
    void resume();
    bool isPaused() const;
    // With `wait` a controlled stop: brakes to rest first.
    void halt(bool wait);
    void haltunth(bool wait) { halt(wait); }

    void _trajEvent(TrajHandler::MessageEnum message, void* data) override;
    void stallAlert(Axis axis, HB2::Point<int> point) override;

    HB2::Point<int> currentServoPosition() const;
    HB2::Point<int> currentPosition() const;
    HB2::Point<int> currentSetPoint() const;
    int currentAuxPosition() const;
    // Only while the processor is disabled.
    bool setCurrentServoPosition(Axis axis, int counts);

    // Servo settings of X, Y and Z; other axes are ignored and read as
    // false or 0.
    void setAxisEnabled(Axis axis, bool on);
    bool isAxisEnabled(Axis axis) const;
    void setLimitPercent(Axis axis, unsigned percent);
    unsigned limitPercent(Axis axis) const;
    void setDrivePercent(Axis axis, int percent);
    void resetAxes();

    PidTune tuning(Axis axis) const;
    PidTune wTuning() const { return tuning(AXIS_W); }
    PidTune xTuning() const { return tuning(AXIS_X); }
    PidTune yTuning() const { return tuning(AXIS_Y); }
    PidTune zTuning() const { return tuning(AXIS_Z); }
    void tune(Axis axis, const PidTune& pid);
    void tuneW(const PidTune& pid) { tune(AXIS_W, pid); }
    void tuneX(const PidTune& pid) { tune(AXIS_X, pid); }
    void tuneY(const PidTune& pid) { tune(AXIS_Y, pid); }
    void tuneZ(const PidTune& pid) { tune(AXIS_Z, pid); }

    HB2::Point<int> backlash() const;
    // Keeps the sign of `direction` and clears the axis's amount.
    void setBacklashDirection(Axis axis, int direction);
    int backlashDirection(Axis axis) const;

    unsigned availableServoPoints() const { return 0; }
    unsigned rampItemPoolLowWaterMark() const { return 0; }
    unsigned rampItemPoolAvailable() const { return 0; }
    unsigned trajSegmentItemPoolLowWaterMark() const { return 0; }
    unsigned trajSegmentItemPoolAvailable() const { return 0; }
    bool starves() const;

    bool throttleIgnoreZ() const;
    void setThrottleIgnoreZ(bool on);
    char highLoadAxis() const;
    float minThrottle() const;
    float avgThrottle() const;
    float peakDeficit() const;
    void longestExcursions(unsigned* durationsMs, unsigned char* avgPercent) const;
    unsigned char finalizeLoadStats();
    void resetLoadStats();

    void enableWAxisEncoders();
    void disableWAxisEncoders();

    TrajProc* trajProc() const { return _proc; }

    static inline Motion* _pInstance = nullptr;
    static inline IServoControl* _pServoControl = nullptr;
    static inline IServoView* _pServoView = nullptr;

private:
    // Waits a tick at a time, planning on meanwhile (nothing else plans
    // under emulation), until all motion is complete; false when the wait
    // ran away.
    bool _waitMotionComplete();
    void _stopNow();

    TrajProc* _proc = nullptr;
    Backlash* _backlash = nullptr;
    bool _halted = false;
    int _backlashDir[AXIS_COUNT] = {};
    int _backlashAmount[AXIS_COUNT] = {};
};
