/*
 * Turns each finished AI job into a library pattern, imported line art, sliced boards or a carving
 * placed in an open plaque. What a request needs at the end is captured in the callbacks handed to
 * the job provider, so the controller itself keeps no state about pending jobs. Plain requests
 * come back through takeAiResult, which picks a handler by file extension; picture carvings have
 * their own ready and failed pair. The result's folder is deleted as soon as a handler returns, so
 * a handler must finish reading from it before then.
 */
#include "mainwindow/AiController.h"

#include "core/dialogs/Prompts.h"
#include "mainwindow/providers/AiProviders.h"
#include "mainwindow/providers/FileProviders.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormShell.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "carving/CarvingHost.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "editor/LayerSliceDialogs.h"
#include "library/dialogs/ColWidget.h"
#include "patterns/Pattern.h"
#include "views/BoardWin.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The body is tested first, so a default-made Pattern, or one a loader left empty, gives false.
// Callers rely on a true result before they reach through relief.body.
bool holdsAiRelief(const Pattern& pattern)
{
    return pattern.body && (pattern.body->grid || !pattern.body->profile.isEmpty());
}

// Judged by the file name alone, whatever the case of the extension. Callers treat a name that
// fails this test as a heightmap picture.
bool isAiMesh(const QString& path)
{
    return path.endsWith(QLatin1String(".stl"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".3mf"), Qt::CaseInsensitive);
}

void saveAiRelief(Pattern* pattern, const QString& name)
{
    if (PatternLibraryProvider* library = PatternLibraryProvider::instance())
        library->saveToLibrary(pattern, name);
    // Rescanned whether or not it was saved: the dialog may have written
    // another item before the user cancelled.
    ColWidget::rescanAll(QStringLiteral("Pattern"));
}

} // namespace

AiController::AiController(MainFormShell& window, Peers peers)
    : m_window(window)
    , m_peers(std::move(peers))
{
}

QWidget* AiController::window() const
{
    return m_window.ribbon();
}

QString AiController::lineArtStagingName(const QString& subject)
{
    static const QRegularExpression unwanted(QStringLiteral("[^A-Za-z0-9 _-]"));
    // The cut to 48 comes before the clean-up, so the final name can be shorter than 48 even when
    // the subject ran longer. "Oak leaf: (v2)" becomes "Oak leaf v2.svg". Slashes and dots are
    // among the dropped characters, which keeps the result a single file name inside the staging
    // folder.
    QString name = subject.trimmed().left(AiSubjectNameLength);
    name.remove(unwanted);
    name = name.simplified();
    return (name.isEmpty() ? QStringLiteral("line art") : name) + QLatin1String(".svg");
}

int AiController::aiReliefResolution(int cellsWide, int cellsHigh, double sizeInches)
{
    // A mesh of 1200 by 900 cells at 6 inches gives 1200 / 6 = 200. With no size, 300 cells over 8
    // inches give 37.5, rounded to 38 and raised to 48. The clamp works on the double, so a tiny
    // size cannot overflow the conversion to int.
    const double size = sizeInches > 0 ? sizeInches : 8.0;
    const double perInch = std::round(std::max(cellsWide, cellsHigh) / size);
    return int(std::clamp(perInch, 48.0, 400.0));
}

void AiController::aiLineArtSizes(double* carveHeightIn, double* grooveIn) const
{
    *carveHeightIn = 0;
    *grooveIn = 0;
    // The carve height stays 0 without a view, a board or a positive scale; the scale test also
    // prevents a division by zero. The groove below does not depend on any of these.
    if (BoardWin* view = m_window.activeView()) {
        Board* board = view->board();
        if (board && board->unitsPerInch() > 0)
            *carveHeightIn = board->faceHeightUnits(0) / double(board->unitsPerInch());
    }
    if (Bit* bit = Board::defaultBit())
        *grooveIn = bit->width(0.05f);
}

// Called first on success and on failure alike, so the balance is asked for again however a job
// ends, and before a result dialog can hold things up.
void AiController::refreshAiCredits()
{
    emit aiCreditsRefreshAsked();
}

void AiController::aiGeneratePattern()
{
    startAiRequest(false);
}

void AiController::layerSlicerFromAiTriggered()
{
    startAiRequest(true);
}

