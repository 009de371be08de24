// The new-board form: the resolution rule and its gating, lumber sizes, unit
// switches, the checks with their rounding and record limit, the remembered
// sizes and the repair of choices that did not land.
#include "mainwindow/NewDialog.h"

#include "ScriptedPrompts.h"
#include "board/Board.h"
#include "core/TykSettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class NewDialogTest : public ::testing::Test {
protected:
    // The form reads its starting sizes and units from the settings, so values left by an earlier
    // test would change the results.
    void SetUp() override { TykSettings().clear(); }
    void TearDown() override
    {
        // The form goes before the store is cleared, so anything it writes while closing cannot
        // reach the next test.
        dialog.reset();
        TykSettings().clear();
    }

    // A form with the three targets, "Tarvish2" current, as File > New fills it.
    NewDialog& make()
    {
        // Replaces any earlier form, so references obtained through f() before a second make() are
        // no longer valid.
        dialog = std::make_unique<NewDialog>(nullptr);
        dialog->addMachine(QStringLiteral("Tarvish2"), 5);
        dialog->addMachine(QStringLiteral("Tarvish"), 4);
        dialog->addMachine(QStringLiteral("K/L/M"), 3);
        return *dialog;
    }
    const NewDialog::Form& f() const { return dialog->form(); }
    // The board tab's length goes into widthBox and its width into heightBox; lengthBox belongs to
    // the rotary tab. The fields are set one after another, so the form also reacts to the
    // half-filled states in between. Leaving out the thickness empties its field.
    void setSizes(const char* length, const char* width, const char* thickness = "")
    {
        f().widthBox->setText(QLatin1String(length));
        f().heightBox->setText(QLatin1String(width));
        f().depthBox->setText(QLatin1String(thickness));
    }
    // The user picks an item of a list (activated is only sent for the user).
    static void pick(QComboBox* box, int index)
    {
        // setCurrentIndex sends currentIndexChanged but not activated, so the second signal has to
        // be sent by hand to reach the code that answers a user's pick.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static bool enabled(QComboBox* box, int index)
    {
        // Relies on the combo box keeping its default QStandardItemModel, whose items carry the
        // enabled flag.
        return qobject_cast<QStandardItemModel*>(box->model())->item(index)->isEnabled();
    }
    static QStringList texts(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    // Declared before the dialog, so it is destroyed after it and can still answer while the form
    // is being torn down.
    ScriptedPrompts prompts;
    std::unique_ptr<NewDialog> dialog;
};

TEST(NewDialogRule, SizeBasedUpm)
{
    // The rule goes by area, with both limits inclusive: 10 x 10 = 100 still gets 1024 and 30 x 24
    // = 720 still gets 512, while 30 x 24.1 = 723 drops to 256. A side of zero or less gives 512.
    // The pair -5, -5 has a positive area of 25, so it shows that the sides are tested and not
    // just their product.
    struct Case {
        double width, height;
        int upm;
    } cases[] = {
        {10, 10, 1024},  {10.01, 10, 512}, {3, 2, 1024},  {30, 24, 512},
        {30, 24.1, 256}, {0, 10, 512},     {10, -1, 512}, {-5, -5, 512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewDialog::sizeBasedUpm(c.width, c.height), c.upm) << c.width << " x " << c.height;
}

TEST(NewDialogRule, Fraction)
{
    EXPECT_EQ(NewDialog::_fraction(0.75), QStringLiteral("3/4"));
    EXPECT_EQ(NewDialog::_fraction(5.5), QStringLiteral("5-1/2"));
    EXPECT_EQ(NewDialog::_fraction(11.25), QStringLiteral("11-1/4"));
    EXPECT_EQ(NewDialog::_fraction(2), QStringLiteral("2"));
    // 1.3 has no matching simple fraction, so it stays a decimal.
    EXPECT_EQ(NewDialog::_fraction(1.3), QStringLiteral("1.3"));
}

TEST_F(NewDialogTest, AutoTextFollowsTheSizes)
{
    make();
    QComboBox* res = f().resolutionComboBox;
    EXPECT_EQ(texts(res), (QStringList{"Auto", "256 dpi", "512 dpi", "1024 dpi"}));

    // With one side missing there is no area to judge, so Auto names no figure and no choice is
    // disabled.
    setSizes("30", "");
    EXPECT_EQ(res->itemText(0), QStringLiteral("Auto"));
    for (int i = 1; i < res->count(); ++i)
        EXPECT_TRUE(enabled(res, i)) << i;

    setSizes("10", "10");
    EXPECT_EQ(res->itemText(0), QStringLiteral("Auto (1024 dpi)"));
    // 30 x 24.1 = 723 square inches, just past the 720 limit.
    setSizes("30", "24.1");
    EXPECT_EQ(res->itemText(0), QStringLiteral("Auto (256 dpi)"));
}

TEST_F(NewDialogTest, OlderLineOffersOnly128)
{
    make();
    f().machineListComboBox->setCurrentText(QStringLiteral("K/L/M"));
    EXPECT_EQ(texts(f().resolutionComboBox), (QStringList{"Auto", "128 dpi"}));
    // The areas are 25, 96 and 800 square inches, one in each band of the size rule, yet this
    // target stays at 128.
    for (auto [w, h] : {std::pair{5.0, 5.0}, {12.0, 8.0}, {40.0, 20.0}})
        EXPECT_EQ(dialog->autoUpm(w, h), 128);

    EXPECT_TRUE(dialog->validate(12, 8, 0.75, false));
    EXPECT_EQ(dialog->upm, 128u);
    EXPECT_TRUE(dialog->validate(30, 20, 2, true));
    // In metric the figure counts units per centimetre: 128 per inch becomes a round 50, so 30 cm
    // gives 30 x 50 = 1500 units.
    EXPECT_EQ(dialog->upm, 50u);
    EXPECT_EQ(dialog->widthUnits, 1500);
}

TEST_F(NewDialogTest, LargeBoardsGateTheFineChoices)
{
    make();
    QComboBox* res = f().resolutionComboBox;
    // The finest choice is selected first, so that the gating below has a selection it must move
    // away from.
    res->setCurrentIndex(res->findData(1024u));

    // 20 x 40 = 800 square inches is built at 256, so the choices finer than that are disabled and
    // 256 itself stays open.
    setSizes("20", "40");
    EXPECT_TRUE(enabled(res, 1));
    EXPECT_FALSE(enabled(res, 2));
    EXPECT_FALSE(enabled(res, 3));
    const QString tip = res->itemData(3, Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("A board this size is built at 256 dpi."))) << qPrintable(tip);
    // The disabled 1024 cannot stay selected; the list falls back to Auto, which names the figure
    // in use.
    EXPECT_EQ(res->currentIndex(), 0);
    EXPECT_EQ(res->currentText(), QStringLiteral("Auto (256 dpi)"));

    // At 64 square inches the gates must open again, and the explaining tooltips must go with
    // them.
    setSizes("8", "8");
    for (int i = 1; i < res->count(); ++i) {
        EXPECT_TRUE(enabled(res, i)) << i;
        EXPECT_TRUE(res->itemData(i, Qt::ToolTipRole).toString().isEmpty()) << i;
    }
}

TEST_F(NewDialogTest, FourthAxisListIsGatedByTheTurnedSize)
{
    make();
    QComboBox* res = f().fourthAxisResolutionComboBox;
    // 30 in long, 10 in across: the unrolled blank is 30 x 31.4 in (area > 720).
    f().fourthAxisLengthLineEdit->setText(QStringLiteral("30"));
    // The area is known only once the diameter is in: 30 x 31.4 is about 942 square inches.
    f().fourthAxisDiameterLineEdit->setText(QStringLiteral("10"));
    EXPECT_EQ(res->itemText(0), QStringLiteral("Auto (256 dpi)"));
    EXPECT_FALSE(enabled(res, 2));
}

TEST_F(NewDialogTest, LumberFillsWidthAndThickness)
{
    make();
    QComboBox* lumber = f().lumberComboBox;
    // "Custom" comes first, followed by ten lumber sizes. The labels pair the nominal name with
    // the actual size, such as 5-1/2 in for a 1x6.
    ASSERT_EQ(lumber->count(), 11);
    EXPECT_EQ(lumber->itemText(0), QStringLiteral("Custom"));
    EXPECT_EQ(lumber->itemText(2), QStringLiteral("1x6  (3/4 x 5-1/2 in)"));
    EXPECT_EQ(lumber->itemText(10), QStringLiteral("2x12  (1-1/2 x 11-1/4 in)"));

    f().widthBox->setText(QStringLiteral("24"));
    pick(lumber, 7); // 2x6
    // Lumber sets the width and thickness but not the length, so the 24 typed before must survive.
    EXPECT_EQ(f().heightBox->text(), QStringLiteral("5.5"));
    EXPECT_EQ(f().depthBox->text(), QStringLiteral("1.5"));
    EXPECT_EQ(f().widthBox->text(), QStringLiteral("24"));
    EXPECT_EQ(lumber->currentIndex(), 7);

    // A units switch writes the entries too, but keeps the pick.
    pick(f().scaleBox, 1);
    // 5.5 in x 2.54 = 13.97 cm. Converting changes the text of the same fields that a user would
    // edit, so it must not be taken for an edit that ends the lumber pick.
    EXPECT_EQ(f().heightBox->text(), QStringLiteral("13.97"));
    EXPECT_EQ(lumber->currentIndex(), 7);

    // A width typed by hand no longer matches the lumber, so the list returns to "Custom".
    f().heightBox->setText(QStringLiteral("6"));
    EXPECT_EQ(lumber->currentIndex(), 0);

    pick(lumber, 7);
    EXPECT_EQ(f().heightBox->text(), QStringLiteral("13.97"));
    // The pick is now written in the form's current unit: 1.5 in x 2.54 = 3.81 cm.
    EXPECT_EQ(f().depthBox->text(), QStringLiteral("3.81"));

    pick(lumber, 0); // "Custom" keeps what is there
    EXPECT_EQ(f().heightBox->text(), QStringLiteral("13.97"));
}

// The checks round to hundredths of an inch before comparing with the minimums.
TEST_F(NewDialogTest, MinimumsApplyToRoundedSizes)
{
    make();
    // A thickness of 0.0149 rounds to 0.01, below the 0.016 minimum, while 0.015 rounds to 0.02
    // and passes. 0.004 rounds to 0 and gets message 72, as zero and negative sizes do. Metric
    // sizes are converted first: 0.04 cm is 0.0157 in, rounds to 0.02 and passes; 0.62 cm is 0.244
    // in, rounds to 0.24 and misses the 0.25 minimum.
    struct Case {
        double length, width, thickness;
        bool metric;
        MessageID message; // -1: accepted
    } cases[] = {
        {12, 8, 0.004, false, 72}, {12, 8, 0.0149, false, 74}, {12, 8, 0.015, false, -1},
        {0.245, 8, 1, false, -1},  {0.2449, 8, 1, false, 74},  {12, 0, 1, false, 72},
        {12, -3, 1, false, 72},    {12, 8, 0.04, true, -1},    {0.62, 8, 1, true, 74},
    };
    for (const Case& c : cases) {
        // The recorder keeps adding up, so it is emptied to make the count below belong to one
        // case.
        prompts.asked.clear();
        const bool ok = dialog->validate(c.length, c.width, c.thickness, c.metric);
        EXPECT_EQ(ok, c.message < 0) << c.length << " " << c.width << " " << c.thickness;
        if (c.message < 0) {
            EXPECT_TRUE(prompts.asked.isEmpty());
            continue;
        }
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].id, c.message);
        if (c.message == 74) {
            EXPECT_EQ(prompts.asked[0].buttons, QStringList{"Retry"});
            // The minimums come as pairs of inches and centimetres, for length, width and then
            // thickness: 0.25 in is 0.635 cm and 0.016 in is 0.04064 cm.
            EXPECT_EQ(prompts.asked[0].text, QStringLiteral("0.25:0.635:0.25:0.635:0.016:0.04064"));
        } else {
            EXPECT_TRUE(prompts.asked[0].buttons.isEmpty());
        }
    }
}

