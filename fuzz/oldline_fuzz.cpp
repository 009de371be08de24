// Reads older-line machine programs: the framed commands, their payloads and data blocks (pattern rows and vector paths), the board-size query, and a whole emulation of the program at one quality (every carving operation).
#include "FuzzSupport.h"

#include "KtProgram.h"

#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/ProjectNew.h"
#include "machine/firmware-kt/Raster.h"
#include "machine/firmware-kt/Vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void readCommands(const uint8_t* data, size_t size)
{
    KT::emulator_init();
    KT::FileUtil file(data, int32_t(size));
    file.open();
    KT::reader.start(&file);
    for (int i = 0; i < 10000; ++i) {
        KT::command_type cmd;
        if (KT::reader.ParseCommand(cmd) != 0 || cmd.type == KT::CMD_END)
            break;
        if (cmd.type == KT::CMD_RASTER) {
            // The pattern header, then a few rows through the row decoder.
            KT::pattern.reset();
            uint8_t h[6] = {};
            int r = 0;
            for (int k = 0; k < 6 && r == 0; ++k)
                r = KT::pattern.next(file, h[k]);
            const int columns = (h[0] << 8) | h[1];
            const auto maxHeight = uint16_t((h[4] << 8) | h[5]);
            std::vector<int16_t> row(static_cast<size_t>(columns));
            for (int n = 0; n < 4 && r == 0 && columns > 0; ++n)
                r = KT::readRow(file, columns, row.data(), 3290, maxHeight);
        } else if (cmd.type == KT::CMD_VECTOR || cmd.type == KT::CMD_VECTOR_THROUGH) {
            // The path, measured: every element read with its check byte, no motion.
            KT::VectorPassArgs a;
            a.upi = cmd.vector.upi;
            a.flags = KT::PASS_MEASURE | ((cmd.vector.flags & 0x400) ? KT::PASS_SECOND_DEPTH : 0);
            a.constantDepth = cmd.type == KT::CMD_VECTOR_THROUGH ? 82 : -1;
            int64_t travelled = 0;
            int64_t inside = 0;
            KT::CarveVectorPattern(file, a, &travelled, &inside);
        }
    }
    KT::reader.release();

    KT::emulator_init();
    KT::FileUtil again(data, int32_t(size));
    float w = 0, l = 0, t = 0;
    KT::projectType_enum type = KT::PROJECT_FLAT;
    KT::ProjectMenu::projectGetBoardSize(again, &w, &l, &t, &type);
}

// The emulation plans every step of the motion a program asks for, so its
// time follows the carve's length: a few hundred bytes can ask for hours of
// drilling (the corpus holds programs of up to 200 million points, seconds
// each even in the ordinary build). Past a budget of planned points the
// harness ends the run as an operator's abort does; every later point would
// run the same planner. The seeds of a vector path (12,500 points), a relief
// and a hole with a keyhole (6,400) run whole; the edge rout of a board's
// outline (84,000 for 3 x 1.5 inches) ends at the budget. A budget that lets such
// programs run for 300,000 points spends a sixth of a second on each input
// under the sanitizers, and the fuzzer, finding them rich, picks them most.
constexpr long kPointBudget = 20000;
long s_points = 0;

void countPoint(int32_t, int32_t, int32_t)
{
    if (++s_points == kPointBudget)
        KT::exthrow(12, 0);
}

