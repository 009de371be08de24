// The Board Setup page: size entries and their units, resizing the active
// board, converting a project to another machine, and the finish, texture and
// pointer controls.
#include "FilesFixture.h"

#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "core/TykSettings.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/ComboToolButton.h"
#include "mainwindow/EditCommandsController.h"
#include "platform/ribbon/RibbonGroup.h"
#include "platform/ribbon/RibbonPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTest>
#include <QToolBar>

namespace setuppagetests {

namespace {

// The exact style sheet a refused size entry carries. The tests compare the whole string, so any
// change to the colour or spacing used by the page has to be made here too. An accepted entry has
// an empty style sheet.
const QString Invalid = QStringLiteral("background-color:#F0C000; color:black; border:none;");

// Small wood images beside the test program, as the program keeps them
// beside itself; an upper-case suffix is there to be left out.
void makeWoods()
{
    // mkpath also succeeds when the folder is already there, so a second run gets through to the
    // check on each image.
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("woods1"));
    dir.cd(QStringLiteral("woods1"));
    // The names matter more than the colours: the texture test looks for the first two in the
    // page's lists and expects the third to be absent.
    const std::pair<const char*, QRgb> woods[] = {
        {"Pine_Natural.jpg", qRgb(222, 190, 140)},
        {"Walnut_Oiled.jpg", qRgb(92, 60, 40)},
        {"Cherry_Raw.JPG", qRgb(170, 90, 60)},
    };
    for (const auto& [name, colour] : woods) {
        const QString file = dir.filePath(QLatin1String(name));
        if (QFileInfo::exists(file))
            continue;
        // Saved whole or not at all: test programs run side by side.
        QImage image(8, 8, QImage::Format_RGB32);
        // A QImage created with a size holds undefined pixels until it is filled.
        image.fill(colour);
        QSaveFile out(file);
        // Without commit() the QSaveFile drops its temporary file when it goes out of scope, so a
        // failed encoding leaves nothing under the final name. No failure is reported here; it
        // would show up in the texture test as a name that is not offered.
        if (out.open(QIODevice::WriteOnly) && image.save(&out, "JPG"))
            out.commit();
    }
}

} // namespace

// Fixture for the page's tests. They work the real widgets of a form made by build() and then read
// the board, the settings and the recorded prompts. Unless a test says otherwise the board is 12 x
// 8 x 0.75 in at 128 units an inch, that is 1536 x 1024 x 96 units.
class SetupPage : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        // The images have to exist before a test body calls build(), because the texture test
        // reads the lists straight after it.
        makeWoods();
    }

    // Reads through m_form, so build() has to come first. Tests that reset m_form between rows
    // fetch the page again, as the old widgets go with the old form.
    const BoardSetupController::SetupControls& page() const { return m_form->boardSetup().controls(); }
    // The three sizes are read from face 0 in board units, not in inches or centimetres: length is
    // the face's width and width is its height.
    static int length(const Board* b) { return b->faceWidthUnits(0); }
    static int width(const Board* b) { return b->faceHeightUnits(0); }
    static int thickness(const Board* b) { return b->faceDepthUnits(0); }
    // Types into the board group's entries (null leaves one as it is) and
    // presses Apply.
    void apply(const char* l, const char* w, const char* t)
    {
        // Null and empty differ: null skips the entry, while "" would clear it.
        if (l)
            page().length->setText(QLatin1String(l));
        if (w)
            page().width->setText(QLatin1String(w));
        if (t)
            page().thickness->setText(QLatin1String(t));
        // click() does nothing on a disabled button, so a page that had switched Apply off would
        // show up as a board that did not change.
        page().apply->click();
    }
    // Picks a machine as a user would. The assertion ends this helper alone when the name is not
    // in the list; the calling test carries on, with the failure recorded.
    void chooseTarget(const char* target)
    {
        QComboBox* box = m_form->boardSetup().machineBox();
        const int index = box->findText(QLatin1String(target));
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
        // user, so it is sent by hand. That also makes choosing the current entry again count as a
        // choice.
        emit box->activated(index);
    }
    // Picks the message boxes out of everything the scripted prompts recorded, in the order asked.
    // The record grows through a test, so a count covers all boxes since the start or the last
    // clear.
    QList<ScriptedPrompts::Asked> boxes() const
    {
        QList<ScriptedPrompts::Asked> found;
        for (const auto& asked : m_prompts->asked)
            if (asked.what == QLatin1String("box"))
                found.append(asked);
        return found;
    }
};

