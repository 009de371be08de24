// The older-line board set-up and the project runner, driven by small programs.
#include "KtProgram.h"

#include "machine/firmware-kt/BoardSetup.h"
#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/EmulateKT.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/Motion.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/ProjectNew.h"
#include "machine/firmware-kt/Prompt.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ktboardtests {

using namespace KT;

namespace {

// A recorded planner move. Positions are motor counts, not inches: X has 38450 counts to the inch,
// Y and Z have 6580, so the same distance gives very different numbers on different axes. The feed
// is in inches per second.
struct Move {
    Point p;
    float feed;
};
// Kept at file scope because the emulator calls back through a plain function pointer, which
// cannot carry the fixture with it.
std::vector<Move> s_moves;

void recordMove(int32_t x, int32_t y, int32_t z, float feed) { s_moves.push_back(Move{Point{x, y, z}, feed}); }

// The firmware state under test is global, so the fixture resets it on both sides of a test, and
// run() resets it again before each program.
class KtRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_moves.clear();
        emulator_init();
        // The cast switches off type checking, so the parameters of recordMove must match exactly
        // what the emulator passes for EM_INPUT_POINT; a changed signature would still compile.
        emulator_callback(EM_INPUT_POINT, reinterpret_cast<em_fn>(&recordMove));
    }
    void TearDown() override
    {
        emulator_callback(EM_INPUT_POINT, nullptr);
        // Several tests install lambdas that capture their own locals by reference. Left in place,
        // such an answerer would point into a finished stack frame.
        setPromptAnswerer(nullptr);
        // Zero lifts the override. QualityCommands sets 3, which outranks a program's own quality
        // and survives emulator_init, so without this line it would reach later tests.
        emulator_quality(0);
        emulator_init();
    }

    // Runs the program once (after a fresh start) and answers the runner's result.
    int run(const KtProgram& p)
    {
        emulator_init();
        // Cleared after emulator_init, so that the list holds only moves made by the program
        // itself.
        s_moves.clear();
        // The fixture holds the bytes for as long as the file that is built on their pointer. A
        // local copy here would leave that pointer dangling once run() returns, while tests may go
        // on using the state.
        program = p.bytes;
        file = FileUtil(reinterpret_cast<const uint8_t*>(program.constData()), int32_t(program.size()));
        return ProjectMenu::executeProject(file);
    }

    QByteArray program;
    FileUtil file;
};

// Header, two bits and a load for a 12 × 8 × 0.75 inch board.
KtProgram flatBoard(uint16_t flags = 0x0011, uint16_t faceFlags = 0x2000)
{
    KtProgram p;
    // The program is left open on purpose: callers append bits, load() and cuts as they need, and
    // must close it with end().
    p.info(8).quality(2).board(1000, 0.75, 8, 12, flags, faceFlags);
    return p;
}

// Bit entries for stock bit 2 (1/8" carving) in slot 0 and 7 (1/8" cutting) in slot 1.
KtProgram& twoBits(KtProgram& p)
{
    // The slot count has to come before the entries. An entry whose slot is not below it ends the
    // run with 20, as BadBitNumbers shows.
    p.cmd(11).u8(2);
    // Radii are in units of 1/2000 inch and the length in 1/1000 inch on this board: 125 is a
    // radius of 0.0625 inch, accepted from 100 (0.05) to 150 (0.075), with a length of 0.75 inch.
    p.cmd(12).u8(0).u16(125).u32(0x0001).u16(1).u16(100).u16(150).u16(750);
    p.cmd(12).u8(1).u16(125).u32(0x0010).u16(2).u16(120).u16(130).u16(500);
    // Returns the program it was given, so a chained cmd() appends to the caller's object and not
    // to a copy.
    return p;
}

} // namespace

