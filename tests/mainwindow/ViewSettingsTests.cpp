// What the window keeps of its views between runs and how it turns, grids
// and restyles them: the settings keys, the face commands, the snap
// interval, the pointer size and the light and dark theme.
#include "MainFormFixture.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/WindowSettings.h"
#include "ViewDoubles.h"

#include "board/Board.h"
#include "board/BoardRenderService.h"
#include "core/Undo.h"
#include "editor/CarvList.h"
#include "editor/CarvListWin.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/DockIcons.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/MainFormStartWizardHost.h"
#include "mainwindow/PanelRegistry.h"
#include "text/FontListItem.h"
#include "text/TextDialog.h"
#include "views/BoardWin.h"
#include "views/GLWin.h"
#include "widgets/Cursors.h"
#include "widgets/HbTheme.h"
#include "widgets/ViewArea.h"
#include "support/NullRenderService.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace viewsettingstests {

namespace {

// Drives a main window through its settings, view and theme controllers, then checks the stored
// keys, the active view and the widgets. Tests on the plain window fixture build the window
// themselves, while those on the derived fixture get it built and shown, with a stub renderer
// registered beforehand. State travels through places shared by the whole process: the settings
// store, static view fields and the current theme. A save call therefore has to come before its
// keys are read, and the tests that switch the theme put back the mode they found.
class NullRenderer : public NullRenderService {
public:
    // Registration follows the object's lifetime. As a fixture member it is constructed before
    // SetUp runs, so the stub is in place when the window is built.
    NullRenderer() { setInstance(this); }
    ~NullRenderer() override { setInstance(nullptr); }
    int pocketFloorZ(const Board*, int, int) const override { return 0; }
};

// At 128 units per inch the default board is 1536 / 128 = 12 in by 1024 / 128 = 8 in. The caller
// gets a bare pointer and must either hand it to a view or delete it.
Board* makeBoard(int width = 1536, int height = 1024)
{
    return new Board(128, width, height, 96, Board::Inches, QStringLiteral("Plank"), false, false, false, false);
}

class ViewSettings : public MainFormTest {
protected:
    // A fatal assertion in here makes GoogleTest skip the test body, so the tests can count on an
    // exposed window. The list lookup is not asserted: qobject_cast leaves null if the panel has
    // another type, and the test that needs the list checks it.
    void SetUp() override
    {
        MainFormTest::SetUp();
        MainForm& form = build();
        // The window's own carving list, as the program has it.
        list = qobject_cast<CarvListWin*>(form.sideDock().panel(QLatin1String(SideDockController::CarvListWinKey)));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // Dereferences the fixture's window pointer, so it may be used only once build() has run.
    MainForm& form() { return *m_form; }
    // Returns whatever view is active after the creation, and so relies on the new tab becoming
    // the current one.
    BoardWin* open(Board* board)
    {
        form().documentTabs().createWin(board, nullptr, false);
        return form().activeWin();
    }
    // Runs a face turn to its end.
    static void finishTurn(BoardWin* view)
    {
        // Steps the animation by hand instead of waiting for a timer. The limit of 1000 steps
        // keeps a turn that does not end from hanging the run; the rotation check after it then
        // fails.
        for (int i = 0; i < 1000 && view->faceFlipRunning(); ++i)
            view->stepFaceFlip();
    }
    // Both quaternions must have unit length, for the dot product is then the cosine of half the
    // angle between the rotations. Two equal turns give 1 or -1, while +90 and -90 degrees about z
    // give 0.5 - 0.5 = 0 and are told apart.
    static bool sameRotation(const TykMath::Quaternion& a, const TykMath::Quaternion& b)
    {
        // q and -q are one rotation.
        const double dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
        // The tolerance lets the rotations differ by about 0.16 degrees, enough for rounding over
        // many animation steps.
        return std::abs(std::abs(dot) - 1.0) < 1e-6;
    }

    NullRenderer renderer;
    // Borrowed from the window's side dock; the fixture does not delete it.
    CarvListWin* list = nullptr;
};

} // namespace

TEST_F(MainFormTest, RecordedSettingsHoldTheirDefaults)
{
    MainForm& form = build();
    form.windowSettings().recordSettings();
    TykSettings settings;
    // Values are compared as text, so it makes no difference whether the store returns a typed
    // value or a string: true becomes "true" and 0.5 becomes "0.5" either way.
    const struct {
        const char* key;
        QVariant value;
    } rows[] = {
        {"/startwizard/startup", true},
        {"/settings/textureMode", 1},
        {"/settings/useTexture", true},
        {"/state/view/pos", 0},
        {"/state/view/ambient", 2},
        {"/state/view/perspective", 3},
        {"/state/view/use_perspective", true},
        {"/state/view/autorender", true},
        {"/state/general/resetTool", true},
        // Without a board view the plain kind's interval is the default.
        {"boardwin/SnapInteval", 0.5},
    };
    for (const auto& row : rows) {
        // Checked first and fatally, because a missing key would otherwise read as an empty string
        // and look like a wrong value.
        ASSERT_TRUE(settings.contains(QLatin1String(row.key))) << row.key;
        EXPECT_EQ(settings.value(QLatin1String(row.key)).toString(), row.value.toString()) << row.key;
    }
    for (const char* key : {"/window/x", "/window/y", "/window/width", "/window/height", "/window/screen",
                            "/window/maximized", "/window/fullScreen", "/windowState", "boardwin/ViewGrid",
                            "boardwin/ViewControlPoints", "boardwin/CenterGrid", "boardwin/SnapGrid",
                            "boardwin/SnapEdge", "boardwin/ViewLines", "boardwin/ViewLabels"})
        EXPECT_TRUE(settings.contains(QLatin1String(key))) << key;
    // The render quality belongs to a board view.
    EXPECT_FALSE(settings.contains(QStringLiteral("/state/view/renderquality")));

    // A window built on them reads the same state back.
    m_form.reset();
    // The reset has destroyed the first window, so the reference to it dangles from here on and
    // the checks must go through the second one.
    MainForm& second = build();
    EXPECT_TRUE(second.startWizardHost().showOnStartup());
    EXPECT_TRUE(second.commands().action(QStringLiteral("Board Texture"))->isChecked());
    EXPECT_TRUE(second.commands().action(QStringLiteral("Toggle Perspective"))->isChecked());
    EXPECT_TRUE(second.commands().action(QStringLiteral("#autoRender"))->isChecked());
    EXPECT_TRUE(second.windowSettings().resetToolAfterUse());
    // These are static members of the view class, so they can be read although no board view is
    // open.
    EXPECT_EQ(GLWin::_ambientLight, 2);
    EXPECT_EQ(GLWin::_perspectiveLevel, 3);
    EXPECT_EQ(GLWin::_lightPos, 0);
}

TEST_F(ViewSettings, TheActiveViewsKindAndQualityAreRecorded)
{
    BoardWin* plain = open(makeBoard());
    plain->gridSpacing = 0.25;
    // The options are changed on a local copy and take effect when they are handed back.
    BoardWin::Options options = plain->getOptions();
    options.renderQuality = 2;
    plain->setOptions(options);
    form().commands().action(QStringLiteral("Toggle Grid"))->setChecked(true);
    form().windowSettings().recordSettings();
    TykSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("/state/view/renderquality")).toInt(), 2);
    EXPECT_EQ(settings.value(QStringLiteral("boardwin/SnapInteval")).toDouble(), 0.25);
    EXPECT_TRUE(settings.value(QStringLiteral("boardwin/ViewGrid")).toBool());

    // A profile editor's view keeps its own eight keys.
    auto* area = new ViewArea(form().documentTabs().tabWidget());
    auto* editor = new ProfileEditWin(area);
    area->setChild(editor, editor);
    // Differs from the plain view's 0.25, so that a value saved under the wrong kind's key shows.
    // The grid and edge toggles below are set against the plain view's state for the same purpose.
    editor->gridSpacing = 0.125;
    form().documentTabs().tabWidget()->addTab(area, QStringLiteral("Profile"));
    form().documentTabs().registerView(area, area, nullptr);
    form().documentTabs().tabWidget()->setCurrentWidget(area);
    // The active view decides which set of keys is written. If the editor had not become active,
    // the save below would go to the plain keys, so the test stops here.
    ASSERT_EQ(form().activeWin(), editor);
    form().commands().action(QStringLiteral("Toggle Grid"))->setChecked(false);
    form().commands().action(QStringLiteral("Toggle Snap to Edge"))->setChecked(true);
    form().viewSettings().saveBoardWinOptions();
    EXPECT_EQ(settings.value(QStringLiteral("boardwin/profileSnapInteval")).toDouble(), 0.125);
    EXPECT_FALSE(settings.value(QStringLiteral("boardwin/profileViewGrid")).toBool());
    EXPECT_TRUE(settings.value(QStringLiteral("boardwin/profileSnapEdge")).toBool());
    // The prefix is joined to the plain option name, as in "boardwin/profileSnapGrid". These five
    // and the three checked above make up the eight keys.
    for (const char* option : {"ViewControlPoints", "CenterGrid", "SnapGrid", "ViewLines", "ViewLabels"})
        EXPECT_TRUE(settings.contains(QStringLiteral("boardwin/profile") + QLatin1String(option))) << option;
    // The plain kind's keys are left as they were.
    EXPECT_EQ(settings.value(QStringLiteral("boardwin/SnapInteval")).toDouble(), 0.25);
    // The grid action was unchecked before the profile save, so a true here proves that the save
    // did not touch the plain key.
    EXPECT_TRUE(settings.value(QStringLiteral("boardwin/ViewGrid")).toBool());
}

