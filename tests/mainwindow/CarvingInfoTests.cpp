// The carving-information road from the ribbon to the board and the property
// commands on it, on a real 12 x 8 in board at 128 units per inch; dialogs
// are answered through the scripted prompts or stand-ins of the dialogs the
// window reaches through its interfaces.
#include "MainFormFixture.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/MainFormBoardHost.h"
#include "ScriptedPrompts.h"

#include "bits/Bit.h"
#include "bits/dialogs/BitSelect.h"
#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardRenderService.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/TargetNames.h"
#include "core/Undo.h"
#include "mainwindow/CarvingDialogs.h"
#include "mainwindow/DocumentTabWidget.h"
#include "views/BoardWin.h"
#include "views/dialogs/EntryDialog.h"
#include "widgets/FractionEdit.h"
#include "widgets/ViewArea.h"
#include "support/NullRenderService.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include <functional>

namespace carvinginfotests {

namespace {

// The window, keeping a copy of every record it was asked to send (with the
// values read from the controls) and its controls flag.
class RecordingForm : public MainForm {
public:
    RecordingForm() : MainForm(false) {}
    void sendCarvingInfo(CarvingInfo* info, bool readControls) override
    {
        // The base call runs first because it may fill the caller's record; a copy taken before it
        // would hold the record only as the caller left it, without the values from the controls.
        MainForm::sendCarvingInfo(info, readControls);
        sent.append(*info);
        controls.append(readControls);
    }
    // Entry n here belongs to entry n of controls. A test that clears only this list must not
    // index controls by the same number afterwards.
    QList<CarvingInfo> sent;
    QList<bool> controls;
};

// A document page with a board view on a board the test keeps.
struct Document {
    // Declared first and so destroyed last: the destructor body takes the view off the board
    // before this pointer frees it.
    std::unique_ptr<Board> board;
    // Guarded, because the page sits in the window's tabs and may be deleted with them; the
    // destructor then finds null here and leaves the page alone.
    QPointer<ViewArea> host;
    // A plain pointer into the page, usable only while host is not null.
    BoardWin* view;

    // At 128 units per inch the board is 1536 x 1024 units and 96 units (0.75 inch) thick.
    // Coordinates passed to rectangle() are in these units, so 128 x 64 is a 1 x 0.5 inch figure.
    // The target can be chosen because some commands depend on the machine.
    explicit Document(const char* target = tarvishTargetName)
        : board(new Board(128, 12 * 128, 8 * 128, 96, Board::Inches, QStringLiteral("Plank"), false, false, false,
                          false))
    {
        board->machineTarget = QLatin1String(target);
        host = new ViewArea;
        view = new BoardWin(host, "board");
        host->setChild(view, view);
        // The board belongs to the unique_ptr above, so the view is marked as a mere user before
        // it receives the board.
        view->notOwner = true;
        view->setBoard(board.get());
    }
    // Undoes the setup from the outside in: first the tab and its registration, then the link from
    // view to board, then the page, and last, as a member, the board. Freeing the board earlier
    // would leave the view with a dangling pointer.
    ~Document()
    {
        // form is null for a document that was never opened, and becomes null if its window dies
        // first; in both cases there is no tab to take out.
        if (form && host) {
            form->documentTabs().tabWidget()->removeTab(form->documentTabs().tabWidget()->indexOf(host));
            form->documentTabs().unregisterView(host);
        }
        if (host) {
            view->setBoard(nullptr);
            delete host;
        }
    }
    // Makes this page the window's current one, which is what gives the commands a board to work
    // on. Before this call the window behaves as it does without a board. The window is remembered
    // so that the destructor can take the page out again.
    void open(MainForm& window)
    {
        form = &window;
        window.documentTabs().registerView(host, host, nullptr);
        window.documentTabs().tabWidget()->addTab(host, QStringLiteral("Plank"));
        window.documentTabs().tabWidget()->setCurrentWidget(host);
    }
    QPointer<MainForm> form;
    Undo* history() const { return board->undoHistory(); }

    // A closed rectangle in board units, selected.
    Carving* rectangle(double x, double y, double w, double h, double depth = 0)
    {
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        // Only the four corners are added, without repeating the first; the auto-close flag below
        // supplies the last side.
        for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setAutoClose(true);
        c->currentCut->setDerivedDepth(depth);
        // With false as second argument the carvings selected earlier stay selected, so calling
        // rectangle() twice gives a selection of two. The tests on mixed values rely on this.
        c->setSelected(true, false);
        return c;
    }
    // A pattern carving without pattern data: a raster.
    Carving* raster()
    {
        auto* c = new Carving(board.get(), 0, Carving::PatternCarving);
        c->setSelected(true, false);
        return c;
    }
};

// The cut-out dialog as the window sees it, answering from the test.
class FakeCutOutDialog : public QObject, public CutOutDialogIF {
public:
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
    // Returns at once without an event loop, so a command under test runs straight through. A test
    // sets result and reported beforehand to decide what the window gets to see.
    int exec(Board*, int) override
    {
        ++runs;
        return result;
    }
    Changes changes() const override { return reported; }