TEST_F(NewDialogTest, BoardResults)
{
    make();
    // Units are size times resolution: 12 x 512 = 6144. In metric the resolution is per centimetre
    // and rounded to a convenient figure, 512 becoming 200 and 1024 becoming 400, so the same 12
    // in board entered as 30.48 cm has 6096 units, not 6144. Choice 0 selects Auto, which picks
    // 1024 for the 20 square inches of 5 x 4.
    struct Case {
        double length, width, thickness;
        bool metric;
        int choice; // data of the resolution item
        unsigned upm;
        int w, h, t;
    } cases[] = {
        {12, 8, 0.75, false, 0, 512, 6144, 4096, 384},   {30.48, 20.32, 1.905, true, 0, 200, 6096, 4064, 381},
        {5, 4, 0.5, false, 0, 1024, 5120, 4096, 512},    {12, 8, 0.75, false, 256, 256, 3072, 2048, 192},
        {12, 8, 0.75, true, 1024, 400, 4800, 3200, 300},
    };
    QComboBox* res = f().resolutionComboBox;
    for (const Case& c : cases) {
        res->setCurrentIndex(res->findData(unsigned(c.choice)));
        EXPECT_TRUE(dialog->validate(c.length, c.width, c.thickness, c.metric));
        EXPECT_EQ(dialog->upm, c.upm) << c.length;
        EXPECT_EQ(dialog->widthUnits, c.w) << c.length;
        EXPECT_EQ(dialog->heightUnits, c.h) << c.length;
        EXPECT_EQ(dialog->thicknessUnits, c.t) << c.length;
    }
}

