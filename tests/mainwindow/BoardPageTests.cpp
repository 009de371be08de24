// Board pages with small real boards and real board views: titles, the split
// page of a wrapped board, the surface defaults, the save question before a
// page closes and the deletion of a closed page's widgets.
#include "MainFormFixture.h"
#include "mainwindow/MainFormBuilder.h"
#include "mainwindow/StatusController.h"
#include "ScriptedPrompts.h"

#include "board/Board.h"
#include "board/BoardRenderService.h"
#include "core/OfflineTask.h"
#include "core/Undo.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/DocumentTabWidget.h"
#include "render/BoardRenderer.h"
#include "views/BoardWin.h"
#include "views/FourthAxisBoardWin.h"
#include "views/RotaryBoardWin.h"
#include "widgets/PromptToSaveDlg.h"
#include "widgets/ViewArea.h"
#include "support/NullRenderService.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QDir>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QThread>
#include <QTimerEvent>
#include <QToolBar>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace boardpagetests {

namespace {

// Counts render requests per board instead of rendering.
class CountingRenderer : public NullRenderService {
public:
    // The renderer is a member of the fixture, so it is registered before SetUp builds the window
    // and withdrawn only after TearDown has run.
    CountingRenderer() { setInstance(this); }
    ~CountingRenderer() override { setInstance(nullptr); }
    // Only the number of requests per board is kept. A board that was never rendered reads as 0
    // through value().
    void render(Board* board, bool, bool) override { ++renders[board]; }
    QHash<const Board*, int> renders;
};

// Reaches the painting flag that a view sets while inside its paint.
struct PaintingFlag : GLWin {
    // A derived class may name the member, and the resulting pointer has the base type GLWin. It
    // can therefore be applied to any view derived from GLWin, not only to a PaintingFlag.
    static constexpr bool GLWin::*flag = &PaintingFlag::m_painting;
};

enum Kind { Flat, Rotary, FourthAxis };

// The first constructor argument, 128, is the number of cells per inch, so the default 256 by 128
// board measures 2 x 1 in. The kind flags must be set before the board gets its page, because they
// decide which page is built. The board is not deleted by the caller: it goes when its closed page
// is deleted.
Board* makeBoard(Kind kind = Flat, Board::MeasureSystem units = Board::Inches, int width = 256,
                 int height = 128)
{
    auto* board =
        new Board(128, width, height, 32, units, QStringLiteral("Plank"), false, false, false, false);
    board->rotary = kind == Rotary;
    board->fourthAxis = kind == FourthAxis;
    return board;
}

class BoardPages : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // The settings are written before build(), so the window finds them from the start. The
        // values differ from those TearDown stores, which lets a test tell an applied default from
        // an untouched board.
        TykSettings settings;
        settings.setDefaultSkinTexture(QStringLiteral("Walnut.jpg"));
        settings.setDefaultCoreTexture(QStringLiteral("Birch.jpg"));
        settings.setDefaultFinish(2);
        settings.setDefaultSkinDepth(0.125);
        MainForm& form = build();
        form.resize(1000, 700);
        form.show();
        // The window needs its real size on screen, since a test measures the two halves of a
        // split page.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    void TearDown() override
    {
        // Stored settings outlive the object that wrote them, so these values would otherwise
        // reach the tests that follow.
        TykSettings settings;
        settings.setDefaultSkinTexture(QStringLiteral("Pine_Natural.jpg"));
        settings.setDefaultCoreTexture(QStringLiteral("Pine_Natural.jpg"));
        settings.setDefaultFinish(0);
        settings.setDefaultSkinDepth(0);
        MainFormTest::TearDown();
    }
    MainForm& form() { return *m_form; }
    DocumentTabWidget* tabs() { return m_form->documentTabs().tabWidget(); }
    QWidget* page(int index) { return tabs()->widget(index); }
    // The argument must be a ViewArea, because the first cast is unchecked. For a split page pass
    // one of its two areas, not the splitter. The result is null when the area's child is not a
    // BoardWin.
    static BoardWin* viewOf(QWidget* area)
    {
        return qobject_cast<BoardWin*>(static_cast<ViewArea*>(area)->child());
    }

