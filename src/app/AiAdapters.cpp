// The AI requests' dialogs, job, readers and line-art import.
#include "app/AiAdapters.h"

#include "account/dialogs/AiCreditsBar.h"
#include "account/dialogs/AiGeneratePatternDialog.h"
#include "account/dialogs/AiPatternJob.h"
#include "account/dialogs/AiRelief.h"
#include "board/Board.h"
#include "core/dialogs/Prompts.h"
#include "generators/PictureCarving.h"
#include "generators/dialogs/GeneratorDialogsProvider.h"
#include "importers/dialogs/LineArtPreviewDialog.h"
#include "mainwindow/AiController.h"
#include "mainwindow/ImportController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/providers/SvgImportProviders.h"
#include "mesh/dialogs/AImportDialog.h"
#include "mesh/dialogs/StlImportDialog.h"
#include "patterns/Pattern.h"
#include "views/BoardWin.h"

#include <QGroupBox>

// One function-local static serves all three interfaces, so the pointers handed out here stay
// valid after the call; a second call registers the same object again.
void AiPatternAdapter::install()
{
    static AiPatternAdapter adapter;
    AiPatternProvider::setInstance(&adapter);
    AiResultProvider::setInstance(&adapter);
    AiLineArtImporter::setInstance(&adapter);
    GeneratorDialogsProvider::setReliefStarter([](QWidget* parent, GeneratorDialogsProvider::ReliefJob job) {
        // The cast gives null for a null parent and for a widget that is not a MainForm; the job
        // is then dropped without a message.
        auto* window = qobject_cast<MainForm*>(parent);
        if (!window)
            return;
        PictureReliefRequest plaque;
        plaque.board = job.board;
        plaque.portrait = job.portrait;
        plaque.picture = job.image;
        plaque.source = job.source;
        // The job came in by value, so its place can be moved out instead of copied.
        plaque.place = std::move(job.place);
        window->ai().startPictureRelief(plaque);
    });
}

// Runs the generation dialog modally. On a cancel it returns false with out and hasPicture
// untouched, so callers read them only after true. hasPicture is set when any one of the three
// picture forms is there: the image itself, its base64 text or its URL.
bool AiPatternAdapter::runDialog(QWidget* parent, bool offerLineArt, QObject* credits, AiRequest* out,
                                 bool* hasPicture)
{
    AiGeneratePatternDialog dialog(parent);
    // The interface passes the bar as a plain QObject; null or another type simply goes without
    // balance updates. The connection ends with the dialog, which lives only for this call.
    if (auto* bar = qobject_cast<AiCreditsBar*>(credits))
        QObject::connect(&dialog, &AiGeneratePatternDialog::balanceChanged, bar, &AiCreditsBar::setBalance);
    dialog.setLineArtOffered(offerLineArt);
    if (Prompts::instance().dialog(&dialog, QStringLiteral("AiGeneratePatternDialog")) != QDialog::Accepted)
        return false;
    // A subject of blanks alone arrives as an empty string.
    out->subject = dialog.subject().trimmed();
    out->imageB64 = dialog.imageB64();
    out->imageUrl = dialog.imageUrl();
    out->endpoint = dialog.endpoint();
    out->model = dialog.model();
    out->sizeInches = dialog.sizeInches();
    *hasPicture = !dialog.image().isNull() || !dialog.imageB64().isEmpty() || !dialog.imageUrl().isEmpty();
    return true;
}

QString AiPatternAdapter::endpoint()
{
    return AiRelief::endpoint();
}

// Returns at once and reports later through ready or failed. Both callbacks outlive this call, so
// they must own what they capture or refer to things that live as long as the context. On false no
// job exists and neither callback will run.
bool AiPatternAdapter::startJob(QWidget* parent, const AiRequest& request, Ready ready, Failed failed)
{
    AiPatternJob* job = AiPatternJob::start(parent, request.subject, request.imageB64, request.imageUrl,
                                            request.endpoint, request.model, request.carveHeightIn,
                                            request.grooveIn, request.want3mf);
    if (!job)
        return false;
    // Queued: the results are taken in from the event loop, after the job's
    // own signal has returned; the job goes once it has reported.
    QObject* context = parent ? static_cast<QObject*>(parent) : job;
    // The context bounds the callback's life: if the parent is destroyed before the signal is
    // delivered, Qt drops the connection and the callback is not run on a dead window. Without a
    // parent the job itself takes that role.
    QObject::connect(job, &AiPatternJob::ready, context, std::move(ready), Qt::QueuedConnection);
    QObject::connect(job, &AiPatternJob::failed, context, std::move(failed), Qt::QueuedConnection);
    // The receiver is the job, not the context, so the clean-up does not hang on the parent's
    // connections. These are made after the callbacks' connections, so for a job in the context's
    // thread the callback is delivered before the deletion. Both outcomes need one, otherwise that
    // outcome would leave the job behind.
    QObject::connect(job, &AiPatternJob::ready, job, &QObject::deleteLater, Qt::QueuedConnection);
    QObject::connect(job, &AiPatternJob::failed, job, &QObject::deleteLater, Qt::QueuedConnection);
    return true;
}

