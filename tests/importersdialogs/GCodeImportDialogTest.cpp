// The import dialog offscreen: its first build, the controls that follow the
// mode, the bit lines, a failed build and the size line against the board
// that OK makes.
#include "GCodeImportTestSupport.h"

#include "board/Board.h"
#include "importers/GCodeBoardGen.h"
#include "importers/GCodeParser.h"
#include "importers/dialogs/GCodeImportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <memory>

using gcodetest::BitLibrary;
using gcodetest::Imported;
using gcodetest::rectangle;

namespace {

// Every cut above Z 0, the first feed reaching the stock top at 0.75: Z zero
// at the bed.
const QByteArray kBedZero =
    "G20 G90\nT1 M6 (1/4 flat)\nG0 Z1\nG0 X0 Y0\nG1 Z0.75 F20\nG1 Z0.65\nG1 X2\nG1 Y1\nG1 X0\nG1 Y0\nG0 Z1\n";

// Reads the two numbers out of the dialog's size line. The pattern is anchored at both ends, so an
// empty line or one with other text around it returns false, and then w and h keep the values they
// had.
bool sizeLine(const QString& text, double* w, double* h)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^New board: ([0-9.]+) x ([0-9.]+) inches$")).match(text);
    if (!m.hasMatch())
        return false;
    *w = m.captured(1).toDouble();
    *h = m.captured(2).toDouble();
    return true;
}

} // namespace

