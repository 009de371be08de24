// The compile commands of the main window: the checks before compiling, the
// machine choice, the strips, the emulated carve times and the card hand-off;
// the G-code route with its machine definitions and copies; the carve-time
// estimate and the full-resolution preview guard. Every question is answered
// by the scripted prompts.
#include "MainFormFixture.h"
#include "mainwindow/CompileController.h"
#include "../link/CardVolumeWorld.h"
#include "ScriptedPrompts.h"
#include "Rs274.h"
#include "support/LogCapture.h"
#include "support/Absent.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "bits/Bit.h"
#include "constraints/Vertex.h"
#include "compiler/Piece.h"
#include "compiler/Script.h"
#include "compiler/Script3.h"
#include "compiler/Script4.h"
#include "core/TykSettings.h"
#include "link/CardFileSources.h"
#include "link/EmulatorProgramInfo.h"
#include "link/dialogs/ChooseMachineDialog.h"
#include "link/dialogs/FileDialog.h"
#include "link/dialogs/QualityNames.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/ProjectNew.h"
#include "machine/host/Emulator.h"
#include "machine/stream/CmdPiece.h"
#include "machine/stream/CmdProject.h"
#include "machine/stream/Crc32.h"
#include "machine/stream/FioMem.h"
#include "machine/stream/OpGCode.h"
#include "machine/stream/ProjectFile.h"
#include "machine/stream/ProjectWriter.h"
#include "mainwindow/CompileBusyDialog.h"
#include "render/BoardRenderer.h"
#include "views/BoardWin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QProgressDialog>
#include <QSet>
#include <QTimer>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace compiletests {

namespace {

// The unsigned 64-bit type carries into products such as 6 * GiB, which is 6,442,450,944 and would
// not fit in a 32-bit int.
constexpr unsigned long long GiB = 1024ULL * 1024ULL * 1024ULL;

// The board that nearly all tests here start from: 12 by 8 by 3/4 inches, laid out in board units.
// At the default 32 units per inch that is 384 x 256 x 24, at 64 it is 768 x 512 x 48, so
// coordinates in a test have to be read together with the upi it passed. X runs along the 12
// inches and Y along the 8. The caller owns the board.
std::unique_ptr<Board> plank(const QString& target, int upi = 32)
{
    auto board = std::make_unique<Board>(upi, 12 * upi, 8 * upi, 3 * upi / 4, Board::Inches,
                                         QStringLiteral("Plank"), false, false, false, false);
    // The target decides which compile route and which checks the board meets: "K/L/M" takes the
    // older line's path, "Tarvish" and "Tarvish2" the newer one's, and an unknown name has neither
    // an estimate nor G-code.
    board->machineTarget = target;
    return board;
}

// Keeps the message prompts in the order they were shown, so that shown[0] is the first message of
// the command. Dialogs, boxes and save questions are left out; use whatWasAsked() where their
// order against the messages matters.
QList<ScriptedPrompts::Asked> messages(const ScriptedPrompts& prompts)
{
    QList<ScriptedPrompts::Asked> out;
    for (const auto& a : prompts.asked)
        if (a.what == QLatin1String("message"))
            out << a;
    return out;
}

// Flattens the recorded prompts into one string each, for whole-list comparisons and for failure
// output. A message becomes its number plus its text, as "message 52" or "message 46 Ghost\n"; the
// others become kind and title, as "dialog Use Jig" or "box Cannot Compile".
QStringList whatWasAsked(const ScriptedPrompts& prompts)
{
    QStringList out;
    // The blank before a message's text is added only when there is text. Exact searches for
    // "message 52" rely on this, and they would stop matching if that message came to carry a
    // text.
    for (const auto& a : prompts.asked)
        out << (a.what == QLatin1String("message") ? QStringLiteral("message %1").arg(a.id)
                                                       + (a.text.isEmpty() ? QString() : QLatin1Char(' ') + a.text)
                                                   : a.what + QLatin1Char(' ') + a.title);
    return out;
}

// A machine definition in the library's machines folder, removed again with
// the fixture.
QString writeDefinition(const QString& name, const QByteArray& bytes)
{
    // The base name of the file is the name the tests later pass as the machine, with ".pp" added
    // here. Truncating on open lets a test write a second definition under the same name without
    // remains of a longer first one.
    const QString path = TykSettings::machinesDir() + QLatin1Char('/') + name + QStringLiteral(".pp");
    QDir().mkpath(TykSettings::machinesDir());
    QFile file(path);
    // An empty path tells the caller that nothing was written. The fixture still notes it for
    // removal, where removing an empty name merely fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

// In the raw string each \n is a backslash and a letter, which the JSON parser turns into the line
// break. Tests depend on the contents: the extension "nc" shows up in the copied file names, "G90"
// as the second line of a program and "M5", "M30" as its last two.
const QByteArray kDefinition = R"({"machine": {"name": "Test Router", "extension": "nc", "line-ending": "\n",
    "header": ["G90\n"], "footer": ["M5\n", "M30\n"], "toolChange": ["M6 T%toolnumber\n"]}})";

// Adds to the main window fixture the two things that would outlast a test: definition files in
// the shared machines folder and the replaced memory query. Tests write definitions through
// definition() rather than writeDefinition(), since only the former notes the file for removal.
class CompileTest : public MainFormTest {
protected:
    // Runs after a failed ASSERT too, so a test that stops halfway leaves no machine behind to be
    // listed in the next one. The folder itself stays.
    void TearDown() override
    {
        for (const QString& f : std::as_const(definitions))
            QFile::remove(f);
        // The query is set through a static function and so outlives the form. Left in place, it
        // would let the next test judge previews by this test's pretended memory.
        CompileController::setPhysicalMemoryQuery({});
        MainFormTest::TearDown();
    }
    QString definition(const QString& name, const QByteArray& bytes = kDefinition)
    {
        const QString path = writeDefinition(name, bytes);
        definitions << path;
        return path;
    }
    // Paths still to be removed. A test that needs a different set of machines within one run
    // removes these files and clears the list itself, as the refusal table of the G-code route
    // does.
    QStringList definitions;
};

} // namespace

// ---- Preview memory guard ----

