// The Carving, Vectoring and Importing pages: their groups and the places of
// their controls, and the connections a user's pick or click travels.
#include "MainFormFixture.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/MainFormBoardHost.h"
#include "mainwindow/ToolsController.h"

#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/TargetNames.h"
#include "core/Undo.h"
#include "mainwindow/DocumentTabWidget.h"
#include "views/BoardWin.h"
#include "widgets/FractionEdit.h"
#include "widgets/ViewArea.h"
#include "mainwindow/ComboToolButton.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonPage.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

#include <array>
#include <functional>

namespace carvingpagestests {

namespace {

// The window, keeping every record it was asked to send.
class SendingForm : public MainForm {
public:
    SendingForm() : MainForm(false) {}
    // Keeps a copy of the record before the base class handles it, so a test sees exactly what was
    // asked for even if the base changes the record later. The pointer is dereferenced, so it must
    // not be null.
    void sendCarvingInfo(CarvingInfo* info, bool readControls) override
    {
        sent.append(*info);
        MainForm::sendCarvingInfo(info, readControls);
    }
    // Records in the order they were sent. The size matters as much as the contents: tests expect
    // exactly one entry after a user's action and none after the window merely follows the
    // selection.
    QList<CarvingInfo> sent;
};

// A control by what it shows: its object name when it has one, else the
// text of its default action.
QString nameOf(QWidget* w)
{
    // The object name wins over the action's text, which is why a choice button shows up as
    // "featherButton" and not under one of its picks. The widget must not be null, so a layout
    // holding a spacer or a nested layout cannot be described this way.
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto* b = qobject_cast<QToolButton*>(w); b && b->defaultAction())
        return b->defaultAction()->text();
    // A tool button without a default action is known by its own text, which may be empty.
    if (auto* b = qobject_cast<QToolButton*>(w))
        return b->text();
    return QStringLiteral("?");
}

// "name r,c" or "name r,c rs x cs" for every control of a group, in the
// order they were laid out.
QStringList layoutOf(RibbonGroup* group)
{
    QStringList out;
    // Only the direct children of the body count as holders. A child with no layout, or with one
    // that is neither a grid nor a horizontal box, adds nothing to the list, so such a widget goes
    // unnoticed by the page tests.
    for (QWidget* holder : group->body()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* grid = qobject_cast<QGridLayout*>(holder->layout())) {
            for (int i = 0; i < grid->count(); ++i) {
                int r, c, rs, cs;
                grid->getItemPosition(i, &r, &c, &rs, &cs);
                QString s = QStringLiteral("%1 %2,%3").arg(nameOf(grid->itemAt(i)->widget())).arg(r).arg(c);
                // The span is written only when it differs from a single cell. A button in row 0,
                // column 2 gives "roughingBitButton 0,2", while a box two rows high in column 1
                // gives "cleaningPassBox 0,1 2x1".
                if (rs != 1 || cs != 1)
                    s += QStringLiteral(" %1x%2").arg(rs).arg(cs);
                out << s;
            }
        } else if (auto* row = qobject_cast<QHBoxLayout*>(holder->layout())) {
            // A horizontal box has no cell positions, so its controls get the suffix "row" in
            // place of coordinates. This also makes a change from a grid to a box, or back, fail
            // the comparison.
            for (int i = 0; i < row->count(); ++i)
                out << nameOf(row->itemAt(i)->widget()) + QStringLiteral(" row");
        }
    }
    return out;
}

// The expected state of one ribbon group. The controls use the same notation that layoutOf
// produces, because the two lists are compared as plain strings, order included.
struct GroupRow {
    const char* title;
    QStringList controls;
};

void expectPage(RibbonPage* page, const std::vector<GroupRow>& rows)
{
    // A failed ASSERT in this helper returns from the helper alone; the calling test carries on
    // with its next statement. The checks here protect only the code below them.
    ASSERT_NE(page, nullptr);
    const QList<RibbonGroup*> groups = page->groups();
    // Must stay an ASSERT: the loop indexes the groups by the expected rows, so a page with fewer
    // groups would be read past its end.
    ASSERT_EQ(groups.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        // Adds the group's title to any failure message, since every group is checked by the same
        // two lines.
        SCOPED_TRACE(rows[i].title);
        EXPECT_EQ(groups[qsizetype(i)]->title(), QLatin1String(rows[i].title));
        EXPECT_EQ(layoutOf(groups[qsizetype(i)]), rows[i].controls);
    }
}

