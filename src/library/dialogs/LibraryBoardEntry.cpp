/*
 * Installs the callbacks through which board code saves patterns, adds pattern categories and
 * refreshes library lists. The dialogs are built when a callback runs, so install() itself opens
 * nothing.
 */
#include "library/dialogs/LibraryBoardEntry.h"

#include "board/BoardEditorLauncher.h"
#include "board/BoardHost.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/SaveItemDialog.h"
#include "patterns/Pattern.h"

#include <QDialog>

void LibraryBoardEntry::install()
{
    BoardEditorLauncher::savePattern = [](Pattern* pattern) {
        SaveItemDialog dialog(nullptr, nullptr, true);
        // Cancelling and a failed save both return false; save() runs only after acceptance.
        if (dialog.exec() != QDialog::Accepted || !dialog.save(pattern))
            return false;
        // Comes before the selection below, which looks for the saved item by path and, failing
        // that, by id.
        ColWidget::rescanAll(QStringLiteral("Pattern"));
        if (BoardHost* host = BoardHost::instance()) {
            host->showPatternTab();
            if (ColWidget* library = host->colWidget())
                if (!library->selectItemByPath(dialog.savedPath))
                    library->selectItemById(dialog.savedItemId);
        }
        return true;
    };
    BoardEditorLauncher::newPatternCategory = [](const QString& proposed) {
        SaveItemDialog dialog(nullptr, nullptr, false);
        return dialog.addNewCategory(proposed);
    };
    BoardEditorLauncher::savePatternInto = [](const Pattern& pattern, const QString& category) {
        SaveItemDialog dialog(nullptr, nullptr, false);
        dialog.setName(pattern.name);
        // save() is handed a copy, not the caller's const pattern. Unlike savePattern, this
        // callback does no rescan itself; rescanPatterns is a separate step.
        Pattern copy(pattern, true);
        return dialog.save(&copy, category);
    };
    BoardEditorLauncher::rescanPatterns = [] { ColWidget::rescanAll(QStringLiteral("Pattern")); };
}
