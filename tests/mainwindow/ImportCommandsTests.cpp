// The import commands against fake importers: what reaches the library's
// save dialog, what a cancel leaves, the start screens' hand-over to the
// DXF workspace and the slicing wizard, the model dialog coming back after
// a cancelled save, the probe scans, the tracing board's size and its
// refusal; the actions and Importing page buttons follow their providers.
#include "MainFormFixture.h"
#include "ScriptedPrompts.h"

#include "board/Board.h"
#include "core/MachineTargets.h"
#include "core/TykSettings.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/ImportController.h"
#include "views/BoardWin.h"
#include "mainwindow/providers/FileProviders.h"
#include "mainwindow/providers/ImportProviders.h"
#include "mainwindow/OperationDialogs.h"
#include "patterns/Pattern.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace importcommandstests {

namespace {

// A 4 by 4 relief whose height is row plus column, from 0 in the first cell to 6 in the last; row
// 2, column 3 holds 5. The fakes hand it out as their result, and the tests know it again by its
// name and its width of 4.
Pattern ramp()
{
    const float heights[16] = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6};
    return Pattern(QStringLiteral("Ramp"), 4, 4, heights, 6, 0, 0, 4, 16);
}

// Registers itself for as long as it lives. The tests create it before build(), so the window
// finds a provider when it is made. Both dialogs note their arguments before looking at accept, so
// a cancelled run is recorded too.
class FakeWizard : public ImageImportProvider {
public:
    FakeWizard() { setInstance(this); }
    ~FakeWizard() override { setInstance(nullptr); }
    bool runImageWizard(QWidget* parent, bool fromClipboard, Pattern* out) override
    {
        parents << parent;
        clipboard << fromClipboard;
        // A cancel returns before anything is written, so the caller's pattern stays as it was.
        if (!accept)
            return false;
        *out = ramp();
        return true;
    }
    bool runPatternWizard(QWidget* parent, const Pattern& relief, Pattern* out) override
    {
        parents << parent;
        // The note joins name and width, as in "Ramp:4"; a relief without a body gives -1 instead
        // of being asked for its width.
        opened << QStringLiteral("%1:%2").arg(relief.name).arg(relief.body ? relief.width() : -1);
        if (!accept)
            return false;
        *out = ramp();
        // The new name sets the wizard's result apart from the relief that went in, so a test can
        // see which of the two reached the library.
        out->name = QStringLiteral("Adjusted");
        return true;
    }
    bool accept = true;
    QList<QWidget*> parents;
    QList<bool> clipboard;
    QStringList opened;
};

// This fake does not register itself. A test installs it after build() and takes it out again at
// its end, since it is usually a local that would otherwise leave a dangling instance behind.
class FakeLibrary : public PatternLibraryProvider {
public:
    bool saveToLibrary(Pattern* pattern, const QString& name) override
    {
        names << name;
        // A null pattern or one without a body is noted as -1, so an empty relief shows up in the
        // test's comparison instead of crashing the fake.
        widths << (pattern && pattern->body ? pattern->width() : -1);
        // Queued answers are used up first, one per save. With {false, true} the first save is
        // cancelled and the second succeeds; from the third on, save decides.
        if (!answers.isEmpty())
            return answers.takeFirst();
        return save;
    }
    bool save = true;
    // Answers before `save` takes over.
    QList<bool> answers;
    QStringList names;
    QList<int> widths;
};

