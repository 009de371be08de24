/*
 * Passes the window's template requests on to the static functions of TemplateCatalog and keeps no
 * state between calls. install registers one static object as the provider, and the window's calls
 * arrive through it. Saving takes two steps with more than forwarding in them: askToSave audits
 * the board and turns the dialog into answers, and save turns a finished record into the
 * catalogue's own TemplateInfo. The bit names come from the same board audit in both bitNames and
 * askToSave.
 */
#include "app/TemplateCatalogAdapter.h"

#include "core/dialogs/Prompts.h"
#include "templates/TemplateCatalog.h"
#include "templates/TemplateInfo.h"
#include "templates/dialogs/SaveTemplateDialog.h"

void TemplateCatalogAdapter::install()
{
    static TemplateCatalogAdapter adapter;
    TemplateCatalogProvider::setInstance(&adapter);
}

bool TemplateCatalogAdapter::available() const
{
    return TemplateCatalog::available();
}

bool TemplateCatalogAdapter::skipToBoard(Fio* fio)
{
    return TemplateCatalog::skipToBoard(fio);
}

void TemplateCatalogAdapter::unlockCutouts(Board* board, bool recordUndo)
{
    TemplateCatalog::unlockCutouts(board, recordUndo);
}

void TemplateCatalogAdapter::repairShrunkRise(Board* board)
{
    TemplateCatalog::repairShrunkRise(board);
}

// The window names the sides width and height; the catalogue's are the
// board's length (along x) and width (along y), in inches.
bool TemplateCatalogAdapter::scaleBoard(Board* board, double width, double height)
{
    return TemplateCatalog::scaleBoard(board, width, height);
}

// Runs the whole audit and keeps just its bit list, so each call costs a full pass of auditBoard.
QStringList TemplateCatalogAdapter::bitNames(Board* board)
{
    return TemplateCatalog::auditBoard(board).bits;
}

// `answers` is written only after the dialog is accepted; otherwise the result is false and the
// caller's structure is unchanged.
bool TemplateCatalogAdapter::askToSave(QWidget* parent, const QString& name, Board* board,
                                       TemplateSaveAnswers* answers)
{
    // Taken once, before the dialog opens, so the bits stored in the answers are those of the
    // audit the dialog was given.
    const TemplateCatalog::Audit audit = TemplateCatalog::auditBoard(board);
    SaveTemplateDialog dialog(parent, name, audit);
    if (Prompts::instance().dialog(&dialog, QStringLiteral("SaveTemplateDialog")) != QDialog::Accepted)
        return false;
    answers->path = dialog.tvnPath();
    answers->name = dialog.name();
    answers->category = dialog.category();
    answers->description = dialog.description();
    answers->bits = audit.bits;
    answers->lockStructure = dialog.lockStructure();
    answers->estimateCarveTime = dialog.estimateCarveTime();
    return true;
}

int TemplateCatalogAdapter::applyLockConvention(Board* board)
{
    // A copy the user never sees: nothing to undo.
    return TemplateCatalog::applyLockConvention(board, false);
}

int TemplateCatalogAdapter::shrinkPatterns(Board* board, double factor)
{
    return TemplateCatalog::shrinkPatterns(board, factor);
}

QImage TemplateCatalogAdapter::cropToContent(const QImage& image, int margin)
{
    return TemplateCatalog::cropToContent(image, margin);
}

bool TemplateCatalogAdapter::save(const TemplateRecord& record, const QImage* picture)
{
    TemplateInfo info;
    info.projectPath = record.path;
    info.name = record.name;
    info.category = record.category;
    info.description = record.description;
    info.bits = record.bits;
    info.machineTarget = record.machineTarget;
    info.length = record.length;
    info.width = record.width;
    info.thickness = record.thickness;
    info.carveSeconds = record.carveSeconds;
    // Set here and not read from the record: whatever is saved through this adapter is marked as
    // the user's.
    info.isUser = true;
    return TemplateCatalog::save(info, picture);
}
