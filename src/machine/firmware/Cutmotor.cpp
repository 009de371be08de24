/*
 * Models the cutting motor as a state variable and a speed, with no hardware behind it. Enabling
 * leads to stopped and starting leads from stopped to running, while safe() parks the motor and
 * remembers whether it ran. Handlers reach it through the instance that init() sets, and each
 * keeps its own flag so that repeated calls do nothing.
 */
#include "machine/firmware/Cutmotor.h"

#include "machine/firmware/Debug.h"

Cutmotor::~Cutmotor()
{
    // Another motor may have become the instance since, and its pointer must stay.
    if (_pSelf == this)
        _pSelf = nullptr;
}

bool Cutmotor::init()
{
    _pSelf = this;
    return true;
}

bool Cutmotor::enable()
{
    bool wasEnabled = _state != CUTMOTOR_DISABLED;
    if (_state != CUTMOTOR_STOPPED && _state != CUTMOTOR_RUNNING)
        _state = CUTMOTOR_STOPPED;
    return wasEnabled;
}

bool Cutmotor::disable()
{
    bool wasEnabled = _state != CUTMOTOR_DISABLED;
    _state = CUTMOTOR_DISABLED;
    return wasEnabled;
}

bool Cutmotor::_start(unsigned short rpm)
{
    // A speed out of range is ignored, but the start goes on: after 10000, a request for 2500 runs
    // at 10000. A disabled motor stores a valid speed and returns false.
    if (rpm >= MIN_RPM && rpm <= MAX_RPM)
        _rpm = rpm;
    if (_state == CUTMOTOR_SAFE || _state == CUTMOTOR_STOPPED) {
        _actualRpm = _rpm;
        _state = CUTMOTOR_RUNNING;
    }
    return _state == CUTMOTOR_RUNNING;
}

CutmotorStateEnum Cutmotor::start(unsigned short)
{
    if (_state == CUTMOTOR_STOPPED)
        _state = CUTMOTOR_RUNNING;
    return _state;
}

bool Cutmotor::_stop()
{
    bool atRest = _actualRpm == 0;
    bool wasStopped = _state == CUTMOTOR_STOPPED;
    _actualRpm = 0;
    _state = CUTMOTOR_STOPPED;
    // True if the motor was turning; at rest, true only if it was already in the stopped state.
    return atRest ? wasStopped : true;
}

CutmotorStateEnum Cutmotor::stop()
{
    _state = CUTMOTOR_STOPPED;
    _actualRpm = 0;
    return _state;
}

CutmotorStateEnum Cutmotor::safe(bool on)
{
    Debug::logWrite("Cutmotor::safe: %s state %d", on ? "on" : "off", int(_state));
    if (on) {
        // A second call while safe keeps what the motor was doing before.
        if (_state != CUTMOTOR_SAFE) {
            // States above stopped count as running, which includes the one left by a status read.
            _wasRunning = _state > CUTMOTOR_STOPPED;
            if (_wasRunning)
                _actualRpm = 0;
            _state = CUTMOTOR_SAFE;
        }
    } else if (_state == CUTMOTOR_SAFE) {
        _state = _wasRunning ? CUTMOTOR_RUNNING : CUTMOTOR_DISABLED;
    }
    return _state;
}

CutmotorStateEnum Cutmotor::echoTest(bool on)
{
    _echoOn = on;
    return _state;
}

int Cutmotor::getStatusFlags()
{
    _state = CUTMOTOR_STATUS;
    return 0;
}

bool Cutmotor::getVersion(unsigned short& major, unsigned short& minor, unsigned short& build, unsigned short& rev)
{
    major = 9;
    minor = 9;
    build = 9;
    rev = 0;
    return true;
}

bool CutmotorHandler::_cutmotorEnable()
{
    Cutmotor* motor = Cutmotor::instance();
    if (!motor || _enabled)
        return false;
    _enabled = true;
    motor->registerCutmotorHandler(this);
    motor->enable();
    return true;
}

bool CutmotorHandler::_cutmotorDisable()
{
    Cutmotor* motor = Cutmotor::instance();
    if (!motor || !_enabled)
        return false;
    _enabled = false;
    motor->disable();
    motor->deregisterCutmotorHandler(this);
    return true;
}
