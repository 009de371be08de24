#include "machine/firmware/SettingsData.h"

#include "machine/firmware/Machine.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {
constexpr int U8 = SettingsData::TYPE_8 | SettingsData::TYPE_UNSIGNED;
constexpr int S16 = SettingsData::TYPE_16;
constexpr int U16 = SettingsData::TYPE_16 | SettingsData::TYPE_UNSIGNED;
constexpr int S32 = SettingsData::TYPE_32;
constexpr int U32 = SettingsData::TYPE_32 | SettingsData::TYPE_UNSIGNED;
constexpr int FLT = SettingsData::TYPE_FLOAT;
constexpr int BITS = SettingsData::TYPE_BITS;
constexpr int AXES = SettingsData::TYPE_PER_AXIS;
constexpr int OPTIONS = 116; // the option bit word

// The option word's defaults, bit by bit.
constexpr uint32_t DEFAULT_OPTIONS = 0x5932084;

uint32_t loadLE(const unsigned char* p, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void storeLE(unsigned char* p, int size, uint32_t v)
{
    for (int i = 0; i < size; ++i, v >>= 8)
        p[i] = uint8_t(v);
}

int baseType(const SettingsData::Field& f) { return f.type & SettingsData::TYPE_BASE_MASK; }
bool isUnsigned(const SettingsData::Field& f) { return f.type & SettingsData::TYPE_UNSIGNED; }

int elementSize(const SettingsData::Field& f)
{
    switch (baseType(f)) {
    case SettingsData::TYPE_8:
        return 1;
    case SettingsData::TYPE_16:
        return 2;
    default:
        return 4;
    }
}

bool validTag(tagSettingsEnum tag) { return tag >= 0 && tag < SETTINGS_TAG_COUNT; }
} // namespace

const SettingsData::Field SettingsData::settingsFieldTable[SETTINGS_TAG_COUNT] = {
    {2, U8, 0, 1, 255},
    {3, U8, 0, 1, 255},
    {4, U32, 0, 1, 2147483647},
    {8, FLT, 0, 940, 1200},
    {12, U16 | AXES, 0, 5000, 40000},
    {20, S16 | AXES, 0, 0, 32767},
    {28, FLT | AXES, 0, 0, 10000},
    {44, FLT | AXES, 0, 0, 10000},
    {60, FLT | AXES, 0, 0, 10000},
    {76, FLT, 0, -32768, 32767},
    {80, FLT, 0, -600, 600},
    {84, FLT, 0, -600, 600},
    {88, FLT, 0, -100, 100},
    {92, S16, 0, -32768, 32767},
    {94, S16, 15, -32768, 32767},
    {96, S32, 0, INT_MIN, INT_MAX},
    {100, S32, 0, INT_MIN, INT_MAX},
    {104, S16, 14, -32768, 32767},
    {106, S16, 15, -32768, 32767},
    {108, U16 | AXES, 13, 0, 65535},
    {OPTIONS, BITS, 0, 0, 1},
    {OPTIONS, BITS, 0, 1, 2},
    {OPTIONS, BITS, 0, 3, 1},
    {OPTIONS, BITS, 0, 4, 3},
    {OPTIONS, BITS, 0, 7, 4},
    {OPTIONS, BITS, 0, 11, 1},
    {OPTIONS, BITS, 0, 12, 7},
    {OPTIONS, BITS, 0, 19, 7},
    {OPTIONS, BITS, 0, 26, 2},
    {120, U16, 0, 0, 65535},
    {122, U16, 0, 0, 65535},
};

unsigned char* SettingsData::_at(const Field& f, Axis axis)
{
    int index = (f.type & TYPE_PER_AXIS) && axis >= AXIS_W && axis <= AXIS_Z ? int(axis) : 0;
    return _data + f.offset + index * elementSize(f);
}

const unsigned char* SettingsData::_at(const Field& f, Axis axis) const
{
    return const_cast<SettingsData*>(this)->_at(f, axis);
}

void SettingsData::_storeRaw(const Field& f, Axis axis, int64_t raw)
{
    storeLE(_at(f, axis), elementSize(f), uint32_t(raw));
}

