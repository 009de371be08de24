#include "machine/stream/CmdBit.h"

#include "machine/stream/DataAccessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace StreamFormat;

namespace {
uint8_t saturate8(float v)
{
    if (!(v > 0))
        return 0;
    return uint8_t(std::min(std::trunc(v), 255.0f));
}
} // namespace

void CmdBit::DataType::setName(const char* name)
{
    putText(reinterpret_cast<unsigned char*>(_name), 32, name);
    _name[31] = 0;
}

void CmdBit::DataType::setMaxZ(float v)
{
    if (!(v > 0))
        v = 0;
    v = std::min(v, BIT_MAX_Z);
    _maxZ = uint8_t(v * LENGTH_SCALE);
}

void CmdBit::DataType::_fillTable(uint8_t* out, float d0, float v0, float d1, float v1, float d2, float v2)
{
    out[0] = saturate8(d0 * LENGTH_SCALE);
    out[1] = saturate8(v0 * VELOCITY_SCALE);
    out[2] = saturate8(d1 * LENGTH_SCALE);
    out[3] = saturate8(v1 * VELOCITY_SCALE);
    out[4] = _low8(d2 * LENGTH_SCALE);
    out[5] = _low8(v2 * VELOCITY_SCALE);
}

void CmdBit::DataType::_readTable(const uint8_t* in, float& d0, float& v0, float& d1, float& v1, float& d2,
                                  float& v2)
{
    d0 = in[0] / LENGTH_SCALE;
    v0 = in[1] / VELOCITY_SCALE;
    d1 = in[2] / LENGTH_SCALE;
    v1 = in[3] / VELOCITY_SCALE;
    d2 = in[4] / LENGTH_SCALE;
    v2 = in[5] / VELOCITY_SCALE;
}

void CmdBit::DataType::setCarveVelTbl(QualityEnum q, float d0, float v0, float d1, float v1, float d2, float v2,
                                      unsigned char stepover)
{
    uint8_t* row = _carve[q & 3];
    row[0] = stepover;
    _fillTable(row + 1, d0, v0, d1, v1, d2, v2);
}

void CmdBit::DataType::setVectorVelTbl(float d0, float v0, float d1, float v1, float d2, float v2)
{
    _fillTable(_vector, d0, v0, d1, v1, d2, v2);
}

void CmdBit::DataType::getCarveVelTbl(QualityEnum q, float& d0, float& v0, float& d1, float& v1, float& d2,
                                      float& v2, unsigned char& stepover) const
{
    const uint8_t* row = _carve[q & 3];
    stepover = row[0];
    _readTable(row + 1, d0, v0, d1, v1, d2, v2);
}

void CmdBit::DataType::getVectorVelTbl(float& d0, float& v0, float& d1, float& v1, float& d2, float& v2) const
{
    _readTable(_vector, d0, v0, d1, v1, d2, v2);
}

Error CmdBit::init()
{
    _data = DataType();
    return ERR_NONE;
}

Error CmdBit::read(DataAccessor* accessor)
{
    unsigned char b[BIT_SIZE];
    if (Error e = _readBytes(accessor, b, BIT_SIZE))
        return e;
    DataType& d = _data;
    d = DataType();
    d._version = b[2];
    d._maxZ = b[3];
    d._id = getU16LE(b + 4);
    d._secondsToNextChange = getU32LE(b + 6);
    d._next = getU32LE(b + 10);
    std::memcpy(d._name, b + 14, 31);
    d._flags = getU16LE(b + 46);
    d._radius = b[48];
    d._depth = b[49];
    d._plungeVel = b[50];
    d._cleanVel = b[51];
    d._cleanDepth = b[52];
    d._maxPass = b[53];
    d._fillet = b[54];
    d._rpm = b[55];
    std::memcpy(d._carve, b + 56, 28);
    std::memcpy(d._vector, b + 84, 6);
    return ERR_NONE;
}

Error CmdBit::write(DataAccessor* accessor)
{
    unsigned char b[BIT_SIZE] = {};
    const DataType& d = _data;
    putU16BE(b, TAG_BIT);
    b[2] = d._version;
    b[3] = d._maxZ;
    putU16LE(b + 4, d._id);
    putU32LE(b + 6, d._secondsToNextChange);
    putU32LE(b + 10, d._next);
    std::memcpy(b + 14, d._name, 32);
    putU16LE(b + 46, d._flags);
    b[48] = d._radius;
    b[49] = d._depth;
    b[50] = d._plungeVel;
    b[51] = d._cleanVel;
    b[52] = d._cleanDepth;
    b[53] = d._maxPass;
    b[54] = d._fillet;
    b[55] = d._rpm;
    std::memcpy(b + 56, d._carve, 28);
    std::memcpy(b + 84, d._vector, 6);
    return _writeBytes(accessor, b, BIT_SIZE);
}
