// Action states on real board pages of every kind, the context menus built
// from the enabled actions, and the shortcut table's keys.
#include "FilesFixture.h"
#include "mainwindow/MainFormBoardHost.h"
#include "mainwindow/MainFormEditorHost.h"
#include "mainwindow/ToolsController.h"

#include "board/BoardCarvingInfo.h"
#include "board/CarvingInfo.h"
#include "board/BoardRenderService.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/Vertex.h"
#include "core/TargetNames.h"
#include "editor/BoardEditor.h"
#include "mainwindow/AccountDialogProvider.h"
#include "mainwindow/ComboToolButton.h"
#include "compiler/dialogs/VectorGroupHost.h"
#include "mainwindow/providers/FileProviders.h"
#include "support/NullRenderService.h"
#include "views/GLWin.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QRandomGenerator>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace actionstatestests {

namespace {

class QuietRenderer : public NullRenderService {
public:
    QuietRenderer() { setInstance(this); }
    ~QuietRenderer() override { setInstance(nullptr); }
};

// Sharing is offered with a store to share to, Save as Template with a
// template catalogue: both are installed here, as the application does.
class OfferedStore : public ProjectShareProvider, public TemplateCatalogProvider {
public:
    OfferedStore()
    {
        ProjectShareProvider::setInstance(this);
        TemplateCatalogProvider::setInstance(this);
    }
    ~OfferedStore() override
    {
        ProjectShareProvider::setInstance(nullptr);
        TemplateCatalogProvider::setInstance(nullptr);
    }
    void share(QWidget*, const QByteArray&, const QString&, const QImage&, const QString&, const QStringList&,
               const QStringList&, std::function<QImage()>) override
    {
    }
    bool available() const override { return true; }
    bool skipToBoard(Fio*) override { return false; }
    void unlockCutouts(Board*, bool) override {}
    void repairShrunkRise(Board*) override {}
    bool scaleBoard(Board*, double, double) override { return false; }
};

enum Kind { NoView, Plain, Rotary, FourthAxis, SubEditor, Envelope, Trajectory, CarveOnScan, ImportPreview };
constexpr int KindCount = 9;

Board* boardOf(Kind kind, const char* target = tarvishTargetName)
{
    auto* board = new Board(128, 12 * 128, 8 * 128, 96, Board::Inches, QStringLiteral("Plank"), kind == ImportPreview,
                            kind == SubEditor || kind == Envelope, kind == Envelope, kind == Trajectory);
    board->machineTarget = QLatin1String(target);
    board->rotary = kind == Rotary;
    board->fourthAxis = kind == FourthAxis;
    board->sled = kind == CarveOnScan;
    return board;
}

} // namespace

class ActionStates : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        build();
    }
    MainForm& form() { return *m_form; }
    QAction* act(const char* name) { return form().commands().action(QString::fromUtf8(name)); }
    // Opens a page of that kind (none for NoView) and recomputes the states
    // for it.
    BoardWin* show(Kind kind, const char* target = tarvishTargetName)
    {
        BoardWin* view = nullptr;
        if (kind != NoView) {
            form().documentTabs().createWin(boardOf(kind, target), nullptr, false);
            view = form().activeWin();
        }
        form().updateActions(view);
        return view;
    }

    QuietRenderer renderer;
    OfferedStore store;
};

