// The mortise and keyhole dialogs on real boards and the stock bit library:
// defaults, Through, presets, the slot directions on the faces and the
// limits without a bit.
#include "HoleDialogFixture.h"

#include "shapes/dialogs/KeyholeDialog.h"
#include "shapes/dialogs/MortiseDialog.h"
#include "widgets/Help.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using MortiseDialogTest = HoleDialogTest;
using KeyholeDialogTest = HoleDialogTest;

// The dialog is built on the stack and read without being shown, so these values come from its
// constructor alone. A new dialog places a mortise; setEditMode(true) turns it into one for an
// existing mortise, with another button text and without the placing hint.
TEST_F(MortiseDialogTest, ANewDialogHasItsDefaults)
{
    auto board = makeBoard(128, 96);
    MortiseDialog d(board.get(), 0, nullptr);
    EXPECT_EQ(d.windowTitle(), "Mortise Tool");
    EXPECT_EQ(d.currentBit(), stock("1/8\" Cutting"));
    EXPECT_DOUBLE_EQ(d.width(), 0.5);
    EXPECT_DOUBLE_EQ(d.height(), 0.75);
    EXPECT_DOUBLE_EQ(d.depth(), 0.25);
    // The upper limit matches the board's measures, 96 / 128 = 0.75.
    EXPECT_EQ(d.DepthLineEdit->toolTip(), "Range is 0.0000 to 0.7500");
    EXPECT_DOUBLE_EQ(d.passDepth(), 0.125);
    EXPECT_EQ(d.relief(), MortiseDialog::Dogbone);
    EXPECT_FALSE(d.thru());
    EXPECT_EQ(d.OkPushButton->text(), "&Place");
    EXPECT_FALSE(d.placeHintLabel->isHidden());
    d.setEditMode(true);
    EXPECT_EQ(d.OkPushButton->text(), "&OK");
    EXPECT_TRUE(d.OkPushButton->isDefault());
    EXPECT_TRUE(d.placeHintLabel->isHidden());
}

// Checking Through empties the entry, and depth() then reads 0, not the value last typed. The
// dialog has to keep that value elsewhere, since unchecking brings 0.2500 back.
TEST_F(MortiseDialogTest, ThroughEmptiesTheDepthAndGivesItBack)
{
    auto board = makeBoard(128, 96);
    MortiseDialog d(board.get(), 0, nullptr);
    d.ThruCheckBox->setChecked(true);
    EXPECT_TRUE(d.DepthLineEdit->text().isEmpty());
    EXPECT_FALSE(d.DepthLineEdit->isEnabled());
    EXPECT_TRUE(d.thru());
    EXPECT_DOUBLE_EQ(d.depth(), 0);
    d.ThruCheckBox->setChecked(false);
    EXPECT_TRUE(d.DepthLineEdit->isEnabled());
    EXPECT_EQ(d.DepthLineEdit->text(), "0.2500");
    EXPECT_DOUBLE_EQ(d.depth(), 0.25);
}

TEST_F(MortiseDialogTest, SetValuesPresetsTheDialog)
{
    // One call of setValues() and what the dialog must report after it. The two want fields differ
    // from the inputs where the dialog puts its own value in place of the one given.
    struct Row {
        const char* label;
        double depth;
        bool thru;
        double pass;
        MortiseDialog::Relief relief;
        double wantDepth;
        double wantPass;
    };
    // In the second row a pass of 0 leaves the 0.125 of a new dialog. In the third the depth of
    // 0.4 is handed over but reads as 0, because Through is set with it.
    const Row rows[] = {
        {"a depth of 0 shows 0.25", 0, false, 0.1, MortiseDialog::HorizontalTBone, 0.25, 0.1},
        {"a pass of 0 keeps the pass", 0.4, false, 0, MortiseDialog::VerticalTBone, 0.4, 0.125},
        {"through", 0.4, true, 0.05, MortiseDialog::Dogbone, 0, 0.05},
    };
    auto board = makeBoard(128, 96);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // A new dialog for each row, so that a value kept from the row before cannot pass for a
        // kept default.
        MortiseDialog d(board.get(), 0, nullptr);
        d.setValues(1, 2, row.depth, row.thru, row.pass, row.relief, nullptr);
        EXPECT_EQ(d.currentBit(), stock("1/8\" Cutting")) << "a null bit keeps the bit";
        EXPECT_DOUBLE_EQ(d.width(), 1);
        EXPECT_DOUBLE_EQ(d.height(), 2);
        EXPECT_NEAR(d.depth(), row.wantDepth, 1e-6);
        EXPECT_EQ(d.thru(), row.thru);
        EXPECT_NEAR(d.passDepth(), row.wantPass, 1e-6);
        EXPECT_EQ(d.relief(), row.relief);
    }
}

