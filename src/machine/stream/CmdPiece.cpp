#include "machine/stream/CmdPiece.h"

#include "machine/stream/DataAccessor.h"

#include <cstring>

using namespace StreamFormat;

void CmdPiece::DataType::setName(const char* name)
{
    putText(reinterpret_cast<unsigned char*>(_name), 20, name);
    _name[19] = 0;
}

void CmdPiece::DataType::setJigName(const char* name)
{
    putText(reinterpret_cast<unsigned char*>(_jigName), 24, name);
    _jigName[23] = 0;
}

Error CmdPiece::init()
{
    _data = DataType();
    return ERR_NONE;
}

Error CmdPiece::read(DataAccessor* accessor)
{
    if (!accessor)
        return ERR_FATAL;
    _compact = accessor->compactPiece;
    const int n = int(size());
    unsigned char b[PIECE_SIZE];
    if (Error e = _readBytes(accessor, b, n))
        return e;
    // The compact form has no zMax: every later field sits 4 bytes earlier.
    const int s = _compact ? -4 : 0;
    _data = DataType();
    std::memcpy(_data._name, b + 2, 19);
    _data._flags = BoardFlagsEnum(getU16BE(b + 22));
    _data._upi = getU16BE(b + 24);
    _data._width = getU32BE(b + 26);
    _data._length = getU32BE(b + 30);
    _data._depth = getU32BE(b + 34);
    _data._xMin = getU32BE(b + 38);
    _data._xMax = getU32BE(b + 42);
    _data._zMax = _compact ? 0 : getU32BE(b + 46);
    std::memcpy(_data._jigName, b + 50 + s, 23);
    _data._jigWidthOfs1 = getU32BE(b + 74 + s);
    _data._jigWidthOfs2 = getU32BE(b + 78 + s);
    _data._jigLengthOfs = getU32BE(b + 82 + s);
    _data._jigCornerOfs = getU32BE(b + 86 + s);
    _data._numFaces = getU16BE(b + 90 + s);
    _data._carveTime = getU32BE(b + 92 + s);
    _data._next = getU32BE(b + 96 + s);
    return ERR_NONE;
}

Error CmdPiece::write(DataAccessor* accessor)
{
    unsigned char b[PIECE_SIZE] = {};
    const int s = _compact ? -4 : 0;
    putU16BE(b, TAG_PIECE);
    std::memcpy(b + 2, _data._name, 20);
    putU16BE(b + 22, _data._flags);
    putU16BE(b + 24, _data._upi);
    putU32BE(b + 26, _data._width);
    putU32BE(b + 30, _data._length);
    putU32BE(b + 34, _data._depth);
    putU32BE(b + 38, _data._xMin);
    putU32BE(b + 42, _data._xMax);
    if (!_compact)
        putU32BE(b + 46, _data._zMax);
    std::memcpy(b + 50 + s, _data._jigName, 24);
    putU32BE(b + 74 + s, _data._jigWidthOfs1);
    putU32BE(b + 78 + s, _data._jigWidthOfs2);
    putU32BE(b + 82 + s, _data._jigLengthOfs);
    putU32BE(b + 86 + s, _data._jigCornerOfs);
    putU16BE(b + 90 + s, _data._numFaces);
    putU32BE(b + 92 + s, _data._carveTime);
    putU32BE(b + 96 + s, _data._next);
    return _writeBytes(accessor, b, int(size()));
}