// Shorthand for a group whose controls all sit in row 0, one per column and each one cell in size:
// row({"Puff", "Extrude"}) gives "Puff 0,0" and "Extrude 0,1". Groups with spans or a second row
// have to be spelled out.
QStringList row(std::initializer_list<const char*> names)
{
    QStringList out;
    int c = 0;
    for (const char* n : names)
        out << QStringLiteral("%1 0,%2").arg(QLatin1String(n)).arg(c++);
    return out;
}

} // namespace

// Fixture that owns the window under test. Each test calls make once and uses the returned
// reference until it ends; a second call would destroy the first window and leave the earlier
// reference dangling.
class CarvingPagesTest : public MainFormTest {
protected:
    SendingForm& make()
    {
        m_sending = std::make_unique<SendingForm>();
        return *m_sending;
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, so its destructor still runs with
        // the base's set-up in place.
        m_sending.reset();
        // This flag is static and outlives the window. Clearing it keeps a test that stopped
        // halfway through from passing a raised flag on to the next one.
        CarvingPropertiesController::fillingControls = false;
        MainFormTest::TearDown();
    }
    std::unique_ptr<SendingForm> m_sending;
};

TEST_F(CarvingPagesTest, TheCarvingPageHoldsItsGroupsInOrderWithTheirPlaces)
{
    MainForm& form = make();
    // Page 1 is the Carving page; Vectoring and Importing follow as 2 and 3. Group order, control
    // order, cells and spans are all part of the expectation, so moving a control on the page
    // means changing this table too.
    expectPage(form.builder().ribbonPage(1),
               {
                   {"Carving Bits",
                    {"Global Carving Bit 0,0 2x1", "cleaningPassBox 0,1 2x1", "roughingBitButton 0,2",
                     "individualBitButton 1,2"}},
                   {"Carve Tools", row({"Carve Region", "Select Surface", "Carving Cutout"})},
                   {"Invert", row({"Invert Pattern"})},
                   {"Tabs", row({"Place Tabs"})},
                   {"Optimization",
                    {"featherButton 0,0 2x1", "Flip Feather 0,1", "Floor Feather 1,1", "draftButton 0,2 2x1",
                     "bitOptButton 0,3 2x1", "Auto Optimize 0,4 2x1", "Design Tips 0,5 2x1"}},
                   {"Pattern Tools", row({"Pattern Along Path", "Make Pattern", "Extract Patterns"})},
                   {"3D Modeling Tools",
                    row({"Puff", "Extrude", "sweepButton", "Revolve", "Tilt Tool", "Edge Profile"})},
                   {"Warp", row({"Warp Tool"})},
               });
    EXPECT_EQ(form.carvingProperties().controls().cleaningPass->text(), QStringLiteral("Cleaning\npass"));
    EXPECT_EQ(form.carvingProperties().controls().cleaningPass->toolTip(), QStringLiteral("Use cleaning pass for rasters"));
    // Each choice button carries its own exclusive group, in the catalogue's order.
    const std::pair<ComboToolButton*, QStringList> choices[] = {
        {form.carvingProperties().controls().feather,
         {"Feather None", "Feather eigth inch", "Feather quarter inch", "Feather half inch", "#customFeather"}},
        {form.carvingProperties().controls().draft, {"Draft None", "Draft Small", "Draft Medium", "Draft Large", "Draft Custom"}},
        {form.carvingProperties().controls().bitOpt,
         {"Bit Optimization None", "Bit Optimization Low", "Bit Optimization Medium", "Bit Optimization Best"}},
    };
    for (const auto& [button, names] : choices) {
        SCOPED_TRACE(button->objectName().toStdString());
        // The custom feather action is known by its role: its text follows the selection.
        QStringList texts;
        // The action is compared by pointer with the one registered under "#customFeather", and
        // that key stands in for its text. The other actions are listed by the text they show.
        for (QAction* a : button->actions())
            texts << (a == form.commands().action(QStringLiteral("#customFeather")) ? QStringLiteral("#customFeather") : a->text());
        EXPECT_EQ(texts, names);
        // The next line takes the first action of the list, so an empty list has to end the test
        // here.
        ASSERT_FALSE(button->actions().isEmpty());
        QActionGroup* group = button->actions().first()->actionGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->isExclusive());
        // The group must hold the same actions in the same order as the button's menu. An action
        // left out of the group could stay checked beside another choice.
        EXPECT_EQ(group->actions(), button->actions());
        // The choice buttons have no default action; a pick changes their icon and tool tip
        // instead. The sweep button works the other way and takes the picked action as its
        // default.
        EXPECT_EQ(button->defaultAction(), nullptr);
        EXPECT_EQ(button->iconSize(), QSize(40, 40));
    }
}

