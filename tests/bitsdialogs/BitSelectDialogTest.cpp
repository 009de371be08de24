/*
 * Checks how the list dialog orders bits by name, which bits it offers for each operation, and how
 * its setting fields react to presets, picks and disabling. Most tests build a fresh dialog, call
 * setBit with an operation, and then read the list widget and line edits directly. The dialog is
 * not shown, so changing the current row stands in for user input. setBit refills the list each
 * time, and bit() reports the present choice. Stock bits come from the fixture, and the expected
 * lists depend on their names.
 */
#include "bits/dialogs/BitSelectDialog.h"
#include "DialogFixture.h"

#include <QListWidget>

namespace bitselectdialogtest {

namespace {

// Separators are recognised by having no item flags at all, not by their text, and are returned as
// "---". Expected lists can therefore state where one group of bits ends and the next begins.
QStringList entries(const BitSelectDialog& dialog)
{
    QStringList texts;
    for (int row = 0; row < dialog.BitListWidget->count(); ++row) {
        const QListWidgetItem* item = dialog.BitListWidget->item(row);
        texts << (item->flags() == Qt::NoItemFlags ? QStringLiteral("---") : item->text());
    }
    return texts;
}

// Fills in just the name, which is all the ordering tests vary. Callers keep the result in a local
// variable because the comparison takes pointers.
Bit named(const QString& name)
{
    Bit bit;
    bit.description.name = name;
    return bit;
}

// The board must stay declared before the dialog. Members are built in declaration order and
// destroyed in reverse, so the pointer handed to the dialog refers to a live board for the
// dialog's whole lifetime.
struct ListDialog {
    Board board{QStringLiteral("K/L/M")};
    BitSelectDialog dialog{&board, 0, nullptr, QString()};
};

} // namespace

TEST(BitSelectDialogOrder, LeadingFractionsByValueOthersByText)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // The second row is the one that tells values from text: 1/8 is 0.125 and sorts before 1/4 at
    // 0.25, although the character "8" comes after "4". Rows with equal values, or with a fraction
    // on one side only, fall back to comparing the whole names.
    const Case cases[] = {
        {"1/16\" Carving", "1/8\" Carving", true},
        {"1/8\" Carving", "1/4\" Carving", true},
        {"3/8\" Cutting", "1/2\" Bull Nose", true}, // 0.375 < 0.5
        {"1/2\" Bull Nose", "3/8\" Cutting", false},
        {"1/4\" Bull Nose", "1/4\" Cutting", true}, // same value: whole text
        {"2/8 b", "1/4 a", false},                  // same value, "2" > "1"
        {"1/4 x", "Ballnose 6mm", true},            // one without a fraction: text
        {"90 Degree V", "Etching", true},           // digits before letters
        {"etching", "Etching", false},              // case counts
        {"0/0 a", "1/4 b", false},                  // not a number never goes first
    };
    for (const Case& c : cases) {
        const Bit a = named(QString::fromUtf8(c.a));
        const Bit b = named(QString::fromUtf8(c.b));
        EXPECT_EQ(BitSelectDialog::sortByName(&a, &b), c.less) << c.a << " < " << c.b;
    }
}

using BitSelectDialogTest = DialogFixture;

TEST_F(BitSelectDialogTest, NoBitOnlyForPocketEdgeAndCarving)
{
    ListDialog l;
    // One dialog serves all the operations, so each setBit has to replace the previous list. If
    // entries piled up, the count of "No Bit" would rise above one.
    for (int op = 0; op < BitSelect::OperationCount; ++op) {
        l.dialog.setBit(nullptr, BitSelect::BitOperation(op));
        const QStringList list = entries(l.dialog);
        const bool offered =
            op == BitSelect::PocketBit || op == BitSelect::EdgeBit || op == BitSelect::CarvingBit;
        // The emptiness test has to come first, because IndividualBit produces an empty list and
        // first() may not be called on one.
        EXPECT_EQ(!list.isEmpty() && list.first() == "No Bit", offered) << op;
        EXPECT_EQ(list.count("No Bit"), offered ? 1 : 0) << op;
    }
}

