// The Edit commands of the window act on the active board view's selection,
// through its editor, one undo step each.
#include "FilesFixture.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "editor/BoardEditor.h"

namespace {

Carving* rectangle(Board* board, double x, double y)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(x, y), QPointF(x + 128, y), QPointF(x + 128, y + 64), QPointF(x, y + 64)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->setAutoClose(true);
    c->setSelected(true, false);
    return c;
}

int topNodes(Board* board)
{
    return int(board->rootList(0).size());
}

} // namespace

class EditCommands : public FilesTest {};

TEST_F(EditCommands, TheBoardPageIsAnEditingView)
{
    MainForm& form = build();
    openNew(form);
    EXPECT_NE(qobject_cast<BoardEditor*>(form.activeWin()), nullptr);
}

TEST_F(EditCommands, EachCommandReachesTheEditorAsOneStep)
{
    MainForm& form = build();
    Board* board = openNew(form);
    rectangle(board, 100, 100);
    rectangle(board, 400, 100);
    ASSERT_EQ(topNodes(board), 2);

    // The editor keeps the board and face of the selection it made.
    form.editSelectAll();
    form.editDuplicate();
    EXPECT_EQ(topNodes(board), 4);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Duplicate"));
    form.editUndo();
    EXPECT_EQ(topNodes(board), 2);
    form.editRedo();
    EXPECT_EQ(topNodes(board), 4);
    form.editUndo();
    ASSERT_EQ(topNodes(board), 2);

    form.editSelectAll();
    form.groupCarvings();
    ASSERT_EQ(topNodes(board), 1);
    auto* group = dynamic_cast<CarvingGroup*>(board->rootList(0).first());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->children.size(), 2);
    group->setSelected(true, false);
    form.ungroupCarvings();
    EXPECT_EQ(topNodes(board), 2);

    form.editSelectAll();
    form.editDelete();
    EXPECT_EQ(topNodes(board), 0);
    form.editUndo();
    EXPECT_EQ(topNodes(board), 2);
}

TEST_F(EditCommands, CopyAndPasteAddOneCopyOfTheSelection)
{
    MainForm& form = build();
    Board* board = openNew(form);
    rectangle(board, 100, 100);
    form.editSelectAll();
    form.editCopy();
    form.editPaste();
    EXPECT_EQ(topNodes(board), 2);
    form.editSelectAll();
    form.editCut();
    EXPECT_EQ(topNodes(board), 0);
    form.editPaste();
    EXPECT_EQ(topNodes(board), 2);
}

TEST_F(EditCommands, WithoutABoardNothingHappens)
{
    MainForm& form = build();
    ASSERT_EQ(form.activeWin(), nullptr);
    form.editUndo();
    form.editDelete();
    form.editPaste();
    form.groupCarvings();
    SUCCEED();
}
