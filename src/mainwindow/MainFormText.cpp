// The main window's side of the board editor's text and keyhole tools: the
// window's text dialog, run through the prompts on the view that shows its
// preview, and the keyhole dialog of the operation dialogs.
#include "core/dialogs/Prompts.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OperationDialogs.h"

#include "board/Board.h"
#include "text/TextDialog.h"

#include <memory>

TextDialog* MainForm::textDialog()
{
    return qobject_cast<TextDialog*>(panel(QLatin1String(TextDialogKey)));
}

int MainForm::runTextDialog(TextDialog* dialog, BoardWin* view)
{
    if (!dialog)
        return 0;
    dialog->execView = view;
    const int result = Prompts::instance().dialog(dialog, QStringLiteral("TextDialog"));
    dialog->execView = nullptr;
    return result;
}

bool MainForm::keyholeDialog(Board* board, int face, KeyholeAnswer* answer)
{
    OperationDialogProvider* provider = OperationDialogProvider::instance();
    if (!board || !answer || !provider)
        return false;
    std::unique_ptr<KeyholeDialogIF> dialog = provider->createKeyholeDialog(board, face, this);
    if (!dialog || Prompts::instance().dialog(dynamic_cast<QDialog*>(dialog.get()), QStringLiteral("KeyholeDialog")) != 1)
        return false;
    answer->bit = dialog->bit();
    answer->depth = dialog->depth();
    const TykMath::Vector2d slot = dialog->slotVector();
    answer->slot = QPointF(slot.x, slot.y);
    return true;
}