    // Runs the deletion pass as the deletion timer would.
    void deletionTick()
    {
        // A stopped timer has id 0. The assertion leaves only this helper, so the calling test
        // carries on after a failure.
        ASSERT_NE(form().documentTabs().deletionTimerId(), 0);
        QTimerEvent event(form().documentTabs().deletionTimerId());
        // The event is delivered before the call returns, so a test can check the outcome at once
        // without waiting for the real timer.
        QCoreApplication::sendEvent(&form().documentTabs(), &event);
    }
    // The third flag marks unsaved changes; passing false for it clears the mark again.
    static void markModified(Board* board) { board->undoHistory()->setState(false, false, true); }
    QStringList unitLabels()
    {
        QStringList units;
        // Collects every unit label of the tool bar. The tests expect three equal entries, so a
        // single label that lags behind shows up.
        for (QLabel* label : form().builder().form().inputToolbar->findChildren<QLabel*>()) {
            if (label->text() == QLatin1String("in") || label->text() == QLatin1String("cm"))
                units.append(label->text());
        }
        return units;
    }

    CountingRenderer renderer;
};

} // namespace

TEST_F(BoardPages, TitlesComeFromTheFileName)
{
    Board* untitled = makeBoard();
    form().documentTabs().createWin(untitled, nullptr, false);
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Untitled Board"));

    Board* named = makeBoard();
    // The file need not exist. The title is the last part of the path with its extension, here
    // "Front Door.tvn".
    named->setFilePath(QStringLiteral("/projects/signs/Front Door.tvn"));
    form().documentTabs().createWin(named, nullptr, false);
    EXPECT_EQ(tabs()->tabText(1), QStringLiteral("Front Door.tvn"));
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_EQ(form().activeWin()->board(), named);

    // The two-step creation leaves an untitled page without a title, and
    // neither shown nor current until it is finished.
    BoardWin* started = form().documentTabs().startCreateBoardWin(makeBoard());
    // Compare the first page, where the one-step creation does fill in "Untitled Board".
    EXPECT_EQ(tabs()->tabText(2), QString());
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_FALSE(started->isVisible());
    form().documentTabs().finishCreateBoardWin(started);
    EXPECT_EQ(tabs()->currentIndex(), 2);
    EXPECT_EQ(form().activeWin(), started);
    EXPECT_TRUE(started->isVisible());
    // The unfinished page was already in the tabs, so finishing it adds no page, and the list
    // follows the tab order.
    EXPECT_EQ(form().documentTabs().winList(), (QList<QWidget*>{page(0), page(1), page(2)}));
}

TEST_F(BoardPages, AFlatBoardRendersOnlyWhenAsked)
{
    Board* quiet = makeBoard();
    form().documentTabs().createWin(quiet, nullptr, false);
    Board* rendered = makeBoard();
    form().documentTabs().createWin(rendered, nullptr, true);
    EXPECT_EQ(renderer.renders.value(quiet), 0);
    EXPECT_EQ(renderer.renders.value(rendered), 1);

    auto* area = qobject_cast<ViewArea*>(page(0));
    ASSERT_NE(area, nullptr);
    // On a flat page the area is both the page and its own main host, so there is no secondary
    // one.
    EXPECT_EQ(form().documentTabs().mainHostOf(area), area);
    EXPECT_EQ(form().documentTabs().secondaryHostOf(area), nullptr);
    EXPECT_EQ(viewOf(area)->board(), quiet);
}