    QList<bool> removeShown;
    // Starts as true so that finding false after a run proves the window set it.
    bool hideChecked = true;
    int runs = 0;
    // With 0 the tests stand for a dialog that was not accepted; 1 makes the window take over what
    // changes() reports.
    int result = 0;
    Changes reported;
};

// Follows the preview switch and the in-place renders; renders nothing.
class RecordingRenderer : public NullRenderService {
public:
    void render(Board*, bool, bool) override { calls << QStringLiteral("render"); }
    void setFullResPreview(Board* board, bool on, bool) override
    {
        // The flag has to be written for real: the code under test and the tests read it back from
        // the board to see whether the preview was restored.
        board->fullResPreview = on;
        // The switch goes into the same list as the renders, so one comparison checks both the
        // calls and their order; on is logged as 1 and off as 0.
        calls << QStringLiteral("preview %1").arg(int(on));
    }
    void renderReal(Board*) override { calls << QStringLiteral("renderReal"); }
    QStringList calls;
};

// Installs the renderer for one test.
struct InstalledRenderer : RecordingRenderer {
    // Registers itself for exactly its own lifetime, and the destructor clears the instance so
    // that no later render reaches a dead object. Declare it before the Document, which is then
    // destroyed while the renderer still exists.
    InstalledRenderer() { BoardRenderService::setInstance(this); }
    ~InstalledRenderer() override { BoardRenderService::setInstance(nullptr); }
};

class CarvingInfoTest : public MainFormTest {
protected:
    // The reference stays good until TearDown() or a second call, which would destroy the first
    // window. The window therefore outlives the Document objects local to a test, and their
    // destructors can still reach its tabs.
    RecordingForm& make()
    {
        m_recording = std::make_unique<RecordingForm>();
        return *m_recording;
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, since it was built on what that
        // fixture set up.
        m_recording.reset();
        // The flag is static and would carry over into the next test, where it would silence edits
        // of the controls.
        CarvingPropertiesController::fillingControls = false;
        MainFormTest::TearDown();
    }
    // Shows the board's selection in the window's controls.
    static void show(RecordingForm& form, Document& doc)
    {
        // Selecting a carving in a test does not by itself bring the controls up to date, so tests
        // that read a control or depend on its state call this after building their figures.
        BoardCarving::updateCarvingInfo(doc.board.get(), &form.boardHost());
    }
    static void type(FractionEdit* edit, const QString& text)
    {
        // Setting the text alone is not an entry. The signal stands for the Enter key, and the
        // edit is applied in answer to it.
        edit->setText(text);
        emit edit->returnPressed();
    }

    std::unique_ptr<RecordingForm> m_recording;
};

// The extent of the outline points along x (or y).
double extent(Carving* c, bool alongX)
{
    // The limits start reversed so that the first outline point replaces both. A carving without
    // outline points would give a huge negative extent, which no size check here accepts.
    double lo = 1e300, hi = -1e300;
    for (Vertex* v : c->vertices()) {
        // Vertices of other kinds are not corners of the figure and could stretch the measured
        // size.
        if (v->vertexType != Vertex::OutlinePoint)
            continue;
        const double p = alongX ? v->x() : v->y();
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
    return hi - lo;
}

double width(Carving* c)
{
    return extent(c, true);
}

double height(Carving* c)
{
    return extent(c, false);
}

} // namespace

// ---- The record road ----

TEST_F(CarvingInfoTest, TwoDepthsShowNoValueAndATypedDepthSetsBothInOneStep)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // 32 units are 0.25 inch and 64 are 0.5 inch, so the selection has no common depth to display.
    Carving* a = doc.rectangle(100, 100, 128, 64, 32);
    Carving* b = doc.rectangle(400, 100, 128, 64, 64);
    // Regions: a cut depth is shown for carvings that have one of their own.
    a->region = b->region = true;
    show(form, doc);
    // Enabled but empty is how mixed values look: the field accepts a new value for all selected
    // carvings but does not show one carving's depth as if it were shared.
    EXPECT_TRUE(form.carvingProperties().controls().depth->isEnabled());
    EXPECT_TRUE(form.carvingProperties().controls().depth->text().isEmpty());

    // Closes the setup as a step of its own. Without it, the undo below could also take back the
    // making of the rectangles.
    doc.history()->checkPoint(QStringLiteral("Before"));
    type(form.carvingProperties().controls().depth, QStringLiteral("0.4"));
    // 0.4 inch is 51.2 units, which has no exact binary form, hence the tolerance.
    EXPECT_NEAR(a->currentCut->depth, 0.4 * 128, 1e-4);
    EXPECT_NEAR(b->currentCut->depth, 0.4 * 128, 1e-4);
    EXPECT_EQ(doc.history()->lastCheckPoint(), QStringLiteral("Edit Carving"));
    // The refresh shows the common depth now.
    EXPECT_EQ(form.carvingProperties().controls().depth->text(), QStringLiteral("0.400"));

    // One undo has to bring back two different depths, which shows that each carving's old value
    // was recorded and that both edits share a step.
    ASSERT_TRUE(doc.history()->undo(nullptr, false));
    EXPECT_DOUBLE_EQ(a->currentCut->depth, 32);
    EXPECT_DOUBLE_EQ(b->currentCut->depth, 64);
}

TEST_F(CarvingInfoTest, AMixedPiercedBoxIsPartlyCheckedAndOneClickPiercesBoth)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Carving* a = doc.rectangle(100, 100, 128, 64, 32);
    Carving* b = doc.rectangle(400, 100, 128, 64, 32);
    // Only reliefs can be pierced, and only with a bit that reaches through
    // the board (0.75 inch thick): the board's pattern bit carves them.
    a->region = b->region = true;
    // Declared after the document and so destroyed before it, which is why the board has to let go
    // of this bit at the end of the test.
    Bit deep;
    // In inches: 1.0 reaches through the 0.75 inch board. With a shorter reach the box could not
    // be used.
    deep.description.maxDepth = 1.0f;
    doc.board->setPatternBit(&deep, false);
    // Only one of the two cuts is pierced, which makes the common state undecided.
    a->currentCut->fullDepth = true;
    show(form, doc);
    ASSERT_EQ(form.carvingProperties().controls().pierced->checkState(), Qt::PartiallyChecked);

