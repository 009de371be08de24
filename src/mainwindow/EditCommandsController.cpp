/*
 * Carries out the edit commands on the view that is in front when the command runs; the view is
 * looked up afresh each time. Commands take one of three paths: a direct call on the active
 * BoardEditor through onActiveEditor, a CarvingInfo record that request fills and sends to the
 * window, or a callback in m_peers for work the window's other parts do. Undo and redo also
 * compare the board's size before and after, so that the setup display can follow. The states of
 * the undo, redo and paste commands are refreshed through the command registry, with a context
 * built for the active view.
 */
#include "mainwindow/EditCommandsController.h"

#include "board/Board.h"
#include "board/CarvingInfo.h"
#include "editor/BoardEditor.h"
#include "library/dialogs/PatternTools.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/OperationDialogs.h"
#include "patterns/Pattern.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "views/BoardTool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

#include <utility>

namespace {

// Runs one operation of the active view's editor, if there is one.
template <typename Result, typename... Params, typename... Args>
void onActiveEditor(BoardWin* active, Result (BoardEditor::*operation)(Params...), Args... args)
{
    // The cast gives null both for no view and for a view of another class, so without an editor
    // in front the command silently does nothing.
    if (auto* view = qobject_cast<BoardEditor*>(active))
        (view->*operation)(args...);
}

// What the Board Setup page shows of a board's size: its unit and its
// lengths in board units.
struct SetupSize {
    // The defaults stand for no board; two such records compare equal, so nothing counts as
    // resized.
    int measureSystem = -1, width = 0, height = 0, depth = 0;
    // All four fields take part, so a change of unit alone counts as a new size even when the
    // lengths stay the same.
    bool operator==(const SetupSize&) const = default;
};

SetupSize setupSize(const Board* board)
{
    if (!board)
        return {};
    // The values fill the fields by position. All of them are integers, so a swapped pair would
    // still compile.
    return {int(board->measureSystem), board->faceWidthUnits(0), board->faceHeightUnits(0), board->faceDepthUnits(0)};
}

} // namespace

EditCommandsController::EditCommandsController(MainFormShell& window, Peers peers)
    : m_window(window)
    , m_peers(std::move(peers))
{
}

BoardWin* EditCommandsController::activeWin() const
{
    return m_window.activeView();
}

// ---- Their states ----

void EditCommandsController::setUndoState(Undo* history)
{
    // The states are for the history that changed; Undo and Redo follow it
    // only while it is the active view's.
    BoardWin* view = activeWin();
    // Both histories go along so that a change behind the active view can be told apart: if board
    // A's history changes while B is in front, history is A's and activeHistory is B's. With no
    // view in front, activeHistory is null.
    CommandRegistry::Context context = m_peers.context(view);
    context.history = history;
    context.activeHistory = view ? view->undoHistory : nullptr;
    m_peers.commands().refresh(CommandRegistry::History, context);
}

void EditCommandsController::updatePasteAction()
{
    m_peers.commands().refresh(CommandRegistry::Clipboard, m_peers.context(activeWin()));
}

template <typename Raise> void EditCommandsController::request(Raise raise)
{
    // Each request starts from a fresh record, so the selection is asked only for what raise
    // marks. The record lives on the stack, and raise runs before this method returns, which lets
    // callers capture local values.
    CarvingInfo info;
    raise(info);
    m_window.sendSelectionRecord(&info, true);
}

bool EditCommandsController::hasBoard() const
{
    const BoardWin* view = activeWin();
    return view && view->board();
}

// ---- Edit commands ----

// An undone or redone resize gives the board another size or unit (and the
// skin another number): the Board Setup page then shows the board as it is,
// as after Apply (its size part alone: the whole page's refresh would also
// bring a laser board's ribbon to its Laser page), rather than offer the old
// size in the old unit.
void EditCommandsController::undoOrRedo(void (BoardEditor::*operation)())
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    // Taken as a copy before the operation, because the board object itself is changed in place.
    const SetupSize before = setupSize(board);
    onActiveEditor(view, operation);
    // The board is read again only if the same view is still in front after the operation. Undoing
    // a resize from 600 to 400 units wide makes the records differ and reports it; undoing an edit
    // that leaves size and unit alone reports nothing.
    if (board && activeWin() == view && setupSize(board) != before)
        m_peers.boardResized(view, board);
}

void EditCommandsController::editUndo()
{
    undoOrRedo(&BoardEditor::editUndo);
}

void EditCommandsController::editRedo()
{
    undoOrRedo(&BoardEditor::editRedo);
}

void EditCommandsController::editCopy()
{
    onActiveEditor(activeWin(), &BoardEditor::editCopy);
}