TEST_F(BoardPages, AWrappedBoardGetsASplitPage)
{
    // The first split page stays open during the second pass, so the lookups must tell the two
    // apart.
    for (Kind kind : {Rotary, FourthAxis}) {
        Board* board = makeBoard(kind);
        form().documentTabs().createWin(board, nullptr, false);
        auto* splitter = qobject_cast<QSplitter*>(tabs()->currentWidget());
        ASSERT_NE(splitter, nullptr);
        ASSERT_EQ(splitter->count(), 2);
        auto* left = qobject_cast<ViewArea*>(splitter->widget(0));
        auto* right = qobject_cast<ViewArea*>(splitter->widget(1));
        ASSERT_TRUE(left && right);
        // The lookups work in three directions: from the page to its main area, from that area
        // back to the page, and from the main area to the read-only one.
        EXPECT_EQ(form().documentTabs().mainHostOf(splitter), left);
        EXPECT_EQ(form().documentTabs().pageOf(left), splitter);
        EXPECT_EQ(form().documentTabs().secondaryHostOf(left), right);

        BoardWin* editable = viewOf(left);
        BoardWin* readOnly = viewOf(right);
        ASSERT_TRUE(editable && readOnly);
        EXPECT_FALSE(editable->isReadOnly());
        EXPECT_TRUE(readOnly->isReadOnly());
        if (kind == Rotary)
            EXPECT_NE(qobject_cast<RotaryBoardWin*>(readOnly), nullptr);
        else
            EXPECT_NE(qobject_cast<FourthAxisBoardWin*>(readOnly), nullptr);
        EXPECT_EQ(editable->board(), board);
        EXPECT_EQ(readOnly->board(), board);

        const QList<int> sizes = splitter->sizes();
        ASSERT_EQ(sizes.size(), 2);
        // An odd width cannot be halved evenly, so one pixel of difference is allowed.
        EXPECT_LE(std::abs(sizes[0] - sizes[1]), 1);
        // Two collapsed halves would also pass as equal, so the width itself is checked.
        EXPECT_GT(sizes[0], 0);

        // Rendered once during creation although `render` was false.
        EXPECT_EQ(renderer.renders.value(board), 1);
        // Only the editable view counts as active or as the view of the board. The read-only one
        // is reached through slaveWin().
        EXPECT_EQ(form().activeWin(), editable);
        EXPECT_EQ(form().documentTabs().slaveWin(), readOnly);
        EXPECT_EQ(form().documentTabs().winForBoard(board), editable);
    }
    EXPECT_EQ(form().documentTabs().winForBoard(nullptr), nullptr);
}

TEST_F(BoardPages, UnitLabelsFollowTheBoard)
{
    const BoardSetupController::SetupControls& setup = form().boardSetup().controls();
    ASSERT_NE(setup.inches, nullptr);
    form().documentTabs().createWin(makeBoard(Flat, Board::Metric), nullptr, false);
    EXPECT_EQ(unitLabels(), QStringList(3, QStringLiteral("cm")));
    EXPECT_TRUE(setup.cm->isChecked());
    EXPECT_FALSE(form().boardSetup().standardUnits());
    // An inch board after a centimetre one: the Board Setup page, the stored
    // choice that the next New dialog starts from and the tool bar all say
    // inches.
    form().documentTabs().createWin(makeBoard(Flat, Board::Inches), nullptr, false);
    EXPECT_EQ(unitLabels(), QStringList(3, QStringLiteral("in")));
    EXPECT_TRUE(setup.inches->isChecked());
    EXPECT_TRUE(form().boardSetup().standardUnits());
    // A fresh settings object reads the stored value. The fallback is false, so a key that was
    // never written fails the check.
    EXPECT_TRUE(TykSettings().value(QStringLiteral("/state/general/standard"), false).toBool());
    BoardWin* started = form().documentTabs().startCreateBoardWin(makeBoard(Flat, Board::Metric));
    form().documentTabs().finishCreateBoardWin(started);
    EXPECT_EQ(unitLabels(), QStringList(3, QStringLiteral("cm")));
    // Back on the inch board's tab, and on the first one's: each shows its own.
    tabs()->setCurrentIndex(1);
    EXPECT_EQ(unitLabels(), QStringList(3, QStringLiteral("in")));
    tabs()->setCurrentIndex(0);
    EXPECT_EQ(unitLabels(), QStringList(3, QStringLiteral("cm")));
}

