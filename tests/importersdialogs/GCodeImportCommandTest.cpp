// Import G-Code in the real window with the real import: an unreadable file's
// message, and a program that becomes a new board tab with its paths.
#include "GCodeImportTestSupport.h"
#include "MainFormFixture.h"
#include "ScriptedPrompts.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "importers/dialogs/GCodeImportDialog.h"
#include "importers/dialogs/GCodeImportDialogProvider.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/ImportController.h"
#include "mainwindow/providers/GCodeImportProvider.h"
#include "views/BoardWin.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Runs the import command in a real MainForm with the real dialog provider installed for each
// test; programs supplies the files to import.
class GCodeImportCommand : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        GCodeImportDialogProvider::install();
    }
    void TearDown() override
    {
        MainFormTest::TearDown();
        // The provider instance is shared by the whole process, so it is cleared here and no later
        // test finds this one's.
        GCodeImportProvider::setInstance(nullptr);
    }
    gcodetest::Programs programs;
};

} // namespace

TEST_F(GCodeImportCommand, AnUnreadableFileShowsItsMessage)
{
    ScriptedPrompts prompts;
    MainForm& form = build();
    EXPECT_TRUE(form.commands().action(QStringLiteral("Import G-Code"))->isEnabled());
    // The count is taken before the import, so the test holds whatever number of tabs the window
    // opens with.
    const int before = form.documentTabs().tabWidget()->count();
    prompts.answer(programs.path(QStringLiteral("missing.nc")));
    form.imports().importGCodeFile();
    // The file prompt is asked first and the message second; the size must hold before asked[1] is
    // read.
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1].title, QStringLiteral("Import G-Code"));
    EXPECT_EQ(prompts.asked[1].text, QStringLiteral("Could not open missing.nc"));
    EXPECT_EQ(form.documentTabs().tabWidget()->count(), before);
}

TEST_F(GCodeImportCommand, AProgramBecomesANewBoardTab)
{
    gcodetest::BitLibrary lib;
    ScriptedPrompts prompts;
    MainForm& form = build();
    const int before = form.documentTabs().tabWidget()->count();
    // The first rectangle spans X 0 to 2 and the second starts at X 3, so the two never touch and
    // stay separate paths.
    prompts.answer(programs.write("G20\nT1 M6 (1/4 flat)\n" + gcodetest::rectangle(0, 0, 2, 1, 0.1) +
                                      gcodetest::rectangle(3, 0, 1, 1, 0.2),
                                  QStringLiteral("sign.nc")));
    QString report;
    // The report is copied out while the dialog is up, since the dialog belongs to the command. A
    // failed ASSERT leaves only this lambda, with report still empty, so the check after the
    // import fails as well.
    prompts.answer(int(QDialog::Accepted), [&](QDialog* d) {
        auto* dialog = qobject_cast<GCodeImportDialog*>(d);
        ASSERT_TRUE(dialog);
        dialog->pathsButton()->setChecked(true);
        report = dialog->report()->toPlainText();
    });
    form.imports().importGCodeFile();
    EXPECT_TRUE(report.contains(QStringLiteral("Imported as 2 paths\n"))) << report.toStdString();
    ASSERT_EQ(form.documentTabs().tabWidget()->count(), before + 1);
    BoardWin* view = form.activeWin();
    ASSERT_TRUE(view && view->board());
    Board* board = view->board();
    EXPECT_EQ(board->name(), QStringLiteral("sign"));
    // Both paths hang under one group, so the board has a single root and not two.
    ASSERT_EQ(board->rootList(0).size(), 1);
    auto* group = dynamic_cast<CarvingGroup*>(board->rootList(0).first());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->children.size(), 2);
}
