/*
 * Checks the dialog that picks a carving profile, its bit, its depth and its direction. setProfile
 * loads the presets, buttons change them, and accept() writes the outcome to _profile, _profileBit
 * and _depth, which the tests read afterwards. Choosing a bit opens a second modal dialog between
 * two runs of the first, so those tests queue handlers that act on each dialog as it appears.
 * Depths pass between the dialogs in inches, whatever unit the board displays.
 */
#include "bits/dialogs/CarvingCutDialog.h"
#include "DialogFixture.h"
#include "bits/dialogs/BitTreeDialog.h"
#include "support/LogCapture.h"

#include <QButtonGroup>
#include <QImage>
#include <QTransform>

namespace {

// Renders at the same 149 by 50 size and in the same format that stored() uses, so that the two
// images can be compared pixel by pixel.
QImage iconOf(QAbstractButton* button)
{
    return button->icon().pixmap(QSize(149, 50)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The id is both the index into profileIcons and the button's id in the group, so the array and
// the buttons must keep the same order.
QImage stored(int id)
{
    return QImage(QString::fromLatin1(CarvingCutDialog::profileIcons[id]))
        .scaled(149, 50)
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

using CarvingCutDialogTest = DialogFixture;

TEST_F(CarvingCutDialogTest, StartsOnTheNinetyDegreeV)
{
    Board board;
    CarvingCutDialog dialog(&board, 0, nullptr, nullptr, true);
    // A null name falls back to the class name; a given name is used as it is, as the second
    // dialog below shows.
    EXPECT_EQ(dialog.objectName(), "CarvingCutDialog");
    EXPECT_EQ(dialog.windowTitle(), "Select Depth Profile");
    EXPECT_EQ(dialog.bitSelectButton->text(), "90 Degree V");
    EXPECT_EQ(dialog.workBit(), stock("90 Degree V"));
    EXPECT_EQ(dialog.unitsLabel->text(), "in");
    // The ids must run from 0 without gaps, because checkedId() is what identifies the chosen
    // profile.
    for (int id = 0; id < CarvingCutDialog::ProfileButtonCount; ++id)
        EXPECT_NE(dialog.buttonGroup->button(id), nullptr) << id;
    EXPECT_EQ(dialog.buttonGroup->button(4), dialog.vLeafButton);
    CarvingCutDialog named(&board, 0, nullptr, "profileDialog", true);
    EXPECT_EQ(named.objectName(), "profileDialog");
}

TEST_F(CarvingCutDialogTest, NoProfilePresetGivesNothingBack)
{
    Board board;
    CarvingCutDialog dialog(&board, 0, nullptr, nullptr, true);
    dialog.setProfile(nullptr, CarvingCutDialog::None, 0.25f, false);
    // The group answers -1 when no button is checked, which is how "no profile" looks inside the
    // dialog.
    EXPECT_EQ(dialog.buttonGroup->checkedId(), -1);
    EXPECT_FALSE(dialog.removeCut_btn->isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Without a profile the bit and depth count for nothing: the dialog preselects a bit and was
    // given 0.25, yet it returns null and 0.
    EXPECT_EQ(dialog._profile, CarvingCutDialog::None);
    EXPECT_EQ(dialog._profileBit, nullptr);
    EXPECT_FLOAT_EQ(dialog._depth, 0.0f);
}

TEST_F(CarvingCutDialogTest, DepthShowsInTheBoardsUnitsAndReturnsInches)
{
    struct Case {
        bool metric;
        float depth;
        const char* shown;
        float back;
    };
    // A preset of 0 stands for the default of half an inch, shown as 1.27 on a metric board. The
    // result is read back from the displayed text, so 0.3333 is shown as 0.333 and returns as
    // 0.333.
    const Case cases[] = {{false, 0.0f, "0.5", 0.5f},
                          {true, 0.0f, "1.27", 0.5f},
                          {true, 1.0f, "2.54", 1.0f},
                          {false, 0.3333f, "0.333", 0.333f}};
    for (const Case& c : cases) {
        Board board(QStringLiteral("Tarvish"), c.metric);
        CarvingCutDialog dialog(&board, 0, nullptr, nullptr, true);
        EXPECT_EQ(dialog.unitsLabel->text(), c.metric ? "cm" : "in");
        dialog.setProfile(stock("60 Degree V"), CarvingCutDialog::EndStraight, c.depth, false);
        EXPECT_EQ(dialog.depthLineEdit->text(), c.shown);
        EXPECT_TRUE(dialog.vEndStraightButton->isChecked());
        dialog.accept();
        EXPECT_EQ(dialog._profile, CarvingCutDialog::EndStraight);
        EXPECT_EQ(dialog._profileBit, stock("60 Degree V"));
        EXPECT_NEAR(dialog._depth, c.back, 1e-5);
    }
}

TEST_F(CarvingCutDialogTest, NoProfileButtonClearsAndAProfileClickUndoesIt)
{
    Board board;
    CarvingCutDialog dialog(&board, 0, nullptr, nullptr, true);
    dialog.setProfile(nullptr, CarvingCutDialog::EndStraight, 0.5f, false);
    // Clicking a disabled button does nothing, so the test ends here if the preset profile did not
    // enable it.
    ASSERT_TRUE(dialog.removeCut_btn->isEnabled());
    dialog.removeCut_btn->click();
    EXPECT_EQ(dialog.buttonGroup->checkedId(), -1);
    EXPECT_TRUE(dialog.removeCut_btn->isChecked());
    LogCapture log;
    dialog.vLeafButton->click();
    EXPECT_TRUE(log.contains("Button clicked id 4"));
    // Picking a profile has to release the no-profile button, or both choices would appear active
    // at once.
    EXPECT_FALSE(dialog.removeCut_btn->isChecked());
    dialog.removeCut_btn->click();
    // OK is pressed with the leaf profile cleared again, so the result is None with no bit,
    // although a bit is still preselected.
    dialog.buttonOk->click();
    EXPECT_EQ(dialog._profile, CarvingCutDialog::None);
    EXPECT_EQ(dialog._profileBit, nullptr);
}

TEST_F(CarvingCutDialogTest, ReverseTogglesBetweenMirroredAndStoredPictures)
{
    Board board;
    CarvingCutDialog dialog(&board, 0, nullptr, nullptr, true);
    // The buttons show the stored pictures mirrored left to right while the cut is not reversed,
    // and unmirrored once it is. vMidStraightButton has id 0, hence stored(0).
    const QImage mirrored = stored(0).transformed(QTransform().scale(-1, 1));
    EXPECT_EQ(iconOf(dialog.vMidStraightButton), mirrored);
    dialog.reverseCut_btn->click();
    EXPECT_TRUE(dialog._reversed);
    EXPECT_EQ(iconOf(dialog.vMidStraightButton), stored(0));
    dialog.reverseCut_btn->click();
    EXPECT_FALSE(dialog._reversed);
    EXPECT_EQ(iconOf(dialog.vMidStraightButton), mirrored);

    dialog.setProfile(nullptr, CarvingCutDialog::Leaf, 0.5f, true);
    EXPECT_TRUE(dialog._reversed);
    dialog.setProfile(nullptr, CarvingCutDialog::Leaf, 0.5f, false); // never clears a reversal
    EXPECT_TRUE(dialog._reversed);
}

TEST_F(CarvingCutDialogTest, WithoutTheDefaultBitAProfileAsksForABit)
{
    // Renaming the stock bit makes the lookup of the default name fail, so the dialog starts with
    // no bit at all.
    manager()->renameBit("90 Degree V", "Ninety");
    ASSERT_EQ(manager()->getBit(QStringLiteral("90 Degree V")), nullptr);
    Board board;
    CarvingCutDialog dialog(&board, 0, nullptr, nullptr, true);
    EXPECT_EQ(dialog.workBit(), nullptr);
    EXPECT_EQ(dialog.bitSelectButton->text(), "-Select Bit-");
    dialog.setProfile(nullptr, CarvingCutDialog::MidCurved, 0.5f, false);

    // OK with a shape but no bit opens the chooser instead of returning no bit.
    Bit* chosen = stock("60 Degree V");
    bool chooserShown = false;
    // The steps are: OK in the first run finds no bit, the chooser opens and a bit is clicked, and
    // OK in the profile dialog's next run finishes. Each handler serves one dialog, so the next
    // one is queued as the chain moves on.
    onNextModal<CarvingCutDialog>([](CarvingCutDialog* d) { d->buttonOk->click(); });
    const auto pick = [&](BitTreeDialog* chooser) {
        chooserShown = true;
        chooser->on_BitTreeWidget_itemClicked(
            chooser->BitTreeWidget->findItems(chosen->description.name, Qt::MatchExactly | Qt::MatchRecursive)
                .first(),
            0);
        // Queued before the chooser is closed, because the profile dialog comes back up as soon as
        // the chooser returns.
        onNextModal<CarvingCutDialog>([](CarvingCutDialog* d) { d->buttonOk->click(); });
        chooser->OkPushButton->click();
    };
    // The zero timer fires only once exec() is running its event loop, so this handler is queued
    // after the one that acts on the profile dialog.
    QTimer::singleShot(0, [&] {
        // Once the profile dialog has ended its first run, the chooser shows.
        onNextModal<BitTreeDialog>(pick);
    });
    EXPECT_EQ(dialog.exec(), 1);
    // Without this flag the test could not tell whether the bit really came through the chooser.
    EXPECT_TRUE(chooserShown);
    EXPECT_EQ(dialog._profileBit, chosen);
    EXPECT_EQ(dialog._profile, CarvingCutDialog::MidCurved);
    EXPECT_EQ(dialog.bitSelectButton->text(), "60 Degree V");
}

TEST_F(CarvingCutDialogTest, TheChooserTakesAndGivesInchesOnAMetricBoard)
{
    Board board(QStringLiteral("Tarvish"), true);
    CarvingCutDialog dialog(&board, 0, nullptr, nullptr, true);
    // The depth is 0.5 inch, and both dialogs show it as 1.27. Had the shown number been passed on
    // as inches, the chooser would convert it a second time to about 3.23.
    dialog.setProfile(nullptr, CarvingCutDialog::MidStraight, 0.5f, false);
    ASSERT_EQ(dialog.depthLineEdit->text(), "1.27");
    QString chooserShows;
    onNextModal<CarvingCutDialog>([](CarvingCutDialog* d) { d->bitSelectButton->click(); });
    QTimer::singleShot(0, [&] {
        onNextModal<BitTreeDialog>([&](BitTreeDialog* chooser) {
            chooserShows = chooser->DepthLineEdit->text();
            chooser->DepthLineEdit->setText("2.54"); // one inch, as a metric user types it
            onNextModal<CarvingCutDialog>([](CarvingCutDialog* d) { d->buttonOk->click(); });
            chooser->OkPushButton->click();
        });
    });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(chooserShows, "1.27");
    EXPECT_EQ(dialog.depthLineEdit->text(), "2.54");
    // The typed 2.54 cm leaves the chooser as 1 inch, appears as 2.54 in the profile dialog and is
    // returned as 1.
    EXPECT_NEAR(dialog._depth, 1.0, 1e-5);
    // No bit was clicked in the chooser, so this is the preselected one handed back unchanged.
    EXPECT_EQ(dialog._profileBit, stock("90 Degree V"));
}

TEST_F(CarvingCutDialogTest, CancellingTheChooserKeepsBitAndDepth)
{
    Board board;
    CarvingCutDialog dialog(&board, 0, nullptr, nullptr, true);
    dialog.setProfile(stock("60 Degree V"), CarvingCutDialog::MidStraight, 0.25f, false);
    onNextModal<CarvingCutDialog>([](CarvingCutDialog* d) { d->bitSelectButton->click(); });
    QTimer::singleShot(0, [&] {
        onNextModal<BitTreeDialog>([&](BitTreeDialog* chooser) {
            // An edit that must be thrown away: Cancel in the chooser returns to the profile
            // dialog with the old bit, the depth of 0.25 and the checked profile.
            chooser->DepthLineEdit->setText("0.9");
            onNextModal<CarvingCutDialog>([](CarvingCutDialog* d) { d->buttonCancel->click(); });
            chooser->CancelPushButton->click();
        });
    });
    // The 0 comes from cancelling the profile dialog itself in its second run; cancelling the
    // chooser alone does not end it.
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_EQ(dialog.workBit(), stock("60 Degree V"));
    EXPECT_EQ(dialog.depthLineEdit->text(), "0.25");
    EXPECT_TRUE(dialog.vMidStraightButton->isChecked());
}