TEST_F(ViewSettings, FaceActionsTurnTheViewAndShowTheFace)
{
    using TykMath::Quaternion;
    BoardWin* view = open(makeBoard());
    ASSERT_NE(list, nullptr);
    const Quaternion over = Quaternion::rotationDegrees(180, 1, 0, 0);
    // The rear rotations are the half turn about x multiplied on the right by a turn about z. Seen
    // from behind, the sense about z is mirrored, which is why the rear CW row has +90 where the
    // front one has -90. Rows 1 and 4 are used again by index after the loop, so new rows belong
    // at the end.
    const struct {
        const char* action;
        bool rear;
        Quaternion rotation;
        int face;
    } rows[] = {
        {"Front Face", false, Quaternion(1, 0, 0, 0), 0},
        {"Front Face CW", false, Quaternion::rotationDegrees(-90, 0, 0, 1), 0},
        {"Front Face CCW", false, Quaternion::rotationDegrees(90, 0, 0, 1), 0},
        {"Rear Face", true, over, 3},
        {"Rear Face CW", true, over * Quaternion::rotationDegrees(90, 0, 0, 1), 3},
        {"Rear Face CCW", true, over * Quaternion::rotationDegrees(-90, 0, 0, 1), 3},
        {"Rear Face 180", true, over * Quaternion::rotationDegrees(180, 0, 0, 1), 3},
    };
    for (const auto& row : rows) {
        // Listing the other face first, so that the command's listing shows.
        list->setFace(view->board(), row.face == 0 ? 3 : 0);
        // No row expects 7, so an index left over from the previous row cannot pass for the
        // command's result.
        view->selFaceIndex = 7;
        QAction* chosen = form().commands().action(QLatin1String(row.action));
        ASSERT_NE(chosen, nullptr) << row.action;
        if (row.rear)
            form().viewSettings().rearFaceSelected(chosen);
        else
            form().viewSettings().frontFaceSelected(chosen);
        // The command only starts an animated turn; the arc ball holds the final rotation once the
        // turn has been stepped to its end.
        finishTurn(view);
        EXPECT_TRUE(sameRotation(view->arcBall().rotation(), row.rotation)) << row.action;
        EXPECT_EQ(view->selFaceIndex, row.face) << row.action;
        EXPECT_EQ(list->list()->listedFace(), row.face) << row.action;
    }
    // "Rear Face CW" and "Front Face CW" turn opposite ways about z: undoing
    // the turn-over of the rear leaves +90 against the front's -90.
    const Quaternion rearTurn = Quaternion::rotationDegrees(-180, 1, 0, 0) * rows[4].rotation;
    EXPECT_TRUE(sameRotation(rearTurn, Quaternion::rotationDegrees(90, 0, 0, 1)));
    // The product z * w has the same sign for q and -q, so it gives the sense of the turn
    // whichever form the multiplication yields. For +90 degrees it is 0.7071 * 0.7071 = 0.5, for
    // -90 it is -0.5.
    EXPECT_GT(rearTurn.z * rearTurn.w, 0);
    EXPECT_LT(rows[1].rotation.z * rows[1].rotation.w, 0);

    // The plain face numbers, reachable through the meta-object system only.
    const struct {
        const char* slot;
        int face;
    } numbers[] = {{"leftFace", 2}, {"rightFace", 5}, {"topFace", 1}, {"bottomFace", 4}, {"isoFront", 6}};
    for (const auto& number : numbers) {
        // The slot is looked up by name at run time, so a renamed slot fails here and not in the
        // build. Within one thread the call is direct, and the face index can be read at once
        // without finishing a turn.
        ASSERT_TRUE(QMetaObject::invokeMethod(&form().viewSettings(), number.slot)) << number.slot;
        EXPECT_EQ(view->selFaceIndex, number.face) << number.slot;
    }
}