TEST_F(BoardPages, SurfaceDefaultsOnlyForABoardWithoutALook)
{
    // With false, each of the four attributes must differ from the stored default, so a board that
    // received only some of them fails as well.
    auto expectDefaults = [](const Board* board, bool defaults) {
        EXPECT_EQ(board->surfaceTexture == QLatin1String("Walnut.jpg"), defaults);
        EXPECT_EQ(board->coreTexture == QLatin1String("Birch.jpg"), defaults);
        EXPECT_EQ(board->finish == 2, defaults);
        EXPECT_EQ(board->skinDepth == 0.125, defaults);
    };
    Board* bare = makeBoard();
    form().documentTabs().createWin(bare, nullptr, false);
    expectDefaults(bare, true);
    // The view takes over the finish its board received, so both must agree.
    EXPECT_EQ(form().activeWin()->surfaceFinish(), GLWin::Finish(2));

    Board* dressed = makeBoard();
    // The skin depth is left alone here, yet it must not become 0.125: a board that has a look
    // gets none of the defaults, not even for attributes it leaves open.
    dressed->surfaceTexture = QStringLiteral("Cherry.jpg");
    dressed->coreTexture = QStringLiteral("Cherry.jpg");
    dressed->finish = 1;
    form().documentTabs().createWin(dressed, nullptr, false);
    expectDefaults(dressed, false);
    EXPECT_EQ(dressed->surfaceTexture, QStringLiteral("Cherry.jpg"));
    EXPECT_EQ(form().activeWin()->surfaceFinish(), GLWin::Finish(1));

    // A picture becomes the texture and keeps the look as it is.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    Board* pictured = makeBoard();
    form().documentTabs().createWin(pictured, &picture, false);
    // The board started as bare as the first one, so the picture alone is what keeps the defaults
    // away.
    expectDefaults(pictured, false);
    EXPECT_TRUE(pictured->hasTexture);
    EXPECT_EQ(pictured->textureImage, picture);

    // The two-step creation overwrites the look in every case.
    Board* layered = makeBoard();
    layered->surfaceTexture = QStringLiteral("Cherry.jpg");
    BoardWin* started = form().documentTabs().startCreateBoardWin(layered);
    // Starting leaves "Cherry.jpg" in place. The overwrite happens when the page is finished, as
    // the second check shows.
    expectDefaults(layered, false);
    form().documentTabs().finishCreateBoardWin(started);
    expectDefaults(layered, true);
}

TEST_F(BoardPages, SetActiveWinMakesTheViewsPageCurrent)
{
    form().documentTabs().createWin(makeBoard(), nullptr, false);
    BoardWin* first = form().activeWin();
    form().documentTabs().createWin(makeBoard(Rotary), nullptr, false);
    // The spy starts after both pages exist, so it records only what setActiveWin() causes.
    QSignalSpy changes(&form(), &MainForm::winChanged);
    form().documentTabs().setActiveWin(first);
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(form().activeWin(), first);
    // The signal may come more than once on the way, so only the last view reported has to be the
    // right one.
    ASSERT_GE(changes.count(), 1);
    EXPECT_EQ(changes.last().at(0).value<BoardWin*>(), first);

    // A view outside any area changes nothing.
    BoardWin loose(nullptr, "loose");
    changes.clear();
    form().documentTabs().setActiveWin(&loose);
    form().documentTabs().setActiveWin(nullptr);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(tabs()->currentIndex(), 0);
}

TEST_F(BoardPages, AnUnchangedBoardClosesWithoutAQuestion)
{
    ScriptedPrompts prompts;
    // A QPointer turns null when its object is destroyed, which is how the test sees the moment of
    // deletion.
    QPointer<Board> board = makeBoard();
    form().documentTabs().createWin(board, nullptr, false);
    QPointer<QWidget> area = page(0);
    // True means that the page may close. An unmodified board gets this answer without a dialog.
    EXPECT_TRUE(form().documentTabs().promptSave(static_cast<ViewArea*>(area.data())));
    EXPECT_TRUE(prompts.asked.isEmpty());

    // An accepted close does not destroy the page. It leaves the tabs and the lookups and joins
    // the queue of pending deletions.
    EXPECT_TRUE(area->close());
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(tabs()->count(), 0);
    EXPECT_EQ(form().activeWin(), nullptr);
    EXPECT_EQ(form().documentTabs().mainHostOf(area), nullptr);
    EXPECT_EQ(form().documentTabs().pendingDeletions(), (QList<QWidget*>{area}));
    // With the form as parent, the hidden page would still be freed with the window if the pass
    // never ran.
    EXPECT_EQ(area->parentWidget(), &form());
    EXPECT_FALSE(area->isVisible());
    // Deleted by the pass, not before.
    ASSERT_FALSE(area.isNull());
    deletionTick();
    EXPECT_TRUE(area.isNull());
    EXPECT_TRUE(board.isNull());
    // The timer stops as soon as the queue is empty, so an idle window has no pass to run.
    EXPECT_EQ(form().documentTabs().deletionTimerId(), 0);
    EXPECT_TRUE(form().documentTabs().pendingDeletions().isEmpty());
}

