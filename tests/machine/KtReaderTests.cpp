// The older-line command reader: framing, the board gate, payloads by program
// version, data blocks of raster and vector commands, the pattern byte reader.
#include "KtProgram.h"

#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/ProjectNew.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ktreadertests {

using namespace KT;

namespace {

struct Parsed {
    int result;
    command_type cmd;
};

// Reads commands until the end command or the first failure.
class Reading {
public:
    explicit Reading(const QByteArray& program) : bytes(program), file(data(), int32_t(bytes.size()))
    {
        emulator_init();
        file.open();
        reader.start(&file);
    }
    Parsed next()
    {
        Parsed p{};
        p.result = reader.ParseCommand(p.cmd);
        return p;
    }
    std::vector<Parsed> all()
    {
        std::vector<Parsed> out;
        for (int i = 0; i < 100; ++i) {
            out.push_back(next());
            if (out.back().result != 0 || out.back().cmd.type == CMD_END)
                break;
        }
        return out;
    }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(bytes.constData()); }

    QByteArray bytes;
    FileUtil file;
};

KtProgram withBoard(uint16_t upi = 1000)
{
    KtProgram p;
    p.info(8).quality(2).board(upi, 0.75, 8, 12);
    return p;
}

// The command written last, read through: its data offset (at `at`) is
// pointed at the end command that closes the program.
Parsed lastCommand(KtProgram p, int at)
{
    p.patch32(at, uint32_t(p.size()));
    p.end();
    std::vector<Parsed> got = Reading(p.bytes).all();
    EXPECT_EQ(got.back().cmd.type, CMD_END);
    EXPECT_GE(got.size(), 2u);
    return got.size() >= 2 ? got[got.size() - 2] : got.back();
}

} // namespace

TEST(KtReader, BoardHeaderFromHandWorkedBytes)
{
    // A 12 x 8 x 0.75 inch board at 1000 units per inch: width comes before length.
    const QByteArray header = QByteArray::fromHex("e33e0df2"
                                                  "03e8"
                                                  "02ee"
                                                  "001f40"
                                                  "002ee0"
                                                  "0000"
                                                  "2000"
                                                  "0000"
                                                  "0000");
    KtProgram p;
    p.info(8);
    p.bytes.append(header);
    p.end();
    Reading r(p.bytes);
    ASSERT_EQ(r.next().result, 0);
    const Parsed b = r.next();
    ASSERT_EQ(b.result, 0);
    EXPECT_EQ(b.cmd.type, CMD_BOARD_HEADER);
    EXPECT_EQ(b.cmd.boardHeader.upi, 1000);
    EXPECT_FLOAT_EQ(b.cmd.boardHeader.width, 8.0f);
    EXPECT_FLOAT_EQ(b.cmd.boardHeader.length, 12.0f);
    EXPECT_FLOAT_EQ(b.cmd.boardHeader.thickness, 0.75f);
    EXPECT_EQ(b.cmd.boardHeader.faceFlags, 0x2000);
    EXPECT_EQ(reader.unitsPerInch(), 1000);
}

TEST(KtReader, WriteThenReadKeepsWidthBeforeLength)
{
    KtProgram p = withBoard(254);
    p.end();
    std::vector<Parsed> got = Reading(p.bytes).all();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NEAR(got[2].cmd.boardHeader.width, 8.0f, 1e-5);
    EXPECT_NEAR(got[2].cmd.boardHeader.length, 12.0f, 1e-5);
    EXPECT_NEAR(got[2].cmd.boardHeader.thickness, 0.75f, 0.5f / 254);
    EXPECT_EQ(got[3].cmd.type, CMD_END);
}

TEST(KtReader, FramingFaults)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int result;
    };
    const Case cases[] = {
        {"check byte not the complement", QByteArray::fromHex("e33e07f7"), ProjectNew::BadHeader},
        {"first marker wrong", QByteArray::fromHex("e23e07f8"), ProjectNew::BadHeader},
        {"second marker wrong", QByteArray::fromHex("e33f07f8"), ProjectNew::BadHeader},
        {"ends inside a header", QByteArray::fromHex("e33e07"), ProjectNew::HeaderUnreadable},
        {"empty program", QByteArray(), ProjectNew::HeaderUnreadable},
    };
    for (const Case& c : cases) {
        Reading r(c.bytes);
        EXPECT_EQ(r.next().result, c.result) << c.name;
    }
}

