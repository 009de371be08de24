// The pocket region dialog on the drill dialog's form: the settings it opens
// with, what OK writes, the no-bit entry and the limits without a bit.
#include "HoleDialogFixture.h"

#include "compiler/PocketRegionData.h"
#include "shapes/dialogs/PocketRegionDialog.h"
#include "widgets/Help.h"
#include "widgets/ValidatorStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

using PocketRegionDialogTest = HoleDialogTest;

// The same checks run on an inch and a metric board, because the depth field must read inches
// whichever unit the board uses: a stored 0.3 shows as 0.3000 both times.
TEST_F(PocketRegionDialogTest, ItOpensOnThePocketPageInInches)
{
    for (bool metric : {false, true}) {
        SCOPED_TRACE(metric ? "metric" : "inch");
        auto board = metric ? makeBoard(50, 100, true) : makeBoard(128, 96);
        PocketRegionData data(nullptr);
        data.depth = 0.3;
        PocketRegionDialog d(board.get(), 0, &data, true);
        EXPECT_EQ(d.windowTitle(), "Pocket Region Tool");
        EXPECT_EQ(d.ToolStackedWidget->currentWidget(), d.PocketPage);
        EXPECT_EQ(d.DepthUnitLabel->text(), "in");
        EXPECT_EQ(d.DepthLineEdit->text(), "0.3000") << "inches on a metric board too";
        EXPECT_TRUE(d.DepthLineEdit->placeholderText().isEmpty());
        EXPECT_EQ(d.StepoverLineEdit->text(), "80");
        EXPECT_EQ(d.StepoverLineEdit->toolTip(), "Range is 10 to 90");
        EXPECT_EQ(d.OkPushButton->text(), "&OK");
        EXPECT_EQ(d.ChooseBitPushButton->text(), "1/8\" Cutting");
        // The dialog has not been shown here, so isVisible() would be false for its children in
        // any case. isHidden() reads the widget's own flag, which is what the options decide.
        EXPECT_FALSE(d.cleaningPassCheckBox->isHidden());
        EXPECT_TRUE(d.cleaningPassCheckBox->isChecked());
    }
}

// A stored 95 is pulled down to 90 and a stored 5 up to 10, and both are marked. 50.7 lies inside
// 10 to 90, so it only loses its fraction and gets no mark.
TEST_F(PocketRegionDialogTest, StepOverIsCorrectedIntoItsRange)
{
    struct Row {
        double stored;
        const char* shown;
        bool marked;
    };
    const Row rows[] = {{95, "90", true}, {5, "10", true}, {50.7, "50", false}};
    auto board = makeBoard(128, 96);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        PocketRegionData data(nullptr);
        data.stepOver = row.stored;
        PocketRegionDialog d(board.get(), 0, &data, false);
        EXPECT_EQ(d.StepoverLineEdit->text(), QLatin1String(row.shown));
        // The mark is the field's style sheet: a corrected field carries one, an accepted field
        // has none.
        EXPECT_EQ(d.StepoverLineEdit->styleSheet().isEmpty(), !row.marked);
    }
}

