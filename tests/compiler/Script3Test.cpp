// The older line's program stream: framing, the empty program, raster data
// encoding and the patches of a finished program.
#include "compiler/Script.h"
#include "compiler/Script3.h"

#include "bits/Bit.h"
#include "board/Board.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Expected bytes are spelled as hex digits, two to a byte, so "e33e" stands for two bytes. An
// empty string gives an empty array, which the "empty line" row of the raster test uses.
QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// The baseline for the patch and damage tests, which index straight into its bytes. If the layout
// of an empty program moves, the literal offsets in those tests must move with it.
QByteArray emptyProgram()
{
    Script3 s(1, 0x12345678);
    return s.data();
}

} // namespace

// A command opens with e33e, then its type and the type's complement: 07 f8, 08 f7, 0e f1. In the
// metadata a record is a one-byte tag, a three-byte length and that many bytes of value.
TEST(Script3, EmptyProgramLayout)
{
    const QByteArray p = emptyProgram();
    // The offsets below are literal, so a wrong size ends the test here instead of giving a row of
    // misleading mismatches.
    ASSERT_EQ(p.size(), 133);
    EXPECT_EQ(p.left(4), hex("e33e07f8"));
    EXPECT_EQ(p.mid(4, 2), hex("0008"));    // version
    EXPECT_EQ(p.mid(8, 2), hex("0000"));    // no boards
    EXPECT_EQ(p.mid(14, 4), hex("deadbeef"));
    EXPECT_EQ(p.mid(18, 4), hex("12345678")); // the second construction value
    EXPECT_EQ(p.mid(38, 5), hex("e33e08f702"));
    EXPECT_EQ(p.mid(43, 4), hex("e33eff00"));
    // Metadata at 47: four time pairs, the version record, the board kind, the end.
    EXPECT_EQ(p.mid(47, 4), hex("e33e0ef1"));
    // The first time pair: tag 01, length 1, slot 0, then tag 02, length 4 and a time of 0. That
    // is 13 bytes, so the four pairs fill 51 to 102 and the version record starts at 103.
    EXPECT_EQ(p.mid(51, 13), hex("01000001000200000400000000"));
    EXPECT_EQ(p.mid(103, 10), hex("03000006000000000000"));
    EXPECT_EQ(p.mid(113, 5), hex("0600000100"));
    // After the end tag e3 comes the length of the whole metadata block, 0x4b or 75: it runs from
    // 47 up to 122, where the trailer starts.
    EXPECT_EQ(p.mid(118, 4), hex("e300004b"));
    // The trailer repeats where the metadata is, so that it can be found from the end of the
    // program: offset 0x2f (47) in four bytes, then length 0x4b (75) in three.
    EXPECT_EQ(p.right(11), hex("e33e0ff00000002f00004b"));
    EXPECT_EQ(Script3::getMetaDataOffset(p), 47);
}

// 0x10000 is one more than an unsigned 16-bit field holds. The program comes back empty rather
// than with a wrapped value in it, and the text tells why.
TEST(Script3, OverflowEmptiesTheProgram)
{
    Script3 s(0, 0);
    s.main.append16u(0x10000);
    EXPECT_TRUE(s.data().isEmpty());
    EXPECT_EQ(s.errorText(), QStringLiteral("Code overflow"));
}

// The first error recorded is the one kept, so a later failure that follows from it cannot hide
// the cause.
TEST(Script3, RecordedErrorEmptiesTheProgramAndReachesTheFacade)
{
    Script3 s(0, 0);
    s.recordError(QStringLiteral("Unsupported bit type used"));
    s.recordError(QStringLiteral("Data overflow"));
    EXPECT_TRUE(s.data().isEmpty());
    EXPECT_EQ(s.errorText(), QStringLiteral("Unsupported bit type used"));

    // A bit whose type the older line has no code for.
    Board board(32, 384, 256, 24, Board::Inches, QStringLiteral("B"), false, false, false, false);
    // BitCodesByType expects code -1 for this same type and id.
    Bit custom(QStringLiteral("Odd"), Bit::Custom, 0.25f, 0, 0);
    custom.description.id = 900;
    Script facade(3, QStringLiteral("P"), 0, 0, QUALITY_GOOD, nullptr);
    facade.addBoard(&board, 0);
    facade.addFace(0);
    // The feeding calls are made without looking at a result; the failure shows when the program
    // and the error text are asked for.
    facade.vectorBegin(&custom, 0, 0);
    facade.vectorPoint(1, 1, 1);
    facade.vectorEnd();
    EXPECT_TRUE(facade.data().isEmpty());
    EXPECT_EQ(facade.errorText(), QStringLiteral("Unsupported bit type used"));
}

