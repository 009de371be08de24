// The edit and carving commands on the active board view and the reopening
// of operation dialogs, on a real 12 x 8 in board at 128 units per inch.
// The view's operations are seen through an editor that records its calls;
// dialogs through stand-ins and the scripted prompts.
#include "MainFormFixture.h"
#include "mainwindow/MainFormStartWizardHost.h"
#include "mainwindow/StatusController.h"
#include "mainwindow/MainFormEditorHost.h"
#include "mainwindow/LaserPageController.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/ToolsController.h"
#include "ScriptedPrompts.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/dialogs/BitSelect.h"
#include "board/Board.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/TargetNames.h"
#include "core/Undo.h"
#include "editor/BoardEditor.h"
#include "mainwindow/CarvingDialogs.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/OperationDialogs.h"
#include "mainwindow/OperationsController.h"
#include "patterns/Surface.h"
#include "views/GLWin.h"
#include "widgets/StartWizard.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace carvingcommandstests {

namespace {

// The window, keeping every record it was asked to send and its controls flag.
class RecordingForm : public MainForm {
public:
    // The start screen test passes true, and the remaining tests take the default of false.
    explicit RecordingForm(bool startedWithoutFiles = false) : MainForm(startedWithoutFiles) {}
    // The base class handles the record first, so the copy kept here shows the record as it stands
    // afterwards. A copy is needed because the pointer belongs to the caller. Both lists grow
    // together, so controls[i] is the flag that came with sent[i]. The pointer must not be null,
    // since it is dereferenced.
    void sendCarvingInfo(CarvingInfo* info, bool readControls) override
    {
        MainForm::sendCarvingInfo(info, readControls);
        sent.append(*info);
        controls.append(readControls);
    }
    QList<CarvingInfo> sent;
    QList<bool> controls;
};

// An editing view that records the operations the window calls.
class RecordingEditor : public BoardEditor {
public:
    using BoardEditor::BoardEditor;
    // The overrides log a name and do not call BoardEditor, so a command leaves the board
    // unchanged and a test can compare the log with the exact list it expects.
    void vectorize() override { calls << QStringLiteral("vectorize"); }
    // This query leaves no entry in the log, so tests can compare calls without allowing for how
    // often the window asks.
    bool selectionHasCutout() const override { return hasCutout; }
    bool removeSelectedCutout() override
    {
        calls << QStringLiteral("removeSelectedCutout");
        return true;
    }
    void carvingCutout() override { calls << QStringLiteral("carvingCutout"); }
    // The operation number becomes part of the entry, which lets a test tell the four boolean
    // commands apart: a union logs "applyBooleanOp 0" and an exclude "applyBooleanOp 3".
    void applyBooleanOp(int operation) override { calls << QStringLiteral("applyBooleanOp %1").arg(operation); }
    bool cropPatternToSelection() override
    {
        calls << QStringLiteral("cropPatternToSelection");
        return true;
    }
    bool cleanUpSelectedPattern() override
    {
        calls << QStringLiteral("cleanUpSelectedPattern");
        return true;
    }
    bool replaceSelectedPattern(const Pattern&) override
    {
        calls << QStringLiteral("replaceSelectedPattern");
        return true;
    }
    // The answer comes from outlinesCut. False tells the window that nothing was cut, and it must
    // then open no dialog.
    bool cutOutlinePatterns() override
    {
        calls << QStringLiteral("cutOutlinePatterns");
        return outlinesCut;
    }
    bool sliceToLayers() override
    {
        calls << QStringLiteral("sliceToLayers");
        return true;
    }
    void editDrillGroup(CarvingGroup*) override { calls << QStringLiteral("editDrillGroup"); }
    void editMortise(CarvingGroup*) override { calls << QStringLiteral("editMortise"); }

    // False sends the cut-out command on to carvingCutout(). A test sets it to true to make the
    // window edit the existing cut-out instead.
    bool hasCutout = false;
    bool outlinesCut = true;
    QStringList calls;
};

// A document page with a recording editor on a board the test keeps.
struct Document {
    // Freed after the destructor body has run, so the board is still there while the view lets go
    // of it.
    std::unique_ptr<Board> board;
    // Turns null when the window deletes the page together with its tab widget. The destructor
    // relies on this to avoid deleting the page twice.
    QPointer<ViewArea> host;
    // A plain pointer to a child of host, valid only while host lives. Check host before using it
    // once the window may be gone.
    RecordingEditor* view;
    // Null until open() is called, and null again once the window has been destroyed. In both
    // cases there is no tab to take out.
    QPointer<MainForm> form;

    // The size is given in board units: 12 x 128 = 1536 wide, 8 x 128 = 1024 high and 96 thick,
    // which is 0.75 in. The page is built here but belongs to no window until open().
    Document()
        : board(new Board(128, 12 * 128, 8 * 128, 96, Board::Inches, QStringLiteral("Plank"), false, false, false,
                          false))
    {
        board->machineTarget = QLatin1String(tarvishTargetName);
        host = new ViewArea;
        view = new RecordingEditor(host, "board");
        host->setChild(view, view);
        // The unique_ptr above owns the board, so the view is marked as not owning it before it is
        // handed the board.
        view->notOwner = true;
        view->setBoard(board.get());
    }
    // Undoes open() first, while window and page both exist, then takes the board from the view,
    // then deletes the page. The board itself goes last, as a member. If the window died first,
    // both pointers may be null and nothing is left to do here.
    ~Document()
    {
        if (form && host) {
            // QTabWidget::removeTab() takes the page out without deleting it, so host can still be
            // unregistered on the next line and deleted further down.
            form->documentTabs().tabWidget()->removeTab(form->documentTabs().tabWidget()->indexOf(host));
            form->documentTabs().unregisterView(host);
        }
        if (host) {
            // The view must drop the board before it is destroyed, so that its teardown does not
            // work on a board it does not own.
            view->setBoard(nullptr);
            delete host;
        }
    }
    // Makes this page the active view of the window. Registration comes before addTab(), because
    // the first page added to an empty tab widget becomes current at once and the window should
    // know its view by then. A test that skips this call has no active view.
    void open(MainForm& window)
    {
        form = &window;
        window.documentTabs().registerView(host, host, nullptr);
        window.documentTabs().tabWidget()->addTab(host, QStringLiteral("Plank"));
        window.documentTabs().tabWidget()->setCurrentWidget(host);
    }
    Undo* history() const { return board->undoHistory(); }

