#include "machine/stream/CmdEnd.h"

using namespace StreamFormat;

Error CmdEnd::read(DataAccessor* accessor)
{
    unsigned char b[END_SIZE];
    if (Error e = _readBytes(accessor, b, END_SIZE))
        return e;
    _tag = getU16BE(b);
    return ERR_NONE;
}

Error CmdEnd::write(DataAccessor* accessor)
{
    unsigned char b[END_SIZE];
    putU16BE(b, TAG_END);
    return _writeBytes(accessor, b, END_SIZE);
}
