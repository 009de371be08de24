/*
 * Turns inch coordinates on the rotary blank into encoder counts relative to _origin and hands
 * them to Motion. Loading homes the machine, marks the board loaded and sets the Y and Z origin;
 * until then _canMove refuses the moves. Depth grows with Z, so lifting means a smaller count, and
 * absolute targets are held at or beyond the home Z. Stall alerts come back through the handler
 * bases, set the alert flag and raise a prompt.
 */
#include "machine/firmware/BoardRotary.h"

#include "machine/firmware/FirmwarePoint.h"
#include "machine/firmware/Home.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/Motion.h"
#include "machine/firmware/Roller.h"

#include <algorithm>

namespace {

int toEncoder(Axis axis, float inches)
{
    return Machine::inToEncoder(axis, inches);
}

constexpr float kLift = 0.25f;     // above the surface for Z 0
constexpr float kPastAxis = 0.0625f; // past the axis for the full depth

Motion::FlushEnum mode(bool flush) { return flush ? Motion::FLUSH_WAIT : Motion::FLUSH_NONE; }

} // namespace

BoardRotary::BoardRotary()
    : _motion(Motion::instance()), _roller(Roller::instance()), _machine(Machine::instance())
{
    // Inside a constructor this runs this class's own unload, so a new board starts with motion
    // disabled, stall detection off and zero counts.
    unload();
}

BoardRotary::~BoardRotary()
{
    // Homing has to come before unload, which disables motion. It is skipped unless every axis has
    // a known home.
    if (_motion && Home::isHomeFound(AXIS_ALL)) {
        Home home(_motion);
        home.homeAxis(AXIS_Z, false);
    }
    unload();
}

void BoardRotary::_stallDetection(bool on)
{
    for (Axis axis : {AXIS_Z, AXIS_Y, AXIS_X}) {
        if (on)
            _enableStall(axis);
        else
            _disableStall(axis);
    }
}

void BoardRotary::enable()
{
    if (!_motion)
        return;
    _motion->setAxisEnabled(AXIS_Y, true);
    _motion->setAxisEnabled(AXIS_Z, true);
    _motion->enable(true);
}

// Motion is stopped before the axes are released. With axesOff false, as unload calls it, Y and Z
// stay enabled.
void BoardRotary::disable(bool axesOff)
{
    if (!_motion)
        return;
    _motion->enable(false);
    if (axesOff) {
        _motion->setAxisEnabled(AXIS_Y, false);
        _motion->setAxisEnabled(AXIS_Z, false);
    }
}

// Without a motion object this still returns success and records the face, but _loaded is not set,
// so a new board goes on refusing moves. When homing fails, both face fields keep their former
// values.
Error BoardRotary::load(FaceEnum face)
{
    Error result(ERR_NONE);
    _updateHandler(BOARD_STATE_LOADING);
    _stallDetection(true);
    if (_motion) {
        if (_roller)
            _roller->resetEdge();
        Home home(_motion);
        if (home.homeAll(false)) {
            _loaded = true;
            // Takes the Z origin from the home point, so it follows homing.
            clearSurface();
            _origin.y = toEncoder(AXIS_Y, Machine::ROTARY_Y_ORIGIN);
        } else {
            result = ERR_NOT_HOMED;
        }
    }
    if (!result) {
        _rotaryFace = face;
        _face = face;
    }
    return result;
}

Error BoardRotary::measureEdge(Axis axis, HB2::Point<float>)
{
    if (axis == AXIS_Y)
        _origin.y = toEncoder(AXIS_Y, Machine::ROTARY_Y_ORIGIN);
    return ERR_NONE;
}

// Clears the measured counts but leaves the given _size, so getSizePhys falls back to that size
// afterwards.
void BoardRotary::unload()
{
    disable(false);
    _stallDetection(false);
    _updateHandler(BOARD_STATE_UNLOADED);
    _origin = {};
    _far = {};
    _sizeCounts = {};
    _surfaceOffset = 0;
    _flags &= ~0x01;
    _loaded = false;
}

HB2::Point<float> BoardRotary::getSizePhys() const
{
    // An axis not measured keeps the given size.
    const HB2::Point<float> measured = Machine::encoderToIn(_sizeCounts);
    // A count of zero means not measured. After _findYFar(2) alone, Y comes from the counts and X
    // from _size.
    return {_sizeCounts.w ? measured.w : _size.w, _sizeCounts.x ? measured.x : _size.x,
            _sizeCounts.y ? measured.y : _size.y, _sizeCounts.z ? measured.z : _size.z};
}

Error BoardRotary::findSurface(HB2::Point<float>, HB2::Bit*)
{
    // Puts the surface a fixed 1000 counts past home, whatever point and bit are passed;
    // clearSurface moves it back to home.
    _origin.z = Home::_homePoint.z + 1000;
    return ERR_NONE;
}

// Needs the Y origin first, because the far edge is stored as an absolute count while the size is
// relative.
void BoardRotary::_findYFar(float y)
{
    _far.y = _origin.y + toEncoder(AXIS_Y, y);
    _sizeCounts.y = toEncoder(AXIS_Y, y);
}

void BoardRotary::_setRotaryLength(int n)
{
    _far.x = _origin.x + n;
    _sizeCounts.x = n;
}

