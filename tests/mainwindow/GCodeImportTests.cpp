// The Import G-Code command against a fake import: the file dialog, the
// remembered folder, the analysis's messages, the dialog, the board's
// failures and the new tab; the action and its Importing page button follow
// the provider.
#include "MainFormFixture.h"
#include "mainwindow/MainFormStartWizardHost.h"
#include "ScriptedPrompts.h"

#include "board/Board.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/ImportController.h"
#include "mainwindow/providers/GCodeImportProvider.h"
#include "widgets/StartWizard.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <utility>

namespace gcodeimporttests {

namespace {

// Registers itself as the provider for as long as it lives. Tests declare it before build(), so
// the provider is already there when the form is made. The public fields script each result, while
// analysed and targets record how far an import got: an empty targets list means no board was
// asked for.
class FakeImport : public GCodeImportProvider {
public:
    FakeImport() { setInstance(this); }
    // The fake is a local of the test body and the form belongs to the fixture, so the form can
    // outlive it. Clearing the instance keeps a dangling provider from being left registered.
    ~FakeImport() override { setInstance(nullptr); }

    std::unique_ptr<Session> analyze(QWidget*, const QString& path, QString& error) override
    {
        analysed << path;
        // Tests for null, not for empty: an empty but non-null text still fails the analysis. The
        // row with "" in AnalysisFailures depends on this.
        if (!analysisError.isNull()) {
            error = analysisError;
            return nullptr;
        }
        return std::make_unique<Session>();
    }
    QDialog* makeDialog(QWidget* parent, Session&, const QString&) override { return new QDialog(parent); }
    Board* buildBoard(Session&, const QString&, const QString& target, QString& error) override
    {
        targets << target;
        error = buildError;
        // Hands the board over once and keeps null, so a second import with the same fake gets no
        // board and the pointer is never given out twice.
        return std::exchange(board, nullptr);
    }

