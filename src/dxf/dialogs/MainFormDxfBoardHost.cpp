// The DXF import's board host over the main window.
#include "dxf/dialogs/MainFormDxfBoardHost.h"

#include "board/Board.h"
#include "core/dialogs/Prompts.h"
#include "editor/CarvList.h"
#include "editor/CarvListWin.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainForm.h"
#include "views/BoardWin.h"

// Gives null when there is no main window, so the caller has to allow for a board without a view.
BoardViewLink* MainFormDxfBoardHost::startCreateBoardWin(Board* board)
{
    return _form ? _form->documentTabs().startCreateBoardWin(board) : nullptr;
}

void MainFormDxfBoardHost::finishCreateBoardWin(BoardViewLink* view)
{
    // The import knows views only as BoardViewLink; one that is not a BoardWin is ignored.
    if (auto* win = dynamic_cast<BoardWin*>(view); win && _form)
        _form->documentTabs().finishCreateBoardWin(win);
}

void MainFormDxfBoardHost::refreshCarving(CarvingNode* node)
{
    if (!_form)
        return;
    // The cast gives null when the dock has no such panel or holds another kind of widget, and the
    // refresh is then skipped.
    if (auto* win =
            qobject_cast<CarvListWin*>(_form->sideDock().panel(QLatin1String(SideDockController::CarvListWinKey))))
        win->list()->refresh(node);
}

void MainFormDxfBoardHost::updateActions()
{
    if (_form)
        _form->updateActions();
}

QString MainFormDxfBoardHost::machineTarget() const
{
    BoardWin* view = _form ? _form->activeWin() : nullptr;
    // An empty string stands for no window, no active view or a view without a board.
    return view && view->board() ? view->board()->machineTarget : QString();
}

void MainFormDxfBoardHost::importError(const QString& text)
{
    Prompts::instance().message(Prompts::Kind::Critical, _form, 80, text, {});
}