// A static lookup from the result's path, so it still works after the job that made the result has
// been deleted.
QString AiPatternAdapter::lineArtSourcePath(const QString& resultPath)
{
    return AiPatternJob::lineArtSourcePath(resultPath);
}

bool AiPatternAdapter::removeResultFolder(const QString& resultPath)
{
    return AiPatternJob::removeResultFolder(resultPath);
}

bool AiPatternAdapter::canPreviewLineArt(const QString& path)
{
    return LineArtPreviewDialog::canPreview(path);
}

// written is assigned only when the dialog is accepted; after false it keeps its old value.
bool AiPatternAdapter::runLineArt(QWidget* parent, const QString& path, double carveHeightIn, double grooveIn,
                                  const QString& sourcePath, const QString& endpoint, QString* written)
{
    LineArtPreviewDialog dialog(path, carveHeightIn, grooveIn, parent, sourcePath, endpoint);
    if (Prompts::instance().dialog(&dialog, QStringLiteral("LineArtPreviewDialog")) != QDialog::Accepted)
        return false;
    *written = dialog.resultPath;
    return true;
}

bool AiPatternAdapter::runModelImport(QWidget* parent, const QString& path, double sizeInches,
                                      const QString& subject, const QString& imageB64, const QString& endpoint,
                                      Pattern* out)
{
    // The dialog is filled in steps: the target size goes in before the file is loaded, and the AI
    // context follows only once the load has worked. A file that fails to load ends the import
    // before anything is shown.
    StlImportDialog dialog(parent, "AI Pattern", true);
    dialog._targetSize = sizeInches;
    if (!dialog.loadStlFile(path))
        return false;
    dialog.setAiContext(subject, imageB64, endpoint);
    // Accepting is not enough: a dialog that closes without a pattern body counts as no import, so
    // true always means that out received a body.
    if (Prompts::instance().dialog(&dialog, QStringLiteral("StlImportDialog")) != QDialog::Accepted ||
        !dialog._pattern.body)
        return false;
    *out = dialog._pattern;
    return true;
}

Pattern AiPatternAdapter::loadReliefMesh(const QString& path, const QString& name)
{
    return PictureCarving::loadReliefMesh(path, name);
}

Pattern AiPatternAdapter::loadHeightmap(const QString& path, const QString& name)
{
    return PictureCarving::loadHeightmap(path, name);
}

// Works on the caller's own pattern through the reference; there is no result to check.
void AiPatternAdapter::lowerReliefBackground(Pattern& relief)
{
    PictureCarving::lowerReliefBackground(relief);
}

// Takes its input from a heightmap file or from a ready relief and tells three endings apart:
// NotLoaded when there was nothing to show, Rejected when the user cancelled or no body came out,
// Accepted when out was written. In the first two out is left alone.
AiResultProvider::WizardResult AiPatternAdapter::runReliefWizard(QWidget* parent, const WizardOptions& options,
                                                                 const Pattern* relief, Pattern* out)
{
    // Declared before the wizard so that it is destroyed after it: constData() points into this
    // array, and a temporary would be gone after the constructor's statement.
    const QByteArray name = options.objectName.toUtf8();
    AImportDialog wizard(parent, name.constData(), true);
    wizard.patternName = options.patternName;
    wizard.keepFullExtent = options.keepFullExtent;
    if (options.hideSize && wizard.ui.sizeGroupBox)
        wizard.ui.sizeGroupBox->hide();
    // A heightmap path wins: when one is given the relief is ignored, even if loading the
    // heightmap fails.
    if (!options.heightmapPath.isEmpty()) {
        if (!wizard.loadHeightmapPng(options.heightmapPath, options.heightmapSize))
            return NotLoaded;
    } else if (relief && relief->body) {
        wizard.openPattern(*relief);
    } else {
        return NotLoaded;
    }
    if (Prompts::instance().dialog(&wizard, QStringLiteral("AImportDialog")) != QDialog::Accepted ||
        !wizard._pattern.body)
        return Rejected;
    *out = wizard.makePattern();
    // Accepted here is the WizardResult value inherited from the interface, while the check above
    // names QDialog::Accepted in full. The result comes from makePattern(), not from the _pattern
    // that was tested.
    return Accepted;
}

bool AiPatternAdapter::importLineArt(MainForm* window, const QString& path, const QString& stagingPath,
                                     QString* messages)
{
    if (!window)
        return false;
    // The import commands' SVG import with the fill-resolving reader, onto the face
    // shown; the resolved outlines are what "My SVGs" keeps.
    QString text;
    // text collects what the import has to say, and it is passed on only after a failure, so
    // messages stays untouched on success. The null window case above fails without any message.
    const bool imported = window->imports().importSvgFromPath(path, text, true, nullptr, -1, true, stagingPath);
    if (!imported)
        *messages = text;
    return imported;
}

QString AiPatternAdapter::addToMySvgs(const QString& path)
{
    UserSvgProvider* mine = UserSvgProvider::instance();
    if (!mine)
        return {};
    // An empty id means that nothing was added, the same answer as without a provider; the list is
    // refreshed only when there is a new entry to show.
    const QString id = mine->addUserSvg(path);
    if (!id.isEmpty())
        mine->refreshMine();
    return id;
}