// Plays both the start screen and the workspace. The callback that makeStart receives is kept in
// hand, and a test calls it to act as the user choosing a file.
class FakeDxf : public DxfImportProvider {
public:
    FakeDxf() { setInstance(this); }
    ~FakeDxf() override { setInstance(nullptr); }
    QDialog* makeStart(QWidget* parent, std::function<void(const QString&)> chosen) override
    {
        auto* start = new QDialog(parent);
        startParent = parent;
        hand = std::move(chosen);
        current = start;
        // Stands for a start screen that arranges its own deletion. The delete is only queued
        // here, so the caller still gets a live dialog to run.
        if (closesItself)
            start->deleteLater();
        return start;
    }
    void runWorkspace(QWidget* parent, const QString& path) override
    {
        workspaceParent = parent;
        // The start screen is still open while the workspace runs.
        ran << (path + (current ? QStringLiteral(" (start open)") : QString()));
    }
    std::function<void(const QString&)> hand;
    QWidget* startParent = nullptr;
    QWidget* workspaceParent = nullptr;
    // A guarded pointer: it turns null when the dialog is deleted, by whomever. That is how the
    // workspace call notes whether the start screen is still there and how a test sees that it is
    // gone.
    QPointer<QDialog> current;
    bool closesItself = false;
    QStringList ran;
};

class FakeTracing : public TracingImageProvider {
public:
    FakeTracing() { setInstance(this); }
    ~FakeTracing() override { setInstance(nullptr); }
    bool runTracingDialog(QWidget*, Choice& out) override
    {
        // Counted before the answer, so cancelled dialogs are included. On a cancel the caller's
        // choice is left untouched.
        ++runs;
        if (!accept)
            return false;
        out = choice;
        return true;
    }
    bool accept = true;
    Choice choice;
    int runs = 0;
};

// The model import's dialog answers from a queue (true: Finish with a relief
// of the run's number of columns); the scan reader knows one good file.
class FakeModels : public ModelImportProvider {
public:
    FakeModels() { setInstance(this); }
    ~FakeModels() override { setInstance(nullptr); }
    // One opened dialog, which may be run several times. It keeps its records in the owner,
    // through a reference, so the owner has to outlive it.
    class Dialog : public Session {
    public:
        explicit Dialog(FakeModels& owner) : m_owner(owner) {}
        bool run(Pattern* out) override
        {
            ++m_owner.runs;
            // An empty queue counts as a cancel. The emptiness check comes first, because
            // takeFirst() needs an element, and it also lets a command that keeps bringing the
            // dialog back come to an end.
            if (m_owner.finishes.isEmpty() || !m_owner.finishes.takeFirst())
                return false;
            *out = ramp();
            out->name = QStringLiteral("Model");
            return true;
        }
        void setBoardThickness(double inches) override { m_owner.thicknesses << inches; }

    private:
        FakeModels& m_owner;
    };
    std::unique_ptr<Session> openModelImport(QWidget* parent) override
    {
        // One entry for each dialog opened, whereas runs counts how often a dialog was run.
        // Comparing the two tells one dialog shown three times from three dialogs.
        parents << parent;
        return std::make_unique<Dialog>(*this);
    }
    bool readScan(const QString& path, Pattern* out, bool* incomplete) override
    {
        scans << path;
        // Two paths are readable. Any other is a failed read, noted in scans but leaving the
        // pattern and the incomplete flag as they were. The short scan succeeds with the flag set,
        // so the caller gets a relief and a warning together.
        if (path != goodScan && path != shortScan)
            return false;
        *out = ramp();
        out->name = QStringLiteral("Scan");
        *incomplete = path == shortScan;
        return true;
    }
    QList<bool> finishes;
    int runs = 0;
    QList<QWidget*> parents;
    QList<double> thicknesses;
    QString goodScan = QStringLiteral("/card/SCANS/bowl.tvs");
    QString shortScan = QStringLiteral("/card/SCANS/cut.tvs");
    QStringList scans;
};

