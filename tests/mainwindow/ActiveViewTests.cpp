// Which board view the window's commands act on as document tabs change.
#include "FilesFixture.h"
#include "mainwindow/MainFormStartWizardHost.h"

#include "board/Board.h"
#include "editor/BoardEditor.h"
#include "core/TargetNames.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/ToolsController.h"
#include "platform/ribbon/RibbonPage.h"
#include "views/BoardWin.h"
#include "widgets/StartWizard.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolButton>

namespace activeviewtests {

namespace {

// A document page: a view host with a board view on a board the test keeps.
struct Document {
    // Owned here and not by the view. Members are released after the destructor's body, so the
    // board is still alive while the view lets go of it there.
    std::unique_ptr<Board> board;
    // Becomes null by itself when a test deletes the page around the host. The raw `view` pointer
    // below is good only as long as this one is not null.
    QPointer<ViewArea> host;
    BoardWin* view;

    // At 128 units to the inch, 12 * 128 by 8 * 128 is a 12 by 8 inch board.
    explicit Document(const char* target = tarvishTargetName)
        : board(new Board(128, 12 * 128, 8 * 128, 96, Board::Inches, QStringLiteral("Plank"), false, false, false,
                          false))
    {
        board->machineTarget = QLatin1String(target);
        host = new ViewArea;
        view = new BoardWin(host, "board");
        host->setChild(view, view);
        // Marked before the board is handed over, because the board belongs to the unique_ptr
        // above and must not get a second owner.
        view->notOwner = true;
        view->setBoard(board.get());
    }
    // The host goes with its page when a test deleted that.
    ~Document()
    {
        // The view is parted from the board before the host goes. With a null host the view is
        // gone too, and touching it would be a use after free.
        if (host) {
            view->setBoard(nullptr);
            delete host;
        }
    }

