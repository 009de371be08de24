/*
 * Finds the installed view host as an editor host and supplies default bodies for its message box
 * and text dialog calls, which an implementation can override.
 */
#include "editor/EditorHost.h"

#include "core/dialogs/TykMessageBox.h"
#include "text/TextDialog.h"

EditorHost* EditorHost::instance()
{
    return dynamic_cast<EditorHost*>(ViewHost::instance());
}

int EditorHost::message(int kind, int id, const QString& args, const QStringList& buttons, int defaultButton,
                        int escapeButton)
{
    // Labels missing from the list become empty strings, except the first, which falls back to OK;
    // entries past the third are ignored.
    const QString b0 = buttons.value(0, QStringLiteral("OK"));
    const QString b1 = buttons.value(1), b2 = buttons.value(2);
    switch (kind) {
    case 1: return TykMessageBox::question(mainWindow(), id, args, b0, b1, b2, defaultButton, escapeButton);
    case 2: return TykMessageBox::information(mainWindow(), id, args, b0, b1, b2, defaultButton, escapeButton);
    case 3: return TykMessageBox::critical(mainWindow(), id, args, b0, b1, b2, defaultButton, escapeButton);
    default: return TykMessageBox::warning(mainWindow(), id, args, b0, b1, b2, defaultButton, escapeButton);
    }
}

int EditorHost::runTextDialog(TextDialog* dialog, BoardWin* view)
{
    return dialog ? dialog->exec(view) : 0;
}
