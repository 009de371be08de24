// The tiling panel on a real board: the automatic split, the solve of the
// calculated board, the warnings, what is written into the board, and typed
// values that must not overflow the board record.
#include "generators/dialogs/TilingPanel.h"

#include "board/Board.h"
#include "core/TargetNames.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A Tarvish project `lengthIn` display units long along Y with nothing
// carved on it.
std::unique_ptr<Board> project(double lengthIn, int upm = 128, Board::MeasureSystem units = Board::Inches)
{
    // The board is 12 display units wide, and both sizes are stored as whole units: at 128 a unit,
    // a length of 20 becomes 2560.
    auto board = std::make_unique<Board>(upm, 12 * upm, int(lengthIn * upm), 96, units, QStringLiteral("Sign"), false,
                                         false, false, false);
    board->machineTarget = QLatin1String(tarvishTargetName);
    return board;
}

// The item is used without a null check, so a test has to be sure that the row exists before it
// asks for a cell.
QString cell(TilingPanel& panel, int row, int column)
{
    return panel.table()->item(row, column)->text();
}

bool red(TilingPanel& panel, int row, int column)
{
    return panel.table()->item(row, column)->foreground().color() == QColor(Qt::red);
}

// The board's own layout gives what the panel shows.
void expectBoardAgrees(TilingPanel& panel)
{
    // Columns 2 and 3 show the design length and the two supports together, in display units with
    // three decimals, so the stored units are divided by displayUpi() first. An untiled board
    // counts as one tile and its row is not compared. A failed ASSERT here leaves only this
    // helper, and the calling test runs on.
    Board* board = panel.board();
    const double upd = panel.displayUpi();
    ASSERT_EQ(board->tileCount(), board->tiled ? panel.table()->rowCount() : 1);
    for (int row = 0; row < panel.table()->rowCount() && board->tiled; ++row) {
        Board::TileLayout layout;
        board->tileLayout(row, layout);
        EXPECT_EQ(cell(panel, row, 2), QString::number((layout.end - layout.start) / upd, 'f', 3)) << row;
        EXPECT_EQ(cell(panel, row, 3),
                  QString::number((layout.supportBefore + layout.supportAfter) / upd, 'f', 3))
            << row;
    }
}

} // namespace

