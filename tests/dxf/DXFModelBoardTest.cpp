// The workspace's boards: one column an inch to the right of the drawing, names that never
// repeat, the current board, and board edits undone in one step.
#include "WorkspaceFixtures.h"

#include "dxf/DXFEditEvents.h"
#include "dxf/DXFUndo.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Checks where DXFModel places boards, how it names them, which one is current and how board edits
// are undone. Models come from modelOfSegments, whose boxes fix where the column starts; addBoard
// then stacks each new board on top of the last, while createBoard inserts a ready-made board at
// an index without that layout. Selection and current board are tied together, so a change to
// either shows in the other. The undo tests hold on to board and shape pointers across steps,
// which relies on the objects being kept and not rebuilt.
void expectCorner(DXFBoard* board, double x, double y, const char* label)
{
    EXPECT_NEAR(board->getBoundingBox().minX, x, 1e-12) << label;
    EXPECT_NEAR(board->getBoundingBox().minY, y, 1e-12) << label;
}

TEST(DXFModelBoards, ColumnBesideTheDrawing)
{
    struct Case {
        E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE units;
        double x;
        const char* label;
    };
    // The drawing's right edge is at 10 and the gap is one inch in the model's units: 10 + 1, 10 +
    // 2.54 and 10 + 25.4.
    const Case cases[] = {
        {E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, 11, "inches"},
        {E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_CENTIMETERS, 12.54, "centimetres"},
        {E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_MILLIMETERS, 35.4, "millimetres"},
    };
    for (const Case& c : cases) {
        auto m = modelOfSegments({{-2, 3, 10, 8}}, c.units);
        ASSERT_TRUE(m->addBoard(DoublePoint(12, 8), false, 0.5, 0.5));
        ASSERT_TRUE(m->addBoard(DoublePoint(12, 6), false, 0.5, 0.5));
        ASSERT_EQ(m->boards().size(), 2);
        expectCorner(m->boards().at(0), c.x, 3, c.label);
        // The column starts at the drawing's lower edge, 3, and the first board is 8 high, so the
        // second begins at 11 with no gap between them.
        expectCorner(m->boards().at(1), c.x, 11, c.label);
        EXPECT_EQ(m->boards().at(0)->name(), QStringLiteral("Board1")) << c.label;
        EXPECT_EQ(m->currentBoard(), m->boards().at(1)) << c.label;
        EXPECT_FALSE(m->extentPending()) << c.label;
    }
}

TEST(DXFModelBoards, EmptyDrawingStartsAtTheGap)
{
    DXFEntityList none;
    DXFModel m(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, &none);
    m.addBoard(DoublePoint(5, 5), false, 0, 0);
    // Without entities the drawing counts as a box at the origin, so the gap alone gives x = 1.
    // The next position follows from the board's height of 5.
    expectCorner(m.boards().at(0), 1, 0, "empty drawing");
    EXPECT_EQ(m.getNextBoardPosition().y, 5);
}

TEST(DXFModelBoards, NamesGoOnAfterDeletionUndoAndReload)
{
    auto m = modelOfSegments({{0, 0, 1, 1}});
    m->addBoard(DoublePoint(4, 4), false, 0, 0);
    m->addBoard(DoublePoint(4, 4), false, 0, 0);
    m->deleteCurrentBoard();
    m->deleteCurrentBoard();
    EXPECT_TRUE(m->boards().isEmpty());
    m->addBoard(DoublePoint(4, 4), false, 0, 0);
    // The number comes from a counter, not from the number of boards: two were made and deleted,
    // so the next one is Board3.
    EXPECT_EQ(m->boards().at(0)->name(), QStringLiteral("Board3"));
    m->undo();
    EXPECT_TRUE(m->boards().isEmpty());
    auto back = reloaded(*m);
    ASSERT_TRUE(back);
    back->addBoard(DoublePoint(4, 4), false, 0, 0);
    // Undoing Board3 does not give its number back, and the counter survives saving and loading,
    // so the reloaded model goes on with Board4.
    EXPECT_EQ(back->boards().at(0)->name(), QStringLiteral("Board4"));
}

