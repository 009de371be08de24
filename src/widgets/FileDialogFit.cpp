/*
 * A filter on the application object watches for Show events and hands each file dialog to fit(),
 * which enlarges the window and then sets the column widths of its tree views.
 */
#include "widgets/FileDialogFit.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

void FileDialogFit::install()
{
    static FileDialogFit* installed = nullptr;
    // Without an application nothing is recorded, so a later call can still install the filter.
    if (installed || !qApp)
        return;
    installed = new FileDialogFit(qApp);
    qApp->installEventFilter(installed);
}

void FileDialogFit::fit(QFileDialog* dialog)
{
    if (!dialog)
        return;
    // Sizes only grow: 1000 by 400 becomes 1000 by 540.
    if (dialog->width() < MinimumWidth || dialog->height() < MinimumHeight)
        dialog->resize(qMax(dialog->width(), MinimumWidth), qMax(dialog->height(), MinimumHeight));
    // The detail view: the name first, then size, type and date.
    for (QTreeView* view : dialog->findChildren<QTreeView*>()) {
        QHeaderView* header = view->header();
        if (!header || header->count() < 2)
            continue;
        // Otherwise the last column would keep taking spare width that belongs to column 0.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int section = 1; section < header->count(); ++section)
            header->setSectionResizeMode(section, QHeaderView::ResizeToContents);
    }
}

bool FileDialogFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType())
        if (auto* dialog = qobject_cast<QFileDialog*>(watched))
            fit(dialog);
    return QObject::eventFilter(watched, event);
}