    // A closed rectangle in board units, selected.
    Carving* rectangle(double x, double y, double w, double h)
    {
        // The carving is made for face 0 of the board. Callers get a plain pointer for looking at
        // the carving, and no test deletes it.
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        // The corners run round the shape in order. For example, rectangle(100, 100, 128, 64)
        // gives (100,100), (228,100), (228,164) and (100,164), a shape of 1 x 0.5 in.
        for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        // The list has four corners and no repeat of the first, so the closing side comes from
        // this flag. Without it the shape would be an open path, which Edge Profile does not
        // accept.
        c->setAutoClose(true);
        // The commands work on the selection, so a test can run one straight after this call. With
        // two rectangles both are selected.
        c->setSelected(true, false);
        return c;
    }
    // A carving of a kind with vertices at the points, not selected.
    Carving* carving(Carving::Type type, std::initializer_list<QPointF> points)
    {
        // Left unselected on purpose for the dispatch test, which checks that editOperation()
        // selects the carving it is given.
        auto* c = new Carving(board.get(), 0, type);
        for (QPointF p : points)
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        return c;
    }
};

// The cut-out dialog as the window sees it, answering from the test.
class FakeCutOutDialog : public QObject, public CutOutDialogIF {
public:
    // Kept as a list so that one comparison with {false} proves both the value and that the window
    // set it exactly once.
    void setRemoveButtonShown(bool shown) override { removeShown.append(shown); }
    void setHideCutOutChecked(bool checked) override { hideChecked = checked; }
    void setMinTabs(int) override {}
    void setTabSpacing(int) override {}
    void setTabWidth(int) override {}
    void setTabHeight(int) override {}
    void setInset(double, bool) override {}
    void setMaxPassDepth(double, bool) override {}
    void setCleanPass(bool) override {}
    void setCurrentBit(Bit*) override {}
    // Returns at once with the scripted result and opens no event loop. Zero means cancelled, and
    // CutOutDialogIF::RemoveCutout means the remove button was pressed.
    int exec(Board*, int) override
    {
        ++runs;
        return result;
    }
    // An empty set of changes, so the dialog gives the window nothing to pass on.
    Changes changes() const override { return {}; }

    QList<bool> removeShown;
    // Starts as true so that a false seen later must have come from the window. Tests put it back
    // to true before checking that the window left it alone.
    bool hideChecked = true;
    int runs = 0;
    int result = 0;
};

// The tab dialog as the window sees it.
class FakeTabDialog : public QObject, public TabDialogIF {
public:
    // Flattens the four arguments into one row of numbers so a test can compare them in a single
    // step. A board in inches at 128 units, 96 thick, with reset on, gives {0, 128, 96, 1}.
    int exec(bool metric, int upm, double thickness, bool reset) override
    {
        runs.append({metric ? 1.0 : 0.0, double(upm), thickness, reset ? 1.0 : 0.0});
        return result;
    }
    Dim placeTabWidth() const override { return width; }
    Dim placeTabHeight() const override { return height; }
    // The depth is in inches and the window converts it, while width and height are already in
    // board units and are sent on unchanged. With the defaults below, the record holds 16, 24 and
    // 0.25 x 128 = 32.
    double placeTabDepth() const override { return depth; }
    int placeTabProfile() const override { return profile; }
    void setMetric(bool) override {}
    void setUnitsPerMeasure(int) override {}
    void setPlaceTabProfile(int) override {}
    void setPlaceTabWidth(Dim) override {}
    void setPlaceTabHeight(Dim) override {}
    void setPlaceTabDepth(double) override {}

    QList<QList<double>> runs;
    // One means accepted. A test sets 0 to cancel.
    int result = 1;
    Dim width = 16;
    Dim height = 24;
    double depth = 0.25;
    int profile = 2;
};

// The tilt panel.
class FakeTiltPanel : public QDialog, public CarvTiltDialogIF {
public:
    using QDialog::QDialog;
    // Stores what the window passes in the same fields the getters read. A test writes those
    // fields directly to play the user moving the controls, then calls tiltChanged().
    void init(int h, int v, bool f) override
    {
        horizontal = h;
        vertical = v;
        fall = f;
    }
    int hTilt() const override { return horizontal; }
    int vTilt() const override { return vertical; }
    bool maskFallThrough() const override { return fall; }
    int horizontal = 0;
    int vertical = 0;
    bool fall = false;
};

// What the window handed a drill dialog. The window deletes the dialog when
// it is done with it, so the test reads this record, never the dialog.
struct DrillGiven {
    // The null bit and the -1 values mark what the window has not set, so a missing setter call
    // can be told from a real zero depth.
    Bit* givenBit = nullptr;
    double givenDepth = -1, givenDiameter = -1, givenPass = -1;
    bool through = false;
};

// The setters write to the shared record and the getters answer from the new* fields. What the
// window put in is therefore kept apart from what the user is supposed to have entered.
class FakeDrillDialog : public QDialog, public DrillDialogIF {
public:
    // Shares the record with the provider, which keeps it alive after the window has deleted the
    // dialog.
    explicit FakeDrillDialog(std::shared_ptr<DrillGiven> given_) : given(std::move(given_)) {}
    void setCurrentBit(Bit* b) override { given->givenBit = b; }
    void setDepth(double d) override { given->givenDepth = d; }
    void setThruDrill(bool on) override { given->through = on; }
    void setDiameter(double d) override { given->givenDiameter = d; }
    void setPassDepth(double d) override { given->givenPass = d; }
    double depth() const override { return newDepth; }
    double diameter() const override { return newDiameter; }
    double passDepth() const override { return newPass; }
    Bit* currentBit() const override { return newBit; }

    std::shared_ptr<DrillGiven> given;
    // In inches, and all different, so that a mix-up of fields would show. On the test board they
    // become 80, 32 and 16 units.
    double newDepth = 0.625, newDiameter = 0.25, newPass = 0.125;
    // Stays null unless the test's drill hook supplies a bit.
    Bit* newBit = nullptr;
};

// Answers with a depth in inches and a slot in board units. The slot is the vector from the first
// vertex of the keyhole to the second.
class FakeKeyholeDialog : public QDialog, public KeyholeDialogIF {
public:
    void setBit(Bit* b) override { givenBit = b; }
    void setDepth(double d) override { givenDepth = d; }
    void setLength(double l) override { givenLength = l; }
    void setDirection(const TykMath::Vector2d& d) override { givenDirection = d; }
    Bit* bit() const override { return newBit; }
    double depth() const override { return newDepth; }
    TykMath::Vector2d slotVector() const override { return slot; }

