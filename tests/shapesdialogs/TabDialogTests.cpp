// The tab dialog: sizes by the board's step unit, the depth check and when OK
// is offered.
#include "DialogRun.h"

#include "shapes/dialogs/TabDialog.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Picks a list item as the user would: the list's activation follows.
void pick(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    // Qt emits activated only for user interaction, so setCurrentIndex alone would leave slots on
    // that signal uncalled.
    emit list->activated(index);
}

// The dialog is a member and outlives each run, so a test can set values before exec and read the
// getters after it has returned.
struct TabRun {
    TabDialog dialog{nullptr, nullptr, true};

    // Runs the dialog and hands the shown dialog to `act`, which ends it.
    int run(bool metric, int upm, double thickness, bool reset, std::function<void(TabDialog*)> act)
    {
        // Must be armed before exec, which blocks until the dialog ends; an `act` that leaves the
        // dialog open would hang the test.
        onNextModal<TabDialog>(std::move(act));
        return dialog.exec(metric, upm, thickness, reset);
    }
    // The state of a run that is ended at once.
    void start(bool metric, int upm, double thickness, bool reset)
    {
        run(metric, upm, thickness, reset, [](TabDialog* d) { d->reject(); });
    }
};

TEST(TabDialog, SizesSelectTheirPositionAt128UnitsPerInch)
{
    TabRun t;
    t.dialog.setMetric(false);
    t.dialog.setUnitsPerMeasure(128);
    struct Row {
        double units;
        int position;
    };
    // Position 1 stands for 16 units and position 3 for 32. A size between two entries takes the
    // lower one, so 20 selects 1, while 15.995 is close enough to count as 16. Sizes past either
    // end take the end entry: 0 gives position 0 and 40 gives position 3.
    for (const Row& row : {Row{20, 1}, Row{15.995, 1}, Row{10, 0}, Row{40, 3}, Row{24, 2}, Row{0, 0}}) {
        t.dialog.setPlaceTabWidth(row.units);
        EXPECT_EQ(t.dialog.tabWidthComboBox->currentIndex(), row.position) << row.units;
        t.dialog.setPlaceTabHeight(row.units);
        EXPECT_EQ(t.dialog.tabHeightComboBox->currentIndex(), row.position) << row.units;
    }
    t.dialog.setPlaceTabWidth(20);
    // The getter returns the size of the selected entry, not the size that was set: 20 comes back
    // as 16.
    EXPECT_DOUBLE_EQ(t.dialog.placeTabWidth(), 16);
    t.dialog.setPlaceTabHeight(40);
    EXPECT_DOUBLE_EQ(t.dialog.placeTabHeight(), 32);
}

TEST(TabDialog, TheStepUnitIsAWholeBoardUnitAtLeast)
{
    struct Row {
        bool metric;
        int upm;
        double eighth; // board units of "1/8"
        const char* unit;
    };
    // At 128 units per inch, 1/8 is 128 / 8 = 16 units; at 256 it is 32. At 100 the plain quotient
    // would be 12.5, but the smallest step is held at one unit, so 1/8 stays at 16.
    const Row rows[] = {
        {false, 128, 16, "in."}, {true, 50, 16, "cm."},
        {false, 100, 16, "in."}, // a coarse board: a step of 0 would make tabs of no size
        {true, 20, 16, "cm."},   {false, 256, 32, "in."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.upm);
        TabRun t;
        // A reset run selects 1/8 in both lists, so the getters below measure that entry even
        // though the run was cancelled.
        t.start(row.metric, row.upm, 96, true);
        EXPECT_EQ(t.dialog.tabWidthComboBox->currentText(), "1/8");
        EXPECT_DOUBLE_EQ(t.dialog.placeTabWidth(), row.eighth);
        EXPECT_DOUBLE_EQ(t.dialog.placeTabHeight(), row.eighth);
        EXPECT_EQ(t.dialog.tabUnitsTextLabel->text(), QLatin1String(row.unit));
    }
}

TEST(TabDialog, TheDepthMustLieBetweenTheTabAndTheBoard)
{
    struct Row {
        int height; // list position
        const char* depth;
        bool good;
    };
    // 96 units of thickness at 128 per inch make 0.75 in. the upper limit, and position 3 makes
    // the tab height, 32 units or 0.25 in., the lower one. Both limits are themselves valid. Empty
    // text and text that is no number are refused like a depth out of range.
    const Row rows[] = {
        {1, "0.75", true},  {1, "0.76", false}, {3, "0.25", true},
        {3, "0.24", false}, {1, "", false},     {1, "x", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.height) + " " + row.depth);
        TabRun t;
        // Both start at the wrong answer, so the test fails if the callback never runs.
        bool okOn = !row.good, red = row.good;
        t.run(false, 128, 96, true, [&](TabDialog* d) {
            pick(d->tabHeightComboBox, row.height);
            d->tabDepthFractionEdit->setText(QString::fromLatin1(row.depth));
            okOn = d->buttonOk->isEnabled();
            red = d->tabDepthFractionEdit->styleSheet().contains("red");
            d->reject();
        });
        EXPECT_EQ(okOn, row.good);
        EXPECT_EQ(red, !row.good);
    }
}