    // Registers the host as its own page, with no secondary host. Registration comes first because
    // adding the first tab to an empty tab widget makes it current at once, and the page has to be
    // known by then.
    void open(MainForm& form)
    {
        form.documentTabs().registerView(host, host, nullptr);
        form.documentTabs().tabWidget()->addTab(host, QStringLiteral("Plank"));
        form.documentTabs().tabWidget()->setCurrentWidget(host);
    }
};

} // namespace

TEST_F(MainFormTest, ActiveViewFollowsTheCurrentTab)
{
    MainForm& form = build();
    EXPECT_EQ(form.activeWin(), nullptr);
    EXPECT_FALSE(form.builder().ribbonPage(0)->isEnabled());
    Document document;
    // Created before open(), so it catches the signals that opening sends.
    QSignalSpy changes(&form, &MainForm::winChanged);
    document.open(form);
    EXPECT_EQ(form.activeWin(), document.view);
    EXPECT_EQ(form.documentTabs().slaveWin(), nullptr);
    EXPECT_EQ(form.documentTabs().currentViewHost(), document.host);
    // How many signals opening sends is left open; only the last one has to carry the new view.
    ASSERT_GE(changes.count(), 1);
    EXPECT_EQ(changes.last().at(0).value<BoardWin*>(), document.view);
    EXPECT_TRUE(form.documentTabs().closeButton()->isVisibleTo(&form));
    EXPECT_TRUE(form.builder().ribbonPage(0)->isEnabled());
    EXPECT_EQ(form.boardSetup().machineBox()->currentText(), QLatin1String(tarvishTargetName));

    // Closing the last tab.
    form.tools().setTool(MainForm::CircleTool);
    // Drops the signals of the opening so that the count below covers the closing alone. The
    // circle tool was chosen just before to make the fall back to the pointer visible.
    changes.clear();
    // Removing a tab does not delete its page, so the host is still valid for unregisterView() and
    // for the Document's destructor.
    form.documentTabs().tabWidget()->removeTab(0);
    form.documentTabs().unregisterView(document.host);
    EXPECT_EQ(form.documentTabs().currentViewHost(), nullptr);
    EXPECT_EQ(form.activeWin(), nullptr);
    // Removing the tab and unregistering the view are two steps, yet together they report the loss
    // of the view once.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<BoardWin*>(), nullptr);
    EXPECT_FALSE(form.documentTabs().closeButton()->isVisibleTo(&form));
    EXPECT_EQ(form.tools().currentTool(), MainForm::PointerTool);
    // There is no active view already, so activating null is no change and sends no further
    // signal.
    form.windowActivated(nullptr);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(MainFormTest, StartScreenPageChangesNothing)
{
    MainForm& form = build(true);
    ASSERT_NE(form.startWizardHost().startWizard(), nullptr);
    QSignalSpy changes(&form, &MainForm::winChanged);
    // A tool other than the pointer, so that a reset like the one after closing the last document
    // would show.
    form.tools().setTool(MainForm::CircleTool);
    form.windowActivated(form.startWizardHost().startWizard());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(form.tools().currentTool(), MainForm::CircleTool);
}

TEST_F(MainFormTest, MachineLineDecidesRoughingAndSkipRasters)
{
    MainForm& form = build();
    struct Row {
        const char* target;
        bool laser;
        bool roughing;
        bool skipEnabled;
        bool skipChecked;
    };
    // Each board below has skipRaster set, so the unchecked box in the last row comes from the
    // target and not from the board.
    const Row rows[] = {
        {tarvishTargetName, true, false, true, true},
        {tarvish2TargetName, false, true, true, true},
        {klmTargetName, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        Document document(row.target);
        // The flags are set before open(), since the controls are expected to be right as soon as
        // the document becomes active.
        document.board->laser = row.laser;
        document.board->skipRaster = true;
        document.open(form);
        EXPECT_EQ(form.commands().action(QStringLiteral("Roughing"))->isEnabled(), row.roughing);
        EXPECT_EQ(form.carvingProperties().controls().skipRasters->isEnabled(), row.skipEnabled);
        EXPECT_EQ(form.carvingProperties().controls().skipRasters->isChecked(), row.skipChecked);
        // The laser page serves laser projects and the newer model.
        EXPECT_EQ(form.builder().ribbonPage(4)->isPageVisible(), row.laser || qstrcmp(row.target, tarvish2TargetName) == 0);
        // The form outlives each pass while the Document does not, so its page is taken out before
        // the destructor deletes the host.
        form.documentTabs().tabWidget()->removeTab(form.documentTabs().tabWidget()->indexOf(document.host));
        form.documentTabs().unregisterView(document.host);
    }
}

TEST_F(MainFormTest, TurnedBoardsShowLookAtAndFlatten)
{
    MainForm& form = build();
    for (bool rotary : {true, false}) {
        SCOPED_TRACE(rotary);
        Document document;
        document.board->rotary = rotary;
        document.open(form);
        EXPECT_EQ(form.commands().action(QStringLiteral("Look At"))->isVisible(), rotary);
        EXPECT_EQ(form.carvingProperties().controls().flattenAction->isVisible(), rotary);
        // The pierced action is the reverse of the other two: it shows for flat boards and hides
        // for turned ones.
        EXPECT_EQ(form.carvingProperties().controls().piercedAction->isVisible(), !rotary);
        form.documentTabs().tabWidget()->removeTab(form.documentTabs().tabWidget()->indexOf(document.host));
        form.documentTabs().unregisterView(document.host);
    }
}

TEST_F(MainFormTest, SecondaryViewOfATurnedDocument)
{
    MainForm& form = build();
    Document main;
    auto* secondary = new ViewArea;
    auto* threeD = new BoardWin(secondary, "rotary");
    secondary->setChild(threeD, threeD);
    // Here the page is a splitter around two hosts, unlike Document::open(), where page and host
    // are the same widget.
    auto* page = new QSplitter;
    page->addWidget(main.host);
    page->addWidget(secondary);
    form.documentTabs().registerView(page, main.host, secondary);
    form.documentTabs().tabWidget()->addTab(page, QStringLiteral("Rotary"));
    EXPECT_EQ(form.activeWin(), main.view);
    EXPECT_EQ(form.documentTabs().slaveWin(), threeD);
    EXPECT_EQ(form.documentTabs().pageOf(main.host), page);
    form.documentTabs().tabWidget()->removeTab(0);
    // Unregistering takes the page, not a host, and has to clear the lookups in both directions:
    // page to main host and main host to secondary.
    form.documentTabs().unregisterView(page);
    EXPECT_EQ(form.documentTabs().mainHostOf(page), nullptr);
    EXPECT_EQ(form.documentTabs().secondaryHostOf(main.host), nullptr);
    // The splitter is the parent of both hosts and deletes them with itself. That nulls main.host,
    // so the Document's destructor leaves the dead view alone.
    delete page;
}

// The board pages the document code makes: editing views.
class ActiveEditor : public FilesTest {};

TEST_F(ActiveEditor, SurrogateStandsInForTheActiveView)
{
    MainForm& form = build();
    Board* board = newBoard();
    // Set before createWin(), because the turned board is what gives the page the secondary view
    // checked below.
    board->rotary = true;
    form.documentTabs().createWin(board, nullptr, false);
    auto* editor = qobject_cast<BoardEditor*>(form.activeWin());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(form.documentTabs().slaveWin(), nullptr);

    BoardWin standIn(nullptr, "panel");
    editor->setSurrogate(&standIn);
    EXPECT_EQ(form.activeWin(), &standIn);
    EXPECT_EQ(form.documentTabs().slaveWin(), nullptr);

    // The stand-in hears when its document's tab goes and comes back.
    QSignalSpy shown(&standIn, &BoardWin::shownChanged);
    // Kept because openNew() makes another page current, and the test has to come back to this
    // one.
    QWidget* first = form.documentTabs().tabWidget()->currentWidget();
    openNew(form);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_FALSE(shown.at(0).at(0).toBool());
    form.documentTabs().tabWidget()->setCurrentWidget(first);
    ASSERT_EQ(shown.count(), 2);
    EXPECT_TRUE(shown.at(1).at(0).toBool());

    editor->setSurrogate(nullptr);
    EXPECT_EQ(form.activeWin(), editor);
}

TEST_F(ActiveEditor, EveryToolChoiceEndsThePickAndTheEqualReference)
{
    MainForm& form = build();
    Board* board = openNew(form);
    auto* editor = qobject_cast<BoardEditor*>(form.activeWin());
    ASSERT_NE(editor, nullptr);
    for (int tool : {int(MainForm::CircleTool), 54, -1}) {
        SCOPED_TRACE(tool);
        // Gives a known tool to stay on when the next choice is refused. It must come before the
        // fields are filled, since setTool() clears them.
        form.tools().setTool(MainForm::RectangleTool);
        editor->shapeBuilder.board = board;
        editor->shapeBuilder.face = 0;
        editor->shapeBuilder.hovered = 2;
        editor->shapeBuilder.selected = {1};
        editor->equalRefKind = 1;
        editor->equalRefValue = 3;
        form.tools().setTool(tool);
        // The pick is cleared even for a refused number: with 54 the tool stays the rectangle, but
        // the board, the hover and the selection are gone.
        EXPECT_EQ(editor->shapeBuilder.board, nullptr);
        EXPECT_EQ(editor->shapeBuilder.hovered, -1);
        EXPECT_TRUE(editor->shapeBuilder.selected.isEmpty());
        EXPECT_EQ(editor->equalRefKind, 0);
        EXPECT_EQ(editor->equalRefValue, 0);
        // Out of range: nothing else changes.
        EXPECT_EQ(form.tools().currentTool(), tool == MainForm::CircleTool ? MainForm::CircleTool : MainForm::RectangleTool);
    }
}

} // namespace activeviewtests
