// Which commands the window offers for the board view in front: the check
// marks of the view options, the enabled states of the actions and tool
// buttons by the kind of board shown, and the context menus built from the
// enabled actions of the registry's context-menu table.
#include "mainwindow/MainForm.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/MainFormBoardHost.h"
#include "mainwindow/ToolsController.h"

#include "mainwindow/providers/FileProviders.h"

#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/CarvingInfo.h"
#include "core/Undo.h"
#include "mainwindow/ComboToolButton.h"
#include "views/BoardWin.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolButton>

#include <iterator>

namespace {

// Set while updateActions sets check marks: the toggled signals that raises
// must not start another round.
bool settingCheckMarks = false;

} // namespace

void MainForm::updateActions()
{
    updateActions(activeWin());
}

void MainForm::updateActions(BoardWin* view)
{
    Board* board = view ? view->board() : nullptr;

    if (view && !settingCheckMarks) {
        // 1. The check marks follow the view's options, Undo and Redo the
        // view's history when it is the active one's: their rules.
        settingCheckMarks = true;
        m_commands->refresh(CommandRegistry::Shown, m_commands->context(view));
        m_viewSettings->showViewChoices(view);
        settingCheckMarks = false;

        // 2. The ribbon shows the view's selection.
        CarvingInfo empty;
        m_carvingProps->setCarvingInfo(board, &empty);
        if (board)
            BoardCarving::updateCarvingInfo(board, m_boardHost.get());
    }

    // 3. The enabled states by the kind of board: the actions by their
    // rules (the light positions each by its own, their group left
    // enabled), the tool buttons that show them here.
    const CommandRegistry::Context kind = m_commands->context(view);
    const bool plain = kind.plain();
    const bool notSubEditor = view && !(board && (board->editorBoard || board->envelopeBoard));
    const bool drawing = view && !(board && (board->envelopeBoard || board->trajectoryBoard));
    m_commands->refresh(CommandRegistry::Kinds, kind);
    m_tools->enableButtons(plain, drawing);
    m_viewSettings->enableViewButtons(plain, notSubEditor);

    m_editCommands->updatePasteAction();
}