    // Qt steps a three-state box from partly checked to checked and from there to unchecked. So
    // the first click pierces both carvings, and the second takes it off both, without passing
    // through the partial state again.
    form.carvingProperties().controls().pierced->click();
    EXPECT_EQ(form.carvingProperties().controls().pierced->checkState(), Qt::Checked);
    EXPECT_TRUE(a->currentCut->fullDepth);
    EXPECT_TRUE(b->currentCut->fullDepth);
    ASSERT_FALSE(form.sent.isEmpty());
    EXPECT_TRUE(form.sent.last().pierce.set);
    EXPECT_TRUE(form.sent.last().pierce.value);

    // The next click takes the piercing off both.
    form.carvingProperties().controls().pierced->click();
    EXPECT_FALSE(a->currentCut->fullDepth);
    EXPECT_FALSE(b->currentCut->fullDepth);
    doc.board->setPatternBit(nullptr, false); // the bit goes before the board
}

TEST_F(CarvingInfoTest, MakePatternRendersAtFullResolutionAndKeepsThePreview)
{
    InstalledRenderer renderer;
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    doc.board->fullResPreview = 0;
    // Opening the document may already have rendered; only the calls caused by the command should
    // be compared.
    renderer.calls.clear();

    CarvingInfo info;
    info.makePattern.set = true;
    form.sendCarvingInfo(&info, true);
    EXPECT_EQ(doc.board->fullResPreview, 0);
    ASSERT_GE(renderer.calls.size(), 3);
    // The order matters: the preview goes to full resolution before the real render and back
    // afterwards. Only the first three calls are compared, so ordinary renders may follow them.
    EXPECT_EQ(renderer.calls.mid(0, 3),
              (QStringList{QStringLiteral("preview 1"), QStringLiteral("renderReal"), QStringLiteral("preview 0")}));

    // A board already at full resolution is not switched.
    doc.board->fullResPreview = 1;
    renderer.calls.clear();
    form.sendCarvingInfo(&info, true);
    // Switching off here would lose a setting that was on before the command, so restoring means
    // going back to the earlier state and not simply to 0.
    EXPECT_FALSE(renderer.calls.contains(QStringLiteral("preview 0")));
    EXPECT_EQ(doc.board->fullResPreview, 1);
}

TEST_F(CarvingInfoTest, TurningACutOutOnOpensTheDialogWithoutRemove)
{
    auto* dialog = new FakeCutOutDialog; // the window owns what the registry makes
    // The factory hands out this one object each time it is called, so it serves a single window.
    // The test keeps the pointer only to look at it and must not delete it.
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::CutOutDialogKey), [dialog](MainForm&, QWidget*) { return dialog; });
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Carving* c = doc.rectangle(100, 100, 256, 128, 32);
    show(form, doc);
    QAction* cutPath = form.commands().action(QStringLiteral("Cut Path"));
    ASSERT_TRUE(cutPath->isEnabled());

    // A click on a checkable action changes its state before the slot runs; calling the slot
    // directly means doing that step by hand.
    cutPath->setChecked(true);
    form.carvingProperties().cutPath(true);
    // The cut-out and its tabs are there although exec() returned 0: turning the path on takes
    // effect without waiting for the dialog to be accepted.
    EXPECT_TRUE(c->cutOut);
    EXPECT_GT(c->currentCut->tabCount(), 0);
    EXPECT_EQ(dialog->runs, 1);
    EXPECT_EQ(dialog->removeShown, QList<bool>{false});
    EXPECT_FALSE(dialog->hideChecked);

    // With a cut-out already there, the dialog opens with "Remove Cutout".
    form.carvingProperties().cutPath(false);
    // Asking for "off" does not remove the cut-out straight away. The dialog opens and, as it
    // returns 0 again, the carving stays a cut-out and the action has to remain checked.
    EXPECT_EQ(dialog->runs, 2);
    EXPECT_EQ(dialog->removeShown.last(), true);
    EXPECT_TRUE(cutPath->isChecked());
}

TEST_F(CarvingInfoTest, AChangeWhileTheControlsAreFilledSendsNothing)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Carving* c = doc.rectangle(100, 100, 128, 64, 32);
    // The count is taken after the rectangle is made, so any growth later would come from the
    // change of the control.
    const qsizetype events = doc.history()->events.size();
    // This flag marks values written by the program. Without it, filling the controls from the
    // selection would be taken for typing and sent back to the carvings.
    CarvingPropertiesController::fillingControls = true;
    form.carvingProperties().controls().depth->setText(QStringLiteral("0.5"));
    form.carvingProperties().carvingDepthChanged();
    CarvingPropertiesController::fillingControls = false;
    EXPECT_DOUBLE_EQ(c->currentCut->depth, 32);
    EXPECT_EQ(doc.history()->events.size(), events);
}

TEST_F(CarvingInfoTest, WithoutABoardNothingIsApplied)
{
    RecordingForm& form = make();
    CarvingInfo info;
    info.depth.set = true;
    form.sendCarvingInfo(&info, true); // no crash, nothing to apply to
    // Starts as true so that false for the inch board further down proves the call writes its
    // argument.
    bool metric = true;
    EXPECT_TRUE(form.carvingProperties().getBoardSystem(&metric).isEmpty());
    EXPECT_TRUE(metric);

    Document doc;
    doc.open(form);
    EXPECT_EQ(form.carvingProperties().getBoardSystem(&metric), QStringLiteral("in"));
    EXPECT_FALSE(metric);
}

// ---- Sizes ----