// Start screen and wizard in one, like the DXF fake, but with a mode that travels along: makeStart
// notes the mode asked for, and the test passes one back through hand together with the path.
class FakeSlicer : public SlicerImportProvider {
public:
    FakeSlicer() { setInstance(this); }
    ~FakeSlicer() override { setInstance(nullptr); }
    QDialog* makeStart(QWidget* parent, int mode, std::function<void(const QString&, int)> chosen) override
    {
        auto* start = new QDialog(parent);
        startParent = parent;
        modes << mode;
        hand = std::move(chosen);
        current = start;
        return start;
    }
    bool runWizard(const QString& path, int mode) override
    {
        // The start screen has closed when the wizard starts.
        ran << QStringLiteral("%1 %2%3").arg(path).arg(mode).arg(current ? QStringLiteral(" (start open)") : QString());
        return accept;
    }
    std::function<void(const QString&, int)> hand;
    QWidget* startParent = nullptr;
    QPointer<QDialog> current;
    QList<int> modes;
    QStringList ran;
    bool accept = true;
};

using ImportCommands = MainFormTest;

// The Importing page's buttons carry the text of their action as object name, so one string finds
// both. The result is null when there is no such button; tests that click it straight away rely on
// it being there.
QToolButton* pageButton(MainForm& form, const char* name)
{
    return form.findChild<QToolButton*>(QLatin1String(name));
}

} // namespace

TEST_F(ImportCommands, ActionsAndButtonsFollowTheirProviders)
{
    struct Row {
        const char* action;
        // A shared_ptr<void> still remembers how to destroy the fake it was made from. The rows
        // can thus hold different providers under one type, and each provider's destructor runs
        // and unregisters it.
        std::function<std::shared_ptr<void>()> install;
    } rows[] = {
        {"Import Image", [] { return std::make_shared<FakeWizard>(); }},
        {"DXF Layout", [] { return std::make_shared<FakeDxf>(); }},
        {"Import Tracing Image", [] { return std::make_shared<FakeTracing>(); }},
        {"Import 3D Model", [] { return std::make_shared<FakeModels>(); }},
        {"Import Scan", [] { return std::make_shared<FakeModels>(); }},
        {"Import STL", [] { return std::make_shared<FakeSlicer>(); }},
        {"Import CO2 Dragster", [] { return std::make_shared<FakeSlicer>(); }},
    };
    for (const Row& r : rows) {
        {
            // The window of the row before is dropped first, so this half sees one built while no
            // provider is installed.
            m_form.reset();
            MainForm& form = build();
            EXPECT_FALSE(form.commands().action(QLatin1String(r.action))->isEnabled()) << r.action;
            ASSERT_TRUE(pageButton(form, r.action)) << r.action;
            EXPECT_FALSE(pageButton(form, r.action)->isEnabled()) << r.action;
        }
        // Lives to the end of the pass. It is in place when the second window is built and is gone
        // again before the next row looks at its window without a provider.
        std::shared_ptr<void> installed = r.install();
        m_form.reset();
        MainForm& form = build();
        EXPECT_TRUE(form.commands().action(QLatin1String(r.action))->isEnabled()) << r.action;
        EXPECT_TRUE(pageButton(form, r.action)->isEnabled()) << r.action;
    }
}

TEST_F(ImportCommands, TheImageButtonRunsTheWizardAndTheLibrarySavesItsRelief)
{
    FakeWizard wizard;
    MainForm& form = build();
    FakeLibrary library;
    PatternLibraryProvider::setInstance(&library);
    pageButton(form, "Import Image")->click();
    QCoreApplication::processEvents(); // the command is queued
    // False means the wizard was asked for a file and not for the clipboard. The single entry also
    // shows that one click ran the command once.
    EXPECT_EQ(wizard.clipboard, QList<bool>{false});
    EXPECT_EQ(wizard.parents, QList<QWidget*>{&form});
    EXPECT_EQ(library.names, QStringList{QStringLiteral("Ramp")});
    // The width of 4 is that of the ramp, so the library was offered the wizard's relief and not
    // an empty pattern under the right name.
    EXPECT_EQ(library.widths, QList<int>{4});
    PatternLibraryProvider::setInstance(nullptr);
}

