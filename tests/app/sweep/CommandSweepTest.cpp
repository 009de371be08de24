// Commands that meet a running render, as a user's do. The main window as
// start-up builds it, a board holding one carving of each kind (a relief, a
// text, a vector figure with its cut, a cut-out, a group, a profile surface):
// every command of the action catalogue that is enabled with each kind
// selected, and with nothing selected, is invoked while a render of the board
// runs; whatever dialog, panel or dock it opens is left by each way a user
// has (OK, Cancel, Escape, its window's close) with real input events through
// the application; then it is undone. The program survives, no dialog stays
// open and the undo gives back the board's saved bytes. Beside it, a table
// of the edit entry points that no input event announces (an undo, a redo,
// the Setup page's Apply, a posted call, a timer, an editor's hand-back):
// each cancels and joins the render before the board changes and asks for
// it again after. On a private Xvfb with llvmpipe: the window and several
// dialogs draw GL views.
#include "shapesdialogs/HeldRenderer.h"

#include "app/AppServices.h"
#include "app/AppWindow.h"
#include "app/MainFormWindow.h"
#include "bits/Bit.h"
#include "board/Board.h"
#include "board/BoardEditorLauncher.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/LaserMaterial.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"
#include "core/TargetNames.h"
#include "core/TykSettings.h"
#include "core/Undo.h"
#include "mainwindow/BoardSetupController.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/PanelRegistry.h"
#include "patterns/Pattern.h"
#include "shapes/ExtrudeSurface.h"
#include "shapes/dialogs/ProfileEditDockWin.h"
#include "shapes/dialogs/ProfileEditWidget.h"
#include "views/BoardWin.h"
#include "widgets/PopupMessage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace commandsweep {

namespace {

enum class Way { Ok, Cancel, Escape, Close };

const char* wayName(Way way)
{
    switch (way) {
    case Way::Ok: return "OK";
    case Way::Cancel: return "Cancel";
    case Way::Escape: return "Escape";
    case Way::Close: return "close";
    }
    return "?";
}

// Dialogs whose OK waits, as their own rules say, for what the user must
// give first, each with the words it shows while it waits: OK with their
// defaults is not a finding, and the way out there is Cancel.
struct Waiting {
    const char* dialog;
    const char* shows;
};
const Waiting waitsForInput[] = {
    // OK stays disabled while the box holds its placeholder.
    {"TextDialog", "Type the text"},
    // Accept is enabled once a vertex of the group is clicked on the board.
    {"AnchorGroupDialog", "Click on the vertex you wish to use as the group reference."},
};

// The words the dialog shows while its OK waits, or null when it is not one
// of those.
const char* waitingWords(const QWidget* w)
{
    for (const Waiting& row : waitsForInput)
        if (qstrcmp(w->metaObject()->className(), row.dialog) == 0)
            return row.shows;
    return nullptr;
}

// Whether a label of the dialog, shown, holds the words.
bool showsWords(const QWidget* w, const char* words)
{
    for (const QLabel* label : w->findChildren<QLabel*>())
        if (label->isVisibleTo(w) && label->text().contains(QString::fromUtf8(words)))
            return true;
    return false;
}

// Commands the sweep leaves out, each with its reason: they leave the board
// (a new, opened or closed document, the program's end), choose a file to
// read or write (their own tests answer the file dialogs), hand the work to
// another program, the browser or the network, or are the undo itself.
const char* const leftOut[] = {
    "New Project",                     // a new document in its own tab
    "New from Gallery…",               // the same, from the template gallery
    "Sign Maker…",                     // the same, from the sign maker
    "Make a Lithophane",               // the same, from a picture
    "Material Test",                   // the same, on a new board
    "Open Board",                      // another document
    "Save Board",                      // writes the user's file
    "Save Board As",                   // the same
    "Save as Template",                // the same
    "Share Project on Mallowyard...",  // the network
    "Compile Board",                   // a compile, with its own render tests
    "Compile GCode",                   // the same
    "Exit",                            // ends the program
    "Import Scan",                     // a file to read
    "Launch Pattern Fennimold",        // another program
    "Import CO2 Dragster",             // a file to read
    "Import STL",                      // the same
    "DXF Layout",                      // the same
    "Import Tracing Image",            // the same
    "Import Image",                    // the same
    "Import 3D Model",                 // the same
    "Import SVG",                      // the same
    "Import G-Code",                   // the same
    "Layer Slicer",                    // a file to read
    "AI Layer Slicer",                 // the network
    "Generate Pattern",                // writes the user's pattern library
    "Manage ...",                      // the bit library's files
    "Help...",                         // the browser
    "Undo",                            // the undo itself
    "Redo",                            // the same
};

bool isLeftOut(const QString& text)
{
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    for (const char* name : leftOut)
        if (plain == QString::fromUtf8(name))
            return true;
    return false;
}

// A pattern of heights: a stepped pyramid.
Pattern pyramid()
{
    Pattern p(QStringLiteral("pyramid"));
    p.body = new Pattern::Data(40, 30, nullptr, true);
    p.body->depth = 4;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            p.body->grid[y * 40 + x] = float(1 + std::min({x, y, 39 - x, 29 - y}) / 4 % 4);
    return p;
}

Carving* rectangle(Board* board, double x, double y, double w, double h, CarvingGroup* parent = nullptr)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->setAutoClose(true);
    if (parent)
        c->moveTo(parent, nullptr);
    return c;
}

class CommandSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QFileInfo(HB_PROGRAM).absolutePath()));
        TykSettings().clear();
        PanelRegistry::clear();
        AppServices::installAccountServices();
        AppServices::installModelServices();
        AppServices::installPanels();
        MainFormWindow::install();
        // After start-up's renderer: a render held as long as the test needs.
        scope = std::make_unique<RendererScope>(&renderer);
        window = AppWindow::create(true);
        ASSERT_NE(window, nullptr);
        form = qobject_cast<MainForm*>(window->widget());
        ASSERT_NE(form, nullptr);
        form->resize(1280, 900);
        form->show();
        closeStartUpWindows();
        // Small (6 x 4 in), so that each of the many renders is quick.
        board = new Board(128, 6 * 128, 4 * 128, 96, Board::Inches, QStringLiteral("Sweep"), false, false, false,
                          false);
        board->machineTarget = QLatin1String(tarvishTargetName);
        form->documentTabs().createWin(board, nullptr, false);
        view = form->activeWin();
        ASSERT_TRUE(view);
        ASSERT_EQ(view->board(), board.data());
        makeCarvings();
        // Rendered once whole, as a board the user works on is: what a
        // render derives and the record keeps (a surface's thumbnail of its
        // region) is there before the first command, not made by its render.
        board->renderInBackground(true);
        ASSERT_TRUE(renderer.settle(board));
        // One background render to its end before the first round: the first
        // fits the relief's pattern to the board (its saved bytes change),
        // which the first command's undo would otherwise be blamed for.
        renderer.hold();
        ASSERT_TRUE(renderer.startHeld(board));
        ASSERT_TRUE(renderer.settle(board));
    }
    void TearDown() override
    {
        if (board)
            renderer.settle(board);
        if (window) {
            window->cleanup();
            delete form.data();
            AppWindow::setInstance(nullptr);
            delete window;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
        PanelRegistry::clear();
        TykSettings().clear();
        QDir::setCurrent(saved);
    }

    // What start-up shows over the window (the start screen, a sign-in)
    // is left by its close.
    void closeStartUpWindows()
    {
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != form && w->isWindow() && qobject_cast<QDialog*>(w))
                w->close();
        QCoreApplication::processEvents();
    }

    void makeCarvings()
    {
        auto* relief = new Carving(board, 0, Carving::PatternCarving);
        relief->pattern = pyramid();
        kinds.append({"relief", relief});

        auto* text = new Carving(board, 0, Carving::PatternCarving);
        text->pattern = pyramid();
        text->pattern.body->text = new QString(QStringLiteral("Hi"));
        kinds.append({"text", text});

        Carving* figure = rectangle(board, 300, 40, 100, 80);
        if (figure->currentCut)
            figure->currentCut->setDepth(Dim(24));
        kinds.append({"figure with a cut", figure});

        Carving* cutOut = rectangle(board, 450, 40, 120, 120);
        cutOut->setCutOut(true);
        kinds.append({"cut-out", cutOut});

        auto* group = new CarvingGroup(board, 0, nullptr);
        rectangle(board, 40, 300, 60, 60, group);
        rectangle(board, 120, 300, 60, 60, group);
        kinds.append({"group", group});

        Carving* surface = rectangle(board, 400, 280, 200, 150);
        auto* extrude = new ExtrudeSurface;
        extrude->setRegion(surface->surfaceCarving(), true);
        surface->setRegion(true);
        surface->setSurface(TykPtr<Surface>(extrude));
        kinds.append({"profile surface", surface});

        kinds.append({"nothing", nullptr});
        if (Undo* history = board->undoHistory())
            history->clear();
    }

    void select(CarvingNode* node)
    {
        for (int f = 0; f < Board::FaceCount; ++f) {
            CarvingNodeIterator it(board->rootList(f), CarvingNodeIterator::All);
            for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
                n->setSelected(false, false);
        }
        if (node)
            node->setSelected(true, false);
        // The view the window reads the selection through.
        view->selBoard = board;
        view->selFaceIndex = 0;
        board->doSelectionChanged();
        form->updateActions();
    }

    // The board as its project record holds it.
    QByteArray bytes() const
    {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        if (!board->save(&fio))
            return QByteArray("unsaved");
        return out;
    }

    // The windows, dialogs and docks open beside the main window.
    static QList<QPointer<QWidget>> guarded(const QSet<QWidget*>& windows)
    {
        QList<QPointer<QWidget>> out;
        for (QWidget* w : windows)
            out.append(w);
        return out;
    }
    QSet<QWidget*> openWindows() const
    {
        QSet<QWidget*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != form && (qobject_cast<QDialog*>(w) || w->isWindow()) &&
                !w->inherits("QMenu") && !w->inherits("QToolTip") && !w->inherits("QTipLabel"))
                open.insert(w);
        for (QDockWidget* d : form->findChildren<QDockWidget*>())
            if (d->isVisibleTo(form) && qobject_cast<ProfileEditDockWin*>(d))
                open.insert(d);
        // The editing panels that stand in for the board view (hidden when
        // they close, deleted later).
        for (QWidget* w : form->findChildren<QWidget*>())
            if (!w->isHidden() && (w->inherits("EnvelopeEditWidget") || w->inherits("PatternTrajectoryWidget") ||
                                   w->inherits("VectorGroupWidget")))
                open.insert(w);
        return open;
    }

    // Leaves one dialog, panel or dock by the way, with input events through
    // the application. A way it does not offer is taken as a user would: a
    // box with one answer gets that answer, and Escape stands for a Cancel
    // the dialog has no button for.
    static void leave(QWidget* w, Way way)
    {
        if (auto* d = qobject_cast<ProfileEditDockWin*>(w); d && way != Way::Close)
            w = d->panel();
        auto depth = [w](const QWidget* b) {
            int d = 0;
            for (const QWidget* p = b; p && p != w; p = p->parentWidget())
                ++d;
            return d;
        };
        auto buttonFor = [&](bool accept) -> QAbstractButton* {
            for (QDialogButtonBox* box : w->findChildren<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons()) {
                    const QDialogButtonBox::ButtonRole role = box->buttonRole(b);
                    if (!b->isHidden() && b->isEnabled() &&
                        (accept ? (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole)
                                : (role == QDialogButtonBox::RejectRole || role == QDialogButtonBox::NoRole)))
                        return b;
                }
            const QStringList names = accept ? QStringList{QStringLiteral("buttonOk"), QStringLiteral("OkPushButton"),
                                                           QStringLiteral("OKPushButton"),
                                                           QStringLiteral("acceptPushButton")}
                                             : QStringList{QStringLiteral("buttonCancel"),
                                                           QStringLiteral("CancelPushButton"),
                                                           QStringLiteral("cancelPushButton")};
            for (const QString& name : names)
                if (auto* b = w->findChild<QAbstractButton*>(name); b && !b->isHidden() && b->isEnabled())
                    return b;
            // By its text, the one nearest the dialog's own frame.
            QAbstractButton* best = nullptr;
            for (QPushButton* b : w->findChildren<QPushButton*>()) {
                QString t = b->text();
                t.remove(QLatin1Char('&'));
                const bool match = accept ? (t == QLatin1String("OK") || t == QLatin1String("Yes") ||
                                             t == QLatin1String("Accept"))
                                          : (t == QLatin1String("Cancel") || t == QLatin1String("No") ||
                                             t == QLatin1String("Close"));
                if (match && !b->isHidden() && b->isEnabled() && (!best || depth(b) < depth(best)))
                    best = b;
            }
            return best;
        };
        auto* box = qobject_cast<QMessageBox*>(w);
        const bool dialog = qobject_cast<QDialog*>(w) != nullptr;
        const bool dock = qobject_cast<QDockWidget*>(w) != nullptr;
        // A panel in the window has no Escape or close of its own, and a
        // docked editor no Escape: Cancel is the user's way out there.
        if (!dialog && (way == Way::Escape || (!dock && way == Way::Close)))
            way = Way::Cancel;
        // A dialog whose OK waits for the user's input, and says so, is
        // left as a user who has nothing to give leaves it: by Cancel.
        if (way == Way::Ok && waitingWords(w) && showsWords(w, waitingWords(w)) && !buttonFor(true))
            way = Way::Cancel;
        QAbstractButton* button = nullptr;
        if (way == Way::Ok || way == Way::Cancel)
            button = buttonFor(way == Way::Ok);
        if (!button && box && box->buttons().size() == 1)
            button = box->buttons().first();
        if (!button && way == Way::Ok && box)
            button = box->defaultButton();
        // A tool window whose only answer is its Close button: that is its OK.
        if (!button && way == Way::Ok && !box)
            for (QDialogButtonBox* buttons : w->findChildren<QDialogButtonBox*>())
                if (QPushButton* close = buttons->button(QDialogButtonBox::Close);
                    close && !close->isHidden() && close->isEnabled())
                    button = close;
        if (button) {
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            return;
        }
        // A balloon message has no button: a click on it puts it away.
        if (auto* balloon = qobject_cast<PopupMessage*>(w); balloon && way == Way::Ok) {
            QTest::mouseClick(balloon, Qt::LeftButton, {}, balloon->rect().center());
            return;
        }
        // Keys go where the user's keyboard sends them: to the field that has
        // the focus (a Return in a value field accepts its popup).
        QWidget* keys = w;
        if (QWidget* focus = w->focusWidget(); focus && (focus == w || w->isAncestorOf(focus)))
            keys = focus;
        if (way == Way::Ok) {
            QTest::keyClick(keys, Qt::Key_Return);
            return;
        }
        if (way != Way::Close && qobject_cast<QDialog*>(w)) {
            QTest::keyClick(keys, Qt::Key_Escape);
            return;
        }
        w->close();
    }

    struct Kind {
        const char* name;
        CarvingNode* node;
    };

    QString saved;
    HeldRenderer renderer;
    std::unique_ptr<RendererScope> scope;
    AppWindow* window = nullptr;
    QPointer<MainForm> form;
    QPointer<Board> board;
    QPointer<BoardWin> view;
    QList<Kind> kinds;
    int heldUpm = 0;
};

