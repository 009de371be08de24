// Starting a project: File > New through the new-project dialog (or the
// new-board form alone), a template at a requested size, the named
// generators, and boards other parts of the program have already built.
#include "mainwindow/MainForm.h"
#include "mainwindow/DocumentTabsController.h"
#include "carving/CarvingHost.h"

#include "board/Board.h"
#include "core/MachineTargets.h"
#include "core/dialogs/Prompts.h"
#include "editor/CarvListWin.h"
#include "mainwindow/providers/GeneratorProvider.h"
#include "mainwindow/NewDialog.h"
#include "mainwindow/providers/NewProjectProvider.h"
#include "views/BoardWin.h"
#include "views/GLWin.h"
#include "widgets/StartWizard.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <memory>

const QString MainForm::FAVORITES_FILENAME = QStringLiteral("My Patterns.mpn5");
const QString MainForm::MATERIALS_FILENAME = QStringLiteral("materials.mpn5");

namespace {

// Pages of the new-project dialog.
enum NewProjectKind {
    // These numbers are compared with what the provider returns as the accepted kind and as the
    // kind of a gallery choice, so they cannot be renumbered here alone.
    BoardPage = 0,
    TemplatePage = 1,
    FencePage = 2,
    LithophanePage = 3,
    TiledPage = 4,
    PicturePage = 5,
};

// The OpenGL version from which the views can show the lithophane texture.
constexpr float LithophaneTextureGl = 2.1f;

} // namespace

// Builds two board forms, lets the provider wrap them in one dialog, and turns the accepted page
// into a board in a new tab. Cancelling, or a page that yields no board or path, opens nothing.
void MainForm::fileNew()
{
    if (m_startWizard && m_startWizard->isVisible())
        m_startWizard->hide();

    // Two forms are needed because the plain board page and the tiled page are each read from
    // their own. Until the dialog exists they belong to these pointers, so the early return below
    // frees both.
    auto first = std::make_unique<NewDialog>(this, nullptr, true);
    auto second = std::make_unique<NewDialog>(this, nullptr, true);
    populateNewDialog(first.get());
    populateNewDialog(second.get());

    NewProjectProvider* provider = NewProjectProvider::instance();
    std::unique_ptr<QDialog> dialog(provider ? provider->makeNewProjectDialog(this, first.get(), second.get())
                                             : nullptr);
    if (!dialog) {
        // Without the new-project dialog the first form is the whole choice.
        newBoardFromForm(first.get());
        return;
    }
    // The dialog owns the forms from here on.
    NewDialog* firstForm = first.release();
    // The plain pointers stay valid only as long as the dialog does, which is to the end of this
    // method; the switch below reads the forms through them.
    NewDialog* secondForm = second.release();
    if (Prompts::instance().dialog(dialog.get(), QStringLiteral("NewProjectDialog")) != QDialog::Accepted)
        return;

    switch (provider->acceptedKind(dialog.get())) {
    case BoardPage: m_documentTabs->createWin(boardFromNewDialog(firstForm), nullptr, true); break;
    case TiledPage: {
        Board* board = boardFromNewDialog(secondForm);
        // The tiling is read from the dialog and put on the board before the tab opens, so the
        // view starts with a tiled board.
        provider->copyTiling(dialog.get(), board);
        m_documentTabs->createWin(board, nullptr, true);
        break;
    }
    case TemplatePage: {
        double width = 0, height = 0;
        const QString path = provider->chosenTemplate(dialog.get(), width, height);
        if (!path.isEmpty())
            newFromTemplate(path, width, height);
        break;
    }
    case FencePage:
        if (Board* board = provider->takePageBoard(dialog.get(), FencePage))
            openFenceBoard(board);
        break;
    case LithophanePage:
        if (Board* board = provider->takePageBoard(dialog.get(), LithophanePage))
            openLithophaneBoard(board);
        break;
    case PicturePage: {
        GeneratorProvider* generators = GeneratorProvider::instance();
        Board* board = generators ? generators->buildPictureCarving(dialog.get()) : nullptr;
        if (!board)
            break;
        m_documentTabs->createWin(board, nullptr, true);
        // The list refresh waits until control is back in the event loop, after the relief below
        // has been started. With the window as its context, it is dropped if the window goes
        // first.
        QTimer::singleShot(0, this, [] { CarvingHost::refreshList(); });
        // The relief is started only once the board is in a tab, and it still reads the dialog,
        // which therefore must not be destroyed earlier.
        generators->startPictureRelief(dialog.get(), board);
        break;
    }
    default: break;
    }
}

