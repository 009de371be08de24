// The board pages of the document tabs: making a page and its views for a
// board (a split page with a read-only wrapped view for rotary and
// fourth-axis boards), finding the view of a board, the question before a
// modified board's page closes, closing a page and deleting its widgets once
// nothing paints or renders in them.
#include "mainwindow/MainForm.h"

#include "core/Undo.h"
#include "core/dialogs/Prompts.h"
#include "editor/BoardEditor.h"
#include "mainwindow/DocumentTabWidget.h"
#include "views/BoardWin.h"
#include "views/FourthAxisBoardWin.h"
#include "views/RotaryBoardWin.h"
#include "widgets/PromptToSaveDlg.h"
#include "widgets/ViewArea.h"

#include "board/Board.h"
#include "core/TykSettings.h"
#include "core/Undo.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QTimer>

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

} // namespace

void MainForm::setUnitLabels(const Board* board)
{
    const QString unit = board->measureSystem == Board::Inches ? tr("in") : tr("cm");
    for (QLabel* label : m_unitLabels) {
        if (label)
            label->setText(unit);
    }
}

void MainForm::applySurfaceDefaults(Board* board)
{
    board->surfaceTexture = TykSettings::defaultSkinTexture();
    board->coreTexture = TykSettings::defaultCoreTexture();
    board->finish = TykSettings::defaultFinish();
    board->skinDepth = TykSettings::defaultSkinDepth(board->isMetric());
}

namespace {

// The board view's history keeps the undo and redo actions in step.
void connectUndo(MainForm* form, BoardWin* view)
{
    if (view->undoHistory)
        QObject::connect(view->undoHistory, &Undo::stateChanged, form, &MainForm::setUndoState);
}

GLWin::Finish viewFinish(const Board* board)
{
    return GLWin::Finish(qBound(0, board->finish, int(GLWin::HighGloss)));
}

} // namespace

void MainForm::createWin(Board* board, QImage* picture, bool render)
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
    connectUndo(this, view);

    setUnitLabels(board);
    if (picture) {
        board->textureImage = *picture;
        board->hasTexture = true;
    }
    view->setBoard(board);

    QAction* lithophaneTexture = action(QStringLiteral("Lithopane Texture"));
    if (lithophaneTexture && lithophaneTexture->isVisible()) {
        if (board->lithophane && GLWin::s_glVersion >= 2.1f)
            markOption("Lithopane Texture", true);
        else if (lithophaneTexture->isChecked())
            markOption("Board Texture", true);
    }

    updateBoardOptions(view);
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

    windowActivated(page);
    setBoardWinOptions();
    if (render && !wrapped)
        board->renderInBackground(true);
}

BoardWin* MainForm::startCreateBoardWin(Board* board)
{
    auto* area = new ViewArea(m_tabWidget);
    m_tabWidget->addTab(area, pageTitle(board, QString()));
    registerView(area, area, nullptr);
    area->installEventFilter(this);
    auto* view = new BoardEditor(area);
    view->setBoard(board);
    area->setChild(view, view);
    connectUndo(this, view);
    return view;
}

void MainForm::finishCreateBoardWin(BoardWin* view)
{
    auto* area = view ? qobject_cast<ViewArea*>(view->parentWidget()) : nullptr;
    Board* board = view ? view->board() : nullptr;
    if (!area || !board)
        return;
    setUnitLabels(board);
    applySurfaceDefaults(board);
    updateBoardOptions(view);
    view->setSurfaceProperties(viewFinish(board));
    area->show();
    m_tabWidget->setCurrentWidget(area);
    view->show();
    windowActivated(area);
    setBoardWinOptions();
    // The options once more after the page has settled, if the view is still there.
    QPointer<BoardWin> guarded(view);
    QTimer::singleShot(0, this, [this, guarded] {
        if (guarded)
            updateBoardOptions(guarded);
    });
}

void MainForm::setActiveWin(BoardWin* view)
{
    auto* area = view ? qobject_cast<ViewArea*>(view->parentWidget()) : nullptr;
    if (!area)
        return;
    QWidget* page = pageOf(area);
    if (page)
        m_tabWidget->setCurrentWidget(page);
    windowActivated(page);
}

BoardWin* MainForm::winForBoard(Board* board) const
{
    for (QWidget* page : winList()) {
        ViewArea* area = mainHostOf(page);
        auto* view = area ? qobject_cast<BoardWin*>(area->child()) : nullptr;
        if (view && view->board() == board)
            return view;
    }
    return nullptr;
}

QList<QWidget*> MainForm::winList() const
{
    QList<QWidget*> pages;
    for (int i = 0; m_tabWidget && i < m_tabWidget->count(); ++i)
        pages.append(m_tabWidget->widget(i));
    return pages;
}

bool MainForm::promptSave(ViewArea* area)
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
    PromptToSaveDlg dialog(message, tr("Save Changes"), this, "PromptToSaveDlg", true);
    switch (Prompts::instance().dialog(&dialog, QStringLiteral("PromptToSaveDlg"))) {
    case PromptToSaveDlg::Cancelled: return false;
    case PromptToSaveDlg::Save:
        // A cancelled file dialog or a failed write leaves the mark: the page stays.
        fileSave();
        return !modified();
    default: return true;
    }
}

bool MainForm::pageCloseEvent(QObject* watched, QEvent* event)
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

bool MainForm::closePage(QWidget* page)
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
    for (QWidget* widget : widgets) {
        widget->hide();
        widget->setParent(this);
        widget->move(0, 0);
    }
    if (!m_pendingDeletions.contains(area))
        m_pendingDeletions.append(widgets);
    unregisterView(page);
    if (m_deletionTimer == 0)
        m_deletionTimer = startTimer(DeletionRetry, Qt::CoarseTimer);
    return true;
}

void MainForm::deletePendingWidgets()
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
                untrackTask(&board->renderTasks);
            }
            m_pendingDeletions.removeAt(i);
            delete widget;
        }
    }
    if (retry && m_deletionTimer == 0)
        m_deletionTimer = startTimer(DeletionRetry, Qt::CoarseTimer);
}