// One command, one way: invoked while a render runs, what it opens left by
// the way, then undone. Returns what it opened ("" when nothing).
struct RunResult {
    QStringList opened;
    QStringList stayed;
    bool undone = true;
};

TEST_F(CommandSweep, EveryCommandSurvivesARunningRenderAndEveryWayOutOfItsDialog)
{
    // What each round found, as "command | finding".
    QStringList failures;
    QSet<QString> found;
    const auto note = [&](const QString& label, const QString& command, const QString& finding) {
        failures << label + QStringLiteral(": ") + finding;
        QString key = command;
        key.remove(QLatin1Char('&'));
        found.insert(key + QStringLiteral(" | ") + finding);
    };
    // HB_SWEEP_TRACE=1 names each command as it runs; HB_SWEEP_ONLY=TEXT
    // runs the commands of that text alone (to follow one under a debugger).
    const bool trace = qEnvironmentVariableIsSet("HB_SWEEP_TRACE");
    const QString only = qEnvironmentVariable("HB_SWEEP_ONLY");
    int invoked = 0, withDialogs = 0;
    for (const Kind& kind : std::as_const(kinds)) {
        select(kind.node);
        // The commands enabled with this selection, taken before any runs.
        QList<QPointer<QAction>> commands;
        for (QAction* a : form->commands().catalogue())
            if (a && a->isEnabled() && !a->isSeparator() && !a->text().isEmpty() && !isLeftOut(a->text()) &&
                (only.isEmpty() || a->text() == only))
                commands.append(a);
        for (const QPointer<QAction>& command : std::as_const(commands)) {
            if (!command || !form || !board)
                break;
            QList<Way> ways{Way::Ok};
            for (int w = 0; w < ways.size(); ++w) {
                const Way way = ways[w];
                const QString label = QStringLiteral("%1 with %2 selected, left by %3")
                                          .arg(command->text(), QLatin1String(kind.name), QLatin1String(wayName(way)));
                select(kind.node);
                if (!command->isEnabled())
                    break;
                renderer.settle(board);
                // The board's saved bytes before the command.
                const QByteArray before = bytes();
                renderer.hold();
                if (!renderer.startHeld(board)) {
                    note(label, command->text(), QStringLiteral("no render started"));
                    continue;
                }
                Undo* history = board->undoHistory();
                const int position = history ? history->position : 0;
                const bool wasChecked = command->isChecked();
                const QSet<QWidget*> already = openWindows();
                QStringList opened, stuck;
                // Modal dialogs are left from a timer while their loop runs;
                // panels and docks after the command returns.
                QTimer answer;
                answer.setInterval(15);
                int rounds = 0;
                QHash<QWidget*, int> left;
                QObject::connect(&answer, &QTimer::timeout, [&] {
                    ++rounds;
                    QWidget* modal = QApplication::activeModalWidget();
                    if (trace && rounds % 50 == 0)
                        std::fprintf(stderr, "sweep:   round %d, modal %s\n", rounds,
                                     modal ? modal->metaObject()->className() : "none");
                    if (!modal || already.contains(modal))
                        return;
                    if (!left.contains(modal)) {
                        left.insert(modal, rounds);
                        opened << QString::fromLatin1(modal->metaObject()->className());
                        // From the dialog's own loop, not from this slot: a
                        // box the way opens in turn is answered by the next
                        // rounds (a timer's slot is not entered again while
                        // it runs).
                        const QPointer<QWidget> target(modal);
                        QTimer::singleShot(0, [target, way] {
                            if (target)
                                leave(target, way);
                        });
                    } else if (rounds - left.value(modal) > 100) {
                        // Still there after a second and a half: the way
                        // did not close it; its window's close does.
                        stuck << QString::fromLatin1(modal->metaObject()->className());
                        left.insert(modal, rounds);
                        if (auto* dialog = qobject_cast<QDialog*>(modal))
                            dialog->done(QDialog::Rejected);
                        else
                            modal->close();
                    }
                });
                answer.start();
                if (trace)
                    std::fprintf(stderr, "sweep: %s\n", qPrintable(label));
                command->trigger();
                ++invoked;
                // A queued command's handler runs on the loop's next turns.
                HeldRenderer::turnUntil([] { return false; }, 30);
                HeldRenderer::turnUntil([&] { return !QApplication::activeModalWidget(); }, 8000);
                for (int pass = 0; pass < 4; ++pass) {
                    // Held by guarded pointers: leaving one window may close
                    // and delete another of them (a tool window's popup).
                    const QList<QPointer<QWidget>> fresh = guarded(openWindows() - already);
                    if (fresh.isEmpty())
                        break;
                    for (const QPointer<QWidget>& alive : fresh) {
                        if (!alive)
                            continue;
                        opened << QString::fromLatin1(alive->metaObject()->className());
                        leave(alive, way);
                        HeldRenderer::turnUntil([&] { return !alive || !alive->isVisibleTo(alive->window()); }, 3000);
                    }
                }
                HeldRenderer::turnUntil([&] { return (openWindows() - already).isEmpty(); }, 3000);
                ASSERT_TRUE(form) << label.toStdString() << ": the window is gone";
                ASSERT_TRUE(board) << label.toStdString() << ": the board is gone";
                for (const QPointer<QWidget>& w : guarded(openWindows() - already)) {
                    if (!w)
                        continue;
                    note(label, command->text(),
                         QStringLiteral("stays open: %1").arg(QString::fromLatin1(w->metaObject()->className())));
                    leave(w, Way::Cancel);
                    HeldRenderer::turnUntil([] { return false; }, 200);
                }
                if (!opened.isEmpty() && w == 0) {
                    ++withDialogs;
                    ways << Way::Cancel << Way::Escape << Way::Close;
                }
                // A view switch the command flipped is flipped back, as a
                // second command (also while a render runs).
                // A command that opened a dialog shows the board's state in
                // its check (the undo below gives that back): triggered again
                // it would open its dialog again.
                if (command->isCheckable() && command->isChecked() != wasChecked && command->isEnabled() &&
                    !command->actionGroup() && opened.isEmpty())
                    command->trigger();
                // A queued command runs from the loop turned here: its
                // dialogs are left the same way.
                renderer.settle(board);
                history = board ? board->undoHistory() : nullptr;
                for (int guard = 0; history && history->position > position && guard < 20; ++guard)
                    form->editCommands().editUndo();
                if (board)
                    renderer.settle(board);
                answer.stop();
                for (const QString& name : std::as_const(stuck))
                    note(label, command->text(),
                         QStringLiteral("%1 refused: %2").arg(QLatin1String(wayName(way)), name));
                ASSERT_TRUE(form && board) << label.toStdString() << ": the window or the board is gone";
                select(kind.node);
                if (const QByteArray after = bytes(); after != before) {
                    note(label, command->text(), QStringLiteral("undo"));
                    if (qEnvironmentVariableIsSet("HB_SWEEP_DUMP")) {
                        QFile a(QStringLiteral("/tmp/sweep-before.bin")), b(QStringLiteral("/tmp/sweep-after.bin"));
                        if (a.open(QIODevice::WriteOnly))
                            a.write(before);
                        if (b.open(QIODevice::WriteOnly))
                            b.write(after);
                    }
                }
            }
        }
        if (!board)
            break;
    }
    std::printf("command sweep: %d invocations, %d commands opened a dialog, panel or dock\n", invoked,
                withDialogs);
    if (only.isEmpty()) {
        EXPECT_GT(invoked, 100);
        EXPECT_GT(withDialogs, 0);
    }
    // Every finding fails the sweep: a command whose undo leaves the board's
    // saved bytes changed, a dialog whose OK refuses its default values, a
    // dialog that one way does not close, a tool window that no OK closes.
    QStringList findings = QStringList(found.begin(), found.end());
    findings.sort();
    EXPECT_TRUE(findings.isEmpty()) << "findings:\n"
                                    << findings.join(QLatin1Char('\n')).toStdString() << "\nall rounds:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

// The edit entry points that no input event announces, each called while a
// background render of the board is held running: the render is cancelled
// and joined before the board changes (its body, at the cancel, still saw
// the board as it was) and is asked for again after.
TEST_F(CommandSweep, EditsNoInputAnnouncesSettleTheRenderFirst)
{
    const BoardSetupController::SetupControls& page = form->boardSetup().controls();
    ASSERT_TRUE(page.cm && page.apply);
    struct Row {
        const char* name;
        std::function<void()> call;
    };
    auto metricApply = [&] {
        // The Setup page's Apply by its clicked signal alone (a test or a
        // script), no input event: the board turns to centimetres.
        page.cm->setChecked(true);
        page.apply->click();
    };
    // A laser material set on a laser board (as a load or the Laser page
    // sets it) writes the library's laser tools, which every board's render
    // may read: each call gives the cutting tool another power.
    auto laser = std::make_unique<Board>(128, 12 * 128, 8 * 128, 96, Board::Inches, QStringLiteral("Laser"), false,
                                         false, false, false);
    laser->machineTarget = QLatin1String(tarvishTargetName);
    laser->setLaser(true);
    ASSERT_TRUE(Board::cuttingBit());
    LaserMaterial material;
    material.name = QStringLiteral("Sweep");
    int powerBefore = -1;
    auto newLaserMaterial = [&] {
        powerBefore = Board::cuttingBit()->description.power;
        material.cut = {powerBefore == 70 ? 30 : 70, 0.2f};
        laser->setLaserMaterial(material);
        EXPECT_EQ(Board::cuttingBit()->description.power, material.cut.power);
    };
    const Row rows[] = {
        {"the Setup page's Apply", metricApply},
        {"a laser material's new power", newLaserMaterial},
        {"Undo", [&] { form->editCommands().editUndo(); }},
        {"Redo", [&] { form->editCommands().editRedo(); }},
        {"a posted Undo",
         [&] {
             QMetaObject::invokeMethod(form, [&] { form->editCommands().editUndo(); }, Qt::QueuedConnection);
             QCoreApplication::processEvents();
         }},
        {"a timer's Redo",
         [&] {
             bool ran = false;
             QTimer::singleShot(0, form, [&] {
                 form->editCommands().editRedo();
                 ran = true;
             });
             HeldRenderer::turnUntil([&] { return ran; }, 2000);
         }},
        {"the profile editor's hand-back",
         [&] {
             Carving* region = rectangle(board, 220, 200, 120, 60);
             select(region);
             renderer.settle(board);
             renderer.hold();
             ASSERT_TRUE(BoardEditorLauncher::profileEditor);
             ASSERT_TRUE(BoardEditorLauncher::profileEditor(Surface::TypeExtrude, {region}));
             auto* dock = form->findChild<ProfileEditDockWin*>();
             ASSERT_TRUE(dock);
             ASSERT_TRUE(renderer.startHeld(board));
             heldUpm = board->upm;
             dock->panel()->buttonOk->click();
         }},
    };
    renderer.probeAtStop([] { return Board::cuttingBit()->description.power; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        renderer.settle(board);
        renderer.hold();
        ASSERT_TRUE(renderer.startHeld(board));
        heldUpm = board->upm;
        const int stoppedBefore = renderer.stoppedCount();
        const int bodiesBefore = renderer.bodyCount();
        row.call();
        // Cancelled and joined before the board changed.
        EXPECT_GT(renderer.stoppedCount(), stoppedBefore);
        EXPECT_EQ(renderer.upmAtStop(), heldUpm);
        if (powerBefore >= 0) {
            // The library's tool as it was when the cancel reached the body.
            EXPECT_EQ(renderer.probedAtStop(), powerBefore);
            powerBefore = -1;
        }
        // Asked for again after: a new body runs.
        EXPECT_TRUE(HeldRenderer::turnUntil(
            [&] { return renderer.bodyCount() > bodiesBefore && renderer.holdingCount() > 0; }, 5000));
    }
    renderer.probeAtStop({});
    EXPECT_TRUE(renderer.settle(board));
    EXPECT_FALSE(form->findChild<ProfileEditDockWin*>());
    // The library's tools as the default material makes them, for the tests after.
    laser->setLaserMaterial(LaserMaterial());
    laser.reset();
}

} // namespace

} // namespace commandsweep