TEST_F(ViewSettings, TheSnapIntervalMustFitTheBoard)
{
    // The lower limit is one board unit, 1 / 128 = 0.0078125 in; 0.007 in would be 0.896 units.
    // The upper limit is the smaller side in whole inches: 1000 / 128 = 7.8125 counts as 7, so 7.5
    // is refused although its 960 units would fit.
    const struct {
        int width, height;
        double interval;
        bool accepted;
    } rows[] = {
        // 1536 x 1024 at 128 units per inch: 8 in across the smaller side.
        {1536, 1024, 8, true},
        {1536, 1024, 8.5, false},
        {1536, 1024, 0.0078125, true}, // one board unit
        {1536, 1024, 0.007, false},
        {1536, 1024, 0, false},
        {1536, 1024, -1, false},
        // 1000 units are 7.8 in, but only whole inches count.
        {1000, 1500, 7, true},
        {1000, 1500, 7.5, false},
    };
    for (const auto& row : rows) {
        Board* board = makeBoard(row.width, row.height);
        EXPECT_EQ(ViewSettingsController::acceptsSnapInterval(board, row.interval), row.accepted)
            << row.width << "x" << row.height << " " << row.interval;
        // No window has taken this board over, so the loop must free it.
        delete board;
    }

    // The entry changes the active view's interval only with a fitting value.
    auto* entry = new QLineEdit(&form());
    // The controller is handed no pointer to this entry. It can reach it only as a child of the
    // window with this object name, so both the parent and the name matter.
    entry->setObjectName(QStringLiteral("snapIntervalLineEdit"));
    BoardWin* view = open(makeBoard());
    view->gridSpacing = 0.5;
    form().viewSettings().snapIntervalLineEdit_textChanged(QStringLiteral("8"));
    EXPECT_EQ(view->gridSpacing, 8.0);
    // Two numbers outside the limits, then two texts that are not numbers. One check after the
    // loop is enough, since none of these texts could bring the spacing back to 8.
    for (const char* refused : {"8.5", "0.007", "abc", ""})
        form().viewSettings().snapIntervalLineEdit_textChanged(QLatin1String(refused));
    EXPECT_EQ(view->gridSpacing, 8.0);
    // Becoming active copies the view's grid into the controls.
    view->gridSpacing = 0.0625;
    form().viewSettings().setGridControls();
    EXPECT_EQ(entry->text(), QStringLiteral("0.0625"));
}

