// The new-project commands' way to the picture-based generators.
#include "generators/dialogs/GeneratorDialogsProvider.h"

#include "board/Board.h"
#include "generators/PictureCarving.h"
#include "generators/dialogs/LithophaneDialog.h"
#include "generators/dialogs/PictureCarvingDialog.h"
#include "patterns/Pattern.h"

#include <QDialog>

namespace {

// Holds the one installed starter. As a local static it is constructed on first use, and the
// returned reference lets setReliefStarter() replace it in place.
GeneratorDialogsProvider::ReliefStarter& starter()
{
    static GeneratorDialogsProvider::ReliefStarter installed;
    return installed;
}

} // namespace

void GeneratorDialogsProvider::install()
{
    // The static object lasts as long as the program, so the pointer handed over stays valid and a
    // repeated install() hands over the same object.
    static GeneratorDialogsProvider provider;
    GeneratorProvider::setInstance(&provider);
}

void GeneratorDialogsProvider::setReliefStarter(ReliefStarter next)
{
    starter() = std::move(next);
}

PictureCarvingDialog* GeneratorDialogsProvider::pictureDialog(QDialog* dialog)
{
    if (!dialog)
        return nullptr;
    if (auto* own = qobject_cast<PictureCarvingDialog*>(dialog))
        return own;
    // Searches the whole tree of children, so the page is found however deeply the dialog nests
    // it.
    return dialog->findChild<PictureCarvingDialog*>();
}

QDialog* GeneratorDialogsProvider::makeLithophaneDialog(QWidget* parent)
{
    return new LithophaneDialog(parent);
}

Board* GeneratorDialogsProvider::takeLithophaneBoard(QDialog* dialog)
{
    auto* lithophane = qobject_cast<LithophaneDialog*>(dialog);
    if (!lithophane && dialog)
        lithophane = dialog->findChild<LithophaneDialog*>();
    return lithophane ? lithophane->takeBoard() : nullptr;
}

Board* GeneratorDialogsProvider::buildPictureCarving(QDialog* newProjectDialog)
{
    PictureCarvingDialog* page = pictureDialog(newProjectDialog);
    return page ? PictureCarving::buildBoard(page->spec()) : nullptr;
}

// A job whose board is null means there is nothing to do; startPictureRelief() relies on that when
// the page or the board is missing.
GeneratorDialogsProvider::ReliefJob GeneratorDialogsProvider::reliefJob(QDialog* dialog, Board* board)
{
    ReliefJob job;
    PictureCarvingDialog* page = pictureDialog(dialog);
    if (!page || !board)
        return job;
    const PictureCarving::Spec spec = page->spec();
    job.board = board;
    job.portrait = spec.personPhoto;
    job.image = page->aiImage();
    job.name = page->pictureName();
    job.source = page->pictureSource();
    // The closure holds its own copy of the spec and only a guarded pointer to the board. It
    // therefore does not need the dialog any more, and it returns false if the board was deleted
    // while the relief was being made.
    QPointer<Board> target = board;
    job.place = [target, spec](const Pattern& relief) {
        return target && PictureCarving::placeRelief(target, spec, relief);
    };
    return job;
}

void GeneratorDialogsProvider::startPictureRelief(QDialog* newProjectDialog, Board* board)
{
    ReliefJob job = reliefJob(newProjectDialog, board);
    if (!job.board)
        return;
    // Tested after the job is built because the message names the plaque.
    if (!starter()) {
        qInfo("Picture carving: no picture relief is installed; the plaque \"%s\" gets no relief",
              qPrintable(job.name));
        return;
    }
    // The relief gets the dialog's parent as its window, not the dialog, so it does not hang on a
    // dialog that may be closing.
    starter()(newProjectDialog ? newProjectDialog->parentWidget() : nullptr, std::move(job));
}
