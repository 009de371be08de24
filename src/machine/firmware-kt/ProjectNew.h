// Reads an older-line program one framed command at a time: checks the frame,
// reads the big-endian payload by command type and program version, and hands
// the command to the runner. Raster and vector commands point at a data block
// elsewhere in the program; the reader moves there for the carving operation
// and back to the next command afterwards.
#pragma once

#include "machine/firmware-kt/Bit.h"
#include "machine/firmware-kt/CommandType.h"

#include <cstdint>

namespace KT {

class FileUtil;

class ProjectNew {
public:
    // Results of ParseCommand besides 0.
    enum Result {
        NoBoard = 23,
        BadHeader = 52,
        HeaderUnreadable = 53,
        UnknownType = 54,
        BitIndexMissing = 55,
        NameShort = 56,
        RasterData = 57,
        VectorNameShort = 58,
        VectorMinSize = 59,
        VectorData = 60,
        EdgeMinSize = 61,
        DrillMinSize = 62,
        OldBoardHeader = 63,
    };

    static uint8_t bitCnt;       // bits the program declared
    static uint16_t pieceCount;  // pieces of the program, 1 after a reset
    static Bit_t bitList[19];    // the program's bit slots; declared bits fill 0 .. bitCnt − 1
    static const Bit_t* cuttingBit; // the bit for cutting out, or null

    // Binds the reader to an open program at its start: piece count 1, no
    // header read, no return position.
    void start(FileUtil* file);
    void release() { _file = nullptr; }
    // Everything back to power-up, the units and version included.
    void reset();

    int ParseCommand(command_type& command);
    void getLastCommand(command_type& command) const { command = _cmd; }

    uint16_t unitsPerInch() const { return _upi; }
    uint16_t version() const { return _version; }
    uint8_t bitCount() const { return _bitCount; }
    float thickness() const { return _thickness; }
    float width() const { return _width; }
    float length() const { return _length; }
    uint16_t extraWord() const { return _extra; }
    uint32_t returnPosition() const { return _returnPosition; }

private:
    uint32_t _u(int bytes);
    int32_t _s(int bytes);
    float _perInch(uint32_t raw, uint16_t upi) const { return float(raw) / float(upi); }
    int _parse();
    int _dataBlock(uint32_t offset, int failure);
    int _loadWood();
    int _raster();
    int _vector(bool through);
    int _projectInfo();
    int _edgeRout();
    int _drill();
    int _bitEntry();
    int _boardHeader();
    int _keyhole();

    FileUtil* _file = nullptr;
    uint8_t _bitCount = 0;
    uint8_t _bitIndex = 0;
    uint16_t _upi = 0;
    uint16_t _version = 0;
    uint16_t _second = 0;
    uint16_t _extra = 0;
    float _thickness = 0.0f;
    float _width = 0.0f;
    float _length = 0.0f;
    int _state = 0; // 0 nothing read, 1 header read, 2 command parsed
    int _type = 0;
    command_type _cmd;
    char _name[vector_cmd_type::kNameCapacity + 1] = {};
    uint32_t _dataOffset = 0;
    uint32_t _returnPosition = 0;
};

// The firmware's one reader.
extern ProjectNew reader;

} // namespace KT
