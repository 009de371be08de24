// What the window shows when a board view's selection changes.
#include "FilesFixture.h"
#include "mainwindow/MainFormEditorHost.h"

#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "widgets/FractionEdit.h"

class SelectionInfo : public FilesTest {};

TEST_F(SelectionInfo, TheBoardsSummaryOrNothing)
{
    MainForm& form = build();
    Board* board = openNew(form);
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(100, 100), QPointF(228, 100), QPointF(228, 164), QPointF(100, 164)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->setAutoClose(true);
    // 32 is shown as 0.250 below, which makes 128 of these units to one whole unit in the field.
    c->currentCut->setDerivedDepth(32);
    c->region = true;
    c->setSelected(true, false);

    // Takes the board, not the carving: what is shown comes from the carving selected on it.
    form.editorHost().showCarvingInfo(board);
    EXPECT_TRUE(form.carvingProperties().controls().depth->isEnabled());
    EXPECT_EQ(form.carvingProperties().controls().depth->text(), QStringLiteral("0.250"));

    form.editorHost().clearCarvingInfo();
    EXPECT_FALSE(form.carvingProperties().controls().depth->isEnabled());
    EXPECT_TRUE(form.carvingProperties().controls().depth->text().isEmpty());

    // The field is filled again first. Otherwise it would still be disabled from the clearing
    // above, and the check on a null board would prove nothing.
    form.editorHost().showCarvingInfo(board);
    ASSERT_TRUE(form.carvingProperties().controls().depth->isEnabled());
    form.editorHost().showCarvingInfo(nullptr);
    EXPECT_FALSE(form.carvingProperties().controls().depth->isEnabled());
}