TEST(KtReader, OnlyProjectCommandsBeforeABoard)
{
    struct Case {
        uint8_t type;
        int result;
    };
    const Case cases[] = {
        {CMD_LOAD_WOOD, ProjectNew::NoBoard}, {CMD_BIT_ENTRY, ProjectNew::NoBoard},
        {CMD_LOAD_BIT, ProjectNew::NoBoard},  {CMD_EDGE_ROUT, ProjectNew::NoBoard},
        {CMD_DRILL, ProjectNew::NoBoard},     {16, ProjectNew::NoBoard},
        {CMD_PROJECT_INFO, 0},                {CMD_QUALITY, 0},
        {CMD_BIT_HEADER, 0},                  {CMD_BOARD_HEADER, 0},
        {CMD_END, 0},
    };
    for (const Case& c : cases) {
        KtProgram p;
        if (c.type == CMD_PROJECT_INFO)
            p.info(8);
        else if (c.type == CMD_BOARD_HEADER)
            p.info(8).board(1000, 0.75, 8, 12);
        else
            p.cmd(c.type).raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
        Reading r(p.bytes);
        Parsed got = r.next();
        if (c.type == CMD_BOARD_HEADER)
            got = r.next();
        EXPECT_EQ(got.result, c.result) << int(c.type);
        if (c.result == 0) {
            EXPECT_EQ(got.cmd.type, c.type);
        }
    }
}

TEST(KtReader, UnknownTypeAfterABoard)
{
    KtProgram p = withBoard();
    p.cmd(16);
    std::vector<Parsed> got = Reading(p.bytes).all();
    EXPECT_EQ(got.back().result, ProjectNew::UnknownType);
}

TEST(KtReader, BoardHeaderOfAnOldProgramIsRefused)
{
    KtProgram p;
    p.info(4).board(1000, 0.75, 8, 12);
    EXPECT_EQ(Reading(p.bytes).all().back().result, ProjectNew::OldBoardHeader);
    KtProgram zero;
    zero.info(8).board(0, 0, 0, 0);
    EXPECT_EQ(Reading(zero.bytes).all().back().result, ProjectNew::NoBoard);
}

TEST(KtReader, RasterDataOffsetMustLieInTheProgram)
{
    for (int past : {0, 1}) {
        KtProgram p = withBoard();
        p.cmd(3);
        const int at = p.size();
        p.u32(0).u16(0).s24(10).s24(20).s16(0).s24(100).s24(200).u16(50);
        p.end();
        p.patch32(at, uint32_t(p.size() + past)); // the length, or one past it
        std::vector<Parsed> got = Reading(p.bytes).all();
        // Accepted, the raster is followed by the end command; refused, it is the last.
        ASSERT_EQ(got.size(), past ? 4u : 5u);
        EXPECT_EQ(got[3].result, past ? ProjectNew::RasterData : 0) << past;
    }
}

TEST(KtReader, VectorDataOffsetPastTheEnd)
{
    KtProgram p = withBoard();
    p.cmd(4).u32(100000).u16(0).s24(0).s24(0).s16(0);
    EXPECT_EQ(Reading(p.bytes).all().back().result, ProjectNew::VectorData);
}

TEST(KtReader, ReadingResumesAfterADataBlock)
{
    // The raster's data lies after the end command; the reader visits it for
    // the operation and comes back to the command after the raster.
    KtProgram p = withBoard();
    p.cmd(3);
    const int at = p.size();
    p.u32(0).u16(0).s24(1).s24(2).s16(-3).s24(4).s24(5).u16(6);
    p.quality(3).end();
    const int data = p.size();
    p.raw({0xAA, 0xBB});
    p.patch32(at, uint32_t(data));

    Reading r(p.bytes);
    r.next();
    r.next();
    r.next();
    const Parsed raster = r.next();
    ASSERT_EQ(raster.result, 0);
    EXPECT_EQ(r.file.position(), uint32_t(data));
    uint8_t b = 0;
    pattern.reset();
    ASSERT_EQ(pattern.next(r.file, b), 0);
    EXPECT_EQ(b, 0xAA);
    const Parsed next = r.next();
    ASSERT_EQ(next.result, 0);
    EXPECT_EQ(next.cmd.type, CMD_QUALITY);
    EXPECT_EQ(next.cmd.quality.quality, 3);
    EXPECT_EQ(r.next().cmd.type, CMD_END);
}

