// The main window's connections to the parts around it, as start-up installs
// them: the cut-out dialog, the tilt panel, the AI credit bar, the carving
// list, the board view's undo history, the board views' tool signal, the
// installer download and the AI dialog's balance. Each row emits the real
// signal through the real sender and checks what the receiver does with it:
// a connection that goes missing leaves its command doing nothing without a
// word, and only a row here shows it. (The memory-card dialog's hand-over of
// its program to the window's compile is emitted through the dialog the
// window makes in the main window's compile tests.)
#include "account/AccountManager.h"
#include "account/dialogs/AiCreditsBar.h"
#include "account/dialogs/AiGeneratePatternDialog.h"
#include "account/dialogs/AiRelief.h"
#include "app/AiAdapters.h"
#include "app/AppServices.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/TykSettings.h"
#include "core/Undo.h"
#include "core/dialogs/Prompts.h"
#include "editor/CarvList.h"
#include "editor/CarvListWin.h"
#include "mainwindow/AccountDialogProvider.h"
#include "mainwindow/AiController.h"
#include "mainwindow/AssistantController.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/HelpController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/ToolsController.h"
#include "mainwindow/PanelRegistry.h"
#include "mainwindow/providers/AiProviders.h"
#include "mainwindow/providers/ProgramUpdateProvider.h"
#include "panels/LibrariesPanel.h"
#include "panels/SvgLibrary.h"
#include "patterns/Pattern.h"
#include "support/LogCapture.h"
#include "web/dialogs/MediaManager.h"
#include "account/dialogs/AssistantPanel.h"
#include "shapes/dialogs/CarvTiltDialog.h"
#include "shapes/dialogs/CutOutDialog.h"
#include "text/FontListItem.h"
#include "views/BoardWin.h"
#include "widgets/HbTheme.h"
#include "widgets/ViewArea.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QTreeWidget>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace wiringtest {

namespace {

// Answers the AI provider's dialog without showing it, and records it.
class RecordingAi : public AiPatternProvider {
public:
    // False is also what the real adapter returns when its dialog is rejected, so the caller has
    // no request to go on with. The row reads only the parent and the credit object passed in.
    bool runDialog(QWidget* parent, bool, QObject* credits, AiRequest*, bool*) override
    {
        dialogs << parent;
        creditBars << credits;
        return false;
    }
    QString endpoint() override { return {}; }
    bool startJob(QWidget*, const AiRequest&, Ready, Failed) override { return false; }
    QString lineArtSourcePath(const QString&) override { return {}; }
    bool removeResultFolder(const QString&) override { return false; }

    QList<QWidget*> dialogs;
    QList<QObject*> creditBars;
};

class RecordingAccounts : public AccountDialogProvider {
public:
    void runManageDialog() override { ++runs; }
    int runs = 0;
};

// One listed installer, not yet downloaded: the download's listener is kept.
class RecordingUpdates : public ProgramUpdateProvider {
public:
    void showNewsCheck(QWidget*) override {}
    void autoUpdate() override {}
    QStringList listedInstallers() override { return {QStringLiteral("Plankwise 4.2.0")}; }
    QStringList downloadedInstallers() override { return {}; }
    void downloadInstaller(const QString&, Listener* l) override { listener = l; }
    // Drops the listener only when it is the one kept, so a withdrawal by another does not lose a
    // download still waited for.
    void withdraw(Listener* l) override
    {
        if (listener == l)
            listener = nullptr;
    }
    bool openInstaller(const QString& file) override
    {
        opened << file;
        return true;
    }