TEST_F(NewDialogTest, TurnedBlankResults)
{
    make();
    QComboBox* res = f().fourthAxisResolutionComboBox;
    res->setCurrentIndex(res->findData(512u));
    // A leftover value, set to prove that a fourth-axis result resets the part-off to 0 and does
    // not inherit it from an earlier rotary blank.
    dialog->partOffUnits = 7;
    EXPECT_TRUE(dialog->validateFourthAxis(10, 2, false));
    EXPECT_EQ(dialog->upm, 512u);
    // On the fourth axis the length is the width, 10 x 512 = 5120, and the circumference is the
    // height. The thickness is the radius, half of 2 x 512.
    EXPECT_EQ(dialog->widthUnits, 5120);
    EXPECT_EQ(dialog->heightUnits, 3216); // pi x 1024, truncated
    EXPECT_EQ(dialog->thicknessUnits, 512);
    EXPECT_EQ(dialog->partOffUnits, 0);

    // Rotary blanks ignore the lists: 50 units per centimetre.
    EXPECT_TRUE(dialog->validateRotary(30, 5, 1, true));
    EXPECT_EQ(dialog->upm, 50u);
    // A rotary blank is laid out the other way round: the circumference is the width, pi x 250 =
    // 785.4 cut to 785, and the length is the height, 30 x 50 = 1500.
    EXPECT_EQ(dialog->widthUnits, 785);
    EXPECT_EQ(dialog->heightUnits, 1500);
    EXPECT_EQ(dialog->thicknessUnits, 125);
    // The part-off is kept as half its width: 1 cm is 50 units, stored as 25.
    EXPECT_EQ(dialog->partOffUnits, 25);

    EXPECT_TRUE(dialog->validateRotary(12, 3, 0.5, false));
    EXPECT_EQ(dialog->upm, 128u);
    EXPECT_EQ(dialog->heightUnits, 1536);

    prompts.asked.clear();
    // A part-off of 0.01 in and a length of 0.2 in are both positive but too small, which gives
    // message 76. The part-off of 0 further down gets 72 instead.
    EXPECT_FALSE(dialog->validateRotary(12, 3, 0.01, false));
    EXPECT_FALSE(dialog->validateFourthAxis(0.2, 3, false));
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[0].id, 76);
    EXPECT_EQ(prompts.asked[1].id, 76);
    EXPECT_FALSE(dialog->validateRotary(12, 3, 0, false));
    EXPECT_EQ(prompts.asked.last().id, 72);
}