TEST_F(CarvingInfoTest, AWidthWithTheAspectLockScalesAboutTheCentreAsOneStep)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // The centre lies at 512 + 64 = 576 and 384 + 32 = 416. With a depth of 0 left at its default,
    // only the size matters here.
    Carving* c = doc.rectangle(512, 384, 128, 64);
    show(form, doc);
    ASSERT_TRUE(form.carvingProperties().controls().aspectLock->isChecked());
    ASSERT_EQ(form.carvingProperties().controls().width->text(), QStringLiteral("1.000"));
    ASSERT_EQ(form.carvingProperties().controls().height->text(), QStringLiteral("0.500"));

    // From 1 to 3 inches is a factor of 3, and the lock applies it to the height too: 64 units
    // become 192. Scaling about the centre moves the left edge from 512 to 576 - 192 = 384, so the
    // checks compare centres and not corners.
    type(form.carvingProperties().controls().width, QStringLiteral("3"));
    Dim x, y, w, h;
    c->dimensionsExact(&x, &y, &w, &h);
    EXPECT_NEAR(w, 3 * 128, 0.01);
    EXPECT_NEAR(h, 1.5 * 128, 0.01);
    EXPECT_NEAR(x + w / 2, 512 + 64, 0.01);
    EXPECT_NEAR(y + h / 2, 384 + 32, 0.01);
    EXPECT_EQ(doc.history()->lastCheckPoint(), QStringLiteral("Scale Figures"));
    EXPECT_EQ(form.carvingProperties().controls().width->text(), QStringLiteral("3.000"));

    // No checkpoint was made by the test: the resize starts its own step, and one undo returns
    // both sides.
    ASSERT_TRUE(doc.history()->undo(nullptr, false));
    EXPECT_NEAR(width(c), 128, 0.01);
    EXPECT_NEAR(height(c), 64, 0.01);
}

TEST_F(CarvingInfoTest, ASizeTooLargeIsRefusedWithAWarningAndZeroSilently)
{
    ScriptedPrompts prompts;
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Carving* c = doc.rectangle(512, 384, 128, 64);
    show(form, doc);

    // 50 inches is over four times the 12 inch board (48) as well as the 1 inch carving (4). After
    // the one warning the carving keeps its size, and the field goes back to the true width
    // instead of keeping the refused text.
    type(form.carvingProperties().controls().width, QStringLiteral("50"));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Size Too Large"));
    EXPECT_TRUE(prompts.asked[0].text.contains(QStringLiteral("That width is more than four times")));
    EXPECT_NEAR(width(c), 128, 0.01);
    EXPECT_EQ(form.carvingProperties().controls().width->text(), QStringLiteral("1.000"));

    type(form.carvingProperties().controls().height, QStringLiteral("0"));
    // Still the one question from the width: a zero height is dropped without asking, and the
    // field is restored in the same way.
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_NEAR(height(c), 64, 0.01);
    EXPECT_EQ(form.carvingProperties().controls().height->text(), QStringLiteral("0.500"));
}

TEST_F(CarvingInfoTest, OnAPathBoardTheWidthIsSentWithItsAspectFlag)
{
    RecordingForm& form = make();
    Document doc;
    // Set before the page is opened, so the window meets the board as a path board from the start.
    doc.board->trajectoryBoard = true;
    doc.open(form);
    form.carvingProperties().controls().aspectLock->setChecked(false);
    type(form.carvingProperties().controls().width, QStringLiteral("2"));
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_TRUE(form.sent[0].width.set);
    // The record carries board units, 2 x 128 = 256, not the inches that were typed. The state of
    // the lock travels with it as keepProportions, because the size is handed on and not scaled
    // here through a carving.
    EXPECT_DOUBLE_EQ(form.sent[0].width.value, 256);
    EXPECT_FALSE(form.sent[0].keepProportions);
    EXPECT_TRUE(form.controls[0]);
}

// ---- Choices ----