TEST_F(CompileTest, PreviewGuardComparesTheGridsWithAThirdAndTwoThirdsOfMemory)
{
    // The guard weighs the estimated size of the full-resolution grids against physical memory: up
    // to a third passes in silence, above that it asks, and above two thirds it refuses. Rather
    // than building huge boards, the test works out the estimate of a small plank and scales the
    // pretended memory around it.
    MainForm& form = build();
    ScriptedPrompts prompts;
    auto board = plank(QStringLiteral("Tarvish"));
    // Repeats the guard's own sum: six bytes for each square board unit of the faces that have a
    // grid. Starting from 6ULL keeps the product in 64 bits. A face of 384 x 256 units adds
    // 589,824 bytes.
    unsigned long long estimate = 0;
    for (int f = 0; f < Board::FaceCount; ++f)
        if (!board->grids[f].isEmpty())
            estimate += 6ULL * board->faceWidthUnits(f) * board->faceHeightUnits(f);
    ASSERT_GT(estimate, 0u);

    // Memory scaled so the estimate stands where 2, 4 and 6 GiB stand on a
    // computer of 8 GiB, and the two limits themselves.
    struct Row {
        const char* label;
        unsigned long long memory;
        QVariant answer; // to the question, when one is asked
        bool allowed;
        const char* asked; // "" none, else the box title
    };
    // The factor is memory over estimate, so the share is its inverse: 4 gives a quarter, 3
    // exactly a third and still inside the limit, 2 a half, 4/3 three quarters and past two
    // thirds. Memory 0 means the size could not be found out, and the guard then lets the preview
    // through without a question.
    const Row rows[] = {
        {"2 of 8 passes", estimate * 4, {}, true, ""},
        {"a third exactly passes", estimate * 3, {}, true, ""},
        {"4 of 8 asks, yes", estimate * 2, 0, true, "Large full-resolution preview"},
        {"4 of 8 asks, no", estimate * 2, 1, false, "Large full-resolution preview"},
        {"6 of 8 is refused", estimate * 4 / 3, {}, false, "Not enough memory for full-resolution preview"},
        {"unknown memory passes", 0, {}, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // One prompt recorder serves all rows, so its record has to be emptied or the count of one
        // below would include earlier rows.
        prompts.asked.clear();
        const unsigned long long memory = row.memory;
        // The lambda holds its own copy of the number because the controller keeps the function
        // beyond this pass of the loop.
        CompileController::setPhysicalMemoryQuery([memory] { return memory; });
        // QVariant(0) is valid although its value is zero, while {} is not. Rows that expect no
        // question, and the refusal, therefore queue nothing; an unused answer would be taken by
        // the question of a later row. Answer 0 accepts the preview and 1 declines it.
        if (row.answer.isValid())
            prompts.answer(row.answer);
        EXPECT_EQ(form.compiling().confirmFullResPreview(board.get()), row.allowed);
        if (*row.asked == 0) {
            EXPECT_TRUE(prompts.asked.isEmpty());
        } else {
            ASSERT_EQ(prompts.asked.size(), 1);
            EXPECT_EQ(prompts.asked[0].title, QString::fromLatin1(row.asked));
            // The text gives megabytes of 1,048,576 bytes rounded to the nearest whole: an
            // estimate of 1,179,648 bytes is 1.125 and is shown as "about 1 MB".
            const qint64 mb = qint64(estimate / 1048576.0 + 0.5);
            EXPECT_TRUE(prompts.asked[0].text.contains(QStringLiteral("about %1 MB").arg(mb)));
        }
    }
}

// The same limits with real magnitudes. Against 8 GiB the rows are shares of 1/4, 1/2 and 3/4, so
// they pass, ask and refuse. It also shows that the arithmetic survives sizes beyond 32 bits.
TEST_F(CompileTest, PreviewGuardAtEightGibibytes)
{
    MainForm& form = build();
    ScriptedPrompts prompts;
    // A lambda without captures, so nothing in it can go stale when the loop below replaces its
    // boards.
    CompileController::setPhysicalMemoryQuery([] { return 8 * GiB; });
    // Face 0 alone sized to the estimate: width x height x 6 bytes.
    auto board = std::make_unique<Board>();
    struct Row {
        unsigned long long bytes;
        bool asks;
        bool refused;
    };
    const Row rows[] = {{2 * GiB, false, false}, {4 * GiB, true, false}, {6 * GiB, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes / GiB);
        prompts.asked.clear();
        // Queued for every row, though not every row asks. What a silent row leaves over is the
        // same 0 that the next one queues, so the order of the queue cannot change a result.
        prompts.answer(0);
        // A 1 x 1 grid stands for a face whose full size is huge: the
        // estimate counts the face's size in board units, not its grid.
        auto b = plank(QStringLiteral("Tarvish"), 32);
        for (int f = 1; f < Board::FaceCount; ++f)
            b->grids[f].clear();
        // Width is the byte count divided by 6 and by the height of 16,384: 6 GiB gives exactly
        // 65,536, while 2 GiB gives 21,845.33, cut to 21,845. The cut makes the estimate fall just
        // under the named size, which is far enough from both limits not to matter.
        b->resize(Board::Inches, 32, int(row.bytes / 6 / 16384), 16384, 24, false);
        // Cleared a second time after the resize, so that face 0 is the only face with a grid
        // whatever the resize did to the others. A second counted face would raise the share and
        // move a row over a limit.
        for (int f = 1; f < Board::FaceCount; ++f)
            b->grids[f].clear();
        // The guard skips faces whose grid is empty. Without this one cell the face would count as
        // nothing and all three rows would pass.
        if (b->grids[0].isEmpty())
            b->grids[0].allocate(1, 1);
        const bool allowed = form.compiling().confirmFullResPreview(b.get());
        // A refusal is shown in one box just as the question is, so the count is 1 for both; the
        // return value tells them apart, because the queued 0 accepts when there is a choice.
        EXPECT_EQ(prompts.asked.size(), (row.asks || row.refused) ? 1 : 0);
        EXPECT_EQ(allowed, !row.refused);
    }
    // A board whose height fields were never made passes without a word.
    prompts.asked.clear();
    EXPECT_TRUE(form.compiling().confirmFullResPreview(board.get()));
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// ---- Small services ----

TEST_F(CompileTest, EdgeClippingListsTheCarvingsAndAnswersByTheButton)
{
    // An empty list is answered with true and no box. Otherwise the names are listed one to a
    // line, a carving without a name as "Un-Named Carving", and the index of the pressed button
    // decides: 0 is "Continue" and goes on, 1 stops.
    MainForm& form = build();
    ScriptedPrompts prompts;
    EXPECT_TRUE(form.compiling().confirmEdgeClipping({}));
    EXPECT_TRUE(prompts.asked.isEmpty());

    prompts.answer(0);
    EXPECT_TRUE(form.compiling().confirmEdgeClipping({QStringLiteral("Leaf"), QString()}));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Carvings reach past the board"));
    EXPECT_TRUE(prompts.asked[0].text.contains(QStringLiteral("Leaf\nUn-Named Carving\n")));
    EXPECT_EQ(prompts.asked[0].buttons.first(), QStringLiteral("Continue"));

    prompts.answer(1);
    EXPECT_FALSE(form.compiling().confirmEdgeClipping({QStringLiteral("Leaf")}));
}

// Three conditions have to hold together: a target of the newer line, no rotary setting and no
// fourth axis. The rows break one condition at a time, and a null board is answered with false
// rather than read.
TEST_F(CompileTest, GCodeOnlyForFlatBoardsOfTheNewerLine)
{
    MainForm& form = build();
    struct Row {
        const char* target;
        bool rotary;
        bool fourthAxis;
        bool supported;
    };
    const Row rows[] = {
        {"K/L/M", false, false, false}, {"Tarvish", false, false, true}, {"Tarvish2", false, false, true},
        {"Tarvish", true, false, false}, {"Tarvish2", false, true, false}, {"Nothing", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        auto board = plank(QString::fromLatin1(row.target));
        board->rotary = row.rotary;
        board->fourthAxis = row.fourthAxis;
        EXPECT_EQ(form.compiling().boardSupportsGCode(board.get()), row.supported);
    }
    EXPECT_FALSE(form.compiling().boardSupportsGCode(nullptr));
}

// Many edit fields hand over their value when they lose the focus. A compile started from a
// shortcut or menu can leave the focus where it was, so the controller takes it away first;
// otherwise the last number typed would be missing from the board.
TEST_F(CompileTest, PendingTypingIsAppliedBeforeTheBoardIsRead)
{
    MainForm& form = build();
    form.show();
    auto* edit = new QLineEdit(&form);
    edit->show();
    edit->setFocus();
    // Qt reports a focus widget only within the active window, and a test run without a window
    // manager may never activate one. The assert after it makes sure that the field really had the
    // focus to lose.
    QApplication::setActiveWindow(&form);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    form.compiling().commitPendingEdits();
    EXPECT_FALSE(edit->hasFocus());
}

// The time is given in milliseconds and cut down to whole seconds, never rounded: 44,999 is 0:44
// and 61,500 is 1:01. The note about several minutes appears from exactly 45,000 on, and an empty
// step name is replaced by the general sentence.
TEST(CompileBusyDialog, LabelShowsTheTimeAndTheLongCompileNote)
{
    EXPECT_EQ(CompileBusyDialog::labelText(QString(), 0), QStringLiteral("Compiling the board at full detail...\n\n0:00"));
    EXPECT_EQ(CompileBusyDialog::labelText(QStringLiteral("Preparing"), 44999), QStringLiteral("Preparing\n\n0:44"));
    EXPECT_TRUE(CompileBusyDialog::labelText(QString(), 61500).contains(QStringLiteral("\n\n1:01\n\n")));
    EXPECT_FALSE(CompileBusyDialog::labelText(QString(), 44999).contains(QStringLiteral("several minutes")));
    EXPECT_TRUE(CompileBusyDialog::labelText(QString(), 45000).contains(QStringLiteral("several minutes")));
}

// ---- Carve-time estimate ----

TEST_F(CompileTest, EstimateWithoutAKnownTargetLeavesEveryTimeUnset)
{
    MainForm& form = build();
    ScriptedPrompts prompts;
    // Filled with 7, a value the estimate would not leave by chance, so that -1 in all four places
    // proves they were written. Callers may pass an uninitialised array, as the later estimate
    // tests do.
    int out[4] = {7, 7, 7, 7};
    form.compiling().estimateCarveTimes(nullptr, out);
    EXPECT_EQ(std::vector<int>(out, out + 4), std::vector<int>(4, -1));
    // A target without a compiler is treated like no board at all: four times of -1 and no
    // message, since an estimate is not a command the user has to be stopped in.
    auto board = plank(QStringLiteral("Router 9000"));
    std::fill(out, out + 4, 7);
    form.compiling().estimateCarveTimes(board.get(), out);
    EXPECT_EQ(std::vector<int>(out, out + 4), std::vector<int>(4, -1));
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// ---- Checks of the compile command ----

TEST_F(CompileTest, OneMachineShowsNoPageAndStoresNothing)
{
    // With a single machine to choose from the page would be a question with one answer, so it is
    // skipped, and the stored choice is left untouched because the user made none. The command
    // still runs to its end, after which the controller no longer holds the board.
    MainForm& form = build();
    ScriptedPrompts prompts;
    auto board = plank(QStringLiteral("K/L/M"));
    // Nothing on the board: the older-line compile is blank and says so.
    form.compiling().fileCompileProject(board.get());
    for (const auto& a : prompts.asked)
        EXPECT_NE(a.title, QStringLiteral("Choose Machine"));
    EXPECT_FALSE(TykSettings().contains(QStringLiteral("/compile/machine")));
    EXPECT_EQ(form.compiling().compileBoard(), nullptr);
}

// The stored name is used only while it is among the listed machines. "Shop Router" has a
// definition and is preselected; "Gone Router" has none, so the page falls back to the board's own
// target. Writing one definition is also what makes the page appear, by giving a second choice.
TEST_F(CompileTest, MachinePagePreselectsTheStoredMachineOnlyWhenListed)
{
    MainForm& form = build();
    definition(QStringLiteral("Shop Router"));
    auto board = plank(QStringLiteral("Tarvish"));
    struct Row {
        const char* stored;
        const char* preselected;
    };
    const Row rows[] = {{"Shop Router", "Shop Router"}, {"Gone Router", "Tarvish"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        setSetting("/compile/machine", QString::fromLatin1(row.stored));
        ScriptedPrompts prompts;
        QString shown;
        // The function runs while the page exists, before the rejection is returned, and this is
        // the only moment at which its selection can be read. The combo box is preferred because
        // it is what the user sees; the dialog's own answer serves if there is none.
        prompts.answer(int(QDialog::Rejected), [&](QDialog* d) {
            shown = d->findChild<QComboBox*>() ? d->findChild<QComboBox*>()->currentText()
                                               : static_cast<ChooseMachineDialog*>(d)->machine();
        });
        // The rejection ends the command here, so no compile follows and the test needs no bit,
        // renderer or generator.
        form.compiling().fileCompileProject(board.get());
        ASSERT_FALSE(prompts.asked.isEmpty());
        EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Choose Machine"));
        EXPECT_EQ(shown, QString::fromLatin1(row.preselected));
        // A cancelled page stores nothing.
        EXPECT_EQ(TykSettings().value(QStringLiteral("/compile/machine")).toString(), QString::fromLatin1(row.stored));
    }
}

// Hidden carvings would still be left out of or carried into a program unnoticed, so the command
// names them in message 46. On a board with co2Car set the question is skipped.
TEST_F(CompileTest, HiddenCarvingsAskExceptOnTheDragsterBody)
{
    MainForm& form = build();
    for (const bool dragster : {false, true}) {
        SCOPED_TRACE(dragster);
        ScriptedPrompts prompts;
        auto board = plank(QStringLiteral("K/L/M"));
        board->co2Car = dragster;
        // The carving is tied to the board by the constructor alone; it is not added to a list
        // here and the test does not delete it. It has no vertices, which is enough for a check
        // that looks only at the hidden flag and the name.
        auto* carving = new Carving(board.get(), 0, Carving::VectorOutline);
        carving->name = QStringLiteral("Ghost");
        carving->hidden = true;
        // In the dragster pass message 46 does not take this answer, so it stays queued or goes to
        // a later prompt. The result does not depend on it, since only the first message and its
        // number are looked at.
        prompts.answer(1); // Cancel
        form.compiling().fileCompileProject(board.get());
        const auto shown = messages(prompts);
        const bool asked = !shown.isEmpty() && shown[0].id == 46;
        EXPECT_EQ(asked, !dragster);
        if (asked) {
            EXPECT_EQ(shown[0].text, QStringLiteral("Ghost\n"));
        }
    }
}

// ---- The G-code route's checks ----

TEST_F(CompileTest, GCodeRouteRefusalsByMessage)
{
    // The checks run in a fixed order, and the first that fails shows its one message and ends the
    // route: 90 for a board that cannot have G-code, 91 for no definitions at all, 92 for a
    // machine that is not found, 93 for a definition that cannot be used.
    MainForm& form = build();
    struct Row {
        const char* label;
        const char* target;
        bool rotary;
        const char* definitionName; // null: none written
        QByteArray bytes;
        const char* machine;
        MessageID expected;
    };
    // The first two rows have a good definition on purpose, so that 90 can come only from the
    // board. An empty machine name means that none was chosen beforehand. The last row parses as
    // JSON but carries path separators in its extension, which becomes part of an output file
    // name, and so it counts as unusable.
    const Row rows[] = {
        {"older line", "K/L/M", false, "Test Router", kDefinition, "", 90},
        {"rotary", "Tarvish", true, "Test Router", kDefinition, "", 90},
        {"no definitions", "Tarvish", false, nullptr, {}, "", 91},
        {"machine deleted since", "Tarvish", false, "Test Router", kDefinition, "Old Router", 92},
        {"definition does not parse", "Tarvish", false, "Test Router", "{\"machine\": ", "Test Router", 93},
        {"extension that leaves the chosen folder", "Tarvish", false, "Test Router",
         R"({"machine": {"name": "Test Router", "extension": "nc/../../x"}})", "Test Router", 93},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The definition of the previous row must be gone before the next starts. "No definitions"
        // would otherwise find the one left by "rotary" and get past message 91.
        for (const QString& f : std::as_const(definitions))
            QFile::remove(f);
        definitions.clear();
        if (row.definitionName)
            definition(QString::fromLatin1(row.definitionName), row.bytes);
        ScriptedPrompts prompts;
        auto board = plank(QString::fromLatin1(row.target));
        board->rotary = row.rotary;
        form.compiling().fileCompileGCode(board.get(), QString::fromLatin1(row.machine));
        const auto shown = messages(prompts);
        // Exactly one message: a route that went on after its refusal would add another, and the
        // trace printed here shows which.
        ASSERT_EQ(shown.size(), 1) << whatWasAsked(prompts).join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(shown[0].id, row.expected);
        // The board keeps its options when the route stops before them.
        EXPECT_FALSE(board->generateGCodeOutput);
    }
}

// A definition that is listed but cannot be read, even by the superuser (CI
// runs as root): the machine is listed from its file under the older base
// name, while a folder stands where the file of its shown name would be, and
// the lookup by that name finds the folder.
TEST_F(CompileTest, UnreadableDefinitionIsReportedNotPassedOver)
{
    // Listing and lookup go different ways here. The file with the underscore puts the machine on
    // the list under its name with a blank, and the lookup by that name then meets a folder, which
    // cannot be opened as a file for any user.
    MainForm& form = build();
    const QString listed = definition(QStringLiteral("Sienci_LongMill"));
    ASSERT_FALSE(listed.isEmpty());
    const QString folder = TykSettings::machinesDir() + QStringLiteral("/Sienci LongMill.pp");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Guards the setup: if the lookup preferred the file with the underscore, the definition would
    // be readable and the test would prove nothing.
    ASSERT_EQ(TykSettings::machineFilePath(QStringLiteral("Sienci LongMill")), folder);
    ScriptedPrompts prompts;
    LogCapture log;
    auto board = plank(QStringLiteral("Tarvish"));
    form.compiling().fileCompileGCode(board.get(), QStringLiteral("Sienci LongMill"));
    const auto shown = messages(prompts);
    // Removed before the first assert that can end the test. The fixture's TearDown removes files
    // with QFile::remove, which does not delete a folder, so the folder would stay for the tests
    // that follow.
    QDir(folder).removeRecursively();
    ASSERT_EQ(shown.size(), 1) << whatWasAsked(prompts).join(QLatin1Char(',')).toStdString();
    // The user sees the same number as for a deleted machine. The log line is what tells the two
    // apart, and it names the path that could not be read.
    EXPECT_EQ(shown[0].id, 92);
    EXPECT_TRUE(log.contains(QStringLiteral("Error: machine definition file %1 cannot be read").arg(folder)))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

// ---- End to end ----

namespace {

// A square outline routed with a quarter-inch straight bit on face 0.
Carving* square(Board& board, Bit* bit, double x0, double y0, double x1, double y1)
{
    // Corners are in board units, with Y counted from the back edge: on the plank at 32 per inch,
    // (64,64) to (192,160) is 2 to 6 inches along X and 2 to 5 along Y. In a G-code program Y runs
    // the other way, so the same square lies at Y 3 to 6.
    auto* c = new Carving(&board, 0, Carving::VectorOutline);
    const QPointF corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const QPointF& p : corners) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        // The flag has to be set by hand because the vertex is appended to the list directly.
        v->inList = true;
    }
    c->closed = true;
    // Called after all corners are in and the outline is closed, since it works on the finished
    // list.
    c->updateVertices(false);
    // The cut keeps a plain pointer, so the bit must live longer than the board; the fixture's
    // member does. A null bit is allowed and makes an outline that cannot be cut. Depth 4 is 4/32
    // = 1/8 inch on the usual plank, but 1/16 on one made with 64 units per inch.
    c->defaultCut->bit = bit;
    c->defaultCut->depth = 4;
    return c;
}

// What a whole compile needs beyond the window: the renderer, the script factory and a bit with
// complete feeds. The bit is a member so that it outlives the boards, which are locals of the
// tests.
class CompileEndToEnd : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        BoardRenderer::install();
        Script::install();
        // A quarter-inch straight bit with the feeds the machine needs.
        Bit::Description& d = bit.description;
        // The tests build their bit instead of loading a library, so the values a compile reads
        // have to be filled in here. The reach of 1 inch matters to the depth test, which asks for
        // 3.
        d.id = 0;
        d.maxDepth = 1.0f;
        d.maxPass = 0.25f;
        d.plungeVel = 1.0f;
        d.rpm = 18000;
        // The same feeds for every entry, so that no choice of quality or material meets an empty
        // one.
        for (Bit::CarveData& carve : d.carve)
            carve = {20, {0, 2, 0, 0, 0, 0}};
        d.vectorVel = {0, 1, 0, 0, 0, 0};
    }
    void TearDown() override
    {
        // The factory is static and would stay installed for tests that expect none. It goes
        // before the base class takes the form down, in the reverse order of SetUp.
        BoardScript::setFactory({});
        CompileTest::TearDown();
    }
    Bit bit{QStringLiteral("1/4 Straight"), Bit::Straight, 0.25f, 0, 0};
};

} // namespace

// Follows an older-line program from the command to the card and back through that line's own
// reader. The card is not really shown: the scripted prompt plays its part by sending the signal
// the card sends when the user writes, and the window's slot then patches the program in place.
TEST_F(CompileEndToEnd, OlderLineProgramGoesToTheCardWithItsFourTimes)
{
    MainForm& form = build();
    ScriptedPrompts prompts;
    auto board = plank(QStringLiteral("K/L/M"));
    board->setFilePath(QDir::tempPath() + QStringLiteral("/Small.mpc"));
    square(*board, &bit, 64, 64, 192, 160);

    QStringList shownTimes;
    QByteArray program;
    QString slotError;
    // Rejected closes the card without writing. Everything between opening and closing happens in
    // this function, while the command still waits for its answer; that is why compileBoard() must
    // give the board here and null after the command.
    prompts.answer(int(QDialog::Rejected), [&](QDialog* d) {
        auto* card = qobject_cast<FileDialog*>(d);
        ASSERT_TRUE(card);
        EXPECT_EQ(form.compiling().compileBoard(), board.get());
        if (auto* combo = card->findChild<QComboBox*>(QStringLiteral("qualityComboBox")))
            for (int i = 0; i < combo->count(); ++i)
                shownTimes << combo->itemText(i);
        // What the card does when the user writes: hand its program to the
        // slot, which writes the carve times and the quality into it.
        QString error;
        // The signal passes program and slotError by reference, and the slot has run by the time
        // emit returns. The variables outside the lambda therefore hold the patched bytes and any
        // error as soon as the card is closed.
        program = board->compile(error, 3);
        emit card->myCompile(3, program, QStringLiteral("Small"), {11, 22, 33, 44}, QUALITY_BEST, slotError);
    });
    form.compiling().fileCompileProject(board.get());
    const QStringList asked = whatWasAsked(prompts);
    ASSERT_TRUE(asked.contains(QStringLiteral("dialog Upload Compiled Board"))) << asked.join(',').toStdString();
    EXPECT_TRUE(slotError.isEmpty()) << slotError.toStdString();
    // Four qualities, each with a time above zero.
    ASSERT_EQ(shownTimes.size(), 4) << shownTimes.join('|').toStdString();
    // A time of zero would mean that a quality was listed without having been emulated.
    for (const QString& t : shownTimes)
        EXPECT_FALSE(t.endsWith(QStringLiteral("00:00:00"))) << t.toStdString();
    // The size is asserted first because the next line indexes the byte directly. The program
    // stores the quality one higher than the enum value.
    ASSERT_GT(program.size(), Script3::QualityOffset);
    EXPECT_EQ(uint8_t(program[Script3::QualityOffset]), QUALITY_BEST + 1);
    // The older line's own reader takes the patched program to its end.
    KT::emulator_init();
    // The reader gets the bytes where they lie, without a copy, so program must not change while
    // it runs.
    KT::FileUtil file(reinterpret_cast<const uint8_t*>(program.constData()), int32_t(program.size()));
    file.open();
    KT::ProjectNew reader;
    reader.start(&file);
    int failure = 0;
    bool ended = false;
    // The limit keeps a damaged program, in which no end record is ever found, from hanging the
    // test. A parse failure stops the loop as well, and ended is set only by a record that was
    // read without one.
    for (int i = 0; i < 1000 && !ended && !failure; ++i) {
        KT::command_type command;
        failure = reader.ParseCommand(command);
        ended = !failure && command.type == KT::CMD_END;
    }
    EXPECT_EQ(failure, 0);
    EXPECT_TRUE(ended);
    EXPECT_EQ(form.compiling().compileBoard(), nullptr);
}

// The slot answers through its arguments, so a failure must leave them in a state the card cannot
// mistake for a program: the bytes emptied and an error text set. It starts from "stale" to show
// that old contents are dropped, not passed on.
TEST_F(CompileEndToEnd, CompileSlotWithoutABoardLeavesNoProgramAndSaysWhy)
{
    MainForm& form = build();
    ScriptedPrompts prompts;
    QByteArray program("stale");
    QString error;
    form.compiling().compile(4, program, QStringLiteral("P"), {}, QUALITY_GOOD, error);
    EXPECT_TRUE(program.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // An older-line program without its metadata record cannot take times.
    QByteArray older("not a program");
    error.clear();
    form.compiling().compile(3, older, QStringLiteral("P"), {1, 2, 3, 4}, QUALITY_GOOD, error);
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// Stands in for the newer line's tool-path generator: one straight cut per
// element, handed to the piece's G-code output as the real generators do.
class StandInGenerator : public CutGenerator {
public:
    // Registers itself for as long as it lives, since Piece keeps only the pointer. Taking it back
    // in the destructor keeps the next test from calling a dead object. In a test it is declared
    // before the board, so it is destroyed after it.
    StandInGenerator() { Piece::setGenerator(this); }
    ~StandInGenerator() override { Piece::setGenerator(nullptr); }

    void generate(Piece& piece, CutElement* element, CutElement* next, Error& error) override
    {
        // The failure goes in through error and the element leaves no operation behind. A compile
        // thus sees a cut that failed, which is something other than a strip with nothing in it.
        if (blank && blank()) {
            error |= ERR_INVALID_BIT_DATA;
            return;
        }
        bool toolChange = false, lastOfTool = false;
        // The old entry has to be saved before the next statement replaces it, since that call
        // takes the current entry as its starting point and returns the new one.
        piece.previousBitEntry = piece.currentBitEntry;
        piece.currentBitEntry =
            piece._checkAddBitEntry(piece.currentBitEntry, element->bitEntry, next, toolChange, lastOfTool);
        // The operation comes from the piece's writer and is handed back to it by addOp. It
        // carries the points as raw bytes: 16 floats, 64 bytes, four points of four values.
        auto* op = static_cast<OpGCode*>(piece.writer->createOp(OP_GCODE));
        op->setOpType(GCODE_VECTOR);
        op->setChainEnd(true);
        op->setData(points, sizeof points);
        error |= piece.writer->addOp(op, Script4::takeTime());
        // The piece writes the G-code files itself when the board asks for them.
        piece.outputGCode(reinterpret_cast<const unsigned char*>(points), int(sizeof points), 1.0, false,
                          QUALITY_DRAFT, 4, 0);
        // Bands are noted only during a G-code compile of a strip. Being a set, it counts many
        // elements cut in the same strip once, so its size is the number of different strips
        // compiled.
        if (board && board->generateGCodeOutput && board->hasCarveBand())
            bands.insert(QStringLiteral("%1 %2").arg(board->stripStart).arg(board->stripEnd));
    }

    // The strip bands the elements were generated in.
    QSet<QString> bands;
    // A borrowed pointer that a test sets after making its board and clears before the board goes,
    // as generate() reads it for each element. While it is null no bands are noted.
    Board* board = nullptr;
    // While it answers true the elements fail.
    std::function<bool()> blank;
    // x, y, z, feed (inches): a two-inch cut at a tenth of an inch.
    float points[16] = {1, 1, 0.1f, 1, 1, 1, 0.1f, 1, 3, 1, 0.1f, 1, 3, 1, 0.1f, 1};
};

// A file that is missing or no JSON object gives an empty object. The comparison that follows then
// fails with readable values instead of stopping the run.
QJsonObject readJson(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

} // namespace

// Answers each dialog by its name, the rest from the queue.
class NamedPrompts : public ScriptedPrompts {
public:
    // A named entry is not used up: it answers each appearance of its page, which suits pages that
    // may come once per strip or not at all. The page is recorded either way, so the tests can see
    // what appeared. Pages without an entry take the next answer from the queue, which is best
    // kept for save questions and boxes.
    int dialog(QDialog* dialog, const QString& name) override
    {
        const auto it = byName.find(name);
        if (it == byName.end())
            return ScriptedPrompts::dialog(dialog, name);
        asked.append({QStringLiteral("dialog"), -1, name, {}, {}});
        // Run before the answer is returned, while the dialog is still alive. The dialog is not
        // shown on this path, so a test that needs its event loop has to show and run it in here.
        if (it->second.fill)
            it->second.fill(dialog);
        return it->second.value.toInt();
    }
    std::map<QString, Answer> byName;
};

// A newer-line card asks for its programs one by one, with 1 and 2 for the entries of its list.
// Both must come back filled, and the first request must not use up or spoil the second.
TEST_F(CompileEndToEnd, NewerLineOffersBothProgramsWithTheirOwnTimes)
{
    MainForm& form = build();
    StandInGenerator generator;
    for (const char* target : {"Tarvish", "Tarvish2"}) {
        SCOPED_TRACE(target);
        NamedPrompts prompts;
        auto board = plank(QString::fromLatin1(target));
        generator.board = board.get();
        board->setFilePath(QDir::tempPath() + QStringLiteral("/Small.tvn"));
        square(*board, &bit, 64, 64, 192, 160);

        QStringList shownTimes;
        QByteArray first, second;
        QString firstError, secondError;
        // These pages depend on the model and on where the carving lies, so they are answered if
        // they come and not required. Which of them a model shows is checked separately: "Use Jig"
        // belongs to "Tarvish" and is absent on "Tarvish2".
        for (const char* page : {"Use Jig", "Keep Under Rollers", "Margin Required", "Jig Needed"})
            prompts.byName[QString::fromLatin1(page)] = {int(QDialog::Accepted), {}};
        prompts.byName[QStringLiteral("Upload Compiled Board")] = {int(QDialog::Rejected), [&](QDialog* d) {
            auto* dialog = qobject_cast<FileDialog*>(d);
            ASSERT_TRUE(dialog);
            if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("qualityComboBox")))
                for (int i = 0; i < combo->count(); ++i)
                    shownTimes << combo->itemText(i);
            emit dialog->myCompile(4, first, QStringLiteral("Small"), {5, 6}, QualityEnum(1), firstError);
            emit dialog->myCompile(4, second, QStringLiteral("Small"), {5, 6}, QualityEnum(2), secondError);
        }};
        form.compiling().fileCompileProject(board.get());
        const QStringList asked = whatWasAsked(prompts);
        EXPECT_TRUE(asked.contains(QStringLiteral("dialog Upload Compiled Board"))) << asked.join(',').toStdString();
        EXPECT_EQ(asked.contains(QStringLiteral("dialog Use Jig")), QLatin1String(target) == QLatin1String("Tarvish"));
        EXPECT_TRUE(firstError.isEmpty()) << firstError.toStdString();
        EXPECT_FALSE(first.isEmpty());
        EXPECT_FALSE(second.isEmpty());
        qDebug() << shownTimes;
        // The board is deleted at the end of this pass while the generator goes on into the next,
        // so the pointer is dropped first.
        generator.board = nullptr;
    }
}

// The copied file is named answer, side, quality, extension. A typed ending is removed only when
// it equals the definition's extension to the letter: "part.nc" gives "part_Front_Good.nc", but
// "part.NC" keeps its ending, and the dot in "my.board" is not taken for one.
TEST_F(CompileEndToEnd, GCodeFilesAreNamedFromTheAnswerAndNameTheirOwnGCode)
{
    MainForm& form = build();
    definition(QStringLiteral("Test Router"));
    StandInGenerator generator;
    // Shared by the rows; their answers differ, so no row can find a file left by another.
    QTemporaryDir out;
    struct Row {
        const char* file;   // the board's file
        const char* answer; // typed in the save dialog
        const char* gcode;  // the copied G-code file
        const char* proposed;
    };
    const Row rows[] = {
        {"part.tvn", "part.nc", "part_Front_Good.nc", "part"},
        {"part.tvn", "part.NC", "part.NC_Front_Good.nc", "part"},
        {"my.board.tvn", "my.board", "my.board_Front_Good.nc", "my.board"},
        // A board never saved: its files and the proposed name are "UnNamed".
        {"", "first", "first_Front_Good.nc", "UnNamed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        NamedPrompts prompts;
        auto board = plank(QStringLiteral("Tarvish"));
        generator.board = board.get();
        if (*row.file)
            board->setFilePath(QDir::tempPath() + QLatin1Char('/') + QLatin1String(row.file));
        square(*board, &bit, 64, 64, 192, 160);
        prompts.byName[QStringLiteral("Choose Machine")] = {int(QDialog::Accepted), [](QDialog* d) {
            static_cast<ChooseMachineDialog*>(d)->setMachine(QStringLiteral("Test Router"));
        }};
        prompts.byName[QStringLiteral("Choose Quality")] = {int(QDialog::Accepted), {}};
        // The one queued answer belongs to the save question, because both pages before it are
        // answered by name. It is a full path in the temporary folder, so nothing is copied to a
        // place the user owns.
        prompts.answer(out.filePath(QString::fromLatin1(row.answer)));
        form.compiling().fileCompileGCode(board.get(), QString());
        const QStringList asked = whatWasAsked(prompts);
        const QString gcode = out.filePath(QString::fromLatin1(row.gcode));
        ASSERT_TRUE(QFileInfo::exists(gcode)) << asked.join(',').toStdString();
        for (const auto& a : prompts.asked)
            if (a.what == QLatin1String("save")) {
                EXPECT_TRUE(a.text.endsWith(QLatin1Char('/') + QLatin1String(row.proposed))) << a.text.toStdString();
            }
        QFile file(gcode);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        EXPECT_EQ(lines.first(), "G20 (Units in inches)");
        QString simulator = gcode;
        // The simulator project stands beside the program under the same base name. The
        // replacement respects case, so in "part.NC_Front_Good.nc" only the last ending is
        // changed.
        simulator.replace(QStringLiteral(".nc"), QStringLiteral(".camotics"));
        const QJsonObject project = readJson(simulator);
        // The project refers to the program by its new name and without a folder. Had the file
        // been copied unchanged, it would still name the program in the output folder and could
        // not be opened after the two files are moved.
        EXPECT_EQ(project.value(QStringLiteral("files")).toArray(),
                  QJsonArray{QFileInfo(gcode).fileName()});
        EXPECT_EQ(project.value(QStringLiteral("units")).toString(), QStringLiteral("imperial"));
        // Once past the checks the route leaves its options on the board, unlike the refusals,
        // which stop before setting them.
        EXPECT_TRUE(board->generateGCodeOutput);
        EXPECT_EQ(board->gCodeMachineType(), QStringLiteral("Test Router"));
        generator.board = nullptr;
    }
}

// The compile writes into the library's gcode folder and copies from there, so a destination
// inside it would mix the copies with the files they are made from. The route refuses it in a box
// and asks again instead of giving up, and nothing is written under the refused name.
TEST_F(CompileEndToEnd, GCodeDestinationInsideTheOutputFolderIsRefused)
{
    MainForm& form = build();
    definition(QStringLiteral("Test Router"));
    StandInGenerator generator;
    QTemporaryDir out;
    NamedPrompts prompts;
    auto board = plank(QStringLiteral("Tarvish"));
    generator.board = board.get();
    board->setFilePath(QDir::tempPath() + QStringLiteral("/part.tvn"));
    square(*board, &bit, 64, 64, 192, 160);
    prompts.byName[QStringLiteral("Choose Quality")] = {int(QDialog::Accepted), {}};
    // The queue is used in order: first destination, the refusal box, second destination. If the
    // refusal did not come, the 0 would be left for whatever is asked next and the count of two
    // save questions would fail.
    prompts.answer(TykSettings::libraryDir() + QStringLiteral("/gcode/kept"));
    prompts.answer(0); // the refusal box
    prompts.answer(out.filePath(QStringLiteral("kept")));
    form.compiling().fileCompileGCode(board.get(), QStringLiteral("Test Router"));
    const QStringList asked = whatWasAsked(prompts);
    EXPECT_EQ(asked.count(QStringLiteral("save Choose File")), 2) << asked.join(',').toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("box Choose Another Folder")));
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("kept_Front_Good.nc"))));
    EXPECT_FALSE(QFileInfo::exists(TykSettings::libraryDir() + QStringLiteral("/gcode/kept_Front_Good.nc")));
    generator.board = nullptr;
}

