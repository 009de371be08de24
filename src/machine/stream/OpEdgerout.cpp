/*
 * Converts an edge-rout operation between its members and a fixed big-endian record; read and
 * write must keep the same offsets.
 */
#include "machine/stream/OpEdgerout.h"

using namespace StreamFormat;

// Assigning a fresh object also clears the inherited _flags, and a field added later is reset
// through its own initialiser.
Error OpEdgerout::init()
{
    *this = OpEdgerout();
    return ERR_NONE;
}

Error OpEdgerout::read(DataAccessor* accessor)
{
    unsigned char b[EDGEROUT_SIZE];
    if (Error e = _readBytes(accessor, b, EDGEROUT_SIZE))
        return e;
    _flags = getU16BE(b);
    _upi = getU16BE(b + 2);
    _inset = int32_t(getU32BE(b + 4));
    _depth = int32_t(getU32BE(b + 8));
    _pass = getU32BE(b + 12);
    return ERR_NONE;
}

Error OpEdgerout::write(DataAccessor* accessor)
{
    unsigned char b[EDGEROUT_SIZE];
    putU16BE(b, _flags);
    putU16BE(b + 2, _upi);
    putU32BE(b + 4, uint32_t(_inset));
    putU32BE(b + 8, uint32_t(_depth));
    putU32BE(b + 12, _pass);
    return _writeBytes(accessor, b, EDGEROUT_SIZE);
}