void SettingsData::setDefaults(unsigned char sequence)
{
    std::memset(_data, 0, SIZE);
    _data[0] = CURRENT_VERSION;
    _data[1] = sequence;
    auto raw = [this](tagSettingsEnum tag, Axis axis, int64_t value) {
        _storeRaw(settingsFieldTable[tag], axis, value);
    };
    auto flt = [this](tagSettingsEnum tag, Axis axis, float value) {
        std::memcpy(_at(settingsFieldTable[tag], axis), &value, 4);
    };
    raw(TAG_HW_TYPE, AXIS_NONE, Machine::HW_TYPE);
    raw(TAG_HW_VERSION, AXIS_NONE, Machine::HW_VERSION);
    flt(TAG_AUX_ENC, AXIS_NONE, Machine::MACHINE_AUX_ENC);
    raw(TAG_ENC_PER_IN, AXIS_X, Machine::MACHINE_ENC_X);
    raw(TAG_ENC_PER_IN, AXIS_Y, Machine::MACHINE_ENC_Y);
    raw(TAG_ENC_PER_IN, AXIS_Z, Machine::MACHINE_ENC_Z);
    const float kp[] = {0, 0.00877f, 0.00313f, 0.00313f};
    const float ki[] = {0, 0.00003f, 0.00018f, 0.00022f};
    const float kd[] = {0, 0.0869f, 0.04875f, 0.04875f};
    for (int a = 0; a < AXIS_COUNT; ++a) {
        flt(TAG_SERVO_KP, Axis(a), kp[a]);
        flt(TAG_SERVO_KI, Axis(a), ki[a]);
        flt(TAG_SERVO_KD, Axis(a), kd[a]);
    }
    flt(TAG_SURFACE_OFFSET, AXIS_NONE, Machine::DFLT_SURFACE_OFFSET);
    flt(TAG_AUX_EDGE_ADJ_ON, AXIS_NONE, Machine::DFLT_AUX_EDGE_ADJ_ON);
    flt(TAG_AUX_EDGE_ADJ_OFF, AXIS_NONE, Machine::DFLT_AUX_EDGE_ADJ_OFF);
    flt(TAG_AUX_EDGE_WEIGHT_ADJ, AXIS_NONE, Machine::DFLT_AUX_EDGE_WEIGHT_ADJ);
    set(TAG_Y_EDGE_OFFSET, Machine::DFLT_Y_EDGE_OFFSET, AXIS_NONE);
    set(TAG_TPLATE_Y_OFFSET, Machine::DFLT_TPLATE_Y_OFFSET, AXIS_NONE);
    set(TAG_TPLATE_Z_OFFSET, Machine::DFLT_TPLATE_Z_OFFSET, AXIS_NONE);
    set(TAG_JIG_OFFSET, Machine::DFLT_JIG_X_OFFSET, AXIS_X);
    set(TAG_JIG_OFFSET, Machine::DFLT_JIG_Y_OFFSET, AXIS_Y);
    set(TAG_JIG_OFFSET, Machine::DFLT_JIG_Z_OFFSET, AXIS_Z);
    storeLE(_data + OPTIONS, 4, DEFAULT_OPTIONS);
}

bool SettingsData::set(tagSettingsEnum tag, int value, Axis axis)
{
    if (!validTag(tag))
        return false;
    const Field& f = settingsFieldTable[tag];
    switch (baseType(f)) {
    case TYPE_BITS: {
        uint32_t mask = (1u << f.max) - 1;
        uint32_t word = loadLE(_data + f.offset, 4);
        word = (word & ~(mask << f.min)) | ((uint32_t(value) & mask) << f.min);
        storeLE(_data + f.offset, 4, word);
        return true;
    }
    case TYPE_FLOAT:
        return set(tag, float(value), axis);
    default:
        if (isUnsigned(f) ? (uint32_t(value) < uint32_t(f.min) || uint32_t(value) > uint32_t(f.max))
                          : (value < f.min || value > f.max))
            return false;
        _storeRaw(f, axis, value);
        return true;
    }
}

