// The board pages of the document tabs: making a page and its views for a
// board (a split page with a read-only wrapped view for rotary and
// fourth-axis boards), which hosts belong to which page, the view in front,
// the question before a modified board's page closes, closing a page and
// deleting its widgets once nothing paints or renders in them.
#include "mainwindow/DocumentTabsController.h"

#include "mainwindow/ActionIcons.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/MainFormShell.h"

#include "board/Board.h"
#include "core/TykSettings.h"
#include "core/Undo.h"
#include "core/dialogs/Prompts.h"
#include "editor/BoardEditor.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "views/BoardWin.h"
#include "views/FourthAxisBoardWin.h"
#include "views/RotaryBoardWin.h"
#include "widgets/PromptToSaveDlg.h"
#include "widgets/ViewArea.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>

namespace {

constexpr int DeletionRetry = 500;

QString pageTitle(const Board* board, const QString& untitled)
{
    const QString path = board->filePath();
    return path.isEmpty() ? untitled : QFileInfo(path).fileName();
}

BoardWin* hostedView(QWidget* widget)
{
    auto* area = qobject_cast<ViewArea*>(widget);
    return area ? qobject_cast<BoardWin*>(area->child()) : nullptr;
}

BoardWin* hostedBoardView(const ViewArea* host)
{
    return host ? qobject_cast<BoardWin*>(host->child()) : nullptr;
}

// The view that stands in for `view` while one of its edit panels is open, or null.
BoardWin* surrogateOf(const BoardWin* view)
{
    const auto* editor = qobject_cast<const BoardEditor*>(view);
    return editor ? editor->surrogate : nullptr;
}

GLWin::Finish viewFinish(const Board* board)
{
    return GLWin::Finish(qBound(0, board->finish, int(GLWin::HighGloss)));
}

// A new board without a texture of its own takes the saved surface defaults.
void applySurfaceDefaults(Board* board)
{
    board->surfaceTexture = TykSettings::defaultSkinTexture();
    board->coreTexture = TykSettings::defaultCoreTexture();
    board->finish = TykSettings::defaultFinish();
    board->skinDepth = TykSettings::defaultSkinDepth(board->isMetric());
}

} // namespace

DocumentTabsController::DocumentTabsController(MainFormShell& window, Peers peers)
    : m_window(window)
    , m_peers(std::move(peers))
{
}

DocumentTabWidget* DocumentTabsController::createTabs(QWidget* parent)
{
    m_tabWidget = new DocumentTabWidget(parent);
    connect(m_tabWidget, &QTabWidget::currentChanged, this,
            [this](int index) { m_peers.activated(m_tabWidget->widget(index)); });
    m_closeButton = new QToolButton(m_tabWidget);
    m_tabWidget->setCornerWidget(m_closeButton, Qt::TopRightCorner);
    m_closeButton->setIcon(ActionIcons::icon(QStringLiteral(":/Close")));
    m_closeButton->setToolTip(tr("Close Board"));
    connect(m_closeButton, &QToolButton::clicked, this, [this] { m_peers.closeActive(); });
    return m_tabWidget;
}

void DocumentTabsController::followHistory(BoardWin* view)
{
    // Connected on the window: the window drops these connections before
    // its parts are taken down.
    if (view->undoHistory)
        connect(view->undoHistory, &Undo::stateChanged, m_window.ribbon(),
                [this](Undo* history) { m_peers.historyChanged(history); });
}

// ---- Board pages ----