    Bit* givenBit = nullptr;
    double givenDepth = -1, givenLength = -1;
    TykMath::Vector2d givenDirection;
    // With no bit in the answer, the window must keep the bit the keyhole already has.
    Bit* newBit = nullptr;
    double newDepth = 0.375;
    // Half an inch along y by default. The slot test replaces it through the keyhole hook.
    TykMath::Vector2d slot{0, 64};
};

// The provider has no hook for this dialog. A test that wants Remove sets the flag from the
// scripted prompt, once the dialog is already running.
class FakeEdgeProfileDialog : public QDialog, public EdgeProfileDialogIF {
public:
    void setSurface(const Surface* s) override { given = s; }
    bool removeChosen() const override { return remove; }
    // Makes a new Surface on each call and keeps no pointer to it, so the caller has to take it
    // over.
    Surface* makeSurface() const override { return new Surface(Surface::TypeEdgeProfile); }
    // In inches: the profiled shape ends up with a cut of 0.25 x 128 = 32 units.
    double depthIn() const override { return 0.25; }
    const Surface* given = nullptr;
    bool remove = false;
};

// Makes the stand-ins and lets the test set them up before they run.
class FakeOperationDialogs : public OperationDialogProvider {
public:
    // Installs itself for the whole process, and the destructor sets the provider back to null
    // instead of restoring an earlier one. Keep one of these alive at a time. A test without one
    // runs as if the operation dialogs were not available.
    FakeOperationDialogs() { OperationDialogProvider::setInstance(this); }
    ~FakeOperationDialogs() override { OperationDialogProvider::setInstance(nullptr); }
    // The hook runs before the window receives the dialog, so the answers are in place before the
    // window fills it in and shows it.
    std::unique_ptr<DrillDialogIF> createDrillDialog(Board*, int, QWidget*) override
    {
        // A fresh record for each dialog. lastDrill is therefore non-null once a drill dialog has
        // been made, which the dispatch test uses as its sign after clearing it.
        lastDrill = std::make_shared<DrillGiven>();
        auto made = std::make_unique<FakeDrillDialog>(lastDrill);
        if (drill)
            drill(*made);
        ++made_;
        return made;
    }
    std::unique_ptr<KeyholeDialogIF> createKeyholeDialog(Board*, int, QWidget*) override
    {
        auto made = std::make_unique<FakeKeyholeDialog>();
        if (keyhole)
            keyhole(*made);
        ++made_;
        return made;
    }
    std::unique_ptr<EdgeProfileDialogIF> createEdgeProfileDialog(QWidget*, bool) override
    {
        ++made_;
        return std::make_unique<FakeEdgeProfileDialog>();
    }
    // Both hooks are optional. Without one, the dialog answers with its default values.
    std::function<void(FakeDrillDialog&)> drill;
    std::function<void(FakeKeyholeDialog&)> keyhole;
    // What the window gave the last drill dialog made; outlives the dialog.
    std::shared_ptr<DrillGiven> lastDrill;
    // Counts the dialogs of the three kinds together, so zero proves that none was opened.
    int made_ = 0;
};

// Being installed is enough to make Paste available for a clipboard that holds just an image. The
// object's lifetime therefore switches the feature on and off.
class FakeImageImport : public ImageImportProvider {
public:
    FakeImageImport() { ImageImportProvider::setInstance(this); }
    ~FakeImageImport() override { ImageImportProvider::setInstance(nullptr); }
    // Notes whether the picture came from the clipboard and then returns false, as a cancelled
    // wizard would, so no pattern reaches the board.
    bool runImageWizard(QWidget*, bool fromClipboard, Pattern*) override
    {
        calls.append(fromClipboard);
        return false;
    }
    bool runPatternWizard(QWidget*, const Pattern&, Pattern*) override { return false; }
    QList<bool> calls;
};

// Owns the window and the scripted prompts. A test registers its panel factories first, then calls
// make(), then opens a Document.
class CarvingCommands : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        m_prompts = std::make_unique<ScriptedPrompts>();
    }
    // The window goes first, while the fixture and the prompts it may still use exist. The
    // prompts, made last in SetUp(), are released at the very end.
    void TearDown() override
    {
        m_recording.reset();
        // The flag is static and would carry over into the next test if one left it set.
        CarvingPropertiesController::fillingControls = false;
        MainFormTest::TearDown();
        m_prompts.reset();
    }
    // Factories have to be registered before this call, because the window creates its panels
    // while it is being built. A second call builds the new window before the old one is
    // destroyed, so a test that loops resets m_recording first.
    RecordingForm& make(bool startedWithoutFiles = false)
    {
        m_recording = std::make_unique<RecordingForm>(startedWithoutFiles);
        return *m_recording;
    }
    ScriptedPrompts& prompts() { return *m_prompts; }

    std::unique_ptr<RecordingForm> m_recording;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

} // namespace

// ---- Board-view commands ----

TEST_F(CarvingCommands, EachBoardViewCommandCallsItsViewOperation)
{
    // Pairs a command with the one entry it must leave in the view's log.
    struct Case {
        std::function<void(MainForm&)> slot;
        const char* call;
    };
    // The boolean commands differ just in the number they pass: 0 union, 1 subtract, 2 intersect,
    // 3 exclude. The carvingCutout row depends on hasCutout being false, its default.
    const Case cases[] = {
        {[](MainForm& f) { f.editCommands().removeCutout(); }, "removeSelectedCutout"},
        {[](MainForm& f) { f.editCommands().booleanUnion(); }, "applyBooleanOp 0"},
        {[](MainForm& f) { f.editCommands().booleanSubtract(); }, "applyBooleanOp 1"},
        {[](MainForm& f) { f.editCommands().booleanIntersect(); }, "applyBooleanOp 2"},
        {[](MainForm& f) { f.editCommands().booleanExclude(); }, "applyBooleanOp 3"},
        {[](MainForm& f) { f.editCommands().cropPattern(); }, "cropPatternToSelection"},
        {[](MainForm& f) { f.editCommands().cleanUpPattern(); }, "cleanUpSelectedPattern"},
        {[](MainForm& f) { f.editCommands().vectorize(); }, "vectorize"},
        {[](MainForm& f) { f.editCommands().carvingCutout(); }, "carvingCutout"},
        {[](MainForm& f) { f.laserPage().laserSliceTriggered(); }, "sliceToLayers"},
    };
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    for (const Case& c : cases) {
        // Emptied for each command, so the comparison below fails on an extra call as well as on a
        // missing or wrong one.
        doc.view->calls.clear();
        c.slot(form);
        EXPECT_EQ(doc.view->calls, QStringList{QLatin1String(c.call)}) << c.call;
    }
}

TEST_F(CarvingCommands, RemoveCutoutInTheCutOutDialogIsTheViewsStep)
{
    // Made outside the factory so that the test can set its result at any time. The factory makes
    // it a child of the window, which then deletes it.
    auto* dialog = new FakeCutOutDialog;
    // Has to stand before make(), which is when the window asks the registry for its panels.
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::CutOutDialogKey), [dialog](MainForm& window, QWidget*) {
            dialog->setParent(&window);
            return dialog;
        });
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    doc.rectangle(100, 100, 256, 128)->setCutOut(true);

    // The window must answer this result with the view's own removal step. Sending a record that
    // switches the cut-out off as well would do the work twice.
    dialog->result = CutOutDialogIF::RemoveCutout;
    form.carvingProperties().editCutoutActionActivated(true);
    EXPECT_EQ(dialog->runs, 1);
    EXPECT_EQ(doc.view->calls, QStringList{QStringLiteral("removeSelectedCutout")});
    EXPECT_TRUE(form.sent.isEmpty()) << "no cut-out switch sent besides";

    // Cancelled: nothing.
    doc.view->calls.clear();
    // The log was emptied just before, so an entry found below can only come from this cancelled
    // run.
    dialog->result = 0;
    form.carvingProperties().editCutoutActionActivated(true);
    EXPECT_TRUE(doc.view->calls.isEmpty());
    EXPECT_TRUE(form.sent.isEmpty());
}

TEST_F(CarvingCommands, CutPathOnPatternsCutsTheirOutlinesAndOpensTheCutOutDialog)
{
    auto* dialog = new FakeCutOutDialog;
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::CutOutDialogKey), [dialog](MainForm& window, QWidget*) {
            dialog->setParent(&window);
            return dialog;
        });
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // Only the outline cut of reliefs is on offer.
    form.carvingProperties().cutPathAvailable = false;
    // The board is empty, so the two availability flags are set by hand to steer cutPath() to the
    // outline branch. This comes after open(), in case opening the page recomputes them.
    form.carvingProperties().outlineAvailable = true;

    // The view reports that outlines were cut, so the dialog opens with its remove button hidden
    // and the hide box cleared. The dialog then returns 0, and no record is sent.
    form.carvingProperties().cutPath(true);
    EXPECT_EQ(doc.view->calls, QStringList{QStringLiteral("cutOutlinePatterns")});
    EXPECT_EQ(dialog->runs, 1);
    EXPECT_EQ(dialog->removeShown, QList<bool>{false});
    EXPECT_FALSE(dialog->hideChecked);
    EXPECT_TRUE(form.sent.isEmpty());

    // Nothing cut: no dialog, nothing sent.
    doc.view->calls.clear();
    doc.view->outlinesCut = false;
    // Back to true, so that finding it still true below proves the window did not prepare the
    // dialog either.
    dialog->hideChecked = true;
    form.carvingProperties().cutPath(true);
    EXPECT_EQ(doc.view->calls, QStringList{QStringLiteral("cutOutlinePatterns")});
    EXPECT_EQ(dialog->runs, 1);
    EXPECT_TRUE(dialog->hideChecked);
    EXPECT_TRUE(form.sent.isEmpty());
}

