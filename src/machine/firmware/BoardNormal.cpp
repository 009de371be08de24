/*
 * Positions the tool over a loaded piece by turning coordinates in inches into encoder counts for
 * the motion controller. Loading homes the machine and sets the size, and load also searches for
 * the edges. From then on _origin holds the reference in counts, _offset the inches of margin and
 * jig ahead of the piece, and _sizeCounts the extent with margins. The public move methods check
 * _canMove first, so they do nothing before a load, after an unload or once aborted. Unloading
 * parks the tool and clears this state; the alert handlers turn stalls and overloads into prompts.
 */
#include "machine/firmware/BoardNormal.h"

#include "machine/firmware/FirmwarePoint.h"
#include "machine/firmware/Home.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/Motion.h"
#include "machine/firmware/Roller.h"
#include "machine/firmware/SafeTask.h"

#include <algorithm>
#include <cmath>

namespace {

int enc(Axis axis, float inches) { return Machine::inToEncoder(axis, inches); }

float nonNegative(float v) { return std::isnan(v) ? 0.0f : std::max(0.0f, v); }

} // namespace

BoardNormal::BoardNormal() : _motion(Motion::instance()), _machine(Machine::instance()) { unload(); }

BoardNormal::~BoardNormal()
{
    // unload moves Z and Y, so axes that disable(true) switched off must be back on before it
    // runs.
    if (_flags & FLAG_AXES_OFF)
        enable();
    unload();
}

void BoardNormal::_stallDetection(bool on)
{
    for (Axis axis : {AXIS_Z, AXIS_Y, AXIS_X}) {
        if (on)
            _enableStall(axis);
        else
            _disableStall(axis);
    }
}

void BoardNormal::enableZStall(bool on)
{
    if (on)
        _enableStall(AXIS_Z);
    else
        _disableStall(AXIS_Z);
}

void BoardNormal::enableWAxisEncoders()
{
    if (_motion)
        _motion->enableWAxisEncoders();
}

void BoardNormal::disableWAxisEncoders()
{
    if (_motion)
        _motion->disableWAxisEncoders();
}

void BoardNormal::enable()
{
    if (!_motion)
        return;
    if (_flags & FLAG_AXES_OFF) {
        _flags &= ~FLAG_AXES_OFF;
        _motion->setAxisEnabled(AXIS_Y, true);
        _motion->setAxisEnabled(AXIS_Z, true);
    }
    _motion->enable(true);
}

// Only Y and Z are switched individually. The flag remembers that they are off, so the next enable
// restores them before it turns motion on.
void BoardNormal::disable(bool axesOff)
{
    if (!_motion)
        return;
    _motion->enable(false);
    _motion->setAxisEnabled(AXIS_Y, !axesOff);
    _motion->setAxisEnabled(AXIS_Z, !axesOff);
    _setFlag(FLAG_AXES_OFF, axesOff);
}

Error BoardNormal::load(FaceEnum face)
{
    Error result(ERR_DRIVER_UNAVAILABLE);
    _updateHandler(BOARD_STATE_LOADING);
    _stallDetection(true);
    if (_motion) {
        // Must precede the update of _face, since isFlipped compares the new face with the last
        // one loaded, and precede _calcSize, which reads the flag to place the jig.
        _setFlag(FLAG_FLIPPED, isFlipped(face));
        if (Roller::instance())
            Roller::instance()->resetEdge();
        Home home(_motion);
        if (home.homeAll(false)) {
            // Set before the edge search because _canMove refuses moves while it is false.
            _loaded = true;
            clearSurface();
            _calcSize();
            _findXBase();
            _findYBase();
            result = ERR_NONE;
        } else {
            result = ERR_NOT_HOMED;
        }
    }
    if (!result) {
        // Stored only on success, so a retry after failed homing still compares against the last
        // face that did load.
        _face = face;
        _calcSize();
    }
    return result;
}