TEST_F(ImportCommands, ACancelledWizardSavesNothing)
{
    FakeWizard wizard;
    wizard.accept = false;
    MainForm& form = build();
    FakeLibrary library;
    PatternLibraryProvider::setInstance(&library);
    // Called directly instead of through the button, so there is no queued command to wait for.
    form.imports().importImageFile();
    // The wizard did run; without this check an import that never started would pass as a
    // cancelled one.
    EXPECT_EQ(wizard.clipboard.size(), 1);
    EXPECT_TRUE(library.names.isEmpty());
    PatternLibraryProvider::setInstance(nullptr);
}

TEST_F(ImportCommands, PastingAnImageStartsTheWizardOnTheClipboard)
{
    FakeWizard wizard;
    MainForm& form = build();
    FakeLibrary library;
    PatternLibraryProvider::setInstance(&library);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The clipboard belongs to the whole application, so the picture is cleared from it below,
    // before other tests can paste it.
    QGuiApplication::clipboard()->setImage(picture);
    form.editCommands().editPaste();
    // The picture itself does not reach the fake. What shows that paste chose the right source is
    // the flag, true for the clipboard.
    EXPECT_EQ(wizard.clipboard, QList<bool>{true});
    EXPECT_EQ(library.names.size(), 1);
    QGuiApplication::clipboard()->clear();
    PatternLibraryProvider::setInstance(nullptr);
}

TEST_F(ImportCommands, TheDxfStartScreenHandsEachChosenFileToTheWorkspace)
{
    FakeDxf dxf;
    ScriptedPrompts prompts;
    MainForm& form = build();
    // The user picks the sample, then a workspace, then closes the screen;
    // an empty hand-over runs nothing.
    prompts.answer(int(QDialog::Rejected), [&dxf](QDialog*) {
        // Three hand-overs during one stay of the screen. The empty one is dropped, so two runs
        // are expected, both marked as made while the screen was open.
        dxf.hand(QStringLiteral("/samples/SampleSign.dxf"));
        dxf.hand(QString());
        dxf.hand(QStringLiteral("/work/sign.dws"));
    });
    pageButton(form, "DXF Layout")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("DxfStart"));
    EXPECT_EQ(dxf.startParent, &form);
    EXPECT_EQ(dxf.workspaceParent, &form);
    EXPECT_EQ(dxf.ran, (QStringList{QStringLiteral("/samples/SampleSign.dxf (start open)"),
                                    QStringLiteral("/work/sign.dws (start open)")}));
}

TEST_F(ImportCommands, TheDxfStartScreenIsGoneAfterItsRunWhoeverDeletesIt)
{
    for (const bool closesItself : {false, true}) {
        FakeDxf dxf;
        dxf.closesItself = closesItself;
        ScriptedPrompts prompts;
        m_form.reset();
        MainForm& form = build();
        // No answer is scripted here, so nobody calls hand and no workspace may run. What matters
        // is the fate of the dialog.
        form.imports().importDXFFile();
        // Checked before the queued deletions are sent: the screen has to be gone when the import
        // returns, not some time later.
        EXPECT_TRUE(dxf.current.isNull()) << closesItself;
        // Delivers any deletion still waiting, so that one left over from a screen that had queued
        // its own would take effect inside this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dxf.ran.isEmpty());
    }
}

