// The material test's set-up dialog: the axis defaults by operation and
// parameter, the clash rule, the information line, the refusals, and the
// Laser page's "Material Test" through the installed provider.
#include "laser/dialogs/LaserDialogProvider.h"
#include "laser/dialogs/LaserTestDialog.h"

#include "MainFormFixture.h"
#include "ScriptedPrompts.h"

#include "board/Board.h"
#include "carving/CarvingGroup.h"
#include "core/TargetNames.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/LaserPageController.h"
#include "render/BoardRenderer.h"
#include "views/BoardWin.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// The widgets belong to the dialog, so an Axis is usable only as long as the dialog it was taken
// from.
struct Axis {
    QComboBox* vary;
    QLineEdit* from;
    QLineEdit* to;
    QSpinBox* count;
};

Axis axis(LaserTestDialog& d, const QString& title)
{
    for (QGroupBox* box : d.findChildren<QGroupBox*>()) {
        if (box->title() != title)
            continue;
        // The spin box's own editor is not one of the fields.
        QList<QLineEdit*> fields;
        for (QLineEdit* e : box->findChildren<QLineEdit*>())
            if (!qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
                fields << e;
        // value() returns null past the end of the list, so a box with too few edits gives null
        // pointers and not an out-of-range access. From is expected before To.
        return {box->findChild<QComboBox*>(), fields.value(0), fields.value(1), box->findChild<QSpinBox*>()};
    }
    // With no box of that title all four pointers are null.
    return {};
}

// The operation combo is told from the axis combos by its entry "Rastering"; theirs list
// parameters such as Speed and Power.
QComboBox* operation(LaserTestDialog& d)
{
    for (QComboBox* c : d.findChildren<QComboBox*>())
        if (c->findText(QStringLiteral("Rastering")) >= 0)
            return c;
    return nullptr;
}

QStringList choices(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// The fixed middle of the sentence is matched, so the label is found whatever the cell count or
// board size.
QString info(LaserTestDialog& d)
{
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->text().contains(QStringLiteral("cells, needing")))
            return l->text();
    return {};
}

} // namespace