    QStringList analysed, targets;
    QString analysisError; // null: the analysis succeeds
    QString buildError;
    Board* board = nullptr;
};

class GCodeImportTest : public MainFormTest {
protected:
    // Reads the fixture's form, so build() must have run first.
    int pages() const { return m_form->documentTabs().tabWidget()->count(); }
    // The fake never opens this file; the tests need only a real path in a real folder. The QFile
    // closes as it goes out of scope, so the content is on disk before the import starts. The open
    // is checked with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a
    // value.
    QString program()
    {
        const QString path = dir.filePath(QStringLiteral("part.nc"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("G20\nG1 Z-0.1 F10\nG1 X1\n");
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(GCodeImportTest, WithoutAProviderTheActionAndButtonAreDisabled)
{
    MainForm& form = build();
    QAction* a = form.commands().action(QStringLiteral("Import G-Code"));
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->isEnabled());
    auto* button = form.findChild<QToolButton*>(QStringLiteral("Import G-Code"));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(GCodeImportTest, TheButtonRunsTheCommand)
{
    FakeImport fake;
    ScriptedPrompts prompts;
    MainForm& form = build();
    EXPECT_TRUE(form.commands().action(QStringLiteral("Import G-Code"))->isEnabled());
    auto* button = form.findChild<QToolButton*>(QStringLiteral("Import G-Code"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    button->click();
    QCoreApplication::processEvents(); // the command is queued
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.first().what, QStringLiteral("open"));
    EXPECT_EQ(prompts.asked.first().title, QStringLiteral("Import G-Code"));
}

// No answer is queued, so the file dialog yields no path. One prompt and an untouched analysed
// list show that the import stopped right there.
TEST_F(GCodeImportTest, NoFileChosenDoesNothing)
{
    FakeImport fake;
    ScriptedPrompts prompts;
    MainForm& form = build();
    const int before = pages();
    form.imports().importGCodeFile();
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(fake.analysed.isEmpty());
    EXPECT_EQ(pages(), before);
}

TEST_F(GCodeImportTest, AnalysisFailures)
{
    struct Row {
        const char* error;
        // Whether a message box follows the failed analysis. A cancellation and an empty text stay
        // silent; another text is shown as it is.
        bool box;
    } rows[] = {{"Import canceled.", false}, {"", false}, {"Could not open part.nc", true}};
    for (const Row& r : rows) {
        FakeImport fake;
        fake.analysisError = QString::fromLatin1(r.error);
        // Made afresh for each row, so the prompt counts below start from zero.
        ScriptedPrompts prompts;
        MainForm& form = build();
        const int before = pages();
        prompts.answer(program());
        form.imports().importGCodeFile();
        EXPECT_EQ(fake.analysed.size(), 1);
        EXPECT_TRUE(fake.targets.isEmpty()) << "no dialog, no board";
        EXPECT_EQ(pages(), before);
        // The first prompt is the file dialog and the second, if expected, the message box. It is
        // an ASSERT because the checks below index entry 1.
        ASSERT_EQ(prompts.asked.size(), r.box ? 2 : 1) << r.error;
        if (r.box) {
            EXPECT_EQ(prompts.asked[1].what, QStringLiteral("box"));
            EXPECT_EQ(prompts.asked[1].title, QStringLiteral("Import G-Code"));
            EXPECT_EQ(prompts.asked[1].text, QString::fromLatin1(r.error));
        }
    }
}

TEST_F(GCodeImportTest, ACancelledDialogBuildsNothing)
{
    FakeImport fake;
    ScriptedPrompts prompts;
    MainForm& form = build();
    prompts.answer(program());
    // Answers are used in the order of the prompts: the path goes to the file dialog, this result
    // to the import dialog.
    prompts.answer(int(QDialog::Rejected));
    form.imports().importGCodeFile();
    EXPECT_EQ(prompts.asked.last().what, QStringLiteral("dialog"));
    // The fake returns a bare QDialog with no title or object name, so this name is given to it
    // outside the provider.
    EXPECT_EQ(prompts.asked.last().title, QStringLiteral("GCodeImportDialog"));
    EXPECT_TRUE(fake.targets.isEmpty());
}

TEST_F(GCodeImportTest, NoBoardShowsTheGeneratorsText)
{
    struct Row {
        const char* error;
        // An empty text from the generator is replaced by a general message, unlike an empty
        // analysis error, which shows nothing.
        const char* shown;
    } rows[] = {{"The file described no usable area.", "The file described no usable area."},
                {"", "The file could not be imported."}};
    for (const Row& r : rows) {
        FakeImport fake;
        fake.buildError = QString::fromLatin1(r.error);
        ScriptedPrompts prompts;
        MainForm& form = build();
        const int before = pages();
        prompts.answer(program());
        prompts.answer(int(QDialog::Accepted));
        form.imports().importGCodeFile();
        EXPECT_EQ(pages(), before);
        // The file dialog, the import dialog and then the message, which is why the text is read
        // from entry 2.
        ASSERT_EQ(prompts.asked.size(), 3);
        EXPECT_EQ(prompts.asked[2].title, QStringLiteral("Import G-Code"));
        EXPECT_EQ(prompts.asked[2].text, QString::fromLatin1(r.shown));
    }
}

TEST_F(GCodeImportTest, AGoodFileOpensANewTabAndRemembersItsFolder)
{
    FakeImport fake;
    fake.board = new Board(128, 512, 384, 96, Board::Inches, QStringLiteral("part"), false, false, false, false);
    ScriptedPrompts prompts;
    MainForm& form = build();
    const int before = pages();
    const QString path = program();
    prompts.answer(path);
    prompts.answer(int(QDialog::Accepted));
    form.imports().importGCodeFile();
    EXPECT_EQ(pages(), before + 1);
    ASSERT_TRUE(form.activeWin());
    // Comparing whole lists also proves that the board was built exactly once.
    EXPECT_EQ(fake.targets, QStringList{form.files().defaultMachineTargetForNewBoard()});
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link, and then the plain strings would differ.
    EXPECT_EQ(QDir(TykSettings().getLastDir(TykSettings::GCode)).canonicalPath(),
              QDir(QFileInfo(path).absolutePath()).canonicalPath());
    // The board's commands are on for its view.
    EXPECT_TRUE(form.commands().action(QStringLiteral("Compile Board"))->isEnabled());
    // The next file dialog opens in that folder.
    form.imports().importGCodeFile();
    // The second import has no queued answer, so it ends at the file dialog and leaves that as the
    // last prompt. For a file dialog the recorded text is the folder it opens in.
    EXPECT_EQ(QDir(prompts.asked.last().text).canonicalPath(), QDir(QFileInfo(path).absolutePath()).canonicalPath());
}

TEST_F(GCodeImportTest, TheStartScreenMakesWayForTheImportedBoard)
{
    FakeImport fake;
    fake.board = new Board(128, 512, 384, 96, Board::Inches, QStringLiteral("part"), false, false, false, false);
    ScriptedPrompts prompts;
    MainForm& form = build(true);
    // A child widget counts as visible only while its window is shown, so the form is shown before
    // the start screen is checked.
    form.show();
    StartWizard* start = form.startWizardHost().startWizard();
    ASSERT_NE(start, nullptr);
    start->show();
    // Without this check the last expectation would also pass for a start screen that had never
    // appeared.
    ASSERT_TRUE(start->isVisible());
    prompts.answer(program());
    prompts.answer(int(QDialog::Accepted));
    form.imports().importGCodeFile();
    ASSERT_TRUE(form.activeWin());
    EXPECT_FALSE(start->isVisible());
}

} // namespace gcodeimporttests
