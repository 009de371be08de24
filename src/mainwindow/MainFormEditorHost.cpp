// What the board editor asks of the main window beyond its tools: its
// message boxes, shown through the window's prompts.
#include "core/dialogs/Prompts.h"
#include "mainwindow/MainForm.h"

int MainForm::message(int kind, int id, const QString& args, const QStringList& buttons, int defaultButton,
                      int escapeButton)
{
    Prompts::Kind k = Prompts::Kind::Warning;
    switch (kind) {
    case 1: k = Prompts::Kind::Question; break;
    case 2: k = Prompts::Kind::Information; break;
    case 3: k = Prompts::Kind::Critical; break;
    default: break;
    }
    return Prompts::instance().message(k, this, id, args, buttons, defaultButton, escapeButton);
}