// A board beyond what a project record holds would save and never open again.
TEST_F(NewDialogTest, SizesBeyondTheRecordAreRefused)
{
    make();
    QComboBox* res = f().resolutionComboBox;

    // 400 x 1 in at Auto is 512 units per inch: 204800 units.
    setSizes("400", "1", "0.75");
    // The refusal leaves the form open, so its result must not become Accepted.
    f().buttonOk->click();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].id, 73);
    // At 512 units per inch, 390.62 in is 199997 units. The limit in the message depends on the
    // resolution in force, not just on the form.
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("390.62:992.18:390.62:992.18:390.62:992.18"));

    // The size named is one the form takes, at every resolution and unit.
    for (bool metric : {false, true}) {
        for (unsigned choice : {256u, 512u, 1024u}) {
            res->setCurrentIndex(res->findData(choice));
            prompts.asked.clear();
            // A length far too large is used only to make the form name its limit.
            EXPECT_FALSE(dialog->validate(1e6, 1, 1, metric));
            ASSERT_EQ(prompts.asked.size(), 1);
            // The text alternates inches and centimetres, so field 0 or field 1 is read to match
            // the unit under test.
            const double largest =
                prompts.asked[0].text.section(':', metric ? 1 : 0, metric ? 1 : 0).toDouble();
            // Typing the named limit back in must work; a limit rounded up for display would be
            // refused here.
            EXPECT_TRUE(dialog->validate(largest, 1, 1, metric)) << choice << " " << metric;
            EXPECT_LE(dialog->widthUnits, Board::MaxRecordUnits);
        }
    }

    // Absurd entries are refused without overflowing.
    prompts.asked.clear();
    // Converting a double beyond the range of int is undefined in C++, so the limit has to be
    // checked before sizes like these become unit counts.
    EXPECT_FALSE(dialog->validate(1e300, 1e300, 1e300, false));
    EXPECT_FALSE(dialog->validateRotary(1e300, 1e300, 1, false));
    EXPECT_FALSE(dialog->validateFourthAxis(10, 1e12, false));
    ASSERT_EQ(prompts.asked.size(), 3);
    EXPECT_EQ(prompts.asked[0].id, 73);
    EXPECT_EQ(prompts.asked[1].id, 75);
    EXPECT_EQ(prompts.asked[2].id, 75);

    // A rotary blank's circumference is its width: at 128 units per inch the
    // diameter may be at most 497.35 in.
    prompts.asked.clear();
    // pi x 500 x 128 is about 201062 units, too many, while 497.35 in gives about 199996 and fits.
    // The length of 10 in is no problem in either case.
    EXPECT_FALSE(dialog->validateRotary(10, 500, 1, false));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("1562.49:3968.73:497.35:1263.27"));
    EXPECT_TRUE(dialog->validateRotary(10, 497.35, 1, false));
}

