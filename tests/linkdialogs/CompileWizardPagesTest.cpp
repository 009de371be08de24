/*
 * Drives the compile wizard's pages the way a user would and checks the answers a caller reads
 * from them. Each test builds a page, sets it up through its methods, finds its child widgets by
 * object name and clicks or types into them. A page is run to its end by queueing a click first
 * and then starting its loop; the loop's result and the page's getters are then compared. The jig
 * tests also read and write the saved jigs in the settings, so they clear that group around each
 * test.
 */
#include "core/TykSettings.h"
#include "link/dialogs/BoardSizePages.h"
#include "link/dialogs/ChooseMachineDialog.h"
#include "link/dialogs/ChooseQualityDialog.h"
#include "link/dialogs/FormPage.h"
#include "link/dialogs/RotaryDialog.h"
#include "link/dialogs/UseJigDialog.h"

#include "support/LogCapture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The check doesn't stop the test: a wrong name or widget type is recorded as a failure naming it,
// and null goes back to the caller.
template <class T>
T* child(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Runs the page and clicks the button once its loop is running.
int runAndClick(QDialog& page, const char* button)
{
    // The click has to be queued before exec(), which doesn't return until the page closes. A zero
    // timer fires only when an event loop runs, here the page's own. Using the page as context
    // drops the click if the page is destroyed first.
    QTimer::singleShot(0, &page, [&page, button] {
        QTest::mouseClick(page.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    });
    return page.exec();
}

// Removes the whole group of saved jigs. Each TykSettings object works on the same store, so a jig
// added through one is seen by a page created later.
void clearJigs()
{
    TykSettings s;
    s.remove(QStringLiteral("My Jigs"));
}

TEST(ChooseMachineDialog, TheFormGivesTitleSizeAndFlags)
{
    ChooseMachineDialog page;
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Compile"));
    // The form's size with the margin round it.
    EXPECT_EQ(page.size(), QSize(400 + 2 * FormMargin, 130 + 2 * FormMargin));
    EXPECT_FALSE(page.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(page.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(child<QLabel>(page, "selectMachineLabel")->text(),
              QStringLiteral("Select the type of machine that you are compiling for."));
}

TEST(ChooseMachineDialog, ExactNamesOnlyAndCancelKeepsTheChoice)
{
    ChooseMachineDialog page;
    LogCapture log;
    // Filling the list already chooses its first entry and logs that, so the capture has to exist
    // before this call.
    page.setMachineList({QStringLiteral("K/L/M"), QStringLiteral("Tarvish"), QStringLiteral("Tarvish2")});
    EXPECT_EQ(page.machine(), QStringLiteral("K/L/M"));
    EXPECT_TRUE(log.contains(QStringLiteral("activated 0")));
    // Differs from the entry only in case, so nothing matches and the first machine stays chosen.
    page.setMachine(QStringLiteral("tarvish"));
    EXPECT_EQ(page.machine(), QStringLiteral("K/L/M"));
    page.setMachine(QStringLiteral("Tarvish2"));
    EXPECT_EQ(page.machine(), QStringLiteral("Tarvish2"));
    EXPECT_TRUE(log.contains(QStringLiteral("activated 2")));

    // Moving the combo takes nothing until Next.
    child<QComboBox>(page, "machineComboBox")->setCurrentIndex(1);
    EXPECT_EQ(runAndClick(page, "cancelPushButton"), 0);
    EXPECT_EQ(page.machine(), QStringLiteral("Tarvish2"));
    // Cancel kept the old answer but left the combo on index 1, so Next now takes Tarvish without
    // the combo being moved again.
    EXPECT_EQ(runAndClick(page, "nextPushButton"), 1);
    EXPECT_EQ(page.machine(), QStringLiteral("Tarvish"));
}

TEST(ChooseMachineDialog, WithoutParentTheAvailableAreaOfThePrimaryScreenCentresIt)
{
    ChooseMachineDialog page;
    // The page is never shown here, so its place must already be set by the constructor.
    const QRect expected = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
        QSize(400 + 2 * FormMargin, 130 + 2 * FormMargin), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_EQ(page.geometry(), expected);
}

TEST(ChooseQualityDialog, TwoListsOfferGoodAndBest)
{
    ChooseQualityDialog page;
    // The first list belongs to Good and the second to Best, and the label uses the first time of
    // each, in seconds: 61 is 00:01:01, and 3725 = 1 * 3600 + 2 * 60 + 5 is 01:02:05. The 9
    // doesn't show up anywhere.
    QList<int> times[2] = {{61}, {3725, 9}};
    page.setQuality(times, QUALITY_DEFAULT);
    QComboBox* combo = child<QComboBox>(page, "qualityComboBox");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Good - 00:01:01"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Best - 01:02:05"));
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(page.quality(), int(QUALITY_GOOD));
    combo->setCurrentIndex(1);
    EXPECT_EQ(page.quality(), int(QUALITY_BEST));
    EXPECT_EQ(child<QLabel>(page, "qualityLabel")->text(), QStringLiteral("Select Quality"));
}

TEST(ChooseQualityDialog, OneListNamesTheKeyAndLocksTheChoice)
{
    struct Case {
        QualityEnum key;
        QList<int> first;
        QString text;
    };
    // Seconds again: 100 is 1 minute 40. Hours don't wrap at a day and may take three digits, so
    // 360000 gives 100:00:00. The default key has no name, which leaves the label starting with a
    // space.
    const Case cases[] = {
        {QUALITY_BEST, {100}, QStringLiteral("Best - 00:01:40")},
        {QUALITY_DRAFT, {360000}, QStringLiteral("Draft - 100:00:00")},
        {QUALITY_DEFAULT, {5}, QStringLiteral(" - 00:00:05")},
        // A list without a time shows none rather than reading past its end.
        {QUALITY_GOOD, {}, QStringLiteral("Good - 00:00:00")},
    };
    for (const Case& c : cases) {
        ChooseQualityDialog page;
        QList<int> times[2] = {c.first, {}};
        page.setQuality(times, c.key);
        QComboBox* combo = child<QComboBox>(page, "qualityComboBox");
        ASSERT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->itemText(0), c.text);
        EXPECT_FALSE(combo->isEnabled());
        // With a single list the answer is Good even when the label says Best or Draft, so a
        // caller can't read the key back from it.
        EXPECT_EQ(page.quality(), int(QUALITY_GOOD));
        EXPECT_EQ(child<QLabel>(page, "qualityLabel")->text(), QStringLiteral("Estimated carve time"));
    }
}

TEST(ChooseQualityDialog, AcceptAndCancel)
{
    ChooseQualityDialog page;
    // setQuality() was not called, and the page must still run. Closing it doesn't use it up: the
    // same page is run again for Cancel.
    EXPECT_EQ(runAndClick(page, "acceptPushButton"), int(QDialog::Accepted));
    EXPECT_EQ(runAndClick(page, "cancelPushButton"), int(QDialog::Rejected));
}

// Clears the saved jigs before each test as well as after, so that jigs left by an interrupted run
// can't change the counts and names expected here.
class UseJigTest : public ::testing::Test {
protected:
    void SetUp() override { clearJigs(); }
    void TearDown() override { clearJigs(); }

    // Chooses a radio button by its id in the button group, which is one of the dialog's enum
    // values. It uses a real click, so the page reacts as it does to a user. The assertion needs a
    // void function, and it leaves only this helper, not the test that called it.
    void press(UseJigDialog& page, int id)
    {
        QRadioButton* radio = qobject_cast<QRadioButton*>(
            child<QButtonGroup>(page, "jigButtonGroup")->button(id));
        ASSERT_NE(radio, nullptr);
        QTest::mouseClick(radio, Qt::LeftButton);
    }
};

TEST_F(UseJigTest, TheChoicesEnableTheirControls)
{
    TykSettings().addJig(QStringLiteral("Bench"), 1.5, -2, 0.25);
    // One row for each choice, with the state expected after pressing it. "offsets" covers the
    // width and length edits, "corner" the sacrificial width, and "width1" the text in the first
    // offset edit, which is filled only from the saved jig.
    struct Case {
        int id;
        bool combo, name, offsets, corner, manualEnabled, deleteEnabled;
        QString width1;
    };
    const Case cases[] = {
        {UseJigDialog::SelectJig, true, false, true, true, false, true, QStringLiteral("1.5")},
        {UseJigDialog::NoJig, false, false, false, false, true, false, QString()},
        {UseJigDialog::DefineJig, false, true, true, true, false, false, QString()},
    };
    for (const Case& c : cases) {
        UseJigDialog page;
        page.show();
        // Both answers are given before the choice is pressed, so that the checks below show what
        // the press does to them: SelectJig keeps 3.0 and true, the other two give 0.0 and false.
        child<QLineEdit>(page, "sacrificialWidthLineEdit")->setText(QStringLiteral("3"));
        page.setUseFeelpoint(true);
        press(page, c.id);
        SCOPED_TRACE(c.id);
        EXPECT_EQ(child<QComboBox>(page, "selectJigComboBox")->isEnabled(), c.combo);
        EXPECT_EQ(child<QLineEdit>(page, "newJigNameLineEdit")->isEnabled(), c.name);
        EXPECT_EQ(child<QLineEdit>(page, "width1OffsetLineEdit")->isEnabled(), c.offsets);
        EXPECT_EQ(child<QLineEdit>(page, "lengthOffsetLineEdit")->isEnabled(), c.offsets);
        EXPECT_EQ(child<QLineEdit>(page, "sacrificialWidthLineEdit")->isEnabled(), c.corner);
        EXPECT_EQ(child<QLineEdit>(page, "width1OffsetLineEdit")->text(), c.width1);
        EXPECT_EQ(child<QCheckBox>(page, "useManualPlacementCheckBox")->isEnabled(), c.manualEnabled);
        EXPECT_EQ(child<QPushButton>(page, "deleteJigPushButton")->isEnabled(), c.deleteEnabled);
        // The box stays usable for all three choices, even where the press has dropped its answer,
        // so the user can tick it again.
        EXPECT_TRUE(child<QCheckBox>(page, "useFeelpointCheckBox")->isEnabled());
        // Only choosing a saved jig keeps the probe choice and the corner offset.
        EXPECT_EQ(page.useFeelpoint(), c.id == UseJigDialog::SelectJig);
        EXPECT_EQ(page.jigCornerOffset(), c.id == UseJigDialog::SelectJig ? 3.0 : 0.0);
    }
}

TEST_F(UseJigTest, ASavedJigShowsItsOffsetsWithNegativesAsZero)
{
    // The offsets are first width, second width and length. The edits show six significant digits,
    // so 1.123456789 becomes 1.12346. The negative width reads as zero both in the edit and from
    // the getter.
    TykSettings().addJig(QStringLiteral("Bench"), 1.123456789, -2, 0.25);
    UseJigDialog page;
    page.show();
    press(page, UseJigDialog::SelectJig);
    EXPECT_EQ(child<QLineEdit>(page, "width1OffsetLineEdit")->text(), QStringLiteral("1.12346"));
    EXPECT_EQ(child<QLineEdit>(page, "width2OffsetLineEdit")->text(), QStringLiteral("0"));
    EXPECT_EQ(child<QLineEdit>(page, "lengthOffsetLineEdit")->text(), QStringLiteral("0.25"));
    EXPECT_EQ(page.jigName(), QStringLiteral("Bench"));
    EXPECT_EQ(page.jigWidth2Offset(), 0.0);
}

TEST_F(UseJigTest, SelectingWithNoSavedJigsShowsZeros)
{
    UseJigDialog page;
    page.show();
    // With nothing to select, the choice is still allowed: the offsets become zero and the name
    // stays empty.
    press(page, UseJigDialog::SelectJig);
    EXPECT_EQ(child<QLineEdit>(page, "width1OffsetLineEdit")->text(), QStringLiteral("0"));
    EXPECT_EQ(page.jigName(), QString());
}

TEST_F(UseJigTest, ANewJigIsSavedUnderItsTrimmedNameAndABlankNameSavesNothing)
{
    {
        // This page is gone before the next one opens, and it must leave no jig behind, since the
        // end of the test expects exactly one name.
        UseJigDialog page;
        page.show();
        press(page, UseJigDialog::DefineJig);
        child<QLineEdit>(page, "newJigNameLineEdit")->setText(QStringLiteral("   "));
        EXPECT_EQ(runAndClick(page, "nextPushButton"), 1);
        // A blank name doesn't hold the page back. It closes with 1 and returns the text
        // untrimmed; only the saving trims the name and skips it when nothing is left.
        EXPECT_EQ(page.jigName(), QStringLiteral("   "));
        EXPECT_TRUE(TykSettings().jigNames().isEmpty());
    }
    UseJigDialog page;
    page.show();
    press(page, UseJigDialog::DefineJig);
    child<QLineEdit>(page, "newJigNameLineEdit")->setText(QStringLiteral(" Corner jig "));
    child<QLineEdit>(page, "width1OffsetLineEdit")->setText(QStringLiteral("0.5"));
    // Text that isn't a number doesn't block Next either; it is saved as 0.0.
    child<QLineEdit>(page, "width2OffsetLineEdit")->setText(QStringLiteral("x"));
    child<QLineEdit>(page, "lengthOffsetLineEdit")->setText(QStringLiteral("2"));
    EXPECT_EQ(runAndClick(page, "nextPushButton"), 1);
    // Read from the settings rather than from the page, to prove that the jig was stored, and
    // under the name without its outer spaces.
    TykSettings s;
    EXPECT_EQ(s.jigNames(), QStringList{QStringLiteral("Corner jig")});
    EXPECT_EQ(s.jigWidth1Offset(QStringLiteral("Corner jig")), 0.5);
    EXPECT_EQ(s.jigWidth2Offset(QStringLiteral("Corner jig")), 0.0);
    EXPECT_EQ(s.jigLengthOffset(QStringLiteral("Corner jig")), 2.0);
}

TEST_F(UseJigTest, DeletingRefillsTheList)
{
    TykSettings().addJig(QStringLiteral("A"), 1, 1, 1);
    TykSettings().addJig(QStringLiteral("B"), 2, 2, 2);
    UseJigDialog page;
    page.show();
    press(page, UseJigDialog::SelectJig);
    QComboBox* combo = child<QComboBox>(page, "selectJigComboBox");
    ASSERT_EQ(combo->count(), 2);
    // Picks A explicitly, so that B is the one left. The list must be refilled by the time the
    // click returns.
    combo->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(page, "deleteJigPushButton"), Qt::LeftButton);
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("B"));
}