// A side in units is its length in inches times the target's units per inch: 12 x 128 is 1536 for
// the older machine and 12 x 512 is 6144 for the newer one. The limit is met exactly by 1562.5 x
// 128 = 200,000, while 1562.5078125 gives 200,001 and is refused. At the other end, 0.001 x 128 is
// less than a single unit, and that is refused too.
TEST_F(ImportCommands, TheTracingBoardsSizeFollowsTheTargetsResolution)
{
    ScriptedPrompts prompts;
    MainForm& form = build();
    const QString newer = QLatin1String(MachineTargets::_tarvish2Name);
    const QString older = QLatin1String(MachineTargets::_klmName);
    struct Row {
        double length, width, depth;
        QString target;
        int upm, l, w; // upm 0: refused
    } rows[] = {
        {12, 8, 0.75, older, 128, 1536, 1024},
        {12, 8, 0.75, newer, 512, 6144, 4096},
        {12, 8, 0.75, QLatin1String(MachineTargets::_tarvishName), 512, 6144, 4096},
        // The project file's limit is a board's side of 200,000 units.
        {1562.5, 8, 1, older, 128, 200000, 1024},
        {1562.5078125, 8, 1, older, 0, 0, 0},
        {12, 8, 1e6, older, 0, 0, 0},
        {0.001, 8, 1, older, 0, 0, 0},
    };
    for (const Row& r : rows) {
        // The prompts add up over the rows, so each row compares with the count it started from:
        // one more when refused, none when a board is made.
        const int asked = prompts.asked.size();
        // The caller owns the board that comes back; a refusal comes back as null.
        std::unique_ptr<Board> board(form.imports().makeTracingBoard(r.length, r.width, r.depth, r.target));
        if (r.upm == 0) {
            EXPECT_FALSE(board) << r.length << " x " << r.depth;
            ASSERT_EQ(prompts.asked.size(), asked + 1);
            EXPECT_EQ(prompts.asked.last().id, 73);
            EXPECT_FALSE(prompts.asked.last().text.isEmpty()) << "the largest sizes";
            continue;
        }
        ASSERT_TRUE(board) << r.length;
        EXPECT_EQ(prompts.asked.size(), asked);
        EXPECT_EQ(board->unitsPerInch(), r.upm);
        EXPECT_EQ(board->faceWidthUnits(0), r.l) << r.length;
        EXPECT_EQ(board->faceHeightUnits(0), r.w) << r.width;
        EXPECT_EQ(board->machineTarget, r.target);
    }
}

TEST_F(ImportCommands, TheTracingImageOpensANewBoardTabAndACancelNone)
{
    FakeTracing tracing;
    tracing.choice.image = QImage(60, 40, QImage::Format_RGB32);
    tracing.choice.image.fill(Qt::darkGreen);
    tracing.choice.length = 12;
    tracing.choice.width = 8;
    tracing.choice.depth = 0.75;
    ScriptedPrompts prompts;
    MainForm& form = build();
    const int before = form.documentTabs().tabWidget()->count();
    // The cancelled dialog goes first, so the count of tabs taken before still serves for both
    // halves.
    tracing.accept = false;
    form.imports().importTextureFile();
    EXPECT_EQ(form.documentTabs().tabWidget()->count(), before);

    tracing.accept = true;
    pageButton(form, "Import Tracing Image")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(tracing.runs, 2);
    ASSERT_EQ(form.documentTabs().tabWidget()->count(), before + 1);
    // There may be no active window at all, so it is tested before it is asked for its board.
    Board* board = form.activeWin() ? form.activeWin()->board() : nullptr;
    ASSERT_TRUE(board);
    // The choice above names no target, and the 12 by 8 inches come out at 512 units per inch:
    // 6144 by 4096.
    EXPECT_EQ(board->faceWidthUnits(0), 6144);
    EXPECT_EQ(board->faceHeightUnits(0), 4096);

    // Refused: no tab.
    tracing.choice.length = 5000;
    form.imports().importTextureFile();
    EXPECT_EQ(form.documentTabs().tabWidget()->count(), before + 1);
    EXPECT_EQ(prompts.asked.last().id, 73);
}