TEST_F(CarvingPagesTest, TheVectoringAndImportingPagesHoldTheirGroupsInOrder)
{
    MainForm& form = make();
    // The last two groups are written out because their boxes are not both in column 0: the skip
    // box sits in column 1 of its own group's grid, which the row helper cannot express.
    expectPage(form.builder().ribbonPage(2),
               {
                   {"Select Bit", row({"Select Bit"})},
                   {"Cut Path", row({"Cut Path", "Hide Cutout", "Flip Cut", "Edit Tabs"})},
                   {"Outline", row({"Outline Patterns", "Edit Outline Tool"})},
                   {"Rout Tools", row({"Rout Profiles", "Edit Profile", "Reverse Profile", "Edge Rout"})},
                   {"Gear", row({"Gear Tool"})},
                   {"Drill", row({"Drill Tool"})},
                   {"Mortise", row({"Mortise Tool"})},
                   {"Keyhole", row({"Keyhole Function"})},
                   {"Pocket", row({"Pocket Region"})},
                   {"Vector Group", row({"Vector Group"})},
                   {"Conform", {"conformBox 0,0"}},
                   {"Skip Rasters", {"skipRastersBox 0,1"}},
               });
    QCheckBox* conform = form.carvingProperties().controls().conform;
    // The conform box needs a third state to show a selection whose carvings disagree. The skip
    // box further down is expected to have just two.
    EXPECT_TRUE(conform->isTristate());
    EXPECT_EQ(conform->toolTip(), QStringLiteral("Conform Vector"));
    EXPECT_TRUE(conform->text().isEmpty());
    EXPECT_TRUE(conform->actions().contains(form.commands().action(QStringLiteral("Conform"))));
    EXPECT_FALSE(form.carvingProperties().controls().skipRasters->isTristate());
    EXPECT_TRUE(form.carvingProperties().controls().skipRasters->actions().contains(form.commands().action(QStringLiteral("Skip Raster"))));

    // Each pair is a group's title and the name of the single control in it. They often differ, as
    // with "Slicer" and "Import STL", so the two columns cannot be merged.
    const char* const imports[][2] = {
        {"Import Image", "Import Image"},
        {"3D Model", "Import 3D Model"},
        {"Download Scan", "Import Scan"},
        {"Tracing Image", "Import Tracing Image"},
        {"DXF Layout", "DXF Layout"},
        {"Slicer", "Import STL"},
        {"Import SVG", "Import SVG"},
        {"Fennimold", "Launch Pattern Fennimold"},
        {"Import G-Code", "Import G-Code"},
        {"CO2 Dragster", "Import CO2 Dragster"},
    };
    std::vector<GroupRow> rows;
    for (const auto& [title, name] : imports) {
        // These two groups lay their control out in a horizontal box, the others in a grid cell,
        // so the expected suffix is chosen by title: "Import SVG row", but "Import STL 0,0".
        const bool inRow = QLatin1String(title) == QLatin1String("Import SVG") ||
                           QLatin1String(title) == QLatin1String("Import G-Code");
        rows.push_back({title, {QLatin1String(name) + (inRow ? QStringLiteral(" row") : QStringLiteral(" 0,0"))}});
    }
    expectPage(form.builder().ribbonPage(3), rows);
    // The commands behind them are not in this window yet: nothing to click.
    // (A group's own button, shown when a narrow page collapses it, only opens the group.)
    for (QToolButton* button : form.builder().ribbonPage(3)->findChildren<QToolButton*>()) {
        if (button->objectName() != QLatin1String("collapsedGroupButton")) {
            EXPECT_FALSE(button->isEnabled()) << qPrintable(button->text());
        }
    }
}