TEST_F(SetupPage, EntriesAreColouredByTheirSmallestSize)
{
    MainForm& form = build();
    openNew(form);
    const BoardSetupController::SetupControls& c = page();
    struct Row {
        QLineEdit* entry;
        // A pointer to member lets a row pair an entry with the check for one kind of board: the
        // diameter entry is tried with both the rotary and the fourth-axis check.
        bool (BoardSetupController::*check)(const QString&);
        QRadioButton* unit;
        const char* text;
        bool valid;
    };
    const Row rows[] = {
        {c.length, &BoardSetupController::validateNewBoardLength, c.inches, "0.2", false},
        {c.length, &BoardSetupController::validateNewBoardLength, c.inches, "0.25", true},
        {c.length, &BoardSetupController::validateNewBoardLength, c.inches, "twelve", false},
        {c.length, &BoardSetupController::validateNewBoardLength, c.inches, "nan", false},
        {c.width, &BoardSetupController::validateNewBoardWidth, c.cm, "0.6", false},
        {c.width, &BoardSetupController::validateNewBoardWidth, c.cm, "0.65", true},
        {c.thickness, &BoardSetupController::validateNewBoardThickness, c.inches, "0.016", true},
        {c.thickness, &BoardSetupController::validateNewBoardThickness, c.inches, "0.0159", false},
        {c.partOff, &BoardSetupController::validateNewRotaryPartOffDia, c.rotaryInches, "0.016", true},
        {c.partOff, &BoardSetupController::validateNewRotaryPartOffDia, c.rotaryInches, "0.0159", false},
        {c.diameter, &BoardSetupController::validateNewRotaryDiameter, c.rotaryCm, "0.6", false},
        {c.diameter, &BoardSetupController::validateNewFourthAxisDiameter, c.rotaryCm, "0.65", true},
        {c.rotaryLength, &BoardSetupController::validateNewFourthAxisLength, c.rotaryInches, "0.2", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The unit is chosen before the text is set, since the check reads the text in that unit:
        // 0.6 cm is about 0.236 in and too small, while 0.6 in would be well above the limit.
        row.unit->setChecked(true);
        row.entry->setText(QLatin1String(row.text));
        // The check does two things, and both are tested: it returns its verdict and it colours
        // the entry.
        EXPECT_EQ((form.boardSetup().*row.check)(row.entry->text()), row.valid);
        EXPECT_EQ(row.entry->styleSheet(), row.valid ? QString() : Invalid);
    }
    // Typing runs the entry's check.
    c.inches->setChecked(true);
    // Emptied first, because typed keys are added to what is there: "0.2" and then "5" make
    // "0.25", which crosses the limit with one key.
    c.length->clear();
    QTest::keyClicks(c.length, QStringLiteral("0.2"));
    EXPECT_EQ(c.length->styleSheet(), Invalid);
    QTest::keyClicks(c.length, QStringLiteral("5"));
    EXPECT_EQ(c.length->styleSheet(), QString());
}

// One click toggles two radio buttons, the one going off and the one coming on. If both converted
// the entries, 12 would be scaled twice, to 77.4192 instead of 30.48.
TEST_F(SetupPage, SwitchingUnitsConvertsTheEntriesOnce)
{
    MainForm& form = build();
    openNew(form);
    const BoardSetupController::SetupControls& c = page();
    ASSERT_TRUE(c.inches->isChecked());
    EXPECT_EQ(c.length->text(), QStringLiteral("12"));
    EXPECT_EQ(c.width->text(), QStringLiteral("8"));
    EXPECT_EQ(c.thickness->text(), QStringLiteral("0.75"));
    EXPECT_EQ(c.resolution->text(), QStringLiteral("Resolution: 128 upi"));

    // Each entry is multiplied by 2.54: 12 gives 30.48, 8 gives 20.32 and 0.75 gives 1.905. The
    // choice is also written to the settings at once, without Apply.
    c.cm->click();
    EXPECT_EQ(c.length->text(), QStringLiteral("30.48"));
    EXPECT_EQ(c.width->text(), QStringLiteral("20.32"));
    EXPECT_EQ(c.thickness->text(), QStringLiteral("1.905"));
    EXPECT_FALSE(TykSettings().value(QStringLiteral("/state/general/standard")).toBool());
    EXPECT_FALSE(form.boardSetup().standardUnits());

    // The way back has to give the same texts as before, so the conversion may not leave a
    // rounding tail such as 11.9999.
    c.inches->click();
    EXPECT_EQ(c.length->text(), QStringLiteral("12"));
    EXPECT_EQ(c.width->text(), QStringLiteral("8"));
    EXPECT_EQ(c.thickness->text(), QStringLiteral("0.75"));
    EXPECT_TRUE(TykSettings().value(QStringLiteral("/state/general/standard")).toBool());
    // The board itself changes only with Apply.
    EXPECT_EQ(length(m_form->activeWin()->board()), 1536);
}

TEST_F(SetupPage, ShowingAMetricBoardChecksCentimetresWithoutConverting)
{
    MainForm& form = build();
    openNew(form);
    ASSERT_TRUE(page().inches->isChecked());
    // 600, 400 and 40 units at 50 a centimetre are 12, 8 and 0.8 cm. The first two read the same
    // as the inch board's size on purpose of the check below: a page that wrongly converted them
    // would show 30.48 and 20.32.
    auto* metric = new Board(50, 600, 400, 40, Board::Metric, QStringLiteral("Metric"), false, false, false, false);
    metric->machineTarget = QLatin1String(tarvishTargetName);
    form.documentTabs().createWin(metric, nullptr, false);
    EXPECT_TRUE(page().cm->isChecked());
    EXPECT_EQ(page().length->text(), QStringLiteral("12"));
    EXPECT_EQ(page().width->text(), QStringLiteral("8"));
    EXPECT_EQ(page().thickness->text(), QStringLiteral("0.8"));
    EXPECT_EQ(page().resolution->text(), QStringLiteral("Resolution: 50 upcm."));
    // The "In." button that went off stored the choice.
    EXPECT_FALSE(TykSettings().value(QStringLiteral("/state/general/standard"), true).toBool());
}

// The skin thickness is kept in the board's own unit: the entry shows it as
// it is, in the unit the board is measured in, and a change of unit converts
// it (undone with the resize).
TEST_F(SetupPage, TheSkinThicknessFollowsTheBoardsUnit)
{
    MainForm& form = build();
    Board* board = openNew(form);
    board->skinDepth = 0.0625;
    // skinDepth is a plain field and assigning it tells the page nothing; this call brings the
    // finish controls up to date with the board.
    form.boardSetup().setFinishControls(board);
    EXPECT_EQ(page().skinThickness->text(), QStringLiteral("0.0625"));
    EXPECT_EQ(page().skinUnit->text(), QStringLiteral("in"));

    auto* metric = new Board(50, 600, 400, 40, Board::Metric, QStringLiteral("Metric"), false, false, false, false);
    metric->machineTarget = QLatin1String(tarvishTargetName);
    form.documentTabs().createWin(metric, nullptr, false);
    metric->skinDepth = 0.2;
    form.boardSetup().setFinishControls(metric);
    EXPECT_EQ(page().skinThickness->text(), QStringLiteral("0.2"));
    EXPECT_EQ(page().skinUnit->text(), QStringLiteral("cm"));
    // Typed in centimetres, kept in centimetres.
    page().skinThickness->clear();
    // Each key changes the text, so the entry passes through "0" and "0." before "0.3"; the board
    // must end up with the last value.
    QTest::keyClicks(page().skinThickness, QStringLiteral("0.3"));
    EXPECT_DOUBLE_EQ(metric->skinDepth, 0.3);

    // The inch board turned to centimetres: the same skin, in centimetres.
    form.documentTabs().setActiveWin(form.documentTabs().winForBoard(board));
    // Apply works on the active board, so the test stops here if the inch board did not come back
    // to the front.
    ASSERT_EQ(form.activeWin()->board(), board);
    EXPECT_EQ(page().skinUnit->text(), QStringLiteral("in"));
    page().cm->click();
    // The unit click alone rewrites the entries; it is Apply that re-measures the board and its
    // skin with it: 0.0625 x 2.54 = 0.15875.
    page().apply->click();
    ASSERT_TRUE(board->isMetric());
    EXPECT_DOUBLE_EQ(board->skinDepth, 0.15875);
    EXPECT_EQ(page().skinThickness->text(), QStringLiteral("0.15875"));
    EXPECT_EQ(page().skinUnit->text(), QStringLiteral("cm"));
    // A size change alone leaves it as it is.
    apply("30", nullptr, nullptr);
    EXPECT_DOUBLE_EQ(board->skinDepth, 0.15875);

    // Two Applies made two steps. The first undo takes back the length of 30, the second the
    // change of unit, and the single redo then restores the unit change alone.
    Undo* history = board->undoHistory();
    ASSERT_TRUE(history->undo(nullptr, false));
    ASSERT_TRUE(history->undo(nullptr, false));
    EXPECT_FALSE(board->isMetric());
    EXPECT_DOUBLE_EQ(board->skinDepth, 0.0625);
    ASSERT_TRUE(history->redo(nullptr));
    EXPECT_TRUE(board->isMetric());
    EXPECT_DOUBLE_EQ(board->skinDepth, 0.15875);
}

// Undo and Redo of a resize that changed the board's unit: the page shows the
// board as it is after each, its size, its unit and its skin, not the size
// the undone Apply left in the entries.
TEST_F(SetupPage, UndoingAResizeShowsTheBoardAsItIs)
{
    MainForm& form = build();
    Board* board = openNew(form);
    board->skinDepth = 0.0625;
    form.boardSetup().setFinishControls(board);
    // The step to be undone changes the unit and leaves the physical size as near as the new grid
    // allows, so a page that was not refreshed would still show centimetres.
    page().cm->click();
    page().apply->click();
    ASSERT_TRUE(board->isMetric());
    ASSERT_EQ(page().skinUnit->text(), QStringLiteral("cm"));

    struct Shown {
        bool metric;
        QString length;
        const char* skin;
        const char* unit;
    };
    // Compares board and page together, so that a board put back correctly under a stale page
    // still fails. The traces set before each call tell which of the two states was being checked.
    const auto expectShown = [&](const Shown& s) {
        EXPECT_EQ(board->isMetric(), s.metric);
        EXPECT_EQ(page().cm->isChecked(), s.metric);
        EXPECT_EQ(page().length->text(), s.length);
        EXPECT_EQ(page().skinThickness->text(), QLatin1String(s.skin));
        EXPECT_EQ(page().skinUnit->text(), QLatin1String(s.unit));
        // The carving tool bar's depth, length and size units.
        QStringList units;
        // The unit labels are found by their text, so other labels on the tool bar are passed
        // over. All three have to agree: a list with one stale "cm" among them, or with a label
        // missing, does not match.
        for (QLabel* label : form.builder().form().inputToolbar->findChildren<QLabel*>())
            if (label->text() == QLatin1String("in") || label->text() == QLatin1String("cm"))
                units.append(label->text());
        EXPECT_EQ(units, QStringList(3, QLatin1String(s.unit)));
    };
    // Goes through the Edit command and not straight to the board's history, because what is under
    // test is the page after the command has run.
    form.editCommands().editUndo();
    SCOPED_TRACE("undone");
    expectShown({false, QStringLiteral("12"), "0.0625", "in"});
    form.editCommands().editRedo();
    SCOPED_TRACE("redone");
    // 1494 units at 49 a centimetre, as the board's grid holds the 30.48 cm typed.
    expectShown({true, QStringLiteral("30.4898"), "0.15875", "cm"});
}

// "Make Default" keeps the skin thickness with the unit it shows in: typed
// as 0.2 cm on a centimetre board, a new inch board gets the same skin in
// inches, and a new centimetre board gets 0.2 again.
TEST_F(SetupPage, MakeDefaultKeepsTheSkinThicknessUnit)
{
    // The initialiser reads the default as the object is made and the destructor writes it back,
    // also when an assertion ends the test early. Being declared first, it is destroyed after the
    // other locals.
    struct Restore {
        double depth = TykSettings::defaultSkinDepth();
        ~Restore() { TykSettings().setDefaultSkinDepth(depth); }
    } restore;
    MainForm& form = build();
    auto* metric = new Board(50, 600, 400, 40, Board::Metric, QStringLiteral("Metric"), false, false, false, false);
    metric->machineTarget = QLatin1String(tarvishTargetName);
    form.documentTabs().createWin(metric, nullptr, false);
    ASSERT_EQ(page().skinUnit->text(), QStringLiteral("cm"));
    // The board is in centimetres, so the 0.2 typed here means 0.2 cm, and the stored default has
    // to carry that unit with it.
    page().skinThickness->clear();
    QTest::keyClicks(page().skinThickness, QStringLiteral("0.2"));
    page().makeDefault->click();

    Board* inches = openNew(form);
    // 0.2 / 2.54 is 0.07874015..., kept in full on the board and shown with six significant digits
    // in the entry.
    EXPECT_DOUBLE_EQ(inches->skinDepth, 0.2 / 2.54);
    EXPECT_EQ(page().skinThickness->text(), QStringLiteral("0.0787402"));
    EXPECT_EQ(page().skinUnit->text(), QStringLiteral("in"));
    auto* again = new Board(50, 600, 400, 40, Board::Metric, QStringLiteral("Again"), false, false, false, false);
    again->machineTarget = QLatin1String(tarvishTargetName);
    form.documentTabs().createWin(again, nullptr, false);
    // The stored value must come back as 0.2 exactly as typed, with no trace of the inch board
    // that used it in between.
    EXPECT_DOUBLE_EQ(again->skinDepth, 0.2);
    EXPECT_EQ(page().skinThickness->text(), QStringLiteral("0.2"));
}

TEST_F(SetupPage, ResizeRoundsLengthsAndCutsTheThickness)
{
    MainForm& form = build();
    Board* board = openNew(form);
    // At 128 units an inch 24.004 is 3072.512 units and rounds up to 3073, while 0.757 is 96.896
    // units and is cut to 96. Rounding the thickness as well would give 97.
    apply("24.004", "8", "0.757");
    EXPECT_EQ(length(board), 3073);
    EXPECT_EQ(width(board), 1024);
    EXPECT_EQ(thickness(board), 96);
    EXPECT_EQ(board->upm, 128);
    EXPECT_TRUE(modified(board));
}

// After Apply the page shows the board in its new unit: its resolution, and
// its length as the board's units hold it rather than as typed.
TEST_F(SetupPage, ResizingInTheOtherUnitKeepsTheResolutionClose)
{
    // One row is one change of unit: the measure and resolution the board starts with, the unit it
    // is turned to, and what board and page have to show afterwards.
    struct Row {
        Board::MeasureSystem from;
        int upm;
        bool toCm;
        int expectedUpm;
        const char* resolution;
        const char* lengthShown;
        const char* skinUnit;
    };
    // The new resolution is cut to a whole number: 128 / 2.54 is cut to 50, and 50 x 127 / 128 =
    // 49.6 is cut to 49. The other way 50 x 2.54 = 127, and 127 x 128 / 127 is 128 exactly.
    const Row rows[] = {
        // trunc(50.39) x 127 / 128; 25.4 cm typed is 1245 units, 25.4082 cm.
        {Board::Inches, 128, true, 49, "Resolution: 49 upcm.", "25.4082", "cm"},
        // trunc(127.0) x 128 / 127; 3.93701 in typed is 504 units, 3.9375 in.
        {Board::Metric, 50, false, 128, "Resolution: 128 upi", "3.9375", "in"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.upm);
        MainForm& form = build();
        // 10 x 6 x 0.5 in the board's own measure, whatever its resolution, so both rows can share
        // the sums below.
        auto* board = new Board(row.upm, 10 * row.upm, 6 * row.upm, row.upm / 2, row.from, QStringLiteral("Plank"),
                                false, false, false, false);
        board->machineTarget = QLatin1String(tarvishTargetName);
        form.documentTabs().createWin(board, nullptr, false);
        (row.toCm ? page().cm : page().inches)->click();
        page().apply->click();
        EXPECT_EQ(board->upm, row.expectedUpm);
        EXPECT_EQ(board->isMetric(), row.toCm);
        // The same board, re-measured: 10 units long in its old measure.
        const double shownLength = row.toCm ? 10 * 2.54 : 10 / 2.54;
        // Adding 0.5 before the cast rounds a positive number: 25.4 x 49 = 1244.6 becomes 1245,
        // and 3.93701 x 128 = 503.94 becomes 504.
        EXPECT_EQ(length(board), int(shownLength * row.expectedUpm + 0.5));
        EXPECT_EQ(page().resolution->text(), QLatin1String(row.resolution));
        EXPECT_EQ(page().cm->isChecked(), row.toCm);
        EXPECT_EQ(page().inches->isChecked(), !row.toCm);
        EXPECT_EQ(page().length->text(), QLatin1String(row.lengthShown));
        EXPECT_EQ(page().skinUnit->text(), QLatin1String(row.skinUnit));
        // Each row gets a form of its own; nothing of the old one, its page included, may be used
        // past this point.
        m_form.reset();
    }
}

TEST_F(SetupPage, ATurnedBlankTakesItsDiameterAndLength)
{
    MainForm& form = build();
    Board* board = newBoard();
    // Set before the board gets its window, so that the page already finds a turned blank when it
    // first shows the board and picks its group of entries.
    board->rotary = true;
    form.documentTabs().createWin(board, nullptr, false);
    const BoardSetupController::SetupControls& c = page();
    // isHidden() asks about the widget itself. isVisible() would also be false whenever a parent,
    // such as the form, is not on the screen.
    EXPECT_TRUE(c.boardGroup->isHidden());
    EXPECT_FALSE(c.rotaryGroup->isHidden());
    EXPECT_TRUE(c.partOff->isEnabled());
    c.rotaryLength->setText(QStringLiteral("20"));
    c.diameter->setText(QStringLiteral("3"));
    c.partOff->setText(QStringLiteral("1"));
    c.rotaryApply->click();
    EXPECT_EQ(length(board), 1206); // round(3 x pi x 128) around
    // On this kind of blank the face's width runs along the axis, 20 x 128 = 2560, and its length
    // goes around.
    EXPECT_EQ(width(board), 2560);
    // The thickness is the radius: 3 in across is 1.5 x 128 = 192 units. The part-off is kept the
    // same way, so a diameter of 1 in becomes 64.
    EXPECT_EQ(thickness(board), 192);
    EXPECT_EQ(board->partOff, 64);
    EXPECT_EQ(c.rotaryLength->text(), QStringLiteral("20"));
    // Still exactly 3: working back from the 1206 units around would give 2.99908.
    EXPECT_EQ(c.diameter->text(), QStringLiteral("3"));

    Board* axis = newBoard();
    axis->fourthAxis = true;
    // A value left over on purpose: a fourth-axis board has its part-off entry disabled, and
    // applying a size has to bring the field to 0.
    axis->partOff = 10;
    form.documentTabs().createWin(axis, nullptr, false);
    EXPECT_FALSE(c.partOff->isEnabled());
    c.rotaryLength->setText(QStringLiteral("20"));
    c.diameter->setText(QStringLiteral("3"));
    c.rotaryApply->click();
    // The axes are the other way round from the rotary board: the length runs along the axis and
    // the width goes around. The thickness is the radius in both.
    EXPECT_EQ(length(axis), 2560);
    EXPECT_EQ(width(axis), 1206);
    EXPECT_EQ(thickness(axis), 192);
    EXPECT_EQ(axis->partOff, 0);
}

TEST_F(SetupPage, AResizeIsOneUndoStepAndKeepsTheDesignCentred)
{
    MainForm& form = build();
    Board* board = openNew(form);
    auto* carving = new Carving(board, 0, Carving::VectorOutline);
    // Two points 100 units in from the edge give the design a place that can be followed through
    // the resize.
    for (QPointF p : {QPointF(100, 100), QPointF(300, 100)}) {
        auto* v = new Vertex(carving, Vertex::OutlinePoint, p.x(), p.y());
        carving->vertices().append(v);
        v->inList = true;
    }
    carving->updateVertices(false);
    Undo* history = board->undoHistory();
    ASSERT_NE(history, nullptr);

    // 14 x 128 = 1792 and 10 x 128 = 1280, so the board grows by 256 units each way and the design
    // moves by half of that: 100 + 128 = 228.
    apply("14", "10", nullptr);
    EXPECT_EQ(length(board), 1792);
    EXPECT_EQ(width(board), 1280);
    EXPECT_EQ(history->lastCheckPoint(), QStringLiteral("Resize Board"));
    // Half of the growth on each axis.
    EXPECT_DOUBLE_EQ(carving->vertices().first()->x(), 228);
    EXPECT_DOUBLE_EQ(carving->vertices().first()->y(), 228);

    // A single undo has to bring back both sizes; a step for each axis would leave one of them
    // changed.
    ASSERT_TRUE(history->undo(nullptr, false));
    EXPECT_EQ(length(board), 1536);
    EXPECT_EQ(width(board), 1024);
}

TEST_F(SetupPage, InvalidEntriesResizeNothing)
{
    MainForm& form = build();
    Board* board = openNew(form);
    // The width of 10 is valid by itself, but one bad entry stops the whole resize, so the width
    // has to stay at 1024 too.
    apply("0.1", "10", nullptr);
    EXPECT_EQ(length(board), 1536);
    EXPECT_EQ(width(board), 1024);
    // The entries keep what was typed, to be mended.
    EXPECT_EQ(page().length->text(), QStringLiteral("0.1"));
    EXPECT_EQ(page().length->styleSheet(), Invalid);
    // The colour is the whole answer to a size that is too small; no message is shown.
    EXPECT_TRUE(prompts().asked.isEmpty());
}

TEST_F(SetupPage, ATracingImageBoardKeepsItsLengthAndWidth)
{
    MainForm& form = build();
    Board* board = openNew(form);
    // This flag makes the page refuse a new length or width, while the thickness stays free.
    board->hasTexture = true;
    apply("14", nullptr, nullptr);
    const auto custom = messages(36);
    ASSERT_EQ(custom.size(), 1);
    EXPECT_EQ(custom[0].title, QStringLiteral("Custom Board"));
    EXPECT_EQ(length(board), 1536);
    // Unlike a size that is too small, the refused length does not stay in the entry: the board's
    // own 12 is put back.
    EXPECT_EQ(page().length->text(), QStringLiteral("12"));
    EXPECT_FALSE(modified(board));

    apply(nullptr, nullptr, "1");
    // Still the one message from before, as the record was not cleared: the change of thickness,
    // to 1 x 128 units, went through without another.
    EXPECT_EQ(messages(36).size(), 1);
    EXPECT_EQ(thickness(board), 128);
    EXPECT_EQ(length(board), 1536);
}

TEST_F(SetupPage, ASizeBeyondTheProjectRecordIsRefused)
{
    struct Row {
        const char* label;
        bool rotary;
        const char* lengthText;
        const char* other;
        MessageID message;
        const char* largest; // the first size the message names
    };
    // The limit is 200000 units to a side. 1600 in is 204800 units, and a blank 500 in across is
    // about 201062 around. "1e300" and "inf" both parse as numbers but fit no int, so they have to
    // be refused before they are turned into units.
    const Row rows[] = {
        {"long", false, "1600", "8", 73, "1562.49"},
        {"absurd", false, "1e300", "8", 73, "1562.49"},
        {"infinite", false, "inf", "8", 73, "1562.49"},
        {"wide blank", true, "20", "500", 75, "1562.49"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        MainForm& form = build();
        Board* board = newBoard();
        board->rotary = row.rotary;
        form.documentTabs().createWin(board, nullptr, false);
        // Counted after the window is made, so that anything recorded while opening is left out; a
        // refused size may not add to the history.
        const auto events = board->undoHistory()->events.size();
        if (row.rotary) {
            page().rotaryLength->setText(QLatin1String(row.lengthText));
            page().diameter->setText(QLatin1String(row.other));
            page().partOff->setText(QStringLiteral("1"));
            page().rotaryApply->click();
        } else {
            apply(row.lengthText, row.other, nullptr);
        }
        const auto refused = messages(row.message);
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].text.startsWith(QLatin1String(row.largest) + QLatin1Char(':'))) << refused[0].text.toStdString();
        EXPECT_EQ(length(board), 1536);
        EXPECT_EQ(width(board), 1024);
        EXPECT_EQ(board->undoHistory()->events.size(), events);
        EXPECT_FALSE(modified(board));
        m_form.reset();
        // Three rows expect the same message, so the record is emptied for the next row to find
        // just one.
        prompts().asked.clear();
    }
}