TEST_F(ViewSettings, PointerSizeIsStoredAndScalesTheCursors)
{
    initCursors();
    auto* sizes = new QComboBox(&form());
    sizes->setObjectName(QStringLiteral("cursorSizeComboBox"));
    sizes->addItem(QStringLiteral("Normal"), 100);
    sizes->addItem(QStringLiteral("Largest"), 300);
    sizes->addItem(QStringLiteral("Broken"), 0);

    // The argument is a row of the combo box, and the percentage comes from that row's item data:
    // row 1 holds 300, stored as 300 and applied as a factor of 3.0. The box itself still stands
    // on row 0, so the slot has to go by its argument.
    form().viewSettings().cursorSizeChanged(1);
    EXPECT_EQ(TykSettings().value(QStringLiteral("/state/view/cursorScale")).toInt(), 300);
    EXPECT_DOUBLE_EQ(cursorScale(), 3.0);
    // Below one percent is taken as the normal size.
    form().viewSettings().cursorSizeChanged(2);
    EXPECT_EQ(TykSettings().value(QStringLiteral("/state/view/cursorScale")).toInt(), 100);
    EXPECT_DOUBLE_EQ(cursorScale(), 1.0);
}

TEST_F(ViewSettings, TheDarkThemeRestylesBarsButtonsAndTheListTab)
{
    // The theme is global to the process, so the mode found here is put back at the end for the
    // tests that follow.
    const HbTheme::Mode start = HbTheme::currentMode();
    const MainFormBuilder::Form& parts = form().builder().form();
    // Both buttons must be in the toolbar before the theme is applied, as restyling works on what
    // it finds there. The 40 pixel button is to be left without a style sheet and the 24 pixel one
    // is to get the compact style.
    auto* large = new QToolButton(parts.standardToolbar);
    large->setIconSize(QSize(40, 40));
    auto* small = new QToolButton(parts.standardToolbar);
    small->setIconSize(QSize(24, 24));

    HbTheme::apply(HbTheme::Dark);
    for (QToolBar* bar : {parts.standardToolbar, parts.drawingToolbar, parts.viewToolbar, parts.threeDToolbar}) {
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->styleSheet().startsWith(QStringLiteral("QToolBar { background:#454545; border:none; }")))
            << bar->objectName().toStdString();
    }
    EXPECT_TRUE(parts.inputToolbar->styleSheet().contains(QStringLiteral("border:1px solid #414042;")))
        << parts.inputToolbar->styleSheet().toStdString();
    EXPECT_TRUE(parts.inputToolbar->styleSheet().contains(QStringLiteral("background:#252626; color:#E6E6E6;")));
    EXPECT_TRUE(large->styleSheet().isEmpty());
    EXPECT_EQ(small->styleSheet(), ComboToolButton::compactStyleSheet(HbTheme::Dark));
    EXPECT_TRUE(parts.centralWidget->styleSheet().contains(QStringLiteral("QScrollBar:vertical { background:#252626;")));

    // QIcon has no equality operator, so both icons are rendered at the same size and compared as
    // images. The tab is looked up by its widget, which keeps the check independent of the tab
    // order.
    auto listIcon = [&] {
        const int index = parts.dockTabWidget->indexOf(list);
        return parts.dockTabWidget->tabIcon(index).pixmap(QSize(40, 40)).toImage();
    };
    auto expectedIcon = [](const char* name) {
        return DockIcons::tabIcon(QLatin1String(name), DockIcons::appRatio()).pixmap(QSize(40, 40)).toImage();
    };
    EXPECT_EQ(listIcon(), expectedIcon(":/Carving List Dark"));

    HbTheme::apply(HbTheme::Light);
    EXPECT_TRUE(parts.standardToolbar->styleSheet().startsWith(QStringLiteral("QToolBar { background:#C2D8F0;")));
    EXPECT_TRUE(parts.inputToolbar->styleSheet().contains(QStringLiteral("border:1px solid #94B3CF;")));
    EXPECT_EQ(small->styleSheet(), ComboToolButton::compactStyleSheet(HbTheme::Light));
    EXPECT_EQ(listIcon(), expectedIcon(":/Carving List"));
    HbTheme::apply(start);
}

