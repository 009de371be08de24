/*
 * These tests work the bit tree dialog through its own widgets, without showing it on screen. The
 * usual path is setBit() to choose a source, then the Configure or Add button, which opens the
 * configure page on a working bit that editBit() returns. Fields are then changed, and Save hands
 * the result to the manager, while Cancel and Revert ask through a message box first. A BoxAnswer
 * has to exist before the click that raises its box. Boards are declared ahead of the dialog so
 * that they outlive it.
 */
#include "DialogFixture.h"
#include "bits/dialogs/BitTreeDialog.h"

#include <QTableWidget>
#include <QTest>

namespace bitconfiguretest {

namespace {

// Searches nested levels too, since bits may sit below group items. Gives the first exact match,
// or null if the tree has none.
QTreeWidgetItem* itemNamed(const BitTreeDialog& dialog, const QString& name)
{
    const auto found = dialog.BitTreeWidget->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The marker text keeps a cell without an item apart from a cell whose text is empty, which some
// tests expect.
QString cell(const BitTreeDialog& dialog, int row, int column)
{
    const QTableWidgetItem* item = dialog.SpeedTableWidget->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// The item is put into the table before its text is set, because only an item that belongs to a
// table reports a text change. That signal is how the dialog learns of the edit, just as when a
// user types.
void setCell(BitTreeDialog& dialog, int row, int column, const QString& text)
{
    QTableWidgetItem* item = dialog.SpeedTableWidget->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        dialog.SpeedTableWidget->setItem(row, column, item);
    }
    item->setText(text);
}

bool onConfigurePage(const BitTreeDialog& dialog)
{
    return dialog.BitTreeStackedWidget->currentWidget() == dialog.BitConfigurePage;
}

} // namespace

using BitConfigureTest = DialogFixture;

TEST_F(BitConfigureTest, ConfigureAStockBitMakesANumberedProjectCopy)
{
    // With (1) and (3) taken the copy becomes (4): numbering goes on from the highest number and
    // does not fill the gap at 2.
    addUserBit("1/8\" Carving", "1/8\" Carving(1)");
    addUserBit("1/8\" Carving", "1/8\" Carving(3)");
    Bit* source = stock("1/8\" Carving");
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    dialog.setBit(source, BitSelect::VectorBit);
    ASSERT_TRUE(dialog.ConfigureBitButton->isEnabled());
    dialog.ConfigureBitButton->click();

    Bit* copy = dialog.editBit();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(onConfigurePage(dialog));
    EXPECT_EQ(copy->description.name, "1/8\" Carving(4)");
    EXPECT_EQ(dialog.BitNameDefLineEdit->text(), "1/8\" Carving(4)");
    EXPECT_TRUE(copy->description.notes.isEmpty());
    EXPECT_TRUE(copy->editable);
    EXPECT_FALSE(copy->used);
    EXPECT_EQ(copy->description.searchRange, 1);
    EXPECT_TRUE(Bit::isProjectId(copy->description.id));
    // The project id carries the stock id in its low ten bits, so the copy can still be traced to
    // its stock base.
    EXPECT_EQ(copy->description.id & 0x3FF, source->description.id);
    // The working copy belongs to no board until it is saved, so leaving the page without saving
    // has nothing to undo there.
    EXPECT_TRUE(copy->boardList().isEmpty());
    // A copy of a stock bit keeps its shape: size, angle and type are locked, while running values
    // such as the spindle speed stay open.
    for (QWidget* w :
         {static_cast<QWidget*>(dialog.DiameterDefLineEdit),
          static_cast<QWidget*>(dialog.MaxDepthDefLineEdit), static_cast<QWidget*>(dialog.angleLineEdit),
          static_cast<QWidget*>(dialog.ToolTypeDefComboBox), static_cast<QWidget*>(dialog.FormBitComboBox)})
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
    EXPECT_TRUE(dialog.SpindleSpeedDefLineEdit->isEnabled());

    // Saved, the copy joins the manager for this board and becomes the choice.
    dialog.SaveConfigureButton->click();
    EXPECT_FALSE(onConfigurePage(dialog));
    EXPECT_EQ(dialog.editBit(), nullptr);
    Bit* saved = dialog.bit();
    ASSERT_NE(saved, nullptr);
    EXPECT_NE(saved, source);
    EXPECT_TRUE(manager()->holds(saved));
    EXPECT_TRUE(saved->inBoard(&board));
    EXPECT_EQ(saved->description.name, "1/8\" Carving(4)");
    // The default depth is the smallest of three limits. A bit 0.125 wide gets 0.0625 at most,
    // however deep it could otherwise cut.
    EXPECT_FLOAT_EQ(saved->defaultDepth(), std::min({0.375f, saved->width() / 2, saved->maxDepth()}));
    EXPECT_NE(itemNamed(dialog, "1/8\" Carving(4)"), nullptr);
    // The chosen bit is now a project bit, so the button offers to edit it in place where it made
    // a copy of the stock bit before.
    EXPECT_EQ(dialog.ConfigureBitButton->text(), "Edit");
}

TEST_F(BitConfigureTest, AddWithoutASelectedBitStartsBlank)
{
    BitTreeDialog dialog(nullptr, 0, nullptr, QString());
    // With no bit to copy, Add falls back to default texts. As the dialog has no board either, the
    // new bit gets a user id instead of a project id.
    dialog.setBit(nullptr, BitSelect::CarvingBit);
    dialog.AddBitButton->click();
    Bit* bit = dialog.editBit();
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(bit->description.name, "Unnamed Bit");
    EXPECT_EQ(bit->description.material, "Default");
    EXPECT_EQ(bit->description.machine, "Tarvish");
    EXPECT_TRUE(Bit::isUserId(bit->description.id));
    EXPECT_EQ(dialog.MaterialDefComboBox->currentText(), "Default");
    EXPECT_EQ(dialog.MachineDefComboBox->currentText(), "Tarvish");
    // Nothing ties a blank bit to a stock shape, so here the shape fields are open, unlike in a
    // copy of a stock bit.
    for (QWidget* w :
         {static_cast<QWidget*>(dialog.DiameterDefLineEdit), static_cast<QWidget*>(dialog.radiusLineEdit),
          static_cast<QWidget*>(dialog.ToolTypeDefComboBox), static_cast<QWidget*>(dialog.FormBitComboBox)})
        EXPECT_TRUE(w->isEnabled()) << qPrintable(w->objectName());
}

TEST_F(BitConfigureTest, MetricFieldsRoundTripToInches)
{
    Board board(QStringLiteral("Tarvish"), true);
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    Bit* source = stock("1/4\" Cutting");
    ASSERT_FLOAT_EQ(source->width(), 0.25f);
    dialog.setBit(source, BitSelect::CutOutBit);
    dialog.ConfigureBitButton->click();
    // Bits are stored in inches and shown in centimetres on a metric board: 0.25 * 2.54 = 0.635.
    // Angles are shown as stored.
    EXPECT_EQ(dialog.DiameterDefLineEdit->text(), "0.635");
    EXPECT_EQ(dialog.angleLineEdit->text(), QString::number(source->description.angle, 'f', 3));
    EXPECT_EQ(dialog.PlungeRateDefLineEdit->text(),
              QString::number(source->description.plungeVel * 2.54, 'f', 3));
    EXPECT_EQ(dialog.SpeedTableWidget->horizontalHeaderItem(0)->text(), "Depth (cm)");
    EXPECT_EQ(dialog.SpeedTableWidget->horizontalHeaderItem(1)->text(), "Feed Rate (cm/s)");
    EXPECT_EQ(dialog.SpeedTableWidget->horizontalHeaderItem(2)->text(), "Feed Rate (cm/min)");
    EXPECT_EQ(dialog.PlungeRateDefLabel->text(), "Plunge Rate (cm/s)");
    dialog.SaveConfigureButton->click();
    Bit* saved = dialog.bit();
    ASSERT_NE(saved, source);
    // The fields hold three decimals, so a value can shift by up to 0.0005 cm, about 0.0002 inch,
    // on its way through the text. The tolerance leaves room for that; the angle needs none.
    EXPECT_NEAR(saved->width(), 0.25, 1e-3);
    EXPECT_NEAR(saved->maxDepth(), source->maxDepth(), 1e-3);
    EXPECT_NEAR(saved->description.plungeVel, source->description.plungeVel, 1e-3);
    EXPECT_EQ(saved->description.angle, source->description.angle);
    EXPECT_NEAR(saved->description.vectorVel.vel0, source->description.vectorVel.vel0, 1e-3);
}

TEST_F(BitConfigureTest, FeedTableShowsEachSpeedPerMinute)
{
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    dialog.setBit(stock("1/8\" Carving"), BitSelect::VectorBit);
    dialog.ConfigureBitButton->click();
    EXPECT_EQ(dialog.SpeedTableWidget->horizontalHeaderItem(2)->text(), "Feed Rate (in/min)");
    struct Case {
        int column;
        const char* typed;
        const char* other;
    };
    // Column 1 is per second and column 2 per minute, and a change in one rewrites the other: 1.5
    // * 60 = 90.0 with one decimal, 90 / 60 = 1.500 with three. Clearing one clears the other. The
    // order of the rows matters, because the checks after the loop rely on the 15.0 that the last
    // row leaves behind (0.25 * 60).
    const Case cases[] = {{1, "1.5", "90.0"}, {2, "90", "1.500"}, {2, "", ""}, {1, "0.25", "15.0"}};
    for (const Case& c : cases) {
        setCell(dialog, 0, c.column, QString::fromLatin1(c.typed));
        EXPECT_EQ(cell(dialog, 0, c.column == 1 ? 2 : 1), QString::fromLatin1(c.other)) << c.typed;
    }
    setCell(dialog, 0, 1, "fast");
    EXPECT_EQ(cell(dialog, 0, 2), "15.0"); // a word leaves the other cell
    setCell(dialog, 0, 0, "0.3");
    EXPECT_EQ(cell(dialog, 0, 2), "15.0"); // the depth column has no companion
}

TEST_F(BitConfigureTest, QualityTabsSaveAndLoadTheirOwnTables)
{
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    Bit* source = stock("1/8\" Carving");
    ASSERT_TRUE(source->isArchetype(Bit::Carve));
    dialog.setBit(source, BitSelect::VectorBit);
    dialog.ConfigureBitButton->click();
    // Tab order and table order are crossed here: tab 2 shows carve table 3 and tab 3 shows carve
    // table 2. Code that used the tab index as the table index would swap the two.
    EXPECT_EQ(dialog.QualityTabBar->tabText(2), "Best (Roughing)");
    EXPECT_EQ(dialog.QualityTabBar->tabText(3), "Best");
    dialog.QualityTabBar->setCurrentIndex(2); // carve table 3
    EXPECT_EQ(cell(dialog, 0, 1), QString::number(source->description.carve[3].vel.vel0, 'f', 3));
    setCell(dialog, 0, 1, "2.000");
    // Typed values reach the working bit when the tab is left, so the checks on editBit() have to
    // come after the switch.
    dialog.StepoverLineEdit->setText("7");
    dialog.QualityTabBar->setCurrentIndex(3); // saves table 3, shows table 2
    EXPECT_FLOAT_EQ(dialog.editBit()->description.carve[QUALITY_OPTIMAL].vel.vel0, 2.0f);
    EXPECT_EQ(dialog.editBit()->description.carve[QUALITY_OPTIMAL].stepover, 7);
    EXPECT_EQ(cell(dialog, 0, 1), QString::number(source->description.carve[QUALITY_BEST].vel.vel0, 'f', 3));
    EXPECT_EQ(dialog.StepoverLineEdit->text(),
              QString::number(source->description.carve[QUALITY_BEST].stepover));
    // Gives 1 as long as the source velocity is anything but 2.0, which shows that the edit went
    // into the copy alone. If the stock library ever shipped 2.0 here, the check would fail
    // without an error in the dialog.
    EXPECT_FLOAT_EQ(source->description.carve[QUALITY_OPTIMAL].vel.vel0 == 2.0f ? 0.0f : 1.0f, 1.0f);

    // The second function tab is for vector cutting, which has a single velocity table and no
    // stepover, so that group disappears.
    dialog.FunctionTabBar->setCurrentIndex(1);
    EXPECT_FALSE(dialog.StepoverGroup->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.VelocityGroup->isVisibleTo(&dialog));
    EXPECT_EQ(cell(dialog, 0, 1), QString::number(source->description.vectorVel.vel0, 'f', 3));
}

TEST_F(BitConfigureTest, FormBitShowsItsMeasuresAndTakesTheFormIcon)
{
    BitTreeDialog dialog(nullptr, 0, nullptr, QString());
    dialog.setBit(nullptr, BitSelect::CarvingBit);
    dialog.AddBitButton->click();
    // The enum value serves as the combo box index, so the entries must stay in the order of the
    // tool types.
    dialog.ToolTypeDefComboBox->setCurrentIndex(Bit::Form); // runs the tool type rule by its signal
    // The dialog is never shown, so isVisible() would be false for every widget. isVisibleTo()
    // tells whether the widget would appear if the dialog did.
    EXPECT_TRUE(dialog.FormBitComboBox->isVisibleTo(&dialog));
    dialog.FormBitComboBox->setCurrentIndex(6); // Classical Cove
    EXPECT_TRUE(dialog.minorDiameterLineEdit->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.radiusLineEdit->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.heightLineEdit->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.angleLineEdit->isVisibleTo(&dialog));
    // Moving to a form without a radius and back checks that the measures follow each change and
    // not just the first one.
    dialog.FormBitComboBox->setCurrentIndex(13); // Ballnose form
    EXPECT_FALSE(dialog.radiusLineEdit->isVisibleTo(&dialog));
    dialog.FormBitComboBox->setCurrentIndex(6);
    dialog.BitNameDefLineEdit->setText("My Cove");
    dialog.SaveConfigureButton->click();
    Bit* saved = manager()->getBit(QStringLiteral("My Cove"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->description.toolType, Bit::Form);
    EXPECT_EQ(saved->description.formType, Bit::ClassicalCove);
    // The icon was never picked in this test; it comes from the form.
    EXPECT_EQ(saved->description.icon, 29);
    EXPECT_TRUE(readUser().contains("My Cove"));

    // Back to a V-bit: the angle shows again and the form measures go.
    QWidget* page = dialog.BitConfigurePage;
    dialog.ToolTypeDefComboBox->setCurrentIndex(Bit::VBit);
    // Saving has switched the stack to another page, which hides this one. Visibility is therefore
    // asked relative to the page; relative to the dialog each answer would be false and the first
    // check would fail.
    EXPECT_TRUE(dialog.angleLineEdit->isVisibleTo(page));
    EXPECT_FALSE(dialog.minorDiameterLineEdit->isVisibleTo(page));
    EXPECT_FALSE(dialog.FormBitComboBox->isVisibleTo(page));
}

TEST_F(BitConfigureTest, SpindleSpeedOfEngravingBitsIsDroppedFromTheSecondSave)
{
    BitTreeDialog dialog(nullptr, 0, nullptr, QString());
    dialog.setBit(nullptr, BitSelect::CarvingBit);
    dialog.AddBitButton->click();
    dialog.BitNameDefLineEdit->setText("Engraver");
    dialog.ToolTypeDefComboBox->setCurrentIndex(Bit::Engraving);
    EXPECT_FALSE(dialog.SpindleSpeedDefLineEdit->isEnabled());
    // The field is disabled for engraving, but setText() still fills it, and that leaves a speed
    // for the save to deal with.
    dialog.SpindleSpeedDefLineEdit->setText("18000");
    dialog.SaveConfigureButton->click();
    Bit* saved = manager()->getBit(QStringLiteral("Engraver"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->description.rpm, 18000); // the type held before was not engraving

    ASSERT_EQ(dialog.bit(), saved);
    EXPECT_EQ(dialog.ConfigureBitButton->text(), "Edit");
    dialog.ConfigureBitButton->click();
    ASSERT_NE(dialog.editBit(), nullptr);
    // Editing a user bit keeps its id, and so the save updates the existing object instead of
    // adding a second one.
    EXPECT_EQ(dialog.editBit()->description.id, saved->description.id);
    dialog.SaveConfigureButton->click();
    EXPECT_EQ(manager()->getBit(QStringLiteral("Engraver")), saved);
    // By now the stored type is engraving, so this save drops the 18000 that the first one let
    // through.
    EXPECT_EQ(saved->description.rpm, 0);
}

TEST_F(BitConfigureTest, EmptyFieldsBlockSaveWithTheMessage)
{
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    dialog.setBit(stock("1/8\" Cutting"), BitSelect::CutOutBit);
    dialog.ConfigureBitButton->click();
    const int before = manager()->getBitList().size();
    dialog.CleanDepthDefLineEdit->clear();
    dialog.radiusLineEdit->clear(); // hidden for an endmill, still checked
    dialog.MaxPassDepthDefLineEdit->clear();
    // The click returns only once the message box is closed, so the answer must be waiting before
    // it.
    BoxAnswer answer("OK");
    dialog.SaveConfigureButton->click();
    EXPECT_TRUE(answer.shown);
    EXPECT_EQ(answer.title, "Invalid fields");
    EXPECT_EQ(answer.text, "Please fill out all highlighted fields.");
    EXPECT_EQ(answer.buttons, QStringList({"OK"}));
    const QString red = "QLineEdit { background: solid red; border: none; margin: 2px; }";
    EXPECT_EQ(dialog.CleanDepthDefLineEdit->styleSheet(), red);
    EXPECT_EQ(dialog.radiusLineEdit->styleSheet(), red);
    EXPECT_EQ(dialog.MaxPassDepthDefLineEdit->styleSheet(), red);
    EXPECT_NE(dialog.MaxDepthDefLineEdit->styleSheet(), red);
    // The first empty field the user can reach takes the focus.
    EXPECT_EQ(dialog.focusWidget(), dialog.CleanDepthDefLineEdit);
    // A refused save changes nothing else: the page stays open, the working bit survives and the
    // manager gains no bit.
    EXPECT_TRUE(onConfigurePage(dialog));
    EXPECT_NE(dialog.editBit(), nullptr);
    EXPECT_EQ(manager()->getBitList().size(), before);
}

TEST_F(BitConfigureTest, CancelResumesOrDiscards)
{
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    Bit* source = stock("1/8\" Cutting");
    // Taken by value, so that a change to the source during the edit would show in the comparison
    // at the end.
    const Bit::Description original = source->description;
    dialog.setBit(source, BitSelect::CutOutBit);
    dialog.ConfigureBitButton->click();
    dialog.BitNameDefLineEdit->setText("Changed");
    {
        // Each answer has a block of its own, so that it is gone before the next box needs a
        // different one.
        BoxAnswer answer("Resume");
        dialog.CancelConfigureButton->click();
        EXPECT_EQ(answer.title, "Resume edit?");
        EXPECT_EQ(answer.text,
                  "A bit was being edited.  Would you like to resume editing or discard those edits?");
        EXPECT_EQ(answer.buttons, QStringList({"Resume", "Discard"}));
    }
    EXPECT_TRUE(onConfigurePage(dialog));
    // Resume after Cancel keeps what was typed, although it has not been saved.
    EXPECT_EQ(dialog.BitNameDefLineEdit->text(), "Changed");
    {
        BoxAnswer answer("Discard");
        dialog.CancelConfigureButton->click();
    }
    EXPECT_FALSE(onConfigurePage(dialog));
    EXPECT_EQ(dialog.editBit(), nullptr);
    // Discard drops the working copy only. The source keeps its name and is the selected bit
    // again.
    EXPECT_EQ(source->description.name, original.name);
    EXPECT_EQ(dialog.bit(), source);
}

TEST_F(BitConfigureTest, RevertResumeReloadsAndDiscardStartsAFreshCopy)
{
    BitTreeDialog dialog(nullptr, 0, nullptr, QString());
    Bit* source = addUserBit("90 Degree V", "Shop V");
    dialog.setBit(source, BitSelect::VectorBit);
    // With a bit selected, Add starts from a copy of it, numbered like any other: "Shop V" leads
    // to "Shop V(1)".
    dialog.AddBitButton->click();
    EXPECT_EQ(dialog.BitNameDefLineEdit->text(), "Shop V(1)");
    dialog.DiameterDefLineEdit->setText("1.000");
    {
        BoxAnswer answer("Resume");
        dialog.RevertConfigureButton->click();
        EXPECT_EQ(answer.text, "A bit was being edited.  Would you like to discard those edits?");
    }
    // Resume after Revert reloads the fields from the working bit, so the typed 1.000 gives way to
    // the source width. After Cancel the same button keeps the typed text.
    EXPECT_EQ(dialog.DiameterDefLineEdit->text(), QString::number(source->width(), 'f', 3));
    const qint32 firstId = dialog.editBit()->description.id;
    {
        BoxAnswer answer("Discard");
        dialog.RevertConfigureButton->click();
    }
    ASSERT_NE(dialog.editBit(), nullptr);
    EXPECT_TRUE(Bit::isUserId(dialog.editBit()->description.id));
    // The discarded copy never reached the manager, so its number is free and the fresh copy is
    // (1) again, not (2).
    EXPECT_EQ(dialog.editBit()->description.name, "Shop V(1)");
    EXPECT_TRUE(onConfigurePage(dialog));
    (void)firstId;
}

TEST_F(BitConfigureTest, SavingAProjectBitMarksEveryBoardThatUsesIt)
{
    Board first;
    Board second;
    auto* shared = new Bit(*stock("1/8\" Cutting"));
    shared->description.name = "Shared Cutter";
    shared->genId(false);
    // addBit() returns the bit that the manager keeps for the board. Getting the same pointer back
    // means that shared itself was taken in, so the second call below adds a board to that one
    // object.
    ASSERT_EQ(manager()->addBit(shared, &first), shared);
    manager()->addBit(shared, &second);
    ASSERT_TRUE(shared->inBoard(&second));

    BitTreeDialog dialog(&first, 0, nullptr, QString());
    dialog.setBit(shared, BitSelect::CutOutBit);
    EXPECT_EQ(dialog.ConfigureBitButton->text(), "Edit");
    dialog.ConfigureBitButton->click();
    dialog.PlungeRateDefLineEdit->setText("0.400");
    // Removed first, so that finding the file afterwards proves that this save wrote it, even
    // though the bit is a project bit.
    QFile::remove(userPath());
    dialog.SaveConfigureButton->click();
    EXPECT_EQ(dialog.bit(), shared);
    EXPECT_FLOAT_EQ(shared->description.plungeVel, 0.4f);
    // Both boards hold the same object and the edit is made in place, so the second board has
    // changed too, although the dialog was opened for the first.
    EXPECT_TRUE(first.undo.modified);
    EXPECT_TRUE(second.undo.modified);
    EXPECT_TRUE(QFile::exists(userPath()));
    manager()->deleteBits(&first);
    manager()->deleteBits(&second);
}

TEST_F(BitConfigureTest, RemoveAsksAndDropsAnUnusedUserBit)
{
    BitTreeDialog dialog(nullptr, 0, nullptr, QString());
    Bit* bit = addUserBit("90 Degree V", "Old V");
    dialog.setBit(bit, BitSelect::VectorBit);
    ASSERT_TRUE(dialog.RemoveBitButton->isEnabled());
    {
        BoxAnswer answer("Not yet");
        dialog.RemoveBitButton->click();
        EXPECT_EQ(answer.title, "Delete Bit?");
        EXPECT_EQ(answer.text, "Are you sure you want to delete this bit definition?");
    }
    EXPECT_TRUE(manager()->holds(bit));
    {
        BoxAnswer answer("OK");
        dialog.RemoveBitButton->click();
    }
    // Looked up by name, because after the removal the old pointer must no longer be used.
    EXPECT_EQ(manager()->getBit(QStringLiteral("Old V")), nullptr);
    EXPECT_EQ(dialog.bit(), nullptr);
    EXPECT_EQ(itemNamed(dialog, "Old V"), nullptr);

    dialog.setBit(stock("90 Degree V"), BitSelect::VectorBit);
    // Stock bits cannot be removed, so the button is off for them.
    EXPECT_FALSE(dialog.RemoveBitButton->isEnabled());
}

TEST_F(BitConfigureTest, StepoverSizeIsInInchesAlsoOnAMetricBoard)
{
    for (const bool metric : {false, true}) {
        Board board(QStringLiteral("Tarvish"), metric);
        BitTreeDialog dialog(&board, 0, nullptr, QString());
        dialog.setBit(stock("1/8\" Carving"), BitSelect::VectorBit);
        dialog.ConfigureBitButton->click();
        // Set on the working bit before the stepover text changes, because that change is what
        // recomputes the label. The stepover is a percentage of the diameter: 10 % of 0.5 is 0.050
        // inch, on a metric board as well.
        dialog.editBit()->description.diameter = 0.5f;
        dialog.StepoverLineEdit->setText("10");
        EXPECT_EQ(dialog.StepoverSizeLabel->text(), "  (0.050\")") << metric;
    }
}

TEST_F(BitConfigureTest, FeedFieldsCarryPerMinuteLabels)
{
    Board board(QStringLiteral("Tarvish"), true);
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    // The labels are found by object name, which is the name of the line edit followed by
    // "PerMinute". They exist and follow their fields before any bit has been chosen.
    auto* plunge = dialog.findChild<QLabel*>("PlungeRateDefLineEditPerMinute");
    auto* clean = dialog.findChild<QLabel*>("CleanFeedDefLineEditPerMinute");
    ASSERT_NE(plunge, nullptr);
    ASSERT_NE(clean, nullptr);
    dialog.PlungeRateDefLineEdit->clear();
    // Key clicks pass through the field's validator as real typing does: 1.5 * 60 = 90.0, then
    // 1.59 * 60 = 95.4.
    QTest::keyClicks(dialog.PlungeRateDefLineEdit, "1.5");
    EXPECT_EQ(dialog.PlungeRateDefLineEdit->text(), "1.5");
    EXPECT_EQ(plunge->text(), "(90.0 cm/min)");
    QTest::keyClicks(dialog.PlungeRateDefLineEdit, "9"); // 1.59 cm/s, within the limit of 2.54
    EXPECT_EQ(plunge->text(), "(95.4 cm/min)");
    // setText() goes round the validator, so a word can get in. The label then turns empty instead
    // of keeping an old rate.
    dialog.CleanFeedDefLineEdit->setText("abc");
    EXPECT_TRUE(clean->text().isEmpty());
    EXPECT_EQ(dialog.CleanFeedDefLabel->text(), "Cleaning Feed (cm/s)");
}

} // namespace bitconfiguretest