TEST_F(SetupPage, ABoardAtTheRecordLimitSavesAndOpensAgain)
{
    MainForm& form = build();
    // Eight units an inch keeps the limit's faces small.
    auto* board = new Board(8, 80, 16, 8, Board::Inches, QStringLiteral("Rail"), false, false, false, false);
    board->machineTarget = QLatin1String(tarvishTargetName);
    form.documentTabs().createWin(board, nullptr, false);
    // 25000 x 8 = 200000 units, exactly the limit and still allowed. The width of 0.25 in comes to
    // 2 units, which is what the opened copy is checked for.
    apply("25000", "0.25", "1");
    ASSERT_TRUE(messages(73).isEmpty());
    ASSERT_EQ(length(board), Board::MaxRecordUnits);
    const QString file = path(QStringLiteral("rail.tvn"));
    ASSERT_TRUE(form.files().saveBoard(board, file, false));
    // A copy: the saved file itself is open already.
    const QString copy = path(QStringLiteral("rail-copy.tvn"));
    ASSERT_TRUE(QFile::copy(file, copy));
    ASSERT_TRUE(form.fileOpen(copy, false, false, 0, 0));
    Board* opened = form.activeWin()->board();
    // A different board object shows that the copy was really read from its file and the open
    // project was not just brought to the front.
    ASSERT_NE(opened, board);
    EXPECT_EQ(length(opened), Board::MaxRecordUnits);
    EXPECT_EQ(width(opened), 2);

    // One unit more is refused.
    form.documentTabs().setActiveWin(form.documentTabs().winForBoard(board));
    // 25000.1 x 8 = 200000.8, which rounds to 200001, the first length past the limit.
    apply("25000.1", nullptr, nullptr);
    EXPECT_EQ(messages(73).size(), 1);
    EXPECT_EQ(length(board), Board::MaxRecordUnits);
}