TEST_F(CarvingInfoTest, EachChoiceSendsItsValue)
{
    using Slot = void (CarvingPropertiesController::*)(QAction*);
    using Read = std::function<std::pair<bool, double>(const CarvingInfo&)>;
    // Each reader turns one member into a pair of its set flag and its value as a double, so that
    // members of different types fit into one table and one check.
    const Read opt = [](const CarvingInfo& i) { return std::pair{i.optLevel.set, double(i.optLevel.value)}; };
    const Read clip = [](const CarvingInfo& i) { return std::pair{i.clipType.set, double(i.clipType.value)}; };
    const Read merge = [](const CarvingInfo& i) { return std::pair{i.mergeType.set, double(i.mergeType.value)}; };
    const Read dither = [](const CarvingInfo& i) { return std::pair{i.dither.set, double(i.dither.value)}; };
    const Read feather = [](const CarvingInfo& i) { return std::pair{i.feather.set, double(i.feather.value)}; };
    const Read draft = [](const CarvingInfo& i) { return std::pair{i.draft.set, double(i.draft.value)}; };
    // Packs two numbers into one: surface times ten plus the variant. 60 is surface 6 with variant
    // 0, and 79 is surface 7 with variant 9. A variant of 10 or more would run into the surface
    // digit.
    const Read sweep = [](const CarvingInfo& i) {
        return std::pair{i.sweep.set, double(i.surface.value * 10 + i.sweepVariant)};
    };
    struct Case {
        Slot slot;
        const char* action;
        Read read;
        double value;
    };
    // The names are keys for finding the actions and must match letter for letter, including the
    // spelling "eigth". A new choice needs a row with its slot, its key, the reader of its member
    // and the number expected there.
    const Case cases[] = {
        {&CarvingPropertiesController::bitOptSelected, "Bit Optimization None", opt, 0},
        {&CarvingPropertiesController::bitOptSelected, "Bit Optimization Low", opt, 25},
        {&CarvingPropertiesController::bitOptSelected, "Bit Optimization Medium", opt, 50},
        {&CarvingPropertiesController::bitOptSelected, "Bit Optimization Best", opt, 100},
        {&CarvingPropertiesController::clipSelected, "Clip None", clip, 0},
        {&CarvingPropertiesController::clipSelected, "Clip Inclusive", clip, 1},
        {&CarvingPropertiesController::clipSelected, "Clip Exclusive", clip, 2},
        {&CarvingPropertiesController::mergeStyleSelected, "Merge None", merge, 1},
        {&CarvingPropertiesController::mergeStyleSelected, "Merge Additive", merge, 4},
        {&CarvingPropertiesController::mergeStyleSelected, "Merge Subtractive", merge, 5},
        {&CarvingPropertiesController::mergeStyleSelected, "Merge Additive (Abs)", merge, 13},
        {&CarvingPropertiesController::ditherSelected, "Raster", dither, 0},
        {&CarvingPropertiesController::ditherSelected, "Floyd-Steinberg", dither, 1},
        {&CarvingPropertiesController::ditherSelected, "Atkinson", dither, 2},
        {&CarvingPropertiesController::ditherSelected, "Ordered (Bayer)", dither, 3},
        {&CarvingPropertiesController::ditherSelected, "Burkes", dither, 4},
        {&CarvingPropertiesController::ditherSelected, "Stucki", dither, 5},
        {&CarvingPropertiesController::ditherSelected, "Sierra", dither, 6},
        {&CarvingPropertiesController::ditherSelected, "Jarvis", dither, 7},
        {&CarvingPropertiesController::ditherSelected, "Halftone", dither, 8},
        {&CarvingPropertiesController::sweepClicked, "Sweep Rounded", sweep, 60},
        {&CarvingPropertiesController::sweepClicked, "Sweep Corner", sweep, 51},
        {&CarvingPropertiesController::sweepClicked, "Sweep with Rails", sweep, 79},
        {&CarvingPropertiesController::featherSelected, "Feather None", feather, 0},
        {&CarvingPropertiesController::featherSelected, "Feather eigth inch", feather, 0.125},
        {&CarvingPropertiesController::featherSelected, "Feather quarter inch", feather, 0.25},
        {&CarvingPropertiesController::featherSelected, "Feather half inch", feather, 0.5},
        {&CarvingPropertiesController::draftSelected, "Draft None", draft, 0},
        {&CarvingPropertiesController::draftSelected, "Draft Small", draft, 1},
        {&CarvingPropertiesController::draftSelected, "Draft Medium", draft, 2},
        {&CarvingPropertiesController::draftSelected, "Draft Large", draft, 3},
    };
    // No document is opened: the slots build and send their record whether or not there is a board
    // to apply it to.
    RecordingForm& form = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        form.sent.clear();
        form.controls.clear();
        QAction* chosen = form.commands().action(QLatin1String(c.action));
        // A misspelt key ends the test here, before a null action reaches the slot.
        ASSERT_NE(chosen, nullptr);
        (form.carvingProperties().*c.slot)(chosen);
        ASSERT_EQ(form.sent.size(), 1);
        const auto [set, value] = c.read(form.sent[0]);
        EXPECT_TRUE(set);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_TRUE(form.controls[0]);
    }
    // An action of another group sends nothing.
    form.sent.clear();
    // The slot has to recognise its own actions and must not fall back to a default value for a
    // stranger.
    form.carvingProperties().bitOptSelected(form.commands().action(QStringLiteral("Draft Small")));
    EXPECT_TRUE(form.sent.isEmpty());
}

TEST_F(CarvingInfoTest, ACustomDraftStartsAtItsNumberAndSendsHundredPlus)
{
    ScriptedPrompts prompts;
    RecordingForm& form = make();
    QAction* custom = form.commands().action(QStringLiteral("Draft Custom"));
    // The current number is read from the action's own text, so the text is the input here. It is
    // not rewritten between the cases, which is why each popup starts at 7.
    custom->setText(QStringLiteral("Draft: 7"));
    double start = -1;
    // Builds the answer for one popup. The typed number is copied because the answer runs after
    // this call has returned; start is shared so that the test can read it.
    auto answer = [&start](double typed) {
        return [&start, typed](QDialog* d) {
            auto* popup = static_cast<EntryDialog*>(d);
            // Read before the new value is set, or start would only repeat the typed number.
            start = popup->getValue();
            popup->setValue(typed, 0, 0, 100);
        };
    };
    // A custom draft is sent as 100 plus its number, which keeps it apart from the fixed choices 0
    // to 3: 5 becomes 105. 40 is cut to 32 and so sent as 132, while 0 means no draft and goes out
    // as plain 0.
    const std::pair<double, int> cases[] = {{5, 105}, {32, 132}, {40, 132}, {0, 0}};
    for (const auto& [typed, sent] : cases) {
        SCOPED_TRACE(typed);
        form.sent.clear();
        // The answer is queued before the slot is called, because the slot does not return until
        // its popup has been answered.
        prompts.answer(int(QDialog::Accepted), answer(typed));
        form.carvingProperties().draftSelected(custom);
        EXPECT_DOUBLE_EQ(start, 7);
        ASSERT_EQ(form.sent.size(), 1);
        EXPECT_TRUE(form.sent[0].draft.set);
        EXPECT_EQ(form.sent[0].draft.value, sent);
    }

    // "Draft: Custom" starts at 0; a cancelled popup sends nothing.
    custom->setText(QStringLiteral("Draft: Custom"));
    form.sent.clear();
    prompts.answer(int(QDialog::Rejected), [&start](QDialog* d) { start = static_cast<EntryDialog*>(d)->getValue(); });
    form.carvingProperties().draftSelected(custom);
    EXPECT_TRUE(form.sent.isEmpty());
    EXPECT_LT(start, 1.5); // the popup's own lower bound may lift 0 to 1
}