// Each strip is compiled on its own with the band set to its part of the board, and its files
// carry the strip number: answer, "_strip1of3", side, quality. The user is asked for the
// destination once for all strips.
TEST_F(CompileEndToEnd, TiledGCodeGivesOneFileSetPerStripAndClearsTheBand)
{
    MainForm& form = build();
    definition(QStringLiteral("Test Router"));
    StandInGenerator generator;
    QTemporaryDir out;
    NamedPrompts prompts;
    auto board = plank(QStringLiteral("Tarvish"));
    generator.board = board.get();
    board->setFilePath(QDir::tempPath() + QStringLiteral("/long.tvn"));
    square(*board, &bit, 64, 64, 192, 160);
    board->tiled = true;
    // Strips run along Y, 96 units or 3 inches each. On a board of 256 units they start at 0, 96
    // and 192, so the third holds only the remaining 64.
    board->tileLengths = {96, 96, 96};
    board->tileSupport = 0;
    // The lengths were written directly into the fields, so the layout worked out earlier has to
    // be marked as out of date before tileCount() or tileBand() is asked.
    board->tileLayoutValid = false;
    ASSERT_EQ(board->tileCount(), 3);
    prompts.byName[QStringLiteral("Choose Quality")] = {int(QDialog::Accepted), {}};
    prompts.answer(out.filePath(QStringLiteral("long")));
    form.compiling().fileCompileGCode(board.get(), QStringLiteral("Test Router"));
    for (int i = 1; i <= 3; ++i) {
        const QString gcode = out.filePath(QStringLiteral("long_strip%1of3_Front_Good.nc").arg(i));
        QFile file(gcode);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << whatWasAsked(prompts).join(',').toStdString();
        EXPECT_TRUE(file.readAll().contains("G1 X"));
        QString simulator = gcode;
        simulator.replace(QStringLiteral(".nc"), QStringLiteral(".camotics"));
        EXPECT_EQ(readJson(simulator).value(QStringLiteral("files")).toArray(),
                  QJsonArray{QFileInfo(gcode).fileName()});
    }
    // Each strip was compiled over its own band.
    EXPECT_EQ(generator.bands.size(), 3) << generator.bands.values().join('|').toStdString();
    // The band limits what later compiles and renders see of the board. Left set, it would
    // silently cut the board down to its last strip.
    EXPECT_FALSE(board->hasCarveBand());
    generator.board = nullptr;
}

