/*
 * Gives the selection commands one place to ask the user something. Callers go through instance(),
 * which returns the installed object or else the built-in one, and its virtual methods then run
 * modal boxes or the clean-up dialog.
 */
#include "editor/CommandDialogs.h"

#include "patterns/Pattern.h"
#include "patterns/dialogs/PatternCleanupDialog.h"

#include <QMessageBox>

namespace {
CommandDialogs s_builtIn;
CommandDialogs* s_installed = nullptr;
} // namespace

CommandDialogs::~CommandDialogs()
{
    // Keeps instance() from handing out a destroyed object; destroying one that is not installed
    // changes nothing.
    if (s_installed == this)
        s_installed = nullptr;
}

CommandDialogs* CommandDialogs::instance()
{
    return s_installed ? s_installed : &s_builtIn;
}

void CommandDialogs::setInstance(CommandDialogs* dialogs)
{
    s_installed = dialogs == &s_builtIn ? nullptr : dialogs;
}

bool CommandDialogs::message(QWidget* parent, Kind kind, const QString& title, const QString& text)
{
    switch (kind) {
    case Question:
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    case Information:
        QMessageBox::information(parent, title, text);
        return true;
    case Warning:
    default:
        QMessageBox::warning(parent, title, text);
        return true;
    }
}

bool CommandDialogs::cleanUpPattern(QWidget* parent, const Pattern& pattern, Pattern* cleaned)
{
    PatternCleanupDialog dialog(pattern, parent);
    dialog.setModal(true);
    // Accepting without a change also counts as false, and cleaned is then left untouched.
    if (dialog.exec() != QDialog::Accepted || !dialog.changed)
        return false;
    if (cleaned)
        *cleaned = dialog.pattern;
    return true;
}