TEST(TilingPanel, TwentyInchesMakeTwoBoardsAndSolveTheSecond)
{
    auto board = project(20);
    board->tileSupport = 64; // 0.5 in
    TilingPanel panel(board.get(), nullptr, false);
    ASSERT_EQ(panel.table()->rowCount(), 2);
    // The join takes 0.5 in of support from each of the two boards, so the widths add up to 20 + 2
    // x 0.5 = 21. The first board takes 11.25 and the calculated one gets the remaining 9.75,
    // which is 1248 units. Its width is a result, hence not editable.
    EXPECT_EQ(cell(panel, 0, 0), QStringLiteral("11.250"));
    EXPECT_EQ(cell(panel, 1, 0), QStringLiteral("9.750"));
    EXPECT_EQ(panel.table()->item(1, 1)->checkState(), Qt::Checked);
    EXPECT_FALSE(panel.table()->item(1, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(board->tiled);
    EXPECT_EQ(board->tileLengths, (QList<int>{1440, 1248}));
    EXPECT_EQ(board->calculatedTile, 1);
    expectBoardAgrees(panel);
}

TEST(TilingPanel, OneBoardUnlessTheStartEdgeNeedsSupport)
{
    // 11.25 in fits on one board with no join, so the support setting costs nothing here.
    auto board = project(11.25);
    board->tileSupport = 64;
    TilingPanel panel(board.get(), nullptr, false);
    EXPECT_EQ(panel.table()->rowCount(), 1);
    EXPECT_FALSE(board->tiled);

    // An outline carved right at the start edge needs support there.
    auto carved = project(11.25);
    carved->tileSupport = 64;
    FaceGrid& grid = carved->grids[0];
    ASSERT_FALSE(grid.isEmpty());
    // Filling the first columns() cells puts work into the grid's first row. This has to happen
    // before the panel is built, as the constructor already makes the split. With 0.5 in of
    // support the project needs 11.75 in, more than one board of 11.25.
    std::fill(grid.z.get(), grid.z.get() + grid.columns(), 10.0f);
    ASSERT_TRUE(carved->edgeHasWork(0));
    TilingPanel two(carved.get(), nullptr, false);
    EXPECT_EQ(two.table()->rowCount(), 2);
    expectBoardAgrees(two);
}

TEST(TilingPanel, TooMuchSupportStopsAtTwoBoardsInRed)
{
    auto board = project(40);
    // 5.7 in rounds to 730 units. A middle board would need 2 x 730 = 1460 units of support but
    // has only 1440, so adding boards could never finish the project. The first board carries 1440
    // - 730 = 710 units of design, and the second gets 5120 - 710 + 730 = 5140 units, or 40.16 in.
    board->tileSupport = int(5.7 * 128 + 0.5);
    TilingPanel panel(board.get(), nullptr, false);
    ASSERT_EQ(panel.table()->rowCount(), 2);
    EXPECT_NEAR(cell(panel, 1, 0).toDouble(), 40.15, 0.01);
    EXPECT_TRUE(red(panel, 1, 0));
}

TEST(TilingPanel, RowsAddRemoveAndTheCalculatedMark)
{
    auto board = project(20);
    TilingPanel panel(board.get(), nullptr, false);
    ASSERT_EQ(panel.table()->rowCount(), 2);
    // A stale layout left in the cache: the write must clear it, or the
    // designs shown would not add up to the project.
    board->tileLayoutCache = QList<Board::TileLayout>(3);
    board->tileLayoutValid = true;
    panel.addButton()->click();
    EXPECT_EQ(panel.table()->rowCount(), 3);
    EXPECT_EQ(board->tileLengths.size(), 3);
    double designs = 0;
    for (int row = 0; row < 3; ++row)
        designs += cell(panel, row, 2).toDouble();
    // Each cell is rounded to three decimals, so the sum of three may be off by a little.
    EXPECT_NEAR(designs, 20, 0.01);
    expectBoardAgrees(panel);
    // With no current cell, the remove button has to work without a selected row.
    panel.table()->setCurrentCell(-1, -1);
    panel.removeButton()->click();
    panel.removeButton()->click();
    EXPECT_EQ(panel.table()->rowCount(), 1);
    panel.removeButton()->click();
    EXPECT_EQ(panel.table()->rowCount(), 1) << "the last row stays";
    EXPECT_FALSE(board->tiled);

    panel.addButton()->click();
    const int calculated = board->calculatedTile;
    // Exactly one row is calculated, so clearing its mark is undone. The mark moves only when
    // another row is checked. The item's change signal is handled at once, so the checks can
    // follow directly.
    panel.table()->item(calculated, 1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(board->calculatedTile, calculated);
    EXPECT_EQ(panel.table()->item(calculated, 1)->checkState(), Qt::Checked);
    panel.table()->item(0, 1)->setCheckState(Qt::Checked);
    EXPECT_EQ(board->calculatedTile, 0);
}

TEST(TilingPanel, SupportMinimumWhenCutOff)
{
    auto board = project(20);
    TilingPanel panel(board.get(), nullptr, false);
    panel.cutOffBox()->setChecked(true);
    panel.supportEdit()->setText(QStringLiteral("0.3"));
    // setText() does not send editingFinished, so the test sends it. That is the point where 0.3
    // is raised to the minimum of 0.5 in, 64 units.
    emit panel.supportEdit()->editingFinished();
    EXPECT_EQ(panel.supportEdit()->text(), QStringLiteral("0.500"));
    EXPECT_EQ(board->tileSupport, 64);
    EXPECT_TRUE(board->cutSupportOff);
}

TEST(TilingPanel, WideRowIsRedWithTheMachineWidth)
{
    auto board = project(30);
    TilingPanel panel(board.get(), nullptr, false);
    // 16 in is past the machine's 15.50. The row is only marked: the width still goes to the
    // board, as the layout comparison below shows.
    panel.table()->item(0, 0)->setText(QStringLiteral("16"));
    EXPECT_TRUE(red(panel, 0, 0));
    EXPECT_EQ(panel.table()->item(0, 0)->toolTip(), QStringLiteral("Wider than the machine takes (15.50 in)"));
    expectBoardAgrees(panel);
}

TEST(TilingPanel, BoardLinesBoxWritesWithoutARefresh)
{
    auto board = project(20);
    TilingPanel panel(board.get(), nullptr, false);
    // A length the panel would not produce serves as a marker: a refresh would write the rows back
    // over it.
    board->tileLengths = {5};
    QSignalSpy changed(&panel, &TilingPanel::changed);
    panel.boardLinesBox()->setChecked(true);
    EXPECT_TRUE(board->hideBoardLines);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(board->tileLengths, QList<int>{5}) << "no refresh wrote the rows";

    TilingPanel compact(board.get(), nullptr, true);
    // isHidden() tells an explicit hide. isVisible() would be false for every widget here, since
    // the panel itself is never shown.
    EXPECT_TRUE(compact.boardLinesBox()->isHidden());
}

TEST(TilingPanel, MetricBoardsInCentimetres)
{
    // A metric board's units per inch make 128 units a centimetre: 60 cm.
    auto board = project(60, 128, Board::Metric);
    TilingPanel panel(board.get(), nullptr, false);
    ASSERT_EQ(panel.table()->rowCount(), 3);
    EXPECT_EQ(panel.table()->horizontalHeaderItem(0)->text(), QStringLiteral("Material width (cm)"));
    // The limit is the same 15.50 in turned into centimetres: 15.5 x 2.54 = 39.37. The typed 40 is
    // compared in centimetres too.
    EXPECT_DOUBLE_EQ(panel.machineMax(), 39.37);
    EXPECT_DOUBLE_EQ(panel.displayUpi(), board->unitsPerCm());
    panel.table()->item(0, 0)->setText(QStringLiteral("40"));
    EXPECT_EQ(panel.table()->item(0, 0)->toolTip(), QStringLiteral("Wider than the machine takes (39.37 cm)"));
}

TEST(TilingPanel, TypedValuesAreHeldToTheBoardRecord)
{
    struct Case {
        const char* typed;
        int width;   // stored units of the first row
        int support; // stored support units
    } cases[] = {
        {"1e12", Board::MaxRecordUnits, Board::MaxRecordUnits},
        {"-5", 1, 0},
        {"nan", 1, 0},
        {"inf", 1, 0},
        {"1e400", 1, 0},
        {"", 1, 0},
    };
    for (const Case& c : cases) {
        // A new board for each case keeps one case's values from reaching the next.
        auto board = project(30);
        TilingPanel panel(board.get(), nullptr, false);
        panel.table()->item(0, 0)->setText(QLatin1String(c.typed));
        // value(0) returns 0 for an empty list, so a missing row fails the check and does not
        // crash.
        EXPECT_EQ(board->tileLengths.value(0), c.width) << c.typed;
        panel.supportEdit()->setText(QLatin1String(c.typed));
        EXPECT_EQ(board->tileSupport, c.support) << c.typed;
    }
}

TEST(TilingPanel, AReleasedPanelWritesNothing)
{
    auto board = project(20);
    TilingPanel panel(board.get(), nullptr, false);
    const QList<int> before = board->tileLengths;
    panel.setBoard(nullptr, false);
    panel.addButton()->click();
    panel.supportEdit()->setText(QStringLiteral("2"));
    EXPECT_EQ(board->tileLengths, before);
    // A board freed under the panel is never reached.
    auto other = project(20);
    panel.setBoard(other.get(), true);
    other.reset();
    panel.addButton()->click();
    panel.supportEdit()->setText(QStringLiteral("1"));
    // Nobody told the panel that the board was destroyed, so its pointer has to clear by itself.
    EXPECT_EQ(panel.board(), nullptr);
}