TEST_F(KtRunner, EndOnlyProgramHomesTwice)
{
    KtProgram p;
    p.info(8).end();
    EXPECT_EQ(run(p), 0);
    ASSERT_EQ(s_moves.size(), 2u);
    EXPECT_EQ(s_moves[0].p.z, 0);
    EXPECT_FLOAT_EQ(s_moves[0].feed, 6.0f);
    EXPECT_EQ(s_moves[1].p.y, 0);
}

TEST_F(KtRunner, FlatBoardSetUp)
{
    // Margins 1.0 at the x end and 0.5 on both y sides: 13 × 9 inches measured.
    KtProgram p = flatBoard();
    p.load().end();
    LogCapture log;
    ASSERT_EQ(run(p), 0);
    // 13 × 38450 = 499850, 9 × 6580 = 59220 and 0.75 × 6580 = 4935. The carve extents below leave
    // the margins out: 12 × 38450 = 461400 and 8 × 6580 = 52640.
    EXPECT_EQ(SizeVector, (Point{499850, 59220, 4935}));
    EXPECT_EQ(BoardSetup::states, (std::vector<int>{0, 2, 3, 4, 8, 9, 11, 12}));
    EXPECT_EQ(ProjectMenu::margins[1], 1.0f);
    EXPECT_EQ(ProjectMenu::margins[2], 0.5f);
    EXPECT_EQ(ProjectMenu::margins[3], 0.5f);
    EXPECT_EQ(ZeroPosition, (Point{0, 0, 2500}));
    EXPECT_FLOAT_EQ(carveScaleX, 1.0f);
    EXPECT_FLOAT_EQ(carveScaleY, 1.0f);
    EXPECT_EQ(carveExtentX, 461400);
    EXPECT_EQ(carveExtentY, 52640);
    EXPECT_TRUE(log.lines().filter(QStringLiteral("UI:")).isEmpty());
    EXPECT_FALSE(rearFace);
}

TEST_F(KtRunner, PlacedOnItsCorner)
{
    KtProgram p = flatBoard();
    p.load().end();
    ASSERT_EQ(run(p), 0);
    load_wood_cmd_type cmd;
    cmd.width = 8;
    cmd.length = 12;
    // Only the placement flag is added to the condition left by the finished run, then the
    // calculation is repeated. The Y origin of 3290 counts is the half-inch margin.
    BoardSetup::condition.handling |= BoardCondition::kPlaced;
    EXPECT_EQ(BoardSetup::doCalc(cmd), 9);
    EXPECT_EQ(carveOriginX, 461400);
    EXPECT_EQ(carveOriginY, 3290);
}

TEST_F(KtRunner, OriginCarriesToTheNextPieceOfTheRunOnly)
{
    KtProgram p = flatBoard();
    p.load().load().end();
    ASSERT_EQ(run(p), 0);
    // An arbitrary mark that no set-up would produce by chance, so the zero afterwards must come
    // from emulator_init.
    carveOriginX = 1234;
    emulator_init();
    EXPECT_EQ(carveOriginX, 0);
}

TEST_F(KtRunner, RotaryBoardTooWide)
{
    KtProgram p;
    // The same board as in RotaryBoard except for a width of 13.5 instead of 12 inches, which is
    // what makes the load fail.
    p.info(8).board(1000, 1.0, 13.5, 8, 0x40, 0x2000, 0.5, 1.0).load().end();
    const QStringList lines = emulateKT(p.bytes);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("ERROR: Exception 12 (0xc) at line 643"));
    EXPECT_EQ(lines[1], QStringLiteral("ERROR: Exception 12 (0xc) at line 1645"));
}

