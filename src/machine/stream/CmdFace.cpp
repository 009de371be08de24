#include "machine/stream/CmdFace.h"

#include "machine/stream/DataAccessor.h"

using namespace StreamFormat;

Error CmdFace::init()
{
    _data = DataType();
    return ERR_NONE;
}

Error CmdFace::read(DataAccessor* accessor)
{
    if (!accessor || accessor->readU16() != TAG_FACE)
        return ERR_FATAL;
    unsigned char b[FACE_SIZE - 2];
    if (Error e = _readBytes(accessor, b, FACE_SIZE - 2))
        return e;
    _data._face = FaceEnum(getU16BE(b));
    _data._carveTime = getU32BE(b + 2);
    _data._next = getU32BE(b + 6);
    return ERR_NONE;
}

Error CmdFace::write(DataAccessor* accessor)
{
    if (!accessor || !accessor->writeU16(TAG_FACE))
        return ERR_FATAL;
    unsigned char b[FACE_SIZE - 2];
    putU16BE(b, _data._face);
    putU32BE(b + 2, _data._carveTime);
    putU32BE(b + 6, _data._next);
    return _writeBytes(accessor, b, FACE_SIZE - 2);
}