// A value that doesn't fit still writes its low bytes, so the field keeps its width, and the
// chunk's overflow flag is raised.
TEST(Script3, ChunkFieldWidths)
{
    struct Row {
        const char* what;
        std::function<void(Script3::Chunk&)> append;
        const char* bytes;
        bool overflow;
    };
    // The bytes alone can't show an overflow: -32768 and 32768 both write 8000, and just the
    // second raises the flag. 8388608 is 2 to the 23rd, one past the largest signed 24-bit value.
    const Row rows[] = {
        {"u16", [](auto& c) { c.append16u(0xFFFF); }, "ffff", false},
        {"u16 over", [](auto& c) { c.append16u(0x10001); }, "0001", true},
        {"s16 low", [](auto& c) { c.append16(-32768); }, "8000", false},
        {"s16 over", [](auto& c) { c.append16(32768); }, "8000", true},
        {"u24", [](auto& c) { c.append24u(0xABCDEF); }, "abcdef", false},
        {"u24 negative", [](auto& c) { c.append24u(-1); }, "ffffff", true},
        {"s24", [](auto& c) { c.append24(-2); }, "fffffe", false},
        {"s24 over", [](auto& c) { c.append24(8388608); }, "800000", true},
        {"u32", [](auto& c) { c.append32(0xDEADBEEF); }, "deadbeef", false},
    };
    for (const Row& r : rows) {
        Script3::Chunk c;
        r.append(c);
        EXPECT_EQ(c.data(), hex(r.bytes)) << r.what;
        EXPECT_EQ(c.overflow(), r.overflow) << r.what;
    }
    // A disabled chunk drops what is appended to it, so its data stays empty.
    Script3::Chunk off;
    off.disable();
    off.append32(1);
    EXPECT_TRUE(off.data().isEmpty());
}

// Levels are coded against the one before, starting from 0. A byte below 80 is a signed 7-bit
// step, so +63 is 3f and -64 is 40. Bytes 80 to bf are runs of 2 to 65 repeats. A larger step
// takes two bytes that start with c, as in cfff for 4095.
TEST(Script3, RasterLineEncoding)
{
    struct Row {
        const char* what;
        std::vector<int> levels;
        const char* bytes; // values, then both checks
    };
    // Of the 200 fives the first is the step 05 and the other 199 are repeats: three runs of 65
    // (bf) make 195, and 82 adds the last 4. A single repeat is written as a step of 0, since the
    // shortest run is 2.
    const Row rows[] = {
        {"200 fives", std::vector<int>(200, 5), nullptr},
        {"+63 one byte", {63}, "3f"},
        {"+64 two bytes", {64}, "c040"},
        {"-64 one byte", {64, 0}, "c04040"},
        {"one repeat", {0}, "00"},
        {"two repeats", {0, 0}, "80"},
        {"absolute 4095", {4095}, "cfff"},
        {"empty line", {}, ""},
    };
    for (const Row& r : rows) {
        Script3::Chunk c;
        Script3::encodeLine(c, r.levels);
        const QByteArray out = c.data();
        // This row has its checks spelled out too, so they are tested against fixed bytes and not
        // just against the calculation below. An even number of fives cancels out in the first
        // check, which stays 500a.
        if (!r.bytes) {
            EXPECT_EQ(out.left(5), hex("05bfbfbf82")) << r.what;
            EXPECT_EQ(out.mid(5, 4), hex("500a3f3f")) << r.what;
            EXPECT_EQ(out.size(), 9);
            continue;
        }
        const QByteArray values = hex(r.bytes);
        // The 4 bytes are the two 16-bit checks, which follow even a line without values.
        ASSERT_EQ(out.size(), values.size() + 4) << r.what;
        EXPECT_EQ(out.left(values.size()), values) << r.what;
        // The first check is a plain exclusive-or and doesn't notice levels that change places.
        // The second rotates left by one bit before each level, so it depends on their order as
        // well.
        uint16_t x = 0x500A, rot = 0x3C3C;
        for (int l : r.levels) {
            x ^= uint16_t(l);
            // The shift is done in int, so the outer cast is needed to drop the bit that left the
            // top; the right shift by 15 brings that bit back in at the bottom.
            rot = uint16_t(((rot << 1) | (rot >> 15)) ^ uint16_t(l));
        }
        // The number is padded to eight digits because leading zeros are not printed, and a
        // shorter string would be split into the wrong bytes.
        const QByteArray checks = QByteArray::fromHex(QByteArray::number((uint(x) << 16) | rot, 16).rightJustified(8, '0'));
        EXPECT_EQ(out.right(4), checks) << r.what;
    }
}