TEST_F(KtRunner, RotaryBoard)
{
    KtProgram p;
    p.info(8).board(1000, 1.0, 12, 8, 0x40, 0x2000, 0.5, 1.0).load();
    p.cmd(10).u16(0).s24(0).s24(0).s16(0).s16(250); // skipped on a rotary board
    p.end();
    ASSERT_EQ(run(p), 0);
    // Differs from the flat board's list in one place: state 10 stands where the flat board has 9.
    EXPECT_EQ(BoardSetup::states, (std::vector<int>{0, 2, 3, 4, 8, 10, 11, 12}));
    EXPECT_FLOAT_EQ(ProjectMenu::cutDepth, 1.0f);
    EXPECT_EQ(SizeVector.z, 6580);
    EXPECT_FLOAT_EQ(carveScaleX, 8.69f / 8.0f);
    EXPECT_EQ(MWMCommand, CMD_END);

    // The drill is read and skipped: the command after it runs.
    KtProgram q;
    q.info(8).board(1000, 1.0, 12, 8, 0x40, 0x2000, 0.5, 1.0).load();
    q.cmd(10).u16(0).s24(0).s24(0).s16(0).s16(250).cmd(5);
    // The unknown command 5 acts as a marker. It is recognised only if all 12 operand bytes of the
    // drill were consumed; otherwise a leftover operand byte would be taken for the next command.
    EXPECT_EQ(run(q), ProjectMenu::UnknownCommand);
}

TEST_F(KtRunner, Co2CarBoard)
{
    KtProgram p = flatBoard(0x20);
    p.load().end();
    ASSERT_EQ(run(p), 0);
    ASSERT_GE(s_moves.size(), 2u);
    // Fractions of a count are cut off, not rounded: 5.925 × 38450 = 227816.25, and below 14.625 ×
    // 6580 = 96232.5 gives 96232.
    EXPECT_EQ(s_moves[1].p, (Point{227816, 0, 0})); // 5.925 inches
    EXPECT_FLOAT_EQ(s_moves[1].feed, 12.0f);
    EXPECT_EQ(SizeVector.x, 461400);  // 12.0 inches
    EXPECT_EQ(SizeVector.y, 96232);   // 14.625 inches
    EXPECT_EQ(carveOriginY, 6086);    // 0.925 inch
    // The head position plus 230700 counts, which is 6 inches or half the 12-inch size.
    EXPECT_EQ(carveOriginX, 227816 + 230700);
}

TEST_F(KtRunner, FlippedSecondFaceMirrorsTheOrigin)
{
    KtProgram p = flatBoard(0x0011, 0x4000);
    p.load("front").load("back", true).end();
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(SizeVector, (Point{499850, 59220, 4935}));
    // The measured 9 inches less the 8-inch carve leaves 6580 counts, one inch, as the origin on
    // the flipped side.
    EXPECT_EQ(carveOriginY, 59220 - 52640);
    EXPECT_TRUE(rearFace);
}

TEST_F(KtRunner, ScalePromptTexts)
{
    QString title;
    QStringList choices;
    setPromptAnswerer([&](const QString& t, const QStringList& c) {
        title = t;
        choices = c;
        return 0;
    });
    BoardCondition c;
    c.mismatch = BoardCondition::kShorter;
    EXPECT_EQ(promptScale(c, 12.0f, 11.0f), 5);
    EXPECT_EQ(title, QStringLiteral("Length  11.000/ 12.000"));
    EXPECT_EQ(choices, (QStringList{"Scale To Length", "Load New Board"}));

    c.mismatch = BoardCondition::kNarrower;
    // The near-match flag is what adds the third choice, "Ignore Scaling"; the case before,
    // without it, offers two.
    c.handling = BoardCondition::kWidthDecides | BoardCondition::kNearMatch;
    promptScale(c, 8.0f, 7.97f);
    EXPECT_EQ(choices, (QStringList{"Scale To Width", "Load New Board", "Ignore Scaling"}));

    c.mismatch = 34;
    c.handling = BoardCondition::kFixedWidth;
    EXPECT_EQ(promptScale(c, 8.0f, 9.0f), 0);
    EXPECT_EQ(choices, (QStringList{"Keep Original Size", "Load New Board"}));

    // The last choice is the default: ignoring clears the mismatch.
    setPromptAnswerer(nullptr);
    c.mismatch = BoardCondition::kNarrower;
    c.handling = BoardCondition::kFixedWidth | BoardCondition::kNearMatch;
    EXPECT_EQ(promptScale(c, 8.0f, 7.97f), 0);
    EXPECT_EQ(c.mismatch, 0);

    c.mismatch = 0;
    EXPECT_EQ(promptScale(c, 8.0f, 8.0f), 0);
    c.mismatch = 3;
    // Caught by hand because both the code and the line carried by the exception are checked.
    try {
        promptScale(c, 8.0f, 8.0f);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, 12u);
        EXPECT_EQ(e.line, 157);
    }
}