// Message 48 stops a carving beyond the edge on the newer line, message 47 one that is deeper than
// board and bits allow on a flat board. The two other rows pass these checks, and what happens to
// them afterwards is not looked at.
TEST_F(CompileEndToEnd, OffBoardAndTooDeepCarvingsStopByLineAndKind)
{
    MainForm& form = build();
    StandInGenerator generator;
    struct Row {
        const char* label;
        const char* target;
        bool rotary;
        bool offBoard; // else too deep
        MessageID stop; // -1: the command goes on past the checks
    };
    const Row rows[] = {
        {"off the board, newer line", "Tarvish", false, true, 48},
        {"off the board, older line", "K/L/M", false, true, -1},
        {"too deep, flat", "K/L/M", false, false, 47},
        {"too deep, rotary", "K/L/M", true, false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        NamedPrompts prompts;
        auto board = plank(QString::fromLatin1(row.target));
        board->rotary = row.rotary;
        generator.board = board.get();
        // X 400 to 480 lies wholly past the plank's 384 units. The other square is well inside, so
        // that its depth is the only thing that can stop it.
        Carving* c = row.offBoard ? square(*board, &bit, 400, 64, 480, 160) : square(*board, &bit, 64, 64, 192, 160);
        c->name = QStringLiteral("Culprit");
        if (!row.offBoard)
            c->defaultCut->depth = 3 * 32; // three inches, past the bit's reach
        form.compiling().fileCompileProject(board.get());
        const auto shown = messages(prompts);
        bool stopped = false;
        // Other messages may appear later in the command and are ignored. With stop at -1 any 47
        // or 48 fails twice, by its number here and by the flag below.
        for (const auto& m : shown)
            if (m.id == 47 || m.id == 48) {
                EXPECT_EQ(m.id, row.stop);
                if (m.id == 48) {
                    // The text for 48 is a plain list of names, while 47 explains: 3 * 32 units at
                    // 32 per inch is the "3.000 in" expected below. The deepest allowed value is
                    // left open, since it depends on board and bit.
                    EXPECT_EQ(m.text, QStringLiteral("Culprit\n"));
                } else {
                    // The depth asked, the deepest allowed and what to change.
                    EXPECT_TRUE(m.text.startsWith(QStringLiteral("\"Culprit\" asks 3.000 in; the board and its bits "
                                                                 "allow "))) << m.text.toStdString();
                    EXPECT_TRUE(m.text.contains(QStringLiteral("Make it "))) << m.text.toStdString();
                    EXPECT_TRUE(m.text.endsWith(QLatin1Char('\n'))) << m.text.toStdString();
                }
                stopped = true;
            }
        EXPECT_EQ(stopped, row.stop != -1) << whatWasAsked(prompts).join(',').toStdString();
        generator.board = nullptr;
    }
}

// The emulation processes events so that its progress dialog can be drawn and cancelled, and
// during those events the board can be closed. The command must notice this on return and end
// without touching the board, showing a card or keeping the pointer.
TEST_F(CompileEndToEnd, BoardGoneDuringTheEmulationEndsTheCommand)
{
    MainForm& form = build();
    StandInGenerator generator;
    NamedPrompts prompts;
    // Released from its unique_ptr because the timer below deletes it in the middle of the
    // command; a second owner would delete it again at the end.
    auto* board = plank(QStringLiteral("Tarvish2")).release();
    generator.board = board;
    square(*board, &bit, 64, 64, 192, 160);
    Qt::WindowModality modality = Qt::NonModal;
    bool deleted = false;
    // The first events processed under "Simulating Board".
    QTimer poll;
    // With an interval of 0 this runs whenever the event loop is entered, so it fires at the first
    // chance after the dialog is up. The modality is read first, the generator's pointer is
    // cleared before the delete, and the flag keeps later ticks from deleting twice.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(w);
            if (!deleted && dialog && dialog->isVisible() && dialog->windowTitle() == QStringLiteral("Simulating Board")) {
                modality = dialog->windowModality();
                generator.board = nullptr;
                delete board;
                deleted = true;
            }
        }
    });
    poll.start(0);
    form.compiling().fileCompileProject(board);
    poll.stop();
    // Without this the test would pass even if the dialog had never appeared and nothing had been
    // deleted.
    ASSERT_TRUE(deleted) << whatWasAsked(prompts).join(',').toStdString();
    // The window cannot be used (nor the page closed) while it is up.
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_FALSE(whatWasAsked(prompts).contains(QStringLiteral("dialog Upload Compiled Board")));
    EXPECT_EQ(form.compiling().compileBoard(), nullptr);
}