TEST(Script3, RasterBlockHeader)
{
    // Starts as true so that the check below proves the call itself cleared it.
    bool overflow = true;
    const QByteArray b = Script3::encodeRaster({{0, 0, 0}, {0, 0, 0}}, 1, &overflow);
    EXPECT_FALSE(overflow);
    // 3 values per line, 2 lines, 1 level; each flat line is a run of three.
    EXPECT_EQ(b, hex("000300020001") + hex("81500ae1e1") + hex("81500ae1e1"));
}

// The patch overwrites values where they stand and moves nothing: the size stays 133. Five times
// are given, but there are four slots, so the 500 is not written.
TEST(Script3, SetQualityKTPatchesInPlace)
{
    QByteArray p = emptyProgram();
    ASSERT_TRUE(Script::setQualityKT(p, {100, 200, 300, 400, 500}, QUALITY_BEST, 2));
    EXPECT_EQ(uint8_t(p[Script3::QualityOffset]), 3);
    EXPECT_EQ(p.mid(51, 13), hex("01000001000200000400000064"));
    // The second pair starts 13 bytes after the first and carries slot 1; its time of 200 is c8.
    EXPECT_EQ(p.mid(64, 13), hex("010000010102000004000000c8"));
    EXPECT_EQ(p.mid(90, 13), hex("01000001030200000400000190"));
    EXPECT_EQ(p.mid(103, 10), hex("03000006362e30303000"));
    // The last argument, 2, ends up as the value of the board kind record.
    EXPECT_EQ(p.mid(113, 5), hex("0600000102"));
    EXPECT_EQ(p.size(), 133);
}

// A program that can't be patched must come back byte for byte as it was, so the structure has to
// be checked in full before the first write.
TEST(Script3, DamagedProgramsStayUnchanged)
{
    const QByteArray good = emptyProgram();
    struct Row {
        const char* what;
        std::function<void(QByteArray&)> damage;
    };
    // The indexes follow the layout of the empty program. The trailer starts at 122, so size - 7
    // is the top byte of its offset and size - 4 the bottom one: 0x7C points to 124, inside the
    // trailer. 52 is the top byte of the first record's length, and 59 the low byte of the time
    // value's length.
    const Row rows[] = {
        {"no trailer", [](QByteArray& p) { p.chop(11); }},
        {"offset past the end", [](QByteArray& p) { p[p.size() - 7] = char(0x7F); }},
        {"offset into the trailer", [](QByteArray& p) { p[p.size() - 4] = char(0x7C); }},
        {"not a metadata command", [](QByteArray& p) { p[49] = 0x0D; }},
        {"time record of length 5", [](QByteArray& p) { p[59] = 0x05; }},
        {"huge record length", [](QByteArray& p) { p[52] = char(0x7F); }},
        {"unknown tag", [](QByteArray& p) { p[103] = 0x09; }},
        {"a fifth time slot", [](QByteArray& p) { p[103] = 0x01; p[106] = 0x01; }},
        {"no end tag", [](QByteArray& p) { p[118] = 0x04; }},
        {"too short", [](QByteArray& p) { p = p.left(8); }},
    };
    for (const Row& r : rows) {
        QByteArray p = good;
        r.damage(p);
        // Copied after the damage, since the damaged bytes are what must survive the refused call.
        const QByteArray before = p;
        EXPECT_FALSE(Script::setQualityKT(p, {1, 2, 3, 4}, QUALITY_GOOD, 0)) << r.what;
        EXPECT_EQ(p, before) << r.what;
    }
    QByteArray p = good;
    EXPECT_FALSE(Script::setQualityKT(p, {1, 2, 3}, QUALITY_GOOD, 0)); // fewer than four times
    EXPECT_EQ(p, good);
    QByteArray noQuality = good;
    // Byte 40 is the type in the quality command e33e08f7 at 38, so the command is no longer
    // recognised.
    noQuality[40] = 0x09;
    EXPECT_FALSE(Script3::resetQuality(noQuality, 1));
}