TEST_F(KtRunner, PlacementPrompt)
{
    QString title;
    QStringList choices;
    setPromptAnswerer([&](const QString& t, const QStringList& c) {
        title = t;
        choices = c;
        // Index 1 is "Jog To Position", which gives 7 and sets the jogged flag in the condition
        // passed in.
        return 1;
    });
    BoardCondition c;
    c.positionCode = 129;
    EXPECT_EQ(promptPosition(c), 7);
    EXPECT_EQ(title, QStringLiteral("How To Place On Length"));
    EXPECT_EQ(choices, (QStringList{"Center On Length", "Jog To Position", "Place On End"}));
    EXPECT_TRUE(c.handling & BoardCondition::kJogged);
}

TEST_F(KtRunner, BitSelection)
{
    KtProgram p = flatBoard();
    twoBits(p);
    p.cmd(1).u8(1).end(); // bit 1 is already current after its entry
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(ProjectNew::bitCnt, 2);
    EXPECT_EQ(ProjectNew::bitList[0].id, 2);
    EXPECT_EQ(ProjectNew::bitList[1].id, 7);
    EXPECT_EQ(bitChanges, 2); // each entry made its stock bit current
    EXPECT_EQ(currBit.id, 7);

    KtProgram q = flatBoard();
    twoBits(q);
    q.cmd(1).u8(0).end();
    ASSERT_EQ(run(q), 0);
    EXPECT_EQ(bitChanges, 3);
    EXPECT_EQ(currBit.id, 2);
}

TEST_F(KtRunner, BadBitNumbers)
{
    struct Case {
        const char* name;
        KtProgram program;
        int result;
    };
    KtProgram past = flatBoard();
    twoBits(past).cmd(1).u8(2).end(); // one past the declared slots
    KtProgram nineteen = flatBoard();
    twoBits(nineteen).cmd(1).u8(19).end();
    KtProgram header = flatBoard();
    header.cmd(11).u8(19).end();
    KtProgram undeclared = flatBoard();
    undeclared.cmd(11).u8(1).cmd(12).u8(1).u16(125).u32(1).u16(1).u16(100).u16(150).u16(750).end();
    KtProgram profile = flatBoard();
    profile.cmd(11).u8(1).cmd(12).u8(0).u16(125).u32(1).u16(12).u16(100).u16(150).u16(750).end();
    const Case cases[] = {
        {"slot past the declared", past, ProjectMenu::BadBit},
        {"bit 19", nineteen, ProjectMenu::BadBit},
        {"bit header of 19", header, ProjectMenu::TooManyBits},
        {"entry not declared", undeclared, 20},
        {"profile code 12", profile, 21},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.program), c.result) << c.name;
        if (c.result == ProjectMenu::TooManyBits) {
            // A refused header must not leave its count behind, or later entries would be checked
            // against 19 slots.
            EXPECT_EQ(ProjectNew::bitCnt, 0);
        }
    }
}