TEST_F(BoardPages, TheSaveQuestionDecidesWhetherThePageGoes)
{
    const struct {
        const char* label;
        int answer;
        bool closes;
    } cases[] = {
        {"cancel", PromptToSaveDlg::Cancelled, false},
        // Saving does not clear the mark here (no file chosen, as after a
        // cancelled Save As): the page stays.
        {"save without success", PromptToSaveDlg::Save, false},
        {"do not save", PromptToSaveDlg::DontSave, true},
    };
    for (const auto& c : cases) {
        ScriptedPrompts prompts;
        Board* board = makeBoard();
        form().documentTabs().createWin(board, nullptr, false);
        // A second page takes the focus, so the page that is asked about is not the current one
        // when it is closed.
        form().documentTabs().createWin(makeBoard(), nullptr, false);
        // Pages of earlier cases stay open, so the index is counted from the end: the last page is
        // the extra one and the board in question sits just before it.
        QWidget* area = page(tabs()->count() - 2);
        markModified(board);
        QString title, text;
        // The callback reads the dialog while it is still open; afterwards only these copies are
        // left.
        prompts.answer(c.answer, [&](QDialog* dialog) {
            title = dialog->windowTitle();
            text = static_cast<PromptToSaveDlg*>(dialog)->save_label->text();
        });
        const int before = tabs()->count();
        EXPECT_EQ(area->close(), c.closes) << c.label;
        ASSERT_GE(prompts.asked.size(), 1) << c.label;
        EXPECT_EQ(prompts.asked.first().what, QStringLiteral("dialog"));
        EXPECT_EQ(title, QStringLiteral("Save Changes"));
        EXPECT_TRUE(
            text.contains(QStringLiteral("Your board \"Plank\" has changed.  Do you want to save these changes?")))
            << text.toStdString();
        EXPECT_EQ(tabs()->count(), c.closes ? before - 1 : before) << c.label;
        if (!c.closes) {
            // The page asked about was made current and stays registered.
            EXPECT_EQ(tabs()->currentWidget(), area) << c.label;
            EXPECT_EQ(form().documentTabs().mainHostOf(area), area);
            // This page stays open beyond its case. Clearing the mark keeps a later close from
            // asking a question that has no scripted answer.
            board->undoHistory()->setState(false, false, false);
        }
    }
}

TEST_F(BoardPages, ClosingASplitPageQueuesItsThreeWidgets)
{
    QPointer<Board> board = makeBoard(Rotary);
    form().documentTabs().createWin(board, nullptr, false);
    QPointer<QWidget> splitter = page(0);
    QPointer<QWidget> left = static_cast<QSplitter*>(splitter.data())->widget(0);
    QPointer<QWidget> right = static_cast<QSplitter*>(splitter.data())->widget(1);
    EXPECT_TRUE(splitter->close());
    // The queue holds the editable area, the read-only area and then the splitter, and the board
    // waits with them until the pass.
    EXPECT_EQ(form().documentTabs().pendingDeletions(), (QList<QWidget*>{left, right, splitter}));
    EXPECT_EQ(form().documentTabs().mainHostOf(splitter), nullptr);
    EXPECT_EQ(form().documentTabs().pageOf(static_cast<ViewArea*>(left.data())), nullptr);
    deletionTick();
    EXPECT_TRUE(splitter.isNull() && left.isNull() && right.isNull() && board.isNull());
    EXPECT_TRUE(form().documentTabs().pendingDeletions().isEmpty());
}