TEST_F(ActionStates, EnabledByTheKindOfBoard)
{
    struct Row {
        // Expected per kind, in the order of Kind.
        const char* expected;
        std::vector<const char*> actions;
    };
    const Row rows[] = {
        {"011100011",
         {"Save Board As", "Save as Template", "Share Project on Mallowyard...", "Compile Board", "Design Tips",
          "Oval Tool", "Round Corner Tool", "Rectangle Tool", "Rounded Rectangle Tool", "Scalloped Rectangle Tool",
          "Circle Tool", "Polygon Tool", "Star Tool", "Gear Tool", "Union", "Subtract", "Intersect", "Exclude",
          "Drill Tool", "Mortise Tool", "Square Tool", "Text Tool", "Edit Profile", "Rear Face", "Rear Face CW",
          "Rear Face CCW", "Rear Face 180", "Board Texture", "Lithopane Texture", "No Texture"}},
        {"011111111",
         {"Select All", "Toggle Construction Lines", "Toggle Grid", "Toggle Control Points", "Toggle Snap to Grid",
          "#centerGrid", "Toggle Snap to Edge", "Toggle Constraint Labels", "#autoRender", "Zoom", "Pan", "#pointer",
          "Add Vertex"}},
        {"011110111", {"Toggle Non-Endpoints"}},
        {"011100111",
         {"Toggle Perspective", "Rotate", "#pattern", "Front Face", "Front Face CW", "Front Face CCW", "Square Board",
          "Render Low", "Render Medium", "Render High", "Render Best", "Top Left", "Bottom Right"}},
        {"010000011", {"Edge Rout", "Keyhole Function"}},
        {"001100000", {"Look At"}},
        {"011110011",
         {"Arc Tool", "Cove Profile", "Classic Ogee Profile", "Roman Ogee Profile", "Cove and Bead Profile",
          "Connected Lines Tool", "Line Segment Tool", "Bezier Tool", "Smart Bezier Tool", "Trim Tool",
          "Shape Builder Tool", "#attach", "#detach", "Break Figure"}},
        {"011111011",
         {"Change to Line", "Change to Arc", "Change to Spline", "Make Horizontal", "Remove Vertex", "Toggle Tangent",
          "Make Equal", "Make Vertical"}},
        {"010000001", {"Work Rotated 90°"}},
    };
    for (int k = 0; k < KindCount; ++k) {
        show(Kind(k));
        for (const Row& row : rows) {
            const bool want = row.expected[k] == '1';
            for (const char* name : row.actions) {
                ASSERT_NE(act(name), nullptr) << name;
                EXPECT_EQ(act(name)->isEnabled(), want) << name << " kind " << k;
            }
        }
        // The tool buttons follow their rows.
        const bool plain = rows[0].expected[k] == '1';
        EXPECT_EQ(form().tools().buttons().utility.at(4)->isEnabled(), plain) << k;
        EXPECT_EQ(form().tools().buttons().rectangle->isEnabled(), plain) << k;
        EXPECT_EQ(form().viewSettings().controls().texture->isEnabled(), plain) << k;
        EXPECT_EQ(form().viewSettings().controls().rear->isEnabled(), plain) << k;
        EXPECT_EQ(form().viewSettings().controls().front->isEnabled(), rows[3].expected[k] == '1') << k;
        EXPECT_EQ(form().tools().buttons().line->isEnabled(), rows[6].expected[k] == '1') << k;
        EXPECT_EQ(form().tools().buttons().circle->isEnabled(), rows[6].expected[k] == '1') << k;
    }
}

TEST_F(ActionStates, NoViewLeavesUndoRedoAndTheRibbonAlone)
{
    show(Plain);
    act("Undo")->setEnabled(true);
    act("Redo")->setEnabled(true);
    form().updateActions(nullptr);
    EXPECT_TRUE(act("Undo")->isEnabled());
    EXPECT_TRUE(act("Redo")->isEnabled());
    for (const char* name : {"Select All", "Save Board As", "Rotate", "Arc Tool", "Change to Line", "Save Board"})
        EXPECT_FALSE(act(name)->isEnabled()) << name;

    // With a view they follow its history: nothing to undo yet.
    form().updateActions(form().activeWin());
    EXPECT_FALSE(act("Undo")->isEnabled());
    EXPECT_FALSE(act("Redo")->isEnabled());
}

TEST_F(ActionStates, CompileGCodeOnlyForTheNewerLine)
{
    const std::pair<const char*, bool> rows[] = {
        {tarvishTargetName, true}, {tarvish2TargetName, true}, {klmTargetName, false}};
    for (const auto& [target, offered] : rows) {
        show(Plain, target);
        EXPECT_EQ(act("Compile GCode")->isEnabled(), offered) << target;
        EXPECT_TRUE(act("Compile Board")->isEnabled()) << target;
    }
    show(Envelope);
    EXPECT_FALSE(act("Compile GCode")->isEnabled());
}

TEST_F(ActionStates, SaveBoardOnlyAfterAChange)
{
    BoardWin* view = show(Plain);
    EXPECT_FALSE(act("Save Board")->isEnabled());
    markModified(view->board());
    form().updateActions();
    EXPECT_TRUE(act("Save Board")->isEnabled());

    // An editor's board is never saved from here.
    BoardWin* editor = show(SubEditor);
    markModified(editor->board());
    form().updateActions();
    EXPECT_FALSE(act("Save Board")->isEnabled());
}

TEST_F(ActionStates, CheckMarksFollowTheView)
{
    BoardWin* view = show(Plain);
    BoardWin::Options options = view->getOptions();
    options.viewGrid = true;
    options.snapEdge = true;
    options.perspective = false;
    options.texture = true;
    options.renderQuality = 1;
    view->setOptions(options);
    form().updateActions(view);
    EXPECT_TRUE(act("Toggle Grid")->isChecked());
    EXPECT_TRUE(act("Toggle Snap to Edge")->isChecked());
    EXPECT_FALSE(act("Toggle Perspective")->isChecked());
    EXPECT_TRUE(act("Board Texture")->isChecked());
    EXPECT_EQ(form().viewSettings().controls().renderQuality->defaultAction(), act("Render Best"));

    options.texture = false;
    options.renderQuality = 7;
    view->setOptions(options);
    form().updateActions(view);
    EXPECT_TRUE(act("No Texture")->isChecked());
    EXPECT_EQ(form().viewSettings().controls().renderQuality->defaultAction(), act("Render Medium"));
}

