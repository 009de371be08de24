// The carving commands of the menus, ribbon and tool bars that send one
// carving-information request to the selection, and the window's own
// commands around them: the tilt panel, tabs, pattern replacement, the text
// tool button, lighting, the carving list and the full-area widget.
#include "mainwindow/MainForm.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/ToolsController.h"

#include "board/Board.h"
#include "board/BoardEditorLauncher.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "patterns/Surface.h"
#include "core/Undo.h"
#include "editor/BoardEditor.h"
#include "library/dialogs/PatternTools.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/OperationDialogs.h"
#include "patterns/Pattern.h"
#include "views/GLWin.h"
#include "widgets/StartWizard.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>

namespace {

// Sends one request; `raise` fills the record.
template <typename Raise>
void request(MainForm& form, bool readControls, Raise raise)
{
    CarvingInfo info;
    raise(info);
    form.sendCarvingInfo(&info, readControls);
}

bool hasBoard(const MainForm& form)
{
    const BoardWin* view = form.activeWin();
    return view && view->board();
}

} // namespace

// ---- Requests to the selection ----

void MainForm::regionAction_toggled(bool on)
{
    request(*this, true, [on](CarvingInfo& i) {
        i.region.set = true;
        i.region.value = on;
    });
}

void MainForm::selectSurfacingTool()
{
    request(*this, true, [](CarvingInfo& i) {
        i.surface.set = true;
        i.surface.value = 1;
    });
}

void MainForm::puffing()
{
    request(*this, true, [](CarvingInfo& i) {
        i.surface.set = true;
        i.surface.value = 7;
    });
}

bool MainForm::editPuff(Board* board, Carving* loadFrom, const QList<Carving*>& carvings)
{
    BoardEditorLauncher::PuffAnswer answer;
    const TykPtr<Surface> seed = loadFrom ? loadFrom->surface : TykPtr<Surface>();
    if (!board || !BoardEditorLauncher::puffDialog || !BoardEditorLauncher::puffDialog(board, seed, &answer))
        return false;
    // Each carving records its own region and surface change in the step the
    // double click opened.
    for (Carving* c : carvings) {
        if (!c || !c->canPuff())
            continue;
        if (answer.choice == BoardEditorLauncher::PuffAnswer::RemovePuff) {
            if (c->setRegion(false))
                c->setSurface(TykPtr<Surface>(new Surface()));
            continue;
        }
        const TykPtr<Surface> puff = answer.surfaceFor ? answer.surfaceFor(c) : TykPtr<Surface>();
        if (!puff || !c->setRegion(true) || !c->setSurface(puff))
            continue;
        if (Cut* cut = c->currentCut; cut && answer.heightFor)
            cut->setDepth(Dim(answer.heightFor(c) * board->unitsPerInch()));
    }
    return true;
}

void MainForm::moveToTop()
{
    request(*this, true, [](CarvingInfo& i) { i.moveToTop.set = true; });
}

void MainForm::moveToBottom()
{
    request(*this, true, [](CarvingInfo& i) { i.moveToBottom.set = true; });
}

void MainForm::reverseBit()
{
    request(*this, true, [](CarvingInfo& i) { i.reverseBitToggle = true; });
}

void MainForm::decorateWithTextActionActivated()
{
    request(*this, true, [](CarvingInfo& i) { i.decorate.set = true; });
}

void MainForm::removeTextDecorationActionActivated()
{
    request(*this, true, [](CarvingInfo& i) { i.removeDecoration.set = true; });
}

void MainForm::makePatternActionActivated()
{
    request(*this, true, [](CarvingInfo& i) { i.makePattern.set = true; });
}

void MainForm::makePocketRegion()
{
    if (hasBoard(*this))
        request(*this, true, [](CarvingInfo& i) { i.pocketRegion.set = true; });
    m_tools->setTool(PointerTool);
}

void MainForm::joinUnion()
{
    if (hasBoard(*this))
        request(*this, true, [](CarvingInfo& i) { i.joinUnion.set = true; });
}

void MainForm::editEnvelopeActivated()
{
    if (hasBoard(*this))
        request(*this, true, [](CarvingInfo& i) { i.envelope.set = true; });
}

void MainForm::patternTrajectoryActivated()
{
    if (hasBoard(*this))
        request(*this, true, [](CarvingInfo& i) { i.trajectory.set = true; });
}

void MainForm::tiltChanged()
{
    auto* tilt = dynamic_cast<CarvTiltDialogIF*>(panel(QLatin1String(CarvTiltDialogKey)));
    if (!tilt)
        return;
    request(*this, true, [tilt](CarvingInfo& i) {
        i.tilt.offered = true;
        i.tilt.set = true;
        i.hTilt = tilt->hTilt();
        i.vTilt = tilt->vTilt();
        i.tiltMaskFallThrough = tilt->maskFallThrough();
    });
}

// The dialog's depth is in the board's measure unit; the record's in units.
void MainForm::placeTabsActionActivated()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    auto* tabs = dynamic_cast<TabDialogIF*>(panel(QLatin1String(TabDialogKey)));
    if (!board || !tabs)
        return;
    const int upm = board->upm;
    if (tabs->exec(board->isMetric(), upm, board->faceDepth(0), tabs->placeTabProfile() == 1) != 1)
        return;
    request(*this, true, [tabs, upm](CarvingInfo& i) {
        i.placeTab.set = true;
        i.placeTabWidth = tabs->placeTabWidth();
        i.placeTabHeight = tabs->placeTabHeight();
        i.placeTabDepth = tabs->placeTabDepth() * upm;
        i.placeTabProfile = tabs->placeTabProfile();
    });
}