// Runs the form by itself and opens its board if accepted. The form stays the caller's: fileNew()
// holds it in a smart pointer, the gallery on the stack.
void MainForm::newBoardFromForm(NewDialog* form)
{
    if (Prompts::instance().dialog(form, QStringLiteral("NewDialog")) == QDialog::Accepted)
        m_documentTabs->createWin(boardFromNewDialog(form), nullptr, true);
}

void MainForm::fileNewFromGallery()
{
    NewProjectProvider* provider = NewProjectProvider::instance();
    if (!provider || !provider->offersGallery())
        return;
    std::unique_ptr<QDialog> gallery(provider->makeGalleryDialog(this));
    if (!gallery ||
        Prompts::instance().dialog(gallery.get(), QStringLiteral("TemplateGalleryDialog")) != QDialog::Accepted)
        return;
    // The choice is copied out first because the gallery is destroyed on the next line, before a
    // form or a generator's dialog can open over it.
    const NewProjectProvider::GalleryChoice choice = provider->galleryChoice(gallery.get());
    gallery.reset();
    switch (choice.kind) {
    case BoardPage: {
        NewDialog form(this, nullptr, true);
        populateNewDialog(&form);
        newBoardFromForm(&form);
        break;
    }
    case TemplatePage:
        if (!choice.templatePath.isEmpty())
            newFromTemplate(choice.templatePath, choice.widthIn, choice.heightIn);
        break;
    // This kind stands for every named generator, not just fences: a choice named "lithophane"
    // also comes through here. A cancelled generator dialog returns false as well, so it leads to
    // the same status text.
    case FencePage:
        if (!newFromGenerator(choice.generator))
            setStatus(tr("The \"%1\" maker made no project.").arg(choice.generator));
        break;
    default: break;
    }
}

void MainForm::fileSignMaker()
{
    NewProjectProvider* provider = NewProjectProvider::instance();
    if (!provider || !provider->offersSignMaker())
        return;
    // The questionnaire only gathers the answers; it builds nothing yet, as
    // its last page tells the user.
    std::unique_ptr<QDialog> wizard(provider->makeSignMaker(this, activeWin()));
    if (wizard)
        Prompts::instance().dialog(wizard.get(), QStringLiteral("SignMakerWizard"));
}

void MainForm::populateNewDialog(NewDialog* dialog)
{
    // The machines are added to the form in this order.
    for (const char* name :
         {MachineTargets::_tarvish2Name, MachineTargets::_tarvishName, MachineTargets::_klmName}) {
        const QString target = QLatin1String(name);
        // Before the window has its own machine targets, a temporary set answers for the version.
        const int version = m_machineTargets ? m_machineTargets->targetVersion(target)
                                             : MachineTargets().targetVersion(target);
        dialog->addMachine(target, version);
    }
}

// Turns an accepted form into a new board, which the caller then owns. The form already holds its
// sizes in board units, so nothing is scaled here.
Board* MainForm::boardFromNewDialog(NewDialog* dialog)
{
    // The first entry of the scale box means inches, and any other index means metric; reordering
    // that box would swap the two.
    const auto measure = dialog->form().scaleBox->currentIndex() == 0 ? Board::Inches : Board::Metric;
    auto* board = new Board(int(dialog->upm), dialog->widthUnits, dialog->heightUnits, dialog->thicknessUnits,
                            measure, QString(), false, false, false, false);
    // A rotary board also takes the part-off length, a fourth-axis board only gets its flag, and
    // any other kind stays flat.
    if (dialog->kind == NewDialog::RotaryKind) {
        board->partOff = dialog->partOffUnits;
        board->rotary = true;
    } else if (dialog->kind == NewDialog::FourthAxisKind) {
        board->fourthAxis = true;
    }
    board->machineTarget = dialog->machineTarget();
    // Named from the start as its compile would name it: the status text and
    // the save question begin with the board's name.
    board->setName(board->defaultName());
    return board;
}

// For boards made without a machine choice in a form, such as fences and tracing pictures.
QString MainForm::defaultMachineTargetForNewBoard() const
{
    return QLatin1String(MachineTargets::_tarvish2Name);
}

