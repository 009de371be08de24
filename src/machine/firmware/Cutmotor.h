// The cutting motor's driver. Under emulation none is created (instance()
// is null); the driver is complete so the same firmware code runs with it.
#pragma once

#include "machine/firmware/LinkedListItem.h"

#include <cstdint>

enum CutmotorStateEnum : int {
    CUTMOTOR_NONE = 0,
    CUTMOTOR_DISABLED = 1,
    CUTMOTOR_SAFE = 3,
    CUTMOTOR_STOPPED = 4, // enabled, at rest
    CUTMOTOR_RUNNING = 5,
    CUTMOTOR_STATUS = 6,  // after a status read
};

class CutmotorHandler;

class Cutmotor {
public:
    static constexpr unsigned short MIN_RPM = 3001;
    static constexpr unsigned short MAX_RPM = 21999;

    Cutmotor() = default;
    ~Cutmotor();
    Cutmotor(const Cutmotor&) = delete;
    Cutmotor& operator=(const Cutmotor&) = delete;

    // Becomes the instance.
    bool init();
    static Cutmotor* instance() { return _pSelf; }

    // Both answer whether the motor was not disabled before.
    bool enable();
    bool disable();
    // A speed in 3001..21999 becomes the requested one; an enabled or safe
    // motor then runs at it. True when running.
    bool _start(unsigned short rpm);
    CutmotorStateEnum start(unsigned short rpm);
    bool _stop();
    CutmotorStateEnum stop();
    // Makes the motor safe (stopping it) or releases it to what it was.
    CutmotorStateEnum safe(bool on);

    unsigned short rpm() const { return _rpm; }
    unsigned short actualRPM() const { return _actualRpm; }
    unsigned actualCurrent() const { return _actualRpm ? 1000 : 0; }
    CutmotorStateEnum state() const { return _state; }
    CutmotorStateEnum echoTest(bool on);
    bool echoTest() const { return _echoOn; }
    bool setPID(int, int, int) { return _state == CUTMOTOR_DISABLED; }
    bool _setPID(unsigned short, unsigned short, unsigned short) { return true; }
    bool _getStatus() { return true; }
    int getStatusFlags();
    bool getVersion(unsigned short& major, unsigned short& minor, unsigned short& build, unsigned short& rev);
    void _resetFailure() { _failures[0] = _failures[1] = 0; }
    void _setState(CutmotorStateEnum state) { _state = state; }
    void execute() {}
    void _hallTest() {}
    void _echoTest() {}
    void registerCutmotorHandler(CutmotorHandler*) {}
    void deregisterCutmotorHandler(CutmotorHandler*) {}

private:
    CutmotorStateEnum _state = CUTMOTOR_DISABLED;
    bool _wasRunning = false;
    bool _echoOn = false;
    unsigned short _rpm = 0;
    unsigned short _actualRpm = 0;
    unsigned _failures[2] = {};

    static inline Cutmotor* _pSelf = nullptr;
};

// The base of objects that switch the cutting motor on and off; each
// remembers whether it switched it on. Without a driver nothing happens.
class CutmotorHandler : public LinkedListItem {
public:
    ~CutmotorHandler() override { _cutmotorDisable(); }
    // False without a driver or when already enabled through this handler.
    bool _cutmotorEnable();
    bool _cutmotorDisable();
    bool cutmotorEnabled() const { return _enabled; }
    virtual void cutmotorAlert(CutmotorStateEnum) {}

private:
    bool _enabled = false;
};
