// Tool selection on real board pages: the signal, the redraw and action
// recompute on entering and leaving the tools that need them, the
// full-resolution preview, Edit Tabs as a toggle, the polygon and star
// prompts and the drill and text tools' shortcuts to the selection.
#include "FilesFixture.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/EditCommandsController.h"

#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "editor/BoardEditor.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QActionGroup>
#include <QSignalSpy>
#include <QTest>

namespace {

// A board view that counts its redraws.
class CountingView : public BoardEditor {
public:
    using BoardEditor::BoardEditor;
    void update(bool force) override
    {
        ++updates;
        BoardEditor::update(force);
    }
    int updates = 0;
};

Carving* circle(Board* board, double x, double y, double radius)
{
    auto* c = new Carving(board, 0, Carving::OvalOutline);
    BoardEditor::addCircleVertices(c, x, y, radius);
    c->setAutoClose(true);
    c->setSelected(true, false);
    return c;
}

} // namespace

class ToolSelection : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        MainForm& window = build();
        window.resize(900, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    MainForm& form() { return *m_form; }
    QAction* act(const char* name) { return form().commands().action(QString::fromUtf8(name)); }
    // A page whose view counts its redraws; the page is made current.
    CountingView* openCounting()
    {
        auto* area = new ViewArea(form().documentTabs().tabWidget());
        auto* view = new CountingView(area);
        view->setBoard(newBoard());
        area->setChild(view, view);
        form().documentTabs().tabWidget()->addTab(area, QStringLiteral("Counting"));
        form().documentTabs().registerView(area, area, nullptr);
        form().documentTabs().tabWidget()->setCurrentWidget(area);
        form().windowActivated(area);
        // Only the window's own redraws are counted: the view's reaction to
        // the tool signal is its own business.
        QObject::disconnect(&form().tools(), &ToolsController::toolChanged, view, nullptr);
        return view;
    }
    void fullRes(bool on) { act("Preview Full Res")->setChecked(on); }
};

TEST_F(ToolSelection, TheSameToolAgainAnnouncesButDoesNotRedraw)
{
    CountingView* view = openCounting();
    ASSERT_EQ(form().activeWin(), view);
    QSignalSpy changes(&form().tools(), &ToolsController::toolChanged);

    view->updates = 0;
    act("Edit Profile")->trigger();
    EXPECT_EQ(form().tools().currentTool(), MainForm::RouteTool);
    EXPECT_EQ(view->updates, 1);

    // Again: announced, not redrawn, and the preview still ends.
    fullRes(true);
    act("Edit Profile")->trigger();
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.last().at(0).toInt(), int(MainForm::RouteTool));
    EXPECT_EQ(view->updates, 1);
    EXPECT_FALSE(act("Preview Full Res")->isChecked());

    // Leaving the tool redraws.
    act("Circle Tool")->trigger();
    EXPECT_EQ(view->updates, 2);
    act("Circle Tool")->trigger();
    EXPECT_EQ(view->updates, 2);
}

TEST_F(ToolSelection, OnlySelectionRotateAndPanKeepTheFullResolutionPreview)
{
    openNew(form());
    const std::pair<const char*, bool> rows[] = {
        {"#pointer", true}, {"Rotate", true},       {"Pan", true},         {"Zoom", false},
        {"Look At", false}, {"Circle Tool", false}, {"Arc Tool", false},   {"Trim Tool", false},
    };
    for (const auto& [name, keeps] : rows) {
        // From a different tool and from the same tool.
        for (int round = 0; round < 2; ++round) {
            fullRes(true);
            act(name)->setEnabled(true);
            act(name)->trigger();
            EXPECT_EQ(act("Preview Full Res")->isChecked(), keeps) << name << round;
        }
        form().tools().setTool(MainForm::PointerTool);
    }
}

TEST_F(ToolSelection, EditTabsTwiceEndsAtSelection)
{
    CountingView* view = openCounting();
    // Offered for a selection that is cut out on a newer-line board.
    act("Edit Tabs")->setEnabled(true);
    act("Edit Tabs")->trigger();
    EXPECT_EQ(form().tools().currentTool(), MainForm::EditTabsTool);
    view->updates = 0;
    act("Edit Tabs")->trigger();
    EXPECT_EQ(form().tools().currentTool(), MainForm::PointerTool);
    EXPECT_TRUE(act("#pointer")->isChecked());
    EXPECT_FALSE(act("Edit Tabs")->isChecked());
    // Leaving the tab editor redraws (once, however the toggle gets there).
    EXPECT_GE(view->updates, 1);
}