TEST_F(UseJigTest, ManualPlacementSwitchesToNoJig)
{
    UseJigDialog page;
    page.show();
    press(page, UseJigDialog::DefineJig);
    child<QLineEdit>(page, "newJigNameLineEdit")->setText(QStringLiteral("J"));
    // Defining a jig disables the box; a caller may still set it.
    page.setUseManualPlacement(true);
    // Setting the box has the effect of choosing no jig: the name typed above is wiped and the
    // other two choices are locked. Clearing the box, further down, unlocks them.
    EXPECT_TRUE(child<QRadioButton>(page, "noJigRadioButton")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(page, "newJigNameLineEdit")->text().isEmpty());
    EXPECT_FALSE(child<QRadioButton>(page, "selectJigRadioButton")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(page, "defineJigRadioButton")->isEnabled());
    EXPECT_EQ(page.jigName(), QString());
    page.setUseManualPlacement(false);
    EXPECT_TRUE(child<QRadioButton>(page, "defineJigRadioButton")->isEnabled());
}

TEST_F(UseJigTest, HidingTheSacrificialPanelShrinksThePage)
{
    UseJigDialog page;
    page.show();
    // Measured after show(), as a child of a hidden page counts as invisible anyway and the check
    // below would then prove nothing. The new height must be in place as soon as hideSacrificial()
    // returns.
    const int before = page.height();
    page.hideSacrificial();
    EXPECT_FALSE(child<QFrame>(page, "sacrificialFrame")->isVisible());
    EXPECT_LT(page.height(), before);
}