// Each page keeps its own view options; switching tabs shows the marks of
// the page in front, and closing the last page leaves them as they were.
TEST_F(ActionStates, CheckMarksFollowThePageInFrontThroughATabSwitch)
{
    using Options = BoardWin::Options;
    struct Row {
        const char* key;
        bool Options::*member;
    };
    const Row rows[] = {
        {"Toggle Perspective", &Options::perspective},
        {"#autoRender", &Options::render},
        {"Toggle Construction Lines", &Options::viewLines},
        {"Toggle Grid", &Options::viewGrid},
        {"Toggle Control Points", &Options::viewControlPoints},
        {"Toggle Non-Endpoints", &Options::endPointsOnly},
        {"Toggle Snap to Grid", &Options::snapGrid},
        {"Toggle Snap to Edge", &Options::snapEdge},
        {"Toggle Constraint Labels", &Options::viewLabels},
        {"#centerGrid", &Options::centerGrid},
        {"Board Texture", &Options::texture},
    };
    BoardWin* first = show(Plain);
    QWidget* firstPage = form().documentTabs().tabWidget()->currentWidget();
    Options on = first->getOptions();
    for (const Row& row : rows)
        on.*row.member = true;
    first->setOptions(on);
    BoardWin* second = show(Plain);
    QWidget* secondPage = form().documentTabs().tabWidget()->currentWidget();
    Options off = second->getOptions();
    for (const Row& row : rows)
        off.*row.member = false;
    second->setOptions(off);

    form().documentTabs().tabWidget()->setCurrentWidget(firstPage);
    for (const Row& row : rows)
        EXPECT_TRUE(act(row.key)->isChecked()) << row.key << " on the first page";
    form().documentTabs().tabWidget()->setCurrentWidget(secondPage);
    for (const Row& row : rows)
        EXPECT_FALSE(act(row.key)->isChecked()) << row.key << " on the second page";
    // The texture's group carries the mark to the one shown.
    EXPECT_TRUE(act("No Texture")->isChecked());
    EXPECT_FALSE(act("Lithopane Texture")->isChecked());

    // Recomputed for no view: the marks stay, the commands are withdrawn.
    form().updateActions(nullptr);
    EXPECT_FALSE(act("Toggle Grid")->isChecked());
    EXPECT_FALSE(act("Toggle Grid")->isEnabled());
    EXPECT_TRUE(act("No Texture")->isChecked());
}

// Look At is shown and offered for the turned page in front only, whichever
// tab the user comes from.
TEST_F(ActionStates, LookAtFollowsTheTurnedPageThroughATabSwitch)
{
    EXPECT_FALSE(act("Look At")->isVisible()) << "the start state";
    show(Rotary);
    QWidget* rotary = form().documentTabs().tabWidget()->currentWidget();
    show(Plain);
    QWidget* plain = form().documentTabs().tabWidget()->currentWidget();
    struct Row {
        QWidget* page;
        bool shown;
    };
    for (const Row& row : {Row{rotary, true}, Row{plain, false}, Row{rotary, true}}) {
        form().documentTabs().tabWidget()->setCurrentWidget(row.page);
        EXPECT_EQ(act("Look At")->isVisible(), row.shown);
        EXPECT_EQ(act("Look At")->isEnabled(), row.shown);
    }
}

// Paste follows the clipboard as the user copies and clears it, and the
// page in front as pages open.
TEST_F(ActionStates, PasteFollowsTheClipboardAndThePage)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    EXPECT_FALSE(act("Paste")->isEnabled()) << "the start state";
    // The clipboard owns what it is given: each copy is a new one.
    auto copyCarvings = [clipboard] {
        auto* carvings = new QMimeData;
        carvings->setData(QStringLiteral("application/vnd.tykworks.carv"), QByteArray("carvings"));
        clipboard->setMimeData(carvings);
    };
    copyCarvings();
    EXPECT_FALSE(act("Paste")->isEnabled()) << "no page to paste into";
    show(Plain);
    EXPECT_TRUE(act("Paste")->isEnabled()) << "a page opened";
    clipboard->setText(QStringLiteral("words"));
    EXPECT_FALSE(act("Paste")->isEnabled()) << "only text copied";
    copyCarvings();
    EXPECT_TRUE(act("Paste")->isEnabled()) << "copied again";
    clipboard->clear();
    EXPECT_FALSE(act("Paste")->isEnabled()) << "cleared";
}

TEST_F(ActionStates, TheTrimToolRecomputesTheStatesOnlyOnEntering)
{
    show(Plain);
    form().tools().setTool(MainForm::PointerTool);
    act("Select All")->setEnabled(false);
    act("Trim Tool")->trigger();
    EXPECT_TRUE(act("Select All")->isEnabled());
    // Chosen again: nothing is recomputed.
    act("Select All")->setEnabled(false);
    act("Trim Tool")->trigger();
    EXPECT_FALSE(act("Select All")->isEnabled());
    // Leaving it recomputes them.
    act("Circle Tool")->trigger();
    EXPECT_TRUE(act("Select All")->isEnabled());
}

