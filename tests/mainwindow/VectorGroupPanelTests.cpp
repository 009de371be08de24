// The board view's vector group action opens the region panel in the central
// area; closing it gives the window back as it was.
#include "FilesFixture.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/MainFormEditorHost.h"

#include "carving/Carving.h"
#include "carving/CarvingVectorGroup.h"
#include "compiler/VectorGroupData.h"
#include "compiler/dialogs/VectorGroupWidget.h"
#include "compiler/dialogs/VectorGroupWin.h"
#include "constraints/Vertex.h"
#include "editor/BoardEditor.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

namespace vectorgrouppaneltests {

namespace {

Carving* square(Board* board, double x, double y, double side)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(x, y), QPointF(x + side, y), QPointF(x + side, y + side), QPointF(x, y + side)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->setAutoClose(true);
    c->setSelected(true, false);
    return c;
}

} // namespace

class VectorGroupPanelInWindow : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        VectorGroupData::install();
        PanelRegistry::registerFactory(QLatin1String(SideDockController::CarvListWinKey),
            [this](MainForm&, QWidget*) { return list = new QWidget; });
    }
    void TearDown() override
    {
        FilesTest::TearDown();
        CarvingVectorGroupData::setMaker(nullptr);
        CarvingVectorGroupData::setLoader(nullptr);
    }
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QWidget* list = nullptr;
};

TEST_F(VectorGroupPanelInWindow, TheGroupActionOpensThePanelAndCancelGivesTheWindowBack)
{
    MainForm& form = build();
    Board* board = openNew(form);
    BoardWin* view = form.activeWin();
    ASSERT_TRUE(view);
    square(board, 100, 100, 200);
    square(board, 150, 150, 50);
    form.tools().setTool(MainForm::PointerTool);
    const bool listShown = list && !list->isHidden();
    const int tool = form.tools().currentTool();

    form.editCommands().editSelectAll();
    form.editCommands().makeVectorGroup();
    auto* panel = qobject_cast<VectorGroupWidget*>(form.sideDock().fullAreaWidget());
    ASSERT_TRUE(panel);
    CarvingVectorGroup* group = panel->editedGroup();
    ASSERT_TRUE(group);
    CarvingVectorGroupData* data = group->vectorGroupData;
    EXPECT_TRUE(form.documentTabs().tabWidget()->isHidden());
    EXPECT_TRUE(form.commands().action(QStringLiteral("No Texture"))->isChecked());
    // The board view lets the panel's view stand in for it.
    auto* editor = qobject_cast<BoardEditor*>(view);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->surrogate, panel->editView());

    QPointer<VectorGroupWidget> watch(panel);
    panel->on_buttonCancel_clicked(false);
    settle();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(form.sideDock().fullAreaWidget(), nullptr);
    EXPECT_FALSE(form.documentTabs().tabWidget()->isHidden());
    EXPECT_EQ(form.activeWin(), view);
    EXPECT_EQ(editor->surrogate, nullptr);
    EXPECT_EQ(form.tools().currentTool(), tool);
    EXPECT_EQ(list && !list->isHidden(), listShown);
    EXPECT_EQ(group->vectorGroupData, data);
}

TEST_F(VectorGroupPanelInWindow, OkAfterAMemberChangeGivesTheGroupTheRebuiltRegions)
{
    MainForm& form = build();
    Board* board = openNew(form);
    square(board, 100, 100, 200);
    form.editCommands().editSelectAll();
    form.editCommands().makeVectorGroup();
    auto* panel = qobject_cast<VectorGroupWidget*>(form.sideDock().fullAreaWidget());
    ASSERT_TRUE(panel);
    CarvingVectorGroup* group = panel->editedGroup();
    panel->on_buttonOk_clicked(false);
    settle();
    ASSERT_FALSE(group->changed);

    // A second member changes the group: the panel edits regions rebuilt
    // from the members as they are now.
    Carving* inner = square(board, 150, 150, 50);
    ASSERT_TRUE(inner->moveTo(group, nullptr));
    // Marking the member for a rebuild, as every edit of it does, flags the group.
    inner->setDirty();
    ASSERT_TRUE(group->changed);
    form.editorHost().openVectorGroupPanel(form.activeWin(), group);
    panel = qobject_cast<VectorGroupWidget*>(form.sideDock().fullAreaWidget());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->editedData()->nodeRegions.contains(inner));
    VectorGroupData* copy = panel->editedData();
    panel->on_buttonOk_clicked(false);
    settle();
    EXPECT_EQ(group->vectorGroupData, copy);
    EXPECT_FALSE(group->changed);
}

} // namespace vectorgrouppaneltests
