/*
 * Turns a bit record or a built-in kind into feed rates. The constructors fill the header and two
 * carve tables, setOperation() picks a table, and velocity() looks up the feed for a depth through
 * _rule(). Until an operation is set, the rule gives a fixed 2.0. nextDepth() leaves its depth and
 * target behind for the velocity() without arguments. The current bit and the one-entry feed cache
 * are static and so shared by all bits; setting an operation or a clean override empties the
 * cache.
 */
#include "machine/firmware/Bit.h"

#include "machine/firmware/Board.h"
#include "machine/stream/CmdBit.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace HB2 {

namespace {

const char* const kBuiltInName[] = {"1/16\" Carving", "1/8\" Cutting", "Feelpoint Bit", "Cal", "Autotest Bit"};

} // namespace

Bit::Bit(const CmdBit* record, QualityEnum quality)
{
    _becomeCurrent();
    // The previous current bit is already gone here, so a null record or a version other than 1
    // leaves an empty bit as the current one.
    if (!record || record->data().version() != 1)
        return;
    const CmdBit::DataType& d = record->data();
    _header.id = uint8_t(d.id());
    _setName(d.name());
    _header.flags = uint8_t((d.touchBoardSurface() ? FLAG_TOUCH_BOARD_SURFACE : 0)
                            | (d.searchExpandedRange() ? FLAG_SEARCH_EXPANDED_RANGE : 0)
                            | (d.relativeVelocity() ? FLAG_RELATIVE_VELOCITY : 0)
                            | (d.skipBitLoad() ? FLAG_SKIP_BIT_LOAD : 0)
                            | (d.laserSurfaceOffset() ? FLAG_LASER_SURFACE_OFFSET : 0));
    _header.radius = d.radius();
    _header.depth = d.depth();
    _maxZ = d.maxZ();
    _header.plungeVelocity = d.plungeVel();
    _header.cleanVelocity = d.cleanVel();
    _header.cleanDepth = d.cleanDepth();
    _header.maxPass = d.maxPass();
    _header.fillet = d.fillet();
    // Capped before the cast, so 70000 becomes 65535 instead of wrapping to 4464.
    _header.rpm = uint16_t(std::min(d.rpm(), 0xFFFF));
    // The record keeps four quality rows; a project that kept the
    // "default" quality would otherwise read past them.
    if (quality > QUALITY_OPTIMAL) {
        qWarning("Bit: quality %d has no carve row, using row 0", int(quality));
        quality = QUALITY_DRAFT;
    }
    CarveDataType& c = _carve[BIT_CARVE_RASTER];
    d.getCarveVelTbl(quality, c.d1, c.v1, c.d2, c.v2, c.d3, c.v3, c.stepover);
    CarveDataType& v = _carve[BIT_CARVE_VECTOR];
    d.getVectorVelTbl(v.d1, v.v1, v.d2, v.v2, v.d3, v.v3);
}

// With v1 set and no breakpoints, both tables give 2.0 at any depth. maxPass stays 0, so
// setPassDepth() refuses every value and nextDepth() goes to its limit in one step.
Bit::Bit(BitType type)
{
    _becomeCurrent();
    int index = std::clamp(int(type), 0, int(BIT_AUTOTEST));
    _setName(kBuiltInName[index]);
    _header.radius = type == BIT_CARVING ? 0.03125f : 0.0625f;
    _findDepth = type == BIT_CARVING ? 0.05f : 0.25f;
    _header.depth = 1.25f;
    _header.plungeVelocity = 1.0f;
    _header.cleanVelocity = 1.0f;
    _header.rpm = 21000;
    _carve[BIT_CARVE_RASTER].stepover = 20;
    _carve[BIT_CARVE_RASTER].v1 = 2.0f;
    _carve[BIT_CARVE_VECTOR].v1 = 2.0f;
}

void Bit::_setName(const char* name)
{
    const size_t n = strnlen(name, sizeof _header.name - 1);
    std::memcpy(_header.name, name, n);
    _header.name[n] = 0;
}

Bit::~Bit()
{
    // A board that kept this bit as its source would call into freed memory on its next move.
    Board::_forgetVelocitySource(this);
    if (_currentBit == this)
        _currentBit = nullptr;
}

void Bit::_becomeCurrent()
{
    delete _currentBit; // clears _currentBit
    _currentBit = this;
}

void Bit::clearCurrentBit() { delete _currentBit; }

void Bit::_reset(bool loaded)
{
    _carveType = BIT_CARVE_NONE;
    _rangeRule = false;
    _resetVel();
    _zSurface = 0;
    _passDepth = 0;
    _currentDepth = 0;
    _targetDepth = 0;
    _relativeOrigin = 0;
    _overrideVelocity = 0;
    _override = false;
    _loaded = loaded;
}

Error Bit::load()
{
    _reset(true);
    return ERR_NONE;
}

Error Bit::unload()
{
    _reset(false);
    return ERR_NONE;
}