// Both flags start as true in the settings, so the false read back after OK can only come from the
// dialog, which has their controls hidden. The pass depth of 0 opens as an empty field and comes
// back as 0.
TEST_F(PocketRegionDialogTest, OkWritesTheFieldsAndHiddenOptionsAsOff)
{
    auto board = makeBoard(128, 96);
    PocketRegionData data(nullptr);
    data.maxPassDepth = 0;
    data.trailingCut = true;
    data.cleaningPass = true;
    data.inset = 0.01;
    PocketRegionDialog d(board.get(), 0, &data, false);
    EXPECT_TRUE(d.PassDepthLineEdit->text().isEmpty());
    EXPECT_EQ(d.PassDepthLineEdit->placeholderText(), "Click to set");
    EXPECT_TRUE(d.trailingCutCheckBox->isHidden());
    EXPECT_TRUE(d.cleaningPassLabel->isHidden());
    d.DepthLineEdit->clear();
    // QLineEdit sends editingFinished on Return or loss of focus, not on clear() or setText(), so
    // the test emits it by hand.
    emit d.DepthLineEdit->editingFinished();
    EXPECT_EQ(d.DepthLineEdit->text(), "0.0000") << "an emptied depth becomes 0";
    d.DepthLineEdit->setText("0.5");
    d.StepoverLineEdit->setText("40");
    d.show();
    QTest::mouseClick(d.OkPushButton, Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    EXPECT_DOUBLE_EQ(data.depth, 0.5);
    EXPECT_DOUBLE_EQ(data.stepOver, 40);
    EXPECT_DOUBLE_EQ(data.maxPassDepth, 0);
    EXPECT_NEAR(data.inset, 0.01, 1e-6) << "written back unchanged";
    EXPECT_FALSE(data.trailingCut);
    EXPECT_FALSE(data.cleaningPass);
}

TEST_F(PocketRegionDialogTest, TheNoBitEntryAsksForRemoval)
{
    auto board = makeBoard(128, 96);
    PocketRegionData data(nullptr);
    Bit* before = data.bit;
    // The settings must start with a bit, or the last check could not tell a kept bit from one
    // that was never there.
    ASSERT_NE(before, nullptr);
    PocketRegionDialog d(board.get(), 0, &data, true);
    answerBitTree("No Bit", &d);
    d.on_ChooseBitPushButton_clicked();
    EXPECT_EQ(d.bit(), nullptr);
    EXPECT_EQ(d.ChooseBitPushButton->text(), "Choose Bit");
    d.show();
    QTest::mouseClick(d.OkPushButton, Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(data.bit, before) << "the settings keep their bit";
}

// The stored 0.7 survives a cancelled choice (the nullptr answer). The 1/16" bit then pulls the
// depth down to 0.5 and sets a pass depth of 0.0625.
TEST_F(PocketRegionDialogTest, AChosenBitLimitsTheDepthAndACancelChangesNothing)
{
    auto board = makeBoard(128, 96);
    PocketRegionData data(nullptr);
    data.depth = 0.7;
    PocketRegionDialog d(board.get(), 0, &data, true);
    answerBitTree(nullptr, &d);
    d.on_ChooseBitPushButton_clicked();
    EXPECT_EQ(d.bit(), stock("1/8\" Cutting"));
    EXPECT_EQ(d.DepthLineEdit->text(), "0.7000");
    answerBitTree("1/16\" Cutting", &d); // half an inch deep
    d.on_ChooseBitPushButton_clicked();
    EXPECT_EQ(d.bit(), stock("1/16\" Cutting"));
    EXPECT_EQ(d.DepthLineEdit->text(), "0.5000");
    EXPECT_EQ(d.PassDepthLineEdit->text(), "0.0625");
}

TEST_F(PocketRegionDialogTest, SettingsWithoutABitUseTheNoBitLimits)
{
    // The library is swapped before the settings are made, since a new PocketRegionData otherwise
    // starts with a bit, as the no-bit test relies on.
    useLibraryWithoutStockBits();
    auto board = makeBoard(128, 96);
    PocketRegionData data(nullptr);
    ASSERT_EQ(data.bit, nullptr);
    PocketRegionDialog d(board.get(), 0, &data, true);
    EXPECT_EQ(d.bit(), nullptr);
    EXPECT_EQ(d.DepthLineEdit->toolTip(), "Range is 0.0000 to 0.7500");
    EXPECT_EQ(d.PassDepthLineEdit->toolTip(), "Range is 0.0020 to 0.1250");
}

TEST_F(PocketRegionDialogTest, HelpOpensThePocketTopic)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    auto board = makeBoard(128, 96);
    PocketRegionData data(nullptr);
    PocketRegionDialog d(board.get(), 0, &data, true);
    QTest::mouseClick(d.HelpPushButton, Qt::LeftButton);
    // The handlers are global and point at the local catcher. They are taken out before the
    // ASSERT, which returns at once on failure and would leave them pointing at a dead object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first(), Help::urlFor(Help::PocketRegion));
}

} // namespace