TEST_F(KtRunner, CuttingCodeWithoutTypeMask)
{
    // Code 2 without a type mask is read as code 0 of the cutting kind: a
    // cutting bit of the radius exists, so no 8192, but no use matches and
    // the abort question ends the run. Code 0 without any kind raises 8192.
    KtProgram p = flatBoard();
    p.cmd(11).u8(1).cmd(12).u8(0).u16(125).u32(0).u16(2).u16(120).u16(130).u16(500).end();
    // value(0) gives an empty string for an empty list, so a missing error fails the comparison
    // instead of stopping the test program.
    EXPECT_EQ(emulateKT(p.bytes).value(0), QStringLiteral("ERROR: Exception 99 (0x63) at line %1").arg(kPromptRepeatedLine));
    KtProgram q = flatBoard();
    q.cmd(11).u8(1).cmd(12).u8(0).u16(125).u32(0).u16(0).u16(120).u16(130).u16(500).end();
    EXPECT_EQ(emulateKT(q.bytes).value(0), QStringLiteral("ERROR: Exception 8192 (0x2000) at line 398"));
}

TEST_F(KtRunner, NoStockBitDeepEnoughEndsWithAnError)
{
    KtProgram p = flatBoard();
    // The length of 2500 asks for 2.5 inches. With no answerer the last choice, "No", is taken, so
    // the abort question comes round again and the repeat raises 99.
    p.cmd(11).u8(1).cmd(12).u8(0).u16(125).u32(1).u16(1).u16(100).u16(150).u16(2500).end();
    const QStringList lines = emulateKT(p.bytes);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("ERROR: Exception 99 (0x63) at line %1").arg(kPromptRepeatedLine));
    EXPECT_TRUE(lines.filter(QStringLiteral("DRAFT")).isEmpty());

    // Answered "Yes", the question aborts at once with result 99.
    setPromptAnswerer([](const QString&, const QStringList&) { return 0; });
    EXPECT_EQ(emulateKT(p.bytes), QStringList{"ERROR: Result 99"});
}

TEST_F(KtRunner, QualityCommands)
{
    KtProgram p;
    p.info(8).quality(4).end();
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(currQuality, 4);
    // Set before run(), whose emulator_init keeps it: the program asks for 1 and still gets 3.
    emulator_quality(3);
    KtProgram q;
    q.info(8).quality(1).end();
    ASSERT_EQ(run(q), 0);
    EXPECT_EQ(currQuality, 3);
}