TEST_F(SetupPage, AnOlderMachineLineIsRefused)
{
    MainForm& form = build();
    Board* board = openNew(form);
    chooseTarget(klmTargetName);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("Error"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Error: Can't convert a Tarvish project to a K/L/M machine"));
    EXPECT_EQ(board->machineTarget, QLatin1String(tarvishTargetName));
    // The helper had already moved the box to the K/L/M entry, so after the refusal it has to be
    // set back to the machine the board still has.
    EXPECT_EQ(form.boardSetup().machineBox()->currentText(), QLatin1String(tarvishTargetName));
}

TEST_F(SetupPage, AnUnsavedProjectOnlyChangesItsTarget)
{
    MainForm& form = build();
    Board* board = openNew(form);
    // The project has no file yet, so there is nothing to copy: the board itself takes the new
    // target, in the same tab, and the folder stays empty.
    chooseTarget(tarvish2TargetName);
    EXPECT_EQ(board->machineTarget, QLatin1String(tarvish2TargetName));
    EXPECT_EQ(tabs(), 1);
    EXPECT_TRUE(prompts().asked.isEmpty());
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
    // The newer model offers the laser page.
    EXPECT_TRUE(form.builder().ribbonPage(4)->isPageVisible());
}

TEST_F(SetupPage, ASavedProjectIsConvertedIntoACopy)
{
    MainForm& form = build();
    Board* board = openNew(form);
    const QString file = path(QStringLiteral("plank.tvn"));
    ASSERT_TRUE(form.files().saveBoard(board, file, false));
    // Kept to show later, byte for byte, that converting did not write to the first file.
    const QByteArray original = bytes(file);
    // With edits pending, a conversion that saved the project on the way would clear this mark and
    // change the file; both are checked below.
    markModified(board);

    chooseTarget(tarvish2TargetName);
    // The copy lies beside the project under the same base name, with the new machine's suffix:
    // plank.tvn becomes plank.tbn.
    const QString copy = path(QStringLiteral("plank.tbn"));
    ASSERT_TRUE(QFileInfo::exists(copy));
    ASSERT_EQ(tabs(), 2);
    Board* converted = form.activeWin()->board();
    ASSERT_NE(converted, board);
    EXPECT_EQ(converted->machineTarget, QLatin1String(tarvish2TargetName));
    EXPECT_EQ(QFileInfo(converted->filePath()).fileName(), QStringLiteral("plank.tbn"));
    EXPECT_EQ(form.boardSetup().machineBox()->currentText(), QLatin1String(tarvish2TargetName));
    // The first project was not saved: it keeps its target, file and edits.
    EXPECT_EQ(board->machineTarget, QLatin1String(tarvishTargetName));
    EXPECT_EQ(board->filePath(), file);
    EXPECT_TRUE(modified(board));
    EXPECT_EQ(bytes(file), original);

    form.documentTabs().setActiveWin(form.documentTabs().winForBoard(board));
    // The second try meets the plank.tbn made by the first. It has to stop there, with no third
    // tab, the board's target as it was and the box set back.
    chooseTarget(tarvish2TargetName);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Error: Can't convert - file already exists"));
    EXPECT_EQ(tabs(), 2);
    EXPECT_EQ(board->machineTarget, QLatin1String(tarvishTargetName));
    EXPECT_EQ(form.boardSetup().machineBox()->currentText(), QLatin1String(tarvishTargetName));
}

TEST_F(SetupPage, ChoosingTheTargetAProjectHasFindsItsOwnFile)
{
    MainForm& form = build();
    Board* board = openNew(form);
    const QString file = path(QStringLiteral("plank.tvn"));
    ASSERT_TRUE(form.files().saveBoard(board, file, false));
    // The suffix for this target is the one the project already has, so the name worked out for
    // the copy is the project's own file, and that exists. The helper sends activated() even
    // though the entry does not change.
    chooseTarget(tarvishTargetName);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Error: Can't convert - file already exists"));
    EXPECT_EQ(tabs(), 1);
    EXPECT_FALSE(modified(board));
}

TEST_F(SetupPage, AFailedConversionOpensNothing)
{
    MainForm& form = build();
    Board* board = openNew(form);
    const QString file = path(QStringLiteral("plank.tvn"));
    ASSERT_TRUE(form.files().saveBoard(board, file, false));
    markModified(board);
    // The copy's name leads nowhere: the save cannot be made.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("missing/plank.tbn")), path(QStringLiteral("plank.tbn"))));

    // An existence test follows a link and finds nothing behind this one, so the conversion gets
    // past the "already exists" refusal and fails in the save itself, with message 37.
    chooseTarget(tarvish2TargetName);
    EXPECT_EQ(messages(37).size(), 1);
    EXPECT_EQ(tabs(), 1);
    EXPECT_EQ(board->machineTarget, QLatin1String(tarvishTargetName));
    EXPECT_EQ(board->filePath(), file);
    EXPECT_TRUE(modified(board));
}

TEST_F(SetupPage, TheFinishReachesBothViewsWithoutMarkingTheProject)
{
    MainForm& form = build();
    Board* board = newBoard();
    board->rotary = true;
    form.documentTabs().createWin(board, nullptr, false);
    // A rotary board opens with a second view, and the finish has to reach it as well as the
    // active one.
    ASSERT_NE(form.documentTabs().slaveWin(), nullptr);
    QComboBox* finish = page().finish;
    // Found by the value stored with the entry, not by its label, so the wording of the list can
    // change without touching the test.
    const int gloss = finish->findData(2u);
    ASSERT_GE(gloss, 0);
    finish->setCurrentIndex(gloss);
    emit finish->activated(gloss);
    EXPECT_EQ(board->finish, 2);
    EXPECT_EQ(form.activeWin()->surfaceFinish(), GLWin::HighGloss);
    EXPECT_EQ(form.documentTabs().slaveWin()->surfaceFinish(), GLWin::HighGloss);
    EXPECT_FALSE(modified(board));

    // Skin thickness: a number is taken, anything else is marked.
    page().skinThickness->setText(QString());
    // The "x" is accepted into the text and marked, not blocked. If it were kept out, the
    // Backspace below would leave "0." and not the 0.1 that is expected.
    QTest::keyClicks(page().skinThickness, QStringLiteral("0.1x"));
    EXPECT_EQ(page().skinThickness->styleSheet(), QStringLiteral("background-color:#C0392B; color:white;"));
    QTest::keyClick(page().skinThickness, Qt::Key_Backspace);
    EXPECT_EQ(page().skinThickness->styleSheet(), QString());
    EXPECT_DOUBLE_EQ(board->skinDepth, 0.1);
    EXPECT_FALSE(modified(board));
}

TEST_F(SetupPage, TexturesAreTheLowerCaseJpegsAndMakeDefaultStoresThem)
{
    // The defaults outlive the settings store's clearing: put them back.
    struct Restore {
        QString skin = TykSettings::defaultSkinTexture();
        QString core = TykSettings::defaultCoreTexture();
        int finish = TykSettings::defaultFinish();
        double depth = TykSettings::defaultSkinDepth();
        ~Restore()
        {
            // Make Default writes all four values, so all four are put back.
            TykSettings settings;
            settings.setDefaultSkinTexture(skin);
            settings.setDefaultCoreTexture(core);
            settings.setDefaultFinish(finish);
            settings.setDefaultSkinDepth(depth);
        }
    } restore;
    MainForm& form = build();
    QStringList offered;
    // Each action carries its file name as data; that name, not the text on the menu, is what
    // boards and settings store.
    for (QAction* texture : page().surface->actions())
        offered << texture->data().toString();
    EXPECT_TRUE(offered.contains(QStringLiteral("Pine_Natural.jpg")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Walnut_Oiled.jpg")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Cherry_Raw.JPG")));
    EXPECT_EQ(page().core->actions().size(), offered.size());
    // No board is shown yet, so no texture is marked as the current one.
    EXPECT_EQ(page().surface->defaultAction(), nullptr);

    Board* board = newBoard();
    form.documentTabs().createWin(board, nullptr, false);
    board->surfaceTexture = QStringLiteral("Walnut_Oiled.jpg");
    board->coreTexture = QStringLiteral("Pine_Natural.jpg");
    board->finish = 1;
    board->skinDepth = 0.0625;
    // The fields were assigned after the window was made, so the controls have to be told to read
    // the board again.
    form.boardSetup().setFinishControls(board);
    ASSERT_NE(page().surface->defaultAction(), nullptr);
    EXPECT_EQ(page().surface->defaultAction()->data().toString(), QStringLiteral("Walnut_Oiled.jpg"));
    EXPECT_EQ(page().core->defaultAction()->data().toString(), QStringLiteral("Pine_Natural.jpg"));
    EXPECT_EQ(page().finish->currentData().toUInt(), 1u);
    EXPECT_EQ(page().skinThickness->text(), QStringLiteral("0.0625"));

    page().makeDefault->click();
    EXPECT_EQ(TykSettings::defaultSkinTexture(), QStringLiteral("Walnut_Oiled.jpg"));
    EXPECT_EQ(TykSettings::defaultCoreTexture(), QStringLiteral("Pine_Natural.jpg"));
    EXPECT_EQ(TykSettings::defaultFinish(), 1);
    EXPECT_DOUBLE_EQ(TykSettings::defaultSkinDepth(), 0.0625);
    // Typed in inches: a centimetre board gets it in centimetres.
    EXPECT_DOUBLE_EQ(TykSettings::defaultSkinDepth(true), 0.15875);

    // A texture that is not among the images leaves its default alone.
    board->surfaceTexture = QStringLiteral("Ebony.jpg");
    // The board names a texture the list does not have, so the button is left with no current
    // action. Make Default then has no skin texture to store, and the Walnut stored above has to
    // survive.
    form.boardSetup().setFinishControls(board);
    EXPECT_EQ(page().surface->defaultAction(), nullptr);
    page().makeDefault->click();
    EXPECT_EQ(TykSettings::defaultSkinTexture(), QStringLiteral("Walnut_Oiled.jpg"));
}