// The fixed seed makes a failing round repeat on the next run.
TEST(Script3, RandomBytesNeverReachOutside)
{
    QRandomGenerator rng(77);
    const int times[4] = {1, 2, 3, 4};
    const QByteArray good = emptyProgram();
    for (int i = 0; i < 20000; ++i) {
        QByteArray p;
        if (i % 2) {
            // Lengths run from 0 to 199, so empty and very short programs are tried too.
            p.resize(qsizetype(rng.bounded(0, 200)));
            for (char& c : p)
                c = char(rng.bounded(256));
        } else {
            // A valid program with a few bytes changed.
            p = good;
            for (int k = 0; k < 3; ++k)
                p[qsizetype(rng.bounded(int(p.size())))] = char(rng.bounded(256));
        }
        const QByteArray before = p;
        // A changed program may still be valid and accepted, so the bytes are compared just when
        // the call refuses it.
        if (!Script3::setMetaData(p, times, 4, 1)) {
            ASSERT_EQ(p, before);
        }
        // Its answer doesn't matter here: whether it patches or refuses, the size must not change.
        Script3::resetQuality(p, 2);
        ASSERT_EQ(p.size(), before.size());
    }
}

namespace {

// The payloads of every command of the type in a program, up to its end.
QList<QByteArray> payloadsAfter(const QByteArray& program, uint8_t type, int length)
{
    QList<QByteArray> out;
    // Builds the framing of a command, so type 2 is looked for as e33e02fd. Each search resumes
    // after the four bytes of the last match.
    const QByteArray head = QByteArray::fromHex("e33e") + char(type) + char(type ^ 0xFF);
    for (qsizetype at = program.indexOf(head); at >= 0; at = program.indexOf(head, at + 4))
        out.append(program.mid(at + 4, length));
    return out;
}

} // namespace

// A load command's payload is 20 bytes of name and a two-byte face word. Longer names are cut to
// 20 characters, shorter ones padded with spaces, and an empty name becomes "Board".
TEST(Script3, LoadWoodNamesAndFaceWords)
{
    struct Row {
        QString name;
        QByteArray written;
    };
    const Row rows[] = {
        {QStringLiteral("Twenty chars exactly"), "Twenty chars exactly"},
        {QStringLiteral("Twenty-five characters!!!"), "Twenty-five characte"},
        {QStringLiteral("Short"), "Short               "},
        {QString(), "Board               "},
    };
    for (const Row& r : rows) {
        Board board(32, 384, 256, 24, Board::Inches, r.name, false, false, false, false);
        Bit bit(QStringLiteral("B"), Bit::Straight, 0.25f, 0, 0);
        Script3 s(0, 0);
        s.loadPiece(&board, 0, Script3::BoardNormal);
        s.edgeRout(&bit, 4, 0, 8);
        const QList<QByteArray> loads = payloadsAfter(s.data(), 2, 22);
        ASSERT_EQ(loads.size(), 1) << r.written.constData();
        EXPECT_EQ(loads[0].left(20), r.written);
    }

    // Top, bottom, then the top again: the second load of a face is refused.
    Board board(32, 384, 256, 24, Board::Inches, QStringLiteral("B"), false, false, false, false);
    Bit bit(QStringLiteral("B"), Bit::Straight, 0.25f, 0, 0);
    Script3 s(0, 0);
    for (int face : {0, 3, 0}) {
        s.loadPiece(&board, face, Script3::BoardNormal);
        s.edgeRout(&bit, 4, 0, 8);
    }
    const QByteArray program = s.data();
    const QList<QByteArray> loads = payloadsAfter(program, 2, 22);
    // The refused load still writes its command; what sets it apart is a face word of zero.
    ASSERT_EQ(loads.size(), 3);
    EXPECT_EQ(loads[0].mid(20, 2), hex("0001"));
    EXPECT_EQ(loads[1].left(20), QByteArray("B (BACK)            "));
    EXPECT_EQ(loads[1].mid(20, 2), hex("8002"));
    EXPECT_EQ(loads[2].mid(20, 2), hex("0000"));
    // The header counts two faces, the top and the bottom.
    const QList<QByteArray> headers = payloadsAfter(program, 13, 18);
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0].mid(12, 2), hex("4003"));
}