TEST_F(CarvingPagesTest, WithoutABoardTheBitButtonsAreHiddenAndTheBoxesDisabled)
{
    MainForm& form = make();
    EXPECT_TRUE(form.carvingProperties().controls().roughingBit->isHidden());
    EXPECT_TRUE(form.carvingProperties().controls().individualBit->isHidden());
    EXPECT_FALSE(form.carvingProperties().controls().conform->isEnabled());
    EXPECT_FALSE(form.carvingProperties().controls().skipRasters->isEnabled());
    EXPECT_EQ(form.carvingProperties().controls().conform->checkState(), Qt::Unchecked);
    EXPECT_FALSE(form.carvingProperties().controls().skipRasters->isChecked());
    // The two feather switches start out enabled even without a board, unlike the boxes above.
    EXPECT_TRUE(form.commands().action(QStringLiteral("Flip Feather"))->isEnabled());
    EXPECT_TRUE(form.commands().action(QStringLiteral("Floor Feather"))->isEnabled());
}

TEST_F(CarvingPagesTest, APickFromTheFeatherMenuReachesItsSlotAndChangesTheFace)
{
    SendingForm& form = make();
    ComboToolButton* button = form.carvingProperties().controls().feather;
    QAction* quarter = form.commands().action(QStringLiteral("Feather quarter inch"));
    // An action that has been explicitly disabled ignores trigger(), and there is no board here to
    // enable it. Without this line nothing might be sent and the test would fail for the wrong
    // reason.
    quarter->setEnabled(true);
    quarter->trigger();
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_TRUE(form.sent[0].feather.set);
    // The record carries the feather in inches, not in board units.
    EXPECT_FLOAT_EQ(form.sent[0].feather.value, 0.25f);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Feather quarter inch"));
    // Equal cache keys mean the button shows the action's very icon, not one that merely looks the
    // same.
    EXPECT_EQ(button->icon().cacheKey(), quarter->icon().cacheKey());
}

TEST_F(CarvingPagesTest, APickedSweepBecomesTheButtonsDefault)
{
    MainForm& form = make();
    ComboToolButton* button = form.carvingProperties().controls().sweep;
    // The sweep button has a default before any pick, so a plain click has something to run from
    // the start.
    EXPECT_EQ(button->defaultAction(), form.commands().action(QStringLiteral("Sweep Rounded")));
    QAction* corner = form.commands().action(QStringLiteral("Sweep Corner"));
    corner->setEnabled(true);
    corner->trigger();
    EXPECT_EQ(button->defaultAction(), corner);
    // The spy is created after the pick, so it counts only the click below and not the trigger
    // that chose the new default.
    QSignalSpy sent(button, &QToolButton::triggered);
    button->click();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).at(0).value<QAction*>(), corner);
}

TEST_F(CarvingPagesTest, OneClickOnExtrudeSendsOneExtrudeRecord)
{
    SendingForm& form = make();
    QAction* extrude = form.commands().action(QStringLiteral("Extrude"));
    extrude->setEnabled(true);
    QToolButton* button = nullptr;
    // The button is found through its default action, because an action button on this page has no
    // fixed member to reach it by. If several buttons shared the action, the last one found would
    // be clicked.
    for (QToolButton* b : form.builder().ribbonPage(1)->findChildren<QToolButton*>())
        if (b->defaultAction() == extrude)
            button = b;
    ASSERT_NE(button, nullptr);
    button->click();
    // Exactly one record: a click travels through both the button and its action, and a slot
    // connected to both would send two.
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_TRUE(form.sent[0].extrude.set);
    // An extrude request also carries a surface value; the two fields must arrive in the same
    // record.
    EXPECT_EQ(form.sent[0].surface.value, 3);
}

TEST_F(CarvingPagesTest, OnlyAUserClickOnTheConformBoxSendsARecord)
{
    SendingForm& form = make();
    QCheckBox* box = form.carvingProperties().controls().conform;
    box->setEnabled(true);
    CarvingInfo info;
    info.conform.offered = true;
    info.conform.set = true;
    info.conform.mixed = true;
    form.carvingProperties().setCarvingInfo(nullptr, &info);
    // Enabled again because filling the controls sets their enabled state from the record and
    // board, and a disabled box ignores click().
    box->setEnabled(true);
    // Changing the state from code can emit the state signals but never clicked(). The list
    // staying empty shows that such a change is not mistaken for a user's choice and sent back to
    // the board.
    box->setCheckState(Qt::PartiallyChecked);
    EXPECT_TRUE(form.sent.isEmpty());
    // On a three-state box a click moves to the next state, here from partly checked to checked,
    // and does emit clicked().
    box->click();
    ASSERT_EQ(form.sent.size(), 1);
    EXPECT_TRUE(form.sent[0].conform.set);
}