void DocumentTabsController::createWin(Board* board, QImage* picture, bool render)
{
    const QString title = pageTitle(board, tr("Untitled Board"));
    const bool wrapped = board->rotary || board->fourthAxis;

    // The page: one area, or a splitter with the editable area on the left
    // and the read-only wrapped view's area on the right.
    QWidget* page = nullptr;
    ViewArea* area = nullptr;
    ViewArea* partner = nullptr;
    QSplitter* splitter = nullptr;
    if (wrapped) {
        splitter = new QSplitter(m_tabWidget);
        page = splitter;
        m_tabWidget->addTab(splitter, title);
        area = new ViewArea(splitter);
        partner = new ViewArea(splitter);
        splitter->addWidget(area);
        splitter->addWidget(partner);
    } else {
        area = new ViewArea(m_tabWidget);
        page = area;
        m_tabWidget->addTab(area, title);
    }
    registerView(page, area, partner);
    page->installEventFilter(this);

    // The views; a wrapped board renders now whatever `render` says, so that
    // its read-only view has something to show.
    BoardWin* readOnly = nullptr;
    if (wrapped) {
        if (board->rotary)
            readOnly = new RotaryBoardWin(partner);
        else
            readOnly = new FourthAxisBoardWin(partner);
        readOnly->setReadOnly(true);
    }
    auto* view = new BoardEditor(area);
    if (auto* rotaryView = qobject_cast<RotaryBoardWin*>(readOnly))
        connect(board, &Board::rendered, rotaryView, &RotaryBoardWin::doDrawScene);
    else if (auto* fourthAxisView = qobject_cast<FourthAxisBoardWin*>(readOnly))
        connect(board, &Board::rendered, fourthAxisView, &FourthAxisBoardWin::doDrawScene);
    if (wrapped)
        board->render(false, true);
    followHistory(view);

    m_peers.showUnits(board);
    if (picture) {
        board->textureImage = *picture;
        board->hasTexture = true;
    }
    view->setBoard(board);
    m_peers.chooseTexture(board);

    m_peers.applyViewOptions(view);
    view->hide();
    if (readOnly)
        readOnly->hide();

    m_tabWidget->setCurrentWidget(page);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (splitter) {
        const int pane = (splitter->width() - splitter->handleWidth()) / 2;
        if (pane > 0)
            splitter->setSizes({pane, pane});
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    area->setChild(view, view);
    view->show();
    if (readOnly) {
        readOnly->setBoard(board);
        partner->setChild(readOnly, readOnly);
        readOnly->show();
    }

    if (!picture && board->surfaceTexture.isEmpty())
        applySurfaceDefaults(board);
    view->setSurfaceProperties(viewFinish(board));
    if (readOnly)
        readOnly->setSurfaceProperties(viewFinish(board));

    m_peers.activated(page);
    m_peers.restoreViewOptions();
    if (render && !wrapped)
        board->renderInBackground(true);
}

BoardWin* DocumentTabsController::startCreateBoardWin(Board* board)
{
    auto* area = new ViewArea(m_tabWidget);
    m_tabWidget->addTab(area, pageTitle(board, QString()));
    registerView(area, area, nullptr);
    area->installEventFilter(this);
    auto* view = new BoardEditor(area);
    view->setBoard(board);
    area->setChild(view, view);
    followHistory(view);
    return view;
}

void DocumentTabsController::finishCreateBoardWin(BoardWin* view)
{
    auto* area = view ? qobject_cast<ViewArea*>(view->parentWidget()) : nullptr;
    Board* board = view ? view->board() : nullptr;
    if (!area || !board)
        return;
    m_peers.showUnits(board);
    applySurfaceDefaults(board);
    m_peers.applyViewOptions(view);
    view->setSurfaceProperties(viewFinish(board));
    area->show();
    m_tabWidget->setCurrentWidget(area);
    view->show();
    m_peers.activated(area);
    m_peers.restoreViewOptions();
    // The options once more after the page has settled, if the view is still there.
    QPointer<BoardWin> guarded(view);
    QTimer::singleShot(0, this, [this, guarded] {
        if (guarded)
            m_peers.applyViewOptions(guarded);
    });
}

void DocumentTabsController::setActiveWin(BoardWin* view)
{
    auto* area = view ? qobject_cast<ViewArea*>(view->parentWidget()) : nullptr;
    if (!area)
        return;
    QWidget* page = pageOf(area);
    if (page)
        m_tabWidget->setCurrentWidget(page);
    m_peers.activated(page);
}

void DocumentTabsController::setCurrentWindow(QWidget* window)
{
    const int index = window && m_tabWidget ? m_tabWidget->indexOf(window) : -1;
    if (index >= 0)
        m_tabWidget->setCurrentIndex(index);
}

BoardWin* DocumentTabsController::winForBoard(Board* board) const
{
    for (QWidget* page : winList()) {
        ViewArea* area = mainHostOf(page);
        auto* view = area ? qobject_cast<BoardWin*>(area->child()) : nullptr;
        if (view && view->board() == board)
            return view;
    }
    return nullptr;
}

QList<QWidget*> DocumentTabsController::winList() const
{
    QList<QWidget*> pages;
    for (int i = 0; m_tabWidget && i < m_tabWidget->count(); ++i)
        pages.append(m_tabWidget->widget(i));
    return pages;
}

// ---- The view in front ----

BoardWin* DocumentTabsController::activeWin() const
{
    if (!m_tabWidget)
        return nullptr;
    BoardWin* view = hostedBoardView(mainHostOf(m_tabWidget->currentWidget()));
    if (BoardWin* standIn = surrogateOf(view))
        return standIn;
    return view;
}

BoardWin* DocumentTabsController::slaveWin() const
{
    BoardWin* active = activeWin();
    if (!active)
        return nullptr;
    ViewArea* secondary = secondaryHostOf(qobject_cast<ViewArea*>(active->parentWidget()));
    return secondary ? qobject_cast<BoardWin*>(secondary->child()) : nullptr;
}

BoardWin* DocumentTabsController::companionOf(BoardWin* view) const
{
    auto* host = view ? qobject_cast<ViewArea*>(view->parentWidget()) : nullptr;
    ViewArea* secondary = host ? secondaryHostOf(host) : nullptr;
    return secondary ? qobject_cast<BoardWin*>(secondary->child()) : nullptr;
}

BoardWin* DocumentTabsController::showPageHost(QWidget* page)
{
    ViewArea* newHost = mainHostOf(page);
    // A stand-in view hears when its document stops and starts being shown.
    if (BoardWin* standIn = surrogateOf(hostedBoardView(m_viewHost)))
        emit standIn->shownChanged(false);
    m_viewHost = newHost;
    if (BoardWin* standIn = surrogateOf(hostedBoardView(m_viewHost)))
        emit standIn->shownChanged(true);
    return hostedBoardView(m_viewHost);
}

void DocumentTabsController::showCloseButton(const QWidget* page)
{
    if (m_closeButton)
        m_closeButton->setVisible(page != nullptr);
}

// ---- The view registry ----

void DocumentTabsController::registerView(QWidget* page, ViewArea* mainHost, ViewArea* secondaryHost)
{
    m_pageHosts.insert(page, mainHost);
    m_hostPages.insert(mainHost, page);
    m_secondaryHosts.insert(mainHost, secondaryHost);
}

void DocumentTabsController::unregisterView(QWidget* page)
{
    ViewArea* host = m_pageHosts.take(page);
    if (!host)
        return;
    m_hostPages.remove(host);
    m_secondaryHosts.remove(host);
    if (m_viewHost == host)
        m_viewHost = nullptr;
}

// ---- Closing board pages ----

bool DocumentTabsController::promptSave(ViewArea* area)
{
    BoardWin* view = area ? qobject_cast<BoardWin*>(area->child()) : nullptr;
    Board* board = view ? view->board() : nullptr;
    const auto modified = [board] { return board->undoHistory() && board->undoHistory()->modified; };
    if (!board || !modified())
        return true;
    if (QWidget* page = pageOf(area))
        m_tabWidget->setCurrentWidget(page);
    // With several boards open the question names the one it is about: its
    // file, or the name it was given while it has none, or else its name (a
    // new board's default, as "Board") or page's title, with its size.
    QString name = QFileInfo(board->filePath()).fileName();
    if (name.isEmpty() && board->name() != board->defaultName())
        name = board->name();
    if (name.isEmpty()) {
        const double upm = board->upm > 0 ? board->upm : 1;
        const QWidget* page = pageOf(area);
        const int index = page ? m_tabWidget->indexOf(page) : -1;
        name = tr("%1, %2 x %3 %4")
                   .arg(!board->name().isEmpty() ? board->name()
                        : index >= 0             ? m_tabWidget->tabText(index)
                                                 : tr("Untitled Board"))
                   .arg(board->faceWidthUnits(0) / upm, 0, 'g', 4)
                   .arg(board->faceHeightUnits(0) / upm, 0, 'g', 4)
                   .arg(board->isMetric() ? tr("cm") : tr("in"));
    }
    const QString message =
        name.isEmpty() ? tr("Your board has changed.  Do you want to save these changes?")
                       : tr("Your board \"%1\" has changed.  Do you want to save these changes?").arg(name.toHtmlEscaped());
    PromptToSaveDlg dialog(message, tr("Save Changes"), m_window.ribbon(), "PromptToSaveDlg", true);
    switch (Prompts::instance().dialog(&dialog, QStringLiteral("PromptToSaveDlg"))) {
    case PromptToSaveDlg::Cancelled: return false;
    case PromptToSaveDlg::Save:
        // A cancelled file dialog or a failed write leaves the mark: the page stays.
        m_peers.saveActive();
        return !modified();
    default: return true;
    }
}

bool DocumentTabsController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && pageCloseEvent(watched, event))
        return true;
    return QObject::eventFilter(watched, event);
}