TEST(Script3, SledLoadCarriesTheScanValues)
{
    Board board(32, 384, 256, 24, Board::Inches, QStringLiteral("Sled"), false, false, false, false);
    board.sled = true;
    board.sledValues[0] = 0x010203;
    board.sledValues[1] = 7;
    board.sledValues[2] = 9;
    Bit bit(QStringLiteral("B"), Bit::Straight, 0.25f, 0, 0);
    Script3 s(0, 0);
    s.loadPiece(&board, 0, Script3::BoardSled);
    s.edgeRout(&bit, 4, 0, 8);
    const QList<QByteArray> loads = payloadsAfter(s.data(), 15, 28);
    // The closing trailer has type 0f as well, which is 15, so the search can find it too. The
    // load comes first in the program, hence at least one match and the use of loads[0].
    ASSERT_GE(loads.size(), 1);
    // The values follow the 20 bytes of name: 0x010203 fills three bytes, the 7 ends at the sixth
    // and the 9 at the eighth.
    EXPECT_EQ(loads[0].mid(20, 8), hex("0102030000070009"));
}

// In vector use the code depends on the bit, and for a V-groove on its angle: the same id gives 2
// at 60 degrees and 4 at 76. In raster and cut-through use the code is 1 and 16 for all the bits
// here.
TEST(Script3, BitCodesByType)
{
    struct Row {
        Bit::BitType type;
        int angle;
        int id;
        int32_t code;
    };
    const Row rows[] = {
        {Bit::Straight, 0, 0, 8192},          {Bit::BallnoseType, 0, 1, 8},
        {Bit::VGroove, 60, 2, 2},             {Bit::VGroove, 76, 2, 4},
        {Bit::ClassicalOgeeType, 0, 5, 1024}, {Bit::RoundoverType, 0, 7, 2048},
        {Bit::RomanOgeeType, 0, 9, 4096},     {Bit::KeyholeType, 0, 13, 16384},
        {Bit::Custom, 0, 900, -1},
    };
    Board board(32, 384, 256, 24, Board::Inches, QStringLiteral("B"), false, false, false, false);
    for (const Row& r : rows) {
        Bit bit(QStringLiteral("B"), r.type, 0.25f, r.angle, 0);
        bit.description.id = r.id;
        bit.description.angle = qint16(r.angle);
        // A new program for each row, because a recorded error stays and would carry over from one
        // bit to the next.
        Script3 s(0, 0);
        s.loadPiece(&board, 0, Script3::BoardNormal);
        EXPECT_EQ(s.makeBitEntry(&bit, Script3::SubVector)->code, r.code) << int(r.type) << " " << r.angle;
        EXPECT_EQ(s.makeBitEntry(&bit, Script3::SubRaster)->code, 1);
        EXPECT_EQ(s.makeBitEntry(&bit, Script3::SubCutThru)->code, 16);
        EXPECT_EQ(s.errorText().isEmpty(), r.code != -1);
    }
}

