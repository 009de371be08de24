// The drill dialog on real boards and the stock bit library: its defaults,
// the limits a bit sets, the metric fields, the hole types and the chooser.
#include "HoleDialogFixture.h"

#include "shapes/dialogs/DrillDialog.h"
#include "shapes/dialogs/HoleDialogAdapters.h"
#include "shapes/dialogs/MortiseDialog.h"
#include "widgets/Help.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using DrillDialogTest = HoleDialogTest;

// A new dialog starts in place mode with the stock cutting bit, whose size sets the starting
// diameter and pass depth. Edit mode then changes the button and hides the hint.
TEST_F(DrillDialogTest, ANewDialogDrillsThroughWithTheCuttingBit)
{
    auto board = makeBoard(128, 96); // 3/4 in
    DrillDialog d(board.get(), 0, nullptr);
    EXPECT_EQ(d.windowTitle(), "Drill Tool");
    EXPECT_EQ(d.currentBit(), stock("1/8\" Cutting"));
    EXPECT_EQ(d.ChooseBitPushButton->text(), "1/8\" Cutting");
    EXPECT_DOUBLE_EQ(d.diameter(), 0.125);
    EXPECT_EQ(d.DiameterLineEdit->text(), "0.1250");
    EXPECT_TRUE(d.DepthLineEdit->text().isEmpty());
    EXPECT_EQ(d.DepthLineEdit->placeholderText(), "Through the Board");
    // An empty depth field means a through hole. depth() is 0 in that case, so callers have to ask
    // thruDrill() before using it.
    EXPECT_TRUE(d.thruDrill());
    EXPECT_DOUBLE_EQ(d.depth(), 0);
    EXPECT_DOUBLE_EQ(d.passDepth(), 0.125);
    EXPECT_EQ(d.OkPushButton->text(), "&Place");
    // While placing, the button is neither the default nor an auto-default one, so Enter in a
    // field does not press it.
    EXPECT_FALSE(d.OkPushButton->isDefault());
    EXPECT_FALSE(d.OkPushButton->autoDefault());
    // The dialog is not shown in this test, so isVisible() would be false for each child;
    // isHidden() tells whether the widget itself was hidden.
    EXPECT_FALSE(d.placeHintLabel->isHidden());
    EXPECT_TRUE(d.OkPushButton->isEnabled());
    EXPECT_EQ(d.drillType(), DrillDialog::Standard);
    EXPECT_EQ(d.DepthLineEdit->toolTip(), "Range is 0.0000 to 0.7500");
    // The lower limit is the bit's own width, since a bit cannot make a hole narrower than itself.
    // The depth's upper limit above is the board's thickness.
    EXPECT_EQ(d.DiameterLineEdit->toolTip(), "Range is 0.1250 to 999.9990");

    d.setEditMode(true);
    EXPECT_EQ(d.OkPushButton->text(), "&OK");
    EXPECT_TRUE(d.OkPushButton->isDefault());
    EXPECT_TRUE(d.OkPushButton->autoDefault());
    EXPECT_TRUE(d.placeHintLabel->isHidden());
}

// The bit reaches 0.75 in into a board of 1 in, so the smaller of the two limits the depth.
// Leaving the field empty still asks for a through hole.
TEST_F(DrillDialogTest, ABitThatCannotReachThroughLimitsTheDepth)
{
    auto board = makeBoard(128, 128); // 1 in
    DrillDialog d(board.get(), 0, nullptr);
    d.setCurrentBit(stock("1/4\" Bull Nose")); // 0.75 in deep
    EXPECT_EQ(d.DepthLineEdit->toolTip(), "Range is 0.0000 to 0.7500");
    EXPECT_EQ(d.DepthLineEdit->placeholderText(), "Board too thick");
    EXPECT_TRUE(d.thruDrill()) << "a through hole is still accepted";
    // 0.9 would fit the board but not the bit, so it is lowered to 0.75. Giving a depth also ends
    // the through hole.
    d.setDepth(0.9);
    EXPECT_DOUBLE_EQ(d.depth(), 0.75) << "corrected to the bit's reach";
    EXPECT_FALSE(d.thruDrill());
}

