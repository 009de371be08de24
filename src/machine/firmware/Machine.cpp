#include "machine/firmware/Machine.h"

#include "machine/firmware/CountCast.h"
#include "machine/firmware/Debug.h"
#include "machine/firmware/FirmwarePoint.h"
#include "machine/firmware/Settings.h"

#include <cmath>

const int Machine::_inToEncoder[AXIS_COUNT] = {MACHINE_ENC_W, MACHINE_ENC_X, MACHINE_ENC_Y, MACHINE_ENC_Z};
const float Machine::_limitInches[AXIS_COUNT] = {MACHINE_LIM_W, MACHINE_LIM_X, MACHINE_LIM_Y, MACHINE_LIM_Z};

namespace {
const tagSettingsEnum kMachineTags[] = {TAG_AUX_ENC, TAG_ENC_PER_IN, TAG_X_ENC_ADJ, TAG_END};

int axisIndex(Axis axis) { return axis >= AXIS_W && axis <= AXIS_Z ? int(axis) : int(AXIS_X); }
} // namespace

Machine::Machine() : SettingsUpdate(kMachineTags)
{
    for (int a = 0; a < AXIS_COUNT; ++a)
        _limitEnc[a] = int(_limitInches[a] * float(_inToEncoder[a]));
    s_instance = this;
    _update();
    Settings::registerUpdate(this);
}

Machine::~Machine()
{
    if (s_instance == this)
        s_instance = nullptr;
}

bool Machine::inToEncoder(Axis axis, float inches, int& counts)
{
    return CountCast::toInt(float(_inToEncoder[axisIndex(axis)]) * inches, counts);
}

int Machine::inToEncoder(Axis axis, float inches)
{
    int counts = 0;
    if (!inToEncoder(axis, inches, counts)) {
        // Saturated rather than cast: the fatal mark fails the run's estimate.
        counts = CountCast::toIntSaturated(float(_inToEncoder[axisIndex(axis)]) * inches);
        Debug::fatal("Machine::inToEncoder() %g in past the counters", double(inches));
    }
    return counts;
}

bool Machine::withinReach(float inches)
{
    return std::fabs(inches) <= MACHINE_LIM_X;
}

float Machine::slowestFeed()
{
    return float(1.0 / double(SERVO_TICK_SECONDS) / double(MACHINE_ENC_X));
}

double Machine::longestMoveTicks()
{
    // The diagonal of the travel in normalized counts (every axis at the
    // finest resolution, X's), one count per tick at the slowest feed.
    double sum = 0;
    for (float limit : _limitInches)
        sum += double(limit) * double(limit);
    return std::sqrt(sum) * double(MACHINE_ENC_X);
}

HB2::Point<int> Machine::inToEncoder(const HB2::Point<float>& inches)
{
    return {inToEncoder(AXIS_W, inches.w), inToEncoder(AXIS_X, inches.x), inToEncoder(AXIS_Y, inches.y),
            inToEncoder(AXIS_Z, inches.z)};
}

float Machine::encoderToIn(Axis axis, int counts)
{
    return float(counts) / float(_inToEncoder[axisIndex(axis)]);
}

HB2::Point<float> Machine::encoderToIn(const HB2::Point<int>& counts)
{
    return {encoderToIn(AXIS_W, counts.w), encoderToIn(AXIS_X, counts.x), encoderToIn(AXIS_Y, counts.y),
            encoderToIn(AXIS_Z, counts.z)};
}

float Machine::axisLimitIn(Axis axis) { return _limitInches[axisIndex(axis)]; }

int Machine::axisLimitEnc(Axis axis) const { return _limitEnc[axisIndex(axis)]; }

int Machine::inToAux(float inches) const { return int(inches * _auxPerIn); }

float Machine::auxToIn(int aux) const { return float(aux) / _auxPerIn; }

int Machine::auxToX(int aux) const { return int(float(aux) * _xPerAux); }

void Machine::setMode(MachineMode mode)
{
    _mode = mode;
    _update();
}

void Machine::_settingsChange(tagSettingsEnum, int, Axis) { _update(); }

void Machine::_settingsChange(tagSettingsEnum, float, Axis) { _update(); }

void Machine::_update()
{
    _auxPerIn = _mode == MODE_ROTARY ? MACHINE_ROTARY_AUX_ENC : MACHINE_AUX_ENC;
    _xPerAux = float(_inToEncoder[AXIS_X]) / _auxPerIn;
    for (auto* i = static_cast<MachineUpdate*>(_machineUpdateList.head()); i;
         i = static_cast<MachineUpdate*>(i->getNext()))
        i->_modeChange();
}

void Machine::registerUpdate(MachineUpdate* listener)
{
    if (listener && !_machineUpdateList.contains(listener))
        _machineUpdateList.push(listener);
}

void Machine::deregisterUpdate(MachineUpdate* listener)
{
    if (listener)
        _machineUpdateList.remove(listener);
}
