/*
 * Checks the tree dialog: name order, headings per operation, the facts shown for a bit, unit
 * conversion, filters, and the icons drawn beside entries. Tests fill the tree with setBit and
 * then often call the item-click slot directly, which selects a bit or, for a heading, clears the
 * choice. Lengths go in and come out in inches, while a metric board shows centimetres in between.
 * Several tests alter stock bits or settings that outlive the dialog and put them back before they
 * end.
 */
#include "bits/dialogs/BitTreeDialog.h"
#include "DialogFixture.h"
#include "support/LogCapture.h"

#include <QImage>
#include <QTreeWidgetItemIterator>

namespace bittreedialogtest {

namespace {

// Top-level texts, with the children of a heading indented by two spaces.
QStringList tree(const BitTreeDialog& dialog)
{
    QStringList texts;
    // The iterator visits a heading first and then its children, so the result reads like the tree
    // on screen. The indent also keeps a bit distinct from a heading of the same name.
    for (QTreeWidgetItemIterator it(dialog.BitTreeWidget); *it; ++it)
        texts << ((*it)->parent() ? "  " : "") + (*it)->text(0);
    return texts;
}

// Entries such as "No Bit" and "Default Bit" sit at the top level too, so they appear here along
// with the real headings when an operation offers them.
QStringList headings(const BitTreeDialog& dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog.BitTreeWidget->topLevelItemCount(); ++i)
        texts << dialog.BitTreeWidget->topLevelItem(i)->text(0);
    return texts;
}

// The bit entry with that name (the "Keyhole" heading has a "Keyhole" bit below).
QTreeWidgetItem* itemNamed(const BitTreeDialog& dialog, const QString& name)
{
    // The search is recursive because bits are children of headings; without that flag only
    // top-level items would be compared. Hidden items are found as well, which the filter tests
    // rely on.
    const auto found = dialog.BitTreeWidget->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : found)
        if (item->parent())
            return item;
    // Null means the bit is not listed. Some tests check for exactly that, so other callers must
    // be sure of the name before using the result.
    return nullptr;
}

// Gives an empty string for a bit that is not listed, so a comparison with a heading name is
// simply false.
QString headingOf(const BitTreeDialog& dialog, const QString& name)
{
    QTreeWidgetItem* item = itemNamed(dialog, name);
    return item && item->parent() ? item->parent()->text(0) : QString();
}

Bit named(const QString& name)
{
    Bit bit;
    bit.description.name = name;
    return bit;
}

} // namespace

TEST(BitTreeOrder, LeadingFractionsByValueOthersIgnoringCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Unlike the list dialog's order, letter case does not count here. "etching" and "Etching" are
    // equal, so neither is less than the other, which a sort needs from its comparison. "1/4 a"
    // and "2/8 B" are both 0.25, and the names then decide by "1" before "2".
    const Case cases[] = {
        {"1/16 Ballnose", "1/4 Ballnose", true},
        {"1/4 Ballnose", "Ballnose 6mm", true},
        {"1/2 x", "3/8 x", false},
        {"1/4 b", "1/4 A", false}, // equal values: names ignoring case
        {"1/4 a", "2/8 B", true},
        {"etching", "Etching", false},
        {"Etching", "keyhole", true},
    };
    for (const Case& c : cases) {
        const Bit a = named(QString::fromUtf8(c.a));
        const Bit b = named(QString::fromUtf8(c.b));
        EXPECT_EQ(bitNameLess(&a, &b), c.less) << c.a << " < " << c.b;
    }
}

using BitTreeDialogTest = DialogFixture;

TEST_F(BitTreeDialogTest, FirstEntryPerOperation)
{
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    for (int op = 0; op < BitSelect::OperationCount; ++op) {
        dialog.setBit(nullptr, BitSelect::BitOperation(op));
        // Reads the first item without a check, so every operation must give at least one
        // top-level entry, even with no bit preselected.
        const QString first = dialog.BitTreeWidget->topLevelItem(0)->text(0);
        const bool noBit =
            op == BitSelect::PocketBit || op == BitSelect::EdgeBit || op == BitSelect::CarvingBit;
        EXPECT_EQ(first == "No Bit", noBit) << op;
        // IndividualBit is the one operation that starts with "Default Bit", which stands for
        // having no particular bit.
        EXPECT_EQ(first == "Default Bit", op == BitSelect::IndividualBit) << op;
    }
}

