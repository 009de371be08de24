/*
 * Converts a drill operation to and from one fixed big-endian record with no data after it. read
 * fills the members only once the whole record has arrived, so a short read leaves the old values
 * in place.
 */
#include "machine/stream/OpDrill.h"

using namespace StreamFormat;

Error OpDrill::init()
{
    *this = OpDrill();
    return ERR_NONE;
}

Error OpDrill::read(DataAccessor* accessor)
{
    unsigned char b[DRILL_SIZE];
    if (Error e = _readBytes(accessor, b, DRILL_SIZE))
        return e;
    _flags = getU16BE(b);
    _upi = getU16BE(b + 2);
    // The casts restore the sign: a stored FFFFFFFF becomes -1.
    _origin = {int32_t(getU32BE(b + 4)), int32_t(getU32BE(b + 8)), int32_t(getU32BE(b + 12)), 0};
    _depth = int32_t(getU32BE(b + 16));
    _diameter = getU32BE(b + 20);
    _pass = getU32BE(b + 24);
    return ERR_NONE;
}

Error OpDrill::write(DataAccessor* accessor)
{
    unsigned char b[DRILL_SIZE];
    putU16BE(b, _flags);
    putU16BE(b + 2, _upi);
    putU32BE(b + 4, uint32_t(_origin.w));
    putU32BE(b + 8, uint32_t(_origin.x));
    putU32BE(b + 12, uint32_t(_origin.y));
    putU32BE(b + 16, uint32_t(_depth));
    putU32BE(b + 20, _diameter);
    putU32BE(b + 24, _pass);
    return _writeBytes(accessor, b, DRILL_SIZE);
}