// The program at one quality, picked by the input's length so that every
// quality stays within one added byte: the emulation's motion planning is
// most of an input's time, and the carve-time estimate's four runs (one a
// quality, each from a fresh firmware state) would spend four times as long
// on the same reader.
void emulateOneQuality(const uint8_t* data, size_t size)
{
    KT::emulator_init();
    s_points = 0;
    KT::emulator_callback(KT::EM_OUTPUT_POINT, reinterpret_cast<KT::em_fn>(&countPoint));
    KT::emulator_quality(int16_t(1 + size % 4));
    if (KT::emulator_run(data, int32_t(size)) == 0)
        KT::emulator_flush();
    KT::em_status status{};
    KT::emulator_status(&status);
    KT::emulator_init();
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    KtProgram endOnly;
    endOnly.info(8).quality(2).end();
    seeds.add(QStringLiteral("end-only"), endOnly.bytes);

    KtProgram board;
    board.info(8).quality(2).board(1000, 0.75, 8, 12).cmd(11).u8(1);
    board.cmd(12).u8(0).u16(125).u32(0x80000001).u16(0).u16(0).u16(0).u16(750);
    board.cmd(1).u8(0).load().end();
    seeds.add(QStringLiteral("board"), board.bytes);

    KtProgram raster;
    raster.info(8).quality(1).board(1000, 0.75, 8, 12).cmd(3);
    const int at = raster.size();
    raster.u32(0).u16(0).s24(0).s24(0).s16(0).s24(1000).s24(1000).u16(100).end();
    raster.patch32(at, uint32_t(raster.size()));
    raster.u16(2).u16(2).u16(255).raw({0, 0, 0, 0, 0, 0, 0, 0});
    seeds.add(QStringLiteral("raster"), raster.bytes);

    KtProgram relief;
    relief.info(8).quality(2).board(1000, 0.75, 8, 12, 0x0011).cmd(11).u8(1);
    relief.cmd(12).u8(0).u16(125).u32(1).u16(1).u16(100).u16(150).u16(750).load();
    const int reliefAt = relief.raster(1000, 1000, 300, 200, 200);
    relief.end();
    relief.patch32(reliefAt, uint32_t(relief.size()));
    relief.pattern(3, 100, {{0, 50, 100}, {20, 100, 60}, {0, 0, 10}});
    seeds.add(QStringLiteral("relief"), relief.bytes);

    // A vector path of two points and a curve (two control points), depth bytes and check bytes.
    KtProgram outline;
    outline.info(8).quality(2).board(100, 0.75, 8, 12, 0x0011, 0x2040).cmd(11).u8(1);
    outline.cmd(12).u8(0).u16(12).u32(0x10).u16(2).u16(12).u16(13).u16(50).load();
    outline.cmd(4);
    const int outlineAt = outline.size();
    outline.u32(0).u16(0).s24(0).s24(0).s16(20).end();
    outline.patch32(outlineAt, uint32_t(outline.size()));
    outline.u16(4).raw({0x00, 0x00, 0x64, 0x00, 0x64, 0x14, 0x00}); // X 100, Y 100, depth 20
    outline.raw({0x80, 0x06, 0x40, 0x00, 0x0C, 0x80, 0x80, 0x09, 0x60, 0x00, 0x0C, 0x80}); // controls
    outline.raw({0x00, 0x00, 0xC8, 0x00, 0xC8, 0x14, 0x00});
    // Check bytes (rotate left, add) over each group.
    {
        auto sum = [&](int from, int to) {
            uint8_t c = 0;
            for (int i = from; i < to; ++i)
                c = uint8_t(uint8_t((c << 1) | (c >> 7)) + uint8_t(outline.bytes[i]));
            return char(c);
        };
        const int first = outline.size() - 26;
        outline.bytes[first + 6] = sum(first, first + 6);
        outline.bytes[outline.size() - 1] = sum(first + 7, outline.size() - 1);
    }
    seeds.add(QStringLiteral("outline"), outline.bytes);

    // A hole and a keyhole, and an edge rout of a small board.
    KtProgram ops;
    ops.info(8).quality(1).board(1000, 0.75, 8, 12, 0x0011, 0x2040).cmd(11).u8(2);
    ops.cmd(12).u8(0).u16(125).u32(0x10).u16(2).u16(120).u16(130).u16(500);
    ops.cmd(12).u8(1).u16(469).u32(0x4000).u16(11).u16(400).u16(600).u16(450).load();
    ops.cmd(1).u8(0).cmd(10).u16(0x200).s24(2000).s24(2000).s16(300).s16(200).u16(250);
    ops.cmd(1).u8(1).cmd(14).u16(0x12).s24(4000).s24(2000).u16(120).u16(200).end();
    seeds.add(QStringLiteral("operations"), ops.bytes);
    KtProgram rout;
    rout.info(8).quality(1).board(1000, 0.75, 3, 1.5, 0x0011, 0x2040).cmd(11).u8(1);
    rout.cmd(12).u8(0).u16(125).u32(0x10).u16(2).u16(120).u16(130).u16(500).load();
    rout.cmd(1).u8(0).cmd(9).u16(0).u16(0).u16(100).end();
    seeds.add(QStringLiteral("edge-rout"), rout.bytes);

    KtProgram old;
    old.info(5).board(100, 0.75, 8, 12).info(1).cmd(4).u32(0).u16(0).s24(1).s24(2).s16(3).u8(3).text("abc", 3).end();
    seeds.add(QStringLiteral("legacy-vector"), old.bytes);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readCommands(data, size);
    emulateOneQuality(data, size);
    return 0;
}