TEST_F(BitTreeDialogTest, PocketBitWithoutPreselection)
{
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    dialog.setBit(nullptr, BitSelect::PocketBit);
    EXPECT_EQ(dialog.BitTreeWidget->topLevelItem(0)->text(0), "No Bit");
    EXPECT_TRUE(dialog.SettingsGroupBox->isVisibleTo(&dialog));
    // Without a preselection nothing is chosen, so the facts stay blank and there is no bit to
    // configure.
    EXPECT_EQ(dialog.bit(), nullptr);
    EXPECT_FALSE(dialog.ConfigureBitButton->isEnabled());
    for (QLabel* label : {dialog.MaxDepthValLabel, dialog.PlungeRateValLabel, dialog.CleaningSpdValLabel,
                          dialog.SpindleSpdValLabel, dialog.ProjectValLabel})
        EXPECT_TRUE(label->text().isEmpty());
}

TEST_F(BitTreeDialogTest, VectorHeadingsFollowTheGroupsWithoutRepeats)
{
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    dialog.setBit(nullptr, BitSelect::VectorBit);
    // The headings follow the order in which the groups are gathered, not the alphabet. Each
    // occurs once, even though the closing group of all bits brings in types that were already
    // listed.
    EXPECT_EQ(headings(dialog),
              QStringList({"V-Bit", "Ballnose Endmill", "Endmill", "Form", "Laser", "Keyhole"}));
    const QStringList all = tree(dialog);
    for (const QString& line : all) {
        if (line.startsWith("  ")) {
            // Counting the indented text keeps the "Keyhole" bit apart from the "Keyhole" heading,
            // which would otherwise look like a repeat.
            EXPECT_EQ(all.count(line), 1) << qPrintable(line);
        }
    }
    EXPECT_EQ(all.mid(0, 3), QStringList({"V-Bit", "  60 Degree V", "  90 Degree V"}));
}

TEST_F(BitTreeDialogTest, LaserBitsOnlyWhereTheirGroupsAreAsked)
{
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    struct Case {
        BitSelect::BitOperation op;
        bool listed;
    };
    for (const Case c : {Case{BitSelect::BoardBit, true}, Case{BitSelect::KeyholeBit, true},
                         Case{BitSelect::IndividualBit, true}, Case{BitSelect::VectorBit, true},
                         Case{BitSelect::CutOutBit, false}, Case{BitSelect::DrillBit, false}}) {
        dialog.setBit(nullptr, c.op);
        // This comparison is also false when the bit sits under some other heading. The next check
        // closes that gap by testing whether it is listed at all.
        EXPECT_EQ(headingOf(dialog, "Etching") == "Laser", c.listed) << c.op;
        EXPECT_EQ(itemNamed(dialog, "Etching") != nullptr, c.listed) << c.op;
    }
}

TEST_F(BitTreeDialogTest, ClickingAHeadingClearsTheSelection)
{
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    Bit* bit = stock("1/8\" Carving");
    dialog.setBit(bit, BitSelect::VectorBit);
    EXPECT_EQ(dialog.bit(), bit);
    EXPECT_FALSE(dialog.MaxDepthValLabel->text().isEmpty());
    // For VectorBit the first top-level item is the "V-Bit" heading. The slot is called directly,
    // so no mouse event or visible window is needed.
    dialog.on_BitTreeWidget_itemClicked(dialog.BitTreeWidget->topLevelItem(0), 0);
    EXPECT_EQ(dialog.bit(), nullptr);
    EXPECT_TRUE(dialog.MaxDepthValLabel->text().isEmpty());
    EXPECT_TRUE(dialog.NotesTextEdit->toPlainText().isEmpty());
    EXPECT_FALSE(dialog.ConfigureBitButton->isEnabled());
}