Error Bit::setOperation(BitCarveTypeEnum type)
{
    _resetVel();
    _carveType = type;
    if (type == BIT_CARVE_NONE) {
        _rangeRule = false;
        return ERR_NONE;
    }
    // The range test comes first so that a value such as 2 does not index past the two tables.
    if (type > BIT_CARVE_VECTOR || _carve[type].v1 == 0)
        return ERR_INVALID_BIT_TYPE;
    _rangeRule = true;
    return ERR_NONE;
}

bool Bit::isType(BitTypeEnum type) const
{
    return _carve[type == BIT_TYPE_CARVE ? BIT_CARVE_RASTER : BIT_CARVE_VECTOR].v1 != 0;
}

bool Bit::match(BitIntentEnum intent, float rMin, float rMax, float dMin) const
{
    return isType(intent) && rMin <= _header.radius && _header.radius <= rMax && _header.depth >= dMin;
}

Error Bit::setPassDepth(float depth)
{
    // Written as a negated range so that NaN is refused too.
    if (!(depth >= minPass() && depth <= _header.maxPass))
        return ERR_FATAL;
    _passDepth = depth;
    return ERR_NONE;
}

// A remainder of 0.15625 or less is taken in one step, even when the pass depth is smaller. With a
// pass depth of 0.2 and a target of 0.5 the steps from 0 are 0.2, 0.4 and 0.5. The limit lets the
// bit go at most 0.09375 beyond its cutting depth.
float Bit::nextDepth(float current, float target)
{
    const float limit = std::min(target, _header.depth + 0.09375f);
    float next;
    if (current - limit > 0.15625f || limit - current <= 0.15625f)
        next = limit;
    else if (_passDepth != 0)
        next = std::min(current + _passDepth, limit);
    else if (_header.maxPass != 0)
        next = std::min(current + _header.maxPass, limit);
    else
        next = limit;
    _currentDepth = next;
    _targetDepth = target;
    return next;
}

void Bit::overrideCleanPass(bool on, float velocity)
{
    if (_header.cleanDepth == 0)
        return;
    _overrideVelocity = on ? velocity : 0;
    _override = on;
    _resetVel();
}

void Bit::setRelativeOrigin(bool on, float z) { _relativeOrigin = on && relativeVelocity() ? z : 0; }

void Bit::_setCarve(BitCarveTypeEnum type, const CarveDataType& table)
{
    if (type <= BIT_CARVE_VECTOR)
        _carve[type] = table;
}

float Bit::_calcRangeVelocity(float depth, float target)
{
    if (target != 0)
        return _calcVel(depth, target);
    // Depths within 1/32 inch of the key reuse its value: after 0.50, a call for 0.52 gets the
    // feed of 0.50, and one for 0.54 is worked out afresh.
    if (_velKey <= 0 || std::fabs(_velKey - depth) > 0.03125f) {
        _velKey = depth;
        _velValue = _calcVel(depth, 0);
    }
    return _velValue;
}

float Bit::_calcVel(float depth, float target) const
{
    const float cut = _header.depth;
    float a = (std::isnan(depth) ? cut : std::min(cut, depth)) - _relativeOrigin;
    a = std::max(a, 0.0f);
    float b = cut;
    if (target != 0)
        b = std::isnan(target) ? cut : std::min(cut, target);

    // BIT_CARVE_NONE is 0xFF and therefore odd as well, so it has to be ruled out before the bit
    // test.
    const bool vector = _carveType != BIT_CARVE_NONE && (_carveType & 1);
    // With a target of 0.5 and a clean depth of 0.05, the clean feed applies deeper than 0.45. The
    // override extends it to every depth.
    if (b != 0 && _header.cleanVelocity != 0 && _header.cleanDepth != 0 && vector
        && (_override || a > b - _header.cleanDepth))
        return _overrideVelocity != 0 ? _overrideVelocity : _header.cleanVelocity;

    const CarveDataType& t = _carve[_carveType == BIT_CARVE_VECTOR ? 1 : 0];
    const float fallback = t.v3 != 0 ? t.v3 : (t.v2 != 0 ? t.v2 : t.v1);
    float du = cut, vu = fallback;
    float dl = 0, vl = t.v1;
    bool found = false;
    if (t.d3 != 0) {
        if (a >= t.d3) {
            dl = t.d3, vl = t.v3, found = true;
        } else {
            du = t.d3, vu = t.v3;
        }
    }
    if (!found && t.d2 != 0) {
        if (a >= t.d2) {
            dl = t.d2, vl = t.v2, found = true;
        } else {
            du = t.d2, vu = t.v2;
        }
    }
    if (!found) {
        if (t.d1 != 0) {
            if (a < t.d1)
                return t.v1;
            dl = t.d1, vl = t.v1;
        } else {
            dl = 0, vl = t.v1;
        }
    }
    // A breakpoint at the cutting depth itself makes both ends equal, and the division below would
    // be by zero.
    if (du == dl)
        return vl;
    // Linear between the breakpoints around a. With v1 4 at d1 0.1, v2 2 at d2 0.3 and no third, a
    // depth of 0.2 gives 4 - 2 * 0.1 / 0.2 = 3, and beyond 0.3 the feed stays 2.
    return vl - (vl - vu) * (a - dl) / (du - dl);
}

} // namespace HB2