// The new bit moves four values: width 0.5 and height 0.75 both rise to its diameter of 1, while
// depth 0.25 and pass 0.125 fall to its limits of 0.2 and 0.1.
TEST_F(MortiseDialogTest, AWideBitRaisesTheWidthThroughTheChooser)
{
    // A user bit an inch wide and a quarter inch deep.
    writeUser(userLibrary("<Bit ID=\"1073741900\"><Name>Inch Mill</Name><ToolType>Endmill</ToolType>"
                          "<Diameter>1.0</Diameter><MaxDepth>0.2</MaxDepth><MaxPass>0.1</MaxPass>"
                          "<Operation type=\"Carve\"><VelTable quality=\"Draft\"><Velocity depth=\"0\">1"
                          "</Velocity></VelTable></Operation></Bit>\n"));
    // The library is read again from its files here, so the user file must be written first.
    manager()->revert();
    ASSERT_NE(manager()->getBit(QStringLiteral("Inch Mill")), nullptr);
    auto board = makeBoard(128, 96);
    MortiseDialog d(board.get(), 0, nullptr);
    int runs = 0;
    // Handles the same dialog twice. The first run chooses the bit and registers the step again,
    // and the second presses OK. It refers to itself and to the counter by reference, so both must
    // live until exec() returns.
    std::function<void(MortiseDialog*)> step = [&](MortiseDialog* shown) {
        if (++runs == 1) {
            answerBitTree("Inch Mill", shown);
            QTest::mouseClick(shown->ChooseBitPushButton, Qt::LeftButton);
            onNextModal<MortiseDialog>(step);
            return;
        }
        QTest::mouseClick(shown->OkPushButton, Qt::LeftButton);
    };
    onNextModal<MortiseDialog>(step);
    EXPECT_EQ(d.exec(), 1);
    EXPECT_EQ(d.currentBit()->description.name, "Inch Mill");
    EXPECT_DOUBLE_EQ(d.width(), 1);
    EXPECT_DOUBLE_EQ(d.height(), 1);
    EXPECT_NEAR(d.depth(), 0.2, 1e-6) << "no deeper than the bit reaches";
    EXPECT_NEAR(d.passDepth(), 0.1, 1e-6);
}

// The entry shows 0.5 * 2.54 = 1.27, while width() goes on answering in inches whatever the board
// measures in.
TEST_F(MortiseDialogTest, AMetricBoardShowsCentimetres)
{
    auto board = makeBoard(50, 100, true);
    MortiseDialog d(board.get(), 0, nullptr);
    EXPECT_EQ(d.WidthUnitLabel->text(), "cm");
    EXPECT_EQ(d.WidthLineEdit->text(), "1.2700");
    EXPECT_NEAR(d.width(), 0.5, 1e-6);
}

TEST_F(KeyholeDialogTest, ANewDialogPointsUp)
{
    auto board = makeBoard(128, 96);
    KeyholeDialog d(board.get(), 0, nullptr);
    EXPECT_EQ(d.windowTitle(), "Keyhole Tool");
    EXPECT_EQ(d.bit(), stock("Keyhole"));
    EXPECT_EQ(d.keyholeBitCount(), 1);
    EXPECT_EQ(d.DirectionComboBox->currentText(), "Up");
    EXPECT_EQ(d.direction(), KeyholeDialog::Up);
    EXPECT_DOUBLE_EQ(d.length(), 0.75);
    EXPECT_DOUBLE_EQ(d.depth(), 0.5);
    EXPECT_TRUE(d.OkPushButton->isEnabled());
    // With one keyhole bit the button does nothing.
    d.show();
    // A result of 0 and a dialog still visible show that the click neither accepted nor closed it.
    QTest::mouseClick(d.BitSelectPushButton, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    // A keyhole whose bit is gone may choose the library's one again.
    d.hide();
    // Without a bit there is nothing to cut with, so OK is off until the chooser, reached in the
    // first run of the step below, gives one.
    d.setBit(nullptr);
    EXPECT_FALSE(d.OkPushButton->isEnabled());
    int runs = 0;
    std::function<void(KeyholeDialog*)> step = [&](KeyholeDialog* shown) {
        if (++runs == 1) {
            answerBitTree("Keyhole", shown);
            QTest::mouseClick(shown->BitSelectPushButton, Qt::LeftButton);
            onNextModal<KeyholeDialog>(step);
            return;
        }
        EXPECT_TRUE(shown->OkPushButton->isEnabled());
        QTest::mouseClick(shown->OkPushButton, Qt::LeftButton);
    };
    onNextModal<KeyholeDialog>(step);
    EXPECT_EQ(d.exec(), 1);
    EXPECT_EQ(d.bit(), stock("Keyhole"));
    // An emptied depth is a depth of 0.
    d.DepthLineEdit->clear();
    // clear() changes the text but does not send editingFinished, which a line edit sends on
    // Return or when it loses the focus. The signal is therefore sent by hand.
    emit d.DepthLineEdit->editingFinished();
    EXPECT_DOUBLE_EQ(d.depth(), 0);
}

// The slot is 0.75 inch long, 96 board units. Up is negative y on face 0 and positive y on face 3,
// and Down is the reverse, while Left and Right keep their sign on the faces tried.
TEST_F(KeyholeDialogTest, DirectionsGiveTheSlotOnEachFace)
{
    struct Row {
        KeyholeDialog::DirEnum direction;
        int face;
        double x, y;
    };
    const Row rows[] = {
        {KeyholeDialog::Left, 0, -96, 0},  {KeyholeDialog::Right, 0, 96, 0}, {KeyholeDialog::Up, 0, 0, -96},
        {KeyholeDialog::Up, 3, 0, 96},     {KeyholeDialog::Down, 0, 0, 96},  {KeyholeDialog::Down, 3, 0, -96},
        {KeyholeDialog::Left, 3, -96, 0},  {KeyholeDialog::Right, 5, 96, 0},
    };
    auto board = makeBoard(128, 96);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "direction " << row.direction << " face " << row.face);
        KeyholeDialog d(board.get(), row.face, nullptr);
        d.setDirection(row.direction);
        const TykMath::Vector2d slot = d.slotVector();
        EXPECT_NEAR(slot.x, row.x, 1e-9);
        EXPECT_NEAR(slot.y, row.y, 1e-9);
        // The inverse on the same face.
        KeyholeDialog back(board.get(), row.face, nullptr);
        // Up is the default, so without this start a setDirection(slot) that did nothing would
        // still pass on the Up rows.
        back.setDirection(KeyholeDialog::Right);
        back.setDirection(slot);
        EXPECT_EQ(back.direction(), row.direction);
        // The combo box's entries must stand in the order of the enum, since the index is compared
        // with its value.
        EXPECT_EQ(back.DirectionComboBox->currentIndex(), int(row.direction));
    }
    KeyholeDialog d(board.get(), 0, nullptr);
    // With equal parts neither axis wins and the answer falls to Left. A part of 0.5 against 100
    // is small enough to count as straight right.
    d.setDirection(TykMath::Vector2d(1, 1));
    EXPECT_EQ(d.direction(), KeyholeDialog::Left);
    d.setDirection(TykMath::Vector2d(100, 0.5));
    EXPECT_EQ(d.direction(), KeyholeDialog::Right);
}

