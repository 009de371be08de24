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

TEST(GCodeImportDialog, ABedZeroFileOpensOnTheBedAndBuildsOnce)
{
    Imported f(kBedZero);
    ASSERT_EQ(f.importer.parser().zeroAtBed(), 1);
    GCodeImportDialog dialog(nullptr, &f.importer, f.path);
    EXPECT_EQ(dialog.zeroBox()->currentText(), QStringLiteral("The machine bed"));
    EXPECT_EQ(dialog.rebuilds(), 1);
    EXPECT_EQ(f.importer.opts.zeroAtBed, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import G-Code"));
    EXPECT_TRUE(dialog.okButton()->isEnabled()) << dialog.report()->toPlainText().toStdString();
}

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
    Imported f("G20\nT1 M6 (1/4 flat)\n" + rectangle(0, 0, 2, 1, 0.1) + "T2 M6\n" + rectangle(3, 0, 1, 1, 0.1));
    GCodeImportDialog dialog(nullptr, &f.importer, f.path);
    const QString before = dialog.report()->toPlainText();
    EXPECT_TRUE(before.contains(QStringLiteral("Tool 1 will use: 1/4\" Cutting\n"))) << before.toStdString();
    EXPECT_TRUE(before.contains(QStringLiteral("Tool 2 will use: no size in the file\n")));
    dialog.bitsBox()->setChecked(false);
    EXPECT_FALSE(dialog.report()->toPlainText().contains(QStringLiteral(" will use: ")));
    EXPECT_FALSE(f.importer.opts.useFileBits);
}

TEST(GCodeImportDialog, AFileWithNoPathShowsTheFailure)
{
    Imported f("G20\nG0 X1 Y1\nG1 Z-0.1 F10\nG1 X1.001\nG0 Z1\n");
    GCodeImportDialog dialog(nullptr, &f.importer, f.path);
    dialog.pathsButton()->setChecked(true);
    EXPECT_EQ(dialog.report()->toPlainText(),
              QStringLiteral("This file could not be imported.\n\nNo cutting paths were recovered from this file.\n"));
    EXPECT_TRUE(dialog.sizeLine()->text().isEmpty());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
}

TEST(GCodeImportDialog, MarginZeroShrinksTheSizeLine)
{
    Imported f("G20\n" + rectangle(0, 0, 3, 2, 0.1));
    GCodeImportDialog dialog(nullptr, &f.importer, f.path);
    double w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    ASSERT_TRUE(sizeLine(dialog.sizeLine()->text(), &w0, &h0)) << dialog.sizeLine()->text().toStdString();
    EXPECT_DOUBLE_EQ(w0, 4.0);
    EXPECT_DOUBLE_EQ(h0, 3.0);
    dialog.marginBox()->setValue(0);
    ASSERT_TRUE(sizeLine(dialog.sizeLine()->text(), &w1, &h1));
    EXPECT_DOUBLE_EQ(w1, w0 - 2 * 0.5);
    EXPECT_DOUBLE_EQ(h1, h0 - 2 * 0.5);
}

TEST(GCodeImportDialog, TheBoardAfterOkHasTheSizeLinesSize)
{
    Imported f("G20\n" + rectangle(0.3, 0.2, 3.25, 1.5, 0.1));
    GCodeImportDialog dialog(nullptr, &f.importer, f.path);
    dialog.marginBox()->setValue(0.75);
    double w = 0, h = 0;
    ASSERT_TRUE(sizeLine(dialog.sizeLine()->text(), &w, &h));
    GCodeBoardGen gen(&f.importer, f.path);
    QString error;
    std::unique_ptr<Board> board(gen.buildBoard(QStringLiteral("K/L/M"), error));
    ASSERT_TRUE(board) << error.toStdString();
    EXPECT_NEAR(board->faceWidthUnits(0) / double(board->upm), w, 0.005 + 1.0 / board->upm);
    EXPECT_NEAR(board->faceHeightUnits(0) / double(board->upm), h, 0.005 + 1.0 / board->upm);
}