void EditCommandsController::editCut()
{
    onActiveEditor(activeWin(), &BoardEditor::editCut);
}

void EditCommandsController::editPaste()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // An image on the clipboard wins over the editor's own paste, and this path does not check for
    // an editor first.
    if (data && data->hasImage()) {
        m_peers.pasteImage();
        return;
    }
    onActiveEditor(activeWin(), &BoardEditor::editPaste);
}

void EditCommandsController::editDuplicate()
{
    onActiveEditor(activeWin(), &BoardEditor::editDuplicate);
}

void EditCommandsController::editDelete()
{
    onActiveEditor(activeWin(), &BoardEditor::editDelete);
}

void EditCommandsController::editSelectAll()
{
    onActiveEditor(activeWin(), &BoardEditor::editSelectAll);
}

void EditCommandsController::editText()
{
    onActiveEditor(activeWin(), &BoardEditor::editText);
}

void EditCommandsController::groupCarvings()
{
    onActiveEditor(activeWin(), &BoardEditor::makeGroup);
}

void EditCommandsController::groupCarvingsAction_activated()
{
    groupCarvings();
}

void EditCommandsController::ungroupCarvings()
{
    onActiveEditor(activeWin(), &BoardEditor::ungroup);
}

void EditCommandsController::ungroupCarvingsAction_activated()
{
    ungroupCarvings();
}

void EditCommandsController::groupAnchorActivated()
{
    onActiveEditor(activeWin(), &BoardEditor::anchorGroup);
}

void EditCommandsController::removeCutout()
{
    onActiveEditor(activeWin(), &BoardEditor::removeSelectedCutout);
}

void EditCommandsController::booleanUnion()
{
    // The number selects the operation: 0 union, 1 subtract, 2 intersect, 3 exclude. The four
    // commands differ only in it, so it must stay in step with applyBooleanOp.
    onActiveEditor(activeWin(), &BoardEditor::applyBooleanOp, 0);
}

void EditCommandsController::booleanSubtract()
{
    onActiveEditor(activeWin(), &BoardEditor::applyBooleanOp, 1);
}

void EditCommandsController::booleanIntersect()
{
    onActiveEditor(activeWin(), &BoardEditor::applyBooleanOp, 2);
}

void EditCommandsController::booleanExclude()
{
    onActiveEditor(activeWin(), &BoardEditor::applyBooleanOp, 3);
}

void EditCommandsController::cropPattern()
{
    onActiveEditor(activeWin(), &BoardEditor::cropPatternToSelection);
}

void EditCommandsController::cleanUpPattern()
{
    onActiveEditor(activeWin(), &BoardEditor::cleanUpSelectedPattern);
}

void EditCommandsController::vectorize()
{
    onActiveEditor(activeWin(), &BoardEditor::vectorize);
}

void EditCommandsController::makeVectorGroup()
{
    onActiveEditor(activeWin(), &BoardEditor::makeVectorGroup);
}

// ---- Requests to the selection ----

void EditCommandsController::regionAction_toggled(bool on)
{
    // Switching off is a request too: set marks the field as meant, and value carries the state,
    // so off goes out as set true with value false.
    request([on](CarvingInfo& i) {
        i.region.set = true;
        i.region.value = on;
    });
}

void EditCommandsController::selectSurfacingTool()
{
    request([](CarvingInfo& i) {
        i.surface.set = true;
        i.surface.value = 1;
    });
}

void EditCommandsController::puffing()
{
    // Uses the same field as selectSurfacingTool with another value, so one record can ask for
    // only one of the two.
    request([](CarvingInfo& i) {
        i.surface.set = true;
        i.surface.value = 7;
    });
}

void EditCommandsController::moveToTop()
{
    request([](CarvingInfo& i) { i.moveToTop.set = true; });
}

void EditCommandsController::moveToBottom()
{
    request([](CarvingInfo& i) { i.moveToBottom.set = true; });
}

void EditCommandsController::reverseBit()
{
    request([](CarvingInfo& i) { i.reverseBitToggle = true; });
}

void EditCommandsController::decorateWithTextActionActivated()
{
    request([](CarvingInfo& i) { i.decorate.set = true; });
}

void EditCommandsController::removeTextDecorationActionActivated()
{
    request([](CarvingInfo& i) { i.removeDecoration.set = true; });
}

void EditCommandsController::makePatternActionActivated()
{
    request([](CarvingInfo& i) { i.makePattern.set = true; });
}