bool AiController::startAiRequest(bool forLayerSlicer)
{
    // False covers a missing provider, a cancelled dialog and an empty request as well as a job
    // that did not start; the two callers above ignore it.
    AiPatternProvider* ai = AiPatternProvider::instance();
    if (!ai)
        return false;
    AiRequest request;
    bool hasPicture = false;
    if (!ai->runDialog(window(), !forLayerSlicer, m_window.panel(QLatin1String(SideDockController::AiCreditsBarKey)),
            &request, &hasPicture))
        return false;
    // Trimmed before the test, so a subject of blanks counts as none. A picture alone is enough to
    // go on.
    request.subject = request.subject.trimmed();
    if (request.subject.isEmpty() && !hasPicture)
        return false;
    // The slicing wizard is opened only from takeAiModel, which takeAiResult reaches for .stl
    // files, so this route must not ask for a 3MF.
    if (forLayerSlicer) {
        request.carveHeightIn = request.grooveIn = 0;
        request.want3mf = false;
    } else {
        if (request.model == QLatin1String("lineart"))
            aiLineArtSizes(&request.carveHeightIn, &request.grooveIn);
        // A prefix test, so "hitem3d_portrait" asks for a 3MF just as "hitem3d" does.
        request.want3mf = request.model.startsWith(QLatin1String("hitem3d"));
    }
    // The destination and the size travel with the job: two requests may run
    // at once, and each result goes where its own request asked.
    AiDestination destination;
    destination.sizeInches = request.sizeInches;
    destination.layerSlicer = forLayerSlicer;
    destination.carveHeightIn = request.carveHeightIn;
    destination.grooveIn = request.grooveIn;
    // The job may report after the controller is gone. The guarded pointer is then null: a result
    // nobody will read still has its folder removed, and a failure is dropped without a message.
    QPointer<AiController> self(this);
    return ai->startJob(
        window(), request,
        [self, destination](QString path, QString subject, QString image, QString endpoint) {
            if (self)
                self->takeAiResult(destination, path, subject, image, endpoint);
            else if (AiPatternProvider* p = AiPatternProvider::instance())
                p->removeResultFolder(path);
        },
        [self](QString message) {
            if (self)
                self->aiPatternFailed(message);
        });
}

// The default destination has size 0 and no slicer, so an .stl goes to the library and a 3MF mesh
// gets its resolution from the 8 inch fallback.
void AiController::aiPatternReady(QString path, QString subject, QString image, QString endpoint)
{
    takeAiResult(AiDestination(), path, subject, image, endpoint);
}

void AiController::aiPatternFailed(QString message)
{
    refreshAiCredits();
    Prompts::instance().box(Prompts::Kind::Warning, window(), tr("AI Pattern"), message, {tr("OK")});
}

void AiController::takeAiResult(const AiDestination& destination, const QString& path, const QString& subject,
                            const QString& image, const QString& endpoint)
{
    refreshAiCredits();
    // Whatever is neither .svg nor .stl, a .3mf included, goes to takeAiRelief. Handlers may give
    // up early by returning; the folder below is removed all the same.
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        takeAiLineArt(destination, path, subject, endpoint);
    else if (path.endsWith(QLatin1String(".stl"), Qt::CaseInsensitive))
        takeAiModel(destination, path, subject, image, endpoint);
    else
        takeAiRelief(destination, path, subject);
    // The job's folder is read; nothing in it is wanted any more.
    if (AiPatternProvider* ai = AiPatternProvider::instance())
        ai->removeResultFolder(path);
}