TEST_F(BitTreeDialogTest, ClickingABitFillsFactsAndEnabledSettings)
{
    Board board;
    board.projectPath = "/projects/Sign.hbp";
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    Bit* bit = stock("1/8\" Cutting");
    // The project label takes its text from the boards the bit is attached to. It shows the bare
    // file name, so "/projects/Sign.hbp" becomes "Sign".
    bit->setBoard(&board);
    dialog.disableInset();
    dialog.setBit(nullptr, BitSelect::PocketBit);
    // Goes directly into the widget because setInset has no effect on a disabled field. The click
    // below must then leave this text as it is.
    dialog.InsetLineEdit->setText("0.5");
    dialog.on_BitTreeWidget_itemClicked(itemNamed(dialog, bit->description.name), 0);
    EXPECT_EQ(dialog.bit(), bit);
    EXPECT_EQ(dialog.MaxDepthValLabel->text(), QString::number(bit->maxDepth(), 'f', 3) + "in.");
    const double plunge = bit->description.plungeVel;
    // The plunge rate is held in inches per second and shown in both units: a rate of 0.5 would
    // read "0.500in./s (30.0 in/min)".
    EXPECT_EQ(dialog.PlungeRateValLabel->text(),
              QStringLiteral("%1in./s (%2 in/min)")
                  .arg(QString::number(plunge, 'f', 3), QString::number(plunge * 60, 'f', 1)));
    EXPECT_EQ(dialog.ProjectValLabel->text(), "Sign");
    EXPECT_EQ(dialog.InsetLineEdit->text(), "0.5");
    EXPECT_EQ(dialog.DepthLineEdit->text(), QString::number(bit->defaultDepth(), 'f', 3));
    EXPECT_EQ(dialog.ConfigureBitButton->text(), "Configure");
    EXPECT_TRUE(dialog.ConfigureBitButton->isEnabled());
    // The board is local to this test while the stock bit lives on, so the link is removed before
    // the board is destroyed.
    bit->clrBoard(&board);
}

TEST_F(BitTreeDialogTest, SettersAndTheBoardTitle)
{
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    // An empty title passed to the constructor gives "Select Bit"; setBit then replaces it for
    // BoardBit.
    EXPECT_EQ(dialog.windowTitle(), "Select Bit");
    dialog.setBit(nullptr, BitSelect::BoardBit);
    EXPECT_EQ(dialog.windowTitle(), "Select Board's Pattern Bit");
    EXPECT_FALSE(dialog.SettingsGroupBox->isVisibleTo(&dialog));

    dialog.disableInset();
    // A text that is no number makes it plain that setInset left the field alone, rather than
    // rewriting it with an equal value.
    dialog.InsetLineEdit->setText("x");
    dialog.setInset(0.125);
    EXPECT_EQ(dialog.InsetLineEdit->text(), "x");
    dialog.disableDepth();
    // As in the list dialog, setting a depth enables the field again. The depth keeps three
    // significant digits, not a fixed number of decimals: 0.0625 stays whole, while 1.23456
    // becomes 1.23.
    dialog.setDepth(0.0625);
    EXPECT_TRUE(dialog.DepthLineEdit->isEnabled());
    EXPECT_EQ(dialog.DepthLineEdit->text(), "0.0625");
    dialog.setDepth(1.23456);
    EXPECT_EQ(dialog.DepthLineEdit->text(), "1.23");
    dialog.setMaxPassDepth(0.123456);
    EXPECT_EQ(dialog.PassDepthLineEdit->text(), "0.1235");
    // The getter reads the displayed text, so the rounding to 0.1235 reaches the caller.
    EXPECT_DOUBLE_EQ(dialog.maxPassDepth(), 0.1235);
}

TEST_F(BitTreeDialogTest, MetricBoardShowsCentimetresAndReturnsInches)
{
    Board board(QStringLiteral("Tarvish"), true);
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    ASSERT_TRUE(dialog.isMetric());
    // Setters take inches and the fields show centimetres: 0.5 * 2.54 = 1.27, 0.1 * 2.54 = 0.254
    // and 0.125 * 2.54 = 0.3175. The getters divide by 2.54 again, so callers never handle
    // centimetres.
    dialog.setDepth(0.5);
    dialog.setInset(0.1);
    dialog.setMaxPassDepth(0.125);
    EXPECT_EQ(dialog.DepthLineEdit->text(), "1.27");
    EXPECT_EQ(dialog.InsetLineEdit->text(), "0.254");
    EXPECT_EQ(dialog.PassDepthLineEdit->text(), "0.3175");
    EXPECT_NEAR(dialog.depth(), 0.5, 1e-9);
    EXPECT_NEAR(dialog.inset(), 0.1, 1e-9);
    EXPECT_NEAR(dialog.maxPassDepth(), 0.125, 1e-9);

    Bit* bit = stock("1/4\" Cutting");
    dialog.setBit(nullptr, BitSelect::VectorBit);
    // The depth field still holds 1.27 from above. Clicking a bit overwrites it with that bit's
    // default, whereas preselecting through setBit keeps text that is already there.
    dialog.on_BitTreeWidget_itemClicked(itemNamed(dialog, bit->description.name), 0);
    EXPECT_EQ(dialog.DepthLineEdit->text(), QString::number(bit->defaultDepth() * 2.54, 'f', 3));
    // The tolerance covers the rounding of the text to three decimals of a centimetre, which is at
    // most 0.0005 cm or about 0.0002 inch.
    EXPECT_NEAR(dialog.depth(), bit->defaultDepth(), 0.001);
    EXPECT_EQ(dialog.DepthLineEdit->toolTip(),
              QStringLiteral("Range is 0.000 to %1").arg(QString::number(bit->maxDepth() * 2.54, 'f', 3)));
    EXPECT_EQ(dialog.MaxDepthValLabel->text(), QString::number(bit->maxDepth() * 2.54, 'f', 3) + "cm.");
}

