#include "machine/stream/DataAccessor.h"

#include "machine/stream/StreamFormat.h"

using namespace StreamFormat;

DataAccessor::~DataAccessor() = default;

uint32_t DataAccessor::readU32()
{
    unsigned char b[4] = {};
    readData(b, 4);
    return getU32BE(b);
}

float DataAccessor::readFloat()
{
    return bitsToFloat(readU32());
}

int32_t DataAccessor::readS32()
{
    return int32_t(readU32());
}

uint32_t DataAccessor::readU24()
{
    unsigned char b[3];
    if (readData(b, 3) != 3)
        return 0xFFFFFFFFu;
    return getU24BE(b);
}

int32_t DataAccessor::readS24()
{
    unsigned char b[3];
    if (readData(b, 3) != 3)
        return -1;
    uint32_t v = getU24BE(b);
    if (v & 0x800000u)
        v |= 0xFF000000u;
    return int32_t(v);
}

uint16_t DataAccessor::readU16()
{
    unsigned char b[2];
    if (readData(b, 2) != 2)
        return 0xFFFF;
    return getU16BE(b);
}

int16_t DataAccessor::readS16()
{
    unsigned char b[2];
    if (readData(b, 2) != 2)
        return -1;
    return int16_t(getU16BE(b));
}

uint8_t DataAccessor::readU8()
{
    unsigned char b;
    if (readData(&b, 1) != 1)
        return 0xFF;
    return b;
}

bool DataAccessor::writeU16(uint16_t value)
{
    unsigned char b[2];
    putU16BE(b, value);
    return writeData(b, 2) == 2;
}