TEST_F(CarvingInfoTest, ACustomFeatherIsClampedToOneInch)
{
    ScriptedPrompts prompts;
    RecordingForm& form = make();
    QAction* custom = form.commands().action(QStringLiteral("#customFeather"));
    custom->setText(QStringLiteral("Feather: 0.3 Inch"));
    double start = -1;
    // 0.4 passes unchanged, 1.7 is cut to 1.0 and -2 is raised to 0. The popup is given limits of
    // -5 and 5 below, so the narrower range seen in the record comes from the controller.
    const std::pair<double, double> cases[] = {{0.4, 0.4}, {1.7, 1.0}, {-2, 0}};
    for (const auto& [typed, sent] : cases) {
        SCOPED_TRACE(typed);
        form.sent.clear();
        prompts.answer(int(QDialog::Accepted), [&start, typed](QDialog* d) {
            auto* popup = static_cast<EntryDialog*>(d);
            start = popup->getValue();
            popup->setValue(typed, 3, -5, 5);
        });
        form.carvingProperties().featherSelected(custom);
        EXPECT_NEAR(start, 0.3, 1e-6);
        ASSERT_EQ(form.sent.size(), 1);
        // Compared as floats, since 0.4 as a float differs from 0.4 as a double.
        EXPECT_FLOAT_EQ(form.sent[0].feather.value, float(sent));
    }
    form.sent.clear();
    prompts.answer(int(QDialog::Rejected));
    form.carvingProperties().featherSelected(custom);
    EXPECT_TRUE(form.sent.isEmpty());
}

// ---- Layout ----

TEST_F(CarvingInfoTest, CenterBothTurnsBothOffOnlyWhenBothAreOn)
{
    RecordingForm& form = make();
    QAction* h = form.commands().action(QStringLiteral("Center Horizontally"));
    QAction* v = form.commands().action(QStringLiteral("Center Vertically"));
    // The rule is result = not (h and v). A mixed state turns both on, so reaching "both off" from
    // there takes a second use.
    const struct {
        bool h, v, result;
    } cases[] = {{true, true, false}, {true, false, true}, {false, true, true}, {false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.h).arg(c.v).toStdString());
        h->setChecked(c.h);
        v->setChecked(c.v);
        form.sent.clear();
        form.carvingProperties().center(form.commands().action(QStringLiteral("Center Both")));
        EXPECT_EQ(h->isChecked(), c.result);
        EXPECT_EQ(v->isChecked(), c.result);
        ASSERT_EQ(form.sent.size(), 1);
        // Both directions travel in one record, so the change is not applied in two halves.
        EXPECT_TRUE(form.sent[0].hCenter.set && form.sent[0].vCenter.set);
    }
}

TEST_F(CarvingInfoTest, MirrorAllTurnsAllOffOnlyWhenAllAreOn)
{
    RecordingForm& form = make();
    QAction* mirrors[] = {form.commands().action(QStringLiteral("Mirror Horizontally")),
                          form.commands().action(QStringLiteral("Mirror Vertically")),
                          form.commands().action(QStringLiteral("Mirror Diagonally"))};
    // Runs through all eight states, bit i standing for mirrors[i]. With bits = 5 the horizontal
    // and diagonal mirrors are on and all three end up on; only 7, with all three on, ends with
    // all off.
    for (int bits = 0; bits < 8; ++bits) {
        SCOPED_TRACE(bits);
        for (int i = 0; i < 3; ++i)
            mirrors[i]->setChecked(bits & (1 << i));
        form.sent.clear();
        form.carvingProperties().mirror(form.commands().action(QStringLiteral("Mirror All")));
        const bool expected = bits != 7;
        for (QAction* m : mirrors)
            EXPECT_EQ(m->isChecked(), expected);
        ASSERT_EQ(form.sent.size(), 1);
        EXPECT_TRUE(form.sent[0].mirrorH.set && form.sent[0].mirrorV.set && form.sent[0].mirrorD.set);
    }
}

TEST_F(CarvingInfoTest, FlipsAndTurnsRequestTheirCommand)
{
    RecordingForm& form = make();
    // Angles count counter-clockwise, so a clockwise quarter turn is -90.
    const std::pair<const char*, int> turns[] = {{"Rotate 180°", 180}, {"Rotate 90° CCW", 90}, {"Rotate 90° CW", -90}};
    for (const auto& [name, degrees] : turns) {
        form.sent.clear();
        // The degree sign takes two bytes in UTF-8; read as Latin-1 it would become two characters
        // and the action would not be found.
        form.carvingProperties().flipRotate(form.commands().action(QString::fromUtf8(name)));
        ASSERT_EQ(form.sent.size(), 1);
        EXPECT_TRUE(form.sent[0].rotate.set);
        EXPECT_EQ(form.sent[0].rotate.value, degrees);
    }
    form.sent.clear();
    form.carvingProperties().align(form.commands().action(QStringLiteral("Center Group Both")));
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_TRUE(form.sent[0].centerGroupH.set && form.sent[0].centerGroupV.set);
}

// ---- Bits ----

TEST_F(CarvingInfoTest, SelectBitOnRastersSetsOnlyTheBoardBit)
{
    ScriptedPrompts prompts;
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    doc.raster();
    // A marker that is never dereferenced. It differs from null, so a chooser that never ran
    // cannot be mistaken for one that returned no bit.
    Bit* chosen = reinterpret_cast<Bit*>(-1);
    prompts.answer(1, [&chosen](QDialog* d) { chosen = dynamic_cast<BitSelect*>(d)->bit(); });
    form.carvingProperties().selectBit();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("BitSelect"));
    EXPECT_EQ(doc.board->patternBit(), chosen);
    // Only the plain refresh went to the selection.
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_FALSE(form.sent[0].bit.set || form.sent[0].depth.set || form.sent[0].inset.set);
    // False means that the controls are not read into the record, so a refresh cannot carry old
    // control values to the carvings.
    EXPECT_FALSE(form.controls[0]);
}

