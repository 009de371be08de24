// The older-line emulation entry: time lines per quality, messages, errors,
// refused programs, prompts without a terminal, and runs that do not depend
// on what ran before.
#include "KtProgram.h"

#include "machine/firmware-kt/EmulateKT.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/Motion.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/Prompt.h"
#include "machine/firmware-kt/TrajBase.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace ktemulatortests {

using namespace KT;

namespace {

// Stands in for the project runner: each quality makes the motion and
// messages the test asks for.
struct Scripted {
    int changes = 0;
    int vectorPoints = 0;
    int rasterPoints = 0;
    int failAtQuality = 0;
    int result = 0;
};
Scripted s_script;

uint8_t scriptedRunner(FileUtil&)
{
    callDisplay(1, 2, "carving");
    if (userQuality == s_script.failAtQuality)
        exthrow(24, 505);
    bitChanges += s_script.changes;
    MWMCommand = CMD_VECTOR;
    for (int i = 0; i < s_script.vectorPoints; ++i)
        outpoint(i, 0, 0);
    MWMCommand = CMD_RASTER;
    for (int i = 0; i < s_script.rasterPoints; ++i)
        outpoint(i, 0, 0);
    return uint8_t(s_script.result);
}

// Moves to a place the program's length decides, leaving the move queued.
uint8_t movingRunner(FileUtil& program)
{
    MWMCommand = CMD_VECTOR;
    const int32_t x = 2000 * program.length();
    MoveToPointP(Point{x, 300 * program.length(), 0}, kFeedFast);
    MoveToPointP(Point{x / 3, 0, 0}, kFeedFast);
    return 0;
}

// Asks the same question twice.
uint8_t askingRunner(FileUtil&)
{
    outpoint(1, 0, 0);
    ui_getSelect("^Abort Project?", {"Yes", "No"});
    ui_getSelect("^Abort Project?", {"Yes", "No"});
    return 0;
}

class KtEmulate : public ::testing::Test {
protected:
    void SetUp() override { s_script = Scripted{}; }
    void TearDown() override
    {
        setProjectRunner(nullptr);
        setPromptAnswerer(nullptr);
    }
};

} // namespace

TEST_F(KtEmulate, StatusTimeFormula)
{
    emulator_init();
    bitChanges = 2;
    totPointsVector = 10000;
    em_status status{};
    emulator_status(&status);
    EXPECT_NEAR(status.time, 100.5408, 0.001);
    EXPECT_EQ(status.points, 10000);

    struct Case {
        int16_t quality;
        float factor;
    };
    for (const Case c : {Case{1, 1.073f}, Case{2, 1.096f}, Case{3, 1.076f}, Case{4, 1.012f}}) {
        emulator_init();
        emulator_quality(c.quality);
        totPointsRaster = 100000;
        emulator_status(&status);
        EXPECT_NEAR(status.time, 100000 * 0.000976 * c.factor, 0.01) << c.quality;
    }
    emulator_quality(0);
}

TEST_F(KtEmulate, TimeLinePerQualityWithItsMessages)
{
    s_script.changes = 2;
    s_script.vectorPoints = 10000;
    setProjectRunner(&scriptedRunner);
    const QStringList lines = emulateKT(QByteArray("x"));
    EXPECT_EQ(lines, (QStringList{"DRAFT: 00:01:41", "MESSAGE: 1,2: carving", "GOOD: 00:01:41", "MESSAGE: 1,2: carving",
                                  "BEST: 00:01:41", "MESSAGE: 1,2: carving", "OPTIMAL: 00:01:41",
                                  "MESSAGE: 1,2: carving"}));
}

TEST_F(KtEmulate, FailureAtGoodKeepsDraftAndEndsWithTheError)
{
    s_script.vectorPoints = 1000;
    s_script.failAtQuality = 2;
    setProjectRunner(&scriptedRunner);
    const QStringList lines = emulateKT(QByteArray("x"));
    EXPECT_EQ(lines,
              (QStringList{"DRAFT: 00:00:01", "MESSAGE: 1,2: carving", "ERROR: Exception 24 (0x18) at line 505"}));
    // The next emulation reports only its own outcome.
    s_script.failAtQuality = 0;
    EXPECT_EQ(emulateKT(QByteArray("x")).filter(QStringLiteral("ERROR")), QStringList{});
}

TEST_F(KtEmulate, HundredHoursPrintThreeHourDigits)
{
    s_script.changes = 8000; // 8000 × 45 s
    s_script.vectorPoints = 1;
    setProjectRunner(&scriptedRunner);
    EXPECT_EQ(emulateKT(QByteArray("x")).value(0), QStringLiteral("DRAFT: 100:00:00"));
}

TEST_F(KtEmulate, NoSetpointsGiveNoLine)
{
    setProjectRunner(&scriptedRunner);
    EXPECT_EQ(emulateKT(QByteArray("x")), QStringList{});
}

TEST_F(KtEmulate, NonZeroResultIsAnErrorNotATime)
{
    s_script.vectorPoints = 5000;
    s_script.result = 27;
    setProjectRunner(&scriptedRunner);
    EXPECT_EQ(emulateKT(QByteArray("x")), QStringList{"ERROR: Result 27"});
}