// Homes but searches for no edges; the size given is taken as true. With no motion controller this
// still reports success, unlike load.
Error BoardNormal::loadManual(FaceEnum face)
{
    Error result(ERR_NONE);
    _updateHandler(BOARD_STATE_LOADING);
    _stallDetection(true);
    if (_motion) {
        _setFlag(FLAG_FLIPPED, isFlipped(face));
        if (Roller::instance())
            Roller::instance()->resetEdge();
        Home home(_motion);
        if (home.homeAll(false)) {
            _loaded = true;
            clearSurface();
        } else {
            result = ERR_NOT_HOMED;
        }
    }
    if (!result) {
        _face = face;
        // A piece shorter than the roller margin is made up at the start. If that margin were 3
        // in, a 2 in piece would get 1 in before it and 3 in after, 6 in in all.
        _startMargin = std::max(0.0f, Machine::KEEP_UNDER_ROLLERS_MARGIN - _size.x);
        _endMargin = Machine::KEEP_UNDER_ROLLERS_MARGIN;
        _sizeCounts.x = enc(AXIS_X, _size.x + _startMargin + _endMargin);
        _sizeCounts.y = enc(AXIS_Y, _size.y);
        _sizeCounts.z = enc(AXIS_Z, _size.z);
    }
    return result;
}

// A zero on either side means there is no pair of faces to compare. Otherwise both values must lie
// below 8: 1 and 2 combine to 3 and count as flipped, 4 and 8 combine to 12 and do not.
bool BoardNormal::isFlipped(FaceEnum face) const
{
    if (_face == 0 || face == 0)
        return false;
    return (_face | face) < 8;
}

Error BoardNormal::measureEdge(Axis axis, HB2::Point<float>)
{
    if (axis == AXIS_X)
        _findXBase();
    else if (axis == AXIS_Y)
        (_flags & FLAG_FLIPPED) ? _findYFar() : _findYBase();
    return ERR_NONE;
}

void BoardNormal::unload()
{
    if (_motion && Home::isHomeFound(AXIS_ALL)) {
        Home home(_motion);
        // Z goes home first so that the tool is raised before Y travels. The target is read
        // afterwards and so keeps the raised Z.
        home.homeAxis(AXIS_Z, false);
        bool wasOn = _motion->enable(true);
        HB2::Point<int> to = _motion->endingPosition();
        to.y = Home::_homePoint.y + enc(AXIS_Y, 4.5f);
        _motion->moveToPoint(to, Machine::SEARCH_FAST, Motion::FLUSH_WAIT);
        _motion->enable(wasOn);
    }
    disable(false);
    _stallDetection(false);
    _updateHandler(BOARD_STATE_UNLOADED);
    _clearSize();
    // Has to follow _clearSize, which zeroes the whole origin; this puts its Z back at home.
    clearSurface();
    _surfaceOffset = 0;
    _loaded = false;
}

void BoardNormal::_clearSize()
{
    _sizeCounts = {};
    _far = {};
    _origin = {};
}

void BoardNormal::_calcSize()
{
    if (_flags & FLAG_MANUAL) {
        _offset.x = 0;
        _offset.y = 0;
    } else {
        _offset.x = _startMargin + _jigLength + _jigCorner;
        _offset.y = _jigCorner;
        // A jig with one side only moves to the far side when the piece is flipped. With a 0.5 in
        // corner, width1 of 1 and width2 of 0, the Y offset is 1.5 normally and 0.5 flipped, while
        // the total Y size stays the same.
        if (!((_flags & FLAG_FLIPPED) && _jigWidth2 == 0))
            _offset.y += _jigWidth1;
    }
    _offset.w = 0;
    _offset.z = 0;
    _sizeCounts.x = enc(AXIS_X, _startMargin + _jigLength + _jigCorner + _size.x + _endMargin);
    _sizeCounts.y = enc(AXIS_Y, 2 * _jigCorner + _jigWidth1 + _jigWidth2 + _size.y);
    _sizeCounts.z = enc(AXIS_Z, _size.z);
}

void BoardNormal::setCarveMargins(float xMin, float xMax)
{
    const float m = Machine::KEEP_UNDER_ROLLERS_MARGIN;
    // Adds only what the piece lacks beyond the carving. With a roller margin of 3, a 10 in piece
    // carved from X 2 to 9 gets 3 - 1 = 2 at the start and 3 - 2 = 1 at the end.
    _startMargin = nonNegative(m - (_size.x - xMax));
    _endMargin = nonNegative(m - xMin);
    _calcSize();
}