TEST(DXFModelBoards, CreateBoardAtAnIndex)
{
    auto m = modelOfSegments({});
    for (int i = 0; i < 3; ++i)
        m->addBoard(DoublePoint(2, 2), false, 0, 0);
    // Attached after the three boards exist, so it counts the two createBoard calls alone.
    QSignalSpy created(m.get(), &DXFModel::created);
    auto* second = new DXFBoard(nullptr, QStringLiteral("X"), DoubleRect{0, 0, 1, 1}, 0, 0);
    m->createBoard(second, 1);
    EXPECT_EQ(m->boards().at(1), second);
    EXPECT_EQ(m->currentBoard(), second);
    EXPECT_TRUE(second->isSelected());
    // Making a new board current also clears the selection of the others.
    EXPECT_FALSE(m->boards().at(0)->isSelected());
    auto* last = new DXFBoard(nullptr, QStringLiteral("Y"), DoubleRect{0, 0, 1, 1}, 0, 0);
    // The largest unsigned value stands for the end of the list.
    m->createBoard(last, unsigned(-1));
    EXPECT_EQ(m->boards().last(), last);
    EXPECT_EQ(m->currentBoard(), last);
    EXPECT_EQ(created.count(), 2);
}

TEST(DXFModelBoards, ResizeMovesTheBoardsAbove)
{
    auto m = modelOfSegments({{0, 0, 1, 1}});
    for (int i = 0; i < 3; ++i)
        m->addBoard(DoublePoint(4, 2), false, 0, 0);
    const QList<DXFBoard*> boards = m->boards();
    // Remembers where the resize's events begin, so that the moves counted below belong to it and
    // not to the earlier additions.
    const qsizetype before = m->undoHistory()->events().size();
    m->resizeBoard(boards.at(0), 4, 5);
    // The boards start at y = 0, 2 and 4. The first grows from 2 to 5, so both boards above it
    // rise by 3, to 5 and 7.
    expectCorner(boards.at(1), 2, 5, "second");
    expectCorner(boards.at(2), 2, 7, "third");
    int moves = 0;
    for (qsizetype i = before; i < m->undoHistory()->events().size(); ++i)
        moves += dynamic_cast<DXFMoveEvent*>(m->undoHistory()->events().at(i)) != nullptr;
    EXPECT_EQ(moves, 2);
    // One undo takes back the resize together with the two moves it caused.
    m->undo();
    expectCorner(boards.at(1), 2, 2, "second back");
    EXPECT_DOUBLE_EQ(boards.at(0)->getBoundingBox().maxY, 2);
}

TEST(DXFModelBoards, AddWithItemsIsOneStep)
{
    auto m = modelOfSegments({{0, 0, 2, 1}});
    DXFShape* shape = shapesOf(*m).at(0);
    shape->setSelected(true);
    m->addBoard(DoublePoint(10, 10), true, 0, 0);
    DXFBoard* board = m->boards().at(0);
    // Centred on the board at (3, 0)-(13, 10).
    EXPECT_EQ(shape->parentItem(), board);
    // The board's centre is (8, 5) and the shape measures 2 by 1, so its lower left corner lands
    // at (8 - 1, 5 - 0.5).
    EXPECT_DOUBLE_EQ(boxOf(shape).minX, 7);
    EXPECT_DOUBLE_EQ(boxOf(shape).minY, 4.5);
    // Adding the board, moving the shape and changing its parent form one step; the shape returns
    // to its list and its old place together.
    m->undo();
    EXPECT_TRUE(m->boards().isEmpty());
    EXPECT_EQ(shape->parentItem(), m->unassignedList());
    EXPECT_DOUBLE_EQ(boxOf(shape).minX, 0);
    m->redo();
    EXPECT_EQ(shape->parentItem(), m->boards().at(0));
}