// Marks the board loaded without homing and without setting the Y origin, unlike load.
void BoardRotary::_load()
{
    if (!_motion)
        return;
    clearSurface();
    _loaded = true;
}

void BoardRotary::setSurfaceOffset(float offset)
{
    // Any nonzero offset gets one extra count: 500 becomes 501, while exactly 0 stays 0.
    _surfaceOffset = toEncoder(AXIS_Z, offset) + (offset != 0 ? 1 : 0);
}

void BoardRotary::clearSurface() { _origin.z = Home::_homePoint.z; }

HB2::Point<float> BoardRotary::position() const
{
    if (!_motion)
        return {};
    const HB2::Point<int> at = _motion->currentPosition();
    HB2::Point<float> p = Machine::encoderToIn(HB2::Point<int>(at.w - _origin.w, at.x - _origin.x,
                                                              at.y - _origin.y, at.z - _origin.z));
    return {p.w - _offset.w, p.x - _offset.x, p.y - _offset.y, p.z - _offset.z};
}

bool BoardRotary::_canMove() const { return _loaded && _motion && !Error::aborted(); }

HB2::Point<int> BoardRotary::_target(HB2::Point<float> p, bool depthRules) const
{
    float z = _offset.z + p.z;
    // Both tests compare floats exactly, so only the precise surface or full depth is adjusted.
    // With no offset and a depth of 1 inch, 0 becomes -0.25, 1 becomes 1.0625 and 0.5 stays as it
    // is.
    if (depthRules && p.z == 0)
        z -= kLift;
    else if (depthRules && p.z == _size.z)
        z += kPastAxis;
    HB2::Point<int> t(0, _origin.x + toEncoder(AXIS_X, p.x - _offset.x),
                      _origin.y + toEncoder(AXIS_Y, _offset.y + p.y), _origin.z + toEncoder(AXIS_Z, z));
    // Keeps a lifted target from going above the home position.
    t.z = std::max(t.z, Home::_homePoint.z);
    return t;
}

bool BoardRotary::moveTo(HB2::Point<float> p, bool flush)
{
    if (!_canMove())
        return false;
    return _moveTo(_target(p, true), _source->velocity(p.z), flush);
}

// Goes straight to Motion with the given velocity: no depth adjustment and no separate rapid and
// plunge.
void BoardRotary::moveTo(HB2::Point<float> p, float velocity, bool flush)
{
    if (_canMove())
        _motion->moveToPoint(_target(p, false), velocity, mode(flush));
}

void BoardRotary::moveTo(HB2::Point<float> p, float power, float velocity, bool flush)
{
    if (!_canMove())
        return;
    HB2::Point<int> t = _target(p, false);
    // Shifts X back by the full blank length. With a length of 10 and no offset, x = 3 lands at -7
    // inches from the origin.
    t.x -= toEncoder(AXIS_X, _size.x);
    _motion->moveToPoint(t, std::max(power, 0.0f), velocity, mode(flush));
}

bool BoardRotary::_moveTo(HB2::Point<int> target, float velocity, bool flush)
{
    return _rapidAndPlunge(_motion, _origin, _surfaceOffset, target, velocity, flush);
}

void BoardRotary::axisMoveTo(Axis axis, float x, bool flush)
{
    if (!_canMove() || axis < AXIS_W || axis > AXIS_Z)
        return;
    float inches = HB2::axisOf(_offset, axis) + x;
    if (axis == AXIS_Z && x == 0)
        inches -= kLift;
    else if (axis == AXIS_Z && x >= _size.z)
        inches = _size.z + kPastAxis;
    // Starts from where the queued moves will end, not from the current position, so the other
    // axes keep their last targets.
    HB2::Point<int> target = _motion->endingPosition();
    HB2::axisOf(target, axis) = HB2::axisOf(_origin, axis) + toEncoder(axis, inches);
    target.z = std::max(target.z, Home::_homePoint.z);
    _motion->moveToPoint(target, _source->velocity(), mode(flush));
}

bool BoardRotary::axisMoveBy(Axis axis, float x, bool flush)
{
    if (!_canMove() || axis < AXIS_W || axis > AXIS_Z)
        return false;
    // The distance is passed on as it is; neither the depth rules nor the home limit is applied
    // here.
    return _motion->axisMoveBy(axis, toEncoder(axis, x), _source->velocity(), mode(flush));
}

void BoardRotary::flush(bool aux)
{
    if (_motion)
        _motion->flush(aux ? Motion::FLUSH_WAIT_AUX_FLAG : Motion::FLUSH_WAIT);
}

void BoardRotary::stallAlert(Axis axis, HB2::Point<int>)
{
    if (_motion)
        _motion->halt(true);
    // Set before the prompt because _safePromptComplete clears it; set afterwards, it could
    // outlast a prompt that finishes at once.
    _flags |= FLAG_ALERT;
    static const char* const text[] = {nullptr, "X Stall", "Y Stall", "Z Stall"};
    if (axis >= AXIS_X && axis <= AXIS_Z)
        _safePrompt(SAFE_BOARD, text[axis]);
    _clearStall(axis, false);
}

void BoardRotary::auxStallAlert(int, int)
{
    _flags |= FLAG_ALERT;
    _safePrompt(SAFE_BOARD, "Board tracking error");
    _disableAuxStall();
}
