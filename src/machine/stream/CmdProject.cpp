#include "machine/stream/CmdProject.h"

#include "machine/stream/DataAccessor.h"

#include <cstring>

using namespace StreamFormat;

void CmdProject::DataType::setName(const char* name)
{
    putText(reinterpret_cast<unsigned char*>(_name), 32, name);
    _name[32] = 0;
}

void CmdProject::DataType::setTimestamp(const char* timestamp)
{
    putText(reinterpret_cast<unsigned char*>(_timestamp), 20, timestamp);
    _timestamp[20] = 0;
}

Error CmdProject::init()
{
    _data = DataType();
    return ERR_NONE;
}

Error CmdProject::read(DataAccessor* accessor)
{
    unsigned char b[PROJECT_SIZE];
    if (Error e = _readBytes(accessor, b, PROJECT_SIZE))
        return e;
    _data = DataType();
    std::memcpy(_data._name, b + 4, 31);
    std::memcpy(_data._timestamp, b + 36, 19);
    _data._machine = MachinesEnum(getU16BE(b + 56));
    _data._major = getU16BE(b + 58);
    _data._minor = getU16BE(b + 60);
    _data._quality = QualityEnum(b[62]);
    _data._numPieces = getU16BE(b + 64);
    accessor->compactPiece = _data._machine != MACHINE_TARVISH2;
    return ERR_NONE;
}

Error CmdProject::write(DataAccessor* accessor)
{
    unsigned char b[PROJECT_SIZE] = {};
    putU16BE(b, TAG_PROJECT);
    std::memcpy(b + 4, _data._name, 32);
    std::memcpy(b + 36, _data._timestamp, 20);
    putU16BE(b + 56, _data._machine);
    putU16BE(b + 58, _data._major);
    putU16BE(b + 60, _data._minor);
    b[62] = _data._quality;
    putU16BE(b + 64, _data._numPieces);
    return _writeBytes(accessor, b, PROJECT_SIZE);
}