TEST_F(BitSelectDialogTest, GroupsFollowTheOperationSortedAndSeparated)
{
    ListDialog l;
    l.dialog.setBit(nullptr, BitSelect::BoardBit);
    // By value the order is 0.03125, 0.0625 twice, 0.125 twice, 0.1875, 0.25 and 0.5. The two ties
    // are settled by text, which puts "Carving" before "Deep Carve". All of it forms one block, so
    // no separator appears.
    EXPECT_EQ(entries(l.dialog),
              QStringList({"1/32\" Carving", "1/16\" Carving", "1/16\" Deep Carve", "1/8\" Carving",
                           "1/8\" Deep Carve", "3/16\" Carving", "1/4\" Bull Nose", "1/2\" Bull Nose"}));
    EXPECT_EQ(l.dialog.windowTitle(), "Select Board's Pattern Bit");

    l.dialog.setBit(nullptr, BitSelect::CutOutBit);
    EXPECT_EQ(entries(l.dialog), QStringList({"1/16\" Cutting", "1/8\" Cutting", "3/16\" Cutting",
                                              "1/4\" Cutting", "3/8\" Cutting"}));

    // V-bits, then the ballnoses, then the endmills, then what is left of all.
    l.dialog.setBit(nullptr, BitSelect::VectorBit);
    const QStringList vector = entries(l.dialog);
    // Stops the test early on a short list, since the checks below look for entries of several
    // groups.
    ASSERT_GE(vector.size(), 4);
    EXPECT_EQ(vector.mid(0, 3), QStringList({"60 Degree V", "90 Degree V", "---"}));
    // The last group draws on all stock bits, so a bit already listed by an earlier group would
    // turn up a second time if repeats were not dropped.
    EXPECT_EQ(vector.count("90 Degree V"), 1);
    EXPECT_EQ(vector.count("Keyhole"), 1);
    EXPECT_EQ(vector.count("1/8\" Cutting"), 1);
    // indexOf returns -1 for a missing entry. The counts above establish that "1/8\" Cutting" and
    // "Keyhole" are present, so their positions here are real ones.
    EXPECT_LT(vector.indexOf("1/8\" Carving"), vector.indexOf("1/8\" Cutting"));
    EXPECT_LT(vector.indexOf("1/8\" Cutting"), vector.indexOf("Keyhole"));

    l.dialog.setBit(nullptr, BitSelect::KeyholeBit);
    // None of these names starts with a fraction, so the order is purely by text.
    EXPECT_EQ(entries(l.dialog), QStringList({"Cutting", "Etching", "Keyhole", "Rastering"}));

    l.dialog.setBit(nullptr, BitSelect::IndividualBit);
    EXPECT_TRUE(entries(l.dialog).isEmpty());
}

TEST_F(BitSelectDialogTest, LibraryAndProjectBitsAreNeverListed)
{
    addUserBit(QStringLiteral("1/8\" Carving"), QStringLiteral("My Ballnose"));
    addUserBit(QStringLiteral("90 Degree V"), QStringLiteral("Project V"), true);
    // The dialog is created after both bits have been added, so they already exist when the lists
    // are filled.
    ListDialog l;
    // VectorBit matters most here: its list ends with whatever remains of all bits, which is where
    // an extra bit would slip in if it were not kept out.
    for (int op : {BitSelect::VectorBit, BitSelect::PocketBit, BitSelect::BoardBit}) {
        l.dialog.setBit(nullptr, BitSelect::BitOperation(op));
        EXPECT_FALSE(entries(l.dialog).contains("My Ballnose")) << op;
        EXPECT_FALSE(entries(l.dialog).contains("Project V")) << op;
    }
}

TEST_F(BitSelectDialogTest, IndividualBitReturnsThePreselectedBit)
{
    ListDialog l;
    Bit* bit = stock(QStringLiteral("1/8\" Carving"));
    // The list is empty for this operation, so bit() cannot come from a selected row; it has to be
    // the pointer given to setBit. The later call with null shows that an earlier pointer is not
    // kept.
    l.dialog.setBit(bit, BitSelect::IndividualBit);
    EXPECT_EQ(l.dialog.bit(), bit);
    l.dialog.setBit(nullptr, BitSelect::IndividualBit);
    EXPECT_EQ(l.dialog.bit(), nullptr);
}

TEST_F(BitSelectDialogTest, ABitTheLibraryDoesNotHoldIsNotReportedAsChosen)
{
    ListDialog l;
    // The copy has the same name and values as the stock bit but another address. Matching by name
    // would select a row; the expected result is no selection and a null bit, so identity is what
    // counts.
    Bit stray(*stock(QStringLiteral("1/8\" Carving")));
    l.dialog.setBit(&stray, BitSelect::BoardBit);
    EXPECT_EQ(l.dialog.bit(), nullptr);
    EXPECT_EQ(l.dialog.BitListWidget->currentItem(), nullptr);
}