TEST_F(CarvingInfoTest, SelectBitWithAVectorSetsBitDepthInsetPassesAndCleaning)
{
    ScriptedPrompts prompts;
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // The raster is selected as well: one vector in the selection is enough for the full set of
    // values to be sent, unlike in the test above.
    doc.raster();
    doc.rectangle(100, 100, 128, 64, 32);
    prompts.answer(1, [](QDialog* d) {
        auto* chooser = dynamic_cast<BitSelect*>(d);
        chooser->setDepth(0.25);
        chooser->setInset(0.125);
        chooser->setMaxPassDepth(0.0625);
        chooser->setCleanPass(false);
    });
    form.carvingProperties().selectBit();
    ASSERT_EQ(form.sent.size(), 1);
    const CarvingInfo& sent = form.sent[0];
    EXPECT_TRUE(sent.bit.set && sent.depth.set && sent.inset.set && sent.routMaxPassDepth.set && sent.cleanPass.set);
    // The chooser works in inches and the record in board units: 0.25 x 128 = 32, 0.125 x 128 = 16
    // and 0.0625 x 128 = 8.
    EXPECT_DOUBLE_EQ(sent.depth.value, 32);
    EXPECT_DOUBLE_EQ(sent.inset.value, 16);
    EXPECT_DOUBLE_EQ(sent.routMaxPassDepth.value, 8);
    EXPECT_FALSE(sent.cleanPass.value);
    // The controls must not be read here, as they could overwrite the values just chosen in the
    // dialog.
    EXPECT_FALSE(form.controls[0]);

    // A cancelled chooser sends nothing.
    form.sent.clear();
    prompts.answer(0);
    form.carvingProperties().selectBit();
    EXPECT_TRUE(form.sent.isEmpty());
}

TEST_F(CarvingInfoTest, IndividualOverTwoDifferentBitsPreselectsNone)
{
    ScriptedPrompts prompts;
    Bit one, two; // outlive the board's carvings
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // Two different bits have no common one to offer, and showing either would suggest that both
    // carvings use it.
    doc.raster()->currentCut->bit = &one;
    doc.raster()->currentCut->bit = &two;
    // Not null at the start, so null afterwards can only come from the chooser.
    Bit* preselected = reinterpret_cast<Bit*>(-1);
    prompts.answer(0, [&preselected](QDialog* d) { preselected = dynamic_cast<BitSelect*>(d)->bit(); });
    form.carvingProperties().selectIndividualCarvingBit();
    EXPECT_EQ(preselected, nullptr);
    EXPECT_TRUE(form.sent.isEmpty());
}

// ---- The cut-out dialog ----

TEST_F(CarvingInfoTest, ATabHeightChangePlacesTabsOnlyWhereThereAreNoneInTheSameStep)
{
    auto* dialog = new FakeCutOutDialog; // the window owns what the registry makes
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::CutOutDialogKey), [dialog](MainForm&, QWidget*) { return dialog; });
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Carving* withTabs = doc.rectangle(100, 100, 384, 256, 32);
    Carving* without = doc.rectangle(700, 100, 384, 256, 32);
    // Marks both as cut-outs without placing tabs; the checks below make sure that only the first
    // has some before the command runs.
    withTabs->forceCutOut(true, false);
    without->forceCutOut(true, false);
    withTabs->currentCut->initTabs();
    const int kept = withTabs->currentCut->tabCount();
    ASSERT_GT(kept, 0);
    ASSERT_EQ(without->currentCut->tabCount(), 0);
    const int oldHeight = without->currentCut->tabHeight;

    doc.history()->checkPoint(QStringLiteral("Before"));
    dialog->result = 1;
    // Only the height is reported as changed, so the other settings of the dialog stay out of this
    // edit.
    dialog->reported.tabHeightChanged = true;
    dialog->reported.tabHeight = oldHeight + 1;
    form.carvingProperties().editCutoutActionActivated(true);
    // Tabs that are already placed keep their number, since the user may have arranged them. Only
    // the cut-out without tabs is given new ones.
    EXPECT_EQ(withTabs->currentCut->tabCount(), kept);
    EXPECT_GT(without->currentCut->tabCount(), 0);
    EXPECT_EQ(without->currentCut->tabHeight, oldHeight + 1);
    EXPECT_EQ(doc.history()->lastCheckPoint(), QStringLiteral("Edit Carving"));

    ASSERT_TRUE(doc.history()->undo(nullptr, false));
    // The new tabs and the new height both vanish with one undo. Had the tabs been placed in a
    // step of their own, one of the two would still be there.
    EXPECT_EQ(without->currentCut->tabCount(), 0);
    EXPECT_EQ(without->currentCut->tabHeight, oldHeight);
    EXPECT_EQ(withTabs->currentCut->tabCount(), kept);
}

TEST_F(CarvingInfoTest, WithoutTheCutOutDialogCutPathEditingDoesNothing)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Carving* c = doc.rectangle(100, 100, 256, 128, 32);
    c->forceCutOut(true, false);
    // No dialog is registered in this test, so the command has nothing to ask and must leave the
    // existing cut-out as it is.
    form.carvingProperties().editCutoutActionActivated(true);
    EXPECT_TRUE(c->cutOut);
    EXPECT_TRUE(form.sent.isEmpty());
}

// ---- Offset and simplify tries ----

TEST_F(CarvingInfoTest, APathTryIsTakenBackOnlyWhileItIsTheLastStep)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Carving* c = doc.rectangle(100, 100, 256, 128, 32);
    doc.history()->checkPoint(QStringLiteral("Before"));
    // A real edit before the try, so that taking the try back can be seen to stop at this point
    // and not go further.
    c->currentCut->setDepth(33);
    const qsizetype before = doc.history()->position;

    form.carvingProperties().doPathSimplify(0.01f, 10);
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_TRUE(form.sent[0].pathSimplify.set);
    // The tolerance arrives as a float and is multiplied as a double. The f suffix repeats that
    // rounding; with a plain 0.01 the comparison would fail.
    EXPECT_DOUBLE_EQ(form.sent[0].simplifyTolerance, 0.01f * 128.0);
    EXPECT_GT(doc.history()->position, before);
    EXPECT_TRUE(form.carvingProperties().undoPathTry());
    EXPECT_EQ(doc.history()->position, before);
    // Taking a try back also forgets it. Otherwise a second call would remove the depth edit made
    // before the try.
    EXPECT_FALSE(form.carvingProperties().undoPathTry()); // taken back once only

    // An edit the user made meanwhile is not taken back.
    form.carvingProperties().doPathOffset(0.1f, 0);
    // A new step now lies on top of the try. Undoing at this point would remove the user's depth
    // of 40 and not the offset, so the call has to refuse.
    doc.history()->checkPoint(QStringLiteral("Depth"));
    c->currentCut->setDepth(40);
    EXPECT_FALSE(form.carvingProperties().undoPathTry());
    EXPECT_DOUBLE_EQ(c->currentCut->depth, 40);
    EXPECT_EQ(doc.history()->lastCheckPoint(), QStringLiteral("Depth"));
}