TEST_F(CarvingCommands, WithoutAnActiveViewTheCommandsDoNothing)
{
    RecordingForm& form = make();
    // The document exists but no window knows it. Its empty log shows that no command found its
    // way to it, and the empty prompt list shows that none stopped to ask the user first.
    Document doc; // not opened
    form.editCommands().booleanUnion();
    form.editCommands().removeCutout();
    form.editCommands().carvingCutout();
    form.editCommands().replacePattern();
    form.editCommands().makePocketRegion();
    form.editCommands().joinUnion();
    form.editCommands().editEnvelopeActivated();
    form.editCommands().patternTrajectoryActivated();
    form.operations().edgeRout();
    form.operations().edgeProfile();
    EXPECT_TRUE(doc.view->calls.isEmpty());
    EXPECT_TRUE(form.sent.isEmpty());
    EXPECT_TRUE(prompts().asked.isEmpty());
}

TEST_F(CarvingCommands, CarvingCutoutEditsAnExistingCutoutInstead)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // With a cut-out in the selection, the command has to leave the view's carvingCutout() alone,
    // since that would start a new one.
    doc.view->hasCutout = true;
    form.editCommands().carvingCutout();
    EXPECT_TRUE(doc.view->calls.isEmpty());
}

TEST_F(CarvingCommands, ReplacePatternWithoutALibrarySelectionOnlyShowsTheHint)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // Nothing is selected in the library, so the command must stop before it calls
    // replaceSelectedPattern() and explain itself in the status bar.
    form.editCommands().replacePattern();
    EXPECT_TRUE(doc.view->calls.isEmpty());
    EXPECT_EQ(form.status().statusLabel()->text(), QStringLiteral("Select a pattern in the library first, then Replace Pattern."));
}

TEST_F(CarvingCommands, PasteOfAnImageGoesToTheImageImportEvenWithASelection)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // A selected carving is present to show that it does not divert the paste away from the image.
    doc.rectangle(100, 100, 128, 64);
    FakeImageImport import;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The clipboard is shared with the rest of the process, so the test clears it again at the
    // end. Otherwise later tests would find an image there.
    QGuiApplication::clipboard()->setImage(picture);
    const auto before = doc.board->rootList(0).size();
    form.editCommands().editPaste();
    EXPECT_EQ(import.calls, QList<bool>{true});
    EXPECT_EQ(doc.board->rootList(0).size(), before);
    QGuiApplication::clipboard()->clear();
}

TEST_F(CarvingCommands, WithoutTheImageImportAnImageOnlyClipboardIsNotOffered)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(picture);
    // The action is recomputed when this is called, so the test calls it again after the import
    // has been installed.
    form.editCommands().updatePasteAction();
    EXPECT_FALSE(form.commands().action(QStringLiteral("Paste"))->isEnabled());
    {
        // Lives for this block only. Its destructor removes the import again before the clipboard
        // is cleared.
        FakeImageImport import;
        form.editCommands().updatePasteAction();
        EXPECT_TRUE(form.commands().action(QStringLiteral("Paste"))->isEnabled());
    }
    QGuiApplication::clipboard()->clear();
}

// ---- Record commands ----

TEST_F(CarvingCommands, EachRecordCommandSendsItsRequest)
{
    // The request test looks at the one field that identifies the command. The controls value is
    // the readControls flag the window must pass along with the record.
    struct Case {
        const char* name;
        std::function<void(MainForm&)> slot;
        std::function<bool(const CarvingInfo&)> request;
        bool controls;
    };
    // The surface values tell the commands apart: 1 for surfacing, 3 for extrude, 4 for revolve
    // and 7 for puff. Extrude and revolve are the two rows sent without reading the controls. The
    // lighting row expects a record in which region, surface and depth are unset.
    const QList<Case> cases = {
        {"region on", [](MainForm& f) { f.editCommands().regionAction_toggled(true); },
         [](const CarvingInfo& i) { return i.region.set && i.region.value; }, true},
        {"region off", [](MainForm& f) { f.editCommands().regionAction_toggled(false); },
         [](const CarvingInfo& i) { return i.region.set && !i.region.value; }, true},
        {"surface", [](MainForm& f) { f.editCommands().selectSurfacingTool(); },
         [](const CarvingInfo& i) { return i.surface.set && i.surface.value == 1; }, true},
        {"puff", [](MainForm& f) { f.editCommands().puffing(); },
         [](const CarvingInfo& i) { return i.surface.set && i.surface.value == 7; }, true},
        {"extrude", [](MainForm& f) { f.carvingProperties().extrude(); },
         [](const CarvingInfo& i) { return i.extrude.set && i.surface.value == 3; }, false},
        {"revolve", [](MainForm& f) { f.carvingProperties().revolve(); },
         [](const CarvingInfo& i) { return i.revolve.set && i.surface.value == 4; }, false},
        {"top", [](MainForm& f) { f.editCommands().moveToTop(); }, [](const CarvingInfo& i) { return i.moveToTop.set; }, true},
        {"bottom", [](MainForm& f) { f.editCommands().moveToBottom(); }, [](const CarvingInfo& i) { return i.moveToBottom.set; },
         true},
        {"reverse bit", [](MainForm& f) { f.editCommands().reverseBit(); },
         [](const CarvingInfo& i) { return i.reverseBitToggle; }, true},
        {"decorate", [](MainForm& f) { f.editCommands().decorateWithTextActionActivated(); },
         [](const CarvingInfo& i) { return i.decorate.set; }, true},
        {"undecorate", [](MainForm& f) { f.editCommands().removeTextDecorationActionActivated(); },
         [](const CarvingInfo& i) { return i.removeDecoration.set; }, true},
        {"pocket", [](MainForm& f) { f.editCommands().makePocketRegion(); },
         [](const CarvingInfo& i) { return i.pocketRegion.set; }, true},
        {"join", [](MainForm& f) { f.editCommands().joinUnion(); }, [](const CarvingInfo& i) { return i.joinUnion.set; }, true},
        {"envelope", [](MainForm& f) { f.editCommands().editEnvelopeActivated(); },
         [](const CarvingInfo& i) { return i.envelope.set; }, true},
        {"trajectory", [](MainForm& f) { f.editCommands().patternTrajectoryActivated(); },
         [](const CarvingInfo& i) { return i.trajectory.set; }, true},
        {"lighting", [](MainForm& f) { f.viewSettings().updateLightingPos(f.commands().action(QStringLiteral("Top Right"))); },
         [](const CarvingInfo& i) { return !i.region.set && !i.surface.set && !i.depth.set; }, true},
    };
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    for (const Case& c : cases) {
        // Both lists are emptied together to keep their entries paired.
        form.sent.clear();
        form.controls.clear();
        c.slot(form);
        // Asserted, not just expected, because first() on an empty list is not allowed.
        ASSERT_EQ(form.sent.size(), 1) << c.name;
        EXPECT_TRUE(c.request(form.sent.first())) << c.name;
        EXPECT_EQ(form.controls.first(), c.controls) << c.name;
    }
}

