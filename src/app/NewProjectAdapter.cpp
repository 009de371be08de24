#include "app/NewProjectAdapter.h"

#include "templates/TemplateCatalog.h"
#include "templates/dialogs/FenceDialog.h"
#include "templates/dialogs/SignMakerWizard.h"
#include "templates/dialogs/TemplateGalleryDialog.h"

#include "board/Board.h"
#include "mainwindow/MainForm.h"

#include <QFileInfo>

void NewProjectAdapter::install()
{
    static NewProjectAdapter adapter;
    NewProjectProvider::setInstance(&adapter);
}

QDialog* NewProjectAdapter::makeNewProjectDialog(QWidget*, NewDialog*, NewDialog*)
{
    return nullptr;
}

int NewProjectAdapter::acceptedKind(QDialog*)
{
    return 0;
}

void NewProjectAdapter::copyTiling(QDialog*, Board*) {}

QString NewProjectAdapter::chosenTemplate(QDialog*, double& widthIn, double& heightIn)
{
    widthIn = heightIn = 0;
    return QString();
}

Board* NewProjectAdapter::takePageBoard(QDialog*, int)
{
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