TEST(BoardSizePages, RollersAndMarginAnswers)
{
    KeepUnderRollersDialog rollers;
    // Length, width and depth, then the new length, which is the only value that differs in the
    // second label. Six significant digits turn 14.1234567 into 14.1235.
    rollers.setProjectSize(12, 5.5, 0.75, 14.1234567);
    EXPECT_EQ(child<QLabel>(rollers, "oldProjectSizeLabel")->text(),
              QStringLiteral("<b>Original Size:</b> Length: 12 x Width: 5.5 x Depth: 0.75"));
    EXPECT_EQ(child<QLabel>(rollers, "newProjectSizeLabel")->text(),
              QStringLiteral("<b>New Size:</b> Length: 14.1235 x Width: 5.5 x Depth: 0.75"));
    // Yes and No both close the page with 1, so the loop's result doesn't tell them apart; the
    // answer is in keepUnderRollers(). A second run overwrites the first answer.
    EXPECT_EQ(runAndClick(rollers, "yesPushButton"), 1);
    EXPECT_TRUE(rollers.keepUnderRollers());
    EXPECT_EQ(runAndClick(rollers, "noPushButton"), 1);
    EXPECT_FALSE(rollers.keepUnderRollers());

    MarginRequiredDialog margin;
    margin.setProjectSize(8, 4, 1);
    EXPECT_EQ(child<QLabel>(margin, "minimumSizeLabel")->text(),
              QStringLiteral("<b>Minimum Size:</b> Length: 8 x Width: 4 x Depth: 1"));
    EXPECT_EQ(runAndClick(margin, "yesPushButton"), 1);
    EXPECT_TRUE(margin.accepted());
    // Cancel closes this page with 1 as well, so a caller has to ask accepted() and not the result
    // of exec().
    EXPECT_EQ(runAndClick(margin, "cancelPushButton"), 1);
    EXPECT_FALSE(margin.accepted());
}

