// What the ribbon's view of the selection hands to the window's dialogs and
// takes from the active view: the cut-out, tab and tilt dialogs are loaded
// from the record, the cut's commands and "Remove Cutout" follow the
// selection, and the render-quality and lighting actions follow the view. A real 12 x 8 in board
// at 128 units per inch; the dialogs are stand-ins that record their loading.
#include "MainFormFixture.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "board/CarvingInfo.h"
#include "core/TargetNames.h"
#include "core/Undo.h"
#include "editor/BoardEditor.h"
#include "mainwindow/CarvingDialogs.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/OperationDialogs.h"
#include "views/GLWin.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QPointer>

#include <memory>
#include <type_traits>

namespace ribbonselectionstatetests {

namespace {

// The window, keeping every record it was asked to send.
class SendingForm : public MainForm {
public:
    SendingForm() : MainForm(false) {}
    // Copies the record before the base class handles it, so the test compares the values as they
    // were handed over, and a caller's record may go out of scope afterwards.
    void sendCarvingInfo(CarvingInfo* info, bool readControls) override
    {
        sent.append(*info);
        MainForm::sendCarvingInfo(info, readControls);
    }
    QList<CarvingInfo> sent;
};

// A cut-out dialog that writes down every value it is given, in order.
class LoadedCutOutDialog : public QDialog, public CutOutDialogIF {
public:
    using QDialog::QDialog;
    // This setter and the next leave no trace in the list, so the expected lists in the tests name
    // the value setters alone.
    void setRemoveButtonShown(bool) override {}
    void setHideCutOutChecked(bool) override {}
    void setMinTabs(int n) override { loaded << QStringLiteral("minTabs %1").arg(n); }
    void setTabSpacing(int n) override { loaded << QStringLiteral("tabSpacing %1").arg(n); }
    void setTabWidth(int n) override { loaded << QStringLiteral("tabWidth %1").arg(n); }
    void setTabHeight(int n) override { loaded << QStringLiteral("tabHeight %1").arg(n); }
    // When the cuts differ, the number that comes with the flag is left out of the entry, so a
    // test does not depend on what is passed in that case.
    void setInset(double v, bool mixed) override
    {
        loaded << (mixed ? QStringLiteral("inset mixed") : QStringLiteral("inset %1").arg(v));
    }
    void setMaxPassDepth(double v, bool mixed) override
    {
        loaded << (mixed ? QStringLiteral("maxPassDepth mixed") : QStringLiteral("maxPassDepth %1").arg(v));
    }
    void setCleanPass(bool on) override { loaded << QStringLiteral("cleanPass %1").arg(int(on)); }
    // The list entry is the same for a real bit and for null; the pointer is kept beside it so a
    // test can tell the two apart.
    void setCurrentBit(Bit* b) override
    {
        bit = b;
        loaded << QStringLiteral("bit");
    }
    int exec(Board*, int) override { return 0; }
    Changes changes() const override { return {}; }

    QStringList loaded;
    // An address that is neither null nor a real bit, meaning "never set". It is compared and must
    // not be dereferenced. Null cannot serve here, because null is what the dialog receives when
    // the cuts do not share a bit.
    Bit* bit = reinterpret_cast<Bit*>(-1);
};

// A tab dialog that holds what it is given and hands it back when "accepted".
class LoadedTabDialog : public QObject, public TabDialogIF {
public:
    // Returns 1 at once, which the caller takes as accepted, and changes no value. Whatever the
    // place-tab getters return afterwards is therefore exactly what was loaded before.
    int exec(bool, int, double, bool) override
    {
        ++runs;
        return 1;
    }
    Dim placeTabWidth() const override { return width; }
    Dim placeTabHeight() const override { return height; }
    double placeTabDepth() const override { return depth; }
    int placeTabProfile() const override { return profile; }
    void setMetric(bool on) override { metric = on; }
    void setUnitsPerMeasure(int u) override { upm = u; }
    void setPlaceTabProfile(int p) override { profile = p; }
    void setPlaceTabWidth(Dim w) override { width = w; }
    void setPlaceTabHeight(Dim h) override { height = h; }
    void setPlaceTabDepth(double d) override { depth = d; }