TEST(CompileRollers, NeededLengthFromTheCompiledExtent)
{
    // The rollers need 3.5 inches beyond the work at both ends, and the length grows by what is
    // missing. For 24 long with work from 2 to 23, 1.5 is missing at the low end and 2.5 at the
    // high end, which makes 28. With work from 3.5 to 20.5 nothing is missing, and the limit
    // itself counts as enough.
    struct Row {
        double length, xMax, xMin;
        double needed;
    };
    // 24 in long: work within 3.5 in of either end needs that much more.
    const Row rows[] = {
        {24, 23, 2, 28},
        {24, 23, 0.5, 29.5},
        {24, 20, 4, 24},
        {24, 20.5, 3.5, 24},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(CompileController::rollerLength(row.length, row.xMax, row.xMin), row.needed)
            << row.xMax << " " << row.xMin;
}

namespace {

// A newer-line program read back record by record: its quality, the carve
// time of its piece, whether it ends with the end record and whether the
// CRC-32 trailer matches the bytes before it.
struct ReadBack {
    // Takes the bytes by value because the reader works on a writable buffer; that buffer has to
    // last only as long as the constructor. The CRC is worked out over a separate copy of the body
    // before the records are read.
    explicit ReadBack(QByteArray bytes)
    {
        // Fewer than four bytes cannot hold a trailer. The defaults then stand, so an empty
        // program reads as without CRC, end or quality instead of being read out of bounds.
        if (bytes.size() < 4)
            return;
        const QByteArray body = bytes.left(bytes.size() - 4);
        HB2::Crc32 crc;
        crc.update(body.constData(), size_t(body.size()));
        const auto* t = reinterpret_cast<const unsigned char*>(bytes.constData() + body.size());
        // The trailer is stored with the highest byte first and covers everything before it. It
        // has to be renewed whenever the slot patches times into a finished program, which is what
        // this catches.
        crcOk = crc.getCrc32() == (uint32_t(t[0]) << 24 | uint32_t(t[1]) << 16 | uint32_t(t[2]) << 8 | t[3]);
        HB2::FioMem mem(bytes.data(), int(bytes.size()));
        ProjectFile file;
        Error error = file.init(&mem, 0, false);
        // Stops at an error, at the end of the data or at the end record. Only the last sets
        // ended, so a program that is cut short is told apart from a complete one.
        for (Cmd* c = nullptr; !error;) {
            error = file.getNextCmd(c);
            if (error || !c)
                break;
            if (c->type() == StreamFormat::KIND_PROJECT)
                quality = static_cast<CmdProject*>(c)->data().quality();
            if (c->type() == StreamFormat::KIND_PIECE)
                pieceTime = int(static_cast<CmdPiece*>(c)->data().carveTime());
            if (c->type() == StreamFormat::KIND_END) {
                ended = true;
                break;
            }
        }
    }
    // -1 means that no such record was met. It cannot be confused with 0, which is a real quality.
    int quality = -1;
    int pieceTime = -1;
    bool ended = false;
    bool crcOk = false;
};

// Runs the program at the given quality and gives the time of its first piece in seconds, or -1 if
// the run reports an error or yields no time. Callers compare with 0, so both failures show up.
int emulatedSeconds(const QByteArray& program, Emulator::QualEnum quality)
{
    Emulator emulator(program);
    if (emulator.run(quality))
        return -1;
    const QList<int> times = emulator.getRuntime();
    return times.isEmpty() ? -1 : times.first();
}

} // namespace

// Three numberings meet here. The card asks with 1 and 2, the labels read Good and Best, and the
// programs inside are marked Draft and Good. The test ties them together, so that a label cannot
// show the time of the other entry's program.
TEST_F(CompileEndToEnd, ReliefBoardOffersBothProgramsUnderTheirLabels)
{
    MainForm& form = build();
    StandInGenerator generator;
    NamedPrompts prompts;
    auto board = plank(QStringLiteral("Tarvish2"));
    generator.board = board.get();
    board->setFilePath(QDir::tempPath() + QStringLiteral("/Relief.tbn"));
    square(*board, &bit, 64, 64, 192, 160);
    // Marking the second square as a region is what gives the board raster work; the assert makes
    // sure of it. The outline alone would have made a vector-only board, without two different
    // programs to offer.
    square(*board, &bit, 220, 64, 300, 160)->region = true;
    ASSERT_TRUE(board->hasRaster());

    QStringList labels;
    QByteArray programs[2];
    QString errors[2];
    prompts.byName[QStringLiteral("Upload Compiled Board")] = {int(QDialog::Rejected), [&](QDialog* d) {
        auto* dialog = qobject_cast<FileDialog*>(d);
        ASSERT_TRUE(dialog);
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("qualityComboBox")))
            for (int i = 0; i < combo->count(); ++i)
                labels << combo->itemText(i);
        // The card asks for entry i of its list as quality i + 1.
        for (int i = 0; i < 2; ++i)
            emit dialog->myCompile(5, programs[i], QStringLiteral("Relief"), {0, 77, 5, 5}, QualityEnum(i + 1),
                                   errors[i]);
    }};
    form.compiling().fileCompileProject(board.get());
    ASSERT_EQ(labels.size(), 2) << whatWasAsked(prompts).join(',').toStdString();
    EXPECT_TRUE(labels[0].startsWith(QStringLiteral("Good (Softwood) - ")));
    EXPECT_TRUE(labels[1].startsWith(QStringLiteral("Best (Hardwood) - ")));
    // The programs the compiler builds in its two slots, Draft and Good.
    const QualityEnum built[2] = {QUALITY_DRAFT, QUALITY_GOOD};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(errors[i].isEmpty()) << errors[i].toStdString();
        const ReadBack read(programs[i]);
        EXPECT_TRUE(read.crcOk);
        EXPECT_TRUE(read.ended);
        EXPECT_EQ(read.quality, built[i]);
        EXPECT_EQ(read.pieceTime, 77);
        // The time beside a label is the emulated time of the program
        // written for it.
        const int seconds = emulatedSeconds(programs[i], Emulator::QualEnum(i + 2));
        EXPECT_GT(seconds, 0);
        EXPECT_TRUE(labels[i].endsWith(carveTimeText(seconds))) << labels[i].toStdString();
    }

    // The estimate times the same two programs, as Good and Best.
    int out[4];
    form.compiling().estimateCarveTimes(board.get(), out);
    EXPECT_EQ(out[0], -1);
    EXPECT_GT(out[1], 0);
    EXPECT_GT(out[2], 0);
    EXPECT_EQ(out[3], -1);
    EXPECT_TRUE(labels[0].endsWith(carveTimeText(out[1])));
    generator.board = nullptr;
}

// The jig question reads the maps right after a compile that changed their
// resolution: they come back blank, and the preview the compile then draws in
// the background must be in them first.
TEST_F(CompileEndToEnd, JigQuestionAfterACompileAtItsOwnResolutionSeesTheCarving)
{
    MainForm& form = build();
    StandInGenerator generator;
    struct Row {
        const char* label;
        double y1;
        bool needed;
    };
    // 8 in (512 units) long; the quarter-inch bit routes 8 units either side
    // of the outline.
    const Row rows[] = {
        {"to the last row", 506, true},
        {"within the board", 160, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        NamedPrompts prompts;
        auto board = plank(QStringLiteral("Tarvish"), 64);
        generator.board = board.get();
        board->setFilePath(QDir::tempPath() + QStringLiteral("/Jig.tvn"));
        // Clear of the rollers' reach at either end (3.5 in).
        square(*board, &bit, 256, 64, 384, row.y1);
        // Gives the board raster work, which the next assert confirms. Its right edge at 512 is 8
        // inches along, 4 from the end, so it does not bring up the roller question either.
        square(*board, &bit, 416, 64, 512, 160)->region = true;
        ASSERT_TRUE(board->hasRaster());
        // Puts the preview at a resolution other than the compile's own, so the compile has to
        // change it and the maps come back blank. If the two factors were equal, the case under
        // test would not arise and the test would pass for nothing.
        ASSERT_TRUE(board->setResolutionSubsampleFactor(2, false));
        ASSERT_NE(board->compileSsf(), board->subsampleFactor);
        bool sacrificialOffered = false;
        // Starts as true so that the check below fails if the page never appears; only the page's
        // function can set it to false.
        bool renderBeside = true;
        prompts.byName[QStringLiteral("Use Jig")] = {int(QDialog::Accepted), [&](QDialog* d) {
            // isHidden() tells whether the panel itself was hidden. isVisible() would be false for
            // every panel, because the page is never shown by the scripted prompt.
            if (auto* panel = d->findChild<QWidget*>(QStringLiteral("sacrificialFrame")))
                sacrificialOffered = !panel->isHidden();
            // No render still writes the maps the answer came from.
            renderBeside = BoardRenderer::instance()->backgroundRenderRunning(board.get());
        }};
        for (const char* page : {"Keep Under Rollers", "Margin Required", "Jig Needed"})
            prompts.byName[QString::fromLatin1(page)] = {int(QDialog::Accepted), {}};
        prompts.byName[QStringLiteral("Upload Compiled Board")] = {int(QDialog::Rejected), {}};
        form.compiling().fileCompileProject(board.get());
        const QStringList asked = whatWasAsked(prompts);
        ASSERT_TRUE(asked.contains(QStringLiteral("dialog Upload Compiled Board"))) << asked.join(',').toStdString();
        EXPECT_EQ(asked.contains(QStringLiteral("dialog Jig Needed")), row.needed) << asked.join(',').toStdString();
        EXPECT_EQ(sacrificialOffered, row.needed);
        EXPECT_FALSE(renderBeside);
        generator.board = nullptr;
    }
}

namespace {

// Presses Cancel on the progress dialog of that title once `when` holds.
class CancelWhen {
public:
    // Polls on each turn of the event loop, as the dialog exists only deep inside a command that
    // does not return meanwhile. The timer calls back through this, so the object stays where it
    // was made, and its destruction ends the polling.
    CancelWhen(const QString& title, std::function<bool(QProgressDialog*)> when)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, title, when] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(w);
                // The condition is asked last, after the title and the visibility, so it can rely
                // on a live dialog of the right kind. The flag limits the effect to one dialog and
                // lets the test prove that the cancel really took place.
                if (!cancelled && dialog && dialog->isVisible() && dialog->windowTitle() == title && when(dialog)) {
                    dialog->cancel();
                    cancelled = true;
                }
            }
        });
        timer.start(0);
    }
    QTimer timer;
    bool cancelled = false;
};

} // namespace