// Dialog and save take turns until a save succeeds or the dialog is cancelled. In the second row
// the dialog finishes, the save is cancelled, the dialog finishes again, that save is cancelled as
// well, and the third run of the dialog is cancelled: three runs, two offers.
TEST_F(ImportCommands, ACancelledSaveBringsTheModelDialogBackAndItsCancelEnds)
{
    struct Row {
        QList<bool> finishes; // the dialog's answers
        QList<bool> saves;    // the library's
        int runs;
        int offered;
        const char* label;
    } rows[] = {
        {{true}, {true}, 1, 1, "saved at once"},
        {{true, true, false}, {false, false}, 3, 2, "two saves cancelled, then the dialog"},
        {{true, true}, {false, true}, 2, 2, "saved the second time"},
        {{false}, {}, 1, 0, "the dialog cancelled"},
    };
    for (const Row& r : rows) {
        FakeModels models;
        models.finishes = r.finishes;
        m_form.reset();
        MainForm& form = build();
        FakeLibrary library;
        library.answers = r.saves;
        // Beyond its queued answers the library refuses. A save too many would therefore not end
        // the command quietly but bring the dialog back and raise the counts checked below.
        library.save = false;
        PatternLibraryProvider::setInstance(&library);
        pageButton(form, "Import 3D Model")->click();
        QCoreApplication::processEvents();
        // One dialog for the whole command: it keeps its model.
        EXPECT_EQ(models.parents, QList<QWidget*>{&form}) << r.label;
        EXPECT_EQ(models.runs, r.runs) << r.label;
        EXPECT_EQ(library.names.size(), r.offered) << r.label;
        for (const QString& name : std::as_const(library.names))
            EXPECT_EQ(name, QStringLiteral("Model")) << r.label;
        // A model goes to the library and not onto a board, so no tab may appear, whether it was
        // saved or not.
        EXPECT_EQ(form.documentTabs().tabWidget()->count(), 0) << r.label;
        PatternLibraryProvider::setInstance(nullptr);
    }
}

TEST_F(ImportCommands, TheModelDialogIsToldTheOpenBoardsThickness)
{
    FakeModels models;
    FakeLibrary library;
    MainForm& form = build();
    PatternLibraryProvider::setInstance(&library);
    // One cancel for each of the two imports. The thickness is noted without a finished model, so
    // nothing needs to be saved.
    models.finishes = {false, false};
    // No board open: nothing to be deeper than.
    form.imports().importStlPattern();
    FakeTracing tracing;
    tracing.choice.image = QImage(60, 40, QImage::Format_RGB32);
    tracing.choice.image.fill(Qt::darkGreen);
    tracing.choice.length = 12;
    tracing.choice.width = 8;
    tracing.choice.depth = 0.75;
    // Opens a board 0.75 inches thick, which is then the active one for the second import.
    form.imports().importTextureFile();
    ASSERT_TRUE(form.activeWin());
    form.imports().importStlPattern();
    // One value from two imports: the first, without a board, passed on no thickness at all, not
    // even a zero.
    EXPECT_EQ(models.thicknesses, (QList<double>{0.75}));
    PatternLibraryProvider::setInstance(nullptr);
}

// A window with the scan reader, the relief wizard and the library's save
// dialog faked.
class ScanImport : public ImportCommands {
protected:
    // The window installs its own save dialog: the fake comes after it.
    MainForm& start()
    {
        MainForm& form = build();
        PatternLibraryProvider::setInstance(&library);
        return form;
    }
    void TearDown() override
    {
        // The library goes first, while the fixture is still whole, and the base class then does
        // its own cleaning up.
        PatternLibraryProvider::setInstance(nullptr);
        ImportCommands::TearDown();
    }
    // The fakes are members, so they exist before a test body begins. Reader and wizard have
    // registered themselves by the time start() builds the window; the library alone has to be put
    // in place by start().
    FakeModels models;
    FakeWizard wizard;
    ScriptedPrompts prompts;
    FakeLibrary library;
};

