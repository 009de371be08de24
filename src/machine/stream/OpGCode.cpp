/*
 * Sends a tool path with setData and then write, or fetches one with read and then data(). Reading
 * keeps the length but drops the buffer pointer, because the points are still in the stream.
 */
#include "machine/stream/OpGCode.h"

using namespace StreamFormat;

Error OpGCode::init()
{
    _flags = 0;
    _opType = GCODE_VECTOR;
    _zOffset = 0;
    _length = 0;
    _bytes = nullptr;
    return ERR_NONE;
}

void OpGCode::setData(const void* bytes, uint32_t length)
{
    _bytes = bytes;
    // A null buffer forces the length to 0, so setData cannot leave a length without bytes.
    _length = bytes ? length : 0;
}

Error OpGCode::read(DataAccessor* accessor)
{
    unsigned char b[GCODE_HEAD_SIZE];
    if (Error e = _readBytes(accessor, b, GCODE_HEAD_SIZE))
        return e;
    _opType = OpType(b[1]);
    _flags = getU16BE(b + 2);
    _zOffset = getF32LE(b + 4);
    _length = getU32BE(b + 8);
    _bytes = nullptr;
    return ERR_NONE;
}

Error OpGCode::write(DataAccessor* accessor)
{
    unsigned char b[GCODE_HEAD_SIZE];
    b[0] = 1;
    b[1] = _opType;
    putU16BE(b + 2, _flags);
    putF32LE(b + 4, _zOffset);
    putU32BE(b + 8, _length);
    if (Error e = _writeBytes(accessor, b, GCODE_HEAD_SIZE))
        return e;
    if (_length == 0)
        return ERR_NONE;
    return _writeBytes(accessor, _bytes, _length);
}

Error OpGCode::data(DataAccessor* accessor, void* buffer, int count) const
{
    // The sign test is needed beside the cast: as uint32_t, -1 becomes 4294967295 and could pass
    // for a length that large.
    if (count < 0 || uint32_t(count) > _length)
        return ERR_FATAL;
    return _readData(accessor, buffer, count);
}