// The tools' check mark through a user's choices: the tool group passes it
// among its members, the pattern and tilt tools outside the group carry it
// while current, and the window's own choice of the pointer marks it even
// while the pointer is withdrawn (no page left).
TEST_F(ActionStates, TheToolMarkFollowsTheChosenTool)
{
    const char* const marked[] = {"#pointer", "Rectangle Tool", "#pattern", "Tilt Tool"};
    struct Row {
        const char* step;
        std::function<void()> take;
        std::vector<const char*> checked;
    };
    auto choose = [this](const char* key) {
        return [this, key] {
            act(key)->setEnabled(true);
            act(key)->trigger();
        };
    };
    show(Plain);
    const Row rows[] = {
        {"rectangle", choose("Rectangle Tool"), {"Rectangle Tool"}},
        {"pattern", choose("#pattern"), {"Rectangle Tool", "#pattern"}},
        {"tilt", choose("Tilt Tool"), {"Rectangle Tool", "Tilt Tool"}},
        {"rectangle again", choose("Rectangle Tool"), {"Rectangle Tool"}},
        {"pointer", choose("#pointer"), {"#pointer"}},
        {"tilt from the pointer", choose("Tilt Tool"), {"#pointer", "Tilt Tool"}},
        {"the window's pointer without a page",
         [this, choose] {
             choose("Rectangle Tool")();
             form().updateActions(nullptr);
             ASSERT_FALSE(act("#pointer")->isEnabled());
             form().tools().setTool(MainForm::PointerTool);
         },
         {"#pointer"}},
    };
    for (const Row& row : rows) {
        row.take();
        for (const char* key : marked) {
            const bool expected = std::find_if(row.checked.begin(), row.checked.end(), [key](const char* each) {
                                      return qstrcmp(each, key) == 0;
                                  }) != row.checked.end();
            EXPECT_EQ(act(key)->isChecked(), expected) << row.step << ": " << key;
        }
    }
    EXPECT_EQ(form().tools().currentTool(), MainForm::PointerTool);
}

// A view option given from outside the view's options takes its command's
// mark: the Board Setup box that carries it, clicked by the user, and the
// vector group panel's request for a view without wood.
TEST_F(ActionStates, TheMarksGivenFromOutsideTheViewReachTheirCommands)
{
    BoardWin* view = show(Plain);
    ASSERT_NE(view, nullptr);
    QCheckBox* centre = form().findChild<QCheckBox*>(QStringLiteral("snapCenterGridCheckBox"));
    QCheckBox* autoRender = nullptr;
    for (QCheckBox* box : form().findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Auto Re-Render"))
            autoRender = box;
    }
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(autoRender, nullptr);
    struct Row {
        QCheckBox* box;
        const char* key;
        bool BoardWin::Options::*option;
    };
    for (const Row& row : {Row{centre, "#centerGrid", &BoardWin::Options::centerGrid},
                           Row{autoRender, "#autoRender", &BoardWin::Options::render}}) {
        for (int click = 0; click < 2; ++click) {
            row.box->click();
            EXPECT_EQ(act(row.key)->isChecked(), row.box->isChecked()) << row.key << " click " << click;
            EXPECT_EQ(view->getOptions().*row.option, row.box->isChecked()) << row.key << " click " << click;
        }
    }

    act("Board Texture")->trigger();
    ASSERT_TRUE(act("Board Texture")->isChecked());
    form().editorHost().ensurePanelHost();
    ASSERT_NE(VectorGroupHost::instance(), nullptr);
    VectorGroupHost::instance()->checkNoTexture();
    EXPECT_TRUE(act("No Texture")->isChecked());
    EXPECT_FALSE(act("Board Texture")->isChecked());
}

// The input bar's Flatten box is shown for a turned page in front, its
// Pierced box for any other, through each tab switch and from the start.
TEST_F(ActionStates, TheInputBarsBoxesFollowThePageInFront)
{
    QAction* flatten = form().commands().action(QStringLiteral("#flattenBox"));
    QAction* pierced = form().commands().action(QStringLiteral("#piercedBox"));
    ASSERT_TRUE(flatten && pierced);
    EXPECT_FALSE(flatten->isVisible()) << "the start state";
    EXPECT_TRUE(pierced->isVisible()) << "the start state";
    QWidget* pages[3] = {};
    const Kind kinds[3] = {Plain, Rotary, FourthAxis};
    for (int i = 0; i < 3; ++i) {
        show(kinds[i]);
        pages[i] = form().documentTabs().tabWidget()->currentWidget();
    }
    for (int i : {0, 1, 0, 2, 0}) {
        form().documentTabs().tabWidget()->setCurrentWidget(pages[i]);
        const bool turned = kinds[i] != Plain;
        EXPECT_EQ(flatten->isVisible(), turned) << i;
        EXPECT_EQ(pierced->isVisible(), !turned) << i;
    }
}