TEST_F(SetupPage, ThePointerListStartsOnTheSavedScale)
{
    struct Row {
        int saved;
        const char* shown;
    };
    for (const Row& row : {Row{150, "Large"}, Row{125, "Normal"}, Row{300, "Largest"}}) {
        // Written before build(), because the list picks its entry while the form is being made;
        // hence a fresh form for each row.
        setSetting("/state/view/cursorScale", row.saved);
        build();
        EXPECT_EQ(m_form->builder().setupControls().pointer->currentText(), QLatin1String(row.shown)) << row.saved;
        m_form.reset();
    }
}

TEST_F(SetupPage, CleaningPassAndMultiPassMarkTheProject)
{
    MainForm& form = build();
    Board* board = openNew(form);
    // Starts switched off, so the one click on the control has to turn it on.
    board->cleaningPass = false;
    form.carvingProperties().controls().cleaningPass->click();
    EXPECT_TRUE(board->cleaningPass);
    EXPECT_TRUE(modified(board));
    // Saving takes the modified mark away again; otherwise the check after the next change would
    // pass on the mark left by the first.
    form.files().saveBoard(board, path(QStringLiteral("p.tvn")), false);
    form.boardSetup().multiPassChanged(false);
    EXPECT_FALSE(board->multiPass);
    EXPECT_TRUE(modified(board));
}

TEST_F(SetupPage, WorkRotatedFollowsTheBoardsSpin)
{
    MainForm& form = build();
    QAction* rotated = form.commands().action(QStringLiteral("Work Rotated 90°"));
    ASSERT_NE(rotated, nullptr);
    struct Row {
        bool rotary;
        int spin;
        bool checked;
    };
    // The same spin of -90 counts on a flat board and not on a rotary one. The checked row comes
    // first, so the next one also shows that the tick is taken off again.
    for (const Row& row : {Row{false, -90, true}, Row{false, 0, false}, Row{true, -90, false}}) {
        Board* board = newBoard();
        board->rotary = row.rotary;
        board->viewSpin = row.spin;
        form.documentTabs().createWin(board, nullptr, false);
        form.boardSetup().setBoardControls(board);
        EXPECT_EQ(rotated->isChecked(), row.checked) << row.rotary << row.spin;
    }
    // With no board to show, the tick is off and the first ribbon page is disabled.
    form.boardSetup().setBoardControls(nullptr);
    EXPECT_FALSE(rotated->isChecked());
    EXPECT_FALSE(form.builder().ribbonPage(0)->isEnabled());
}

} // namespace setuppagetests