TEST_F(CarvingCommands, PocketRegionReturnsToThePointerEvenWithoutAView)
{
    RecordingForm& form = make();
    // Another tool is chosen first, so that the return to tool 0, the pointer, can be seen. It
    // must happen although there is no view to send a record for.
    form.tools().setTool(BoardTool::PocketTool);
    form.editCommands().makePocketRegion();
    EXPECT_TRUE(form.sent.isEmpty());
    EXPECT_EQ(form.tools().currentTool(), 0);
}

TEST_F(CarvingCommands, TheLightingActionSetsThePositionAndAnyOtherNone)
{
    RecordingForm& form = make();
    // The light position is static and shared by the views, so it is put back at the end.
    const int saved = GLWin::_lightPos;
    // The eight lighting actions map to 0 through 7. Undo stands for an action that is no lighting
    // choice, and it must give -1 instead of keeping the last position.
    const std::pair<const char*, int> cases[] = {{"Top Left", 0},    {"Top Center", 1},    {"Top Right", 2},
                                                 {"Center Right", 3}, {"Center Left", 4},   {"Bottom Left", 5},
                                                 {"Bottom Center", 6}, {"Bottom Right", 7}, {"Undo", -1}};
    for (const auto& [name, position] : cases) {
        form.viewSettings().updateLightingPos(form.commands().action(QLatin1String(name)));
        EXPECT_EQ(GLWin::_lightPos, position) << name;
    }
    GLWin::_lightPos = saved;
}

TEST_F(CarvingCommands, TheTextToolButtonDecoratesASelectedPath)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // The button looks at whether this action is enabled, so the test enables it by hand to stand
    // for a selected path. The click must then decorate the path and not switch to the text tool.
    form.commands().action(QStringLiteral("Text Along Path"))->setEnabled(true);
    form.tools().textToolClicked();
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_TRUE(form.sent.first().decorate.set);
    EXPECT_NE(form.tools().currentTool(), int(BoardTool::TextTool));
}

TEST_F(CarvingCommands, PlaceTabsSendsTheDepthInBoardUnits)
{
    // Filled in by the factory while make() builds the window, so it can be read only after that
    // call. The assertion below checks that the factory did run.
    FakeTabDialog* tabs = nullptr;
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::TabDialogKey), [&tabs](MainForm& window, QWidget*) {
            tabs = new FakeTabDialog;
            tabs->setParent(&window);
            return tabs;
        });
    RecordingForm& form = make();
    ASSERT_NE(tabs, nullptr);
    Document doc;
    doc.open(form);
    tabs->profile = 1;
    form.editCommands().placeTabsActionActivated();
    ASSERT_EQ(tabs->runs.size(), 1);
    // Not metric, 128 units per inch, 96 units thick, and reset requested on this opening.
    EXPECT_EQ(tabs->runs[0], (QList<double>{0, 128, 96, 1}));
    ASSERT_EQ(form.sent.size(), 1);
    const CarvingInfo& sent = form.sent.first();
    EXPECT_TRUE(sent.placeTab.set);
    // Of the tab sizes this is the one that is converted: 0.25 in becomes 32 units.
    EXPECT_DOUBLE_EQ(sent.placeTabDepth, 0.25 * 128);
    EXPECT_DOUBLE_EQ(sent.placeTabWidth, 16);
    EXPECT_DOUBLE_EQ(sent.placeTabHeight, 24);
    EXPECT_EQ(sent.placeTabProfile, 1);

    // Cancelled now, so the count below must stay at the one record from the accepted run.
    tabs->result = 0;
    form.editCommands().placeTabsActionActivated();
    EXPECT_EQ(form.sent.size(), 1);
}

TEST_F(CarvingCommands, TheTiltPanelOpensAtTheWindowsLowerLeft)
{
    FakeTiltPanel* tilt = nullptr;
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::CarvTiltDialogKey), [&tilt](MainForm& window, QWidget*) {
            tilt = new FakeTiltPanel(&window);
            // A fixed height makes the expected position predictable, as it is subtracted from the
            // y value.
            tilt->resize(200, 80);
            return tilt;
        });
    RecordingForm& form = make();
    ASSERT_NE(tilt, nullptr);
    Document doc;
    doc.open(form);
    form.setGeometry(100, 50, 1000, 700);
    form.editCommands().showTilt();
    // Read back instead of assumed, since the platform may adjust the geometry that was asked for.
    // If it is kept, the panel lands near x = 100 + 20 = 120 and y = 50 + 644 - 80 = 614.
    const QRect frame = form.geometry();
    EXPECT_EQ(tilt->pos(), QPoint(int(frame.x() + 0.02 * frame.width()),
                                  int(frame.y() + 0.92 * frame.height() - tilt->height())));
    EXPECT_TRUE(tilt->isVisible());
    EXPECT_TRUE(doc.view->tiltShown);

    // Plays the user moving the controls. The values differ, and one is negative, so that swapped
    // axes or a lost sign would show in the record.
    tilt->horizontal = 5;
    tilt->vertical = -10;
    tilt->fall = true;
    form.editCommands().tiltChanged();
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_TRUE(form.sent[0].tilt.set);
    EXPECT_EQ(form.sent[0].hTilt, 5);
    EXPECT_EQ(form.sent[0].vTilt, -10);
    EXPECT_TRUE(form.sent[0].tiltMaskFallThrough);

    // The next tool change closes it.
    form.tools().setTool(BoardTool::PanTool);
    EXPECT_FALSE(tilt->isVisible());
    EXPECT_FALSE(doc.view->tiltShown);
}

TEST_F(CarvingCommands, UndoAndRedoFollowOnlyTheActiveHistory)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    doc.rectangle(100, 100, 128, 64);
    Carving* c = doc.rectangle(300, 100, 128, 64);
    // The step is opened before the edits, so that the changes to c belong to it and can be
    // undone.
    doc.history()->checkPoint(QStringLiteral("Hide"));
    c->setName(QStringLiteral("x"));
    c->setCutOut(true);
    // One step has been made and none undone, so Undo is on and Redo stays off.
    form.editCommands().setUndoState(doc.history());
    EXPECT_TRUE(form.commands().action(QStringLiteral("Undo"))->isEnabled());
    EXPECT_FALSE(form.commands().action(QStringLiteral("Redo"))->isEnabled());
    // A history that belongs to no open board. Reporting it must turn both actions off, although
    // the active board still has its step.
    Undo other(10);
    form.editCommands().setUndoState(&other);
    EXPECT_FALSE(form.commands().action(QStringLiteral("Undo"))->isEnabled());
    EXPECT_FALSE(form.commands().action(QStringLiteral("Redo"))->isEnabled());
}

