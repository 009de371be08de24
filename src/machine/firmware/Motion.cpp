#include "machine/firmware/Motion.h"

#include "machine/firmware/Debug.h"
#include "machine/firmware/FirmwarePoint.h"
#include "machine/firmware/Home.h"
#include "machine/firmware/OSCore.h"
#include "machine/firmware/TrajProc.h"

namespace {
bool isServoAxis(Axis axis) { return axis == AXIS_X || axis == AXIS_Y || axis == AXIS_Z; }

const char* axisName(Axis axis)
{
    static const char* names[] = {"W", "X", "Y", "Z", "ALL"};
    return axis >= AXIS_W && axis <= AXIS_ALL ? names[axis] : "?";
}
} // namespace

Motion::~Motion()
{
    if (_pInstance == this)
        _pInstance = nullptr;
}

void Motion::setup(TrajProc* proc, IServoControl* control, IServoView* view, const SettingsData&, Backlash* backlash)
{
    _proc = proc;
    _backlash = backlash;
    _pServoControl = control;
    _pServoView = view;
    if (control) {
        control->setXLimitPercent(100);
        control->setYLimitPercent(100);
        control->setZLimitPercent(100);
        control->setPwmLimitPercent(100);
        control->setXEnabled(true);
        control->setYEnabled(true);
        control->setZEnabled(true);
        control->setPwmEnabled(true);
        control->setEnabled(false);
    }
    _pInstance = this;
}

bool Motion::_waitMotionComplete()
{
    while (_proc && !_proc->isMotionComplete()) {
        _proc->rampSegment();
        if (_proc->isMotionComplete())
            break;
        OSCore::delayMs(1);
        if (OSCore::runawayWait()) {
            Debug::fatal("Motion: motion never came to rest");
            return false;
        }
    }
    return true;
}

void Motion::_stopNow()
{
    if (_pServoControl)
        _pServoControl->halt();
    if (_proc)
        _proc->halt();
}

bool Motion::enable(bool on)
{
    if (!_proc)
        return false;
    bool was = _proc->isEnabled();
    if (on) {
        if (!_proc->isPaused())
            _waitMotionComplete();
        _halted = false;
        if (_pServoControl)
            _pServoControl->setEnabled(true);
        if (!was)
            _proc->enable(_pServoView ? _pServoView->currentServoPosition() : HB2::Point<int>());
    } else {
        if (_pServoControl)
            _pServoControl->setEnabled(false);
        if (was && !_halted) {
            _halted = true;
            _stopNow();
            _proc->clearToDo();
        }
    }
    return was;
}

bool Motion::isEnabled() const { return _proc && _proc->isEnabled(); }

bool Motion::inMotion() const { return _proc && !_proc->isMotionComplete(); }

bool Motion::moveToPoint(HB2::Point<int> point, float velocity, FlushEnum mode)
{
    if (!isEnabled()) {
        Debug::fatal("Motion::moveToPoint() motion disabled");
        return false;
    }
    _proc->addSegment(_proc->endPoint(), _proc->endPwm(), point, 0, 0, velocity);
    flush(mode);
    return true;
}

bool Motion::moveToPoint(HB2::Point<int> point, float power, float velocity, FlushEnum mode)
{
    if (!isEnabled()) {
        Debug::fatal("Motion::moveToPoint() motion disabled");
        return false;
    }
    _proc->addSegment(_proc->endPoint(), _proc->endPwm(), point, power, 0, velocity);
    flush(mode);
    return true;
}

bool Motion::_move(const HB2::Point<int>* point, float velocity, float power)
{
    if (!_proc)
        return false;
    HB2::Point<int> end = _proc->endPoint();
    if (!point)
        return _proc->addSegment(end, _proc->endPwm(), end, _proc->endPwm(), TrajSegment::FLAG_STOP, velocity);
    return _proc->addSegment(end, _proc->endPwm(), *point, power, 0, velocity);
}

int Motion::flush(FlushEnum mode)
{
    if (mode == FLUSH_NONE || !isEnabled() || _halted)
        return 0;
    _move(nullptr, 0, 0);
    if (!_proc->flush())
        return 0;
    if (mode == FLUSH_NO_WAIT)
        return 1;
    if (!_waitMotionComplete())
        return 0;
    return 1;
}

bool Motion::axisMoveTo(Axis axis, int counts, float velocity, FlushEnum mode)
{
    HB2::Point<int> target = endingPosition();
    if (axis >= AXIS_W && axis <= AXIS_Z)
        HB2::axisOf(target, axis) = counts;
    return moveToPoint(target, velocity, mode);
}

bool Motion::axisMoveBy(Axis axis, int counts, float velocity, FlushEnum mode)
{
    HB2::Point<int> target = endingPosition();
    if (axis >= AXIS_W && axis <= AXIS_Z)
        HB2::axisOf(target, axis) += counts;
    return moveToPoint(target, velocity, mode);
}

HB2::Point<int> Motion::endingPosition() const { return _proc ? _proc->endPoint() : HB2::Point<int>(); }

void Motion::pause()
{
    if (_proc)
        _proc->pause();
}

void Motion::resume()
{
    if (_proc)
        _proc->resume();
}

bool Motion::isPaused() const { return _proc && _proc->isPaused(); }

void Motion::halt(bool wait)
{
    _halted = true;
    if (_proc) {
        if (wait) {
            _proc->halt();
            _waitMotionComplete();
        } else {
            _stopNow();
        }
    }
    enable(false);
    if (_proc)
        _proc->clearToDo();
}