TEST(DXFModelBoards, SelectionLargerThanTheBoardAlignsWithItsMinimum)
{
    auto m = modelOfSegments({{0, 0, 20, 1}});
    DXFShape* shape = shapesOf(*m).at(0);
    shape->setSelected(true);
    m->addBoard(DoublePoint(4, 4), true, 0, 0);
    const DoubleRect b = m->boards().at(0)->getBoundingBox();
    // Each axis is treated on its own. In x the shape is 20 wide on a board of 4, and centring
    // would push it out to the left, so it starts at the board's minimum. In y it fits and is
    // centred: (4 - 1) / 2 = 1.5.
    EXPECT_DOUBLE_EQ(boxOf(shape).minX, b.minX);
    EXPECT_DOUBLE_EQ(boxOf(shape).minY, b.minY + 1.5);
}

TEST(DXFModelBoards, DeleteSendsChildrenAwayAndUndoBringsThemBack)
{
    auto m = modelOfSegments({{0, 0, 1, 1}});
    DXFShape* shape = shapesOf(*m).at(0);
    shape->setSelected(true);
    m->addBoard(DoublePoint(4, 4), true, 0, 0);
    DXFBoard* board = m->boards().at(0);
    ASSERT_EQ(shape->parentItem(), board);
    m->deleteCurrentBoard();
    EXPECT_TRUE(m->boards().isEmpty());
    // Children must leave before the board goes, or they would vanish from the model with it.
    EXPECT_EQ(shape->parentItem(), m->unassignedList());
    m->undo();
    ASSERT_EQ(m->boards().size(), 1);
    // Undo brings back the same object, not a copy, so pointers held by other events stay valid. A
    // deleted board must therefore stay alive as long as the history can restore it.
    EXPECT_EQ(m->boards().at(0), board);
    EXPECT_EQ(shape->parentItem(), board);
}

TEST(DXFModelBoards, CurrentBoardIsClamped)
{
    auto m = modelOfSegments({});
    // With no boards there is nothing to clamp to, so the answer is null. Deleting the current
    // board is then allowed and does nothing.
    EXPECT_EQ(m->selectBoard(3), nullptr);
    EXPECT_EQ(m->currentBoard(), nullptr);
    m->deleteCurrentBoard();
    m->addBoard(DoublePoint(1, 1), false, 0, 0);
    m->addBoard(DoublePoint(1, 1), false, 0, 0);
    // Index 7 becomes the last board and -4 the first.
    EXPECT_EQ(m->selectBoard(7), m->boards().at(1));
    EXPECT_EQ(m->selectBoard(-4), m->boards().at(0));
    EXPECT_TRUE(m->boards().at(0)->isSelected());
    EXPECT_FALSE(m->boards().at(1)->isSelected());
    QSignalSpy spy(m.get(), &DXFModel::boardSelectionChanged);
    // Selecting a board item directly also makes it current and is announced once.
    m->boards().at(1)->setSelected(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(m->currentBoard(), m->boards().at(1));
    m->selectAll(false);
    EXPECT_FALSE(m->boards().at(1)->isSelected());
    // The spy goes on counting, so 2 means one further signal for the deselection.
    EXPECT_EQ(spy.count(), 2);
}

// Scaling reaches the shapes only: the boards and the column's place stay, both ways.
TEST(DXFModelBoards, ScaleLeavesBoardsAndExtent)
{
    auto m = modelOfSegments({{0, 0, 2, 1}});
    m->addBoard(DoublePoint(4, 4), false, 0, 0);
    // Kept from before the scaling and compared after the undo, so a board or extent changed in
    // just one of the two directions would show.
    const DoubleRect board = m->boards().at(0)->getBoundingBox();
    const DoubleRect extent = m->extent();
    m->scale(2, true);
    EXPECT_DOUBLE_EQ(boxOf(shapesOf(*m).at(0)).maxX, 4);
    m->undo();
    EXPECT_DOUBLE_EQ(boxOf(shapesOf(*m).at(0)).maxX, 2);
    const DoubleRect after = m->boards().at(0)->getBoundingBox();
    EXPECT_EQ(after.minX, board.minX);
    EXPECT_EQ(after.maxY, board.maxY);
    EXPECT_EQ(m->extent().maxX, extent.maxX);
}

} // namespace