TEST_F(BoardPages, APaintingViewIsDeletedOnALaterPass)
{
    // The read-only view of a split page is painting: the splitter goes, the
    // painting area and the editable area whose board it shows stay.
    QPointer<Board> board = makeBoard(Rotary);
    form().documentTabs().createWin(board, nullptr, false);
    auto* splitter = static_cast<QSplitter*>(page(0));
    QPointer<QWidget> left = splitter->widget(0);
    QPointer<QWidget> right = splitter->widget(1);
    QPointer<QWidget> splitPage = splitter;
    BoardWin* readOnly = viewOf(right);
    // Sets the flag as if the view were in the middle of a paint, which the deletion pass has to
    // respect.
    readOnly->*PaintingFlag::flag = true;

    EXPECT_TRUE(splitter->close());
    deletionTick();
    // A parent deletes its children, so the two areas must have left the splitter before it goes.
    EXPECT_TRUE(splitPage.isNull());
    EXPECT_FALSE(right.isNull());
    EXPECT_FALSE(left.isNull());
    EXPECT_FALSE(board.isNull());
    EXPECT_EQ(form().documentTabs().pendingDeletions(), (QList<QWidget*>{left, right}));
    // The timer keeps running while anything is queued; otherwise the two areas would never be
    // tried again.
    EXPECT_NE(form().documentTabs().deletionTimerId(), 0);

    // Still painting: nothing more goes.
    deletionTick();
    EXPECT_FALSE(right.isNull());

    // Once the paint is over, one pass takes both areas, and the board goes with them.
    readOnly->*PaintingFlag::flag = false;
    deletionTick();
    EXPECT_TRUE(left.isNull() && right.isNull() && board.isNull());
    EXPECT_EQ(form().documentTabs().deletionTimerId(), 0);
}

TEST_F(BoardPages, AFlatPageThatPaintsWaits)
{
    form().documentTabs().createWin(makeBoard(), nullptr, false);
    QPointer<QWidget> area = page(0);
    BoardWin* view = viewOf(area);
    view->*PaintingFlag::flag = true;
    EXPECT_TRUE(area->close());
    deletionTick();
    EXPECT_FALSE(area.isNull());
    // No tick is sent by hand from here on, so the page can only go through the real timer.
    view->*PaintingFlag::flag = false;
    // The pass runs again on its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.isNull(); }, 3000));
}

TEST_F(BoardPages, ClosingAPageWhileItsBoardRendersDeletesItSafely)
{
    // A render task of the board that runs until it is cancelled.
    struct Flags {
        // Both flags are atomic because a worker thread sets them while the test thread reads
        // them.
        std::atomic<bool> started{false};
        std::atomic<bool> stopped{false};
    };
    // The flags are shared with the task, so they stay valid whichever of the two ends first.
    auto running = std::make_shared<Flags>();
    class EndlessTask : public OfflineTask {
    public:
        EndlessTask(OfflineTask* parent, std::shared_ptr<Flags> flags)
            : OfflineTask(parent), m_flags(std::move(flags))
        {}
        bool run() override
        {
            m_flags->started = true;
            // The task never finishes by itself. Only a change of its state, as cancelling makes,
            // ends the loop.
            while (state.load() == Running)
                QThread::msleep(1);
            m_flags->stopped = true;
            return false;
        }

    private:
        std::shared_ptr<Flags> m_flags;
    };

    // Takes the place of the counting renderer for this test, so the board is rendered by the real
    // service; the last line puts the counting one back.
    BoardRenderer::install();
    QPointer<Board> board = makeBoard(Flat, Board::Inches, 1024, 768);
    form().documentTabs().createWin(board, nullptr, true);
    (new EndlessTask(&board->renderTasks, running))->submit();
    // The task list tracked here is a member of the board, so the poll must let go of it before
    // the board is deleted.
    form().status().trackTask(&board->renderTasks);
    // Waiting for the start makes sure that the close meets a running task and not one still
    // queued.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running->started.load(); }, 5000));

    QPointer<QWidget> area = page(0);
    EXPECT_TRUE(area->close());
    deletionTick();
    EXPECT_TRUE(area.isNull());
    EXPECT_TRUE(board.isNull());
    // The flag is read right after the pass with no wait between, so the deletion itself must have
    // waited until the task left its loop.
    EXPECT_TRUE(running->stopped.load());
    // Nothing of the board is left for the task poll.
    EXPECT_TRUE(form().status().trackedTasks().isEmpty());
    BoardRenderService::setInstance(&renderer);
}