// The outline runs from Y 16 to 240 and so crosses all three strips, which begin at 0, 96 and 192.
// None is blank, and closing the card of one strip without writing does not keep the next from
// being compiled.
TEST_F(CompileEndToEnd, TiledBoardGetsOneCardPerStripAndItsBandBack)
{
    MainForm& form = build();
    StandInGenerator generator;
    NamedPrompts prompts;
    auto board = plank(QStringLiteral("Tarvish2"));
    generator.board = board.get();
    board->setFilePath(QDir::tempPath() + QStringLiteral("/Long.tbn"));
    square(*board, &bit, 64, 16, 192, 240);
    board->tiled = true;
    board->tileLengths = {96, 96, 96};
    board->tileSupport = 0;
    board->tileLayoutValid = false;
    ASSERT_EQ(board->tileCount(), 3);
    for (int i = 1; i <= 3; ++i)
        prompts.byName[QStringLiteral("Upload Compiled Board - Strip %1 of 3").arg(i)] = {int(QDialog::Rejected), {}};
    form.compiling().fileCompileProject(board.get());
    const QStringList asked = whatWasAsked(prompts);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(asked.contains(QStringLiteral("dialog Upload Compiled Board - Strip %1 of 3").arg(i)))
            << asked.join(',').toStdString();
    EXPECT_FALSE(board->hasCarveBand());
}

// Cancelling ends the whole command, not just the current strip. No answers are queued, so a card
// that came up for a later strip would show in the record, and the band must be cleared on this
// way out as well.
TEST_F(CompileEndToEnd, CancelledEmulationEndsTheStripsWithTheBandCleared)
{
    MainForm& form = build();
    StandInGenerator generator;
    NamedPrompts prompts;
    auto board = plank(QStringLiteral("Tarvish2"));
    generator.board = board.get();
    square(*board, &bit, 64, 16, 192, 240);
    board->tiled = true;
    board->tileLengths = {96, 96, 96};
    board->tileLayoutValid = false;
    CancelWhen cancel(QStringLiteral("Simulating Board"), [](QProgressDialog*) { return true; });
    form.compiling().fileCompileProject(board.get());
    EXPECT_TRUE(cancel.cancelled);
    // No card and no message: the loop ended at the first strip.
    EXPECT_TRUE(whatWasAsked(prompts).isEmpty()) << whatWasAsked(prompts).join(',').toStdString();
    EXPECT_FALSE(board->hasCarveBand());
}

// The progress value counts finished programs, so a value of 1 means that the first is timed and
// the second is running. A cancel then keeps the time already found and leaves the second at -1;
// the estimate is not all or nothing.
TEST_F(CompileEndToEnd, EstimateCancelledInTheSecondProgramKeepsTheFirst)
{
    MainForm& form = build();
    StandInGenerator generator;
    ScriptedPrompts prompts;
    auto board = plank(QStringLiteral("Tarvish"));
    generator.board = board.get();
    square(*board, &bit, 64, 64, 192, 160);
    square(*board, &bit, 220, 64, 300, 160)->region = true;
    // Declared before the call, since estimateCarveTimes() returns only after the dialog is gone.
    CancelWhen cancel(QStringLiteral("Estimating Carve Time"), [](QProgressDialog* d) { return d->value() >= 1; });
    int out[4];
    form.compiling().estimateCarveTimes(board.get(), out);
    EXPECT_TRUE(cancel.cancelled);
    EXPECT_GT(out[1], 0);
    EXPECT_EQ(out[2], -1);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(out[3], -1);
}

// Runs the real card dialog against a pretended USB volume and compares the written file with what
// the window's slot left in the program. Any change between slot and file would show up as
// differing bytes.
TEST_F(CompileEndToEnd, TheCardGetsTheProgramTheSlotReturned)
{
    // A card volume mounted from a temporary folder, and an empty firmware
    // store.
    FileDialog::clearProcessState();
    CardVolumeWorld world;
    // The disk and the mount line go together: "sdb1" in the line is the partition of the disk
    // added here, and the folder is where its files end up.
    world.addDisk(QStringLiteral("sdb"), CardVolumeWorld::Usb, false);
    const QString volume = world.folder(QStringLiteral("media/A"));
    world.setMounts({QStringLiteral("/dev/sdb1 %1 vfat").arg(volume)});
    QTemporaryDir firmwareRoot;
    FolderFirmwareStore store(firmwareRoot.path());
    // The store is a local and the instance is static, so it has to be taken back before the test
    // ends; this is done right after the command, ahead of any assert that could return early.
    FirmwareStore::setInstance(&store);

    MainForm& form = build();
    StandInGenerator generator;
    NamedPrompts prompts;
    auto board = plank(QStringLiteral("Tarvish2"));
    generator.board = board.get();
    board->setFilePath(QDir::tempPath() + QStringLiteral("/Sign.tbn"));
    square(*board, &bit, 64, 64, 192, 160);

    QByteArray returned;
    prompts.byName[QStringLiteral("Upload Compiled Board")] = {int(QDialog::Accepted), [&](QDialog* d) {
        auto* card = qobject_cast<FileDialog*>(d);
        // Qt calls the slots of a signal in the order they were connected. The window connected
        // its own before the prompt was reached, so this one sees the program after the window has
        // filled and patched it.
        ASSERT_TRUE(card);
        // After the window's slot: what it left in the program.
        QObject::connect(card, &FileDialog::myCompile, card,
                         [&](unsigned, QByteArray& program, const QString&, QList<int>, QualityEnum, QString&) {
                             returned = program;
                         });
        card->show();
        card->tick();
        card->tick();
        card->findChild<QLineEdit*>(QStringLiteral("nameLineEdit"))->setText(QStringLiteral("Sign"));
        if (auto* tree = card->findChild<QTreeWidget*>(QStringLiteral("fileTreeWidget")))
            tree->setCurrentItem(nullptr);
        // Message boxes opened while the card writes would wait for a user for ever. The timer
        // presses the first button of whichever is active, and rejects a box that has none.
        QTimer answerBoxes;
        QObject::connect(&answerBoxes, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->buttons().isEmpty() ? box->reject() : box->buttons().first()->click();
        });
        answerBoxes.start(0);
        // exec() does not return until the card closes, so the click has to be queued beforehand;
        // it is delivered as soon as the card's own event loop runs.
        QTimer::singleShot(0, card, [card] {
            card->findChild<QPushButton*>(QStringLiteral("acceptPushButton"))->click();
        });
        card->exec();
    }};
    form.compiling().fileCompileProject(board.get());
    FirmwareStore::setInstance(nullptr);
    ASSERT_FALSE(returned.isEmpty()) << whatWasAsked(prompts).join(',').toStdString();
    // The canonical path is used because the temporary folder may lie behind a symbolic link. The
    // name typed above becomes the file name, with the ending of this model's programs.
    QFile written(QFileInfo(volume).canonicalFilePath() + QStringLiteral("/TARVISH/Sign.tbp"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), returned);
    EXPECT_TRUE(ReadBack(returned).crcOk);
}

