/*
 * Shows the mesh operations' warnings through the shared prompts and hands their boards to the
 * main window's controllers, for tabs or for compiling.
 */
#include "app/MeshDocumentAdapter.h"
#include "mainwindow/CompileController.h"

#include "core/dialogs/Prompts.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainForm.h"

int MeshDocumentAdapter::warning(int id, const QString& arguments, const QStringList& buttons)
{
    // Without buttons, -1 goes in as the last argument and the answer is 0 whatever the prompt
    // returned; otherwise the prompt's value is passed on.
    const int pressed = Prompts::instance().message(Prompts::Kind::Warning, nullptr, id, arguments, buttons, 0,
                                                    buttons.isEmpty() ? -1 : 0);
    return buttons.isEmpty() ? 0 : pressed;
}

void MeshDocumentAdapter::warn(const QString& title, const QString& text)
{
    Prompts::instance().box(Prompts::Kind::Warning, m_form, title, text, {});
}

void MeshDocumentAdapter::openBoard(Board* board)
{
    m_form->documentTabs().createWin(board, nullptr, true);
    m_form->updateActions();
}

void MeshDocumentAdapter::compileBoard(Board* board)
{
    m_form->compiling().fileCompileProject(board);
}