void EditCommandsController::makePocketRegion()
{
    if (hasBoard())
        request([](CarvingInfo& i) { i.pocketRegion.set = true; });
    // Outside the board check on purpose of order: the request goes out first, and the pointer
    // tool is chosen even when there is no board.
    m_peers.setTool(BoardTool::PointerTool);
}

void EditCommandsController::joinUnion()
{
    if (hasBoard())
        request([](CarvingInfo& i) { i.joinUnion.set = true; });
}

void EditCommandsController::editEnvelopeActivated()
{
    if (hasBoard())
        request([](CarvingInfo& i) { i.envelope.set = true; });
}

void EditCommandsController::patternTrajectoryActivated()
{
    if (hasBoard())
        request([](CarvingInfo& i) { i.trajectory.set = true; });
}

void EditCommandsController::tiltChanged()
{
    // A missing panel and one that lacks this interface both give null, and then nothing is sent.
    auto* tilt = dynamic_cast<CarvTiltDialogIF*>(m_window.panel(QLatin1String(SideDockController::CarvTiltDialogKey)));
    if (!tilt)
        return;
    // Both angles and the mask choice are sent together, whichever of them changed.
    request([tilt](CarvingInfo& i) {
        i.tilt.offered = true;
        i.tilt.set = true;
        i.hTilt = tilt->hTilt();
        i.vTilt = tilt->vTilt();
        i.tiltMaskFallThrough = tilt->maskFallThrough();
    });
}

// The dialog's depth is in the board's measure unit; the record's in units.
void EditCommandsController::placeTabsActionActivated()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    auto* tabs = dynamic_cast<TabDialogIF*>(m_window.panel(QLatin1String(SideDockController::TabDialogKey)));
    if (!board || !tabs)
        return;
    // Copied before the dialog runs, so the depth is scaled by the same number the dialog was
    // given and the board is not needed afterwards.
    const int upm = board->upm;
    // Any result other than 1 ends the command without a request.
    if (tabs->exec(board->isMetric(), upm, board->faceDepth(0), tabs->placeTabProfile() == 1) != 1)
        return;
    request([tabs, upm](CarvingInfo& i) {
        i.placeTab.set = true;
        i.placeTabWidth = tabs->placeTabWidth();
        i.placeTabHeight = tabs->placeTabHeight();
        // With 1000 units per measure, a dialog depth of 0.25 goes out as 250.
        i.placeTabDepth = tabs->placeTabDepth() * upm;
        i.placeTabProfile = tabs->placeTabProfile();
    });
}

// ---- Commands with logic of their own ----

void EditCommandsController::replacePattern()
{
    auto* view = qobject_cast<BoardEditor*>(activeWin());
    if (!view)
        return;
    auto* tools = qobject_cast<PatternTools*>(m_window.panel(QLatin1String(SideDockController::PatternToolsKey)));
    const Pattern pattern = tools ? tools->selected() : Pattern(QString());
    if (!pattern.body) {
        m_window.setStatus(tr("Select a pattern in the library first, then Replace Pattern."));
        return;
    }
    // Only a successful replacement records the pattern as recent and clears the choice and
    // status; after a refusal the pattern stays selected for another try.
    if (view->replaceSelectedPattern(pattern)) {
        tools->commitRecent();
        tools->clearSelected();
        m_peers.clearStatus();
    }
}

void EditCommandsController::carvingCutout()
{
    auto* view = qobject_cast<BoardEditor*>(activeWin());
    if (!view)
        return;
    // A selection that already has a cutout opens it for editing; otherwise the editor handles the
    // command itself.
    if (view->selectionHasCutout())
        m_peers.editCutout(true);
    else
        view->carvingCutout();
}

// ---- Tilt panel ----

void EditCommandsController::showTilt()
{
    m_peers.hideTiltOnToolChange();
    auto* panelWidget = qobject_cast<QWidget*>(m_window.panel(QLatin1String(SideDockController::CarvTiltDialogKey)));
    if (!panelWidget)
        return;
    if (BoardWin* view = activeWin()) {
        // Set before the update, so that the redraw it asks for already finds the flag.
        view->tiltShown = true;
        view->update(false);
    }
    const QRect frame = m_window.ribbon()->geometry();
    // The left edge sits 2% in from the window's left and the bottom edge 92% of the way down. For
    // a window at 100, 50 sized 1000 by 800 and a panel 200 high, that is x 120 and y 586. Moving
    // before showing keeps the panel from appearing at its old place first.
    panelWidget->move(int(frame.x() + 0.02 * frame.width()),
                      int(frame.y() + 0.92 * frame.height() - panelWidget->height()));
    panelWidget->show();
}

void EditCommandsController::tiltClosing()
{
    m_peers.setTool(BoardTool::PointerTool);
}