TEST(LaserTestDialog, OpensOnRasteringSpeedAcrossPowerDown)
{
    const LaserMaterial material;
    LaserTestDialog d(material, false, nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Laser Material Test"));
    const Axis x = axis(d, QStringLiteral("Across (X)"));
    const Axis y = axis(d, QStringLiteral("Down (Y)"));
    // These are checked first so that a changed layout ends the test here and does not crash it
    // below.
    ASSERT_TRUE(x.vary && y.vary && x.from && y.to);
    EXPECT_EQ(operation(d)->currentText(), QStringLiteral("Rastering"));
    EXPECT_EQ(x.vary->currentText(), QStringLiteral("Speed"));
    // The speed range ends at five times its start, 0.52 to 2.6. Cutting keeps the same ratio with
    // 0.12 to 0.6.
    EXPECT_EQ(x.from->text(), QStringLiteral("0.52"));
    EXPECT_EQ(x.to->text(), QStringLiteral("2.6"));
    EXPECT_EQ(y.vary->currentText(), QStringLiteral("Power"));
    EXPECT_EQ(y.from->text(), QStringLiteral("10"));
    EXPECT_EQ(y.to->text(), QStringLiteral("100"));
    EXPECT_EQ(choices(x.vary).size(), 5);
    // Six columns by six rows make the 36 cells.
    EXPECT_EQ(info(d), QStringLiteral("36 cells, needing a board 3.12\" x 3.86\"."));
    // Each axis's values show their unit, and follow the parameter chosen.
    const auto units = [](QComboBox* vary) {
        QStringList texts;
        for (QLabel* l : vary->parentWidget()->findChildren<QLabel*>(QStringLiteral("unit")))
            texts << l->text();
        return texts;
    };
    EXPECT_EQ(units(x.vary), QStringList({"ips", "ips"}));
    EXPECT_EQ(units(y.vary), QStringList({"%", "%"}));
    // Passes are a plain count: both labels remain but their text is empty.
    y.vary->setCurrentIndex(y.vary->findText(QStringLiteral("Passes")));
    EXPECT_EQ(units(y.vary), QStringList({"", ""}));
    // spec() is read from the open dialog, without accepting it.
    EXPECT_EQ(d.spec().xCount, 6);
    EXPECT_TRUE(d.spec().newBoard);
    QRadioButton* current = nullptr;
    for (QRadioButton* r : d.findChildren<QRadioButton*>())
        if (r->text() == QStringLiteral("the current board"))
            current = r;
    ASSERT_NE(current, nullptr);
    // The dialog's second argument decides whether the current board is on offer; here it is
    // false.
    EXPECT_FALSE(current->isEnabled());
    LaserTestDialog allowed(material, true, nullptr);
    for (QRadioButton* r : allowed.findChildren<QRadioButton*>()) {
        if (r->text() == QStringLiteral("the current board")) {
            EXPECT_TRUE(r->isEnabled());
        }
    }
}

TEST(LaserTestDialog, OperationsOfferTheirOwnSettings)
{
    const LaserMaterial material;
    LaserTestDialog d(material, false, nullptr);
    // Both axes are looked up once and read again after each change of operation, so the dialog
    // has to refill its widgets in place. Rebuilding them would leave these pointers dangling.
    const Axis x = axis(d, QStringLiteral("Across (X)"));
    const Axis y = axis(d, QStringLiteral("Down (Y)"));
    operation(d)->setCurrentIndex(2); // Cutting
    EXPECT_EQ(x.vary->currentText(), QStringLiteral("Speed"));
    // For cutting, Y moves from Power to Passes and takes the range 1 to 10.
    EXPECT_EQ(y.vary->currentText(), QStringLiteral("Passes"));
    EXPECT_EQ(choices(x.vary), QStringList({"Power", "Speed", "Passes"}));
    EXPECT_EQ(x.from->text(), QStringLiteral("0.12"));
    EXPECT_EQ(x.to->text(), QStringLiteral("0.6"));
    EXPECT_EQ(y.from->text(), QStringLiteral("1"));
    EXPECT_EQ(y.to->text(), QStringLiteral("10"));
    // Etching offers no Passes, so Y cannot keep that choice and goes back to Power.
    operation(d)->setCurrentIndex(1); // Etching
    EXPECT_EQ(choices(y.vary), QStringList({"Power", "Speed"}));
    EXPECT_EQ(y.vary->currentText(), QStringLiteral("Power"));
    EXPECT_EQ(d.spec().op, int(LaserSettings::Etch));
}

TEST(LaserTestDialog, AClashMovesTheOtherAxisAndReloadsBoth)
{
    const LaserMaterial material;
    LaserTestDialog d(material, false, nullptr);
    const Axis x = axis(d, QStringLiteral("Across (X)"));
    const Axis y = axis(d, QStringLiteral("Down (Y)"));
    // This typed value must be gone after the clash, since X then varies another parameter.
    x.from->setText(QStringLiteral("0.7"));
    // Y already varies Power, so giving it to X makes Y take Speed. Both ranges are then reloaded:
    // X starts at 10 and Y at 0.52.
    x.vary->setCurrentIndex(x.vary->findText(QStringLiteral("Power")));
    EXPECT_EQ(x.vary->currentText(), QStringLiteral("Power"));
    EXPECT_EQ(y.vary->currentText(), QStringLiteral("Speed"));
    EXPECT_EQ(x.from->text(), QStringLiteral("10"));
    EXPECT_EQ(y.from->text(), QStringLiteral("0.52"));
    // A choice that does not clash keeps the typed range.
    y.from->setText(QStringLiteral("0.8"));
    // Y still varies Speed, so nothing collides and its typed 0.8 is left alone.
    x.vary->setCurrentIndex(x.vary->findText(QStringLiteral("Resolution")));
    EXPECT_EQ(y.from->text(), QStringLiteral("0.8"));
}

TEST(LaserTestDialog, ManyCellsWarnOfALongBurn)
{
    const LaserMaterial material;
    LaserTestDialog d(material, false, nullptr);
    const Axis x = axis(d, QStringLiteral("Across (X)"));
    const Axis y = axis(d, QStringLiteral("Down (Y)"));
    // 8 x 8 = 64 cells stay without the warning, while 9 x 8 = 72 bring it up.
    x.count->setValue(8);
    y.count->setValue(8);
    EXPECT_FALSE(info(d).contains(QStringLiteral("long burn")));
    EXPECT_TRUE(info(d).startsWith(QStringLiteral("64 cells")));
    x.count->setValue(9);
    y.count->setValue(8);
    EXPECT_TRUE(info(d).endsWith(QStringLiteral("  That is a lot of squares to read and a long burn.")));
}

TEST(LaserTestDialog, RefusalsKeepTheDialogOpen)
{
    const LaserMaterial material;
    struct Row {
        const char* from;
        const char* to;
        int columns;
        const char* refusal; // empty: accepted
    };
    // X varies Speed when the dialog opens, so From and To are speeds here. Equal ends are refused
    // for two columns but accepted for one, where there is nothing to step through.
    const Row rows[] = {
        {"1", "1", 2, "The X axis has more than one column but the same value in From and To."},
        {"1", "1", 1, ""},
        {"0", "2", 6, "Speeds must be greater than zero."},
        {"0.5", "2", 6, ""},
    };
    for (const Row& r : rows) {
        ScriptedPrompts prompts;
        LaserTestDialog d(material, false, nullptr);
        const Axis x = axis(d, QStringLiteral("Across (X)"));
        x.from->setText(QLatin1String(r.from));
        x.to->setText(QLatin1String(r.to));
        x.count->setValue(r.columns);
        d.accept();
        // An empty refusal marks a row that must be accepted without any prompt. The others
        // compare only the start of the message, so it may go on after this sentence.
        if (*r.refusal) {
            ASSERT_EQ(prompts.asked.size(), 1) << r.from;
            EXPECT_TRUE(prompts.asked[0].text.startsWith(QLatin1String(r.refusal))) << r.from;
            EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Laser Material Test"));
            EXPECT_NE(d.result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(prompts.asked.isEmpty()) << r.from;
            EXPECT_EQ(d.result(), QDialog::Accepted) << r.from;
        }
    }
}

class MaterialTestCommand : public MainFormTest {};

TEST_F(MaterialTestCommand, OpensANewBoardHoldingTheSheet)
{
    // Renderer and dialog provider are installed before the command runs, because the Laser page
    // reaches the dialog through the provider.
    BoardRenderer::install();
    LaserDialogProvider::install();
    ScriptedPrompts prompts;
    MainForm& form = build();
    // Sizes are in units of 1/128 in, so this board is 12 x 8 in.
    auto* laser = new Board(128, 12 * 128, 8 * 128, 16, Board::Inches, QStringLiteral("Laser"), false, false, false,
                            false);
    laser->machineTarget = QLatin1String(tarvish2TargetName);
    laser->setLaser(true);
    form.documentTabs().createWin(laser, nullptr, false);
    // The tab count is taken before the command, so the new board shows as exactly one more.
    const int pages = form.documentTabs().tabWidget()->count();
    // The dialog is accepted as it opens, so the sheet uses the defaults: rastering, Speed across
    // and Power down.
    prompts.answer(int(QDialog::Accepted));
    form.laserPage().laserTestGrid();
    ASSERT_EQ(form.documentTabs().tabWidget()->count(), pages + 1) << (prompts.asked.isEmpty() ? "" : prompts.asked.last().text.toStdString());
    Board* made = form.activeWin()->board();
    ASSERT_NE(made, laser);
    // The board is at least the sheet's size (3.1176 x 3.8568 in), and holds the group.
    EXPECT_GE(made->faceWidthUnits(0), int(3.1176 * 128));
    EXPECT_GE(made->faceHeightUnits(0), int(1.75 * 128));
    bool found = false;
    // The group's name is made of the operation and the two parameters, X first, so it also
    // confirms which defaults were used.
    for (CarvingNode* n : made->rootList(0))
        found = found || n->name == QStringLiteral("Test Raster Speed x Power");
    EXPECT_TRUE(found);
}