TEST(TabDialog, ARedDepthStaysRedWhenOnlyTheWidthOrStyleChange)
{
    TabRun t;
    bool afterWidth = true, afterStyle = true, afterHeight = false;
    t.run(false, 128, 96, true, [&](TabDialog* d) {
        // Just past the 0.75 in. thickness, so OK is off before the other lists are touched.
        d->tabDepthFractionEdit->setText(QStringLiteral("0.76"));
        pick(d->tabWidthComboBox, 3);
        afterWidth = d->buttonOk->isEnabled();
        // Any entry but position 0 will do here: that one is the style none, which offers OK
        // whatever the depth.
        pick(d->tabStyleComboBox, 2);
        afterStyle = d->buttonOk->isEnabled();
        d->tabDepthFractionEdit->setText(QStringLiteral("0.5"));
        // Despite its name, this holds the state after the depth was corrected; it shows that OK
        // can come back.
        afterHeight = d->buttonOk->isEnabled();
        d->reject();
    });
    EXPECT_FALSE(afterWidth);
    EXPECT_FALSE(afterStyle);
    EXPECT_TRUE(afterHeight);
}

TEST(TabDialog, StyleNoneAlwaysOffersOkAndNoStyleNever)
{
    TabRun t;
    bool noneOk = false;
    t.run(false, 128, 96, true, [&](TabDialog* d) {
        pick(d->tabWidthComboBox, 0);
        pick(d->tabHeightComboBox, 0);
        // Far deeper than the 0.75 in. board, so only the style can be what turns OK on.
        d->tabDepthFractionEdit->setText(QStringLiteral("5"));
        pick(d->tabStyleComboBox, 0);
        noneOk = d->buttonOk->isEnabled();
        d->reject();
    });
    EXPECT_TRUE(noneOk);
    // Profiles count from 1 and list positions from 0, so position 0 reads back as profile 1.
    EXPECT_EQ(t.dialog.placeTabProfile(), 1);

    // The values just outside 1 to 4: both clear the selection and read back as 0.
    for (int profile : {0, 5}) {
        SCOPED_TRACE(profile);
        t.dialog.setPlaceTabProfile(profile);
        EXPECT_EQ(t.dialog.tabStyleComboBox->currentIndex(), -1);
        EXPECT_EQ(t.dialog.placeTabProfile(), 0);
        bool okOn = true;
        // Run without a reset, since a reset would select Wedge and hide the missing style.
        t.run(false, 128, 96, false, [&okOn](TabDialog* d) {
            okOn = d->buttonOk->isEnabled();
            d->reject();
        });
        EXPECT_FALSE(okOn);
    }
    for (int profile = 1; profile <= 4; ++profile) {
        t.dialog.setPlaceTabProfile(profile);
        EXPECT_EQ(t.dialog.placeTabProfile(), profile);
    }
}

TEST(TabDialog, AResetRunShowsWedgeEighthsAndTheWholeThickness)
{
    TabRun t;
    // Style and depth start away from the reset values, so the checks below prove that the run
    // overwrote them.
    t.dialog.setPlaceTabProfile(4);
    t.dialog.setPlaceTabDepth(0.1);
    QStringList shown;
    bool okOn = false;
    EXPECT_EQ(t.run(true, 50, 100, true,
                    [&](TabDialog* d) {
                        shown << d->tabStyleComboBox->currentText() << d->tabWidthComboBox->currentText()
                              << d->tabHeightComboBox->currentText();
                        okOn = d->buttonOk->isEnabled();
                        QTest::mouseClick(d->buttonOk, Qt::LeftButton);
                    }),
              1);
    EXPECT_EQ(shown, (QStringList{"Wedge", "1/8", "1/8"}));
    EXPECT_TRUE(okOn);
    EXPECT_DOUBLE_EQ(t.dialog.placeTabDepth(), 2.0); // 100 units at 50 per centimetre
    EXPECT_EQ(t.dialog.placeTabProfile(), 2);

    // Cancel returns 0.
    EXPECT_EQ(t.run(false, 128, 96, false,
                    [](TabDialog* d) { QTest::mouseClick(d->buttonCancel, Qt::LeftButton); }),
              0);
}

TEST(TabDialog, HelpDoesNothing)
{
    TabDialog dialog(nullptr, nullptr, true);
    EXPECT_EQ(dialog.windowTitle(), "Create Tabs");
    EXPECT_EQ(dialog.buttonHelp->shortcut(), QKeySequence(Qt::Key_F1));
    // QDialog emits finished when it is accepted or rejected, so a count of 0 means that Help
    // ended nothing.
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::mouseClick(dialog.buttonHelp, Qt::LeftButton);
    EXPECT_EQ(finished.count(), 0);
}

} // namespace