void BoardNormal::setJigMargins(float width1, float width2, float length, float corner)
{
    _jigWidth1 = width1;
    _jigWidth2 = width2;
    _jigLength = length;
    _jigCorner = corner;
    _calcSize();
}

HB2::Point<float> BoardNormal::getSizePhys() const { return Machine::encoderToIn(_sizeCounts); }

void BoardNormal::setDepthPhys(float depth)
{
    // A depth already given in _size.z is kept; only the counts take the new value, and a later
    // _calcSize derives them from _size.z again.
    if (_size.z == 0)
        _size.z = depth;
    _sizeCounts.z = enc(AXIS_Z, depth);
}

// True when more than d inches of stock lie beyond the piece on that side. For X max with p.x 0,
// offset 1, size 10, measured 14 and d 2, 12 > 11 holds.
bool BoardNormal::isEdgeDoubleSided(HB2::Point<float> p, DirEnum dir, float d) const
{
    const HB2::Point<float> measured = getSizePhys();
    switch (dir) {
    case DIR_X_MIN:
        return p.x + _offset.x > d;
    case DIR_Y_MIN:
        return p.y + _offset.y > d;
    case DIR_X_MAX:
        return measured.x - d > p.x + _offset.x + _size.x;
    case DIR_Y_MAX:
        return measured.y - d > p.y + _offset.y + _size.y;
    }
    return false;
}

Error BoardNormal::findSurface(HB2::Point<float>, HB2::Bit*)
{
    // No probing takes place: the surface is assumed at a fixed count from Z home, and the
    // arguments are ignored.
    _origin.z = Home::_homePoint.z + 5000;
    return ERR_NONE;
}

Error BoardNormal::findSurfaceHere(float, bool, HB2::Bit*)
{
    _origin.z = Home::_homePoint.z + 5000;
    return ERR_NONE;
}

void BoardNormal::_findXFar(float x)
{
    _far.x = enc(AXIS_X, x);
    _sizeCounts.x = _far.x - _origin.x;
}

void BoardNormal::setSurfaceOffset(float offset)
{
    // The extra count keeps a tiny positive offset from becoming zero after conversion.
    _surfaceOffset = enc(AXIS_Z, offset) + (offset != 0 ? 1 : 0);
}

void BoardNormal::clearSurface() { _origin.z = Home::_homePoint.z; }

HB2::Point<float> BoardNormal::position() const
{
    if (!_motion)
        return {};
    const HB2::Point<int> at = _motion->currentPosition();
    return {Machine::encoderToIn(AXIS_W, at.w - _origin.w) - _offset.w,
            Machine::encoderToIn(AXIS_X, _origin.x - at.x) - _offset.x,
            Machine::encoderToIn(AXIS_Y, at.y - _origin.y) - _offset.y,
            Machine::encoderToIn(AXIS_Z, at.z - _origin.z) - _offset.z};
}

bool BoardNormal::_canMove() const { return _loaded && _motion && !Error::aborted(); }

// X is taken back from the origin by offset and size: with offset 1 and size 10, p.x 10 lands 1 in
// before the origin and p.x 0 lands 11 in before it. Y and Z count forward.
HB2::Point<int> BoardNormal::_target(HB2::Point<float> p) const
{
    HB2::Point<int> t(_origin.w + enc(AXIS_W, p.w - _offset.w), _origin.x + enc(AXIS_X, p.x - _offset.x - _size.x),
                      _origin.y + enc(AXIS_Y, _offset.y + p.y), _origin.z + enc(AXIS_Z, _offset.z + p.z));
    _clampZ(t);
    return t;
}

// Z counts grow away from home, so the larger value stops a target from going above the home
// position.
void BoardNormal::_clampZ(HB2::Point<int>& target) const { target.z = std::max(target.z, Home::_homePoint.z); }

