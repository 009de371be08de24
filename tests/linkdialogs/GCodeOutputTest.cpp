// What the G-code route tells about its figures and files: the simulation's
// progress line says its "Est. Time" is the operation under way, the quality
// page says its times are the whole carve and names the work files it wrote
// and what Accept writes, and the save dialog opens at a folder of the user's.
#include "core/TykSettings.h"
#include "link/dialogs/ChooseQualityDialog.h"
#include "link/dialogs/GCodeDestination.h"
#include "link/dialogs/QualityNames.h"
#include "machine/host/Emulator.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The one run of the emulator gives both figures: its status line while it
// runs (the operation's time so far) and its run time after (the whole carve,
// shown on the quality page). The progress line says which is which.
TEST(GCodeOutput, TheSimulationLineSaysItsTimeIsTheOperationUnderWay)
{
    // An operation of 1 h 7 min 13 s under way in a carve of 4 h 43 min 2 s.
    const QString running = Emulator::statusLine(2, QStringLiteral("Board"), QStringLiteral("Front"),
                                                  QStringLiteral("Raster"), 4033000, true);
    EXPECT_EQ(running, QStringLiteral("Quality: Good, Piece: Board, Face: Front, Op: Raster, Est. Time: 01:07:13"));
    const QString shown = simulationStatusText(running);
    EXPECT_TRUE(shown.startsWith(running + QLatin1Char('\n'))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("operation under way"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("whole carve"))) << shown.toStdString();
    // Between runs there is no figure to explain.
    const QString idle = Emulator::statusLine(2, {}, {}, {}, 0, false);
    EXPECT_EQ(simulationStatusText(idle), idle);

    ChooseQualityDialog page;
    QList<int> times[2] = {{16982, 16982, 4033}, {30000}};
    page.setQuality(times, QUALITY_GOOD);
    page.setFilesNote(QStringLiteral("/lib/gcode"), QStringLiteral("UnNamed"), QStringLiteral(".ngc"));
    auto* combo = page.findChild<QComboBox*>(QStringLiteral("qualityComboBox"));
    ASSERT_NE(combo, nullptr);
    // The run's first time, the whole carve: not the operation's.
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Good - 04:43:02"));
    auto* note = page.findChild<QLabel*>(QStringLiteral("filesLabel"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isHidden());
    const QString said = note->text();
    EXPECT_TRUE(said.contains(QStringLiteral("whole carve"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Est. Time"))) << said.toStdString();
}

// The quality page names the work files the compile wrote (both qualities
// when both were compiled, one otherwise), their folder, and what Accept writes.
TEST(GCodeOutput, TheQualityPageNamesTheFilesWrittenAndWhere)
{
    const struct {
        QList<int> best;
        bool named;
    } rows[] = {{{30000}, true}, {{}, false}};
    for (const auto& row : rows) {
        ChooseQualityDialog page;
        QList<int> times[2] = {{16982}, row.best};
        page.setQuality(times, QUALITY_GOOD);
        auto* note = page.findChild<QLabel*>(QStringLiteral("filesLabel"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isHidden()) << "the machine's own route writes no G-code";
        page.setFilesNote(QStringLiteral("/lib/gcode"), QStringLiteral("Sign"), QStringLiteral(".ngc"));
        const QString said = note->text();
        EXPECT_TRUE(said.contains(QStringLiteral("Sign_Front_Good.ngc"))) << said.toStdString();
        EXPECT_EQ(said.contains(QStringLiteral("Sign_Front_Best.ngc")), row.named) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(".camotics"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(QStringLiteral("/lib/gcode")))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("next compile empties"))) << said.toStdString();
    }
}

// The save dialog opens where the user keeps files: the folder last saved
// in, else the board's own folder, else the library's "My Projects"; never
// the library's root nor its compile folder, which the next compile empties.
TEST(GCodeOutput, TheSaveDialogOpensAtAFolderOfTheUsers)
{
    TykSettings().remove(QStringLiteral("/compile/gcodeFolder"));
    const QString library = TykSettings::libraryDir();
    const QString projects = TykSettings::projectsDir();
    // A board never saved: "My Projects", made when missing.
    EXPECT_EQ(GCodeDestination::proposedPath(QString(), QStringLiteral("UnNamed")), projects + "/UnNamed");
    EXPECT_TRUE(QFileInfo(projects).isDir());
    EXPECT_NE(QFileInfo(GCodeDestination::proposedPath(QString(), QStringLiteral("UnNamed"))).absolutePath(),
              QFileInfo(library).absoluteFilePath());

    QTemporaryDir boards;
    ASSERT_TRUE(boards.isValid());
    const QString boardFile = boards.filePath(QStringLiteral("Sign.tvn"));
    EXPECT_EQ(GCodeDestination::proposedPath(boardFile, QStringLiteral("Sign")), boards.path() + "/Sign");

    // A board kept in the compile folder is not followed there.
    ASSERT_TRUE(QDir().mkpath(library + "/gcode"));
    EXPECT_EQ(GCodeDestination::proposedPath(library + "/gcode/Sign.tvn", QStringLiteral("Sign")),
              projects + "/Sign");

    // The folder chosen last wins while it exists.
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    GCodeDestination::remember(chosen.filePath(QStringLiteral("Sign.ngc")));
    EXPECT_EQ(GCodeDestination::proposedPath(boardFile, QStringLiteral("Sign")), chosen.path() + "/Sign");
    const QString gone = chosen.path();
    chosen.remove();
    EXPECT_EQ(GCodeDestination::proposedPath(boardFile, QStringLiteral("Sign")), boards.path() + "/Sign") << gone.toStdString();
    TykSettings().remove(QStringLiteral("/compile/gcodeFolder"));
}

} // namespace