TEST_F(DrillDialogTest, AChosenBitRaisesTheDiameterAndLowersThePass)
{
    struct Row {
        const char* label;
        double diameter;
        double pass;
        const char* bit;
        double wantDiameter;
        double wantPass;
    };
    // A bit raises a diameter below its width and lowers a pass above its limit, and leaves the
    // rest alone. In the first row 0.125 becomes 0.25, in the second the pass drops from 0.125 to
    // 0.0625, and in the third 0.3 becomes 0.375 while the pass of 0.1 is not raised.
    const Row rows[] = {
        {"a wider bit raises the diameter", 0.125, 0.125, "1/4\" Cutting", 0.25, 0.125},
        {"a narrower bit keeps the diameter", 0.25, 0.125, "1/16\" Cutting", 0.25, 0.0625},
        {"a deeper pass allowance keeps the pass", 0.3, 0.1, "3/8\" Cutting", 0.375, 0.1},
    };
    auto board = makeBoard(128, 96);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row gets a new dialog, so a diameter raised by one bit does not carry over to the
        // next.
        DrillDialog d(board.get(), 0, nullptr);
        d.setDiameter(row.diameter);
        d.setPassDepth(row.pass);
        // The bit comes last because the test is about how it corrects values that are already
        // there.
        d.setCurrentBit(stock(row.bit));
        EXPECT_NEAR(d.diameter(), row.wantDiameter, 1e-6);
        EXPECT_NEAR(d.passDepth(), row.wantPass, 1e-6);
        EXPECT_TRUE(d.thruDrill()) << "through stays through";
    }
}

// Fields show centimetres on a metric board, while the setters and getters stay in inches.
TEST_F(DrillDialogTest, AMetricBoardShowsCentimetres)
{
    auto board = makeBoard(50, 100, true);
    DrillDialog d(board.get(), 0, nullptr);
    EXPECT_EQ(d.DiameterUnitLabel->text(), "cm");
    EXPECT_EQ(d.boreDiameterUnitLabel->text(), "cm");
    // The default bore of 0.5 in is 1.27 cm. Bore fields show three decimals, and the main
    // diameter shows four, as in "2.5400" below.
    EXPECT_EQ(d.boreDiameterLineEdit->text(), "1.270");
    EXPECT_NEAR(d.boreDiameter(), 0.5, 1e-9);
    d.DiameterLineEdit->setText("1.27");
    // setText() does not send editingFinished, so the test sends it to commit the text as leaving
    // the field would.
    emit d.DiameterLineEdit->editingFinished();
    EXPECT_NEAR(d.diameter(), 0.5, 1e-6);
    d.setDiameter(1.0);
    EXPECT_EQ(d.DiameterLineEdit->text(), "2.5400");
}

TEST_F(DrillDialogTest, BoreAndSinkFieldsAreKeptInRange)
{
    // An empty, negative or unreadable entry is never a bore of no size.
    struct Row {
        const char* typed;
        double wantDiameter;
    };
    // The limits are 0.002 and 999.999. Text that is no number falls to the lower limit, just like
    // a negative one.
    const Row rows[] = {{"", 0.002}, {"-1", 0.002}, {"abc", 0.002}, {"2000", 999.999}, {"0.75", 0.75}};
    auto board = makeBoard(128, 96);
    DrillDialog d(board.get(), 0, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        d.boreDiameterLineEdit->setText(QString::fromUtf8(row.typed));
        d.sinkDiameterLineEdit->setText(QString::fromUtf8(row.typed));
        // No editingFinished was sent, so the getter has to return a value in range even for text
        // that is still being typed.
        EXPECT_NEAR(d.boreDiameter(), row.wantDiameter, 1e-9);
        EXPECT_NEAR(d.sinkDiameter(), row.wantDiameter, 1e-9);
    }
    d.setBoreDepth(-0.5);
    EXPECT_EQ(d.boreDepthLineEdit->text(), "0.000");
    d.setBoreDepth(3);
    // The board is 96 units at 128 to the inch, so 3 is cut to 0.75.
    EXPECT_NEAR(d.boreDepth(), 0.75, 1e-9) << "no deeper than the board";
    d.boreDepthLineEdit->setText("");
    // An empty depth reads as 0, unlike an empty diameter, which reads as the 0.002 minimum.
    EXPECT_NEAR(d.boreDepth(), 0, 1e-9);
    EXPECT_FALSE(d.boreDiameterLineEdit->toolTip().isEmpty());
}