void Motion::_trajEvent(TrajHandler::MessageEnum, void* data) { halt(data != nullptr); }

void Motion::stallAlert(Axis axis, HB2::Point<int> point)
{
    Debug::warning("Motion::Stall %s (%d,%d,%d)", axisName(axis), point.x, point.y, point.z);
    _halted = true;
    _stopNow();
    enable(false);
    if (_proc)
        _proc->clearToDo();
    Home::clearHome(AXIS_ALL);
    _clearStall(axis, false);
}

HB2::Point<int> Motion::currentServoPosition() const
{
    return _pServoView ? _pServoView->currentServoPosition() : HB2::Point<int>();
}

HB2::Point<int> Motion::currentPosition() const
{
    return _pServoView ? _pServoView->currentPosition() : HB2::Point<int>();
}

HB2::Point<int> Motion::currentSetPoint() const
{
    return _pServoView ? _pServoView->currentSetPoint() : HB2::Point<int>();
}

int Motion::currentAuxPosition() const { return _pServoView ? _pServoView->currentAux() : 0; }

bool Motion::setCurrentServoPosition(Axis axis, int counts)
{
    if (isEnabled() || !_pServoControl)
        return false;
    _pServoControl->resetCurrentServoPosition(axis, counts);
    return true;
}

void Motion::setAxisEnabled(Axis axis, bool on)
{
    if (isServoAxis(axis) && _pServoControl)
        _pServoControl->setAxisEnabled(axis, on);
}

bool Motion::isAxisEnabled(Axis axis) const
{
    return isServoAxis(axis) && _pServoView && _pServoView->isAxisEnabled(axis);
}

void Motion::setLimitPercent(Axis axis, unsigned percent)
{
    if (isServoAxis(axis) && _pServoControl)
        _pServoControl->setLimitPercent(axis, percent);
}

unsigned Motion::limitPercent(Axis axis) const
{
    return isServoAxis(axis) && _pServoView ? _pServoView->limitPercent(axis) : 0;
}

void Motion::setDrivePercent(Axis axis, int percent)
{
    if (isServoAxis(axis) && _pServoControl)
        _pServoControl->setDrivePercent(axis, percent);
}

void Motion::resetAxes()
{
    if (!_pServoControl)
        return;
    _pServoControl->setXEnabled(false);
    _pServoControl->setYEnabled(false);
    _pServoControl->setZEnabled(false);
    OSCore::delayMs(2);
    _pServoControl->setXEnabled(true);
    _pServoControl->setYEnabled(true);
    _pServoControl->setZEnabled(true);
}

PidTune Motion::tuning(Axis axis) const
{
    if (!_pServoView)
        return {};
    switch (axis) {
    case AXIS_W:
        return _pServoView->wTuning();
    case AXIS_X:
        return _pServoView->xTuning();
    case AXIS_Y:
        return _pServoView->yTuning();
    case AXIS_Z:
        return _pServoView->zTuning();
    default:
        return {};
    }
}

void Motion::tune(Axis axis, const PidTune& pid)
{
    if (!_pServoControl)
        return;
    switch (axis) {
    case AXIS_W:
        _pServoControl->tuneW(pid);
        break;
    case AXIS_X:
        _pServoControl->tuneX(pid);
        break;
    case AXIS_Y:
        _pServoControl->tuneY(pid);
        break;
    case AXIS_Z:
        _pServoControl->tuneZ(pid);
        break;
    default:
        break;
    }
}

HB2::Point<int> Motion::backlash() const { return _proc ? _proc->backlash() : HB2::Point<int>(); }

void Motion::setBacklashDirection(Axis axis, int direction)
{
    if (axis < AXIS_W || axis > AXIS_Z)
        return;
    _backlashDir[axis] = (direction > 0) - (direction < 0);
    _backlashAmount[axis] = 0;
}

int Motion::backlashDirection(Axis axis) const
{
    return axis >= AXIS_W && axis <= AXIS_Z ? _backlashDir[axis] : 0;
}

bool Motion::starves() const { return _pServoView && _pServoView->starves(); }

bool Motion::throttleIgnoreZ() const { return _proc && _proc->throttleIgnoreZ(); }

void Motion::setThrottleIgnoreZ(bool on)
{
    if (_proc)
        _proc->setThrottleIgnoreZ(on);
}

char Motion::highLoadAxis() const { return _proc ? _proc->highLoadAxis() : 0; }
float Motion::minThrottle() const { return _proc ? _proc->minThrottle() : 1.0f; }
float Motion::avgThrottle() const { return _proc ? _proc->avgThrottle() : 1.0f; }
float Motion::peakDeficit() const { return _proc ? _proc->peakDeficit() : 0.0f; }

void Motion::longestExcursions(unsigned* durationsMs, unsigned char* avgPercent) const
{
    if (_proc) {
        _proc->longestExcursions(durationsMs, avgPercent);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (durationsMs)
            durationsMs[i] = 0;
        if (avgPercent)
            avgPercent[i] = 0;
    }
}

unsigned char Motion::finalizeLoadStats() { return _proc ? _proc->finalizeLoadStats() : 0; }

void Motion::resetLoadStats()
{
    if (_proc)
        _proc->resetLoadStats();
}

void Motion::enableWAxisEncoders()
{
    if (_pServoView)
        _pServoView->enableWAxisEncoders();
}

void Motion::disableWAxisEncoders()
{
    if (_pServoView)
        _pServoView->disableWAxisEncoders();
}