// Checks one action at a time and leaves the other six unchecked, so a key tied to the wrong
// action shows up as two wrong values. No board view is open, and the options therefore go to the
// plain keys.
TEST_F(MainFormTest, EachViewOptionKeyFollowsItsAction)
{
    MainForm& form = build();
    const struct {
        const char* key;
        const char* action;
    } options[] = {
        {"ViewGrid", "Toggle Grid"},
        {"ViewControlPoints", "Toggle Control Points"},
        {"CenterGrid", "#centerGrid"},
        {"SnapGrid", "Toggle Snap to Grid"},
        {"SnapEdge", "Toggle Snap to Edge"},
        {"ViewLines", "Toggle Construction Lines"},
        {"ViewLabels", "Toggle Constraint Labels"},
    };
    for (const auto& on : options) {
        for (const auto& each : options) {
            QAction* toggle = form.commands().action(QLatin1String(each.action));
            ASSERT_NE(toggle, nullptr) << each.action;
            // An action has to be checkable before its checked state counts, so this comes before
            // setChecked.
            toggle->setCheckable(true);
            // Comparing addresses works because both loops bind references to elements of the same
            // array; loop variables taken by value would never match.
            toggle->setChecked(&each == &on);
        }
        form.viewSettings().saveBoardWinOptions();
        TykSettings settings;
        for (const auto& each : options) {
            EXPECT_EQ(settings.value(QStringLiteral("boardwin/") + QLatin1String(each.key)).toBool(), &each == &on)
                << each.key << " with " << on.action << " checked";
        }
    }
}