TEST_F(ScanImport, AScanFromTheCardBecomesARelief)
{
    MainForm& form = start();
    // The card dialog in scan mode: the user picks "bowl" on a card whose
    // scans folder the dialog shows.
    prompts.answer(int(QDialog::Accepted), [](QDialog* card) {
        auto* folder = card->findChild<QLabel*>(QStringLiteral("drivePathLabel"));
        ASSERT_TRUE(folder);
        // Folder and name are the two halves of the path expected below: "/card/SCANS" and "bowl"
        // become "/card/SCANS/bowl.tvs".
        folder->setText(QStringLiteral("/card/SCANS"));
        auto* name = card->findChild<QLineEdit*>(QStringLiteral("nameLineEdit"));
        ASSERT_TRUE(name);
        // In scan mode a name can be picked but not typed. setText() still works, since read-only
        // stops just the user's editing.
        EXPECT_TRUE(name->isReadOnly());
        name->setText(QStringLiteral("bowl"));
        // The slot is called by its name, so the test needs no header of the dialog's class.
        // Renaming the slot would not stop the build; the call would fail at run time and the
        // checks on the scan would show it.
        QMetaObject::invokeMethod(card, "on_acceptPushButton_clicked", Q_ARG(bool, false));
    });
    pageButton(form, "Import Scan")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Load Scanned Pattern"));
    EXPECT_EQ(models.scans, QStringList{QStringLiteral("/card/SCANS/bowl.tvs")});
    // The whole way of a scan: the relief read from the card, 4 wide, goes into the wizard, and
    // what is offered to the library is the wizard's "Adjusted" and not the raw "Scan".
    EXPECT_EQ(wizard.opened, QStringList{QStringLiteral("Scan:4")});
    EXPECT_EQ(library.names, QStringList{QStringLiteral("Adjusted")});

    // Cancelling the card dialog reads nothing.
    form.imports().fileDownload(true);
    // Still the one scan from before.
    EXPECT_EQ(models.scans.size(), 1);
}

TEST_F(ScanImport, ABadScanShowsTheReadErrorAndMakesNothing)
{
    MainForm& form = start();
    // The reader knows neither this name nor its folder's other files beyond its two, so the read
    // fails and the command has to stop ahead of the wizard.
    form.imports().scanDownload(QStringLiteral("/card/SCANS/garbage.tvs"));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].id, 53);
    EXPECT_TRUE(wizard.opened.isEmpty());
    EXPECT_TRUE(library.names.isEmpty());

    // A scan the wizard is cancelled on saves nothing either.
    wizard.accept = false;
    form.imports().scanDownload(models.goodScan);
    // One opening in all: it belongs to the good scan, as the bad one never came this far.
    EXPECT_EQ(wizard.opened.size(), 1);
    EXPECT_TRUE(library.names.isEmpty());
    EXPECT_EQ(form.documentTabs().tabWidget()->count(), 0);
}

TEST_F(ScanImport, AScanCutShortIsToldAndStillImported)
{
    MainForm& form = start();
    form.imports().scanDownload(models.goodScan);
    // A complete scan raises no box, so the one counted next belongs to the short scan.
    EXPECT_TRUE(prompts.asked.isEmpty());
    form.imports().scanDownload(models.shortScan);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].what, QStringLiteral("box"));
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Scan Incomplete"));
    EXPECT_TRUE(prompts.asked[0].text.contains(QStringLiteral("stopped before its end"))) << qPrintable(prompts.asked[0].text);
    // The relief of what was scanned still goes on to the wizard.
    EXPECT_EQ(wizard.opened.size(), 2);
}