TEST(BoardSizePages, NeedJigOkAndCancel)
{
    NeedJigDialog page;
    EXPECT_EQ(page.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(page.size(), QSize(500 + 2 * FormMargin, 322 + 2 * FormMargin));
    // Here the result itself carries the answer: 1 for OK and 0 for Cancel.
    EXPECT_EQ(runAndClick(page, "okPushButton"), 1);
    EXPECT_EQ(runAndClick(page, "cancelPushButton"), 0);
}

TEST(RotaryDialog, TheDiameterMustLieWithinTheLimits)
{
    QWidget parent;
    RotaryDialog page(&parent);
    // The widget passed in doesn't become the Qt parent, so it doesn't own or delete the page.
    EXPECT_EQ(page.parentWidget(), nullptr);
    // The limits have to be in place before any typing, since they decide whether Next is enabled.
    // The labels are for display only: the upper one is given 4.12345, yet 4.02 is still refused
    // below because the limit stays 4.
    page.minDiameter = 1;
    page.maxDiameter = 4;
    page.setMinDiaLabel(1);
    page.setMaxDiaLabel(4.12345);
    EXPECT_EQ(child<QLabel>(page, "maxDiaLabel")->text(), QStringLiteral("4.12"));
    QPushButton* next = child<QPushButton>(page, "nextPushButton");
    QLineEdit* edit = child<QLineEdit>(page, "materialDiameterLineEdit");
    struct Case {
        const char* text;
        bool valid;
    };
    // A value slightly outside still passes: 4.005 and 0.995 miss the limits by 0.005 and are
    // accepted, while 4.02 and 0.98 miss by 0.02 and are not. Empty text and text that isn't a
    // number disable Next.
    const Case cases[] = {{"4.005", true}, {"4.02", false}, {"0.995", true}, {"0.98", false},
                          {"abc", false},  {"", false},     {"2.5", true}};
    for (const Case& c : cases) {
        // keyClicks() adds to what is there, so the last case's text has to go first. For the
        // empty case no key is sent at all.
        edit->clear();
        QTest::keyClicks(edit, QLatin1String(c.text));
        EXPECT_EQ(next->isEnabled(), c.valid) << c.text;
    }
    // The setter doesn't clamp: 9 is shown although the limit is 4, and only Next is disabled.
    page.setMaterialDiameter(9);
    EXPECT_EQ(edit->text(), QStringLiteral("9"));
    EXPECT_FALSE(next->isEnabled());
    page.setMaterialDiameter(3.14159);
    EXPECT_EQ(edit->text(), QStringLiteral("3.14"));
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(runAndClick(page, "nextPushButton"), 1);
    EXPECT_TRUE(page.accepted());
    // The answer comes from the rounded text in the edit, so the 3.14159 set above comes back as
    // 3.14.
    EXPECT_DOUBLE_EQ(page.materialDiameter(), 3.14);
}

TEST(RotaryDialog, CancelClosesWithZero)
{
    RotaryDialog page;
    // Unlike the margin page, Cancel gives 0 here, and accepted() agrees with it.
    EXPECT_EQ(runAndClick(page, "cancelPushButton"), 0);
    EXPECT_FALSE(page.accepted());
}

} // namespace