// ---- The ribbon's view of the selection ----

namespace {

// A document page with a board view on a 12 x 8 in board at 128 units per
// inch that the test keeps.
struct Page {
    // Declared first, so it is destroyed last. The destructor body has already detached the view
    // and deleted the host by the time the board goes.
    std::unique_ptr<Board> board;
    // Turns null by itself if the window deletes the view area along with its tabs, which tells
    // the destructor not to delete it again.
    QPointer<ViewArea> host;
    // A plain pointer, to be used only while host is not null.
    BoardWin* view;
    // Stays null until open is called. Tests that only pass the board to setCarvingInfo never open
    // the page, and then there is no tab to remove.
    QPointer<MainForm> form;

    Page()
        : board(new Board(128, 12 * 128, 8 * 128, 96, Board::Inches, QStringLiteral("Plank"), false, false, false,
                          false))
    {
        board->machineTarget = QLatin1String(tarvishTargetName);
        host = new ViewArea;
        view = new BoardWin(host, "board");
        host->setChild(view, view);
        // The board belongs to this struct's unique_ptr, so the view is marked as not owning it;
        // with two owners it would be deleted twice.
        view->notOwner = true;
        view->setBoard(board.get());
    }
    ~Page()
    {
        // The tab and the registration are undone while the view area still exists, since both are
        // looked up by its pointer. Removing a tab does not delete its widget, so the delete below
        // is still needed.
        if (form && host) {
            form->documentTabs().tabWidget()->removeTab(form->documentTabs().tabWidget()->indexOf(host));
            form->documentTabs().unregisterView(host);
        }
        if (host) {
            // The view lets go of the board before it is destroyed, so nothing in its destruction
            // works on a board that is about to disappear.
            view->setBoard(nullptr);
            delete host;
        }
    }
    void open(MainForm& window)
    {
        form = &window;
        // The view is registered before its tab is added and made current, so the window already
        // knows it when the tab change is announced.
        window.documentTabs().registerView(host, host, nullptr);
        window.documentTabs().tabWidget()->addTab(host, QStringLiteral("Plank"));
        window.documentTabs().tabWidget()->setCurrentWidget(host);
    }
    // A closed rectangle in board units, selected.
    Carving* rectangle(double x, double y, double w, double h)
    {
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        // Corners run around the rectangle and the last edge comes from closing the path. For
        // (128, 128, 256, 64) they are (128,128), (384,128), (384,192) and (128,192), which is 2
        // by 0.5 inches.
        for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setAutoClose(true);
        c->setSelected(true, false);
        return c;
    }
};

QString checkedIn(QActionGroup* group)
{
    // Gives an empty string both for a missing group and for a group with nothing checked, so a
    // comparison with an expected name fails in either case without a crash.
    QAction* a = group ? group->checkedAction() : nullptr;
    return a ? a->text() : QString();
}

} // namespace

TEST_F(CarvingPagesTest, FeatherIsComparedInWholeBoardUnits)
{
    MainForm& form = make();
    Page page;
    // Fetched by its key and kept as a pointer, because its text changes from row to row.
    QAction* custom = form.commands().action(QStringLiteral("#customFeather"));
    QActionGroup* group = custom->actionGroup();
    struct Row {
        float inches;
        const char* checked;
        const char* customText;
    };
    // At 128 units per inch, 0.25 is 32 units and 0.5 is 64, both presets. 0.127 is 16.256, which
    // falls on the same 16 units as an eighth, and 0.001 is 0.128, which becomes 0 and counts as
    // none. 0.3 is 38.4 and matches no preset, so the custom action shows it.
    const Row rows[] = {
        {0.25f, "Feather quarter inch", "Feather: Custom"},
        {0.3f, "Feather: 0.3 Inch", "Feather: 0.3 Inch"},
        {0.001f, "Feather None", "Feather: Custom"},
        {0.5f, "Feather half inch", "Feather: Custom"},
        {0.127f, "Feather eigth inch", "Feather: Custom"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.inches);
        CarvingInfo info;
        info.feather.offered = true;
        info.feather.set = true;
        info.feather.value = row.inches;
        form.carvingProperties().setCarvingInfo(page.board.get(), &info);
        EXPECT_EQ(checkedIn(group), QLatin1String(row.checked));
        // The row after 0.3 also proves that the custom text goes back to its neutral form once a
        // preset applies again.
        EXPECT_EQ(custom->text(), QLatin1String(row.customText));
        EXPECT_TRUE(form.carvingProperties().controls().feather->isEnabled());
        EXPECT_EQ(form.carvingProperties().controls().feather->toolTip(), QLatin1String(row.checked));
    }
}