TEST(KtReader, RasterFieldsWithASignedTop)
{
    KtProgram p = withBoard();
    p.cmd(3);
    const int at = p.size();
    p.u32(0).u16(0x0102).s24(-5).s24(70000).s16(-300).s24(1200).s24(800).u16(375);
    const Parsed got = lastCommand(p, at);
    const raster_cmd_type& r = got.cmd.raster;
    ASSERT_EQ(got.result, 0);
    EXPECT_EQ(r.flags, 0x0102);
    EXPECT_EQ(r.upi, 1000);
    EXPECT_EQ(r.x, -5);
    EXPECT_EQ(r.y, 70000);
    EXPECT_EQ(r.top, -300);
    EXPECT_EQ(r.xExtent, 1200);
    EXPECT_EQ(r.yExtent, 800);
    EXPECT_EQ(r.depth, 375);
    EXPECT_NE(r.file, nullptr);
}

// Programs switch version with a later project-information command; the
// board header needs version 5, so each case declares its board first.
KtProgram atVersion(uint16_t version)
{
    KtProgram p = withBoard(100);
    p.info(version);
    return p;
}

TEST(KtReader, LoadPayloadByVersion)
{
    {
        KtProgram p = atVersion(4);
        p.cmd(2).text("oak", 20).u16(0x8000 | 100).u16(75).u24(800).u24(1200).u16(0x0011);
        p.end();
        std::vector<Parsed> got = Reading(p.bytes).all();
        ASSERT_EQ(got.size(), 6u);
        const load_wood_cmd_type& w = got[4].cmd.loadWood;
        EXPECT_STREQ(w.name, "oak");
        EXPECT_EQ(w.flipped, 1);
        EXPECT_EQ(w.upi, 100);
        EXPECT_FLOAT_EQ(w.thickness, 0.75f);
        EXPECT_FLOAT_EQ(w.width, 8.0f);
        EXPECT_FLOAT_EQ(w.length, 12.0f);
        EXPECT_EQ(w.flags, 0x0011);
        EXPECT_EQ(got[5].cmd.type, CMD_END);
    }
    {
        // Before version 4 there are no flags: the end command follows at once.
        KtProgram p = atVersion(0);
        p.cmd(2).text("pine", 20).u16(200).u16(150).u24(1600).u24(2400);
        p.end();
        std::vector<Parsed> got = Reading(p.bytes).all();
        ASSERT_EQ(got.size(), 6u);
        EXPECT_EQ(got[4].cmd.loadWood.flipped, 0);
        EXPECT_FLOAT_EQ(got[4].cmd.loadWood.width, 8.0f);
        EXPECT_EQ(got[4].cmd.loadWood.flags, 0);
        EXPECT_EQ(got[5].cmd.type, CMD_END);
        EXPECT_EQ(reader.unitsPerInch(), 200);
    }
    {
        // From version 5 the load command carries its name and one word only.
        KtProgram p = atVersion(5);
        p.cmd(2).text("a name of twenty chr", 20).u16(0x80E5);
        p.end();
        std::vector<Parsed> got = Reading(p.bytes).all();
        ASSERT_EQ(got.size(), 6u);
        const load_wood_cmd_type& w = got[4].cmd.loadWood;
        EXPECT_STREQ(w.name, "a name of twenty chr");
        EXPECT_EQ(w.flipped, 1);
        EXPECT_EQ(w.extra, 0x25);
        EXPECT_EQ(w.upi, 100);
        EXPECT_EQ(got[5].cmd.type, CMD_END);
    }
    {
        KtProgram p = atVersion(4);
        p.cmd(2).text("no units", 20).u16(0).u16(75).u24(800).u24(1200).u16(0);
        EXPECT_EQ(Reading(p.bytes).all().back().result, ProjectNew::NoBoard);
    }
    {
        KtProgram p = atVersion(5);
        p.cmd(2).raw({'s', 'h', 'o', 'r', 't'});
        EXPECT_EQ(Reading(p.bytes).all().back().result, ProjectNew::NameShort);
    }
}