// The parser's finding, Z zero at the bed, has to reach both the combo box and the importer's
// options by the time the constructor returns.
TEST(GCodeImportDialog, ABedZeroFileOpensOnTheBedAndBuildsOnce)
{
    Imported f(kBedZero);
    ASSERT_EQ(f.importer.parser().zeroAtBed(), 1);
    GCodeImportDialog dialog(nullptr, &f.importer, f.path);
    EXPECT_EQ(dialog.zeroBox()->currentText(), QStringLiteral("The machine bed"));
    // Setting the combo box to the detected choice must not cause a second build on top of the
    // first.
    EXPECT_EQ(dialog.rebuilds(), 1);
    EXPECT_EQ(f.importer.opts.zeroAtBed, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import G-Code"));
    EXPECT_TRUE(dialog.okButton()->isEnabled()) << dialog.report()->toPlainText().toStdString();
}

// Switching the mode writes the option at once and greys out the controls that do not apply to a
// relief. Margin and bits apply to both modes and stay enabled, and switching back to paths
// enables the other two again.
TEST(GCodeImportDialog, ReliefDisablesSmoothingAndMerging)
{
    Imported f("G20\n" + rectangle(0, 0, 2, 1, 0.1));
    GCodeImportDialog dialog(nullptr, &f.importer, f.path);
    EXPECT_TRUE(dialog.smoothingBox()->isEnabled());
    dialog.reliefButton()->setChecked(true);
    EXPECT_EQ(f.importer.opts.mode, GCodeImportOpts::Relief);
    EXPECT_FALSE(dialog.smoothingBox()->isEnabled());
    EXPECT_FALSE(dialog.mergeBox()->isEnabled());
    EXPECT_TRUE(dialog.marginBox()->isEnabled());
    EXPECT_TRUE(dialog.bitsBox()->isEnabled());
    dialog.pathsButton()->setChecked(true);
    EXPECT_TRUE(dialog.smoothingBox()->isEnabled());
    EXPECT_TRUE(dialog.mergeBox()->isEnabled());
}

TEST(GCodeImportDialog, UncheckingTheBitsRemovesTheirLines)
{
    BitLibrary lib;
    // Tool 1 has a comment naming a 1/4 flat bit, which the report turns into a bit by name. Tool
    // 2 has none, so its line says that the file gives no size.
    Imported f("G20\nT1 M6 (1/4 flat)\n" + rectangle(0, 0, 2, 1, 0.1) + "T2 M6\n" + rectangle(3, 0, 1, 1, 0.1));
    GCodeImportDialog dialog(nullptr, &f.importer, f.path);
    const QString before = dialog.report()->toPlainText();
    EXPECT_TRUE(before.contains(QStringLiteral("Tool 1 will use: 1/4\" Cutting\n"))) << before.toStdString();
    EXPECT_TRUE(before.contains(QStringLiteral("Tool 2 will use: no size in the file\n")));
    // Unchecking rebuilds at once: the report is read again straight after, with no button pressed
    // in between.
    dialog.bitsBox()->setChecked(false);
    EXPECT_FALSE(dialog.report()->toPlainText().contains(QStringLiteral(" will use: ")));
    EXPECT_FALSE(f.importer.opts.useFileBits);
}

TEST(GCodeImportDialog, AFileWithNoPathShowsTheFailure)
{
    // The only cutting move after the plunge runs from X1 to X1.001, a thousandth of an inch. The
    // file parses, but no path comes of it, so the failure appears in the report and not when the
    // file is read.
    Imported f("G20\nG0 X1 Y1\nG1 Z-0.1 F10\nG1 X1.001\nG0 Z1\n");
    GCodeImportDialog dialog(nullptr, &f.importer, f.path);
    dialog.pathsButton()->setChecked(true);
    EXPECT_EQ(dialog.report()->toPlainText(),
              QStringLiteral("This file could not be imported.\n\nNo cutting paths were recovered from this file.\n"));
    // A failed build must also clear the size line and disable OK, or the dialog would offer a
    // board that cannot be made.
    EXPECT_TRUE(dialog.sizeLine()->text().isEmpty());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
}

TEST(GCodeImportDialog, MarginZeroShrinksTheSizeLine)
{
    Imported f("G20\n" + rectangle(0, 0, 3, 2, 0.1));
    GCodeImportDialog dialog(nullptr, &f.importer, f.path);
    double w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    ASSERT_TRUE(sizeLine(dialog.sizeLine()->text(), &w0, &h0)) << dialog.sizeLine()->text().toStdString();
    // The default margin of 0.5 in is added on each side: 3 + 2 x 0.5 = 4 wide and 2 + 2 x 0.5 = 3
    // high.
    EXPECT_DOUBLE_EQ(w0, 4.0);
    EXPECT_DOUBLE_EQ(h0, 3.0);
    // Without the margin the line falls to the bare cut area, 3 x 2 in.
    dialog.marginBox()->setValue(0);
    ASSERT_TRUE(sizeLine(dialog.sizeLine()->text(), &w1, &h1));
    EXPECT_DOUBLE_EQ(w1, w0 - 2 * 0.5);
    EXPECT_DOUBLE_EQ(h1, h0 - 2 * 0.5);
}

// Holds the size line to the board that is really built. The rectangle lies away from the origin,
// at 0.3, 0.2, which must not add to the size: 3.25 + 2 x 0.75 = 4.75 wide and 1.5 + 2 x 0.75 = 3
// high.
TEST(GCodeImportDialog, TheBoardAfterOkHasTheSizeLinesSize)
{
    Imported f("G20\n" + rectangle(0.3, 0.2, 3.25, 1.5, 0.1));
    GCodeImportDialog dialog(nullptr, &f.importer, f.path);
    dialog.marginBox()->setValue(0.75);
    double w = 0, h = 0;
    ASSERT_TRUE(sizeLine(dialog.sizeLine()->text(), &w, &h));
    // The generator works from the same importer, so it builds with the margin the dialog has just
    // written into its options.
    GCodeBoardGen gen(&f.importer, f.path);
    QString error;
    std::unique_ptr<Board> board(gen.buildBoard(QStringLiteral("K/L/M"), error));
    ASSERT_TRUE(board) << error.toStdString();
    // The tolerance is 0.005 in for the rounding of the printed number, plus one board unit (1 /
    // upm) because the face is a whole number of units.
    EXPECT_NEAR(board->faceWidthUnits(0) / double(board->upm), w, 0.005 + 1.0 / board->upm);
    EXPECT_NEAR(board->faceHeightUnits(0) / double(board->upm), h, 0.005 + 1.0 / board->upm);
}

// LinuxCNC's sample of Z zero at the bed, every Z above zero (241 feed moves over 4 x 4.25 in,
// as rs274 measured them): the relief top the scan finds leaves most of them above, and the
// dialog says so beside the Z zero choice, where one click reads the file with the stock top at
// its highest cut and brings the whole program in; Z zero at the top of the material leaves
// every move above and says that too.
TEST(GCodeImportDialog, MostFeedMovesAboveTheStockTopAreOneClickAway)
{
    const QString path = QStringLiteral(HB_GCODE_FIXTURES "/cds.ngc");
    GCodeImporter importer;
    QString error;
    ASSERT_TRUE(importer.analyze(path, error, nullptr)) << error.toStdString();
    GCodeImportDialog dialog(nullptr, &importer, path);
    dialog.pathsButton()->setChecked(true);
    // The index is compared with the enum value, so the entries of the box must stay in the order
    // of the enum.
    EXPECT_EQ(dialog.zeroBox()->currentIndex(), int(GCodeImportOpts::ZeroAtBed));
    // The dialog is never shown, so isVisible would be false for every child; isHidden tells
    // whether the button itself was hidden.
    ASSERT_FALSE(dialog.wholeProgramButton()->isHidden());
    EXPECT_EQ(dialog.wholeProgramButton()->text(),
              QStringLiteral("Bring in all 241 feed moves: stock top at the highest cut (Z 2.1000 in), 4.000 x 4.250 in"));
    const QString before = dialog.report()->toPlainText();
    // The number in front of this text is left out of the check; only the total of 241 and the
    // stock top at Z 1.0700 are held.
    EXPECT_TRUE(before.contains(QStringLiteral(" of 241 feed moves lie above the stock top (Z 1.0700 in) and cut nothing")))
        << before.toStdString();
    ASSERT_EQ(dialog.zeroBox()->count(), 3);

    // With the stock top at Z 0 all 241 moves lie above it, so nothing is cut and OK goes off. The
    // one-click button stays, since it is the way out of this choice.
    dialog.zeroBox()->setCurrentIndex(GCodeImportOpts::ZeroAtTop);
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    const QString top = dialog.report()->toPlainText();
    EXPECT_TRUE(top.contains(QStringLiteral("No cutting paths were recovered from this file.")));
    EXPECT_TRUE(top.contains(QStringLiteral("241 of 241 feed moves lie above the stock top (Z 0.0000 in)")))
        << top.toStdString();
    EXPECT_FALSE(dialog.wholeProgramButton()->isHidden());

    // The click also changes the combo box, yet both together must cost just one rebuild.
    const int rebuilds = dialog.rebuilds();
    dialog.wholeProgramButton()->click();
    EXPECT_EQ(dialog.rebuilds(), rebuilds + 1);
    EXPECT_EQ(importer.opts.zeroAtBed, int(GCodeImportOpts::TopAtHighestCut));
    EXPECT_EQ(dialog.zeroBox()->currentText(),
              QStringLiteral("The machine bed, stock top at the highest cut (Z 2.1000 in)"));
    EXPECT_TRUE(dialog.wholeProgramButton()->isHidden());
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    const QString after = dialog.report()->toPlainText();
    EXPECT_FALSE(after.contains(QStringLiteral("lie above the stock top"))) << after.toStdString();
    double w = 0, h = 0;
    ASSERT_TRUE(sizeLine(dialog.sizeLine()->text(), &w, &h)) << dialog.sizeLine()->text().toStdString();
    // The full program is 4.000 x 4.250 in, and the margin comes on top on each side.
    EXPECT_NEAR(w, 4.0 + 2 * importer.opts.margin, 0.01);
    EXPECT_NEAR(h, 4.25 + 2 * importer.opts.margin, 0.01);
}