bool SettingsData::set(tagSettingsEnum tag, float value, Axis axis)
{
    if (!validTag(tag) || !std::isfinite(value))
        return false;
    const Field& f = settingsFieldTable[tag];
    if (baseType(f) == TYPE_BITS)
        return std::fabs(value) < 2147483648.0f && set(tag, int(value), axis);
    float lo = isUnsigned(f) ? float(uint32_t(f.min)) : float(f.min);
    float hi = isUnsigned(f) ? float(uint32_t(f.max)) : float(f.max);
    if (baseType(f) == TYPE_FLOAT) {
        if (value < lo || value > hi)
            return false;
        std::memcpy(_at(f, axis), &value, 4);
        return true;
    }
    float scale = std::ldexp(1.0f, f.fractionBits);
    if (value < lo / scale || value > hi / scale)
        return false;
    float scaled = f.fractionBits > 0 ? (value + std::ldexp(1.0f, -(f.fractionBits + 1))) * scale : value;
    // The float range test lets through values that round up past the
    // largest raw value; keep them at it.
    int64_t raw = int64_t(scaled);
    int64_t rawLo = isUnsigned(f) ? int64_t(uint32_t(f.min)) : int64_t(f.min);
    int64_t rawHi = isUnsigned(f) ? int64_t(uint32_t(f.max)) : int64_t(f.max);
    raw = raw < rawLo ? rawLo : raw > rawHi ? rawHi : raw;
    _storeRaw(f, axis, raw);
    return true;
}

int SettingsData::getInt(tagSettingsEnum tag, Axis axis) const
{
    if (!validTag(tag))
        return 0;
    const Field& f = settingsFieldTable[tag];
    switch (baseType(f)) {
    case TYPE_BITS:
        return int((loadLE(_data + f.offset, 4) >> f.min) & ((1u << f.max) - 1));
    case TYPE_FLOAT:
        return 0;
    case TYPE_8: {
        uint32_t v = loadLE(_at(f, axis), 1);
        return isUnsigned(f) ? int(v) : int(int8_t(v));
    }
    case TYPE_16: {
        uint32_t v = loadLE(_at(f, axis), 2);
        return isUnsigned(f) ? int(v) : int(int16_t(v));
    }
    default:
        return int(loadLE(_at(f, axis), 4));
    }
}

float SettingsData::getFloat(tagSettingsEnum tag, Axis axis) const
{
    if (!validTag(tag))
        return 0;
    const Field& f = settingsFieldTable[tag];
    if (baseType(f) == TYPE_FLOAT) {
        float v;
        std::memcpy(&v, _at(f, axis), 4);
        return v;
    }
    if (baseType(f) == TYPE_BITS || f.fractionBits == 0)
        return 0;
    uint32_t raw = loadLE(_at(f, axis), elementSize(f));
    double value = isUnsigned(f) ? double(raw) : double(elementSize(f) == 2 ? int16_t(raw) : int32_t(raw));
    return float(std::ldexp(value, -f.fractionBits));
}

int SettingsData::getType(tagSettingsEnum tag)
{
    if (!validTag(tag))
        return 0;
    const Field& f = settingsFieldTable[tag];
    return f.type | (f.fractionBits > 0 ? TYPE_FIXED : 0);
}

int SettingsData::encPerIn(Axis axis) const
{
    int counts = getInt(TAG_ENC_PER_IN, axis);
    if (axis == AXIS_X) // the adjustment is signed, however getInt reads it
        counts += int16_t(loadLE(_data + settingsFieldTable[TAG_X_ENC_ADJ].offset, 2));
    return counts;
}

float SettingsData::auxEncPerIn() const { return getFloat(TAG_AUX_ENC, AXIS_NONE); }

uint16_t SettingsData::checkSum() const
{
    uint32_t sum = 0;
    for (int i = 0; i < CHECKSUM_OFFSET; ++i)
        sum += _data[i];
    return uint16_t(sum);
}

void SettingsData::updateCheckSum() { storeLE(_data + CHECKSUM_OFFSET, 2, checkSum()); }

bool SettingsData::validateCheckSum() const { return loadLE(_data + CHECKSUM_OFFSET, 2) == checkSum(); }

bool SettingsData::ok() const { return validateCheckSum() && _data[0] == CURRENT_VERSION; }

bool SettingsData::_setVal(float value, signed char& target, int bits)
{
    float scaled = std::ldexp(value, bits);
    if (!(scaled > -129.0f && scaled < 128.0f))
        return false;
    target = static_cast<signed char>(int(scaled));
    return true;
}

bool SettingsData::_setVal(float value, short& target, int bits)
{
    float scaled = std::ldexp(value, bits);
    if (!(scaled > -32769.0f && scaled < 32768.0f))
        return false;
    target = short(int(scaled));
    return true;
}