TEST(Script3, EqualRasterPassesShareOneBlock)
{
    Board board(32, 64, 64, 24, Board::Inches, QStringLiteral("B"), false, false, false, false);
    // The heights run from 0 to 6 * 16 = 96, which makes the 97 levels, counting zero, in the
    // block's header below.
    for (int i = 0; i < 64 * 64; ++i)
        board.grids[0].z[i] = float((i % 7) * 16);
    Bit bit(QStringLiteral("B"), Bit::BallnoseType, 0.25f, 0, 0);
    Script3 s(0, 0);
    s.loadPiece(&board, 0, Script3::BoardNormal);
    s.carveRaster(&board, 0, 0, 0, 7, 4, &bit, 0, 0);
    s.carveRaster(&board, 0, 0, 0, 7, 4, &bit, 0, 0);
    const QByteArray program = s.data();
    const QList<QByteArray> rasters = payloadsAfter(program, 3, 4);
    ASSERT_EQ(rasters.size(), 2);
    // Both commands hold the same address, so the second pass costs a command but no second copy
    // of the data.
    EXPECT_EQ(rasters[0], rasters[1]);
    // The block starts right after the metadata block.
    const int meta = Script3::getMetaDataOffset(program);
    // The address is stored high byte first. Without the casts a byte of 0x80 or more could be
    // negative as a char and spill into the bytes above it.
    const uint32_t at = (uint8_t(rasters[0][0]) << 24) | (uint8_t(rasters[0][1]) << 16) |
                        (uint8_t(rasters[0][2]) << 8) | uint8_t(rasters[0][3]);
    EXPECT_EQ(at, uint32_t(meta + Script3::MetaDataLength));
    EXPECT_EQ(program.mid(qsizetype(at), 6), hex("000400070061")); // 4 values a line, 7 lines, 97 levels
}

TEST(Script3, FlatRasterIsAllLevelZero)
{
    Board board(32, 64, 64, 24, Board::Inches, QStringLiteral("B"), false, false, false, false);
    Bit bit(QStringLiteral("B"), Bit::BallnoseType, 0.25f, 0, 0);
    Script3 s(0, 0);
    s.loadPiece(&board, 0, Script3::BoardNormal);
    s.carveRaster(&board, 0, 0, 0, 3, 2, &bit, 0, 0);
    const QByteArray program = s.data();
    const int meta = Script3::getMetaDataOffset(program);
    // 2 values a line, 3 lines, 1 level; each line one run of two.
    EXPECT_EQ(program.mid(meta + Script3::MetaDataLength, 6), hex("000200030001"));
    // 80 is a run of two zeros. Zeros leave the first check at 500a, and rotating 3c3c by two bits
    // gives f0f0.
    EXPECT_EQ(program.mid(meta + Script3::MetaDataLength + 6, 5), hex("80500af0f0"));
}

namespace {

struct Segment {
    int x0, y0, x1, y1;
};

// The record counts of the vector data blocks of a program made of the
// segments, each fed as its own vector cut with one bit.
QList<int> joinedBlocks(const std::vector<Segment>& segments)
{
    Board board(32, 384, 256, 24, Board::Inches, QStringLiteral("B"), false, false, false, false);
    Bit bit(QStringLiteral("B"), Bit::Straight, 0.25f, 0, 0);
    Script3 s(0, 0);
    s.loadPiece(&board, 0, Script3::BoardNormal);
    for (const Segment& g : segments) {
        // A begin and end around every segment makes it a cut of its own, so a block with more
        // than two records shows that cuts were joined.
        s.vectorBegin(&bit, 0, 8);
        s.vectorPoint(g.x0, g.y0, 4);
        s.vectorPoint(g.x1, g.y1, 4);
        s.vectorEnd();
    }
    const QByteArray program = s.data();
    QList<int> counts;
    for (const QByteArray& cmd : payloadsAfter(program, 4, 4)) {
        const uint32_t at = (uint8_t(cmd[0]) << 24) | (uint8_t(cmd[1]) << 16) | (uint8_t(cmd[2]) << 8) |
                            uint8_t(cmd[3]);
        // A block starts with its number of records, two bytes, high byte first.
        counts.append((uint8_t(program[at]) << 8) | uint8_t(program[at + 1]));
    }
    return counts;
}

} // namespace