TEST_F(BitSelectDialogTest, PreselectionKeepsPresetsAndSetsRanges)
{
    ListDialog l;
    Bit* bit = stock(QStringLiteral("1/8\" Cutting"));
    // The presets go in before setBit. Preselecting a bit must leave fields that already hold text
    // alone, so 0.3 and 0.01 survive instead of giving way to the bit's defaults.
    l.dialog.setDepth(0.3);
    l.dialog.setInset(0.01);
    l.dialog.setBit(bit, BitSelect::PocketBit);
    EXPECT_EQ(l.dialog.BitListWidget->currentItem()->text(), bit->description.name);
    EXPECT_EQ(l.dialog.DepthLineEdit->text(), "0.3");
    EXPECT_EQ(l.dialog.InsetLineEdit->text(), "0.01");
    // The range still comes from the preselected bit although the depth text does not: the upper
    // limit is its maximum depth with three decimals.
    EXPECT_EQ(l.dialog.DepthLineEdit->toolTip(),
              QStringLiteral("Range is 0.000 to %1").arg(QString::number(bit->maxDepth(), 'f', 3)));
    // isVisibleTo asks whether the box would show if the dialog did. Plain isVisible would be
    // false here whatever the dialog had set, because the dialog itself is never shown.
    EXPECT_TRUE(l.dialog.SettingsGroupBox->isVisibleTo(&l.dialog));
}

TEST_F(BitSelectDialogTest, PickingEntriesFillsOrEmptiesTheFields)
{
    ListDialog l;
    l.dialog.disableInset();
    l.dialog.setBit(nullptr, BitSelect::PocketBit);
    // Written straight into the widget, because setInset ignores the value once the field is
    // disabled.
    l.dialog.InsetLineEdit->setText("0.1");
    Bit* bit = stock(QStringLiteral("1/4\" Cutting"));
    // Changing the current item is enough to run the dialog's selection handling; no mouse click
    // is needed. first() relies on the bit being part of the PocketBit list.
    l.dialog.BitListWidget->setCurrentItem(
        l.dialog.BitListWidget->findItems(bit->description.name, Qt::MatchExactly).first());
    EXPECT_EQ(l.dialog.bit(), bit);
    EXPECT_EQ(l.dialog.DepthLineEdit->text(), QString::number(bit->defaultDepth(), 'f', 3));
    EXPECT_EQ(l.dialog.InsetLineEdit->text(), "0.1"); // disabled: left alone
    // Picking a bit supplies a default depth but no pass depth, so this field keeps its empty
    // text.
    EXPECT_TRUE(l.dialog.MaxPassLineEdit->text().isEmpty());

    // Row 0 is "No Bit" just for the operations that offer it, PocketBit among them. Choosing it
    // empties the fields, including the disabled inset that picking a real bit left untouched.
    l.dialog.BitListWidget->setCurrentRow(0); // "No Bit"
    EXPECT_EQ(l.dialog.bit(), nullptr);
    EXPECT_TRUE(l.dialog.InsetLineEdit->text().isEmpty()); // emptied although disabled
    EXPECT_TRUE(l.dialog.DepthLineEdit->text().isEmpty());
}

TEST_F(BitSelectDialogTest, SettersRespectDisabledFields)
{
    ListDialog l;
    l.dialog.disableInset();
    l.dialog.disableMaxPassDepth();
    l.dialog.disableDepth();
    l.dialog.disableCleanPass();
    EXPECT_EQ(l.dialog.InsetLineEdit->styleSheet(), "QLineEdit { background:gray }");
    EXPECT_EQ(l.dialog.CleaningCheckBox->styleSheet(), "QCheckBox::indicator { background:gray }");
    // A disabled inset or pass depth swallows the new value, whereas setDepth and setCleanPass
    // below still take effect on their disabled fields.
    l.dialog.setInset(0.125);
    l.dialog.setMaxPassDepth(0.125);
    EXPECT_TRUE(l.dialog.InsetLineEdit->text().isEmpty());
    EXPECT_TRUE(l.dialog.MaxPassLineEdit->text().isEmpty());
    // Setting a depth enables the field again. The value is shortened on display and depth() gives
    // back the displayed number, so 1.23456 returns as 1.23.
    l.dialog.setDepth(1.23456);
    EXPECT_TRUE(l.dialog.DepthLineEdit->isEnabled());
    EXPECT_EQ(l.dialog.DepthLineEdit->text(), "1.23");
    EXPECT_DOUBLE_EQ(l.dialog.depth(), 1.23);
    // The state is stored even though disableCleanPass has hidden the check box, so a caller can
    // still preset it and read it back.
    l.dialog.setCleanPass(true);
    EXPECT_TRUE(l.dialog.cleanPass());
    EXPECT_FALSE(l.dialog.CleaningCheckBox->isVisibleTo(&l.dialog));
}

TEST_F(BitSelectDialogTest, DisabledSettingsStayHidden)
{
    ListDialog l;
    l.dialog.disableSettings();
    // setBit runs after disableSettings on purpose: it can make the settings box visible, as it
    // does for PocketBit, and must not undo the earlier request.
    l.dialog.setBit(nullptr, BitSelect::VectorBit);
    EXPECT_FALSE(l.dialog.SettingsGroupBox->isVisibleTo(&l.dialog));
}

} // namespace bitselectdialogtest