// ---- Lighting ----

void MainForm::updateLightingPos(QAction* position)
{
    // The order of GLWin's light positions.
    static const char* const positions[] = {"Top Left",     "Top Center",  "Top Right",     "Center Right",
                                            "Center Left",  "Bottom Left", "Bottom Center", "Bottom Right"};
    int chosen = -1;
    for (int p = 0; p < int(std::size(positions)); ++p)
        if (position && position == action(QLatin1String(positions[p])))
            chosen = p;
    GLWin::_lightPos = chosen;
    if (BoardWin* view = activeWin())
        view->update(false);
    request(*this, true, [](CarvingInfo&) {});
}

// ---- Selection commands with logic of their own ----

void MainForm::setUndoState(Undo* history)
{
    // The states are for the history that changed; Undo and Redo follow it
    // only while it is the active view's.
    BoardWin* view = activeWin();
    CommandRegistry::Context context = commandContext(view);
    context.history = history;
    context.activeHistory = view ? view->undoHistory : nullptr;
    m_commands->refresh(CommandRegistry::History, context);
}

void MainForm::replacePattern()
{
    auto* view = qobject_cast<BoardEditor*>(activeWin());
    if (!view)
        return;
    auto* tools = qobject_cast<PatternTools*>(panel(QLatin1String(PatternToolsKey)));
    const Pattern pattern = tools ? tools->selected() : Pattern(QString());
    if (!pattern.body) {
        m_statusLabel->setText(tr("Select a pattern in the library first, then Replace Pattern."));
        statusBar()->clearMessage();
        return;
    }
    if (view->replaceSelectedPattern(pattern)) {
        tools->commitRecent();
        tools->clearSelected();
        clearStatus();
    }
}

void MainForm::carvingCutout()
{
    auto* view = qobject_cast<BoardEditor*>(activeWin());
    if (!view)
        return;
    if (view->selectionHasCutout())
        m_carvingProps->editCutoutActionActivated(true);
    else
        view->carvingCutout();
}

// "Text Along Path" decorates a selected path; otherwise the button chooses
// the text tool.
void MainForm::textToolClicked()
{
    QAction* along = action(QStringLiteral("Text Along Path"));
    QAction* text = action(QStringLiteral("Text Tool"));
    if (along->isEnabled())
        along->trigger();
    else if (text->isEnabled())
        text->trigger();
}

// ---- Tilt panel ----

void MainForm::showTilt()
{
    connect(m_tools.get(), &ToolsController::toolChanged, m_carvingProps.get(), &CarvingPropertiesController::hideTilt,
            Qt::UniqueConnection);
    auto* panelWidget = qobject_cast<QWidget*>(panel(QLatin1String(CarvTiltDialogKey)));
    if (!panelWidget)
        return;
    if (BoardWin* view = activeWin()) {
        view->tiltShown = true;
        view->update(false);
    }
    const QRect frame = geometry();
    panelWidget->move(int(frame.x() + 0.02 * frame.width()),
                      int(frame.y() + 0.92 * frame.height() - panelWidget->height()));
    panelWidget->show();
}

void MainForm::tiltClosing()
{
    m_tools->setTool(PointerTool);
}

void MainForm::setAutoJoin(bool on)
{
    autoJoinFlag = on;
    if (m_tools->currentTool() == BoardTool::TrimTool)
        updateActions(activeWin());
}

// ---- Carving list and the full-area widget ----

void MainForm::showCarvList()
{
    showCarvList(true);
}

void MainForm::showCarvList(bool shown)
{
    auto* list = qobject_cast<QWidget*>(panel(QLatin1String(CarvListWinKey)));
    if (!list)
        return;
    list->setVisible(shown);
    if (shown && m_form.dockTabWidget && m_form.dockTabWidget->indexOf(list) >= 0)
        m_form.dockTabWidget->setCurrentWidget(list);
}

bool MainForm::hideCarvList()
{
    auto* list = qobject_cast<QWidget*>(panel(QLatin1String(CarvListWinKey)));
    if (!list)
        return false;
    const bool wasShown = !list->isHidden();
    list->hide();
    return wasShown;
}

void MainForm::carvListAction_activated()
{
    auto* list = qobject_cast<QWidget*>(panel(QLatin1String(CarvListWinKey)));
    if (list)
        showCarvList(list->isHidden());
}

void MainForm::hideWindow(QWidget* widget)
{
    if (!widget)
        return;
    m_fullAreaWidget = widget;
    m_form.centralWidget->layout()->addWidget(widget);
    m_tabWidget->hide();
    widget->show();
}

void MainForm::showWindow()
{
    if (m_fullAreaWidget) {
        m_form.centralWidget->layout()->removeWidget(m_fullAreaWidget);
        m_fullAreaWidget = nullptr;
    }
    m_tabWidget->show();
}

void MainForm::openPdf(const QString& location)
{
    const QUrl url = QUrl::fromUserInput(location);
    QDesktopServices::openUrl(url);
}

void MainForm::resizeEvent(QResizeEvent* event)
{
    if (m_startWizard) {
        const QSize picture = m_startWizard->pictureSize();
        m_startWizard->setGeometry((width() - picture.width()) / 2, (height() - picture.height()) / 2,
                                   picture.width() + 10, picture.height() + 40);
    }
    RibbonMainWindow::resizeEvent(event);
}

void MainForm::polish() {}