bool DocumentTabsController::pageCloseEvent(QObject* watched, QEvent* event)
{
    auto* page = qobject_cast<QWidget*>(watched);
    if (!page || !m_tabWidget || m_tabWidget->indexOf(page) < 0)
        return false;
    if (!qobject_cast<ViewArea*>(page) && !mainHostOf(page))
        return false;
    // The window's close reads the answer to stop at the first kept board.
    m_lastSavePrompt = closePage(page);
    if (!m_lastSavePrompt) {
        event->ignore();
        return true;
    }
    return false;
}

bool DocumentTabsController::closePage(QWidget* page)
{
    auto* area = mainHostOf(page);
    if (!area)
        area = qobject_cast<ViewArea*>(page);
    if (!area)
        return false;
    if (!promptSave(area))
        return false;

    ViewArea* partner = secondaryHostOf(area);
    const int index = m_tabWidget->indexOf(page);
    if (index >= 0)
        m_tabWidget->removeTab(index);
    QList<QWidget*> widgets{area};
    if (partner)
        widgets.append(partner);
    if (page != area)
        widgets.append(page);
    // Kept by the window until deleted: nothing of a closed page shows.
    for (QWidget* widget : widgets) {
        widget->hide();
        widget->setParent(m_window.ribbon());
        widget->move(0, 0);
    }
    if (!m_pendingDeletions.contains(area))
        m_pendingDeletions.append(widgets);
    unregisterView(page);
    if (m_deletionTimer == 0)
        m_deletionTimer = startTimer(DeletionRetry, Qt::CoarseTimer);
    return true;
}

