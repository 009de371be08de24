/*
 * Runs one background request that turns a picture or a description into a carving file, with
 * start() as the entry. submit() posts the request, and netFinished() then drives the job by the
 * keys of each reply: a pending task schedules a poll, a model address starts a download, and file
 * data is written to the job's temporary folder. A job ends through deliver(), fail() or
 * onCancel(), which all call finish() to set m_finished. The reply handlers and polls test that
 * flag first, since they can still run afterwards. Once ready is emitted the folder is the
 * receiver's to remove.
 */
#include "account/dialogs/AiPatternJob.h"

#include "account/AccountManager.h"
#include "account/GoogleSignIn.h"
#include "account/dialogs/AiRelief.h"
#include "core/AccountService.h"
#include "web/AccountAddress.h"
#include "web/NetworkManager.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

namespace {

// One record shared by all jobs and returned by reference, so setTiming() also changes the clock
// and poll delays of jobs already running.
AiPatternJob::Timing& timingStore()
{
    static AiPatternJob::Timing timing;
    return timing;
}

qint64 nowMs()
{
    // An empty clockMs means the system clock. Elapsed time is the difference of two readings, so
    // a replacement clock must be set before start(), or the two come from different clocks.
    const auto& clock = timingStore().clockMs;
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

// Every job's folder starts so; removeResultFolder removes nothing else.
const QString FolderPrefix = QStringLiteral("hb-ai-");
const QString SourceName = QStringLiteral("ai_lineart_src.png");

const QString NotDownloaded = QStringLiteral("The 3D model could not be downloaded.");
const QString NotSaved = QStringLiteral("The generated pattern could not be saved.");
const QString Sorry = QStringLiteral("Sorry, no usable response — please try again.");

} // namespace

void AiPatternJob::setTiming(const Timing& timing)
{
    timingStore() = timing;
}

AiPatternJob::Timing AiPatternJob::timing()
{
    return timingStore();
}

AiPatternJob::AiPatternJob(QWidget* parent) : QObject(parent), m_widget(parent), m_startMs(nowMs()) {}

AiPatternJob* AiPatternJob::start(QWidget* parent, const QString& subject, const QString& imageB64,
                                  const QString& imageUrl, const QString& endpoint, const QString& model,
                                  double carveHeightIn, double grooveIn, bool want3mf)
{
    auto* job = new AiPatternJob(parent);
    job->m_subject = subject;
    job->m_imageB64 = imageB64;
    job->m_imageUrl = imageUrl;
    job->m_endpoint = endpoint;
    job->m_endpointUrl = QUrl(endpoint);
    job->m_model = model;
    job->m_carveHeightIn = carveHeightIn;
    job->m_grooveIn = grooveIn;
    job->m_want3mf = want3mf;

    const bool lineArt = model == QLatin1String("lineart");
    // The range 0 to 0 makes Qt show a busy bar without a percentage.
    auto* progress = new QProgressDialog(
        lineArt ? QStringLiteral("Drawing your line art…\nUsually a couple of minutes; runs in the background.")
                : QStringLiteral("Making your 3D pattern…\nUsually about 2–3 minutes; runs in the background."),
        QStringLiteral("Cancel"), 0, 0, parent);
    progress->setWindowTitle(lineArt ? QStringLiteral("AI Line Art") : QStringLiteral("AI Pattern"));
    progress->setWindowModality(Qt::NonModal);
    progress->setMinimumDuration(0);
    // With auto-close and auto-reset off the dialog does not take itself down; finish() or the
    // destructor does.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    job->m_progress = progress;
    connect(progress, &QProgressDialog::canceled, job, &AiPatternJob::onCancel);
    progress->show();

    // The token goes only where it is safe; the caller hears of a refusal
    // once it has connected to the job.
    if (!AccountAddress::checkCredentials(job->m_endpointUrl, "AiPatternJob")) {
        QTimer::singleShot(0, job, [job] { job->fail(AiRelief::NotSecure); });
        return job;
    }
    // Created only after the address check, so a refused job keeps m_folder null, and the methods
    // that use the folder test for that. Qt replaces the six X with random characters.
    job->m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + FolderPrefix +
                                                    QStringLiteral("XXXXXX"));
    if (!job->m_folder->isValid()) {
        QTimer::singleShot(0, job, [job] { job->fail(NotSaved); });
        return job;
    }
    // The receiver of `ready` removes it after the import; a failed job here.
    job->m_folder->setAutoRemove(false);
    // Only the owner gets access. The execute right is needed as well: on Unix, files inside a
    // folder cannot be opened without it.
    QFile::setPermissions(job->m_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    job->submit();
    return job;
}

AiPatternJob::~AiPatternJob()
{
    // An unfinished job's requests go with the receiver (~NetworkResponse).
    if (m_progress)
        m_progress->deleteLater();
    // Covers a job destroyed while a request is still running, for instance along with its parent
    // widget, which passes through neither fail() nor onCancel().
    if (m_folder && !m_delivered)
        m_folder->remove();
}

QString AiPatternJob::resultFolder() const
{
    return m_folder ? m_folder->path() : QString();
}

// The source drawing lies beside the result: /tmp/hb-ai-x1/ai_lineart.svg gives
// /tmp/hb-ai-x1/ai_lineart_src.png. The file need not exist, as a reply can come without a source.
QString AiPatternJob::lineArtSourcePath(const QString& resultPath)
{
    return QFileInfo(resultPath).absolutePath() + QLatin1Char('/') + SourceName;
}

bool AiPatternJob::removeResultFolder(const QString& resultPath)
{
    const QFileInfo info(resultPath);
    const QDir folder = info.absoluteDir();
    // Both tests guard the recursive delete below. With /tmp as the temporary folder,
    // /tmp/hb-ai-x1/ai_pattern.stl passes, /tmp/other/a.stl fails by its name and
    // /home/hb-ai-x1/a.stl by its parent.
    if (!folder.dirName().startsWith(FolderPrefix) ||
        QFileInfo(folder.absolutePath()).absolutePath() != QFileInfo(QDir::tempPath()).absoluteFilePath())
        return false;
    return QDir(folder).removeRecursively();
}

// Whole seconds since the job was constructed, rounded down: 1999 ms gives 1.
qint64 AiPatternJob::elapsedSeconds() const
{
    return (nowMs() - m_startMs) / 1000;
}

void AiPatternJob::post(VariantMap request, int timeoutSeconds)
{
    if (!m_model.isEmpty())
        request.insert(QStringLiteral("model"), m_model);
    if (m_want3mf)
        request.insert(QStringLiteral("hitem_format"), QStringLiteral("3mf"));
    AiRelief::addCommonKeys(request);
    // Fetching the token serves events: the user may have cancelled meanwhile.
    if (m_finished)
        return;
    NetworkManager::instance()->post(m_endpointUrl, request, timeoutSeconds, this, AiRelief::ResultCap);
}

void AiPatternJob::submit()
{
    VariantMap request;
    const bool lineArt = m_model == QLatin1String("lineart");
    if (lineArt)
        request.insert(QStringLiteral("op"), QStringLiteral("lineart"));
    // The picture goes out in one form only, its address being preferred to the encoded data. The
    // description is sent only when there is no picture, and not for line art.
    if (!m_imageUrl.isEmpty())
        request.insert(QStringLiteral("image_url"), m_imageUrl);
    else if (!m_imageB64.isEmpty())
        request.insert(QStringLiteral("image_b64"), m_imageB64);
    else if (!lineArt)
        request.insert(QStringLiteral("subject"), m_subject);
    if (lineArt) {
        if (m_carveHeightIn > 0)
            request.insert(QStringLiteral("carve_height_in"), m_carveHeightIn);
        if (m_grooveIn > 0)
            request.insert(QStringLiteral("groove_in"), m_grooveIn);
        request.insert(QStringLiteral("want_source"), 1);
    }
    // The logged size counts base64 characters, about a third more than the picture's bytes: 3000
    // bytes show as 4000. A job with only a description shows 0B.
    const QString via = !m_imageUrl.isEmpty() ? QStringLiteral("url")
                                              : QStringLiteral("image %1B").arg(m_imageB64.size());
    qDebug("AiPatternJob: submit model=%s via=%s subject='%s'", qPrintable(m_model), qPrintable(via),
           qPrintable(m_subject.left(40)));
    post(request, lineArt ? LineArtTimeout : SubmitTimeout);
}

void AiPatternJob::pollHitem()
{
    // The job may have ended between the scheduling of this poll and its firing.
    if (m_finished)
        return;
    post({{QStringLiteral("hi3d_task"), m_hitemTask}}, PollTimeout);
}

void AiPatternJob::pollReplicate()
{
    if (m_finished)
        return;
    // A prediction is polled without the 3MF wish: only 3-D tasks take it.
    VariantMap request{{QStringLiteral("replicate_pred"), m_prediction}, {QStringLiteral("model"), m_model}};
    // post() is bypassed here, so its common keys and the test of m_finished after them are
    // repeated.
    AiRelief::addCommonKeys(request);
    if (m_finished)
        return;
    NetworkManager::instance()->post(m_endpointUrl, request, PollTimeout, this, AiRelief::ResultCap);
}

void AiPatternJob::download(const QString& address)
{
    const QUrl url(address);
    if (!AccountAddress::checkCredentials(url, "AiPatternJob")) {
        fail(NotDownloaded);
        return;
    }
    // Set before the request, because netFinished() accepts a "data" reply as the model only while
    // this flag is on.
    m_downloading = true;
    setProgressText(QStringLiteral("Downloading the 3D model…"));
    NetworkManager::instance()->get(url, {}, DownloadTimeout, this, AiRelief::ModelCap);
}

// The order of the branches matters: the first one that matches takes the reply, and the error
// branch sees only what the others left.
void AiPatternJob::netFinished(QUrl, QMap<QString, QVariant> reply)
{
    if (m_finished)
        return;
    qDebug("AiPatternJob: reply type=%s keys=[%s] elapsed=%llds",
           qPrintable(reply.value(QStringLiteral("type")).toString()), qPrintable(reply.keys().join(QLatin1Char(','))),
           static_cast<long long>(elapsedSeconds()));
    const QString type = reply.value(QStringLiteral("type")).toString();

    // 1. The downloaded model.
    if (m_downloading && reply.contains(QStringLiteral("data"))) {
        const QByteArray body = reply.value(QStringLiteral("data")).toByteArray();
        QString path;
        if (body.isEmpty() ||
            !writeResult(m_is3mf ? QStringLiteral("ai_pattern.3mf") : QStringLiteral("ai_pattern.stl"), body, &path)) {
            fail(NotDownloaded);
            return;
        }
        deliver(path);
        return;
    }
    // 2. A finished model to fetch: one download per job.
    if (reply.contains(QStringLiteral("stl_url"))) {
        if (m_downloading) {
            qDebug("AiPatternJob: a second model address during the download, refused");
            fail(NotDownloaded);
            return;
        }
        // The file type follows the reply, not m_want3mf: a job that wished for 3MF but is
        // answered with another type is saved as ai_pattern.stl.
        m_is3mf = type == QLatin1String("3mf");
        download(reply.value(QStringLiteral("stl_url")).toString());
        return;
    }
    // 3. and 4. Pending: one poll scheduled at a time.
    if (type == QLatin1String("pending") && reply.contains(QStringLiteral("replicate_pred"))) {
        m_prediction = reply.value(QStringLiteral("replicate_pred")).toString();
        // The limit is tested only when a pending reply arrives, so a job can outlast it by a poll
        // delay and the time of one request.
        if (elapsedSeconds() < PredictionLimitSeconds) {
            setProgressText(QStringLiteral("Building the 3D model…\nThis can take a few minutes."));
            // Having the job as context drops the timer if the job is destroyed first; a job
            // merely finished is stopped by the test in pollReplicate().
            QTimer::singleShot(timingStore().predictionPollMs, this, &AiPatternJob::pollReplicate);
        } else {
            fail(QStringLiteral("The 3D model timed out."));
        }
        return;
    }
    if (type == QLatin1String("pending") && reply.contains(QStringLiteral("hitem_task"))) {
        m_hitemTask = reply.value(QStringLiteral("hitem_task")).toString();
        const qint64 elapsed = elapsedSeconds();
        if (elapsed < TaskLimitSeconds) {
            setProgressText(QStringLiteral("Making your 3D pattern…  usually about 2–3 minutes.\nWorking — elapsed "
                                           "%1s.  You can keep working; it opens when ready.")
                                .arg(elapsed));
            QTimer::singleShot(timingStore().taskPollMs, this, &AiPatternJob::pollHitem);
        } else {
            fail(QStringLiteral("Hitem3D timed out — the queue was too long."));
        }
        return;
    }
    // 5. A finished result in the reply itself.
    static const char* const keys[] = {"stl", "heightmap", "svg"};
    static const char* const names[] = {"ai_pattern.stl", "ai_pattern.png", "ai_lineart.svg"};
    // The first key present decides: with both "stl" and "heightmap" only the STL is written. If
    // it cannot be decoded or saved the job fails, without trying the next key.
    for (int k = 0; k < 3; ++k) {
        if (!reply.contains(QLatin1String(keys[k])))
            continue;
        bool ok = false;
        const QByteArray bytes = AiRelief::decodeBase64(reply.value(QLatin1String(keys[k])), &ok);
        const QString source = m_folder ? m_folder->filePath(SourceName) : QString();
        // Clears the path first, so a source found there after delivery came from this reply.
        QFile::remove(source);
        QString path;
        if (!ok || !writeResult(QLatin1String(names[k]), bytes, &path)) {
            fail(NotSaved);
            return;
        }
        bool sourceOk = false;
        const QByteArray picture = AiRelief::decodeBase64(reply.value(QStringLiteral("source")), &sourceOk);
        if (sourceOk)
            AiRelief::writeFile(source, picture); // a drawing without its source still serves
        deliver(path);
        return;
    }
    // 6. An error, or nothing usable.
    const QString error = reply.value(QStringLiteral("error")).toString();
    if (AiRelief::refusedToken(reply) && !m_downloading && AccountService::instance()) {
        // No task is known yet, so the whole request can be sent again, once. The old token must
        // be forgotten before submit(), which fetches one for the new request.
        if (m_hitemTask.isEmpty() && m_prediction.isEmpty() && !m_retried) {
            m_retried = true;
            AccountManager::getInstance()->forgetAssistantToken();
            submit();
            return;
        }
        // The paid task runs on at the service: ask after it again with a
        // fresh token, never submit it anew (that would be charged again).
        if ((!m_hitemTask.isEmpty() || !m_prediction.isEmpty()) && !m_pollRetried) {
            // Not reset after a successful poll, so a job gets one such repeat in its whole life;
            // the next refusal fails it.
            m_pollRetried = true;
            AccountManager::getInstance()->forgetAssistantToken();
            if (!m_prediction.isEmpty())
                pollReplicate();
            else
                pollHitem();
            return;
        }
    }
    fail(error.isEmpty() ? Sorry : QStringLiteral("Error: %1").arg(error));
}

void AiPatternJob::netError(QUrl, QString text)
{
    if (m_finished)
        return;
    qDebug("AiPatternJob: netError '%s' after %llds", qPrintable(text), static_cast<long long>(elapsedSeconds()));
    // Network errors are not retried: one during submit, poll or download ends the job.
    fail(QStringLiteral("Network error: %1").arg(text));
}

bool AiPatternJob::writeResult(const QString& name, const QByteArray& bytes, QString* path)
{
    if (!m_folder || bytes.isEmpty())
        return false;
    *path = m_folder->filePath(name);
    return AiRelief::writeFile(*path, bytes);
}

void AiPatternJob::deliver(const QString& path)
{
    // Set before the signal, because a receiver may delete the job in its slot and the destructor
    // would then remove the folder with the result.
    m_delivered = true;
    finish();
    emit ready(path, m_subject, m_imageB64, m_endpoint);
}

void AiPatternJob::fail(const QString& text)
{
    if (m_finished)
        return;
    // The job is closed before the signal goes out, so the receiver of failed finds the dialog
    // gone and the folder removed.
    finish();
    if (m_folder)
        m_folder->remove();
    emit failed(text);
}

void AiPatternJob::finish()
{
    m_finished = true;
    // Nothing more of this job may arrive: a second download, a poll.
    NetworkManager::instance()->abort(m_endpointUrl, this);
    if (m_progress) {
        // Disconnected first, so that the dialog's canceled signal cannot reach onCancel() while
        // it is taken down.
        disconnect(m_progress, nullptr, this, nullptr);
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
}

void AiPatternJob::setProgressText(const QString& text)
{
    if (m_progress)
        m_progress->setLabelText(text);
}

// Cancelling emits neither ready nor failed, and the job deletes itself. After ready or failed it
// does not, so it lives until its receiver or parent deletes it.
void AiPatternJob::onCancel()
{
    if (m_finished)
        return;
    NetworkManager::instance()->abort(m_endpointUrl, this);
    finish();
    if (m_folder)
        m_folder->remove();
    deleteLater();
}