// Edge Profile's mark shows what its outcome leaves the shapes with: nothing
// selected (the user is told so), or a shape without an edge profile whose
// dialog was not accepted, leaves it unchecked though the click checked it.
TEST_F(ActionStates, EdgeProfileIsCheckedAsItsOutcomeLeavesTheShapes)
{
    BoardWin* view = show(Plain);
    QAction* profile = act("Edge Profile");
    profile->setEnabled(true);
    profile->trigger();
    EXPECT_FALSE(profile->isChecked()) << "nothing selected";
    ASSERT_FALSE(prompts().asked.isEmpty());
    EXPECT_EQ(prompts().asked.last().title, QStringLiteral("Edge Profile"));

    auto* shape = new Carving(view->board(), 0, Carving::OvalOutline);
    BoardEditor::addCircleVertices(shape, 300, 300, 40);
    shape->setAutoClose(true);
    shape->setSelected(true, false);
    profile->setEnabled(true);
    profile->trigger();
    EXPECT_FALSE(profile->isChecked()) << "a shape without one, not accepted";
}

// The render quality and the light position are checked as the view in
// front has them whenever its selection is shown; a sub-editor's record
// leaves both as they were.
TEST_F(ActionStates, TheRenderQualityAndTheLightFollowTheViewInFront)
{
    struct LightKept {
        int saved = GLWin::_lightPos;
        ~LightKept() { GLWin::_lightPos = saved; }
    } kept;
    struct Row {
        int quality;
        int light;
        const char* qualityKey;
        const char* lightKey;
    };
    // The views' light positions run across the top, then the centre's
    // right before its left; one out of range shows as the first.
    const Row rows[] = {
        {1, 2, "Render Best", "Top Right"},   {2, 3, "Render High", "Center Right"},
        {3, 4, "Render Low", "Center Left"},  {0, -1, "Render Medium", "Top Left"},
        {7, 7, "Render Medium", "Bottom Right"},
    };
    BoardWin* view = show(Plain);
    for (const Row& row : rows) {
        view->options.renderQuality = row.quality;
        GLWin::_lightPos = row.light;
        form().updateActions(view);
        EXPECT_TRUE(act(row.qualityKey)->isChecked()) << row.quality;
        EXPECT_TRUE(act(row.lightKey)->isChecked()) << row.light;
    }
    BoardWin* editor = show(SubEditor);
    editor->options.renderQuality = 1;
    GLWin::_lightPos = 1;
    form().updateActions(editor);
    EXPECT_TRUE(act("Render Medium")->isChecked());
    EXPECT_TRUE(act("Bottom Right")->isChecked());
}

// The input bar's angle is no value of the trim tool: its label and field
// are hidden while that tool is current, and come back with the next tool.
TEST_F(ActionStates, TheInputBarsAngleIsHiddenForTheTrimTool)
{
    show(Plain);
    QAction* label = form().commands().action(QStringLiteral("#angleLabel"));
    QAction* field = form().commands().action(QStringLiteral("#angleField"));
    ASSERT_TRUE(label && field);
    auto* labelWidget = form().findChild<QLabel*>(QStringLiteral("angleLabel"));
    ASSERT_NE(labelWidget, nullptr);
    for (const char* tool : {"Trim Tool", "Circle Tool", "Trim Tool", "#pointer"}) {
        act(tool)->trigger();
        const bool trimming = qstrcmp(tool, "Trim Tool") == 0;
        EXPECT_EQ(label->isVisible(), !trimming) << tool;
        EXPECT_EQ(field->isVisible(), !trimming) << tool;
        EXPECT_EQ(labelWidget->isHidden(), trimming) << tool;
    }
}

// A profile editor takes the drawing bar's polygon place for its profile
// tools and gives it back; from the start the polygon tools are shown.
TEST_F(ActionStates, TheProfileToolsStandInThePolygonToolsPlaceForAProfileEditor)
{
    QAction* profile = form().tools().buttons().profileEntry;
    QAction* polygon = form().tools().buttons().polygonEntry;
    ASSERT_TRUE(profile && polygon);
    EXPECT_FALSE(profile->isVisible());
    EXPECT_TRUE(polygon->isVisible());
    for (bool editing : {true, false, true, false}) {
        form().viewSettings().setProfileEditToolMode(editing);
        EXPECT_EQ(profile->isVisible(), editing);
        EXPECT_EQ(polygon->isVisible(), !editing);
    }
}