// setLength() takes inches on both boards: 1.5 is cut to 1, which the metric entry shows as
// 2.5400.
TEST_F(KeyholeDialogTest, TheLengthStopsAtOneInch)
{
    for (bool metric : {false, true}) {
        SCOPED_TRACE(metric ? "metric" : "inch");
        auto board = metric ? makeBoard(50, 100, true) : makeBoard(128, 96);
        KeyholeDialog d(board.get(), 0, nullptr);
        EXPECT_EQ(d.LengthUnitLabel->text(), metric ? "cm" : "in");
        d.setLength(1.5);
        EXPECT_EQ(d.LengthLineEdit->text(), metric ? "2.5400" : "1.0000");
        EXPECT_NEAR(d.length(), 1, 1e-9);
    }
}

TEST_F(HoleDialogTest, WithoutStockBitsTheDialogsUseTheNoBitLimits)
{
    // Must come before the dialogs, which look for their bits while they are built.
    useLibraryWithoutStockBits();
    auto board = makeBoard(128, 96);
    MortiseDialog mortise(board.get(), 0, nullptr);
    EXPECT_EQ(mortise.currentBit(), nullptr);
    EXPECT_EQ(mortise.WidthLineEdit->toolTip(), "Range is 0.0300 to 999.9990");
    EXPECT_EQ(mortise.PassDepthLineEdit->toolTip(), "Range is 0.0020 to 0.1250");
    EXPECT_EQ(mortise.DepthLineEdit->toolTip(), "Range is 0.0000 to 0.7500");
    EXPECT_NEAR(mortise.passDepth(), 0.06, 1e-6);

    KeyholeDialog keyhole(board.get(), 0, nullptr);
    EXPECT_EQ(keyhole.bit(), nullptr);
    EXPECT_EQ(keyhole.BitSelectPushButton->text(), "Choose Bit");
    EXPECT_EQ(keyhole.DepthLineEdit->toolTip(), "Range is 0.0000 to 0.7500");
    EXPECT_FALSE(keyhole.OkPushButton->isEnabled()) << "no neck to cut without a keyhole bit";
    keyhole.show();
    // The button is disabled, so the click has no effect and the dialog stays open.
    QTest::mouseClick(keyhole.OkPushButton, Qt::LeftButton);
    EXPECT_TRUE(keyhole.isVisible());
    keyhole.hide();
}

TEST_F(HoleDialogTest, HelpOpensTheTopics)
{
    UrlCatcher catcher;
    // Both schemes are caught, so that the test does not depend on which one the help addresses
    // use and no browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    auto board = makeBoard(128, 96);
    MortiseDialog mortise(board.get(), 0, nullptr);
    QTest::mouseClick(mortise.HelpPushButton, Qt::LeftButton);
    KeyholeDialog keyhole(board.get(), 0, nullptr);
    QTest::mouseClick(keyhole.HelpPushButton, Qt::LeftButton);
    // The handlers count for the whole program, so they go before the ASSERT below, which could
    // leave the test early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.urls.size(), 2);
    // The mortise dialog has no topic of its own here: its button opens the one of the drill tool.
    EXPECT_EQ(catcher.urls[0], Help::urlFor(Help::DrillTool));
    EXPECT_EQ(catcher.urls[1], Help::urlFor(Help::Keyhole));
}

} // namespace