// Opens the template as a new project, then fills in its notes and reports how the resize went.
// The result tells only whether the file opened: a design that kept its own size still returns
// true.
bool MainForm::newFromTemplate(const QString& path, double widthIn, double heightIn)
{
    qInfo("newFromTemplate: %s at %g x %g in (0 = as authored)", qPrintable(QFileInfo(path).fileName()),
          widthIn, heightIn);
    if (!fileOpen(path, false, true, widthIn, heightIn))
        return false;

    // After a successful open, the active view is taken to be the template's own.
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (board) {
        NewProjectProvider* provider = NewProjectProvider::instance();
        const QString description = provider ? provider->templateDescription(path).trimmed() : QString();
        // The provider's description only fills notes that are blank, so notes written in the
        // template are kept.
        if (!description.isEmpty() && board->notes().trimmed().isEmpty()) {
            board->setNotes(description);
            // The carving list's notes button shows that the project has notes.
            if (auto* list = qobject_cast<CarvListWin*>(panel(QLatin1String(CarvListWinKey))))
                list->setBoardWin(view);
        }
    }

    // With a zero width or height no size was asked for, so there is nothing to report. The units
    // check guards the divisions below.
    if (widthIn > 0 && heightIn > 0 && board && board->unitsPerInch() > 0) {
        const double width = board->faceWidthUnits(0) / double(board->unitsPerInch());
        const double height = board->faceHeightUnits(0) / double(board->unitsPerInch());
        // The request is compared with the size the board really has, and both sides must be
        // within 0.01 in. A face 1536 units wide at 128 units per inch is 12 in: a request for
        // 12.005 counts as scaled, one for 12.5 does not.
        if (std::abs(width - widthIn) < 0.01 && std::abs(height - heightIn) < 0.01)
            setStatus(
                tr("Scaled the template to %1 x %2 in.").arg(widthIn, 0, 'g', -1).arg(heightIn, 0, 'g', -1));
        else
            setStatus(tr("The design could not be resized, so it opened at its own size "
                         "(%1 x %2 in).")
                          .arg(width, 0, 'g', -1)
                          .arg(height, 0, 'g', -1));
    }
    return true;
}

// True means a board was opened in a tab. An unknown name, an absent provider, a cancelled dialog
// and a dialog without a board all give false. Names must match exactly, including case.
bool MainForm::newFromGenerator(const QString& name)
{
    if (name == QLatin1String("lithophane")) {
        GeneratorProvider* generators = GeneratorProvider::instance();
        if (!generators)
            return false;
        std::unique_ptr<QDialog> dialog(generators->makeLithophaneDialog(this));
        if (!dialog ||
            Prompts::instance().dialog(dialog.get(), QStringLiteral("LithophaneDialog")) != QDialog::Accepted)
            return false;
        // The board is taken while the dialog still exists, since the dialog is destroyed when
        // this block is left.
        Board* board = generators->takeLithophaneBoard(dialog.get());
        if (!board)
            return false;
        openLithophaneBoard(board);
        return true;
    }
    if (name == QLatin1String("fence")) {
        NewProjectProvider* provider = NewProjectProvider::instance();
        if (!provider)
            return false;
        std::unique_ptr<QDialog> dialog(provider->makeFenceDialog(this));
        if (!dialog ||
            Prompts::instance().dialog(dialog.get(), QStringLiteral("FenceDialog")) != QDialog::Accepted)
            return false;
        Board* board = provider->takeFenceBoard(dialog.get());
        if (!board)
            return false;
        openFenceBoard(board);
        return true;
    }
    qInfo("No maker called \"%s\"", qPrintable(name));
    return false;
}

void MainForm::openLithophaneBoard(Board* board)
{
    // The tab comes first, so the texture is switched on with the new board already in a view.
    m_documentTabs->createWin(board, nullptr, true);
    showLithophaneTexture();
}

void MainForm::openFenceBoard(Board* board)
{
    // Replaces any target the fence maker has set, and does so before the tab is made so that the
    // view opens with the right machine.
    board->machineTarget = defaultMachineTargetForNewBoard();
    m_documentTabs->createWin(board, nullptr, true);
}

void MainForm::showLithophaneTexture()
{
    // The spelling of this key has to match the action's name, here and in the markOption() call
    // below; correcting it in one place would stop the texture from being shown.
    QAction* texture = action(QStringLiteral("Lithopane Texture"));
    // An older OpenGL, or an action that is absent or hidden, leaves the view options untouched.
    if (GLWin::s_glVersion < LithophaneTextureGl || !texture || !texture->isVisible())
        return;
    markOption("Lithopane Texture", true, true);
    m_viewSettings->updateBoardOptions(nullptr);
}