bool DocumentTabsController::closeAllPages()
{
    for (QWidget* page : winList()) {
        if (!mainHostOf(page) && !qobject_cast<ViewArea*>(page))
            continue;
        m_lastSavePrompt = true;
        // The page's close asks to save and takes its tab away at once; its
        // deletion waits for the event loop. No loop turns here: a close
        // handler that ran one could meet its own window's deletion.
        const bool closed = page->close();
        if (!closed || !m_lastSavePrompt) {
            // The user kept this board: the window and the boards after it stay.
            m_lastSavePrompt = true;
            return false;
        }
    }
    return true;
}

void DocumentTabsController::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id != 0 && id == m_deletionTimer) {
        killTimer(id);
        m_deletionTimer = 0;
        deletePendingWidgets();
        return;
    }
    QObject::timerEvent(event);
}

void DocumentTabsController::deletePendingWidgets()
{
    // Splitters, read-only views and empty areas go first: a read-only view
    // shows the board that the editable view beside it owns and deletes.
    bool retry = false;
    for (int walk = 0; walk < 2; ++walk) {
        const bool editableWalk = walk == 1;
        for (qsizetype i = 0; i < m_pendingDeletions.size();) {
            QWidget* widget = m_pendingDeletions.at(i);
            BoardWin* view = hostedView(widget);
            const bool editable = view && !view->isReadOnly();
            if (editable != editableWalk) {
                ++i;
                continue;
            }
            bool busy = view && view->isPainting();
            if (editable && !busy) {
                // A read-only view of the same board that is still painting
                // keeps the board, and so this view, alive.
                for (QWidget* other : std::as_const(m_pendingDeletions)) {
                    BoardWin* otherView = hostedView(other);
                    if (other != widget && otherView && otherView->board() == view->board())
                        busy = true;
                }
            }
            if (busy) {
                view->enableRender(false);
                view->cancelRender();
                retry = true;
                ++i;
                continue;
            }
            if (editable && view->board() && !view->notOwner) {
                // No render task of the board may outlive it, nor stay tracked.
                Board* board = view->board();
                board->cancelTasks();
                board->waitTasks();
                m_peers.untrackTask(&board->renderTasks);
            }
            m_pendingDeletions.removeAt(i);
            delete widget;
        }
    }
    if (retry && m_deletionTimer == 0)
        m_deletionTimer = startTimer(DeletionRetry, Qt::CoarseTimer);
}
