/*
 * Fills the board editor's array-dialog hook with a function that runs the copy dialog and answers
 * through two output pointers. The request's boxes give the dialog its smallest spacings, then the
 * request's parameters or a starting row of two fill it, and each edit goes to the request's
 * preview callback. Accepting writes the offsets together with the parameters that made them and
 * returns true; otherwise the function returns false with both outputs untouched.
 */
#include "views/dialogs/BoardArrayEntry.h"

#include "board/BoardEditorLauncher.h"
#include "views/dialogs/OffsetDialog.h"

#include <QDialog>

void BoardArrayEntry::install()
{
    BoardEditorLauncher::arrayDialog = [](const BoardEditorLauncher::ArrayRequest& request,
                                          QList<QPoint>* copies, BoardEditorLauncher::ArrayParams* params) {
        OffsetDialog dialog(request.board, nullptr, nullptr, true);
        // The scale must be set before the boxes are added, since their sizes are divided by it.
        dialog.setPreviewSize(request.faceWidth, request.faceHeight, request.unitsPerInch);
        for (const QRect& box : request.boxes)
            dialog.addPreviewObject(box.x(), box.y(), box.width(), box.height());
        if (request.editing) {
            const BoardEditorLauncher::ArrayParams& p = request.params;
            dialog.setParams(p.hCopies, p.vCopies, p.hSpacing, p.vSpacing, p.vIndent, p.vIndentAlt,
                             p.hReverse, p.vReverse, p.cCopies, p.cDiameter, p.cIndent);
        } else {
            // A first array starts as a row of two, side by side at the
            // spacings the carvings' size gave: with no group ticked OK would
            // refuse the very values the dialog opened with.
            dialog.setParams(2, 0, dialog.hSpacing(), dialog.vSpacing(), 0, false, false, false, 0,
                             dialog.cDiameter(), dialog.cIndent());
        }
        auto toPoints = [](const QList<OffsetDialog::CopyInfo>& list) {
            QList<QPoint> out;
            for (const OffsetDialog::CopyInfo& c : list)
                out.append(QPoint(c.x, c.y));
            return out;
        };
        // Connected only after the fields are filled, so the half-set states on the way there
        // never reach the board's preview.
        QObject::connect(&dialog, &OffsetDialog::paramsChanged, &dialog,
                         [&request, toPoints](const QList<OffsetDialog::CopyInfo>& list) {
                             if (request.preview)
                                 request.preview(toPoints(list));
                         });
        // Sends the opening values to the preview, which has heard nothing so far.
        dialog.drawPreview();
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *copies = toPoints(dialog.copyList());
        params->hCopies = dialog.hCopies();
        params->vCopies = dialog.vCopies();
        params->hSpacing = dialog.hSpacing();
        params->vSpacing = dialog.vSpacing();
        params->vIndent = dialog.vIndent();
        params->vIndentAlt = dialog.vIndentAlt();
        params->hReverse = dialog.hReverse();
        params->vReverse = dialog.vReverse();
        params->cCopies = dialog.cCopies();
        params->cDiameter = dialog.cDiameter();
        params->cIndent = dialog.cIndent();
        return true;
    };
}