    int runs = 0;
    bool metric = false;
    // The -1 defaults lie outside the values the tests load, so a field that was never loaded
    // fails its comparison.
    int upm = -1;
    int profile = -1;
    Dim width = -1, height = -1;
    double depth = -1;
};

// A tilt panel that, like the real one, reports a change when it is loaded
// with new values.
class LoadedTiltPanel : public QDialog, public CarvTiltDialogIF {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // The new values are stored before the signal goes out, so a slot that reads hTilt() or
    // vTilt() sees them. The fields start at 0, 0 and false: loading those same values counts in
    // inits but emits nothing, while 10, -5, true does emit.
    void init(int h, int v, bool f) override
    {
        ++inits;
        const bool changed = h != horizontal || v != vertical || f != fall;
        horizontal = h;
        vertical = v;
        fall = f;
        if (changed)
            emit tiltChanged();
    }
    int hTilt() const override { return horizontal; }
    int vTilt() const override { return vertical; }
    bool maskFallThrough() const override { return fall; }
    int inits = 0;
    int horizontal = 0, vertical = 0;
    bool fall = false;
signals:
    void tiltChanged();
};

// An editing view whose selection has a cut-out or not, as the test says.
class CutoutView : public BoardEditor {
public:
    using BoardEditor::BoardEditor;
    bool selectionHasCutout() const override { return hasCutout; }
    bool hasCutout = false;
};

// A document page with an editing view on a board the test keeps.
struct Page {
    // The page owns the board. The host and the window are held by QPointer because either may be
    // destroyed before the page, and the destructor has to notice that.
    std::unique_ptr<Board> board;
    QPointer<ViewArea> host;
    CutoutView* view;
    QPointer<MainForm> form;