// Unlike the DXF screen, this one only notes the chosen file; the wizard starts after the screen
// has closed. The second row has the wizard return false, which must change nothing in what came
// before: the same single run and the screen deleted.
TEST_F(ImportCommands, TheSlicerStartScreenHandsItsFileToTheWizardOnceClosed)
{
    struct Row {
        const char* button;
        int mode;
        bool accepted;
    } rows[] = {
        {"Import STL", 0, true},
        {"Import STL", 0, false},
        {"Import CO2 Dragster", 2, true},
    };
    for (const Row& r : rows) {
        FakeSlicer slicer;
        slicer.accept = r.accepted;
        ScriptedPrompts prompts;
        m_form.reset();
        MainForm& form = build();
        prompts.answer(int(QDialog::Accepted), [&slicer](QDialog*) {
            // The mode handed back is the one the screen was opened with, so the expected run
            // shows whether it survives the trip from button to wizard.
            slicer.hand(QStringLiteral("/models/cube.stl"), slicer.modes.value(0));
        });
        pageButton(form, r.button)->click();
        QCoreApplication::processEvents(); // the command
        QCoreApplication::processEvents(); // the wizard, queued behind the start screen
        ASSERT_EQ(prompts.asked.size(), 1) << r.button;
        EXPECT_EQ(prompts.asked[0].title, QStringLiteral("StlStart"));
        EXPECT_EQ(slicer.startParent, &form);
        EXPECT_EQ(slicer.modes, QList<int>{r.mode});
        // The text has no "(start open)" at its end, so the dialog had already been deleted when
        // the wizard began.
        EXPECT_EQ(slicer.ran, QStringList{QStringLiteral("/models/cube.stl %1").arg(r.mode)}) << r.button;
        EXPECT_TRUE(slicer.current.isNull()) << "the start screen is deleted";
    }
    // A screen closed without a file runs no wizard.
    FakeSlicer slicer;
    ScriptedPrompts prompts;
    m_form.reset();
    MainForm& form = build();
    // With no answer scripted nothing is handed over, so the events processed next must not
    // contain a wizard.
    form.imports().importSTLFile();
    QCoreApplication::processEvents();
    EXPECT_TRUE(slicer.ran.isEmpty());
}

TEST_F(ImportCommands, APatternFileGoesThroughTheWizardToTheLibrary)
{
    FakeWizard wizard;
    ScriptedPrompts prompts;
    MainForm& form = build();
    FakeLibrary library;
    PatternLibraryProvider::setInstance(&library);
    QTemporaryDir folder;
    const QString ptn = folder.filePath(QStringLiteral("ramp.ptn"));
    // The pattern inside is named "Ramp" and the file "ramp.ptn". The difference in case tells the
    // two apart below: the wizard is shown the pattern's own name, the library is offered the
    // file's.
    ASSERT_TRUE(ramp().save(ptn));
    const QString copied = TykSettings::libraryDir() + QStringLiteral("/ramp.ptn");
    // A copy left in the library folder by an earlier run would make the checks for its absence
    // fail, so it is removed before and after.
    QFile::remove(copied);

    // Adjusted and saved under the file's name: nothing copied.
    EXPECT_TRUE(form.fileOpen(ptn, false, false, 0, 0));
    EXPECT_EQ(wizard.opened, QStringList{QStringLiteral("Ramp:4")});
    EXPECT_EQ(library.names, QStringList{QStringLiteral("ramp")});
    EXPECT_FALSE(QFileInfo::exists(copied));

    // The wizard cancelled: nothing saved, nothing copied, a failed open.
    wizard.accept = false;
    // The count of names stays at 1 from the open before, as the cancelled wizard leaves nothing
    // to offer.
    EXPECT_FALSE(form.fileOpen(ptn, false, false, 0, 0));
    EXPECT_EQ(library.names.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(copied));

    // The save cancelled: the file is taken as a collection.
    wizard.accept = true;
    library.save = false;
    // True although the save was cancelled, because the file still found a place: it was copied
    // into the library folder.
    EXPECT_TRUE(form.fileOpen(ptn, false, false, 0, 0));
    EXPECT_EQ(library.names.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(copied));
    EXPECT_EQ(form.documentTabs().tabWidget()->count(), 0);
    // None of the three opens, not even the failed one, shows a box of its own.
    EXPECT_TRUE(prompts.asked.isEmpty());
    QFile::remove(copied);
    PatternLibraryProvider::setInstance(nullptr);
}

} // namespace importcommandstests