TEST(KtReader, VectorPayloadByVersion)
{
    {
        // Version 6 with every optional value: 0x40 replaces the second of 0x20's pair.
        KtProgram p = atVersion(6);
        p.cmd(4);
        const int at = p.size();
        p.u32(0).u16(0x0371).s24(-100).s24(250).s16(-25).u16(10).u16(20).u16(30).u16(68).u16(50);
        const Parsed got = lastCommand(p, at);
        ASSERT_EQ(got.result, 0);
        const vector_cmd_type& v = got.cmd.vector;
        EXPECT_EQ(v.flags, 0x0371);
        EXPECT_EQ(v.x, -100);
        EXPECT_EQ(v.y, 250);
        EXPECT_FLOAT_EQ(v.depth, -0.25f);
        EXPECT_FLOAT_EQ(v.value1, 0.1f);
        EXPECT_FLOAT_EQ(v.value2, 0.2f);
        EXPECT_FLOAT_EQ(v.value3, 0.3f);
        EXPECT_EQ(v.mode, 68);
        EXPECT_FLOAT_EQ(v.minSize, 0.5f);
        EXPECT_EQ(got.cmd.version, 6);
    }
    {
        // Version 5 does not carry the mode or the minimum size.
        KtProgram p = atVersion(5);
        p.cmd(4);
        const int at = p.size();
        p.u32(0).u16(0x0300).s24(1).s24(2).s16(3);
        const Parsed got = lastCommand(p, at);
        ASSERT_EQ(got.result, 0);
        EXPECT_EQ(got.cmd.vector.mode, 67);
        EXPECT_FLOAT_EQ(got.cmd.vector.minSize, 0.0f);
    }
    {
        KtProgram p = atVersion(6);
        p.cmd(4).u32(0).u16(0x0200).s24(1).s24(2).s16(3).u16(6); // 0.06 inch
        EXPECT_EQ(Reading(p.bytes).all().back().result, ProjectNew::VectorMinSize);
    }
    {
        // Version 0: no flags, no depth, a legacy name longer than its field.
        KtProgram p = atVersion(0);
        p.cmd(4);
        const int at = p.size();
        const char* name = "a legacy vector name that is longer than its field";
        p.u32(0).s24(7).s24(8).u8(uint32_t(strlen(name))).text(name, int(strlen(name)));
        const Parsed got = lastCommand(p, at);
        ASSERT_EQ(got.result, 0);
        const vector_cmd_type& v = got.cmd.vector;
        EXPECT_EQ(v.flags, 0);
        EXPECT_EQ(v.x, 7);
        EXPECT_EQ(v.nameLength, vector_cmd_type::kNameCapacity);
        EXPECT_EQ(QByteArray(v.name), QByteArray(name).left(vector_cmd_type::kNameCapacity));
    }
    {
        KtProgram p = atVersion(1);
        p.cmd(4).u32(0).u16(0).s24(7).s24(8).u8(10).text("abc", 3);
        EXPECT_EQ(Reading(p.bytes).all().back().result, ProjectNew::VectorNameShort);
    }
    {
        // Cut-through vectors carry neither depth nor name.
        KtProgram p = atVersion(1);
        p.cmd(6);
        const int at = p.size();
        p.u32(0).u16(0x10).s24(3).s24(4).u16(25);
        const Parsed got = lastCommand(p, at);
        ASSERT_EQ(got.result, 0);
        EXPECT_EQ(got.cmd.type, CMD_VECTOR_THROUGH);
        EXPECT_FLOAT_EQ(got.cmd.vector.value1, 0.25f);
    }
}

TEST(KtReader, DrillEdgeKeyholeAndBitPayloads)
{
    KtProgram p = atVersion(6);
    p.cmd(10).u16(0x0201).s24(-40).s24(40).s16(50).u16(25);     // no top; min size 0.25
    p.cmd(10).u16(0).s24(1).s24(2).s16(-10).s16(75);             // top and diameter
    p.cmd(9).u16(0x0200).u16(50).u16(3).u16(10);                // min size 0.1
    p.cmd(14).u16(5).s24(300).s24(-300).u16(20).u16(40);
    p.cmd(11).u8(2);
    p.cmd(12).u8(1).u16(25).u32(0x80000001).u16(3).u16(50).u16(100).u16(150);
    p.end();
    std::vector<Parsed> got = Reading(p.bytes).all();
    ASSERT_EQ(got.size(), 11u);
    EXPECT_FLOAT_EQ(got[4].cmd.drill.top, 0.0f);
    EXPECT_FLOAT_EQ(got[4].cmd.drill.diameter, 0.5f);
    EXPECT_FLOAT_EQ(got[4].cmd.drill.minSize, 0.25f);
    EXPECT_EQ(got[4].cmd.drill.x, -40);
    EXPECT_FLOAT_EQ(got[5].cmd.drill.top, -0.1f);
    EXPECT_FLOAT_EQ(got[5].cmd.drill.diameter, 0.75f);
    EXPECT_FLOAT_EQ(got[6].cmd.edgeRout.depth, 0.5f);
    EXPECT_EQ(got[6].cmd.edgeRout.count, 3);
    EXPECT_FLOAT_EQ(got[6].cmd.edgeRout.minSize, 0.1f);
    EXPECT_EQ(got[7].cmd.keyhole.flags, 5);
    EXPECT_EQ(got[7].cmd.keyhole.y, -300);
    EXPECT_FLOAT_EQ(got[7].cmd.keyhole.length2, 0.4f);
    EXPECT_EQ(got[8].cmd.bitHeader.count, 2);
    const bit_entry_cmd_type& b = got[9].cmd.bitEntry;
    EXPECT_EQ(b.index, 1);
    EXPECT_FLOAT_EQ(b.size1, 0.125f); // half units
    EXPECT_EQ(b.typeMask, 0x80000001u);
    EXPECT_EQ(b.profile, 3);
    EXPECT_FLOAT_EQ(b.size2, 0.25f);
    EXPECT_FLOAT_EQ(b.size3, 0.5f);
    EXPECT_FLOAT_EQ(b.length, 1.5f);
}