// Writes one program for each newer-line model to the same card, then opens a second dialog to
// browse it. What the dialog shows for a file must be the emulator's own dump of that file, and
// the dump must agree with the records read back from the bytes.
TEST_F(CompileEndToEnd, TheCardShowsEachWrittenProgramsInformationFromTheEmulator)
{
    FileDialog::clearProcessState();
    CardVolumeWorld world;
    world.addDisk(QStringLiteral("sdb"), CardVolumeWorld::Usb, false);
    const QString volume = world.folder(QStringLiteral("media/A"));
    world.setMounts({QStringLiteral("/dev/sdb1 %1 vfat").arg(volume)});
    QTemporaryDir firmwareRoot;
    FolderFirmwareStore store(firmwareRoot.path());
    FirmwareStore::setInstance(&store);
    // Installs the reader that lets the dialog ask the emulator about a program. It is static like
    // the firmware store and is taken back at the end of the test.
    EmulatorProgramInfo::install();

    MainForm& form = build();
    StandInGenerator generator;
    struct Model {
        const char* target;
        const char* project;
        const char* name;
        const char* file;
        QByteArray written;
    };
    Model models[] = {{"Tarvish", "/Sign.tvn", "Sign", "/TARVISH/Sign.tvp", {}},
                      {"Tarvish2", "/Tag.tbn", "Tag", "/TARVISH/Tag.tbp", {}}};
    for (Model& model : models) {
        SCOPED_TRACE(model.target);
        NamedPrompts prompts;
        for (const char* page : {"Use Jig", "Keep Under Rollers", "Margin Required", "Jig Needed"})
            prompts.byName[QString::fromLatin1(page)] = {int(QDialog::Accepted), {}};
        auto board = plank(QString::fromLatin1(model.target));
        generator.board = board.get();
        board->setFilePath(QDir::tempPath() + QString::fromLatin1(model.project));
        square(*board, &bit, 64, 64, 192, 160);
        prompts.byName[QStringLiteral("Upload Compiled Board")] = {int(QDialog::Accepted), [&](QDialog* d) {
            auto* card = qobject_cast<FileDialog*>(d);
            ASSERT_TRUE(card);
            // Connected after the window's own slot, so it records the finished program. The bytes
            // are kept in the model for the comparison once both cards are closed.
            QObject::connect(card, &FileDialog::myCompile, card,
                             [&](unsigned, QByteArray& program, const QString&, QList<int>, QualityEnum,
                                 QString&) { model.written = program; });
            card->show();
            card->tick();
            card->tick();
            card->findChild<QLineEdit*>(QStringLiteral("nameLineEdit"))->setText(QString::fromLatin1(model.name));
            if (auto* tree = card->findChild<QTreeWidget*>(QStringLiteral("fileTreeWidget")))
                tree->setCurrentItem(nullptr);
            QTimer answerBoxes;
            QObject::connect(&answerBoxes, &QTimer::timeout, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->buttons().isEmpty() ? box->reject() : box->buttons().first()->click();
            });
            answerBoxes.start(0);
            QTimer::singleShot(0, card, [card] {
                card->findChild<QPushButton*>(QStringLiteral("acceptPushButton"))->click();
            });
            card->exec();
        }};
        form.compiling().fileCompileProject(board.get());
        generator.board = nullptr;
        ASSERT_FALSE(model.written.isEmpty()) << whatWasAsked(prompts).join(',').toStdString();
    }
    FirmwareStore::setInstance(nullptr);

    // Browsing the card: each program's information is the emulator's dump
    // of what was written, with its name, board size, quality and times.
    FileDialog::clearProcessState();
    // The first dialogs are gone and the process state was cleared, so this one has to find the
    // volume and its files afresh rather than remember them.
    FileDialog browse(nullptr, "Browse", false);
    browse.setMode(FileDialog::Browse);
    browse.show();
    browse.tick();
    browse.tick();
    browse.findChild<QComboBox*>(QStringLiteral("deviceComboBox"))->setCurrentText(volume);
    auto* tree = browse.findChild<QTreeWidget*>(QStringLiteral("fileTreeWidget"));
    auto* info = browse.findChild<QTextEdit*>(QStringLiteral("infoTextEdit"));
    ASSERT_TRUE(tree && info);
    const QString card = QFileInfo(volume).canonicalFilePath();
    for (const Model& model : models) {
        SCOPED_TRACE(model.target);
        // The search goes through all levels, since the programs lie in a folder on the card.
        // Exactly one hit is needed, for the first item found is the one selected.
        const QList<QTreeWidgetItem*> found =
            tree->findItems(QString::fromLatin1(model.name), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        tree->setCurrentItem(found.first());
        const QString shown = info->toPlainText();

        QFile file(card + QString::fromLatin1(model.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Makes sure that the file still holds what was written. Otherwise a difference in the
        // information could come from the file as well as from the dialog.
        ASSERT_EQ(file.readAll(), model.written);
        Emulator emulator(card + QString::fromLatin1(model.file));
        EXPECT_FALSE(emulator.info());
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(shown.toStdString(), emulator.getInfo().toStdString());

        ReadBack back(model.written);
        EXPECT_TRUE(shown.contains(QStringLiteral("\tName: %1\n").arg(QString::fromLatin1(model.name))))
            << shown.toStdString();
        // The plank is 12 by 8 inches.
        EXPECT_TRUE(shown.contains(QStringLiteral("(12\")\n"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("(8\")\n"))) << shown.toStdString();
        // The quality the card was written with and the piece's emulated time.
        ASSERT_TRUE(back.ended);
        // Both limits are asserted because the quality is used as an index into the four names
        // below; -1 would mean that no project record was read.
        ASSERT_GE(back.quality, 0);
        ASSERT_LE(back.quality, 3);
        const char* const qualities[] = {"Draft", "Good", "Best", "Optimal"};
        EXPECT_TRUE(shown.contains(QStringLiteral("\tQuality: %1\n").arg(QLatin1String(qualities[back.quality]))))
            << shown.toStdString();
        // The time in the information is the piece's own, in the form it is stored in the record.
        // Zero would mean that the slot had written no time.
        EXPECT_GT(back.pieceTime, 0);
        EXPECT_TRUE(shown.contains(QStringLiteral("\tTime: %1\n").arg(back.pieceTime))) << shown.toStdString();
    }
    ProgramInfoReader::setInstance(nullptr);
}

TEST_F(CompileEndToEnd, StripThatFailsToCompileStopsTheStripsWithTheBandCleared)
{
    MainForm& form = build();
    StandInGenerator generator;
    NamedPrompts prompts;
    auto board = plank(QStringLiteral("Tarvish2"));
    generator.board = board.get();
    square(*board, &bit, 64, 16, 192, 240);
    board->tiled = true;
    board->tileLengths = {96, 96, 96};
    board->tileLayoutValid = false;
    int first = 0, end = 0;
    // Strips are counted from 0 here, so 1 is the second one; only its start is needed, to
    // recognise it later. The layout was marked as out of date above, so this call works it out
    // anew.
    board->tileBand(1, first, end);
    Board* b = board.get();
    // Elements fail while the board's band begins where the second strip does, that is at 96. The
    // first strip compiles normally and gets its card, and the third is never reached.
    generator.blank = [b, first] { return b->stripStart == first; };
    for (int i = 1; i <= 3; ++i)
        prompts.byName[QStringLiteral("Upload Compiled Board - Strip %1 of 3").arg(i)] = {int(QDialog::Rejected), {}};
    form.compiling().fileCompileProject(board.get());
    const QStringList asked = whatWasAsked(prompts);
    // A failed compile is not a blank strip: it is shown and ends the strips.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("dialog Upload Compiled Board - Strip 1 of 3"),
                                  QStringLiteral("box Cannot Compile")}));
    EXPECT_FALSE(board->hasCarveBand());
}

// Checks how steep the relief is: message 96 comes when the height changes by one inch or more per
// inch of travel. Exactly 1.0 asks and 0.99 does not, and on the older line even 1.5 passes
// unasked.
TEST_F(CompileEndToEnd, HeavyZLoadAsksFromOneInchPerInchOnTheNewerLineOnly)
{
    MainForm& form = build();
    struct Row {
        const char* target;
        double perInch;
        bool asked;
    };
    const Row rows[] = {{"Tarvish2", 1.0, true}, {"Tarvish2", 0.99, false}, {"K/L/M", 1.5, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(row.target)).arg(row.perInch).toStdString());
        NamedPrompts prompts;
        prompts.answer(0); // "Go Back"
        auto board = plank(QString::fromLatin1(row.target));
        // A rendered relief standing in face 0's grid: a saw tooth along the
        // board that climbs `perInch` inches for every inch of travel.
        FaceGrid& g = board->grids[0];
        // One grid cell covers 1 << resolutionShift board units, divided by 32 to give inches. The
        // step between neighbouring rows must be worked out from this, or the slope would change
        // with the grid's resolution.
        const double cellInches = double(1 << board->resolutionShift) / 32.0;
        // Odd rows are raised and even rows are zero, so each step from row to row has the full
        // slope. Heights are stored at 512 to the inch: with a shift of 0 and a slope of 1.0 the
        // raised rows get 1/32 * 512 = 16.
        for (int r = 0; r < g.rows(); ++r)
            for (int c = 0; c < g.columns(); ++c)
                g.z[qsizetype(r) * g.columns() + c] = (r % 2) ? float(row.perInch * cellInches * 16 * 32) : 0.0f;
        // Renders are held back, so the checks keep the grid as it is.
        board->renderDeferral = 1;
        form.compiling().fileCompileProject(board.get());
        bool asked = false;
        for (const auto& m : messages(prompts))
            asked = asked || m.id == 96;
        EXPECT_EQ(asked, row.asked) << whatWasAsked(prompts).join(',').toStdString();
    }
}

// ---- G-code of the real tool paths ----

namespace {

// Drops the empty piece that follows the last line break, so that the last entries are the
// program's real last lines and the footer can be compared from the end. A file that cannot be
// opened gives no lines.
QStringList textLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The number after `letter` in a G-code line, or NaN.
double wordOf(const QString& line, QChar letter)
{
    // Comments and blanks go first, so a letter inside a comment is not found: "G1 X2.5 Y-1 (X
    // edge)" becomes "G1X2.5Y-1", where X reads as 2.5 and ends at the Y. A missing word gives
    // NaN, which fails every comparison in Bounds and so cannot pass as a position on the board.
    const QString code = line.section(QLatin1Char('('), 0, 0).remove(QLatin1Char(' '));
    const qsizetype at = code.indexOf(letter);
    if (at < 0)
        return std::nan("");
    qsizetype end = at + 1;
    while (end < code.size() && (code[end].isDigit() || code[end] == QLatin1Char('.') || code[end] == QLatin1Char('-')))
        ++end;
    bool ok = false;
    const double v = code.mid(at + 1, end - at - 1).toDouble(&ok);
    return ok ? v : std::nan("");
}

// Where the tool may go on the 12 x 8 x 0.75 in plank: on the board, no
// deeper than through it with the largest overcut, no higher than the safe
// height.
struct Bounds {
    // In inches with Z 0 at the board's top and negative below it. The lower limit of -0.8 leaves
    // 0.05 beyond the 3/4 inch thickness. A caller may narrow a limit, as the strip test does with
    // yMax.
    double xMax = 12, yMax = 8, zMin = -0.8, zMax = 0.25;
    bool holds(double x, double y, double z) const
    {
        // Allows for the rounding of numbers written as decimals, so that a move exactly on the
        // edge is not reported.
        constexpr double e = 1e-6;
        return x >= -e && x <= xMax + e && y >= -e && y <= yMax + e && z >= zMin - e && z <= zMax + e;
    }
};

} // namespace

// The status bar names a point as the G-code does: at two corners of a
// square outline (board units 64,64 and 192,160 on a 12 x 8 in board at 32
// per inch) the text's X and Y are those of a feed move of the program.
TEST_F(CompileEndToEnd, StatusBarCoordinatesAreTheGCodes)
{
    MainForm& form = build();
    definition(QStringLiteral("Test Router"));
    // No StandInGenerator is made in this test, so the tool paths are those of the generator
    // already installed; without one there would be no feed moves to compare with.
    ASSERT_NE(Piece::generator(), nullptr);
    QTemporaryDir out;
    NamedPrompts prompts;
    auto board = plank(QStringLiteral("Tarvish2"));
    board->setFilePath(QDir::tempPath() + QStringLiteral("/part.tvn"));
    square(*board, &bit, 64, 64, 192, 160);
    prompts.byName[QStringLiteral("Choose Quality")] = {int(QDialog::Accepted), {}};
    const QString answer = out.filePath(QStringLiteral("status"));
    prompts.answer(answer);
    form.compiling().fileCompileGCode(board.get(), QStringLiteral("Test Router"));
    QList<QPointF> feeds;
    for (const QString& l : textLines(answer + QStringLiteral("_Front_Good.nc")))
        if (l.startsWith(QLatin1String("G1 ")))
            feeds << QPointF(wordOf(l, QLatin1Char('X')), wordOf(l, QLatin1Char('Y')));
    ASSERT_FALSE(feeds.isEmpty()) << whatWasAsked(prompts).join(',').toStdString();

    BoardWin view(nullptr, "status");
    view.notOwner = true;
    // The raw string needs its own delimiter, since the pattern contains a bracket followed by a
    // quote, which would end a plain one. It captures the first two lengths and leaves the third,
    // the depth, out of the comparison.
    const QRegularExpression numbers(QStringLiteral(R"re(: ([0-9.]+)" x ([0-9.]+)" x )re"));
    for (const QPoint corner : {QPoint(64, 64), QPoint(192, 160)}) {
        BoardPixel p;
        p.board = board.get();
        p.face = 0;
        p.x = corner.x();
        p.y = corner.y();
        const QString text = view.statusText(p);
        const QRegularExpressionMatch m = numbers.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        const QPointF shown(m.captured(1).toDouble(), m.captured(2).toDouble());
        // The corner need not be the end of a move to the last digit, so the nearest feed point is
        // sought. The limit of 1/32 inch is one board unit, enough to reveal a mirrored Y: the
        // first corner would then be 2 instead of 6.
        double nearest = 1e9;
        for (const QPointF& f : std::as_const(feeds))
            nearest = std::min(nearest, std::hypot(f.x() - shown.x(), f.y() - shown.y()));
        EXPECT_LT(nearest, 1.0 / 32) << text.toStdString();
    }
    // The first corner lies 2 in from the left and 6 in from the front.
    BoardPixel first;
    first.board = board.get();
    first.face = 0;
    first.x = 64;
    first.y = 64;
    // 64 units from the left are 64/32 = 2 inches. Y counts from the front while board rows count
    // from the back, hence 8 - 64/32 = 6.
    EXPECT_TRUE(view.statusText(first).startsWith(QStringLiteral("Plank Front Face: 2.000\" x 6.000\" x ")))
        << view.statusText(first).toStdString();
}