TEST_F(ToolSelection, PolygonAndStarAskFirst)
{
    openNew(form());
    BoardWin* view = form().activeWin();
    act("Circle Tool")->trigger();
    QSignalSpy changes(&form().tools(), &ToolsController::toolChanged);

    // Cancelled: the previous tool stays current and checked, nobody hears.
    act("Polygon Tool")->trigger();
    ASSERT_EQ(prompts().asked.size(), 1);
    EXPECT_EQ(prompts().asked.last().what, QStringLiteral("integer"));
    EXPECT_EQ(prompts().asked.last().title, QStringLiteral("Polygon"));
    EXPECT_EQ(prompts().asked.last().text, QStringLiteral("Number of sides:"));
    EXPECT_EQ(form().tools().currentTool(), MainForm::CircleTool);
    EXPECT_TRUE(act("Circle Tool")->isChecked());
    EXPECT_FALSE(act("Polygon Tool")->isChecked());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(view->polygonSides, 6);

    // Accepted: stored in the view, the tool is taken.
    prompts().answer(8);
    act("Polygon Tool")->trigger();
    EXPECT_EQ(view->polygonSides, 8);
    EXPECT_EQ(form().tools().currentTool(), MainForm::PolygonTool);
    EXPECT_EQ(changes.count(), 1);

    prompts().answer(7);
    act("Star Tool")->trigger();
    EXPECT_EQ(prompts().asked.last().title, QStringLiteral("Star"));
    EXPECT_EQ(prompts().asked.last().text, QStringLiteral("Number of points:"));
    EXPECT_EQ(view->starPoints, 7);
    EXPECT_EQ(form().tools().currentTool(), MainForm::StarTool);
}

TEST_F(ToolSelection, PromptsWithoutAViewStoreNothing)
{
    prompts().answer(9);
    act("Polygon Tool")->setEnabled(true);
    act("Polygon Tool")->trigger();
    EXPECT_EQ(form().tools().currentTool(), MainForm::PolygonTool);
}

TEST_F(ToolSelection, DrillWithSelectedCirclesReplacesThemAndReturnsToSelection)
{
    Board* board = openNew(form());
    act("Circle Tool")->trigger();
    // Without circles the drill tool is armed.
    act("Drill Tool")->trigger();
    EXPECT_EQ(form().tools().currentTool(), MainForm::DrillTool);

    Carving* round = circle(board, 300, 300, 40);
    ASSERT_TRUE(round->selected);
    act("Drill Tool")->trigger();
    EXPECT_EQ(form().tools().currentTool(), MainForm::PointerTool);
    EXPECT_TRUE(act("#pointer")->isChecked());
    EXPECT_FALSE(act("Drill Tool")->isChecked());
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Replace Circles with Holes"));
}

TEST_F(ToolSelection, TextWithASelectedTextCarvingEditsItInstead)
{
    Board* board = openNew(form());
    act("Text Tool")->trigger();
    EXPECT_EQ(form().tools().currentTool(), MainForm::TextTool);
    form().tools().setTool(MainForm::CircleTool);

    auto* text = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(100, 100), QPointF(228, 100), QPointF(228, 164)})
        text->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    text->decorated = true;
    text->setSelected(true, false);
    form().editCommands().editSelectAll();
    act("Text Tool")->trigger();
    EXPECT_EQ(form().tools().currentTool(), MainForm::PointerTool);
    EXPECT_FALSE(act("Text Tool")->isChecked());
}

TEST_F(ToolSelection, TheArgumentlessSlotUsesTheSendingAction)
{
    QSignalSpy changes(&form().tools(), &ToolsController::toolChanged);
    // Not called from an action: nothing.
    form().tools().toolSelected();
    EXPECT_EQ(changes.count(), 0);

    QAction* rectangle = act("Rectangle Tool");
    QObject::connect(rectangle, &QAction::hovered, &form().tools(), qOverload<>(&ToolsController::toolSelected));
    rectangle->hover();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(form().tools().currentTool(), MainForm::RectangleTool);
}
