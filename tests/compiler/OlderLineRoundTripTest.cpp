// Older-line programs written by the builder and read back by the machine's
// command reader, field by field.
#include "compiler/Script.h"
#include "compiler/Script3.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/ProjectNew.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace olderlineroundtriptest {

using namespace KT;

namespace {

// Every command up to the end, in order.
std::vector<command_type> readBack(const QByteArray& program, int* failure)
{
    emulator_init();
    FileUtil file(reinterpret_cast<const uint8_t*>(program.constData()), int32_t(program.size()));
    file.open();
    ProjectNew reader;
    reader.start(&file);
    std::vector<command_type> out;
    *failure = 0;
    // The cap ends the loop for a program that never yields an end command. *failure then stays 0,
    // so a zero alone does not prove a complete read; the last command has to be looked at too.
    for (int i = 0; i < 200; ++i) {
        command_type c;
        const int r = reader.ParseCommand(c);
        if (r != 0) {
            *failure = r;
            break;
        }
        // Stored before its type is tested, so the end command is the last element of a complete
        // read.
        out.push_back(c);
        if (c.type == CMD_END)
            break;
    }
    return out;
}

// Returns a pointer into the caller's vector, which must stay alive and unchanged while the
// pointer is used. It is null when no command has the type, hence the ASSERT_TRUE before each
// dereference.
const command_type* first(const std::vector<command_type>& cmds, int type)
{
    for (const auto& c : cmds)
        if (c.type == type)
            return &c;
    return nullptr;
}

} // namespace

TEST(OlderLineRoundTrip, EveryCutKindReadsBack)
{
    // 12 x 8 in at 32 units per inch, 0.75 in thick.
    Board board(32, 384, 256, 24, Board::Inches, QStringLiteral("Sign"), false, false, false, false);
    Bit bit(QStringLiteral("1/4 Straight"), Bit::Straight, 0.25f, 0, 0);
    bit.description.id = 0;
    Script s(3, QStringLiteral("P"), 1, 2, QUALITY_GOOD, nullptr);
    s.addBoard(&board, 0);
    s.addFace(0);
    s.vectorBegin(&bit, 0, 8);
    s.vectorPoint(40, 40, 4);
    s.vectorPoint(80, 40, 4);
    // The only point at 6 units; the other two are at 4. The depth read back below, 6/32 in, is
    // therefore that of the deepest point and not of the first.
    s.vectorPoint(80, 80, 6);
    s.vectorEnd();
    s.drill(0, &bit, 8.0, 100.0, 100.0, 8);
    // Both slots are 20 units long (200 to 180 and 200 to 220) and 10 deep, so they read back with
    // equal lengths and differ in their flags.
    s.keyhole(200, 100, &bit, 180, 100, 10); // towards -X
    s.keyhole(200, 150, &bit, 220, 150, 10); // towards +X
    s.edgeRout(&bit, 12, 4, 8, false);
    const QByteArray program = s.data();
    ASSERT_FALSE(program.isEmpty()) << s.errorText().toStdString();

    // Starts at -1 so that the check for 0 passes only if readBack() has set it.
    int failure = -1;
    const auto cmds = readBack(program, &failure);
    ASSERT_EQ(failure, 0);
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back().type, CMD_END);

    const command_type* header = first(cmds, CMD_BOARD_HEADER);
    ASSERT_TRUE(header);
    // The reader gives inches and the board was built in units: 256/32 = 8 wide, 384/32 = 12 long,
    // 24/32 = 0.75 thick.
    EXPECT_FLOAT_EQ(header->boardHeader.width, 8.0f);
    EXPECT_FLOAT_EQ(header->boardHeader.length, 12.0f);
    EXPECT_FLOAT_EQ(header->boardHeader.thickness, 0.75f);
    EXPECT_EQ(header->boardHeader.faceFlags, 0x2000 | 0x01 | 0x40); // one face, the top; a through hole

    const command_type* wood = first(cmds, CMD_LOAD_WOOD);
    ASSERT_TRUE(wood);
    // The name comes back padded with blanks, and the string comparison includes them.
    EXPECT_STREQ(wood->loadWood.name, "Sign                ");

    const command_type* drill = first(cmds, CMD_DRILL);
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->drill.flags, 0x201);
    EXPECT_EQ(drill->drill.x, 100);
    EXPECT_FLOAT_EQ(drill->drill.diameter, 0.25f);
    EXPECT_FLOAT_EQ(drill->drill.minSize, 0.25f);

    std::vector<int> directions;
    for (const auto& c : cmds)
        if (c.type == CMD_KEYHOLE) {
            directions.push_back(c.keyhole.flags);
            EXPECT_FLOAT_EQ(c.keyhole.length1, 10.0f / 32); // depth
            EXPECT_FLOAT_EQ(c.keyhole.length2, 20.0f / 32); // slot length
        }
    // Sorted because the order of the two keyholes in the program is not part of the check, only
    // that there is one of each flag value.
    std::sort(directions.begin(), directions.end());
    EXPECT_EQ(directions, (std::vector<int>{2, 3}));

    const command_type* edge = first(cmds, CMD_EDGE_ROUT);
    ASSERT_TRUE(edge);
    EXPECT_FLOAT_EQ(edge->edgeRout.depth, 4.0f / 32); // the edge inset
    EXPECT_EQ(edge->edgeRout.count, 12);              // the rout depth

    const command_type* vec = first(cmds, CMD_VECTOR);
    ASSERT_TRUE(vec);
    EXPECT_FLOAT_EQ(vec->vector.depth, 6.0f / 32);
    // The mask requires both bits to be set and ignores the rest of the flags.
    EXPECT_EQ(vec->vector.flags & 0x600, 0x600);

    // The metadata the facade patches sits behind the end command.
    QByteArray patched = program;
    EXPECT_TRUE(Script::setQualityKT(patched, {10, 20, 30, 40}, QUALITY_OPTIMAL, 0));
    EXPECT_EQ(uint8_t(patched[Script3::QualityOffset]), 4);
}

TEST(OlderLineRoundTrip, PassDepthBelowASixteenthIsRaised)
{
    Board board(32, 384, 256, 24, Board::Inches, QStringLiteral("B"), false, false, false, false);
    Bit bit(QStringLiteral("1/4 Straight"), Bit::Straight, 0.25f, 0, 0);
    Script s(3, QStringLiteral("P"), 1, 2, QUALITY_GOOD, nullptr);
    s.addBoard(&board, 0);
    s.addFace(0);
    s.edgeRout(&bit, 12, 4, 1, false); // 1/32 in
    int failure = -1;
    const auto cmds = readBack(s.data(), &failure);
    ASSERT_EQ(failure, 0);
    const command_type* edge = first(cmds, CMD_EDGE_ROUT);
    ASSERT_TRUE(edge);
    // The pass depth asked for is 1 unit, 1/32 = 0.03125 in. A sixteenth is 2 units at this
    // resolution, so 0.0625 in has to come back.
    EXPECT_FLOAT_EQ(edge->edgeRout.minSize, 2.0f / 32);
}

} // namespace olderlineroundtriptest