bool BoardNormal::moveTo(HB2::Point<float> p, bool flush)
{
    if (!_canMove())
        return false;
    HB2::Point<int> target = _target(p);
    // Zero depth means travel, so the tool goes a quarter inch above the surface instead of
    // touching it. This replaces the Z that _target clamped, hence the second clamp. The overloads
    // taking a velocity have no such lift.
    if (p.z == 0) {
        target.z = _origin.z + enc(AXIS_Z, _offset.z - 0.25f);
        _clampZ(target);
    }
    return _moveTo(target, _source->velocity(p.z), flush);
}

void BoardNormal::moveTo(HB2::Point<float> p, float velocity, bool flush)
{
    if (_canMove())
        _moveToGCode(_target(p), velocity, flush);
}

void BoardNormal::moveTo(HB2::Point<float> p, float power, float velocity, bool flush)
{
    if (_canMove())
        _moveToGCode(_target(p), power, velocity, flush);
}

// Only this route hands on the surface offset; the _moveToGCode pair goes straight to the
// controller.
bool BoardNormal::_moveTo(HB2::Point<int> target, float velocity, bool flush)
{
    return _rapidAndPlunge(_motion, _origin, _surfaceOffset, target, velocity, flush);
}

bool BoardNormal::_moveToGCode(HB2::Point<int> target, float velocity, bool flush)
{
    return _motion->moveToPoint(target, velocity, flush ? Motion::FLUSH_WAIT : Motion::FLUSH_NONE);
}

bool BoardNormal::_moveToGCode(HB2::Point<int> target, float power, float velocity, bool flush)
{
    return _motion->moveToPoint(target, std::max(power, 0.0f), velocity,
                                flush ? Motion::FLUSH_WAIT : Motion::FLUSH_NONE);
}

void BoardNormal::axisMoveTo(Axis axis, float x, bool flush)
{
    if (!_canMove() || axis < AXIS_W || axis > AXIS_Z)
        return;
    // Starting from where queued motion will end leaves the other axes at their planned
    // destinations.
    HB2::Point<int> target = _motion->endingPosition();
    int counts = HB2::axisOf(_origin, axis) + enc(axis, HB2::axisOf(_offset, axis) + x);
    if (axis == AXIS_X)
        counts -= enc(AXIS_X, _size.x);
    if (axis == AXIS_Z && x == 0)
        counts -= enc(AXIS_Z, 0.25f);
    HB2::axisOf(target, axis) = counts;
    _clampZ(target);
    _motion->moveToPoint(target, _source->velocity(), flush ? Motion::FLUSH_WAIT : Motion::FLUSH_NONE);
}

// A relative distance, so origin and offset play no part and _clampZ is not applied.
bool BoardNormal::axisMoveBy(Axis axis, float x, bool flush)
{
    if (!_canMove())
        return false;
    return _motion->axisMoveBy(axis, enc(axis, x), _source->velocity(),
                               flush ? Motion::FLUSH_WAIT : Motion::FLUSH_NONE);
}

void BoardNormal::_flush(bool aux)
{
    if (_motion)
        _motion->flush(aux ? Motion::FLUSH_WAIT_AUX_FLAG : Motion::FLUSH_WAIT);
}

void BoardNormal::stallAlert(Axis axis, HB2::Point<int>)
{
    _flags |= FLAG_ALERT;
    static const char* const text[] = {nullptr, "X Stall", "Y Stall", "Z Stall"};
    // The range check guards the table index; a W stall is cleared without a prompt.
    if (axis >= AXIS_X && axis <= AXIS_Z)
        _safePrompt(SAFE_BOARD, text[axis]);
    _clearStall(axis, false);
}

void BoardNormal::auxStallAlert(int, int)
{
    _flags |= FLAG_ALERT;
    _safePrompt(SAFE_BOARD, "Board tracking error");
    _disableAuxStall();
}

void BoardNormal::overloadAlert(Axis axis)
{
    ++SafeTask::_overloadCount;
    _flags |= FLAG_ALERT;
    static const char* const text[] = {"High Load-Clean X", "High Load-Clean X", "High Load-Clean Y",
                                       "High Load-Clean Z"};
    // Clamping keeps any axis value inside the table, and W shares the X text.
    _safePrompt(SAFE_BOARD, text[std::clamp(int(axis), 0, 3)]);
}
