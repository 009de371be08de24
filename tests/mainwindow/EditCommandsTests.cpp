// The Edit commands of the window act on the active board view's selection,
// through its editor, one undo step each.
#include "FilesFixture.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/LaserPageController.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "editor/BoardEditor.h"
#include "editor/CommandDialogs.h"
#include "editor/LayerSliceDialogs.h"

namespace editcommandstests {

namespace {

// Makes a closed, selected outline of 128 by 64 units starting at (x, y). The constructor enters
// it in the board's root list, as the counts after each call show, so callers neither add nor
// delete it.
Carving* rectangle(Board* board, double x, double y)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(x, y), QPointF(x + 128, y), QPointF(x + 128, y + 64), QPointF(x, y + 64)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->setAutoClose(true);
    c->setSelected(true, false);
    return c;
}

// Counts the entries of root list 0 without looking inside groups. Two rectangles count as 2, and
// as 1 once they are grouped.
int topNodes(Board* board)
{
    return int(board->rootList(0).size());
}

} // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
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
    form.editCommands().editSelectAll();
    form.editCommands().editDuplicate();
    // Two selected shapes become four, and a single undo returns to two, so both copies must
    // belong to one step.
    EXPECT_EQ(topNodes(board), 4);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Duplicate"));
    form.editCommands().editUndo();
    EXPECT_EQ(topNodes(board), 2);
    form.editCommands().editRedo();
    EXPECT_EQ(topNodes(board), 4);
    // Goes back to the two originals, which the grouping below starts from.
    form.editCommands().editUndo();
    ASSERT_EQ(topNodes(board), 2);

    form.editCommands().editSelectAll();
    form.editCommands().groupCarvings();
    ASSERT_EQ(topNodes(board), 1);
    // The root list holds carvings and groups alike, so the cast proves that the one entry left is
    // a group and not a surviving rectangle.
    auto* group = dynamic_cast<CarvingGroup*>(board->rootList(0).first());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->children.size(), 2);
    // Ungrouping works on the selection, so the group itself is selected first.
    group->setSelected(true, false);
    form.editCommands().ungroupCarvings();
    EXPECT_EQ(topNodes(board), 2);

    form.editCommands().editSelectAll();
    form.editCommands().editDelete();
    EXPECT_EQ(topNodes(board), 0);
    // One undo brings both rectangles back, so the deletion was one step as well.
    form.editCommands().editUndo();
    EXPECT_EQ(topNodes(board), 2);
}

TEST_F(EditCommands, CopyAndPasteAddOneCopyOfTheSelection)
{
    MainForm& form = build();
    Board* board = openNew(form);
    rectangle(board, 100, 100);
    form.editCommands().editSelectAll();
    form.editCommands().editCopy();
    form.editCommands().editPaste();
    EXPECT_EQ(topNodes(board), 2);
    // From here the counts run 2, 0, 2. The cut takes both shapes and replaces the single one
    // copied before; if the old copy were still held, the last paste would give 1.
    form.editCommands().editSelectAll();
    form.editCommands().editCut();
    EXPECT_EQ(topNodes(board), 0);
    form.editCommands().editPaste();
    EXPECT_EQ(topNodes(board), 2);
}

TEST_F(EditCommands, WithoutABoardNothingHappens)
{
    MainForm& form = build();
    // No page was opened, so there is no active view. The commands have to return without touching
    // one, and a crash is the failure this test looks for.
    ASSERT_EQ(form.activeWin(), nullptr);
    form.editCommands().editUndo();
    form.editCommands().editDelete();
    form.editCommands().editPaste();
    form.editCommands().groupCarvings();
    SUCCEED();
}

namespace {

// Records the editor's message boxes instead of showing them.
class RecordedMessages : public CommandDialogs {
public:
    QStringList texts;
    bool message(QWidget*, Kind, const QString& title, const QString& text) override
    {
        // Title and text are joined so that one comparison covers both. The box is always answered
        // with false.
        texts.append(title + QLatin1String(": ") + text);
        return false;
    }
};

// Takes the place of the slicer wizard. It remembers the board it was run for, reports that the
// user finished, and then creates no boards, which leads the caller to its message about no placed
// parts.
class RecordingWizard : public LayerSliceWizardLauncher {
public:
    Board* reference = nullptr;
    bool run(QWidget*, Board* board) override
    {
        reference = board;
        return true;
    }
    int createBoards() override { return 0; }
    void presetPattern(const Pattern&, const QString&) override {}
};

} // namespace

TEST_F(EditCommands, MirrorAcrossLineAndTheLayerSlicerRunOnTheActiveView)
{
    MainForm& form = build();
    Board* board = openNew(form);
    rectangle(board, 100, 100);
    RecordedMessages messages;
    // The registered objects live on this test's stack, so both registrations are cleared at the
    // end, before the objects go. The checks in between are EXPECT and not ASSERT, so a failed one
    // still reaches that clearing.
    CommandDialogs::setInstance(&messages);
    RecordingWizard wizard;
    LayerSliceWizardLauncher::setInstance(&wizard);

    // A closed rectangle is no line to mirror across: the view says so.
    form.editCommands().editSelectAll();
    form.carvingProperties().mirror(form.commands().action(QStringLiteral("Mirror Across Line")));
    // QList::value gives an empty string when no message was recorded, so a missing box fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(messages.texts.value(0), QStringLiteral("Mirror Across Line: No suitable mirror line found in the "
                                                      "selection.\nSelect an open line along with the shapes to mirror."));

    // The wizard gets the board of the selection; placing nothing is reported.
    form.laserPage().layerSlicerTriggered();
    EXPECT_EQ(wizard.reference, board);
    EXPECT_EQ(messages.texts.value(1),
              QStringLiteral("Layer Slicer: No parts were placed, so no boards were created."));

    LayerSliceWizardLauncher::setInstance(nullptr);
    CommandDialogs::setInstance(nullptr);
}

} // namespace editcommandstests