TEST_F(ViewSettings, TexturesAndTheCentreGridLeaveTheBoardUnmodified)
{
    Board* board = makeBoard();
    BoardWin* view = open(board);
    // Opening the board may already have recorded steps, so the count is compared with this one
    // and not with zero.
    const qsizetype stepsBefore = board->undoHistory()->events.size();
    QAction walnut(QStringLiteral("Walnut"));
    // The file name travels in the action's data and differs from its text, so the checks below
    // show which of the two reaches the board.
    walnut.setData(QStringLiteral("Walnut.jpg"));
    QAction birch(QStringLiteral("Birch"));
    birch.setData(QStringLiteral("Birch.jpg"));
    form().viewSettings().surfaceTextureChanged(&walnut);
    form().viewSettings().coreTextureChanged(&birch);
    EXPECT_EQ(board->surfaceTexture, QStringLiteral("Walnut.jpg"));
    EXPECT_EQ(board->coreTexture, QStringLiteral("Birch.jpg"));
    EXPECT_FALSE(board->undoHistory()->modified);
    EXPECT_EQ(board->undoHistory()->events.size(), stepsBefore);

    QAction* centre = form().commands().action(QStringLiteral("#centerGrid"));
    // Only a full check switches the action on. The partial state follows a checked one, so it has
    // to switch the action off and not just leave it alone.
    for (int state : {int(Qt::Checked), int(Qt::PartiallyChecked), int(Qt::Unchecked), int(Qt::Checked)}) {
        form().viewSettings().snapCenterGridCheckBox_stateChanged(state);
        EXPECT_EQ(centre->isChecked(), state == Qt::Checked) << state;
    }
    EXPECT_EQ(view, form().activeWin());
}

TEST_F(MainFormTest, TheThemeReachesTheTextDialogAndTheSvgLibrary)
{
    TextDialog* text = nullptr;
    ThemedPanel* svg = nullptr;
    // The factories must be registered before build(), which calls them while it makes the side
    // dock. They write to locals by reference, so the pointers are set when build() returns.
    PanelRegistry::registerFactory(QLatin1String(SideDockController::TextDialogKey),
        [&](MainForm& window, QWidget*) { return text = new TextDialog(&window); });
    // The SVG library's factory connects its tint to the view settings' theme signal.
    PanelRegistry::registerFactory(QLatin1String(SideDockController::SvgLibraryKey), [&](MainForm& window, QWidget*) {
        svg = new ThemedPanel;
        // The panel is made in the middle of the window's construction, so the view settings
        // controller has to exist before the dock is filled.
        QObject::connect(&window.viewSettings(), &ViewSettingsController::themeApplied, svg, &ThemedPanel::retintForTheme);
        return svg;
    });
    build();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(svg, nullptr);
    const HbTheme::Mode start = HbTheme::currentMode();
    // A font sample drawn on another theme's field colour.
    FontListItem::iconPalBase = QColor(1, 2, 3);
    // Switches away and back, which gives two theme changes while leaving the process in the mode
    // it started with. Each change emits the signal once, hence the two retints expected below.
    HbTheme::toggle();
    HbTheme::apply(start);
    // The samples were drawn again on the field colour of the theme in force.
    EXPECT_EQ(FontListItem::iconPalBase, QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(svg->retints, 2);
}

} // namespace viewsettingstests
