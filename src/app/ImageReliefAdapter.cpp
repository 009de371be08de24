// A picture through the image-to-relief wizard, for the library and the drop.
#include "app/ImageReliefAdapter.h"

#include "mainwindow/ImportController.h"
#include "mainwindow/MainForm.h"
#include "mesh/dialogs/AImportDialog.h"
#include "panels/SvgCatalog.h"

#include <QApplication>
#include <QClipboard>

namespace {

std::function<int(AImportDialog&)>& runner()
{
    static std::function<int(AImportDialog&)> run;
    return run;
}

// Runs the wizard; true with `out` set to its final relief (the options of
// its last page applied) when it was accepted with one.
bool runToFinalRelief(AImportDialog& wizard, Pattern* out)
{
    const int result = runner() ? runner()(wizard) : wizard.exec();
    if (result != QDialog::Accepted || !wizard._pattern.body)
        return false;
    Pattern relief = wizard.makePattern();
    if (!relief.body || relief.width() <= 0 || relief.height() <= 0)
        return false;
    *out = relief;
    return true;
}

} // namespace

void ImageReliefAdapter::setRunner(std::function<int(AImportDialog&)> run)
{
    runner() = std::move(run);
}

void ImageReliefAdapter::install()
{
    static ImageReliefAdapter adapter;
    LibraryImageImporter::setInstance(&adapter);
    DropImportProvider::setInstance(&adapter);
    ImageImportProvider::setInstance(&adapter);
}

bool ImageReliefAdapter::runWizard(QWidget* parent, const QString& title, const QImage& image, Pattern* out)
{
    if (image.isNull())
        return false;
    AImportDialog wizard(parent, "AImportDialog", true);
    if (!title.isEmpty())
        wizard.setWindowTitle(title);
    QImage picture = image;
    wizard.set2dImage(picture);
    const int result = runner() ? runner()(wizard) : wizard.exec();
    if (result != QDialog::Accepted || !wizard._pattern.body || wizard._pattern.width() <= 0 ||
        wizard._pattern.height() <= 0)
        return false;
    *out = wizard._pattern;
    return true;
}

Pattern* ImageReliefAdapter::imageToRelief(const QImage& image, QWidget* parent)
{
    Pattern made;
    if (!runWizard(parent, QString(), image, &made))
        return nullptr;
    return new Pattern(made);
}

bool ImageReliefAdapter::importImage(QWidget* parent, const QString& title, const QImage& image, Pattern* out)
{
    return runWizard(parent, title, image, out);
}

bool ImageReliefAdapter::runImageWizard(QWidget* parent, bool fromClipboard, Pattern* out)
{
    AImportDialog wizard(parent, "Import", true);
    if (fromClipboard) {
        QImage picture = QApplication::clipboard()->image();
        if (picture.isNull())
            return false;
        wizard.set2dImage(picture);
    }
    return runToFinalRelief(wizard, out);
}

bool ImageReliefAdapter::runPatternWizard(QWidget* parent, const Pattern& relief, Pattern* out)
{
    if (!relief.body)
        return false;
    AImportDialog wizard(parent, "Import", true);
    // Shown first, so that the opened relief fits the laid-out view.
    if (!runner()) {
        wizard.show();
        QCoreApplication::processEvents();
    }
    wizard.openPattern(relief);
    return runToFinalRelief(wizard, out);
}

QByteArray ImageReliefAdapter::downloadSvg(const QString& id)
{
    // The editor reads the user's own files itself; a "my:" id here would
    // come from somewhere else.
    return isUserSvgId(id) ? QByteArray() : SvgCatalog::downloadSvg(id);
}

QString ImageReliefAdapter::userSvgFolder() const
{
    return SvgCatalog::userDir();
}

bool ImageReliefAdapter::importSvgFromPath(BoardWin* view, Board* board, int face, const QString& path,
                                           const QPointF& at, bool pathReader)
{
    // The window imports onto its active view: a drop on another one is not
    // placed there.
    if (!mainForm || !view || mainForm->activeWin() != view || view->board() != board)
        return false;
    QString messages;
    const TykMath::Point2d point(at.x(), at.y());
    return mainForm->imports().importSvgFromPath(path, messages, !pathReader, &point, face, false, QString());
}