// The full-resolution preview's mark is what the board was last asked for,
// with or without a page (a board's own call goes the same way).
TEST_F(ActionStates, PreviewFullResIsCheckedAsItWasAskedFor)
{
    QAction* preview = act("Preview Full Res");
    for (bool on : {true, false}) {
        form().viewSettings().setFullResPreview(on);
        EXPECT_EQ(preview->isChecked(), on) << "no page " << on;
    }
    show(Plain);
    for (bool on : {true, false, true}) {
        form().boardHost().setFullResPreview(on);
        EXPECT_EQ(preview->isChecked(), on) << "a plain page " << on;
    }
}

// Floor Feather shows a value the whole selection shares; a mixed one
// unchecks it, one not offered unchecks and withdraws it, a record that
// leaves it unset keeps the mark; a sub-editor's record offers it not.
TEST_F(ActionStates, FloorFeatherShowsTheValueTheSelectionShares)
{
    BoardWin* view = show(Plain);
    QAction* floor = act("Floor Feather");
    struct Row {
        const char* step;
        bool offered, set, value, mixed;
        bool enabled, checked;
    };
    const Row rows[] = {
        {"shared on", true, true, true, false, true, true},
        {"not set", true, false, false, false, true, true},
        {"mixed", true, true, true, true, true, false},
        {"shared on again", true, true, true, false, true, true},
        {"not offered", false, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        CarvingInfo info;
        info.floorFeather.offered = row.offered;
        info.floorFeather.set = row.set;
        info.floorFeather.value = row.value;
        info.floorFeather.mixed = row.mixed;
        form().carvingProperties().setCarvingInfo(view->board(), &info);
        EXPECT_EQ(floor->isEnabled(), row.enabled) << row.step;
        EXPECT_EQ(floor->isChecked(), row.checked) << row.step;
    }
    BoardWin* editor = show(SubEditor);
    CarvingInfo shared;
    shared.floorFeather.offered = shared.floorFeather.set = shared.floorFeather.value = true;
    form().carvingProperties().setCarvingInfo(editor->board(), &shared);
    EXPECT_FALSE(floor->isEnabled());
    EXPECT_FALSE(floor->isChecked());
}

// The six commands that several parts of the window used to set, each by
// its own rule: a tab switch and the selection change after it must leave
// every one of them the same.
TEST_F(ActionStates, TheSixKeepOneStateThroughATabSwitchAndASelectionChange)
{
    struct Accounts : AccountDialogProvider {
        Accounts() { setInstance(this); }
        ~Accounts() override { setInstance(nullptr); }
        void runManageDialog() override {}
    } accounts;
    struct Row {
        Kind kind;
        const char* target;
        bool laser;
        bool edited; // one undoable, unsaved change
        // Save Board, Undo, Redo, Edit Profile, Roughing, New from Gallery,
        // Sign Maker, Manage.
        const char* expected;
    };
    const Row rows[] = {
        {Plain, tarvishTargetName, false, true, "11011001"},
        {Plain, tarvishTargetName, false, false, "00011001"},
        {Plain, tarvish2TargetName, false, true, "11011001"},
        {Plain, tarvishTargetName, true, false, "00010001"},
        {Plain, klmTargetName, false, true, "11010001"},
        {Rotary, tarvish2TargetName, false, false, "00011001"},
        {SubEditor, tarvishTargetName, false, true, "01000001"},
        {Envelope, tarvishTargetName, false, false, "00000001"},
        {Trajectory, tarvishTargetName, false, true, "01000001"},
    };
    const char* const names[] = {"Save Board", "Undo",  "Redo", "Edit Profile", "Roughing", "New from Gallery…",
                                 "Sign Maker…", "Manage ..."};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.target) + " kind " + std::to_string(row.kind) + (row.laser ? " laser" : "") +
                     (row.edited ? " edited" : ""));
        Board* board = boardOf(row.kind, row.target);
        board->laser = row.laser;
        form().documentTabs().createWin(board, nullptr, false);
        QWidget* page = form().documentTabs().tabWidget()->currentWidget();
        auto* carving = new Carving(board, 0, Carving::VectorOutline);
        for (QPointF p : {QPointF(100, 100), QPointF(228, 100), QPointF(228, 164), QPointF(100, 164)})
            carving->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        carving->setAutoClose(true);
        // Drawing it is no change of the user's: the page starts unchanged.
        Undo* history = board->undoHistory();
        history->clear();
        history->setState(false, false, false);
        if (row.edited) {
            history->checkPoint(QStringLiteral("Edit Carving"));
            carving->setName(QStringLiteral("edited"));
            carving->setCutOut(true);
            markModified(board);
        }
        // Another page in front, then back to this one.
        form().documentTabs().createWin(boardOf(Plain), nullptr, false);
        form().documentTabs().tabWidget()->setCurrentWidget(page);
        ASSERT_EQ(form().activeWin()->board(), board);
        auto expectStates = [&](const char* when) {
            for (size_t n = 0; n < std::size(names); ++n)
                EXPECT_EQ(act(names[n])->isEnabled(), row.expected[n] == '1') << names[n] << " " << when;
        };
        expectStates("after the tab switch");

        carving->setSelected(true, false);
        BoardCarving::updateCarvingInfo(board, &form().boardHost());
        expectStates("after the selection change");
    }
}