TEST_F(KtRunner, BoardSizeQuery)
{
    struct Case {
        const char* name;
        KtProgram program;
        int result;
        float width, length, thickness;
        projectType_enum type;
    };
    KtProgram flat = flatBoard();
    flat.end();
    KtProgram rotary;
    rotary.info(8).board(1000, 1.0, 12, 8, 0x40, 0x2000, 0.5, 1.0).end();
    KtProgram pieces;
    pieces.info(8, 3).end();
    KtProgram none;
    none.info(8).end();
    const Case cases[] = {
        {"flat", flat, 0, 8, 12, 0.75f, PROJECT_FLAT},
        {"rotary", rotary, 0, 12, 8, 1.0f, PROJECT_ROTARY},
        {"three pieces", pieces, 0, 0, 0, -1, PROJECT_FLAT},
        {"no board", none, ProjectMenu::NoBoardInProgram, -1, -1, -1, PROJECT_FLAT},
    };
    for (const Case& c : cases) {
        emulator_init();
        FileUtil f(c.program.data(), c.program.size());
        // No real board measures -1, so an output the query never filled in stands out, as with
        // "no board".
        float w = -1, l = -1, t = -1;
        projectType_enum type = PROJECT_FLAT;
        EXPECT_EQ(ProjectMenu::projectGetBoardSize(f, &w, &l, &t, &type), c.result) << c.name;
        EXPECT_FLOAT_EQ(w, c.width) << c.name;
        EXPECT_FLOAT_EQ(l, c.length) << c.name;
        EXPECT_FLOAT_EQ(t, c.thickness) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
}

TEST_F(KtRunner, CarveTimeOfABitChange)
{
    // A board, two bit entries and two short vector cuts: 45 s for each
    // counted change plus the setpoints at 0.000976 × 1.08 s. The board is
    // a CO2-car blank, whose loading moves the head.
    auto build = [](int extraSelects, bool changing) {
        KtProgram p = flatBoard(0x20);
        twoBits(p);
        std::vector<int> offsets;
        p.load();
        for (int i = 0; i < 2; ++i) {
            p.cmd(4);
            // Remembers where the data offset of this cut goes. The vector data follows the end
            // command, so its position is unknown until the program is complete, and patch32 fills
            // it in then.
            offsets.push_back(p.size());
            p.u32(0).u16(0).s24(100 * i).s24(200).s16(-50);
        }
        for (int i = 0; i < extraSelects; ++i)
            p.cmd(1).u8(changing ? uint32_t(i % 2 == 0 ? 0 : 1) : 1u);
        p.end();
        const int data = p.size();
        // Two points at the origin, on the surface: X, Y, depth and check byte.
        p.u16(2).raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        for (int at : offsets)
            p.patch32(at, uint32_t(data));
        return p;
    };
    auto measure = [&](const KtProgram& p) {
        // EXPECT is needed here: a fatal assertion returns without a value, which does not compile
        // in a lambda returning em_status.
        EXPECT_EQ(run(p), 0);
        // Flushed before the status is read, so that moves still queued are part of the time and
        // point totals.
        MotionFlush();
        em_status s{};
        emulator_status(&s);
        EXPECT_NEAR(s.time, 45.0 * bitChanges + totPointsVector * 0.000976 * 1.08, 1e-3);
        return s;
    };
    const em_status base = measure(build(0, false));
    EXPECT_EQ(bitChanges, 2);
    EXPECT_GT(base.points, 0);
    const em_status changed = measure(build(1, true));
    EXPECT_EQ(bitChanges, 3);
    EXPECT_NEAR(changed.time - base.time, 45.0, 1e-3);
    const em_status same = measure(build(1, false));
    EXPECT_EQ(bitChanges, 2);
    EXPECT_EQ(same.points, base.points);
    EXPECT_FLOAT_EQ(same.time, base.time);

    const KtProgram p = build(1, true);
    const QStringList lines = emulateKT(p.bytes);
    ASSERT_EQ(lines.size(), 4);
    // Rounded to the nearest second before it is split: 135.6 would become 136 and print as
    // 00:02:16.
    const int s = int(changed.time + 0.5f);
    EXPECT_EQ(lines[0], QStringLiteral("DRAFT: %1:%2:%3")
                            .arg(s / 3600, 2, 10, QLatin1Char('0'))
                            .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                            .arg(s % 60, 2, 10, QLatin1Char('0')));
    // A second run must give the same report, which fails if time or bit changes carry over from
    // the first.
    EXPECT_EQ(emulateKT(p.bytes), lines);
}

TEST_F(KtRunner, CorruptFrameIsReportedNotRunShort)
{
    KtProgram p = flatBoard();
    p.load().raw({0xE3, 0x3E, 0x04, 0x04}).end();
    EXPECT_EQ(run(p), 52);
    // A result code returned by the runner is reported as "Result", while a raised error is
    // reported as "Exception" with its line.
    EXPECT_EQ(emulateKT(p.bytes), QStringList{"ERROR: Result 52"});
}

TEST_F(KtRunner, EndClearsTheMaximumPassOverride)
{
    Bit_t::_tempMaxPass = 0.3f;
    KtProgram p;
    p.info(8).end();
    // Does not go through run(), whose emulator_init would come between setting the override and
    // the end command and blur which of them cleared it.
    file = FileUtil(p.data(), p.size());
    ProjectMenu::executeProject(file);
    EXPECT_EQ(Bit_t::_tempMaxPass, 0.0f);
}

} // namespace ktboardtests