TEST_F(BoardPages, TheLithophaneTextureNeedsALithophaneBoardAndOpenGL21)
{
    QAction* lithophane = form().commands().action(QStringLiteral("Lithopane Texture"));
    QAction* plain = form().commands().action(QStringLiteral("Board Texture"));
    ASSERT_TRUE(lithophane && plain);
    // The version is a static value shared by all views, so it is kept here and put back after the
    // last case.
    const float glVersion = GLWin::s_glVersion;
    // A lithophane board needs version 2.1 or later: 2.1 itself checks the action, 2.0 does not.
    // The plain texture is chosen only as a replacement for a checked lithophane one, so with
    // nothing checked before, both stay off. A hidden action is not checked even if board and
    // version fit.
    const struct {
        const char* label;
        bool visible;
        bool lithophaneBoard;
        float gl;
        bool checkedBefore;
        bool lithophaneAfter;
        bool plainAfter;
    } cases[] = {
        {"lithophane board", true, true, 2.1f, false, true, false},
        {"old OpenGL", true, true, 2.0f, true, false, true},
        {"plain board", true, false, 3.3f, true, false, true},
        {"plain board, nothing checked", true, false, 3.3f, false, false, false},
        {"action hidden", false, true, 3.3f, false, false, false},
    };
    for (const auto& c : cases) {
        lithophane->setVisible(c.visible);
        GLWin::s_glVersion = c.gl;
        // Starts each case from a third texture choice, so a check mark left by the case before
        // cannot pass for a result.
        form().commands().action(QStringLiteral("No Texture"))->setChecked(true);
        lithophane->setChecked(c.checkedBefore);
        Board* board = makeBoard();
        board->lithophane = c.lithophaneBoard;
        form().documentTabs().createWin(board, nullptr, false);
        EXPECT_EQ(lithophane->isChecked(), c.lithophaneAfter) << c.label;
        EXPECT_EQ(plain->isChecked(), c.plainAfter) << c.label;
    }
    GLWin::s_glVersion = glVersion;
}

TEST_F(BoardPages, ClosingTheWindowAsksForEachModifiedBoardAndStopsAtCancel)
{
    ScriptedPrompts prompts;
    QPointer<Board> first = makeBoard();
    QPointer<Board> second = makeBoard();
    form().documentTabs().createWin(first, nullptr, false);
    form().documentTabs().createWin(second, nullptr, false);
    markModified(first);
    markModified(second);
    // A setting is changed first, so that its stored value shows whether the refused close wrote
    // the settings.
    form().commands().action(QStringLiteral("Toggle Grid"))->setChecked(true);
    // Only one answer is scripted, because the cancelled first question must keep the second from
    // being asked.
    prompts.answer(PromptToSaveDlg::Cancelled);

    EXPECT_FALSE(form().close());
    // One question, for the first board; both boards and the window stay.
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked.first().what, QStringLiteral("dialog"));
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_FALSE(first.isNull());
    EXPECT_FALSE(second.isNull());
    // The refused close queued nothing: the first page was not taken out before its question was
    // answered.
    EXPECT_TRUE(form().documentTabs().pendingDeletions().isEmpty());
    EXPECT_TRUE(form().documentTabs().lastSavePrompt());
    // The settings were written before the first question.
    TykSettings settings;
    EXPECT_TRUE(settings.contains(QStringLiteral("/window/width")));
    EXPECT_TRUE(settings.value(QStringLiteral("boardwin/ViewGrid")).toBool());

    // Not saving either board lets the window go.
    prompts.answer(PromptToSaveDlg::DontSave);
    prompts.answer(PromptToSaveDlg::DontSave);
    EXPECT_TRUE(form().close());
    // The list keeps growing across both attempts: one question from the cancelled close and two
    // from this one.
    EXPECT_EQ(prompts.asked.size(), 3);
    EXPECT_EQ(tabs()->count(), 0);
    EXPECT_FALSE(form().isVisible());
}