TEST_F(DrillDialogTest, TypesShowTheirRowsAndAnglesAreKept)
{
    auto board = makeBoard(128, 96);
    DrillDialog d(board.get(), 0, nullptr);
    struct Row {
        DrillDialog::DrillType type;
        bool bore;
        bool sink;
        const char* label;
    };
    // Standard comes last so that it has to hide rows the earlier types showed and put the
    // "Diameter:" label back.
    const Row rows[] = {{DrillDialog::Counterbore, true, false, "Pilot Dia:"},
                        {DrillDialog::Countersink, false, true, "Pilot Dia:"},
                        {DrillDialog::Standard, false, false, "Diameter:"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.type));
        d.setDrillType(row.type);
        EXPECT_EQ(d.drillType(), row.type);
        EXPECT_EQ(!d.boreDiameterLineEdit->isHidden(), row.bore);
        EXPECT_EQ(!d.boreBitPushButton->isHidden(), row.bore);
        EXPECT_EQ(!d.boreDepthLineEdit->isHidden(), row.bore);
        EXPECT_EQ(!d.sinkDiameterLineEdit->isHidden(), row.sink);
        EXPECT_EQ(!d.angleComboBox->isHidden(), row.sink);
        EXPECT_EQ(d.DiameterLabel->text(), QLatin1String(row.label));
    }
    EXPECT_EQ(d.angleComboBox->count(), 4);
    EXPECT_DOUBLE_EQ(d.sinkAngle(), 82);
    d.setSinkAngle(90);
    EXPECT_EQ(d.angleComboBox->currentIndex(), 1);
    // 45 is not one of the four listed angles, so it is added as a fifth entry and not rounded to
    // a neighbour.
    d.setSinkAngle(45);
    EXPECT_EQ(d.angleComboBox->count(), 5);
    EXPECT_EQ(d.angleComboBox->currentText(), QString::fromUtf8("45°"));
    EXPECT_DOUBLE_EQ(d.sinkAngle(), 45);
    // A value outside the enum leaves the dialog on Standard, which was also the last type set
    // above.
    d.setDrillType(DrillDialog::DrillType(7));
    EXPECT_EQ(d.drillType(), DrillDialog::Standard) << "no entry has 7";
}

TEST_F(DrillDialogTest, TheChooserLoopReturnsOnlyAcceptOrReject)
{
    auto board = makeBoard(128, 96);
    DrillDialog d(board.get(), 0, nullptr);
    // Choose Bit, then cancel the chooser: nothing changes; then choose a
    // wider bit and accept. Each step is armed from the one before.
    int runs = 0;
    // Called once for each showing of the dialog: the first two open the chooser and arm the step
    // again, and the third accepts and ends the loop.
    std::function<void(DrillDialog*)> step = [&](DrillDialog* shown) {
        ++runs;
        if (runs == 1) {
            answerBitTree(nullptr, shown);
        } else if (runs == 2) {
            EXPECT_EQ(shown->currentBit(), stock("1/8\" Cutting")) << "a cancelled chooser changes nothing";
            EXPECT_DOUBLE_EQ(shown->diameter(), 0.125);
            answerBitTree("1/4\" Cutting", shown);
        } else {
            EXPECT_EQ(shown->ChooseBitPushButton->text(), "1/4\" Cutting");
            QTest::mouseClick(shown->OkPushButton, Qt::LeftButton);
            return;
        }
        // The answer was armed above, before this click, so it is ready whenever the chooser
        // shows.
        QTest::mouseClick(shown->ChooseBitPushButton, Qt::LeftButton);
        onNextModal<DrillDialog>(step);
    };
    onNextModal<DrillDialog>(step);
    // One exec() covers three showings and two choosers, and its result is the final Accept, not a
    // result of the chooser.
    EXPECT_EQ(d.exec(), 1);
    EXPECT_EQ(runs, 3);
    // The new bit is wider than the starting 0.125, so accepting it gives a diameter of 0.25.
    EXPECT_DOUBLE_EQ(d.diameter(), 0.25);

    onNextModal<DrillDialog>([](DrillDialog* shown) { QTest::mouseClick(shown->CancelPushButton, Qt::LeftButton); });
    EXPECT_EQ(d.exec(), 0);
}

TEST_F(DrillDialogTest, WithoutTheCuttingBitOkWaitsForABit)
{
    // Has to come before the dialog is built, because the dialog picks its starting bit when it is
    // constructed.
    useLibraryWithoutStockBits();
    auto board = makeBoard(128, 96);
    DrillDialog d(board.get(), 0, nullptr);
    EXPECT_EQ(d.currentBit(), nullptr);
    EXPECT_EQ(d.ChooseBitPushButton->text(), "Choose Bit");
    EXPECT_FALSE(d.OkPushButton->isEnabled());
    // With no bit the limits fall back to fixed ones for the diameter and the pass, and to the
    // board's thickness for the depth.
    EXPECT_EQ(d.DiameterLineEdit->toolTip(), "Range is 0.0300 to 999.9990");
    EXPECT_EQ(d.PassDepthLineEdit->toolTip(), "Range is 0.0020 to 0.1250");
    EXPECT_EQ(d.DepthLineEdit->toolTip(), "Range is 0.0000 to 0.7500");
    // Setting a bit turns OK on without any other edit and raises the diameter to 0.5.
    d.setCurrentBit(stock("Wide Mill"));
    EXPECT_TRUE(d.OkPushButton->isEnabled());
    EXPECT_DOUBLE_EQ(d.diameter(), 0.5);
}