TEST(Script3, JoiningVectorCuts)
{
    struct Row {
        const char* what;
        std::vector<Segment> segments;
        QList<int> blocks; // records per written cut, in order
    };
    // Ends one unit apart in both x and y still join, and both points stay, giving 4 records. Ends
    // that coincide share one record, so the three sides of the loop need 4 and not 6.
    const Row rows[] = {
        {"one unit apart joins", {{0, 0, 10, 0}, {11, 1, 20, 1}}, {4}},
        {"two units apart stay two", {{0, 0, 10, 0}, {12, 0, 20, 0}}, {2, 2}},
        {"a loop is one cut, none used twice", {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}}, {4}},
        // A and C both end where B starts: B goes with A, C stays alone.
        {"a Y junction writes every cut once", {{0, 0, 10, 0}, {10, 0, 20, 0}, {0, 10, 10, 0}}, {3, 2}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(joinedBlocks(r.segments), r.blocks) << r.what;
}

// Feeds 401 points of a half circle of radius 96 around (192, 128), from (288, 128) to (96, 128),
// and counts the kinds of record that come out.
TEST(Script3, OptimalFeedFitsCurves)
{
    Board board(32, 384, 256, 24, Board::Inches, QStringLiteral("B"), false, false, false, false);
    Bit bit(QStringLiteral("B"), Bit::Straight, 0.25f, 0, 0);
    Script3 s(0, 0);
    s.loadPiece(&board, 0, Script3::BoardNormal);
    s.vectorBegin(&bit, 0, 8);
    const int fed = 400;
    for (int i = 0; i <= fed; ++i) {
        const double a = M_PI * i / fed;
        s.vectorOptimal(192 + 96 * std::cos(a), 128 + 96 * std::sin(a), 4, 1);
    }
    s.vectorEnd();
    const QByteArray program = s.data();
    ASSERT_FALSE(program.isEmpty()) << s.errorText().toStdString();
    const QList<QByteArray> cmds = payloadsAfter(program, 4, 4);
    ASSERT_EQ(cmds.size(), 1);
    const uint32_t at = (uint8_t(cmds[0][0]) << 24) | (uint8_t(cmds[0][1]) << 16) | (uint8_t(cmds[0][2]) << 8) |
                        uint8_t(cmds[0][3]);
    const int records = (uint8_t(program[at]) << 8) | uint8_t(program[at + 1]);
    int controls = 0, points = 0;
    qsizetype p = at + 2;
    for (int r = 0; r < records; ++r) {
        // Records differ in length, so the block has to be walked from its start: a set top bit
        // marks a control record of 6 bytes, a clear one a point of 8.
        if (uint8_t(program[p]) & 0x80) {
            ++controls;
            p += 6;
        } else {
            ++points;
            p += 8;
        }
    }
    EXPECT_GT(controls, 0);
    // Control records come in pairs, so an odd count would mean a curve with one missing.
    EXPECT_EQ(controls % 2, 0);
    EXPECT_LT(points, fed / 2); // the fit leaves out most fed points
    // The last point is where the feed ended: (96, 128), z - d = 3, d = 1.
    const qsizetype lastPoint = p - 8;
    // x 96 is 0060 and y 128 is 0080, after a first byte whose clear top bit marks a point. The
    // eighth byte is not compared.
    EXPECT_EQ(program.mid(lastPoint, 7), hex("00006000800301"));
}

// The second raster ends about 12.6 units from (384, 0), the first about 374, so they are written
// in the opposite order to the one they were fed in.
TEST(Script3, RotaryFirstRasterEndsNearestTheStart)
{
    Board board(32, 384, 256, 24, Board::Inches, QStringLiteral("B"), false, false, false, false);
    board.rotary = true;
    Bit bit(QStringLiteral("B"), Bit::BallnoseType, 0.25f, 0, 0);
    Script3 s(0, 0);
    s.loadPiece(&board, 0, Script3::BoardRotaryJig);
    s.carveRaster(&board, 0, 0, 0, 10, 10, &bit, 0, 0);   // ends at (10, 10)
    s.carveRaster(&board, 0, 370, 0, 10, 12, &bit, 0, 0); // ends at (380, 12), nearer (384, 0)
    const QList<QByteArray> rasters = payloadsAfter(s.data(), 3, 9);
    ASSERT_EQ(rasters.size(), 2);
    // 0x0172 is 370, the x of the raster fed second.
    EXPECT_EQ(rasters[0].mid(4, 5), hex("0004000172")); // rotary flag, x 370
    EXPECT_EQ(rasters[1].mid(4, 5), hex("0004000000"));
}