TEST_F(KtEmulate, RefusedProgramsAreReported)
{
    struct Case {
        const char* name;
        QByteArray program;
        QString line;
    };
    const Case cases[] = {
        {"format 9", KtProgram().info(9).end().bytes, "ERROR: Result 25"},
        {"quality 5", KtProgram().info(8).quality(5).end().bytes, "ERROR: Result 26"},
        {"type 5", KtProgram().info(8).board(1000, 0.75, 8, 12).cmd(5).end().bytes, "ERROR: Result 27"},
        {"broken frame", KtProgram().info(8).raw({0xE3, 0x3E, 0x08, 0x08}).bytes, "ERROR: Result 52"},
        {"no end", KtProgram().info(8).bytes, "ERROR: Result 53"},
        {"empty", QByteArray(), "ERROR: Result 53"},
        {"unknown type", KtProgram().info(8).board(1000, 0.75, 8, 12).cmd(16).bytes, "ERROR: Result 54"},
        {"19 bits", KtProgram().info(8).cmd(11).u8(19).end().bytes, "ERROR: Result 66"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(emulateKT(c.program), QStringList{c.line}) << c.name;
}

TEST_F(KtEmulate, EndOnlyProgramRunsCleanly)
{
    KtProgram p;
    p.info(8).quality(2).end();
    EXPECT_EQ(emulateKT(p.bytes), QStringList{}); // homing from home moves nothing
    emulator_init();
    FileUtil file(p.data(), p.size());
    EXPECT_EQ(ProjectMenu::executeProject(file), 0);
    EXPECT_FALSE(file.isOpen());
}

TEST_F(KtEmulate, UserQualityOverridesTheProgram)
{
    KtProgram p;
    p.info(8).quality(1).end();
    emulator_init();
    emulator_quality(3);
    FileUtil file(p.data(), p.size());
    EXPECT_EQ(ProjectMenu::executeProject(file), 0);
    EXPECT_EQ(currQuality, 3);
    emulator_quality(0);
}

// Timing forces each quality in turn; the quality the user chose for a run
// (none, or one of the four) is the same after it, whether the program was
// timed, failed at one quality or was refused.
TEST_F(KtEmulate, TheUsersQualityIsKeptWhateverEndedTheTiming)
{
    struct Case {
        int failAtQuality;
        int result;
    };
    setProjectRunner(&scriptedRunner);
    for (int16_t chosen : {0, 2}) {
        for (const Case c : {Case{0, 0}, Case{1, 0}, Case{3, 0}, Case{0, 27}}) {
            s_script = Scripted{};
            s_script.vectorPoints = 100;
            s_script.failAtQuality = c.failAtQuality;
            s_script.result = c.result;
            emulator_quality(chosen);
            emulateKT(QByteArray("x"));
            EXPECT_EQ(userQuality, chosen) << c.failAtQuality << " " << c.result;
        }
    }
    emulator_quality(0);
}

TEST_F(KtEmulate, SameProgramSameLinesWhateverRanBefore)
{
    setProjectRunner(&movingRunner);
    const QByteArray a(7, 'a');
    const QByteArray b(19, 'b');
    const QStringList first = emulateKT(a);
    ASSERT_EQ(first.size(), 4);
    const QStringList other = emulateKT(b);
    EXPECT_NE(other, first);
    EXPECT_EQ(emulateKT(a), first);
    // Nothing of a run is left for the next one: no queued move, no origin.
    EXPECT_EQ(blqCount(), 0);
    EXPECT_FALSE(traj.pending());
}

TEST_F(KtEmulate, ConcurrentCallersWaitForEachOther)
{
    setProjectRunner(&movingRunner);
    const QByteArray a(11, 'a');
    const QStringList expected = emulateKT(a);
    QStringList one, two;
    std::thread t1([&] { one = emulateKT(a); });
    std::thread t2([&] { two = emulateKT(a); });
    t1.join();
    t2.join();
    EXPECT_EQ(one, expected);
    EXPECT_EQ(two, expected);
}

TEST_F(KtEmulate, PromptsNeverReadTheTerminal)
{
    // With the standard input closed, a prompt without an answerer takes its
    // last choice; asked again in the same run, it ends the run.
    fflush(stdin);
    const int saved = dup(STDIN_FILENO);
    close(STDIN_FILENO);
    LogCapture log;
    setProjectRunner(&askingRunner);
    const QStringList lines = emulateKT(QByteArray("x"));
    dup2(saved, STDIN_FILENO);
    close(saved);
    EXPECT_EQ(lines, QStringList{QStringLiteral("ERROR: Exception 99 (0x63) at line %1").arg(kPromptRepeatedLine)});
    EXPECT_TRUE(log.contains(QStringLiteral("UI: Abort Project?: No")));
}

TEST_F(KtEmulate, AnswererSeesTitleAndChoices)
{
    QString title;
    QStringList choices;
    setPromptAnswerer([&](const QString& t, const QStringList& c) {
        title = t;
        choices = c;
        return 0;
    });
    emulator_init();
    EXPECT_EQ(ui_getSelect("^Length  12.000/ 13.000", {"Scale To Length", "Load New Board"}), 0);
    EXPECT_EQ(title, QStringLiteral("Length  12.000/ 13.000"));
    EXPECT_EQ(choices, (QStringList{"Scale To Length", "Load New Board"}));
    // An answer outside the choices takes the last one.
    setPromptAnswerer([](const QString&, const QStringList&) { return 7; });
    EXPECT_EQ(ui_getSelect("^Another", {"A", "B", "C"}), 2);
    // A new run may ask again.
    emulator_init();
    EXPECT_EQ(ui_getSelect("^Another", {"A", "B", "C"}), 2);
}

} // namespace ktemulatortests