    // Inch boards have 128 units per inch, so 12 x 8 becomes 1536 x 1024 units. Metric boards have
    // 50 units per measure, so 30 x 20 becomes 1500 x 1000.
    explicit Page(bool metric = false)
        : board(new Board(metric ? 50 : 128, (metric ? 30 : 12) * (metric ? 50 : 128),
                          (metric ? 20 : 8) * (metric ? 50 : 128), 96, metric ? Board::Metric : Board::Inches,
                          QStringLiteral("Plank"), false, false, false, false))
    {
        // The target decides whether tabs can be edited, so pages start on the one that allows it;
        // the test of the cut's commands switches it row by row.
        board->machineTarget = QLatin1String(tarvishTargetName);
        host = new ViewArea;
        view = new CutoutView(host, "board");
        host->setChild(view, view);
        // The board belongs to the page's unique_ptr, so the view is marked as not owning it
        // before it is given the board.
        view->notOwner = true;
        view->setBoard(board.get());
    }
    // Undoes open() while the window is still there, then takes the board from the view before
    // deleting the host. This body runs before the members are destroyed, so the board is still
    // alive throughout. The raw view pointer is touched only while the host exists.
    ~Page()
    {
        if (form && host) {
            form->documentTabs().tabWidget()->removeTab(form->documentTabs().tabWidget()->indexOf(host));
            form->documentTabs().unregisterView(host);
        }
        if (host) {
            view->setBoard(nullptr);
            delete host;
        }
    }
    // The view is registered before its tab is added and made current, so the window already knows
    // the view when the current page changes. The window is remembered here for the destructor; a
    // page that was never opened skips the tab removal.
    void open(MainForm& window)
    {
        form = &window;
        window.documentTabs().registerView(host, host, nullptr);
        window.documentTabs().tabWidget()->addTab(host, QStringLiteral("Plank"));
        window.documentTabs().tabWidget()->setCurrentWidget(host);
    }
};

// Finds the checked action through any member of its group, so the caller need not know which one
// is checked. A null action, an action without a group and a group with nothing checked all give
// an empty string.
QString checkedIn(QAction* member)
{
    QActionGroup* group = member ? member->actionGroup() : nullptr;
    QAction* a = group ? group->checkedAction() : nullptr;
    return a ? a->text() : QString();
}

} // namespace

class RibbonSelectionState : public MainFormTest {
protected:
    // The window goes first, while the fixture's own state is still in place. The two values after
    // it are static and would otherwise carry over into the next test.
    void TearDown() override
    {
        m_sending.reset();
        CarvingPropertiesController::fillingControls = false;
        GLWin::_lightPos = -1;
        MainFormTest::TearDown();
    }
    // Has to be called before make(), since the window runs the factory while it is being built.
    // It returns a reference to the static pointer, so the caller's variable changes from null to
    // the dialog once that happens. There is one such static per Dialog type; clearing it here
    // keeps a dialog of an earlier window from being mistaken for the new one.
    template <typename Dialog>
    Dialog*& registerDialog(const char* key)
    {
        static Dialog* made;
        made = nullptr;
        PanelRegistry::registerFactory(QLatin1String(key), [](MainForm& window, QWidget*) {
            made = new Dialog;
            if constexpr (std::is_base_of_v<QWidget, Dialog>)
                made->setParent(&window, made->windowFlags());
            else
                made->setParent(&window);
            return made;
        });
        return made;
    }
    // Calling this again builds the new window first and then destroys the previous one, so
    // references to the earlier window and its dialogs are no longer valid.
    SendingForm& make()
    {
        m_sending = std::make_unique<SendingForm>();
        return *m_sending;
    }
    std::unique_ptr<SendingForm> m_sending;
};

// Tabs on the record's terms (-1 for a value the cuts do not share), lengths
// in the board's measure unit, a bit only when the cuts share one.
TEST_F(RibbonSelectionState, TheHiddenCutOutDialogFollowsTheSelection)
{
    LoadedCutOutDialog*& dialog = registerDialog<LoadedCutOutDialog>(SideDockController::CutOutDialogKey);
    SendingForm& form = make();
    ASSERT_NE(dialog, nullptr);
    Page page;
    page.open(form);
    Bit bit;

    // In this record every value is both offered, meaning it applies to the selection, and set,
    // meaning the cuts agree on it. Lengths are in board units: an inset of 16 / 128 is loaded as
    // 0.125, and a pass depth of 32 / 128 as 0.25.
    CarvingInfo shared;
    shared.minTabs.offered = shared.minTabs.set = true;
    shared.minTabs.value = 4;
    shared.tabSpacing.offered = shared.tabSpacing.set = true;
    shared.tabSpacing.value = 2;
    shared.tabWidth.offered = shared.tabWidth.set = true;
    shared.tabWidth.value = 1;
    shared.tabHeight.offered = shared.tabHeight.set = true;
    shared.tabHeight.value = 3;
    shared.cutInset.offered = shared.cutInset.set = true;
    shared.cutInset.value = 16; // 1/8 in
    shared.cutMaxPassDepth.offered = shared.cutMaxPassDepth.set = true;
    shared.cutMaxPassDepth.value = 32;
    shared.cleanPass.offered = shared.cleanPass.set = true;
    shared.cleanPass.value = true;
    shared.cutBit.offered = shared.cutBit.set = true;
    shared.cutBit.value = &bit;

    // Still offered but no longer set, so the dialog is loaded all the same, with -1, "mixed" or a
    // null bit in place of the values. The clean pass stays set and keeps its 1.
    CarvingInfo differing = shared;
    differing.minTabs.set = differing.tabSpacing.set = differing.tabWidth.set = differing.tabHeight.set = false;
    differing.cutInset.set = false;
    differing.cutMaxPassDepth.set = false;
    differing.cutBit.set = false;

    struct Row {
        const char* what;
        const CarvingInfo* info;
        QStringList loaded;
        Bit* bit;
    };
    // The last row has no record and stands for an empty one. Nothing may be loaded then, so the
    // list stays empty and the bit keeps its "never set" address.
    const Row rows[] = {
        {"shared",
         &shared,
         {"minTabs 4", "tabSpacing 2", "tabWidth 1", "tabHeight 3", "inset 0.125", "maxPassDepth 0.25",
          "cleanPass 1", "bit"},
         &bit},
        {"differing",
         &differing,
         {"minTabs -1", "tabSpacing -1", "tabWidth -1", "tabHeight -1", "inset mixed", "maxPassDepth mixed",
          "cleanPass 1", "bit"},
         nullptr},
        {"nothing offered", nullptr, {}, reinterpret_cast<Bit*>(-1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dialog->loaded.clear();
        // Put back for each row, or the last row would see the null left by the one before it.
        dialog->bit = reinterpret_cast<Bit*>(-1);
        CarvingInfo empty;
        // The cast is needed because the rows hold pointers to const while setCarvingInfo() takes
        // a plain pointer.
        form.carvingProperties().setCarvingInfo(page.board.get(), row.info ? const_cast<CarvingInfo*>(row.info) : &empty);
        EXPECT_EQ(dialog->loaded, row.loaded);
        EXPECT_EQ(dialog->bit, row.bit);
    }

    // An open dialog keeps what the user is editing; so does an editor board.
    dialog->loaded.clear();
    dialog->show();
    form.carvingProperties().setCarvingInfo(page.board.get(), &shared);
    EXPECT_TRUE(dialog->loaded.isEmpty());
    dialog->hide();
    page.board->envelopeBoard = true;
    form.carvingProperties().setCarvingInfo(page.board.get(), &shared);
    EXPECT_TRUE(dialog->loaded.isEmpty());
    page.board->envelopeBoard = false;
    // Covers the whole test: filling the dialog must not send anything back to the selection.
    EXPECT_TRUE(form.sent.isEmpty());
}

// The tab dialog takes the selection's tabs in its own terms, so that
// accepting it unchanged sends the same tabs back.
TEST_F(RibbonSelectionState, TheTabDialogStartsFromTheSelectionsTabsAndHandsThemBackUnchanged)
{
    struct Row {
        bool metric;
        double depthUnits;
        double depthShown;
    };
    // Both rows come to the same shown depth by different scales: 64 / 128 and 25 / 50 are each
    // 0.5. A conversion that used a fixed scale would fail one of them.
    const Row rows[] = {{false, 64, 0.5}, {true, 25, 0.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.metric ? "metric" : "inch");
        // Registered anew on each turn, because each turn builds its own window and with it a new
        // dialog.
        LoadedTabDialog*& tabs = registerDialog<LoadedTabDialog>(SideDockController::TabDialogKey);
        SendingForm& form = make();
        ASSERT_NE(tabs, nullptr);
        Page page(row.metric);
        page.open(form);
        CarvingInfo info;
        info.placeTab.offered = info.placeTab.set = true;
        // Width and height reach the dialog in board units, 16 and 24 as they stand; only the
        // depth is converted to the measure unit.
        info.placeTabWidth = 16;
        info.placeTabHeight = 24;
        info.placeTabDepth = row.depthUnits;
        info.placeTabProfile = 3;
        form.carvingProperties().setCarvingInfo(page.board.get(), &info);
        EXPECT_EQ(tabs->metric, row.metric);
        EXPECT_EQ(tabs->upm, page.board->upm);
        EXPECT_EQ(tabs->profile, 3);
        EXPECT_DOUBLE_EQ(double(tabs->width), 16);
        EXPECT_DOUBLE_EQ(double(tabs->height), 24);
        EXPECT_DOUBLE_EQ(tabs->depth, row.depthShown);

        // Dropped so that the count below covers the placing command alone.
        form.sent.clear();
        form.editCommands().placeTabsActionActivated();
        ASSERT_EQ(tabs->runs, 1);
        ASSERT_EQ(form.sent.size(), 1);
        // The way back undoes the conversion: the 0.5 held by the dialog becomes 0.5 * 128 = 64
        // units on the inch board and 0.5 * 50 = 25 on the metric one.
        EXPECT_DOUBLE_EQ(form.sent[0].placeTabDepth, row.depthUnits);
        EXPECT_DOUBLE_EQ(form.sent[0].placeTabWidth, 16);
        EXPECT_DOUBLE_EQ(form.sent[0].placeTabHeight, 24);
        EXPECT_EQ(form.sent[0].placeTabProfile, 3);

        // Not offered, or on an editor board: the dialog keeps its values.
        tabs->profile = -1;
        // The two calls fail for one reason each: first the tabs are not offered on an ordinary
        // board, then they are offered again on an editor board. The profile in the record is
        // still 3, so a load in either case would replace the -1.
        info.placeTab.offered = false;
        form.carvingProperties().setCarvingInfo(page.board.get(), &info);
        info.placeTab.offered = true;
        page.board->editorBoard = true;
        form.carvingProperties().setCarvingInfo(page.board.get(), &info);
        page.board->editorBoard = false;
        EXPECT_EQ(tabs->profile, -1);
    }
}

// Loading the tilt panel makes it report a change; that report must not come
// back as an edit of the selection.
TEST_F(RibbonSelectionState, TheTiltPanelIsLoadedWithoutEditingTheSelection)
{
    LoadedTiltPanel*& tilt = registerDialog<LoadedTiltPanel>(SideDockController::CarvTiltDialogKey);
    SendingForm& form = make();
    ASSERT_NE(tilt, nullptr);
    Page page;
    page.open(form);
    Undo* history = page.board->undoHistory();
    ASSERT_NE(history, nullptr);
    // Baselines for the undo history. An edit of the selection would add an event or change the
    // modified flag, so both staying equal shows that the panel's report was not applied.
    const qsizetype events = history->events.size();
    const bool modified = history->modified;

    CarvingInfo info;
    info.tilt.offered = info.tilt.set = true;
    info.hTilt = 10;
    info.vTilt = -5;
    info.tiltMaskFallThrough = true;
    // The values differ from the panel's initial 0, 0 and false, so init() does emit tiltChanged()
    // and the guard against it is really put to use.
    form.carvingProperties().setCarvingInfo(page.board.get(), &info);
    EXPECT_EQ(tilt->inits, 1);
    EXPECT_EQ(tilt->horizontal, 10);
    EXPECT_EQ(tilt->vertical, -5);
    EXPECT_TRUE(tilt->fall);
    EXPECT_TRUE(form.commands().action(QStringLiteral("Tilt Tool"))->isChecked());
    // The panel's report reached the window and was turned away there.
    EXPECT_EQ(history->events.size(), events);
    EXPECT_EQ(history->modified, modified);
    // The flag is static, so it must be down again when the call returns; left up, it would
    // outlast this selection.
    EXPECT_FALSE(CarvingPropertiesController::fillingControls);

    // A selection that cannot tilt hides the panel and leaves it as it was.
    form.editCommands().showTilt();
    // The panel has to be visible first, or finding it hidden below would prove nothing.
    ASSERT_TRUE(tilt->isVisible());
    // A default record offers no tilt.
    CarvingInfo flat;
    form.carvingProperties().setCarvingInfo(page.board.get(), &flat);
    EXPECT_FALSE(tilt->isVisible());
    EXPECT_FALSE(page.view->tiltShown);
    // Still one load: the panel was hidden without being given the values of the flat selection.
    EXPECT_EQ(tilt->inits, 1);
    EXPECT_FALSE(form.commands().action(QStringLiteral("Tilt Tool"))->isChecked());
}

TEST_F(RibbonSelectionState, TheCutsCommandsNeedASelectionThatIsCutOut)
{
    SendingForm& form = make();
    Page page;
    page.open(form);
    struct Row {
        const char* what;
        bool offered, cutOut, olderLine;
        bool flipAndHide, editTabs;
    };
    // Flip Cut and Hide Cutout need a selection that is cut out, Edit Tabs also needs a target
    // that supports it, and Cut Path needs no more than the offer. The second row separates the
    // offer from the cut itself: Cut Path is enabled while the other three are not.
    const Row rows[] = {
        {"cut out", true, true, false, true, true},
        {"could be cut out, is not", true, false, false, false, false},
        {"cannot be cut out", false, false, false, false, false},
        {"older line: no tab editing", true, true, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Set before the record is handed over, because the enabled states are worked out during
        // that call.
        page.board->machineTarget = QLatin1String(row.olderLine ? klmTargetName : tarvishTargetName);
        CarvingInfo info;
        info.cutOut.offered = info.cutOut.set = row.offered;
        info.cutOut.value = row.cutOut;
        form.carvingProperties().setCarvingInfo(page.board.get(), &info);
        EXPECT_EQ(form.commands().action(QStringLiteral("Flip Cut"))->isEnabled(), row.flipAndHide);
        EXPECT_EQ(form.commands().action(QStringLiteral("Hide Cutout"))->isEnabled(), row.flipAndHide);
        EXPECT_EQ(form.commands().action(QStringLiteral("Edit Tabs"))->isEnabled(), row.editTabs);
        // Cutting stays on offer whether or not the selection is cut out.
        EXPECT_EQ(form.commands().action(QStringLiteral("Cut Path"))->isEnabled(), row.offered);
    }
}

TEST_F(RibbonSelectionState, RemoveCutoutFollowsTheActiveViewsSelection)
{
    SendingForm& form = make();
    QAction* remove = form.commands().action(QStringLiteral("Remove Cutout"));
    CarvingInfo info;
    // With no board and no page open there is no active view to ask, and the command must be
    // disabled rather than the call fail.
    form.carvingProperties().setCarvingInfo(nullptr, &info);
    EXPECT_FALSE(remove->isEnabled());
    Page page;
    page.open(form);
    // The record is the same empty one on both turns, so the view's answer is the sole thing that
    // can change the command. Going from true to false also shows that it is disabled again.
    for (bool has : {true, false}) {
        page.view->hasCutout = has;
        form.carvingProperties().setCarvingInfo(page.board.get(), &info);
        EXPECT_EQ(remove->isEnabled(), has);
    }
}

TEST_F(RibbonSelectionState, RenderQualityAndLightingFollowTheActiveView)
{
    SendingForm& form = make();
    Page page;
    page.open(form);
    struct Row {
        int quality;
        const char* qualityAction;
        int light;
        const char* lightAction;
    };
    // Qualities 1, 2 and 3 have actions of their own, and other values such as 0 and 7 come out as
    // Render Medium. Light positions 1 to 7 each have an action; 0 is Top Left, and with -1 and 8,
    // outside that range, Top Left is checked as well.
    const Row rows[] = {
        {1, "Render Best", 1, "Top Center"},   {2, "Render High", 2, "Top Right"},
        {3, "Render Low", 3, "Center Right"},  {0, "Render Medium", 4, "Center Left"},
        {7, "Render Medium", 5, "Bottom Left"}, {1, "Render Best", 6, "Bottom Center"},
        {2, "Render High", 7, "Bottom Right"}, {3, "Render Low", 0, "Top Left"},
        {3, "Render Low", -1, "Top Left"},     {3, "Render Low", 8, "Top Left"},
    };
    CarvingInfo info;
    for (const Row& row : rows) {
        // The light position names the row because it differs in every row, while the qualities
        // repeat.
        SCOPED_TRACE(row.light);
        // The quality belongs to this view's options, whereas the light position is one static
        // value of GLWin; both are read when the record is handed over.
        page.view->options.renderQuality = row.quality;
        GLWin::_lightPos = row.light;
        form.carvingProperties().setCarvingInfo(page.board.get(), &info);
        EXPECT_EQ(checkedIn(form.commands().action(QStringLiteral("Render Best"))), QLatin1String(row.qualityAction));
        EXPECT_EQ(checkedIn(form.commands().action(QStringLiteral("Top Left"))), QLatin1String(row.lightAction));
    }

    // A profile or envelope board keeps the actions as they were.
    for (bool Board::*kind : {&Board::editorBoard, &Board::envelopeBoard}) {
        // The rows ended on Render Low and Top Left. Quality 1 and light 2 would move them to
        // Render Best and Top Right, so finding the old pair shows that the board kind stopped the
        // update.
        page.board.get()->*kind = true;
        page.view->options.renderQuality = 1;
        GLWin::_lightPos = 2;
        form.carvingProperties().setCarvingInfo(page.board.get(), &info);
        EXPECT_EQ(checkedIn(form.commands().action(QStringLiteral("Render Best"))), QLatin1String("Render Low"));
        EXPECT_EQ(checkedIn(form.commands().action(QStringLiteral("Top Left"))), QLatin1String("Top Left"));
        // Cleared so that the second turn tests the envelope flag by itself.
        page.board.get()->*kind = false;
    }
}

} // namespace ribbonselectionstatetests

#include "RibbonSelectionStateTests.moc"