    // Not owned. Null until a download is asked for, and again once its listener withdraws, so it
    // has to be tested before use.
    Listener* listener = nullptr;
    QStringList opened;
};

// Leaves the AI dialog at once, after its balance came in.
class BalancePrompts : public Prompts {
public:
    // Answers the prompts for as long as it lives. The destructor sets the instance to null, not
    // back to an earlier one, so two of these must not overlap.
    BalancePrompts() { setInstance(this); }
    ~BalancePrompts() override { setInstance(nullptr); }
    int dialog(QDialog* dialog, const QString& name) override
    {
        shown << name;
        // The signal goes out while the dialog still exists, together with whatever its opener
        // connected to it; after this function returns it would be too late. The 7 is the number
        // the credit bar has to show.
        if (auto* ai = qobject_cast<AiGeneratePatternDialog*>(dialog))
            emit ai->balanceChanged(7);
        return QDialog::Rejected;
    }
    QStringList shown;
};

// A board view that records the tools it is told of.
class ToolRecordingView : public BoardWin {
public:
    using BoardWin::BoardWin;
    void toolChanged(int tool) override { tools << tool; }
    QList<int> tools;
};

// Builds a main window with one board in a tab and three rectangles on the board. Only the window
// is owned here; the board, the view and the carvings are plain pointers, not to be used once the
// window has been reset. Settings and the panel registry outlive the window, so they are cleared
// on both sides of each test.
class Wiring : public ::testing::Test {
protected:
    void SetUp() override
    {
        TykSettings settings;
        settings.clear();
        // No account and no reachable service: the credit bar asks nobody.
        settings.setValue(QLatin1String(AccountManager::BaseUrlKey), QStringLiteral("http://127.0.0.1:9"));
        settings.sync();
        PanelRegistry::clear();
        // The panels are registered before the window is made, since the tests look them up
        // through that window's side dock.
        AppServices::installPanels();
        form = std::make_unique<MainForm>(false);
        board = new Board(128, 12 * 128, 8 * 128, 96, Board::Inches, QStringLiteral("Plank"), false, false, false,
                          false);
        form->documentTabs().createWin(board, nullptr, false);
        view = form->activeWin();
        // A failed ASSERT in SetUp skips the test body, so the tests can use the view without
        // checking it again.
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->board(), board);
        // At 128 units to the inch the board is 1536 by 1024 units. The first two rectangles cover
        // x 100 to 356 and 600 to 856, both at y 100 to 228; the third covers x 100 to 356 at y
        // 500 to 628. All three lie on the board and none overlap.
        first = rectangle(100, 100);
        second = rectangle(600, 100);
        plain = rectangle(100, 500, false);
    }
    void TearDown() override
    {
        form.reset();
        PanelRegistry::clear();
        // No event loop runs between tests, so objects left to deleteLater are deleted by hand
        // here. The settings are cleared last, so nothing written while the window closes reaches
        // the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TykSettings().clear();
    }
    // A closed rectangle, not selected.
    Carving* rectangle(double x, double y, bool cutOut = true)
    {
        auto* c = new Carving(board, 0, Carving::VectorOutline);
        for (QPointF p : {QPointF(x, y), QPointF(x + 256, y), QPointF(x + 256, y + 128), QPointF(x, y + 128)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        // Only four corners are added; the side from the last back to the first comes from closing
        // the outline, not from a repeated vertex.
        c->setAutoClose(true);
        c->currentCut->setDerivedDepth(32);
        if (cutOut)
            c->forceCutOut(true, false);
        return c;
    }
    void selectFirst()
    {
        // The rows share one board and some leave another carving selected. Clearing first makes
        // this the whole selection, which the rows rely on when they check that the second
        // rectangle did not change.
        board->clearSelected();
        first->setSelected(true, true);
    }
    template <class T>
    T* panel(const char* key)
    {
        // Null when the dock has no such panel or when it is of another class, so each caller
        // asserts the result before using it.
        return qobject_cast<T*>(form->sideDock().panel(QLatin1String(key)));
    }

    std::unique_ptr<MainForm> form;
    Board* board = nullptr;
    BoardWin* view = nullptr;
    Carving* first = nullptr;
    Carving* second = nullptr;
    // Opening a cut-out's operation runs the cut-out dialog: this one has none.
    Carving* plain = nullptr;
};

} // namespace

// The rows run in order on one window and one board, so what one row changes is still there for
// the next. Each arrange therefore sets up what its row needs, and a new row should not count on
// the fixture's first state.
TEST_F(Wiring, EverySignalTheWindowConnectsReachesItsReceiver)
{
    auto* cutOut = panel<CutOutDialog>(SideDockController::CutOutDialogKey);
    auto* tilt = panel<CarvTiltDialog>(SideDockController::CarvTiltDialogKey);
    auto* credits = panel<AiCreditsBar>(SideDockController::AiCreditsBarKey);
    auto* list = panel<CarvListWin>(SideDockController::CarvListWinKey);
    auto* svg = panel<SvgLibrary>(SideDockController::SvgLibraryKey);
    ASSERT_NE(svg, nullptr);
    // Declared outside the table because one row's arrange sets it and the same row's effect reads
    // it, both by reference.
    QTreeWidgetItem* svgItem = nullptr;
    auto* assistant = panel<AssistantPanel>(SideDockController::AssistantPanelKey);
    auto* libraries = panel<LibrariesPanel>(SideDockController::LibrariesPanelKey);
    ASSERT_NE(assistant, nullptr);
    ASSERT_NE(libraries, nullptr);
    // The patterns row first moves to page 1, so that the jump to page 0 can be seen. With a
    // single page that move would do nothing, and the row would pass without its connection.
    ASSERT_GT(libraries->tabs()->count(), 1);
    ASSERT_NE(cutOut, nullptr);
    ASSERT_NE(tilt, nullptr);
    ASSERT_NE(credits, nullptr);
    ASSERT_NE(list, nullptr);
    Undo* history = board->undoHistory();
    ASSERT_NE(history, nullptr);

    RecordingAi ai;
    RecordingAccounts accounts;
    RecordingUpdates updates;
    // The fakes are locals of this test, so the providers in force are kept here and put back
    // after the rows. An ASSERT placed between would return early and leave the instances pointing
    // at destroyed objects.
    AiPatternProvider* const aiBefore = AiPatternProvider::instance();
    AccountDialogProvider* const accountsBefore = AccountDialogProvider::instance();
    ProgramUpdateProvider* const updatesBefore = ProgramUpdateProvider::instance();
    std::unique_ptr<ToolRecordingView> toolView;
    std::unique_ptr<LogCapture> log;
    // An 8 by 8 black square with a clear margin of 4 pixels on each side (4 + 8 + 4 = 16), so the
    // picture has both a shape and a transparent ground.
    const auto blackSquare = [] {
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.fillRect(4, 4, 8, 8, Qt::black);
        return picture;
    };

    const struct Row {
        const char* connection;
        std::function<void()> arrange;
        std::function<void()> emitSignal;
        std::function<bool()> effect;
    } rows[] = {
        {"cut-out dialog flipClicked -> the selected cut's side turns", [&] { selectFirst(); },
         [&] { emit cutOut->flipClicked(); }, [&] { return !first->cutInner && second->cutInner; }},
        {"cut-out dialog hideToggled -> the selected cut-out hides", [&] { selectFirst(); },
         [&] { emit cutOut->hideToggled(true); }, [&] { return first->cutHidden && !second->cutHidden; }},
        {"tilt panel tiltChanged -> the tilt goes to the selection as one edit",
         [&] {
             selectFirst();
             // Gives the last check point a name the effect does not accept. Otherwise an earlier
             // edit could already have left the expected name, and the row would pass without the
             // signal doing anything.
             history->checkPoint(QStringLiteral("Before"));
         },
         [&] { emit tilt->tiltChanged(); },
         [&] { return history->lastCheckPoint() == QStringLiteral("Edit Carving"); }},
        {"tilt panel aboutToClose -> the pointer tool", [&] { form->tools().setTool(MainForm::PanTool); },
         [&] { emit tilt->aboutToClose(); }, [&] { return form->tools().currentTool() == int(MainForm::PointerTool); }},
        {"credit bar generateClicked -> the AI dialog with the bar", [&] { AiPatternProvider::setInstance(&ai); },
         [&] { emit credits->generateClicked(); },
         [&] {
             // Comparing whole lists also proves the count: the dialog was asked for exactly once,
             // with the window as parent and this bar as the credit object.
             return ai.dialogs == QList<QWidget*>{form.get()} && ai.creditBars == QList<QObject*>{credits};
         }},
        {"credit bar signInClicked -> the account dialog, from the event loop",
         [&] { AccountDialogProvider::setInstance(&accounts); },
         [&] {
             emit credits->signInClicked();
             // A direct call would also leave the count at 1 and look right. Setting it to -100
             // keeps it far from 1 even if a posted call adds one more (-99), so the effect fails.
             if (accounts.runs != 0)
                 accounts.runs = -100; // must not run inside the click
             // Delivers just the queued calls addressed to the help controller; a call queued to
             // another object stays undelivered and the row fails.
             QCoreApplication::sendPostedEvents(&form->help(), QEvent::MetaCall);
         },
         [&] { return accounts.runs == 1; }},
        {"carving list editOperation -> the node alone is selected", [&] { selectFirst(); },
         [&] { emit list->editOperation(plain); }, [&] { return plain->selected && !first->selected; }},
        {"window winChanged -> the carving list lists the view", [&] { list->list()->setBoardWin(nullptr); },
         [&] { emit form->winChanged(view); }, [&] { return list->list()->boardWin() == view; }},
        {"view history stateChanged -> Undo and Redo follow it",
         [&] {
             // The flip leaves an edit to undo and nothing to redo. Both actions are then set to
             // the opposite by hand, so only a handler that reads the history can put them right.
             selectFirst();
             emit cutOut->flipClicked();
             form->commands().action(QStringLiteral("Undo"))->setEnabled(false);
             form->commands().action(QStringLiteral("Redo"))->setEnabled(true);
         },
         [&] { emit view->undoHistory->stateChanged(view->undoHistory); },
         [&] {
             return form->commands().action(QStringLiteral("Undo"))->isEnabled()
                    && !form->commands().action(QStringLiteral("Redo"))->isEnabled();
         }},
        {"window tool signal -> a board view made afterwards",
         [&] { toolView = std::make_unique<ToolRecordingView>(new ViewArea, "tools"); },
         [&] { form->tools().setTool(MainForm::CircleTool); },
         [&] { return toolView->tools.contains(int(MainForm::CircleTool)); }},
        {"the AI requests ask the credits again -> the credit bar asks its balance",
         [&] {
             TykSettings().setValue(QLatin1String(AiRelief::EndpointKey), QStringLiteral("http://plank.example/ai"));
             // The row sees no balance arrive; the line logged about the endpoint's host is its
             // evidence that the bar asked. The capture starts here so that a line from earlier
             // rows cannot count.
             log = std::make_unique<LogCapture>();
         },
         [&] { emit form->ai().aiCreditsRefreshAsked(); },
         [&] {
             const bool asked = log->contains(QStringLiteral("host \"plank.example\" may not carry the account token"));
             log.reset();
             TykSettings().remove(QLatin1String(AiRelief::EndpointKey));
             return asked;
         }},
        {"window shows the assistant -> its question field has the focus", [&] { form->setFocus(); },
         [&] { form->assistant().showAssistant(); },
         [&] { return form->focusWidget() && assistant->isAncestorOf(form->focusWidget())
                      && qobject_cast<QLineEdit*>(form->focusWidget()); }},
        {"window shows the patterns -> the Libraries tab's Patterns page", [&] { libraries->tabs()->setCurrentIndex(1); },
         [&] { form->sideDock().showPatternTab(); }, [&] { return libraries->tabs()->currentIndex() == 0; }},
        {"view settings show a face -> the carving list lists it", [&] { list->setFace(board, 0); },
         [&] { form->viewSettings().rearFaceSelected(nullptr); },
         [&] { return list->list()->listedFace() == 3; }},
        {"theme applied -> the text dialog draws its font samples again",
         [&] { FontListItem::iconPalBase = QColor(1, 2, 3); },
         [&] { HbTheme::apply(HbTheme::currentMode()); },
         [&] { return FontListItem::iconPalBase == QApplication::palette().color(QPalette::Base); }},
        {"view settings' themeApplied -> the SVG library tints its pictures again",
         [&] {
             svgItem = SvgLibrary::addSvgItem(new QTreeWidgetItem(svg->tree()), {"x", "X", blackSquare()});
             // Emptied after the item is added, so a picture found later was made in answer to the
             // signal and is not left over from the adding.
             svgItem->setIcon(0, QIcon());
         },
         [&] { emit form->viewSettings().themeApplied(); }, [&] { return !svgItem->icon(0).isNull(); }},
        {"installer download finish -> the window opens the stored installer",
         [&] { ProgramUpdateProvider::setInstance(&updates); },
         [&] {
             // The fake keeps the listener instead of downloading, and calling complete plays the
             // end of the download. Without a listener nothing is opened, so the row fails on the
             // empty list instead of calling through null.
             form->help().launchUpdate();
             if (updates.listener)
                 updates.listener->complete(QStringLiteral("plankwise-4.2.0.run"));
         },
         [&] { return updates.opened == QStringList{QStringLiteral("plankwise-4.2.0.run")}; }},
    };

    for (const Row& row : rows) {
        row.arrange();
        row.emitSignal();
        // EXPECT, not ASSERT: one missing connection is reported by its name, the remaining rows
        // still run and the clean-up below is reached.
        EXPECT_TRUE(row.effect()) << row.connection;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (toolView) {
        // The view goes before its parent, because deleting the parent first would delete the view
        // as its child and the unique_ptr would then delete it a second time. The QPointer turns
        // null if the parent goes along with the view, and deleting null does nothing.
        QPointer<QWidget> area = toolView->parentWidget();
        toolView.reset();
        delete area.data();
    }
    AiPatternProvider::setInstance(aiBefore);
    AccountDialogProvider::setInstance(accountsBefore);
    ProgramUpdateProvider::setInstance(updatesBefore);
}

// The catalogue's factory starts its scans: a pattern in the user's folder
// when the window starts is in the catalogue once they end.
TEST_F(Wiring, TheMediaCatalogueScansAsTheWindowStarts)
{
    // The fixture's window was made before the pattern file existed. It is closed here and another
    // is made once the file is written, so that the start of a window is what finds it.
    form.reset();
    const QUuid uuid = QUuid::createUuid();
    // One height for each cell of the 3 by 2 pattern built below, 6 in all.
    std::vector<float> heights(6, 0.5f);
    Pattern pattern(QStringLiteral("Oak leaf"), 3, 2, heights.data(), 0, 0, 0, 0, 0);
    pattern.body->uuid.fromUuid(uuid);
    const QString folder = TykSettings::myPatternsDir();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("Oak leaf.ptn"));
    ASSERT_TRUE(pattern.save(file));
    form = std::make_unique<MainForm>(false);
    MediaManager* media = MediaManager::getInstance();
    ASSERT_NE(media, nullptr);
    // The lookup has to wait for the scans to end; asked earlier, it could miss a pattern that is
    // still to be read.
    media->waitForScans();
    EXPECT_TRUE(media->isAvailable(MediaManager::getId(&pattern), true));
    form.reset();
    // The file lies in the user's pattern folder, which the fixture does not empty, so the test
    // takes it away itself.
    QFile::remove(file);
}

// Runs the installed adapter rather than a fake: runDialog hands its dialog to the prompts object,
// which emits a balance of 7 and rejects, and the bar's label must then show that number although
// no request was made.
TEST_F(Wiring, TheAiDialogsBalanceReachesTheCreditBar)
{
    auto* credits = panel<AiCreditsBar>(SideDockController::AiCreditsBarKey);
    ASSERT_NE(credits, nullptr);
    AiPatternProvider* const before = AiPatternProvider::instance();
    AiPatternAdapter::install();
    BalancePrompts prompts;
    AiRequest request;
    bool hasPicture = false;
    EXPECT_FALSE(AiPatternProvider::instance()->runDialog(form.get(), true, credits, &request, &hasPicture));
    // A false result alone could also come from a dialog that never opened; the recorded name
    // proves that it reached the prompts, and did so once.
    EXPECT_EQ(prompts.shown, QStringList{QStringLiteral("AiGeneratePatternDialog")});
    EXPECT_EQ(credits->label()->text(), QStringLiteral("Credits = 7"));
    AiPatternProvider::setInstance(before);
}

} // namespace wiringtest