TEST_F(NewDialogTest, UnitsSwitchConvertsTheVisibleTabOnly)
{
    make();
    // "ten" is not a number: the switch leaves such a field as it is, and OK later refuses it with
    // message 72.
    setSizes("10", "ten", "1");
    f().lengthBox->setText(QStringLiteral("2"));
    pick(f().scaleBox, 1);
    EXPECT_EQ(f().widthBox->text(), QStringLiteral("25.4"));
    EXPECT_EQ(f().heightBox->text(), QStringLiteral("ten"));
    EXPECT_EQ(f().depthBox->text(), QStringLiteral("2.54"));
    // The rotary tab is hidden during the switch, so its 2 keeps its text and counts as 2 cm from
    // now on.
    EXPECT_EQ(f().lengthBox->text(), QStringLiteral("2"));

    f().buttonOk->click();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].id, 72);

    f().tabWidget->setCurrentIndex(NewDialog::RotaryTabIndex);
    pick(f().scaleBox, 0);
    // Now the rotary tab is the visible one: 2 cm / 2.54 = 0.787402 in, and the board tab's 25.4
    // is the one left alone.
    EXPECT_EQ(f().lengthBox->text(), QStringLiteral("0.787402"));
    EXPECT_EQ(f().widthBox->text(), QStringLiteral("25.4"));
}