// With several boards open each question names its board: the file of a
// saved one, the name of one not saved yet, else its page title and size.
TEST_F(BoardPages, EachSaveQuestionNamesItsBoard)
{
    ScriptedPrompts prompts;
    Board* saved = makeBoard();
    // The file name wins over the board's own name, "Plank", and the directory is left out.
    saved->setFilePath(QDir::tempPath() + QStringLiteral("/left sign.tvn"));
    auto* named = new Board(128, 256, 128, 32, Board::Inches, QStringLiteral("Door <Sign>"), false, false, false,
                            false);
    // With 128 cells per inch, 1536 / 128 = 12 and 1024 / 128 = 8, which gives the "12 x 8 in"
    // expected below. The default-named board, 768 by 512, comes to "6 x 4 in" in the same way.
    auto* untitled = new Board(128, 1536, 1024, 96, Board::Inches, QString(), false, false, false, false);
    // A new board's default name tells no two apart: its size goes with it.
    auto* defaulted = new Board(128, 768, 512, 96, Board::Inches, QStringLiteral("Board"), false, false, false, false);
    for (Board* board : {saved, named, untitled, defaulted}) {
        form().documentTabs().createWin(board, nullptr, false);
        markModified(board);
    }
    QStringList texts;
    const auto read = [&](QDialog* dialog) { texts << static_cast<PromptToSaveDlg*>(dialog)->save_label->text(); };
    // One answer is queued for each board, and every one carries the reader, so the texts arrive
    // in the order of the questions, which is the order of the tabs.
    for (int i = 0; i < 4; ++i)
        prompts.answer(PromptToSaveDlg::DontSave, read);
    EXPECT_TRUE(form().close());
    // Stops here if a question is missing, since the checks below index the list.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Your board \"left sign.tvn\" has changed."))) << texts[0].toStdString();
    // Shown as rich text: the name's own angle brackets stay text.
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Your board \"Door &lt;Sign&gt;\" has changed."))) << texts[1].toStdString();
    EXPECT_TRUE(texts[2].contains(QStringLiteral("Your board \"Untitled Board, 12 x 8 in\" has changed.")))
        << texts[2].toStdString();
    EXPECT_TRUE(texts[3].contains(QStringLiteral("Your board \"Board, 6 x 4 in\" has changed."))) << texts[3].toStdString();
}

TEST_F(BoardPages, CancellingTheSecondBoardKeepsItAndTheWindow)
{
    ScriptedPrompts prompts;
    Board* first = makeBoard();
    Board* second = makeBoard();
    form().documentTabs().createWin(first, nullptr, false);
    form().documentTabs().createWin(second, nullptr, false);
    markModified(first);
    markModified(second);
    // The pointer is taken now because the page moves from index 1 to 0 once the first one has
    // closed.
    QWidget* secondPage = page(1);
    prompts.answer(PromptToSaveDlg::DontSave);
    prompts.answer(PromptToSaveDlg::Cancelled);

    EXPECT_FALSE(form().close());
    EXPECT_EQ(prompts.asked.size(), 2);
    EXPECT_TRUE(form().isVisible());
    // Pages close one at a time, so the first board is already gone when the second answer
    // cancels. Refusing to close the window does not bring it back.
    ASSERT_EQ(tabs()->count(), 1);
    EXPECT_EQ(page(0), secondPage);
    EXPECT_EQ(form().activeWin()->board(), second);
    // The board is still open when the test ends, so its mark is cleared to keep the teardown free
    // of a question.
    second->undoHistory()->setState(false, false, false);
}

} // namespace boardpagetests
