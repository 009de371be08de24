/*
 * Asks for a name in a loop: a fresh save dialog opens on each pass with the last typed name,
 * until the pattern is stored, the user cancels or the save fails otherwise, and a stored pattern
 * joins the recent items.
 */
#include "mainwindow/LibrarySaveProvider.h"

#include "core/dialogs/Prompts.h"
#include "library/dialogs/SaveItemDialog.h"
#include "patterns/Pattern.h"
#include "widgets/MainWindowRef.h"
#include "widgets/RecentItems.h"

#include <QLineEdit>

bool LibrarySaveProvider::saveToLibrary(Pattern* pattern, const QString& name)
{
    if (!pattern)
        return false;
    QString proposed = name;
    for (;;) {
        SaveItemDialog dialog(nullptr, nullptr, true);
        dialog.setName(proposed);
        if (Prompts::instance().dialog(&dialog, QStringLiteral("vsaveitemdialog")) != QDialog::Accepted)
            return false;
        if (dialog.save(pattern)) {
            const QImage* thumb = pattern->thumbnail(false, true);
            // A pattern without a thumbnail is listed with an empty pixmap.
            RecentItems::add(QStringLiteral("patterns"), dialog.savedPath, pattern->itemName,
                             thumb ? QPixmap::fromImage(*thumb) : QPixmap());
            return true;
        }
        // Only a name in use the user would not replace asks again.
        if (!dialog.pickNewName)
            return false;
        proposed = dialog.file_textbox->text();
    }
}

LibrarySaveProvider* LibrarySaveProvider::shared()
{
    // Made on the first call and kept until the program ends, so it outlives the window that
    // registers it.
    static LibrarySaveProvider provider;
    return &provider;
}