// Both newer-line models, the real tool paths of a square outline: the
// copied file starts in inches with the definition's header and ends with
// its footer, every feed move stays on the board, and a controller's
// interpreter runs it making exactly those moves.
TEST_F(CompileEndToEnd, GCodeOfTheRealToolPathsStaysOnTheBoardAndRuns)
{
    MainForm& form = build();
    definition(QStringLiteral("Test Router"));
    ASSERT_NE(Piece::generator(), nullptr); // the real tool paths
    QTemporaryDir out;
    QStringList written;
    for (const char* target : {"Tarvish", "Tarvish2"}) {
        SCOPED_TRACE(target);
        NamedPrompts prompts;
        auto board = plank(QString::fromLatin1(target));
        board->setFilePath(QDir::tempPath() + QStringLiteral("/part.tvn"));
        square(*board, &bit, 64, 64, 192, 160);
        prompts.byName[QStringLiteral("Choose Quality")] = {int(QDialog::Accepted), {}};
        const QString answer = out.filePath(QString::fromLatin1(target));
        prompts.answer(answer);
        form.compiling().fileCompileGCode(board.get(), QStringLiteral("Test Router"));
        const QString gcode = answer + QStringLiteral("_Front_Good.nc");
        const QStringList lines = textLines(gcode);
        // At least two lines at the top and two at the end, so the fixed positions read below
        // exist. The trace tells whether a prompt stopped the route before any file was written.
        ASSERT_GE(lines.size(), 4) << whatWasAsked(prompts).join(',').toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("G20 (Units in inches)"));
        EXPECT_EQ(lines[1], QStringLiteral("G90"));
        EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("M5"), QStringLiteral("M30")}));
        const Bounds board12x8;
        int feeds = 0;
        // The extremes start on the wrong side, so the first feed move replaces them. Z starts at
        // the surface and only a move below it counts.
        double xLo = 1e9, xHi = -1e9, yLo = 1e9, yHi = -1e9, zLo = 0;
        for (const QString& l : lines) {
            if (!l.startsWith(QLatin1String("G1 ")))
                continue;
            ++feeds;
            const double x = wordOf(l, QLatin1Char('X')), y = wordOf(l, QLatin1Char('Y')),
                         z = wordOf(l, QLatin1Char('Z'));
            EXPECT_TRUE(board12x8.holds(x, y, z)) << l.toStdString();
            xLo = std::min(xLo, x), xHi = std::max(xHi, x);
            yLo = std::min(yLo, y), yHi = std::max(yHi, y);
            zLo = std::min(zLo, z);
        }
        EXPECT_GT(feeds, 4);
        // The outline runs round the square, 2 to 6 in along X and 2 to 5 in
        // from the board's front (Y 3 to 6 on the machine), at 1/8 in.
        EXPECT_NEAR(xLo, 2, 0.13);
        EXPECT_NEAR(xHi, 6, 0.13);
        EXPECT_NEAR(yLo, 3, 0.13);
        EXPECT_NEAR(yHi, 6, 0.13);
        EXPECT_NEAR(zLo, -0.125, 1e-6);
        written << gcode;
    }
    // Asked after the checks on the text, which need no interpreter and so run on any machine.
    if (!QFileInfo(rs274::rs274Binary()).isExecutable())
        HB_ABSENT("rs274 is not unpacked in " << rs274::rs274Root().toStdString());
    for (const QString& gcode : std::as_const(written)) {
        SCOPED_TRACE(gcode.toStdString());
        const rs274::RsRun run = rs274::interpret(gcode);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const auto moves = run.of("STRAIGHT_FEED");
        // One interpreted feed for each G1 line: a smaller number would mean that lines were
        // skipped, a larger one that a line was taken for something else.
        EXPECT_EQ(qsizetype(moves.size()), textLines(gcode).filter(QRegularExpression(QStringLiteral("^G1 "))).size());
        for (const auto& m : moves) {
            ASSERT_GE(m.args.size(), 3u);
            EXPECT_TRUE(Bounds{}.holds(m.args[0], m.args[1], m.args[2]));
        }
    }
}

// A strip without carvings has no carve time: "Project Blank", and the next
// strip is compiled and offered all the same.
TEST_F(CompileEndToEnd, ABlankStripIsFollowedByTheNextStrip)
{
    // The outline begins at Y 112, and even with the bit's 4 units beside it the first strip,
    // which ends at 96, stays empty. Unlike a strip that fails to compile, an empty one must not
    // end the loop.
    MainForm& form = build();
    ASSERT_NE(Piece::generator(), nullptr);
    NamedPrompts prompts;
    auto board = plank(QStringLiteral("Tarvish2"));
    board->setFilePath(QDir::tempPath() + QStringLiteral("/Long.tbn"));
    // In the second and third strips only.
    square(*board, &bit, 64, 112, 192, 240);
    board->tiled = true;
    board->tileLengths = {96, 96, 96};
    board->tileSupport = 0;
    board->tileLayoutValid = false;
    ASSERT_EQ(board->tileCount(), 3);
    for (const char* page : {"Use Jig", "Keep Under Rollers", "Margin Required", "Jig Needed"})
        prompts.byName[QString::fromLatin1(page)] = {int(QDialog::Accepted), {}};
    for (int i = 1; i <= 3; ++i)
        prompts.byName[QStringLiteral("Upload Compiled Board - Strip %1 of 3").arg(i)] = {int(QDialog::Rejected), {}};
    form.compiling().fileCompileProject(board.get());
    const QStringList asked = whatWasAsked(prompts);
    const QStringList cards = asked.filter(QStringLiteral("dialog Upload Compiled Board"));
    EXPECT_EQ(cards, (QStringList{QStringLiteral("dialog Upload Compiled Board - Strip 2 of 3"),
                                  QStringLiteral("dialog Upload Compiled Board - Strip 3 of 3")}))
        << asked.join(',').toStdString();
    // Searched as a whole string, so a message with any text would not match. It must come once
    // and before the first card, which places it at strip 1.
    const qsizetype blank = asked.indexOf(QStringLiteral("message 52"));
    ASSERT_GE(blank, 0) << asked.join(',').toStdString();
    EXPECT_EQ(asked.count(QStringLiteral("message 52")), 1);
    EXPECT_LT(blank, asked.indexOf(cards.value(0)));
    EXPECT_FALSE(board->hasCarveBand());
}

// Strip by strip with the real tool paths: each strip's G-code keeps its
// feed moves within the strip (3 in long), the strips the square crosses
// cut it, and every file runs.
TEST_F(CompileEndToEnd, EachStripsGCodeStaysWithinItsStrip)
{
    MainForm& form = build();
    definition(QStringLiteral("Test Router"));
    ASSERT_NE(Piece::generator(), nullptr);
    QTemporaryDir out;
    NamedPrompts prompts;
    auto board = plank(QStringLiteral("Tarvish"));
    board->setFilePath(QDir::tempPath() + QStringLiteral("/long.tvn"));
    // 2 to 5 in along the board: across the first two strips.
    square(*board, &bit, 64, 64, 192, 160);
    board->tiled = true;
    board->tileLengths = {96, 96, 96};
    board->tileSupport = 0;
    board->tileLayoutValid = false;
    ASSERT_EQ(board->tileCount(), 3);
    prompts.byName[QStringLiteral("Choose Quality")] = {int(QDialog::Accepted), {}};
    prompts.answer(out.filePath(QStringLiteral("long")));
    form.compiling().fileCompileGCode(board.get(), QStringLiteral("Test Router"));
    // Every strip's program starts again at Y 0, because the strip is moved into the machine on
    // its own. The limit of 3 inches therefore holds for all three files without adding the
    // strip's position.
    Bounds strip;
    strip.yMax = 3;
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const QString gcode = out.filePath(QStringLiteral("long_strip%1of3_Front_Good.nc").arg(i));
        const QStringList lines = textLines(gcode);
        // The third file must exist although nothing is cut in it, with its header and footer but
        // without a feed move. This is why the feeds are expected for strips 1 and 2 only.
        ASSERT_FALSE(lines.isEmpty()) << whatWasAsked(prompts).join(',').toStdString();
        int feeds = 0;
        for (const QString& l : lines)
            if (l.startsWith(QLatin1String("G1 "))) {
                ++feeds;
                EXPECT_TRUE(strip.holds(wordOf(l, QLatin1Char('X')), wordOf(l, QLatin1Char('Y')),
                                        wordOf(l, QLatin1Char('Z'))))
                    << l.toStdString();
            }
        EXPECT_EQ(feeds > 0, i < 3) << feeds;
        files << gcode;
    }
    // Checked before the interpreter is looked for, so that it counts on machines without one too.
    EXPECT_FALSE(board->hasCarveBand());
    if (!QFileInfo(rs274::rs274Binary()).isExecutable())
        HB_ABSENT("rs274 is not unpacked in " << rs274::rs274Root().toStdString());
    for (const QString& gcode : std::as_const(files)) {
        const rs274::RsRun run = rs274::interpret(gcode);
        EXPECT_EQ(run.exitCode, 0) << gcode.toStdString() << run.errors.toStdString();
    }
}


// A compile that writes no cut is "Project Blank" only when the board holds
// no carving meant to cut. Outlines whose bits are missing (the stock bit
// library was not found) wrote nothing: a failure that names them and says
// why, on the card route and on the G-code route alike.
TEST_F(CompileEndToEnd, CarvingsThatWroteNoCutFailByNameNotAsABlankProject)
{
    // Two reasons for an empty program, on two routes. An empty board gets message 52, while
    // outlines that could not be cut get the "Cannot Compile" box; mixing them up would tell the
    // user that a full board is blank.
    MainForm& form = build();
    definition(QStringLiteral("Test Router"));
    const struct {
        const char* label;
        bool withOutlines;
        bool gcode;
    } rows[] = {
        {"outlines without bits, card", true, false},
        {"outlines without bits, G-code", true, true},
        {"an empty board, card", false, false},
        {"an empty board, G-code", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        NamedPrompts prompts;
        for (const char* page :
             {"Choose Machine", "Use Jig", "Keep Under Rollers", "Margin Required", "Jig Needed", "Choose Quality"})
            prompts.byName[QString::fromLatin1(page)] = {int(QDialog::Accepted), {}};
        QTemporaryDir out;
        // Queued for all rows, though only the G-code route has a use for a file name.
        prompts.answer(out.filePath(QStringLiteral("sign")));
        auto board = plank(QStringLiteral("Tarvish2"));
        board->setFilePath(QDir::tempPath() + QStringLiteral("/Sign.tbn"));
        if (row.withOutlines) {
            // The null bit is passed straight into the outline's cut. Two outlines with different
            // names show that the failure lists all that were not cut, not just the first.
            square(*board, nullptr, 64, 64, 192, 160)->name = QStringLiteral("Circle");
            square(*board, nullptr, 200, 64, 300, 160)->name = QStringLiteral("OAK");
        }
        if (row.gcode)
            form.compiling().fileCompileGCode(board.get(), QStringLiteral("Test Router"));
        else
            form.compiling().fileCompileProject(board.get());
        const QStringList asked = whatWasAsked(prompts);
        const std::string trace = asked.join(',').toStdString();
        if (!row.withOutlines) {
            EXPECT_TRUE(asked.contains(QStringLiteral("message 52"))) << trace;
            continue;
        }
        EXPECT_FALSE(asked.contains(QStringLiteral("message 52"))) << trace;
        QString failure;
        // Picks the text out of the recorded boxes, because whatWasAsked() gives only their
        // titles. If several came up, the last one counts.
        for (const auto& a : prompts.asked)
            if (a.what == QLatin1String("box") && a.title == QLatin1String("Cannot Compile"))
                failure = a.text;
        ASSERT_FALSE(failure.isEmpty()) << trace;
        EXPECT_TRUE(failure.contains(QStringLiteral("\"Circle\""))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("\"OAK\""))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("no bit to cut with"))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("hbbits.xml"))) << failure.toStdString();
    }
}

} // namespace compiletests