TEST_F(CarvingCommands, AutoJoinRecomputesTheActionsOnlyForTrim)
{
    RecordingForm& form = make();
    EXPECT_TRUE(form.editorHost().autoJoin());
    // Tried first with another tool and then with the trim tool. No document is open, so both
    // calls also have to work without an active view.
    form.tools().setAutoJoin(false);
    EXPECT_FALSE(form.editorHost().autoJoin());
    form.tools().setTool(BoardTool::TrimTool);
    form.tools().setAutoJoin(true);
    EXPECT_TRUE(form.editorHost().autoJoin());
}

// ---- Carving list and full-area widget ----

TEST_F(CarvingCommands, HidingAHiddenCarvingListReportsItWasHidden)
{
    // The factory fills this in while the window is built. As a QPointer, it would turn null if
    // the widget were deleted, instead of dangling.
    auto* list = new QPointer<QWidget>;
    PanelRegistry::registerFactory(QLatin1String(SideDockController::CarvListWinKey), [list](MainForm&, QWidget*) {
        *list = new QWidget;
        return list->data();
    });
    RecordingForm& form = make();
    ASSERT_TRUE(*list);
    // The result tells whether the list was showing before the call: false now, and true after
    // showCarvList(true). A caller can use it to decide whether to bring the list back.
    EXPECT_FALSE(form.sideDock().hideCarvList());
    form.sideDock().showCarvList(true);
    // isHidden() is used because the window itself is not shown here. isVisible() would be false
    // for its children whatever their own state.
    EXPECT_FALSE((*list)->isHidden());
    EXPECT_TRUE(form.sideDock().hideCarvList());
    EXPECT_TRUE((*list)->isHidden());
    form.sideDock().toggleCarvList();
    EXPECT_FALSE((*list)->isHidden());
    form.sideDock().toggleCarvList();
    EXPECT_TRUE((*list)->isHidden());
    delete list;
}

TEST_F(CarvingCommands, AFullAreaWidgetTakesTheTabsPlaceUntilShowWindow)
{
    RecordingForm& form = make();
    form.show();
    auto* editor = new QWidget;
    // Puts the widget in place of the tabs, which are hidden and not removed. showWindow() later
    // reverses this.
    form.sideDock().hideWindow(editor);
    EXPECT_EQ(form.sideDock().fullAreaWidget(), editor);
    EXPECT_TRUE(form.documentTabs().tabWidget()->isHidden());
    EXPECT_FALSE(editor->isHidden());
    form.sideDock().showWindow();
    EXPECT_EQ(form.sideDock().fullAreaWidget(), nullptr);
    EXPECT_FALSE(form.documentTabs().tabWidget()->isHidden());
    // showWindow() gives the widget up without deleting it, so the test still has to free it.
    delete editor;
}

TEST_F(CarvingCommands, TheStartScreenStaysCentredOnResize)
{
    // The start screen is wanted here, so the window is built as if started without files.
    RecordingForm& form = make(true);
    StartWizard* start = form.startWizardHost().startWizard();
    ASSERT_NE(start, nullptr);
    const QSize picture = start->pictureSize();
    form.resize(1200, 900);
    // Qt holds back the resize event of a window that is not shown, so the test delivers it by
    // hand.
    QResizeEvent event(QSize(1200, 900), QSize(800, 600));
    QCoreApplication::sendEvent(&form, &event);
    // The picture is what gets centred, and the widget extends 10 past it to the right and 40
    // below. A picture of 600 x 400 in a window of 1200 x 900 would put the widget at (300, 250)
    // with a size of 610 x 440.
    EXPECT_EQ(start->geometry(), QRect((form.width() - picture.width()) / 2, (form.height() - picture.height()) / 2,
                                       picture.width() + 10, picture.height() + 40));
}

// ---- Operation dispatch ----

TEST_F(CarvingCommands, EditOperationReachesTheEditorOfEachKind)
{
    FakeOperationDialogs dialogs;
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Board* board = doc.board.get();

    // Builds a selected rectangle that carries a surface of the given type, which is what
    // editOperation() has to go by for these rows.
    auto surfaced = [&](int type) {
        Carving* c = doc.rectangle(100, 100, 128, 64);
        c->surface = TykPtr<Surface>(new Surface(Surface::Type(type)));
        return c;
    };
    // The node is a function, so that each carving or group is made just before its own turn,
    // after the traces of the previous row have been cleared.
    struct Case {
        const char* name;
        std::function<CarvingNode*()> node;
        std::function<bool()> reached;
    };
    // Looks at the last record sent. The check for an empty list comes first, because last() needs
    // at least one entry.
    auto sentWith = [&form](std::function<bool(const CarvingInfo&)> test) {
        return !form.sent.isEmpty() && test(form.sent.last());
    };
    const QList<Case> cases = {
        {"puff", [&] { return surfaced(Surface::TypePuff); },
         [&] { return sentWith([](const CarvingInfo& i) { return i.surface.set && i.surface.value == 7; }); }},
        {"extrude", [&] { return surfaced(Surface::TypeExtrude); },
         [&] { return sentWith([](const CarvingInfo& i) { return i.extrude.set; }); }},
        {"revolve", [&] { return surfaced(Surface::TypeRevolve); },
         [&] { return sentWith([](const CarvingInfo& i) { return i.revolve.set; }); }},
        {"edge profile", [&] { return surfaced(Surface::TypeEdgeProfile); },
         [&] { return !prompts().asked.isEmpty() || dialogs.made_ > 0; }},
        {"drill", [&] { return doc.carving(Carving::Drill, {QPointF(200, 200)}); },
         [&] { return dialogs.lastDrill != nullptr; }},
        {"drill group",
         [&] {
             // A group takes its editor from operationKind once operationGroup is set. A
             // counterbore goes to the view's drill group editor, and the mortise below goes to
             // its own.
             auto* g = new CarvingGroup(board, 0, nullptr);
             g->operationGroup = true;
             g->operationKind = CarvingGroup::Counterbore;
             return g;
         },
         [&] { return doc.view->calls.contains(QStringLiteral("editDrillGroup")); }},
        {"mortise group",
         [&] {
             auto* g = new CarvingGroup(board, 0, nullptr);
             g->operationGroup = true;
             g->operationKind = CarvingGroup::Mortise;
             return g;
         },
         [&] { return doc.view->calls.contains(QStringLiteral("editMortise")); }},
    };
    for (const Case& c : cases) {
        // All five traces are cleared, because a leftover from an earlier row could make a later
        // one pass without its editor being reached.
        form.sent.clear();
        doc.view->calls.clear();
        dialogs.lastDrill = nullptr;
        dialogs.made_ = 0;
        prompts().asked.clear();
        CarvingNode* node = c.node();
        form.operations().editOperation(node);
        EXPECT_TRUE(c.reached()) << c.name;
        // The two group rows are not carvings, so the cast gives null and the selection check is
        // skipped. The drill starts unselected, which makes it the row that proves the selecting.
        if (auto* carving = dynamic_cast<Carving*>(node)) {
            EXPECT_TRUE(carving->selected) << c.name;
        }
    }
}

TEST_F(CarvingCommands, EditOperationOnAKeyholeOpensTheKeyholeDialog)
{
    FakeOperationDialogs dialogs;
    int keyholes = 0;
    // Counts from the hook, which runs once for each keyhole dialog made.
    dialogs.keyhole = [&keyholes](FakeKeyholeDialog&) { ++keyholes; };
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // Two vertices 64 units apart along y, so the slot is half an inch long. A keyhole with a
    // single vertex would open no dialog.
    form.operations().editOperation(doc.carving(Carving::Keyhole, {QPointF(200, 200), QPointF(200, 264)}));
    EXPECT_EQ(keyholes, 1);
    ASSERT_FALSE(prompts().asked.isEmpty());
    EXPECT_EQ(prompts().asked.last().title, QStringLiteral("KeyholeDialog"));
}

