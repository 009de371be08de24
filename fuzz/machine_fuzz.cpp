// Reads the point data of G-code operations as the emulated newer-line firmware runs them (every point format, short data, resumes).
#include "machine/firmware/Bit.h"
#include "machine/firmware/Board.h"
#include "machine/firmware/GCode.h"
#include "machine/stream/DataAccessor.h"
#include "machine/stream/OpGCode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Bytes : DataAccessor {
    const uint8_t* data;
    int size;
    int pos = 0;
    Bytes(const uint8_t* d, int n) : data(d), size(n) {}
    int dataOffset() const override { return pos; }
    int setDataOffset(int o) override { return pos = std::clamp(o, 0, size); }
    int readData(unsigned char* b, int n) override
    {
        n = std::max(0, std::min(n, size - pos));
        std::memcpy(b, data + pos, size_t(n));
        pos += n;
        return n;
    }
    int writeData(const unsigned char*, int) override { return 0; }
};

// Takes every move and reports a small rotary board, so the held-Z and
// clearance paths run too.
class Board : public HB2::Board {
public:
    BoardTypeEnum boardType() const override { return BOARD_ROTARY; }
    HB2::Point<float> getSizePhys() const override { return {0, 10, 4, 1}; }
    using HB2::Board::moveTo;
    void moveTo(HB2::Point<float>, float, bool) override { ++moves; }
    void moveTo(HB2::Point<float>, float, float, bool) override { ++moves; }
    void axisMoveTo(Axis, float, bool) override {}
    void flush(bool) override {}
    void setSurfaceOffset(float) override {}
    unsigned moves = 0;
};

class Bit : public HB2::Bit {
public:
    Bit()
    {
        CarveDataType table;
        table.v1 = 2;
        _setCarve(BIT_CARVE_RASTER, table);
        _setCarve(BIT_CARVE_VECTOR, table);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Flags, kind, a resume skip in points, a length in bytes, then the data.
    if (size < 6 || size > (1u << 20))
        return 0;
    OpGCode op;
    op.setFlags(uint16_t(data[0] & 0x1F));
    op.setOpType(GCodeKindEnum(data[1] % 6));
    const unsigned skip = data[2] * 16u;
    const uint32_t claimed = uint32_t(data[3]) << 16 | uint32_t(data[4]) << 8 | data[5];
    Bytes reader(data + 6, int(size - 6));
    static const unsigned char none = 0;
    op.setData(&none, std::min<uint32_t>(claimed, uint32_t(size) * 2));
    Board board;
    Bit bit;
    GCode gcode(&bit, &board, &op, &reader);
    if (gcode.init())
        return 0;
    int progress = 0;
    unsigned tracker = 64;
    gcode.run(progress, &tracker, skip);
    if (progress < 0 || progress > 1000)
        __builtin_trap();
    return 0;
}