TEST_F(DrillDialogTest, TheEditorsValuesComeBackUnchangedInTheirUnit)
{
    // The editor's drill values are in the board's measure unit: an
    // unchanged accept on a metric board gives back the same centimetres.
    auto board = makeBoard(50, 100, true);
    ShapeHoleDialogs dialogs;
    // The lengths below are centimetres: 2.54 is 1 in, 1.27 is 0.5 in and 3.81 is 1.5 in. They are
    // converted to the dialog's inches and back, so an error in either direction would show.
    DrillValues values;
    values.drillType = DrillValues::Counterbore;
    values.bit = stock("1/4\" Cutting");
    values.diameter = 2.54;
    // Must be false for the depth to count, as a through hole carries none.
    values.through = false;
    values.depth = 1.27;
    values.passDepth = 0.3;
    values.boreBit = stock("1/2\" Bull Nose");
    values.boreDiameter = 3.81;
    values.boreDepth = 0.635;
    QString shown;
    onNextModal<DrillDialog>([&shown](DrillDialog* d) {
        shown = d->DiameterLineEdit->text() + " " + d->boreDiameterLineEdit->text() + " " +
                d->OkPushButton->text();
        QTest::mouseClick(d->OkPushButton, Qt::LeftButton);
    });
    // The values are passed in to fill the dialog and overwritten with its results on OK, so the
    // checks below read the same object.
    ASSERT_TRUE(dialogs.editDrill(board.get(), 0, nullptr, values));
    // The texts show that the numbers were taken as centimetres, and "&OK" shows that the dialog
    // opened in edit mode.
    EXPECT_EQ(shown, "2.5400 3.810 &OK");
    EXPECT_EQ(values.drillType, DrillValues::Counterbore);
    EXPECT_EQ(values.bit, stock("1/4\" Cutting"));
    EXPECT_NEAR(values.diameter, 2.54, 1e-5);
    EXPECT_FALSE(values.through);
    EXPECT_NEAR(values.depth, 1.27, 1e-5);
    EXPECT_NEAR(values.passDepth, 0.3, 1e-5);
    EXPECT_EQ(values.boreBit, stock("1/2\" Bull Nose"));
    EXPECT_NEAR(values.boreDiameter, 3.81, 1e-5);
    EXPECT_NEAR(values.boreDepth, 0.635, 1e-5);

    // The mortise values are inches, as the dialog's own.
    MortiseValues mortise;
    mortise.width = 1.5;
    mortise.height = 0.75;
    mortise.depth = 0.3;
    mortise.relief = MortiseValues::VerticalTBone;
    mortise.bit = stock("1/4\" Cutting");
    onNextModal<MortiseDialog>([](MortiseDialog* d) {
        // 1.5 in shows as 3.81 cm on this metric board, yet the value comes back as 1.5, so the
        // caller deals in inches here.
        EXPECT_EQ(d->WidthLineEdit->text(), "3.8100");
        QTest::mouseClick(d->OkPushButton, Qt::LeftButton);
    });
    ASSERT_TRUE(dialogs.editMortise(board.get(), 0, nullptr, mortise));
    EXPECT_NEAR(mortise.width, 1.5, 1e-6);
    EXPECT_NEAR(mortise.depth, 0.3, 1e-6);
    EXPECT_EQ(mortise.relief, MortiseValues::VerticalTBone);
    EXPECT_EQ(mortise.bit, stock("1/4\" Cutting"));

    // Cancel leaves the values alone.
    onNextModal<DrillDialog>([](DrillDialog* d) { QTest::mouseClick(d->CancelPushButton, Qt::LeftButton); });
    EXPECT_FALSE(dialogs.editDrill(board.get(), 0, nullptr, values));
}

TEST_F(DrillDialogTest, HelpOpensTheDrillTopic)
{
    UrlCatcher catcher;
    // Both schemes are caught, so the topic reaches the catcher whichever one its address uses,
    // and no browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    auto board = makeBoard(128, 96);
    DrillDialog d(board.get(), 0, nullptr);
    QTest::mouseClick(d.HelpPushButton, Qt::LeftButton);
    // The handlers are removed before the first ASSERT. A failing ASSERT returns at once, which
    // would leave Qt pointing at a catcher that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    // Exactly one address must have been opened, and first() below needs the list not to be empty.
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first(), Help::urlFor(Help::DrillTool));
}

} // namespace