// ---- Drill ----

TEST_F(CarvingCommands, ADrillOfDepthZeroOpensAsThroughDrill)
{
    FakeOperationDialogs dialogs;
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Carving* drill = doc.carving(Carving::Drill, {QPointF(200, 200)});
    // A stored depth of 0 stands for a hole right through the board. The window has to translate
    // it into the dialog's through switch.
    drill->currentCut->setDerivedDepth(0);
    form.operations().editDrill(drill);
    ASSERT_NE(dialogs.lastDrill, nullptr);
    EXPECT_TRUE(dialogs.lastDrill->through);
}

TEST_F(CarvingCommands, AnAcceptedDrillWritesItsCutInOneStep)
{
    FakeOperationDialogs dialogs;
    Bit* bit = BitManager::getInstance()->nextBit(nullptr, nullptr);
    dialogs.drill = [bit](FakeDrillDialog& d) { d.newBit = bit; };
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Carving* drill = doc.carving(Carving::Drill, {QPointF(200, 200)});
    Cut* cut = drill->currentCut;
    // The dialog works in inches, so 64 units must reach it as 64 / 128 = 0.5.
    cut->setDerivedDepth(64);
    // No answer has been scripted, so this dialog counts as cancelled. The window has filled it in
    // all the same, which is why the record can be checked.
    form.operations().editDrill(drill);
    ASSERT_NE(dialogs.lastDrill, nullptr);
    EXPECT_DOUBLE_EQ(dialogs.lastDrill->givenDepth, 0.5);
    EXPECT_FALSE(dialogs.lastDrill->through);

    // Cancelled: nothing changes.
    EXPECT_DOUBLE_EQ(double(cut->depth), 64);

    // Accepts the next dialog, for this one run.
    prompts().answer(1);
    form.operations().editDrill(drill);
    EXPECT_EQ(doc.history()->lastCheckPoint(), QStringLiteral("Drill Hole"));
    // The answers come back in inches and are stored in board units: 80 deep, 32 in diameter and
    // 16 for a pass.
    EXPECT_DOUBLE_EQ(double(cut->depth), 0.625 * 128);
    EXPECT_DOUBLE_EQ(double(cut->diameter), 0.25 * 128);
    EXPECT_DOUBLE_EQ(double(cut->cutMaxPassDepth), 0.125 * 128);
    EXPECT_EQ(cut->cutBit, bit);
}

TEST_F(CarvingCommands, WithoutTheDialogsADoubleClickedDrillOpensNothing)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Carving* drill = doc.carving(Carving::Drill, {QPointF(200, 200)});
    // No dialog provider is installed, so both edits have to return before they show or ask
    // anything.
    form.operations().editDrill(drill);
    form.operations().editKeyhole(doc.carving(Carving::Keyhole, {QPointF(0, 0), QPointF(0, 64)}));
    EXPECT_TRUE(prompts().asked.isEmpty());
}

// ---- Keyhole ----

TEST_F(CarvingCommands, AKeyholeSlotIsHeldByADistanceOfItsDirection)
{
    struct Case {
        TykMath::Vector2d slot;
        int axis;
    };
    // Axis 1 holds a slot along y and axis 2 a slot along x. The last row shows that the sign of
    // the vector does not change the axis.
    const Case cases[] = {{{0, 64}, 1}, {{64, 0}, 2}, {{-48, 0}, 2}};
    for (const Case& c : cases) {
        FakeOperationDialogs dialogs;
        dialogs.keyhole = [&c](FakeKeyholeDialog& d) { d.slot = c.slot; };
        RecordingForm& form = make();
        Document doc;
        doc.open(form);
        // Starts as a slot of 64 units along x. In the first row the second vertex therefore has
        // to move from (264, 200) to a place 64 units along y from the first.
        Carving* keyhole = doc.carving(Carving::Keyhole, {QPointF(200, 200), QPointF(264, 200)});
        prompts().answer(1);
        form.operations().editKeyhole(keyhole);
        Vertex* a = keyhole->vertices()[0];
        Vertex* b = keyhole->vertices()[1];
        EXPECT_EQ(doc.history()->lastCheckPoint(), QStringLiteral("Cut Keyhole"));
        EXPECT_NEAR(b->x() - a->x(), c.slot.x, 1e-6) << c.axis;
        EXPECT_NEAR(b->y() - a->y(), c.slot.y, 1e-6) << c.axis;
        EXPECT_DOUBLE_EQ(double(keyhole->currentCut->depth), 0.375 * 128);
        // The second vertex may carry other constraints, so the list is searched by type. If it
        // holds several distances, the last one is taken.
        DistanceCons* held = nullptr;
        for (int k = 0; k < b->constraints.count; ++k)
            if (auto* d = dynamic_cast<DistanceCons*>(b->constraints[k]))
                held = d;
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->axis, c.axis);
        // Removes this round's window before the next make() builds another. The document is still
        // in scope here, and its QPointer members let its destructor see that the window has gone.
        m_recording.reset();
    }
}

TEST_F(CarvingCommands, AKeyholeWithoutABitOrASlotChangesNothing)
{
    FakeOperationDialogs dialogs;
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Bit* before = BitManager::getInstance()->nextBit(nullptr, nullptr);
    Carving* keyhole = doc.carving(Carving::Keyhole, {QPointF(200, 200), QPointF(200, 264)});
    keyhole->currentCut->setBit(before);
    // Read after setBit(), which may change the cutting bit as well, so that the comparison covers
    // only what the dialog does.
    Bit* beforeCut = keyhole->currentCut->cutBit;
    prompts().answer(1);
    // The bit is what is compared here. The slot test shows that an accepted dialog without a bit
    // still writes the depth and the slot.
    form.operations().editKeyhole(keyhole); // the dialog gives no bit
    EXPECT_EQ(keyhole->currentCut->bit, before);
    EXPECT_EQ(keyhole->currentCut->cutBit, beforeCut);

    // One vertex gives no slot to edit, so the command must stop before it opens a dialog.
    Carving* broken = doc.carving(Carving::Keyhole, {QPointF(10, 10)});
    prompts().asked.clear();
    form.operations().editKeyhole(broken);
    EXPECT_TRUE(prompts().asked.isEmpty());
}

// ---- Edge profile ----

TEST_F(CarvingCommands, EdgeProfileWithoutAClosedShapeOnlyReports)
{
    FakeOperationDialogs dialogs;
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // A click would have checked the action already. Since nothing is profiled, the command has to
    // uncheck it again.
    form.commands().action(QStringLiteral("Edge Profile"))->setChecked(true);
    form.operations().edgeProfile();
    ASSERT_EQ(prompts().asked.size(), 1);
    // A "box" is a plain message. Together with the count of one above, it shows that the user was
    // told and then left alone.
    EXPECT_EQ(prompts().asked[0].what, QStringLiteral("box"));
    EXPECT_EQ(prompts().asked[0].title, QStringLiteral("Edge Profile"));
    EXPECT_EQ(prompts().asked[0].text, QStringLiteral("Select the closed shapes whose edges are to be profiled first."));
    EXPECT_FALSE(form.commands().action(QStringLiteral("Edge Profile"))->isChecked());
    EXPECT_EQ(dialogs.made_, 0);
}