TEST_F(NewDialogTest, TargetWithoutFourthAxisLeavesItsTab)
{
    make();
    QTabWidget* tabs = f().tabWidget;
    EXPECT_TRUE(tabs->isTabVisible(NewDialog::FourthAxisTabIndex));
    // Starts on the tab that is about to disappear, so the form has to move to the board tab
    // before hiding it.
    tabs->setCurrentIndex(NewDialog::FourthAxisTabIndex);

    f().machineListComboBox->setCurrentText(QStringLiteral("Tarvish"));
    EXPECT_EQ(tabs->currentIndex(), NewDialog::BoardTabIndex);
    EXPECT_FALSE(tabs->isTabVisible(NewDialog::FourthAxisTabIndex));
    EXPECT_EQ(dialog->machineTarget(), QStringLiteral("Tarvish"));

    f().machineListComboBox->setCurrentText(QStringLiteral("Tarvish2"));
    EXPECT_TRUE(tabs->isTabVisible(NewDialog::FourthAxisTabIndex));
}

TEST_F(NewDialogTest, OkOnEachTabSetsTheKind)
{
    make();
    f().lengthBox->setText(QStringLiteral("12"));
    f().diameterBox->setText(QStringLiteral("3"));
    f().partOffBox->setText(QStringLiteral("0.5"));
    f().tabWidget->setCurrentIndex(NewDialog::RotaryTabIndex);
    f().buttonOk->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->kind, NewDialog::RotaryKind);
    // 0.5 in at 128 units per inch is 64 units, and half of that is stored.
    EXPECT_EQ(dialog->partOffUnits, 32);
}

// A release on a row of an open list that leaves the choice as it was is
// taken as the click it was meant to be.
TEST_F(NewDialogTest, ChoiceThatDidNotLandIsRepaired)
{
    make();
    // The form has to be shown for its list to open and for the row to have a position on screen.
    dialog->show();
    QComboBox* box = f().resolutionComboBox;
    ASSERT_EQ(box->currentIndex(), 0);
    box->showPopup();
    QAbstractItemView* view = box->view();
    QWidget* port = view->viewport();
    const QPoint at = view->visualRect(box->model()->index(2, 0)).center();
    // Only the release reaches the list: its own current row stays where it was.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(port->mapToGlobal(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // No press or move comes first, so the list has no new current row to report, and the choice
    // must come from the position of the release.
    QApplication::sendEvent(port, &release);
    // The repair may arrive through the event loop, so the test waits for it, for two seconds at
    // most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->currentIndex() == 2; }, 2000));
    EXPECT_EQ(box->currentData().toUInt(), 512u);
}

TEST_F(NewDialogTest, SizesAreRememberedInInchesWhenAccepted)
{
    TykSettings settings;
    // A size of the rotary tab, stored beforehand to show that accepting the board tab does not
    // overwrite it.
    settings.setValue(QStringLiteral("/new/length"), 7.0);

    make();
    setSizes("10", "5", "1");
    dialog->reject();
    // The form is destroyed before the check, so a write on closing would be noticed as well as
    // one made by reject().
    dialog.reset();
    EXPECT_FALSE(settings.contains(QStringLiteral("/new/width")));

    make();
    pick(f().scaleBox, 1);
    setSizes("25.4", "12.7", "2.54");
    f().buttonOk->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    dialog.reset();
    // The fields held centimetres, but the store keeps inches: 25.4 cm is 10 in. One fixed unit
    // lets a later form start in either system.
    EXPECT_DOUBLE_EQ(settings.value(QStringLiteral("/new/width")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(settings.value(QStringLiteral("/new/height")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(settings.value(QStringLiteral("/new/depth")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(settings.value(QStringLiteral("/new/length")).toDouble(), 7);
    EXPECT_FALSE(settings.contains(QStringLiteral("/new/fourthaxislength")));

    // The next form starts from them, in the user's measurement system.
    settings.setValue(QStringLiteral("/state/general/standard"), false);
    make();
    EXPECT_EQ(f().scaleBox->currentText(), QStringLiteral("cm"));
    EXPECT_EQ(f().widthBox->text(), QStringLiteral("25.4"));
    // The stored 7 in is shown as 7 x 2.54 = 17.78 cm. The diameter was never stored, so its field
    // stays empty.
    EXPECT_EQ(f().lengthBox->text(), QStringLiteral("17.78"));
    EXPECT_TRUE(f().diameterBox->text().isEmpty());
}

} // namespace
