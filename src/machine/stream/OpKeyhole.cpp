/*
 * Converts a keyhole operation between its members and a fixed big-endian record, where direction
 * and style travel inside the flags word beside the chain bits.
 */
#include "machine/stream/OpKeyhole.h"

using namespace StreamFormat;

Error OpKeyhole::init()
{
    *this = OpKeyhole();
    return ERR_NONE;
}

Error OpKeyhole::read(DataAccessor* accessor)
{
    unsigned char b[KEYHOLE_SIZE];
    if (Error e = _readBytes(accessor, b, KEYHOLE_SIZE))
        return e;
    _flags = getU16BE(b);
    _upi = getU16BE(b + 2);
    // w, x and y are signed and lie at bytes 4, 8 and 12; z has no place in the record.
    _origin = {int32_t(getU32BE(b + 4)), int32_t(getU32BE(b + 8)), int32_t(getU32BE(b + 12)), 0};
    _depth = getU32BE(b + 16);
    _length = getU32BE(b + 20);
    return ERR_NONE;
}

Error OpKeyhole::write(DataAccessor* accessor)
{
    unsigned char b[KEYHOLE_SIZE];
    putU16BE(b, _flags);
    putU16BE(b + 2, _upi);
    putU32BE(b + 4, uint32_t(_origin.w));
    putU32BE(b + 8, uint32_t(_origin.x));
    putU32BE(b + 12, uint32_t(_origin.y));
    putU32BE(b + 16, _depth);
    putU32BE(b + 20, _length);
    return _writeBytes(accessor, b, KEYHOLE_SIZE);
}
