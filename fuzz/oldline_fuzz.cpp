// Reads older-line machine programs: the framed commands, their payloads and data blocks, the board-size query, and a whole emulation of the program per quality.
#include "FuzzSupport.h"

#include "KtProgram.h"

#include "machine/firmware-kt/EmulateKT.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/ProjectNew.h"

#include <cstddef>
#include <cstdint>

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
        if (cmd.type == KT::CMD_RASTER || cmd.type == KT::CMD_VECTOR || cmd.type == KT::CMD_VECTOR_THROUGH) {
            KT::pattern.reset();
            uint8_t b = 0;
            for (int n = 0; n < 600 && KT::pattern.next(file, b) == 0; ++n) {
            }
        }
    }
    KT::reader.release();

    KT::emulator_init();
    KT::FileUtil again(data, int32_t(size));
    float w = 0, l = 0, t = 0;
    KT::projectType_enum type = KT::PROJECT_FLAT;
    KT::ProjectMenu::projectGetBoardSize(again, &w, &l, &t, &type);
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

    KtProgram old;
    old.info(5).board(100, 0.75, 8, 12).info(1).cmd(4).u32(0).u16(0).s24(1).s24(2).s16(3).u8(3).text("abc", 3).end();
    seeds.add(QStringLiteral("legacy-vector"), old.bytes);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readCommands(data, size);
    emulateKT(FuzzSupport::bytes(data, size));
    return 0;
}