TEST_F(BitTreeDialogTest, LibraryEditorFollowsTheUnitSetting)
{
    for (const bool standard : {true, false}) {
        // With no board to take units from, the dialog goes by this setting, so it is written
        // before the dialog is created.
        TykSettings().setValue("/state/general/standard", standard);
        BitTreeDialog dialog(nullptr, 0, nullptr, QString());
        EXPECT_EQ(dialog.isMetric(), !standard);
        // Without a board there is no cut to set up: the settings box is hidden, and the buttons
        // for adding and removing bits appear instead.
        EXPECT_FALSE(dialog.SettingsGroupBox->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.AddBitButton->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.RemoveBitButton->isVisibleTo(&dialog));
    }
    // The setting is stored outside the dialog, so it is removed to keep later tests from
    // inheriting the last value, false.
    TykSettings().remove("/state/general/standard");
}

TEST_F(BitTreeDialogTest, MachineFilterShowsOnlyWithASecondMachineAndFiltersHideBits)
{
    Bit* plastic = addUserBit("Keyhole", "Plastic Keyhole");
    plastic->description.material = "Plastic";
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    dialog.setBit(nullptr, BitSelect::CutOutBit); // routers only
    // Two entries are the one that shows everything plus a single machine. With nothing to choose
    // between, the box stays hidden; a third entry makes it appear.
    EXPECT_EQ(dialog.MachineFilterComboBox->count(), 2);
    EXPECT_FALSE(dialog.MachineFilterComboBox->isVisibleTo(&dialog));
    dialog.setBit(nullptr, BitSelect::KeyholeBit); // the laser head too
    EXPECT_EQ(dialog.MachineFilterComboBox->count(), 3);
    EXPECT_TRUE(dialog.MachineFilterComboBox->isVisibleTo(&dialog));

    // The filter runs from the list's own change signal.
    dialog.MachineFilterComboBox->setCurrentText("Laser Head");
    // Filtering hides entries and does not remove them, so itemNamed still finds them. The heading
    // stays visible even while the bit below it is hidden.
    EXPECT_TRUE(itemNamed(dialog, "Keyhole")->isHidden());
    EXPECT_FALSE(itemNamed(dialog, "Etching")->isHidden());
    EXPECT_FALSE(itemNamed(dialog, "Keyhole")->parent()->isHidden());
    // Index 0 is the entry that filters nothing, so the hidden bit comes back.
    dialog.MachineFilterComboBox->setCurrentIndex(0);
    EXPECT_FALSE(itemNamed(dialog, "Keyhole")->isHidden());

    dialog.MaterialFilterComboBox->setCurrentText("Wood");
    // Guards the next line, which uses the item. It also shows that the bit is filtered by its
    // material and not missing from the tree.
    ASSERT_NE(itemNamed(dialog, "Plastic Keyhole"), nullptr);
    EXPECT_TRUE(itemNamed(dialog, "Plastic Keyhole")->isHidden());
    EXPECT_FALSE(itemNamed(dialog, "Keyhole")->isHidden());
}

