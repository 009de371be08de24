// The Import Image, DXF Layout and Tracing Image commands against fake
// importers: what reaches the library's save dialog, what a cancel leaves,
// the start screen's hand-over to the workspace, the tracing board's size
// and its refusal; the actions and Importing page buttons follow their
// providers.
#include "MainFormFixture.h"
#include "ScriptedPrompts.h"

#include "board/Board.h"
#include "core/MachineTargets.h"
#include "mainwindow/DocumentTabWidget.h"
#include "views/BoardWin.h"
#include "mainwindow/FileProviders.h"
#include "mainwindow/ImportProviders.h"
#include "mainwindow/OperationDialogs.h"
#include "patterns/Pattern.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QToolButton>

#include <memory>

namespace importcommandstests {

namespace {

Pattern ramp()
{
    const float heights[16] = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6};
    return Pattern(QStringLiteral("Ramp"), 4, 4, heights, 6, 0, 0, 4, 16);
}

class FakeWizard : public ImageImportProvider {
public:
    FakeWizard() { setInstance(this); }
    ~FakeWizard() override { setInstance(nullptr); }
    bool runImageWizard(QWidget* parent, bool fromClipboard, Pattern* out) override
    {
        parents << parent;
        clipboard << fromClipboard;
        if (!accept)
            return false;
        *out = ramp();
        return true;
    }
    bool accept = true;
    QList<QWidget*> parents;
    QList<bool> clipboard;
};

class FakeLibrary : public PatternLibraryProvider {
public:
    bool saveToLibrary(Pattern* pattern, const QString& name) override
    {
        names << name;
        widths << (pattern && pattern->body ? pattern->width() : -1);
        return save;
    }
    bool save = true;
    QStringList names;
    QList<int> widths;
};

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

using ImportCommands = MainFormTest;

QToolButton* pageButton(MainForm& form, const char* name)
{
    return form.findChild<QToolButton*>(QLatin1String(name));
}

} // namespace

TEST_F(ImportCommands, ActionsAndButtonsFollowTheirProviders)
{
    struct Row {
        const char* action;
        std::function<std::shared_ptr<void>()> install;
    } rows[] = {
        {"Import Image", [] { return std::make_shared<FakeWizard>(); }},
        {"DXF Layout", [] { return std::make_shared<FakeDxf>(); }},
        {"Import Tracing Image", [] { return std::make_shared<FakeTracing>(); }},
    };
    for (const Row& r : rows) {
        {
            m_form.reset();
            MainForm& form = build();
            EXPECT_FALSE(form.action(QLatin1String(r.action))->isEnabled()) << r.action;
            ASSERT_TRUE(pageButton(form, r.action)) << r.action;
            EXPECT_FALSE(pageButton(form, r.action)->isEnabled()) << r.action;
        }
        std::shared_ptr<void> installed = r.install();
        m_form.reset();
        MainForm& form = build();
        EXPECT_TRUE(form.action(QLatin1String(r.action))->isEnabled()) << r.action;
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
    EXPECT_EQ(wizard.clipboard, QList<bool>{false});
    EXPECT_EQ(wizard.parents, QList<QWidget*>{&form});
    EXPECT_EQ(library.names, QStringList{QStringLiteral("Ramp")});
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
    form.importImageFile();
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
    QGuiApplication::clipboard()->setImage(picture);
    form.editPaste();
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
        form.importDXFFile();
        EXPECT_TRUE(dxf.current.isNull()) << closesItself;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dxf.ran.isEmpty());
    }
}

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
        const int asked = prompts.asked.size();
        std::unique_ptr<Board> board(form.makeTracingBoard(r.length, r.width, r.depth, r.target));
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
    const int before = form.tabWidget()->count();
    tracing.accept = false;
    form.importTextureFile();
    EXPECT_EQ(form.tabWidget()->count(), before);

    tracing.accept = true;
    pageButton(form, "Import Tracing Image")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(tracing.runs, 2);
    ASSERT_EQ(form.tabWidget()->count(), before + 1);
    Board* board = form.activeWin() ? form.activeWin()->board() : nullptr;
    ASSERT_TRUE(board);
    EXPECT_EQ(board->faceWidthUnits(0), 6144);
    EXPECT_EQ(board->faceHeightUnits(0), 4096);

    // Refused: no tab.
    tracing.choice.length = 5000;
    form.importTextureFile();
    EXPECT_EQ(form.tabWidget()->count(), before + 1);
    EXPECT_EQ(prompts.asked.last().id, 73);
}

} // namespace importcommandstests