TEST(KtReader, EdgeRoutBeforeVersion3HasNoDepth)
{
    KtProgram p = atVersion(2);
    p.cmd(9).u16(0).u16(7);
    p.end();
    std::vector<Parsed> got = Reading(p.bytes).all();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[4].cmd.edgeRout.count, 7);
    EXPECT_FLOAT_EQ(got[4].cmd.edgeRout.depth, 0.0f);
    EXPECT_EQ(got[5].cmd.type, CMD_END);
}

TEST(KtReader, MinimumSizesBelowASixteenth)
{
    struct Case {
        uint8_t type;
        int result;
    };
    for (const Case c : {Case{CMD_EDGE_ROUT, ProjectNew::EdgeMinSize}, Case{CMD_DRILL, ProjectNew::DrillMinSize}}) {
        KtProgram p = atVersion(6);
        if (c.type == CMD_EDGE_ROUT)
            p.cmd(9).u16(0x0200).u16(10).u16(1).u16(6);
        else
            p.cmd(10).u16(0x0201).s24(0).s24(0).s16(50).u16(6);
        EXPECT_EQ(Reading(p.bytes).all().back().result, c.result) << int(c.type);
    }
}

TEST(KtReader, MissingBitIndex)
{
    KtProgram p = withBoard();
    p.cmd(1);
    EXPECT_EQ(Reading(p.bytes).all().back().result, ProjectNew::BitIndexMissing);
}

TEST(KtReader, ShortPayloadReadsMissingBytesAsZero)
{
    KtProgram p = withBoard();
    p.cmd(14).u16(0x0102).raw({0x01});
    Reading r(p.bytes);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(r.next().result, 0);
    const Parsed got = r.next();
    ASSERT_EQ(got.result, 0);
    EXPECT_EQ(got.cmd.keyhole.flags, 0x0102);
    EXPECT_EQ(got.cmd.keyhole.x, 0x010000);
}

TEST(KtReader, ProjectInformationByVersion)
{
    KtProgram p;
    p.info(0, 3).info(5, 2).end();
    std::vector<Parsed> got = Reading(p.bytes).all();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].cmd.info.version, 0);
    EXPECT_EQ(got[0].cmd.info.pieceCount, 3);
    EXPECT_EQ(got[1].cmd.info.version, 5);
    EXPECT_EQ(got[1].cmd.info.pieceCount, 2);
    EXPECT_EQ(ProjectNew::pieceCount, 2);
    EXPECT_EQ(got[2].cmd.type, CMD_END);
}

TEST(KtPatternReader, LastBlockThenTheEnd)
{
    // 300 bytes of data: one full block of 256, then 44, then the end.
    QByteArray program(300, '\0');
    for (int i = 0; i < program.size(); ++i)
        program[i] = char(i & 0xFF);
    FileUtil file(reinterpret_cast<const uint8_t*>(program.constData()), int32_t(program.size()));
    PatternReader bytes;
    uint8_t b = 0;
    EXPECT_EQ(bytes.next(file, b), FileUtil::kNotOpen);
    file.open();
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(bytes.next(file, b), 0) << i;
        ASSERT_EQ(b, uint8_t(i & 0xFF)) << i;
    }
    EXPECT_EQ(bytes.next(file, b), PatternReader::kEnd);
    EXPECT_EQ(bytes.next(file, b), PatternReader::kEnd);
}

TEST(KtFileUtil, ReadsAndResults)
{
    const uint8_t data[] = {1, 2, 3};
    FileUtil file(data, 3);
    uint8_t out[4] = {0, 0, 0, 0};
    EXPECT_EQ(file.read(out, 1), FileUtil::kNotOpen);
    ASSERT_TRUE(file.open());
    EXPECT_EQ(file.read(out, 2), FileUtil::kOk);
    EXPECT_EQ(file.read(out + 2, 2), FileUtil::kShort);
    EXPECT_EQ(file.lastResult(), FileUtil::kShort);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(file.position(), 3u);
    EXPECT_FALSE(file.seek(4));
    EXPECT_TRUE(file.seek(3));
    EXPECT_FALSE(FileUtil().open());
}

} // namespace ktreadertests