TEST_F(BitTreeDialogTest, IconsComposePictureBackgroundAndDot)
{
    Board board;
    Bit* user = addUserBit("90 Degree V", "My V");
    // Icon 0 means no coloured dot, so the spot where a dot would be can be checked for
    // transparency below.
    user->description.icon = 0;
    // A library bit that only an open project still uses.
    Bit* project = addUserBit("90 Degree V", "Their V");
    project->description.icon = 0;
    // Both the flag and the entry under the board are set up before the dialog builds its icons,
    // because the icon's background depends on where the bit belongs.
    project->projectBit = true;
    manager()->addBit(project, &board);
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    dialog.setBit(nullptr, BitSelect::BoardBit);
    // Converting to ARGB32 gives plain pixel values with alpha, so single points can be compared.
    // The size matches the 42 by 30 icon, so no scaling shifts them.
    const auto iconImage = [&](const QString& name) {
        return itemNamed(dialog, name)
            ->icon(0)
            .pixmap(42, 30)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    // Stock 1/8" Carving has icon 11: a green dot, no background square.
    const QImage stockIcon = iconImage("1/8\" Carving");
    EXPECT_EQ(stockIcon.size(), QSize(42, 30));
    // The point (35, 14) lies inside the dot and (3, 3) in the background square, and the checks
    // below use the same two points. A stock bit has no square, so its corner is fully
    // transparent.
    EXPECT_EQ(QColor(stockIcon.pixel(35, 14)).name(), "#69ba6c");
    EXPECT_EQ(qAlpha(stockIcon.pixel(3, 3)), 0);

    // setBit rebuilds the tree, so items fetched earlier must not be used afterwards; iconImage
    // looks its item up again on each call.
    dialog.setBit(nullptr, BitSelect::VectorBit);
    ASSERT_NE(itemNamed(dialog, "My V"), nullptr);
    ASSERT_NE(itemNamed(dialog, "Their V"), nullptr);
    const QImage userIcon = iconImage("My V");
    // The background tells the origin: green for a user's library bit and, further below, blue for
    // one that a project brings along.
    EXPECT_EQ(QColor(userIcon.pixel(3, 3)).name(), "#75fb4c");
    EXPECT_EQ(qAlpha(userIcon.pixel(35, 14)), 0); // no dot for icon 0
    EXPECT_EQ(QColor(iconImage("Their V").pixel(3, 3)).name(), "#5bc7fa");
    // The manager was given this board's address, so the board's bits are dropped while the board
    // still exists.
    manager()->deleteBits(&board);
}

TEST_F(BitTreeDialogTest, AnIconIndexOutOfRangeIsLoggedAndDrawnAsZero)
{
    Board board;
    BitTreeDialog dialog(&board, 0, nullptr, QString());
    Bit* bit = stock("Keyhole");
    const quint16 old = bit->description.icon;
    bit->description.icon = 50;
    // Capturing starts before setBit, since the message is logged while the entries and their
    // icons are being built.
    LogCapture log;
    dialog.setBit(nullptr, BitSelect::KeyholeBit);
    // Restored straight after the call and ahead of the check, because the stock bit is shared
    // with code outside this test.
    bit->description.icon = old;
    EXPECT_TRUE(log.contains("BitTreeDialog: bit \"Keyhole\" has icon index 50, outside 0..42 -- using 0"));
}

TEST(BitTreeTint, StrokesKeepOpacityShadingFadesWhiteVanishes)
{
    // One pixel for each branch. Alpha depends on the sum s of the three channels: 450 is an
    // average of 150 and gives 70 * 255 / 130 = 137 in whole numbers, while 660 is an average of
    // 220 and gives 0.
    QImage source(4, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 255));       // dark stroke
    source.setPixel(1, 0, qRgba(150, 150, 150, 255)); // s = 450: (220 - 150) * 255 / 130
    source.setPixel(2, 0, qRgba(230, 220, 210, 255)); // s = 660: clear
    source.setPixel(3, 0, qRgba(0, 0, 0, 10));        // nearly clear already
    // tintPixmap loads its picture from a path, so the image has to be written out first. PNG is
    // lossless, so the exact channel values survive.
    QTemporaryDir dir;
    const QString path = dir.filePath("p.png");
    ASSERT_TRUE(source.save(path));
    const QImage tinted =
        tintPixmap(path, QColor("#4d4d4d")).toImage().convertToFormat(QImage::Format_ARGB32);
    // An opaque dark pixel takes the tint colour at full strength. For the others only alpha is
    // compared, since colour means nothing at alpha 0 and may be rounded at partial alpha.
    EXPECT_EQ(tinted.pixel(0, 0), qRgba(0x4d, 0x4d, 0x4d, 255));
    EXPECT_EQ(qAlpha(tinted.pixel(1, 0)), (220 - 150) * 255 / 130);
    EXPECT_EQ(qAlpha(tinted.pixel(2, 0)), 0);
    EXPECT_EQ(qAlpha(tinted.pixel(3, 0)), 0);
    // A file that cannot be loaded gives a null pixmap, which callers can test for.
    EXPECT_TRUE(tintPixmap(dir.filePath("missing.png"), Qt::black).isNull());
}

} // namespace bittreedialogtest