// ---- Board and window commands ----

TEST_F(CarvingInfoTest, WorkRotatedSetsTheSpinOnFlatBoardsOnly)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    Undo* history = doc.history();
    history->modified = false;
    form.boardSetup().boardViewSpinToggled(true);
    EXPECT_EQ(doc.board->viewSpin, -90);
    EXPECT_TRUE(history->modified);

    history->modified = false;
    // The board already has this spin, and asking for it again must not mark the document as
    // changed.
    form.boardSetup().boardViewSpinToggled(true);
    EXPECT_FALSE(history->modified);
    form.boardSetup().boardViewSpinToggled(false);
    EXPECT_EQ(doc.board->viewSpin, 0);

    // Sets one kind at a time and clears it again, so each refusal is due to that flag alone. The
    // spin is 0 on entry, and any value but 0 afterwards means the toggle got through.
    for (bool Board::*kind : {&Board::rotary, &Board::fourthAxis, &Board::editorBoard, &Board::sled}) {
        doc.board.get()->*kind = true;
        form.boardSetup().boardViewSpinToggled(true);
        EXPECT_EQ(doc.board->viewSpin, 0);
        doc.board.get()->*kind = false;
    }
}

TEST_F(CarvingInfoTest, AutoOptimizeReportsWhatItChangedForFourSeconds)
{
    RecordingForm& form = make();
    Document doc;
    doc.open(form);
    // A plain outline that the command has nothing to improve on. It stays selected for the second
    // run, where the count of 1 shows that only carvings really changed are counted.
    doc.rectangle(100, 100, 128, 64, 32);
    form.carvingProperties().autoOptimizeSelected();
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("Auto Optimize: nothing to change in the selection."));

    Carving* relief = doc.rectangle(400, 100, 128, 64, 32);
    relief->region = true;
    // Starts at 0, away from the 100 the command sets, so there is something to change.
    relief->optLevel = 0;
    form.carvingProperties().autoOptimizeSelected();
    EXPECT_EQ(relief->optLevel, 100);
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("Auto Optimize: updated 1 carving(s)."));
    EXPECT_EQ(doc.history()->lastCheckPoint(), QStringLiteral("Auto Optimize"));
}

TEST_F(CarvingInfoTest, DesignTipsOpensOneWindowAndRaisesItAgain)
{
    int made = 0;
    PanelRegistry::registerFactory(QStringLiteral("DesignTipsDialog"), [&made](MainForm&, QWidget* parent) {
        ++made;
        return new QDialog(parent);
    });
    RecordingForm& form = make();
    form.carvingProperties().designTipsSelected();
    EXPECT_EQ(made, 0); // no board
    Document doc;
    doc.open(form);
    form.carvingProperties().designTipsSelected();
    form.carvingProperties().designTipsSelected();
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(form.carvingProperties().designTipsWindow);
    // The window can be destroyed without the controller being told. Its pointer must then read as
    // empty, so that the next call makes a new window and does not raise a dead one.
    delete form.carvingProperties().designTipsWindow;
    form.carvingProperties().designTipsSelected();
    EXPECT_EQ(made, 2);
}

TEST_F(CarvingInfoTest, BitButtonsShowAndWidenForNewerLineBoardsOnly)
{
    RecordingForm& form = make();
    QToolButton* roughing = form.carvingProperties().controls().roughingBit;
    QToolButton* individual = form.carvingProperties().controls().individualBit;
    ASSERT_NE(roughing, nullptr);
    ASSERT_NE(individual, nullptr);
    auto* grid = qobject_cast<QGridLayout*>(roughing->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    // The widths expected below assume buttons whose own size hints are small. Checking this first
    // shows a style or font with wider buttons as the cause, instead of a puzzling mismatch later.
    ASSERT_LT(std::max(roughing->sizeHint().width(), individual->sizeHint().width()), 107);

    // Never opened in the window: the board is passed straight to the update, and the destructor
    // has no tab to remove.
    Document newer(tarvishTargetName);
    form.carvingProperties().updateCarvingBitButtons(newer.board.get());
    EXPECT_FALSE(roughing->isHidden());
    EXPECT_FALSE(individual->isHidden());
    EXPECT_EQ(roughing->minimumWidth(), 118);
    EXPECT_EQ(individual->minimumWidth(), 118);
    EXPECT_EQ(grid->columnMinimumWidth(2), 118);

    Document older(klmTargetName);
    form.carvingProperties().updateCarvingBitButtons(older.board.get());
    EXPECT_TRUE(roughing->isHidden());
    EXPECT_TRUE(individual->isHidden());
    // The column has to give up its width together with the buttons, or hiding them would leave an
    // empty gap in the grid.
    EXPECT_EQ(grid->columnMinimumWidth(2), 0);
    // With no board the buttons stay hidden, and the call has to cope with null.
    form.carvingProperties().updateCarvingBitButtons(nullptr);
    EXPECT_TRUE(roughing->isHidden());
}

} // namespace carvinginfotests