TEST_F(CarvingPagesTest, EachChoiceChecksTheActionOfItsValue)
{
    MainForm& form = make();
    Page page;
    struct Row {
        const char* what;
        std::function<void(CarvingInfo&)> fill;
        const char* checked;
        const char* customDraft;
    };
    // Each row fills one field of a fresh record. Draft 107 is no preset and appears as "Draft: 7"
    // on the custom action, while draft 2 checks a preset and resets that text. Level 10 still
    // counts as no optimization.
    const Row rows[] = {
        {"draft 107", [](CarvingInfo& i) { i.draft.offered = true, i.draft.value = 107; }, "Draft: 7", "Draft: 7"},
        {"draft 2", [](CarvingInfo& i) { i.draft.offered = true, i.draft.value = 2; }, "Draft Medium", "Draft: Custom"},
        {"opt 75", [](CarvingInfo& i) { i.optLevel.offered = true, i.optLevel.value = 75; }, "Bit Optimization Best",
         nullptr},
        {"opt 10", [](CarvingInfo& i) { i.optLevel.offered = true, i.optLevel.value = 10; }, "Bit Optimization None",
         nullptr},
        {"merge 13", [](CarvingInfo& i) { i.mergeType.offered = true, i.mergeType.value = 13; }, "Merge Additive (Abs)",
         nullptr},
        {"dither 9", [](CarvingInfo& i) { i.dither.offered = true, i.dither.value = 9; }, "Raster", nullptr},
        {"dither 3", [](CarvingInfo& i) { i.dither.offered = true, i.dither.value = 3; }, "Ordered (Bayer)", nullptr},
        {"clip 2", [](CarvingInfo& i) { i.clipType.offered = true, i.clipType.value = 2; }, "Clip Exclusive", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CarvingInfo info;
        row.fill(info);
        form.carvingProperties().setCarvingInfo(page.board.get(), &info);
        bool found = false;
        // The rows belong to different action groups, so the whole catalogue is searched for a
        // checked action with the expected text. This does not show that other actions are
        // unchecked.
        for (QAction* a : form.commands().catalogue())
            if (a->isChecked() && a->text() == QLatin1String(row.checked))
                found = true;
        EXPECT_TRUE(found) << row.checked;
        // Only the draft rows give a text for the custom action; the others leave it null and skip
        // this check.
        if (row.customDraft) {
            EXPECT_EQ(form.commands().action(QStringLiteral("Draft Custom"))->text(), QLatin1String(row.customDraft));
        }
    }
}

TEST_F(CarvingPagesTest, SizesComeFromTheRecordOnAPathBoardAndFromTheSelectionElsewhere)
{
    MainForm& form = make();
    Page page;
    page.open(form);
    page.rectangle(128, 128, 256, 64); // 2 x 0.5 in
    CarvingInfo info;
    info.width.offered = info.width.set = info.height.offered = info.height.set = true;
    // Chosen to differ from the rectangle, so the text reveals its source: the record would read
    // 3.000 by 4.000 inches, the selection 2.000 by 0.500.
    info.width.value = 384;
    info.height.value = 512;
    form.carvingProperties().setCarvingInfo(page.board.get(), &info);
    EXPECT_EQ(form.carvingProperties().controls().width->text(), QStringLiteral("2.000"));
    EXPECT_EQ(form.carvingProperties().controls().height->text(), QStringLiteral("0.500"));

    page.board->trajectoryBoard = true;
    form.carvingProperties().setCarvingInfo(page.board.get(), &info);
    EXPECT_EQ(form.carvingProperties().controls().width->text(), QStringLiteral("3.000"));
    EXPECT_EQ(form.carvingProperties().controls().height->text(), QStringLiteral("4.000"));
    page.board->trajectoryBoard = false;

    // Back on a plain board with the rectangle still selected, a width the record does not mark as
    // set leaves the entry empty. The selection supplies the number, but the record decides
    // whether one is shown.
    info.width.set = false;
    form.carvingProperties().setCarvingInfo(page.board.get(), &info);
    EXPECT_TRUE(form.carvingProperties().controls().width->text().isEmpty());
}

TEST_F(CarvingPagesTest, TheAngleEntryShowsAnAngleADiameterOrARadius)
{
    MainForm& form = make();
    Page page;
    QLabel* label = form.findChild<QLabel*>(QStringLiteral("angleLabel"));
    ASSERT_NE(label, nullptr);
    CarvingInfo drill;
    // 64 units at 128 per inch show as 0.500. The flag changes the label and radiusShowsDiameter,
    // which tell how the same entry is to be read.
    drill.radius.offered = drill.radius.set = drill.radiusIsDiameter = true;
    drill.radius.value = 64;
    form.carvingProperties().setCarvingInfo(page.board.get(), &drill);
    EXPECT_EQ(label->text(), QStringLiteral("Diameter:"));
    EXPECT_EQ(form.carvingProperties().controls().angle->text(), QStringLiteral("0.500"));
    EXPECT_TRUE(form.carvingProperties().angleShowsRadius);
    EXPECT_TRUE(form.carvingProperties().radiusShowsDiameter);

    // Copied from the drill so that only the diameter flag differs; the change of label can then
    // have no other cause.
    CarvingInfo circle = drill;
    circle.radiusIsDiameter = false;
    form.carvingProperties().setCarvingInfo(page.board.get(), &circle);
    EXPECT_EQ(label->text(), QStringLiteral("Radius:"));
    EXPECT_FALSE(form.carvingProperties().radiusShowsDiameter);

    CarvingInfo angle;
    angle.angle.offered = angle.angle.set = true;
    angle.angle.value = 45;
    form.carvingProperties().setCarvingInfo(page.board.get(), &angle);
    EXPECT_EQ(label->text(), QStringLiteral("Angle:"));
    EXPECT_EQ(form.carvingProperties().controls().angle->text(), QStringLiteral("45"));
    // Must drop back to false after the radius records above, or an angle typed next would be
    // taken for a radius.
    EXPECT_FALSE(form.carvingProperties().angleShowsRadius);
    EXPECT_FALSE(label->isHidden());
    EXPECT_FALSE(form.carvingProperties().controls().angle->isHidden());

    int trim = -1;
    // Looks up the tool's number by its action, so the test does not depend on the numbering. The
    // first test skips numbers without an action, which would otherwise match if the named action
    // were missing too.
    for (int t = 0; t <= 53 && trim < 0; ++t)
        if (form.commands().toolAction(t) && form.commands().toolAction(t) == form.commands().action(QStringLiteral("Trim Tool")))
            trim = t;
    ASSERT_GE(trim, 0);
    form.tools().setTool(trim);
    // Filled again with the same record after the tool change, so the entry disappears because of
    // the tool and not because the angle stopped being offered.
    form.carvingProperties().setCarvingInfo(page.board.get(), &angle);
    EXPECT_TRUE(label->isHidden());
    EXPECT_TRUE(form.carvingProperties().controls().angle->isHidden());
}

TEST_F(CarvingPagesTest, EditorBoardsHoldBackTheCommandsThatDoNotFitThem)
{
    MainForm& form = make();
    CarvingInfo all;
    // Offers everything the rows look at, so any command found disabled was held back by the kind
    // of board and not by the record.
    all.cutOut.offered = all.cutOut.set = all.cutOut.value = all.hCenter.offered = all.flipH.offered = all.feather.offered = true;
    all.hasPatternCarvings = all.mergeType.offered = all.tilt.offered = all.anySelected = true;
    all.rotate.offered = all.bit.offered = all.makePattern.offered = true;
    struct Row {
        const char* kind;
        bool editor, envelope, path;
        // Flip Cut, Center Horizontally, Flip Horizontally, feather, Merge
        // None, Cut, Open Board, Select Bit, Extract Patterns.
        std::array<bool, 9> enabled;
    };
    const Row rows[] = {
        {"plain", false, false, false, {true, true, true, true, true, true, true, true, true}},
        {"profile editor", true, false, false, {false, true, true, false, false, true, false, false, true}},
        {"envelope", false, true, false, {false, false, false, false, false, false, false, false, true}},
        {"path", false, false, true, {false, false, true, true, true, false, false, false, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // A new board for every row, so the flags of one kind cannot carry over into the next.
        Page page;
        page.board->editorBoard = row.editor;
        page.board->envelopeBoard = row.envelope;
        page.board->trajectoryBoard = row.path;
        form.carvingProperties().setCarvingInfo(page.board.get(), &all);
        // Must list the commands in the same order as the rows' arrays, because the two are
        // compared position by position. An envelope board, for example, keeps only the last
        // entry, Extract Patterns.
        const std::array<bool, 9> now = {
            form.commands().action(QStringLiteral("Flip Cut"))->isEnabled(),
            form.commands().action(QStringLiteral("Center Horizontally"))->isEnabled(),
            form.commands().action(QStringLiteral("Flip Horizontally"))->isEnabled(),
            form.carvingProperties().controls().feather->isEnabled(),
            form.commands().action(QStringLiteral("Merge None"))->isEnabled(),
            form.commands().action(QStringLiteral("Cut"))->isEnabled(),
            form.commands().action(QStringLiteral("Open Board"))->isEnabled(),
            form.commands().action(QStringLiteral("Select Bit"))->isEnabled(),
            form.commands().action(QStringLiteral("Extract Patterns"))->isEnabled(),
        };
        EXPECT_EQ(now, row.enabled);
    }
    // No board: the empty record leaves every carving control disabled.
    CarvingInfo none;
    form.carvingProperties().setCarvingInfo(nullptr, &none);
    for (const char* name : {"Flip Cut", "Cut Path", "Select Bit", "Extrude", "Auto Optimize", "Make Group"})
        EXPECT_FALSE(form.commands().action(QLatin1String(name))->isEnabled()) << name;
    EXPECT_FALSE(form.carvingProperties().controls().feather->isEnabled());
    EXPECT_FALSE(form.carvingProperties().controls().conform->isEnabled());
    EXPECT_FALSE(form.carvingProperties().controls().skipRasters->isEnabled());
    EXPECT_TRUE(form.carvingProperties().controls().depth->text().isEmpty());
}

TEST_F(CarvingPagesTest, AMixedSelectionShowsTheThreeStateBoxesPartlyChecked)
{
    MainForm& form = make();
    Page page;
    CarvingInfo info;
    // Set and mixed together mean that some of the selected carvings have the property and some do
    // not.
    info.pierce.offered = info.pierce.set = info.pierce.mixed = true;
    info.conform.offered = info.conform.set = info.conform.mixed = true;
    form.carvingProperties().setCarvingInfo(page.board.get(), &info);
    EXPECT_EQ(form.carvingProperties().controls().pierced->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(form.carvingProperties().controls().conform->checkState(), Qt::PartiallyChecked);
    // Filling must not leave the boxes' signals blocked or the flag raised; otherwise the user's
    // next click would be lost.
    EXPECT_FALSE(form.carvingProperties().controls().pierced->signalsBlocked());
    EXPECT_FALSE(form.carvingProperties().controls().conform->signalsBlocked());
    EXPECT_FALSE(CarvingPropertiesController::fillingControls);
}

TEST_F(CarvingPagesTest, FollowingTheSelectionNeverChangesTheProject)
{
    SendingForm& form = make();
    Page page;
    page.open(form);
    Carving* a = page.rectangle(128, 128, 256, 64);
    Carving* b = page.rectangle(512, 128, 128, 128);
    Undo* history = page.board->undoHistory();
    ASSERT_NE(history, nullptr);
    // Read after both rectangles exist, so whatever creating them added to the history is already
    // part of the baseline.
    const qsizetype events = history->events.size();
    const int position = history->position;
    const bool modified = history->modified;
    for (int round = 0; round < 20; ++round) {
        // The two conditions give all four combinations within the first four rounds: only b, only
        // a, both, then neither. The remaining rounds repeat them in changing order.
        a->setSelected(round % 3 != 0, false);
        b->setSelected(round % 2 == 0, false);
        // Goes through the window's board host, not straight to setCarvingInfo as the other tests
        // do, so gathering the record from the selection is covered as well.
        BoardCarving::updateCarvingInfo(page.board.get(), &form.boardHost());
    }
    // Both the board and the record may be null; this call must be as free of side effects as the
    // rounds before it.
    form.carvingProperties().setCarvingInfo(nullptr, nullptr);
    EXPECT_TRUE(form.sent.isEmpty());
    EXPECT_EQ(history->events.size(), events);
    // The position and the modified mark are checked besides the number of events, since either
    // could change without an event being added.
    EXPECT_EQ(history->position, position);
    EXPECT_EQ(history->modified, modified);
    EXPECT_FALSE(CarvingPropertiesController::fillingControls);
}

} // namespace carvingpagestests