TEST_F(ActionStates, MakePatternIsOfferedForAGroupJustMade)
{
    BoardWin* view = show(Plain);
    ASSERT_TRUE(view);
    Board* board = view->board();
    auto* editor = dynamic_cast<BoardEditor*>(view);
    ASSERT_TRUE(editor);
    const auto square = [board](double x) {
        auto* c = new Carving(board, 0, Carving::VectorOutline);
        for (QPointF p : {QPointF(x, 100), QPointF(x + 128, 100), QPointF(x + 128, 228), QPointF(x, 228)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setAutoClose(true);
        return c;
    };
    Carving* a = square(100);
    Carving* b = square(400);
    a->setSelected(true, false);
    b->setSelected(true, false);
    editor->selBoard = board;
    editor->selFaceIndex = 0;
    BoardCarving::updateCarvingInfo(board, &form().boardHost());
    // Two carvings make no pattern; their group does, right after Ctrl+G.
    EXPECT_FALSE(act("Make Pattern")->isEnabled());
    act("Make Group")->trigger();
    ASSERT_TRUE(dynamic_cast<CarvingGroup*>(a->parent));
    EXPECT_TRUE(a->parent->selected);
    EXPECT_TRUE(act("Make Pattern")->isEnabled());
}

// ---- Context menus ----

namespace {

// Every submenu entry of the menu holds something; no separator starts or
// ends a menu or follows another.
void expectTidy(QMenu* menu, const std::string& where)
{
    const QList<QAction*> entries = menu->actions();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction* entry = entries[i];
        if (entry->isSeparator()) {
            EXPECT_NE(i, 0) << where << " starts with a separator";
            EXPECT_NE(i, entries.size() - 1) << where << " ends with a separator";
            if (i > 0) {
                EXPECT_FALSE(entries[i - 1]->isSeparator()) << where << " two separators at " << i;
            }
        }
        if (QMenu* sub = entry->menu()) {
            EXPECT_FALSE(sub->actions().isEmpty()) << where << " empty submenu " << sub->title().toStdString();
            EXPECT_TRUE(entry->isEnabled()) << where;
            expectTidy(sub, where + "/" + sub->title().toStdString());
        }
    }
}

// The actions of the context menu, in the order of the menu.
const char* const menuActions[] = {
    "Center Horizontally", "Center Vertically", "Center Both", "Center Group Horizontally", "Center Group Vertically",
    "Center Group Both", "Align Top", "Align Bottom", "Align Left", "Align Right", "Align Center Horizontally",
    "Align Center Vertically", "Mirror Horizontally", "Mirror Vertically", "Mirror Diagonally", "Mirror All",
    "Flip Vertically", "Flip Horizontally", "Rotate 90° CW", "Rotate 90° CCW", "Rotate 180°", "Outline Patterns",
    "Crop Pattern", "Offset Path", "Simplify Path", "Edit Outline Tool", "Place Tabs", "Hide Carving", "Invert Pattern",
    "Pattern Along Path", "Make Pattern", "Tilt Tool", "Warp Tool", "Position Group", "Join as Union", "Edit Text",
    "Replace Pattern", "Clean Up Pattern...", "Text Along Path", "Remove Text Along Path", "Select Bit", "Vector Group",
    "Pocket Region", "Make Group", "Ungroup", "Feather None", "Feather eigth inch", "Feather quarter inch",
    "Feather half inch", "#customFeather", "Flip Feather", "Draft None", "Draft Small", "Draft Medium", "Draft Large",
    "Draft Custom", "Merge None", "Merge Additive", "Merge Subtractive", "Merge Additive (Abs)",
    "Bit Optimization None", "Bit Optimization Low", "Bit Optimization Medium", "Bit Optimization Best",
    "Remove Cutout", "Delete", "Copy", "Duplicate", "Paste", "Select All",
};

// The enabled menu actions reached through the menu and its submenus.
QList<QAction*> reached(QMenu* menu)
{
    QList<QAction*> found;
    for (QAction* entry : menu->actions()) {
        if (entry->menu())
            found += reached(entry->menu());
        else if (!entry->isSeparator())
            found.append(entry);
    }
    return found;
}

} // namespace

TEST_F(ActionStates, ContextMenusHoldTheEnabledActionsTidily)
{
    show(Plain);
    QRandomGenerator random(90);
    for (int round = 0; round < 300; ++round) {
        QList<QAction*> enabled;
        // Some rounds enable almost nothing, some almost everything.
        const quint32 chance = random.bounded(101u);
        for (const char* name : menuActions) {
            QAction* entry = act(name);
            ASSERT_NE(entry, nullptr) << name;
            const bool on = random.bounded(100u) < chance;
            entry->setEnabled(on);
            if (on)
                enabled.append(entry);
        }
        QMenu menu;
        // Half the rounds start from a menu that already holds something.
        if (round % 2)
            menu.addAction(QStringLiteral("Own entry"));
        const qsizetype before = menu.actions().size();
        const bool grew = form().commands().addEnabledActions(&menu, false);
        EXPECT_EQ(grew, !enabled.isEmpty()) << round;
        EXPECT_EQ(grew, menu.actions().size() > before) << round;
        expectTidy(&menu, "round " + std::to_string(round));

        QList<QAction*> got = reached(&menu);
        if (round % 2)
            got.removeFirst();
        EXPECT_EQ(got, enabled) << round;
    }
}

TEST_F(ActionStates, TheModelImportPreviewGetsNoContextMenu)
{
    show(ImportPreview);
    for (const char* name : menuActions)
        act(name)->setEnabled(true);
    QMenu menu;
    EXPECT_FALSE(form().commands().addEnabledActions(&menu, true));
    EXPECT_TRUE(menu.actions().isEmpty());
    QMenu owned;
    owned.addAction(QStringLiteral("Own entry"));
    EXPECT_FALSE(form().commands().addEnabledActions(&owned, true));
    EXPECT_EQ(owned.actions().size(), 1);
}

TEST_F(ActionStates, SubmenusAreRefilledEachTime)
{
    show(Plain);
    for (const char* name : menuActions)
        act(name)->setEnabled(false);
    act("Mirror All")->setEnabled(true);
    QMenu first;
    ASSERT_TRUE(form().commands().addEnabledActions(&first, false));
    ASSERT_EQ(first.actions().size(), 1);
    QMenu* mirror = first.actions().at(0)->menu();
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->title(), QStringLiteral("Mirror"));
    EXPECT_EQ(mirror->actions(), QList<QAction*>{act("Mirror All")});

    act("Mirror All")->setEnabled(false);
    act("Mirror Vertically")->setEnabled(true);
    QMenu second;
    ASSERT_TRUE(form().commands().addEnabledActions(&second, false));
    EXPECT_EQ(mirror->actions(), QList<QAction*>{act("Mirror Vertically")});
}

