/*
 * Turns program bytes into command records. ParseCommand reads a four-byte header, admits its type
 * according to whether the units are known yet, and lets _parse choose the payload reader. Units
 * and version found in earlier commands decide the layout and scale of later payloads, so commands
 * must be parsed in program order. Raster and vector commands leave the file at their data block,
 * and the next ParseCommand first returns to the saved position. The file is borrowed and has to
 * outlive the reading.
 */
#include "machine/firmware-kt/ProjectNew.h"

#include "machine/firmware-kt/FileUtil.h"

#include <algorithm>

namespace KT {

ProjectNew reader;
uint8_t ProjectNew::bitCnt = 0;
uint16_t ProjectNew::pieceCount = 1;
Bit_t ProjectNew::bitList[19];
const Bit_t* ProjectNew::cuttingBit = nullptr;

namespace {
// Smallest minimum size a command may ask for, in inches.
constexpr float kMinSizeFloor = 0.0625f;
} // namespace

// Units and version of the previous program survive this call. To read a program independently of
// the last one, call reset first, as projectGetBoardSize does.
void ProjectNew::start(FileUtil* file)
{
    _file = file;
    _state = 0;
    _returnPosition = 0;
    pieceCount = 1;
}

void ProjectNew::reset()
{
    *this = ProjectNew{};
    // Assigning a fresh reader does not reach the static members, so they are cleared one by one.
    bitCnt = 0;
    pieceCount = 1;
    for (auto& b : bitList)
        b = Bit_t{};
    cuttingBit = nullptr;
}

// Big-endian unsigned field; bytes missing at the end of the program count as 0.
uint32_t ProjectNew::_u(int bytes)
{
    // Takes at most 4 bytes. Bytes 01 02 03 give 66051; a two-byte field with just 0x12 left gives
    // 0x1200.
    uint8_t b[4] = {0, 0, 0, 0};
    _file->read(b, bytes);
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | b[i];
    return v;
}

int32_t ProjectNew::_s(int bytes)
{
    const uint32_t v = _u(bytes);
    const uint32_t sign = 1u << (8 * bytes - 1);
    // Flipping the sign bit and subtracting it extends the sign: three bytes FF FF FE become
    // 0x7FFFFE, less 0x800000 is -2. The 64-bit subtraction keeps four-byte fields from
    // overflowing.
    return int32_t(int64_t(v ^ sign) - int64_t(sign));
}

int ProjectNew::ParseCommand(command_type& command)
{
    if (!_file)
        return HeaderUnreadable;
    // State 1 means a header was accepted but its command was not completed. Another call then
    // tries the same type again from the current position without reading a header.
    if (_state != 1) {
        // Zero can mean "none" because a saved position lies behind at least one header and
        // payload.
        if (_returnPosition != 0) {
            if (_file->isOpen())
                _file->seek(_returnPosition);
            _returnPosition = 0;
        }
        uint8_t h[4] = {0, 0, 0, 0};
        // A program that stops without an end command also ends here, not as a finished run.
        if (_file->read(h, 4) != FileUtil::kOk)
            return HeaderUnreadable;
        // The fourth byte is the complement of the type: type 5 must be followed by 0xFA.
        if (h[0] != 0xE3 || h[1] != 0x3E || h[3] != (h[2] ^ 0xFF))
            return BadHeader;
        _state = 1;
        _type = h[2];
    }

    if (_upi == 0) {
        // Until a board is declared only the project's own commands are known.
        switch (_type) {
        case CMD_PROJECT_INFO:
        case CMD_QUALITY:
        case CMD_BIT_HEADER:
        case CMD_BOARD_HEADER:
        case CMD_END:
            break;
        default:
            return NoBoard;
        }
    } else if (_type != CMD_END && (_type < CMD_LOAD_BIT || _type > CMD_KEYHOLE)) {
        return UnknownType;
    }

    // Starting from an empty command keeps fields that a version or flag leaves out from showing
    // the previous command's values.
    _cmd = command_type{};
    _cmd.type = uint8_t(_type);
    const int r = _parse();
    if (r != 0)
        return r;
    // Taken after parsing, so a project info command already carries its own version.
    _cmd.version = _version;
    _state = 2;
    getLastCommand(command);
    return 0;
}

int ProjectNew::_parse()
{
    switch (_type) {
    case CMD_LOAD_BIT: {
        uint8_t b = 0;
        // Checked directly because _u would turn a missing byte into 0, which is a valid slot.
        if (_file->read(&b, 1) != FileUtil::kOk)
            return BitIndexMissing;
        _bitIndex = b;
        _cmd.loadBit.bit = b;
        return 0;
    }
    case CMD_LOAD_WOOD:
        return _loadWood();
    case CMD_RASTER:
        return _raster();
    case CMD_VECTOR:
        return _vector(false);
    case CMD_VECTOR_THROUGH:
        return _vector(true);
    case CMD_PROJECT_INFO:
        return _projectInfo();
    case CMD_QUALITY:
        // A missing byte reads as 0, which execQuality refuses.
        _cmd.quality.quality = uint8_t(_u(1));
        return 0;
    case CMD_EDGE_ROUT:
        return _edgeRout();
    case CMD_DRILL:
        return _drill();
    case CMD_BIT_HEADER:
        _bitCount = uint8_t(_u(1));
        _cmd.bitHeader.count = _bitCount;
        return 0;
    case CMD_BIT_ENTRY:
        return _bitEntry();
    case CMD_BOARD_HEADER:
        return _boardHeader();
    case CMD_KEYHOLE:
        return _keyhole();
    default: // the refused command and the end carry nothing
        return 0;
    }
}

int ProjectNew::_dataBlock(uint32_t offset, int failure)
{
    // A pending return position means a block was already entered; saving another would lose the
    // way back to the next command.
    if (_returnPosition != 0)
        return failure;
    _dataOffset = offset;
    // Must come after the last payload field, since this position is taken as the next command's
    // header.
    _returnPosition = _file->position();
    if (!_file->seek(offset))
        return failure;
    return 0;
}

int ProjectNew::_loadWood()
{
    auto& c = _cmd.loadWood;
    int r = 0;
    if (_file->read(c.name, 20) != FileUtil::kOk)
        r = NameShort; // the rest is still read
    c.name[20] = 0;
    const uint32_t w = _u(2);
    // The top bit is the flip in all formats, but the rest depends on version: before 5 the low 12
    // bits are the units, so 0x83E8 is flipped with 1000 units per inch.
    c.flipped = (w & 0x8000) ? 1 : 0;
    if (_version >= 5) {
        c.extra = uint8_t(w & 0x3F);
        c.upi = _upi;
        return r;
    }
    const auto upi = uint16_t(w & 0x0FFF);
    const uint32_t thickness = _u(2);
    const uint32_t width = _u(3);
    const uint32_t length = _u(3);
    const uint32_t flags = _version == 4 ? _u(2) : 0;
    // Tested before the divisions below; the reader's previous units stay in force.
    if (upi == 0)
        return NoBoard;
    c.upi = upi;
    c.thickness = _perInch(thickness, upi);
    c.width = _perInch(width, upi);
    c.length = _perInch(length, upi);
    c.flags = uint16_t(flags);
    _upi = upi;
    _thickness = c.thickness;
    _width = c.width;
    _length = c.length;
    _extra = c.flags;
    return r;
}

int ProjectNew::_raster()
{
    auto& c = _cmd.raster;
    const uint32_t offset = _u(4);
    c.flags = _version != 0 ? uint16_t(_u(2)) : 0;
    c.upi = _upi;
    c.x = _s(3);
    c.y = _s(3);
    c.top = int16_t(_s(2)); // the pattern's top may lie below the surface
    c.xExtent = _s(3);
    c.yExtent = _s(3);
    c.depth = uint16_t(_u(2));
    c.file = _file;
    return _dataBlock(offset, RasterData);
}

int ProjectNew::_vector(bool through)
{
    auto& c = _cmd.vector;
    const uint32_t offset = _u(4);
    c.flags = _version != 0 ? uint16_t(_u(2)) : 0;
    c.upi = _upi;
    c.x = _s(3);
    c.y = _s(3);
    if (!through && _version >= 2)
        c.depth = float(_s(2)) / float(_upi);
    if (c.flags & 0x10)
        c.value1 = _perInch(_u(2), _upi);
    // One word serves both values; flag 0x40 then replaces value3 with a word of its own. At 1000
    // units, words 250 and 125 give 0.25 and 0.125.
    if (c.flags & 0x20)
        c.value2 = c.value3 = _perInch(_u(2), _upi);
    if (c.flags & 0x40)
        c.value3 = _perInch(_u(2), _upi);
    if (!through && _version <= 1) {
        // A legacy name: kept up to the field's capacity, the rest consumed.
        const uint32_t n = _u(1);
        // The length is one byte, so 255 holds any name.
        uint8_t bytes[255];
        const uint32_t before = _file->position();
        _file->read(bytes, int(n));
        // Measured from the file position, so a name cut short by the end of the program is
        // noticed and just the bytes that arrived are copied.
        const uint32_t got = _file->position() - before;
        const uint32_t kept = std::min<uint32_t>(got, vector_cmd_type::kNameCapacity);
        std::copy(bytes, bytes + kept, _name);
        _name[kept] = 0;
        c.nameLength = uint8_t(kept);
        c.name = _name;
        if (got != n)
            return VectorNameShort;
    }
    // Before version 6 these two flags add no words, so reading on the flag alone would shift the
    // rest of the payload.
    if ((c.flags & 0x100) && _version >= 6)
        c.mode = uint16_t(_u(2));
    if ((c.flags & 0x200) && _version >= 6) {
        c.minSize = _perInch(_u(2), _upi);
        // At 1000 units per inch 62 is refused and 63 passes.
        if (c.minSize < kMinSizeFloor)
            return VectorMinSize;
    }
    c.file = _file;
    return _dataBlock(offset, VectorData);
}

int ProjectNew::_projectInfo()
{
    auto& c = _cmd.info;
    c.version = uint16_t(_u(2));
    // Stored at once because the rest of this payload and later commands are laid out by it. The
    // range check is left to execProjectInfo.
    _version = c.version;
    if (c.version != 0)
        c.second = uint16_t(_u(2));
    _second = c.second;
    c.pieceCount = uint16_t(_u(2));
    pieceCount = c.pieceCount;
    if (c.version >= 5) {
        for (auto& v : c.values)
            v = _u(4);
        _file->read(c.field, int(sizeof c.field));
    }
    return 0;
}

int ProjectNew::_edgeRout()
{
    auto& c = _cmd.edgeRout;
    c.flags = uint16_t(_u(2));
    c.upi = _upi;
    if (_version >= 3)
        c.depth = _perInch(_u(2), _upi);
    c.count = uint16_t(_u(2));
    if ((c.flags & 0x200) && _version >= 6) {
        c.minSize = _perInch(_u(2), _upi);
        if (c.minSize < kMinSizeFloor)
            return EdgeMinSize;
    }
    return 0;
}

int ProjectNew::_drill()
{
    auto& c = _cmd.drill;
    c.flags = uint16_t(_u(2));
    c.upi = _upi;
    c.x = _s(3);
    c.y = _s(3);
    // With flag 1 set the payload has no top word, and the next word is already the diameter.
    if (!(c.flags & 1))
        c.top = float(_s(2)) / float(_upi);
    c.diameter = float(_s(2)) / float(_upi);
    if ((c.flags & 0x200) && _version >= 6) {
        c.minSize = _perInch(_u(2), _upi);
        if (c.minSize < kMinSizeFloor)
            return DrillMinSize;
    }
    return 0;
}

int ProjectNew::_bitEntry()
{
    auto& c = _cmd.bitEntry;
    c.index = uint8_t(_u(1));
    // The program gives diameters and the command holds radii: 125 at 1000 units is 0.0625 inch.
    // ParseCommand refuses bit entries while the units are 0, so the division is defined.
    c.size1 = float(_u(2)) * 0.5f / float(_upi);
    c.typeMask = _u(4);
    c.profile = uint16_t(_u(2));
    c.size2 = float(_u(2)) * 0.5f / float(_upi);
    c.size3 = float(_u(2)) * 0.5f / float(_upi);
    c.length = _perInch(_u(2), _upi);
    return 0;
}

int ProjectNew::_boardHeader()
{
    auto& c = _cmd.boardHeader;
    const auto upi = uint16_t(_u(2));
    const uint32_t thickness = _u(2);
    const uint32_t width = _u(3);
    const uint32_t length = _u(3);
    const auto boardFlags = uint16_t(_u(2));
    const auto faceFlags = uint16_t(_u(2));
    const uint32_t extra1 = _u(2);
    const uint32_t extra2 = _u(2);
    // Refused after the payload is consumed; units and size of the reader stay unchanged.
    if (_version < 5)
        return OldBoardHeader;
    if (upi == 0)
        return NoBoard;
    c.upi = upi;
    c.thickness = _perInch(thickness, upi);
    c.width = _perInch(width, upi);
    c.length = _perInch(length, upi);
    c.boardFlags = boardFlags;
    c.faceFlags = faceFlags;
    c.extra1 = _perInch(extra1, upi);
    c.extra2 = _perInch(extra2, upi);
    // From here on the units scale later payloads and open ParseCommand to the board's commands.
    _upi = upi;
    _thickness = c.thickness;
    _width = c.width;
    _length = c.length;
    _extra = boardFlags;
    return 0;
}

int ProjectNew::_keyhole()
{
    auto& c = _cmd.keyhole;
    c.flags = uint16_t(_u(2));
    c.upi = _upi;
    c.x = _s(3);
    c.y = _s(3);
    c.length1 = _perInch(_u(2), _upi);
    c.length2 = _perInch(_u(2), _upi);
    return 0;
}

} // namespace KT