TEST_F(CarvingCommands, AnAcceptedEdgeProfileProfilesTheShapesAndRemoveTakesItOff)
{
    FakeOperationDialogs dialogs;
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Carving* shape = doc.rectangle(100, 100, 128, 64);
    QAction* action = form.commands().action(QStringLiteral("Edge Profile"));

    prompts().answer(1);
    form.operations().edgeProfile();
    // Asserted because the lines below read through the pointer. A profile gives the shape its
    // surface, makes it a region and sets the depth on its default cut.
    ASSERT_TRUE(shape->surface);
    EXPECT_EQ(shape->surface->type, Surface::TypeEdgeProfile);
    EXPECT_TRUE(shape->region);
    ASSERT_TRUE(shape->defaultCut);
    // 0.25 in is 32 units here. The tolerance allows for the rounding of the stored depth.
    EXPECT_NEAR(double(shape->defaultCut->depth), 0.25 * doc.board->unitsPerInch(), 0.01);
    EXPECT_EQ(shape->optLevel, 100);
    EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(doc.history()->lastCheckPoint(), QStringLiteral("Edge Profile"));

    // A second profile keeps the optimisation the user may have changed.
    shape->setOptLevel(40);
    // The level was changed from 100 to 40 just before. Profiling a shape that already has a
    // profile must not set it back to 100.
    prompts().answer(1);
    form.operations().edgeProfile();
    EXPECT_EQ(shape->optLevel, 40);

    // The callback runs while the dialog is open, before it is accepted, and so takes the place of
    // the user's click on Remove. A failed assertion in it leaves the callback, not the test.
    prompts().answer(1, [](QDialog* d) {
        auto* dialog = dynamic_cast<FakeEdgeProfileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->remove = true;
    });
    form.operations().edgeProfile();
    EXPECT_FALSE(shape->region);
    // Taking the profile off may leave no surface or one of another kind, and both are accepted.
    EXPECT_TRUE(!shape->surface || shape->surface->type != Surface::TypeEdgeProfile);
    EXPECT_FALSE(action->isChecked());
    EXPECT_EQ(doc.history()->lastCheckPoint(), QStringLiteral("Remove Edge Profile"));
}

TEST_F(CarvingCommands, TheBoardsContextMenuOffersTheWindowsPasteWhileItIsEnabled)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    QAction* paste = form.commands().action(QStringLiteral("Paste"));
    ASSERT_NE(paste, nullptr);
    ASSERT_NE(doc.view->contextMenu, nullptr);
    // A press on the empty board.
    doc.view->pressPixel.board = doc.board.get();
    doc.view->pressPixel.face = 0;
    // With a pick index of -1 and no clicked carving, the press counts as one on the bare board,
    // whose menu is the one that offers Paste.
    doc.view->pressPixel.pickIndex = -1;
    doc.view->clickCarving = nullptr;
    paste->setEnabled(true);
    // The menu is built from the state at the time of the call, so it has to be built again after
    // the action is disabled. It holds the window's own action, not a copy, which is why
    // contains() can find it.
    doc.view->setContextMenu();
    EXPECT_TRUE(doc.view->contextMenu->actions().contains(paste));
    paste->setEnabled(false);
    doc.view->setContextMenu();
    EXPECT_FALSE(doc.view->contextMenu->actions().contains(paste));
}

// ---- Edge rout ----

TEST_F(CarvingCommands, AnAcceptedEdgeRoutInstallsSelectsAndSetsInOneStep)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // Selected at the start, so the check that it is unselected later proves that the selection
    // moved to the rout.
    Carving* other = doc.rectangle(100, 100, 128, 64);
    // The test library holds no bits: the user adds a straight bit first.
    auto* made = new Bit(QStringLiteral("Edge Test Straight"), Bit::Straight, 0.25f, 0, 0);
    Bit* straight = BitManager::getInstance()->addBit(made);
    ASSERT_NE(straight, nullptr);
    // A bit of that name held already (this test run before in the process)
    // is the one given back: the caller keeps and frees its own.
    if (straight != made)
        delete made;
    Bit* bit = nullptr;
    // This command shows the real bit chooser, so the callback fills it in through its own
    // setters. The bit is read back to make sure the chooser took it for the edge.
    prompts().answer(1, [&bit, straight](QDialog* d) {
        auto* chooser = dynamic_cast<BitSelect*>(d);
        ASSERT_NE(chooser, nullptr);
        chooser->setBit(straight, BitSelect::EdgeBit);
        bit = chooser->bit();
        chooser->setDepth(0.5);
        chooser->setInset(0.125);
        chooser->setMaxPassDepth(0.25);
    });
    // Compared with the count afterwards. A rise of exactly one means that installing, selecting
    // and setting the rout can be undone together.
    const int stepsBefore = doc.history()->checkPointCount;
    form.operations().edgeRout();
    ASSERT_EQ(bit, straight);
    Carving* rout = doc.board->getEdgeRout();
    ASSERT_NE(rout, nullptr);
    EXPECT_TRUE(rout->selected);
    EXPECT_FALSE(other->selected);
    EXPECT_EQ(doc.history()->checkPointCount, stepsBefore + 1);
    EXPECT_EQ(doc.history()->lastCheckPoint(), QStringLiteral("Edge Rout"));
    EXPECT_EQ(form.carvingProperties().lastBit, bit);
    // The choices are kept for the next rout in board units: an inset of 0.125 in becomes 16 and a
    // pass depth of 0.25 in becomes 32.
    EXPECT_DOUBLE_EQ(double(form.carvingProperties().lastInset), 0.125 * 128);
    EXPECT_DOUBLE_EQ(double(form.carvingProperties().lastRoutMaxPassDepth), 0.25 * 128);
}

TEST_F(CarvingCommands, ACancelledEdgeRoutChangesNothing)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Carving* other = doc.rectangle(100, 100, 128, 64);
    // Read before the dialog runs, since the selected shape is the one a stray change would hit.
    const double depth = other->currentCut->depth;
    // The three remembered values are set to distinct numbers, so an overwrite by the cancelled
    // dialog would show.
    form.carvingProperties().lastInset = 7;
    form.carvingProperties().lastRoutMaxPassDepth = 9;
    form.carvingProperties().lastProfile = 3;
    // Changes the depth before cancelling. An edit made while the dialog is open must not have
    // reached the shape, been sent as a record or installed a rout.
    prompts().answer(0, [](QDialog* d) { dynamic_cast<BitSelect*>(d)->setDepth(0.75); });
    form.operations().edgeRout();
    EXPECT_EQ(doc.board->getEdgeRout(), nullptr);
    EXPECT_TRUE(form.sent.isEmpty());
    EXPECT_DOUBLE_EQ(double(other->currentCut->depth), depth);
    EXPECT_DOUBLE_EQ(double(form.carvingProperties().lastInset), 7);
    EXPECT_DOUBLE_EQ(double(form.carvingProperties().lastRoutMaxPassDepth), 9);
    EXPECT_EQ(form.carvingProperties().lastProfile, 3);
}

} // namespace carvingcommandstests