// A submenu the filling gives entries is offered, whatever state a
// disabled window left its entry in.
TEST_F(ActionStates, ASubmenuGivenEntriesIsOffered)
{
    show(Plain);
    for (const char* name : menuActions)
        act(name)->setEnabled(false);
    act("Mirror All")->setEnabled(true);
    QMenu* mirror = form().commands().propertyMenu(QStringLiteral("Mirror"));
    ASSERT_NE(mirror, nullptr);
    mirror->menuAction()->setEnabled(false);
    QMenu menu;
    ASSERT_TRUE(form().commands().addEnabledActions(&menu, false));
    EXPECT_TRUE(mirror->menuAction()->isEnabled());
    EXPECT_EQ(menu.actions(), QList<QAction*>{mirror->menuAction()});
}

// ---- Shortcuts ----

TEST_F(ActionStates, EachKeyReachesOneAction)
{
    // Every key the window's actions carry belongs to exactly one of them.
    QHash<QString, QStringList> owners;
    for (QAction* entry : form().commands().catalogue()) {
        for (const QKeySequence& key : entry->shortcuts())
            owners[key.toString(QKeySequence::PortableText)].append(entry->text());
    }
    EXPECT_FALSE(owners.isEmpty());
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": " << it.value().join(", ").toStdString();
    // The three keys the table names twice stay with alignment and centring.
    const std::pair<const char*, const char*> kept[] = {
        {"Alt+Shift+H", "Center Group Horizontally"},
        {"Alt+Shift+L", "Align Left"},
        {"Alt+Shift+R", "Align Right"},
    };
    for (const auto& [key, name] : kept)
        EXPECT_EQ(owners.value(QString::fromUtf8(key)), QStringList{QString::fromUtf8(name)}) << key;

    // Each tip names its key once, at the end.
    for (QAction* entry : form().commands().catalogue()) {
        if (entry->shortcut().isEmpty())
            continue;
        const QString key = entry->shortcut().toString(QKeySequence::PortableText);
        const QString suffix = QStringLiteral(" (") + key + QLatin1Char(')');
        if (!entry->toolTip().contains(QLatin1Char('(')))
            continue; // keys given with the catalogue keep their plain tips
        EXPECT_TRUE(entry->toolTip().endsWith(suffix)) << entry->toolTip().toStdString();
        EXPECT_EQ(entry->toolTip().count(suffix), 1) << entry->toolTip().toStdString();
    }
}

} // namespace actionstatestests