void AiController::takeAiLineArt(const AiDestination& destination, const QString& path, const QString& subject,
                             const QString& endpoint)
{
    AiResultProvider* results = AiResultProvider::instance();
    AiLineArtImporter* importer = AiLineArtImporter::instance();
    AiPatternProvider* ai = AiPatternProvider::instance();
    // A missing job provider is tolerated here: it only leaves the source path empty. Without the
    // other two nothing can be imported.
    if (!results || !importer)
        return;
    // Staged beside the result in the job's private folder: a fixed name in
    // the shared temporary folder could be planted by another user.
    const QString staging = QFileInfo(path).absolutePath() + QLatin1Char('/') + lineArtStagingName(subject);
    // The subject may yield the result's own name, as "rose" does for rose.svg, and removing that
    // would delete the drawing about to be imported. Any other leftover must go, because the
    // existence test after the import would take it for the new file.
    if (QFileInfo(staging).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
        QFile::remove(staging);
    QString drawing = path;
    // A file that cannot be previewed is imported as it came. When the dialog returns false
    // nothing is imported, and when it reports no written file the original drawing is used.
    if (results->canPreviewLineArt(path)) {
        QString written;
        const QString source = ai ? ai->lineArtSourcePath(path) : QString();
        if (!results->runLineArt(window(), path, destination.carveHeightIn, destination.grooveIn, source, endpoint,
                                 &written))
            return;
        if (!written.isEmpty())
            drawing = written;
    }
    if (!m_window.activeView())
        m_peers.newProject();
    // Asked again because newProject returns nothing and may have left the window without a view.
    if (!m_window.activeView())
        return;
    QString messages;
    if (!m_peers.importLineArt(*importer, drawing, staging, &messages)) {
        Prompts::instance().box(Prompts::Kind::Warning, window(), tr("AI Line Art"),
                                messages.isEmpty() ? tr("The line art could not be imported.") : messages,
                                {tr("OK")});
        return;
    }
    // The import may already have written the staging file, and QFile::copy refuses to overwrite,
    // so the copy only fills a gap. Failures from here on are just logged, since the art is
    // already on the board.
    if (!QFileInfo::exists(staging) && !QFile::copy(drawing, staging))
        qWarning("could not stage %s for the SVG library", qPrintable(staging));
    if (importer->addToMySvgs(staging).isEmpty())
        qWarning("could not add %s to %s", qPrintable(staging), "My SVGs");
}

void AiController::takeAiModel(const AiDestination& destination, const QString& path, const QString& subject,
                           const QString& image, const QString& endpoint)
{
    AiResultProvider* results = AiResultProvider::instance();
    if (!results)
        return;
    Pattern relief;
    // A refused import and one that leaves no relief both end here without a message; neither
    // reaches the library or the wizard.
    if (!results->runModelImport(window(), path, destination.sizeInches, subject, image, endpoint, &relief) ||
        !holdsAiRelief(relief))
        return;
    if (!destination.layerSlicer) {
        saveAiRelief(&relief, subject);
        return;
    }
    LayerSliceWizardLauncher* wizard = LayerSliceWizardLauncher::instance();
    if (!wizard)
        return;
    // The order matters: the pattern is preset before the wizard runs, and boards are created only
    // after it returns true. With no view open the wizard is given a null board.
    wizard->presetPattern(relief, subject.isEmpty() ? tr("AI-generated relief") : subject);
    BoardWin* view = m_window.activeView();
    if (wizard->run(window(), view ? view->board() : nullptr))
        wizard->createBoards();
}

void AiController::takeAiRelief(const AiDestination& destination, const QString& path, const QString& subject)
{
    AiResultProvider* results = AiResultProvider::instance();
    if (!results)
        return;
    AiResultProvider::WizardOptions options;
    options.objectName = QStringLiteral("AI Pattern");
    options.patternName = subject;
    Pattern relief;
    // Since takeAiResult sends .stl files to takeAiModel, a mesh arriving here is a .3mf. It is
    // loaded now and handed over as a pattern, while a picture is passed to the wizard by path and
    // size.
    if (isAiMesh(path)) {
        relief = results->loadReliefMesh(path, subject);
        if (!holdsAiRelief(relief)) {
            Prompts::instance().box(Prompts::Kind::Warning, window(), tr("AI Pattern"),
                                    tr("The 3D pattern could not be read."), {tr("OK")});
            return;
        }
        results->lowerReliefBackground(relief);
        // The cell counts come from the loaded mesh, so this has to follow the load and its check,
        // which also guarantees that the body exists.
        relief.body->resolution = aiReliefResolution(relief.width(), relief.height(), destination.sizeInches);
    } else {
        options.heightmapPath = path;
        options.heightmapSize = destination.sizeInches;
    }
    Pattern made;
    // An empty heightmapPath is what marks the mesh route. Setting the path for a mesh too would
    // make this pass null and lose the loaded relief.
    if (results->runReliefWizard(window(), options, options.heightmapPath.isEmpty() ? &relief : nullptr, &made) !=
            AiResultProvider::Accepted ||
        !holdsAiRelief(made))
        return;
    saveAiRelief(&made, subject);
}

// ---- The picture carving's relief ----

QString AiController::pictureReliefTitle(const QString& source)
{
    // Only the last extension is dropped: "lake.house.jpg" gives "lake.house". An empty source
    // gives the general title.
    const QString name = QFileInfo(source).completeBaseName();
    return name.isEmpty() ? tr("Picture carving") : name;
}

AiRequest AiController::pictureReliefRequest(const PictureReliefRequest& plaque, const QString& endpoint)
{
    AiRequest request;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // The picture is encoded in memory at JPEG quality 92, and the buffer has to be open for
    // writing before save. Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    buffer.open(QIODevice::WriteOnly);
    plaque.picture.save(&buffer, "JPEG", 92);
    request.subject = pictureReliefTitle(plaque.source);
    request.imageB64 = QString::fromLatin1(jpeg.toBase64());
    request.endpoint = endpoint;
    request.model = plaque.portrait ? QStringLiteral("hitem3d_portrait") : QStringLiteral("hitem3d");
    request.want3mf = true;
    return request;
}

bool AiController::startPictureRelief(const PictureReliefRequest& plaque)
{
    AiPatternProvider* ai = AiPatternProvider::instance();
    // Checked before the request is built, so a closed plaque or a null picture costs no encoding
    // and starts no job.
    if (!ai || !plaque.board || plaque.picture.isNull())
        return false;
    const AiRequest request = pictureReliefRequest(plaque, ai->endpoint());
    QPointer<AiController> self(this);
    // Both callbacks hold their own copy of the plaque, so its picture and place function last as
    // long as the job. The folder is removed whether or not the controller still exists, but only
    // after pictureReliefReady has returned.
    return ai->startJob(
        window(), request,
        [self, plaque](QString path, QString title, QString, QString) {
            if (self)
                self->pictureReliefReady(plaque, path, title);
            if (AiPatternProvider* p = AiPatternProvider::instance())
                p->removeResultFolder(path);
        },
        [self, plaque](QString message) {
            if (self)
                self->pictureReliefFailed(message);
        });
}

void AiController::pictureReliefReady(const PictureReliefRequest& plaque, const QString& path, const QString& title)
{
    refreshAiCredits();
    // The plaque is held by a guarded pointer: once its tab is closed the
    // pointer is cleared, even when a later board is given its address.
    BoardWin* view = plaque.board ? m_peers.viewOf(plaque.board) : nullptr;
    // Also taken when the board lives on but has no editable view. The relief is then dropped, not
    // saved to the library.
    if (!view) {
        Prompts::instance().box(Prompts::Kind::Information, window(), tr("Picture Carving"),
                                tr("The carving of %1 is ready, but its plaque has been closed.").arg(title),
                                {tr("OK")});
        return;
    }
    AiResultProvider* results = AiResultProvider::instance();
    if (!results)
        return;
    // A 3MF was asked for, yet a picture is accepted too and read as a heightmap. A file that
    // yields no relief ends the carving without a message.
    Pattern relief = isAiMesh(path) ? results->loadReliefMesh(path, title) : results->loadHeightmap(path, title);
    if (!holdsAiRelief(relief))
        return;
    AiResultProvider::WizardOptions options;
    options.objectName = QStringLiteral("Picture Carving");
    options.patternName = title;
    options.keepFullExtent = true;
    options.hideSize = true;
    Pattern made;
    if (results->runReliefWizard(window(), options, &relief, &made) != AiResultProvider::Accepted || !holdsAiRelief(made))
        return;
    // Set after the wizard, so the placed carving and the library copy both carry the title
    // whatever name the wizard gave.
    made.name = title;
    // The wizard ran modally: the plaque may have been closed meanwhile.
    if (plaque.board && plaque.place && plaque.place(made)) {
        // Looked up afresh instead of reusing the earlier view, which may have gone while the
        // wizard was open.
        if (BoardWin* still = m_peers.viewOf(plaque.board)) {
            m_peers.activate(still);
            plaque.board->render(false, true);
            still->update(false);
            CarvingHost::refreshList();
        }
    }
    // Reached even when the plaque was closed or would not take the carving, so an accepted relief
    // can still be kept in the library.
    saveAiRelief(&made, title);
}

void AiController::pictureReliefFailed(const QString& message)
{
    refreshAiCredits();
    Prompts::instance().box(Prompts::Kind::Warning, window(), tr("Picture Carving"),
                            tr("Plankwise AI could not make the carving: %1\n\nThe plaque is open; the picture can "
                               "be carved into it later with Generate Pattern.")
                                .arg(message),
                            {tr("OK")});
}
