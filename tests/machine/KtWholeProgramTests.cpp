// A whole older-line program with every kind of command, emulated at every
// quality: no error, times that grow with the quality, and on a rotary
// board the operations a cylinder cannot take are skipped.
#include "KtProgram.h"

#include "machine/firmware-kt/CommandType.h"
#include "machine/firmware-kt/EmulateKT.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/ProjectMenu.h"

#include <gtest/gtest.h>

#include <set>

namespace ktwholeprogramtests {

using namespace KT;

namespace {

// Global because the hook is a plain function pointer with no room for a context; commandsMoving
// clears it before each run.
std::set<int> s_commandsMoving; // commands that queued a move

// The arguments are ignored: what is stored is the command number in MWMCommand at the moment of
// the call. Many points of one command leave one entry.
void recordCommand(int32_t, int32_t, int32_t, float) { s_commandsMoving.insert(MWMCommand); }

// A path block: points with depth bytes (or none) and check bytes.
QByteArray path(const std::vector<std::pair<int, int>>& points, int depth)
{
    // A two-byte count, high byte first, then one record per point.
    QByteArray b;
    b.append(char(points.size() >> 8));
    b.append(char(points.size() & 0xFF));
    for (const auto& [x, y] : points) {
        QByteArray r;
        // High bytes first, the top two bits of x's first byte cleared: x = 2500, y = 1000 gives
        // 00 09 C4 03 E8.
        r.append(char((x >> 16) & 0x3F)).append(char(x >> 8)).append(char(x)).append(char(y >> 8)).append(char(y));
        if (depth >= 0)
            r.append(char(depth));
        // The check byte restarts at 0 for each point and covers the depth byte too. It is rotated
        // left by one bit before each byte is added, modulo 256: 00 09 C4 03 E8 with depth 64
        // (hex) runs 00, 09, D6, B0, 49 and ends at F6.
        uint8_t sum = 0;
        for (char c : r)
            sum = uint8_t(uint8_t((sum << 1) | (sum >> 7)) + uint8_t(c));
        b.append(r).append(char(sum));
    }
    return b;
}

// Every command kind on a two-face board (or a rotary blank), three bits.
QByteArray everything(bool rotary)
{
    KtProgram p;
    p.info(8).quality(2);
    if (rotary)
        p.board(1000, 1.0, 12, 8, 0x40, 0x2000, 0.5, 1.0);
    else
        p.board(1000, 0.75, 8, 12, 0x0011, 0x4040);
    p.cmd(11).u8(3);
    p.cmd(12).u8(0).u16(125).u32(1).u16(1).u16(100).u16(150).u16(750);      // 1/8" carving
    p.cmd(12).u8(1).u16(125).u32(0x10).u16(2).u16(120).u16(130).u16(500);   // 1/8" cutting
    p.cmd(12).u8(2).u16(469).u32(0x4000).u16(11).u16(400).u16(600).u16(450); // keyhole
    p.load();
    // Pairs the offset of a placeholder with the path it must point to. The paths are appended
    // behind the commands, so their offsets are not known yet.
    std::vector<std::pair<int, QByteArray>> blocks;
    p.cmd(1).u8(0);
    const int raster = p.raster(1000, 1000, 1000, 500, 100);
    p.cmd(1).u8(1);
    p.cmd(4);
    // size() is read before u32(0) writes the placeholder, so it is the placeholder's own offset.
    blocks.push_back({p.size(), path({{2500, 1000}, {3500, 1000}, {3500, 2000}, {2500, 2000}, {2500, 1000}}, 100)});
    p.u32(0).u16(0).s24(0).s24(0).s16(100);
    p.cmd(6);
    blocks.push_back({p.size(), path({{4000, 1000}, {6000, 1000}, {6000, 3000}, {4000, 3000}, {4000, 1000}}, -1)});
    p.u32(0).u16(0x0305).s24(0).s24(0).u16(67).u16(250);
    p.cmd(10).u16(0).s24(7000).s24(2000).s16(300).s16(500);
    p.cmd(1).u8(2);
    p.cmd(14).u16(2).s24(8000).s24(2000).u16(300).u16(500);
    p.cmd(1).u8(1);
    p.cmd(9).u16(0).u16(0).u16(100);
    if (!rotary)
        p.load("board", true);
    p.end();
    // size() is now the offset at which the pattern gets appended, so this must come before
    // pattern().
    p.patch32(raster, uint32_t(p.size()));
    std::vector<std::vector<uint16_t>> rows(20, std::vector<uint16_t>(40));
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 40; ++c)
            rows[size_t(r)][size_t(c)] = uint16_t((r * 7 + c * 13) % 100);
    p.pattern(40, 100, rows);
    for (const auto& [at, block] : blocks) {
        p.patch32(at, uint32_t(p.size()));
        p.bytes.append(block);
    }
    return p.bytes;
}

// Runs the program once at its own quality, noting the commands that moved.
std::set<int> commandsMoving(const QByteArray& program)
{
    s_commandsMoving.clear();
    emulator_quality(0);
    emulator_init();
    // The cast hides the parameter list from the compiler, so recordCommand's signature must be
    // kept equal to the one the emulator calls.
    emulator_callback(EM_INPUT_POINT, reinterpret_cast<em_fn>(&recordCommand));
    FileUtil file(reinterpret_cast<const uint8_t*>(program.constData()), int32_t(program.size()));
    EXPECT_EQ(ProjectMenu::executeProject(file), 0);
    // Unhooked so that the emulateKT runs that follow do not call recordCommand.
    emulator_callback(EM_INPUT_POINT, nullptr);
    emulator_init();
    return s_commandsMoving;
}

// A line such as "GOOD: 0:12:30" gives 750: the first ": " ends the label and the remaining colons
// split the time. Anything but three parts gives -1, which fails the caller's comparison with a
// previous time of at least 0.
int seconds(const QString& line)
{
    const QStringList parts = line.section(QStringLiteral(": "), 1).split(QLatin1Char(':'));
    return parts.size() == 3 ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt() : -1;
}

} // namespace

