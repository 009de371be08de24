/*
 * Answers the main window's requests for template dialogs behind plain QDialog pointers. The make
 * functions create a dialog; others cast it back with qobject_cast to read the user's choice or
 * take the finished board. A null dialog or one of another class gives an empty answer instead of
 * an error, so callers have to check for it. The adapter holds no state: the choices live in the
 * dialogs, which must still exist when they are read.
 */
#include "app/NewProjectAdapter.h"

#include "templates/TemplateCatalog.h"
#include "generators/dialogs/LithophaneDialog.h"
#include "templates/dialogs/FenceDialog.h"
#include "templates/dialogs/NewProjectDialog.h"
#include "templates/dialogs/TemplatePickerDialog.h"
#include "templates/dialogs/SignMakerWizard.h"
#include "templates/dialogs/TemplateGalleryDialog.h"

#include "board/Board.h"
#include "mainwindow/MainForm.h"

#include <QFileInfo>

void NewProjectAdapter::install()
{
    // A function-local static is built once, so a later call just sets the same instance again.
    static NewProjectAdapter adapter;
    NewProjectProvider::setInstance(&adapter);
}

QDialog* NewProjectAdapter::makeNewProjectDialog(QWidget* parent, NewDialog* first, NewDialog* second)
{
    return new NewProjectDialog(parent, first, second);
}

int NewProjectAdapter::acceptedKind(QDialog* dialog)
{
    auto* project = qobject_cast<NewProjectDialog*>(dialog);
    return project ? project->choice : 0;
}

void NewProjectAdapter::copyTiling(QDialog* dialog, Board* board)
{
    if (auto* project = qobject_cast<NewProjectDialog*>(dialog))
        NewProjectDialog::copyTiling(project->scratchBoard(), board);
}

QString NewProjectAdapter::chosenTemplate(QDialog* dialog, double& widthIn, double& heightIn)
{
    // Both sizes are cleared first, so the caller is not left with old values when there is no
    // picker and the path comes back null.
    widthIn = heightIn = 0;
    auto* project = qobject_cast<NewProjectDialog*>(dialog);
    TemplatePickerDialog* picker = project ? project->templatePicker() : nullptr;
    if (!picker)
        return QString();
    widthIn = picker->requestedWidthIn();
    heightIn = picker->requestedHeightIn();
    return picker->chosen().projectPath;
}

Board* NewProjectAdapter::takePageBoard(QDialog* dialog, int kind)
{
    auto* project = qobject_cast<NewProjectDialog*>(dialog);
    if (!project)
        return nullptr;
    // Boards are taken from the fence and lithophane pages; any other kind gives null, even for
    // the right dialog.
    if (kind == NewProjectDialog::ChoiceFence) {
        FenceDialog* fence = project->fenceDialog();
        return fence ? fence->takeBoard() : nullptr;
    }
    if (kind == NewProjectDialog::ChoiceLithophane)
        return project->lithophaneDialog() ? project->lithophaneDialog()->takeBoard() : nullptr;
    return nullptr;
}

QDialog* NewProjectAdapter::makeFenceDialog(QWidget* parent)
{
    return new FenceDialog(parent);
}

Board* NewProjectAdapter::takeFenceBoard(QDialog* dialog)
{
    auto* fence = qobject_cast<FenceDialog*>(dialog);
    return fence ? fence->takeBoard() : nullptr;
}

QString NewProjectAdapter::templateDescription(const QString& path)
{
    // A template file that cannot be read gives an empty description, and the error text is
    // dropped. Any other path goes through load(), provided that it exists.
    if (TemplateCatalog::isTemplateFile(path)) {
        TemplateInfo info;
        QString error;
        return TemplateCatalog::readFile(path, &info, nullptr, nullptr, error) ? info.description : QString();
    }
    return QFileInfo::exists(path) ? TemplateCatalog::load(path).description : QString();
}

bool NewProjectAdapter::offersGallery() const
{
    return TemplateCatalog::available();
}

bool NewProjectAdapter::offersSignMaker() const
{
    return true;
}

QDialog* NewProjectAdapter::makeGalleryDialog(QWidget* parent)
{
    return new TemplateGalleryDialog(parent);
}

NewProjectProvider::GalleryChoice NewProjectAdapter::galleryChoice(QDialog* dialog)
{
    GalleryChoice choice;
    auto* gallery = qobject_cast<TemplateGalleryDialog*>(dialog);
    // The default-made choice stands for "nothing chosen" when the dialog is not the gallery.
    if (!gallery)
        return choice;
    const TemplateInfo t = gallery->chosen();
    choice.kind = gallery->kind();
    // A packed template's project is the packed file itself.
    choice.templatePath = t.projectPath;
    choice.generator = t.generator;
    choice.widthIn = gallery->requestedWidthIn();
    choice.heightIn = gallery->requestedHeightIn();
    return choice;
}

QDialog* NewProjectAdapter::makeSignMaker(MainForm* window, BoardWin* view)
{
    return new SignMakerWizard(view, window, window);
}