TEST(KtWholeProgram, EveryCommandAtEveryQuality)
{
    const QByteArray program = everything(false);
    const std::set<int> moving = commandsMoving(program);
    const QStringList lines = emulateKT(program);
    ASSERT_EQ(lines.size(), 4) << qPrintable(lines.join(QLatin1Char('\n')));
    const char* names[] = {"DRAFT", "GOOD", "BEST", "OPTIMAL"};
    int previous = 0;
    for (int q = 0; q < 4; ++q) {
        EXPECT_TRUE(lines[q].startsWith(QLatin1String(names[q]))) << qPrintable(lines[q]);
        const int s = seconds(lines[q]);
        EXPECT_GE(s, previous) << qPrintable(lines[q]);
        previous = s;
    }
    for (int c : {CMD_RASTER, CMD_VECTOR, CMD_VECTOR_THROUGH, CMD_DRILL, CMD_KEYHOLE, CMD_EDGE_ROUT})
        EXPECT_TRUE(moving.count(c)) << "command " << c << " moved nothing";
    // A second emulation in the same process must repeat the first, so no state may carry over
    // between them.
    EXPECT_EQ(emulateKT(program), lines);
}

TEST(KtWholeProgram, RotaryBoardSkipsWhatACylinderCannotTake)
{
    const QByteArray program = everything(true);
    const std::set<int> moving = commandsMoving(program);
    const QStringList lines = emulateKT(program);
    ASSERT_EQ(lines.size(), 4) << qPrintable(lines.join(QLatin1Char('\n')));
    // These two must still move; otherwise a program that stopped early would pass the checks
    // below.
    EXPECT_TRUE(moving.count(CMD_RASTER));
    EXPECT_TRUE(moving.count(CMD_VECTOR));
    for (int c : {CMD_VECTOR_THROUGH, CMD_DRILL, CMD_KEYHOLE, CMD_EDGE_ROUT})
        EXPECT_FALSE(moving.count(c)) << "command " << c << " ran on a rotary board";
}

} // namespace ktwholeprogramtests
