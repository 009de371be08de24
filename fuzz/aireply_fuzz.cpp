// Reads the AI relief service's replies as the pattern job and the generation dialog handle them (task ids,
// statuses, base64 results, model downloads, pictures, balances and prices), and gzip bodies through the web
// client's inflater under a cap. A job ends in at most one report; a failure leaves no file behind.
#include "FuzzSupport.h"
#include "support/Gzip.h"

#include "account/dialogs/AiGeneratePatternDialog.h"
#include "account/dialogs/AiPatternJob.h"
#include "platform/webservice/GenPatternRoutes.h"
#include "web/NetworkManager.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>


namespace {

enum Reader : unsigned char { JobReader, DialogReader, GunzipReader, ReaderCount };

constexpr qint64 kCap = 1 << 20;
// Replies of one conversation are separated so; a part that starts with 'D'
// is a downloaded file (its bytes as "data"), any other part a JSON body.
const QByteArray kSeparator("\n--\n");

// A widget application (the job's progress window, the dialog) on the
// offscreen platform in a private home; nothing reaches the network: every
// request goes to a proxy on a closed loopback port.
void application()
{
    static const bool ready = [] {
        FuzzSupport::offlineApplication();
        AiPatternJob::setTiming({3600000, 3600000, {}});
        return true;
    }();
    (void)ready;
}

VariantMap replyOf(const QByteArray& part)
{
    if (part.startsWith('D'))
        return {{QStringLiteral("mime"), QStringLiteral("model/stl")},
                {QStringLiteral("filename"), QStringLiteral("m.stl")},
                {QStringLiteral("data"), part.mid(1)}};
    return NetworkManager::decodeBody(part, {}, "application/json", {}, kCap);
}

// Loopback, so the rule lets it carry the token, and closed.
const QUrl kEndpoint(QStringLiteral("http://127.0.0.1:9/genpattern_stl.php"));

void job(const QByteArray& input)
{
    // The progress windows' parent, made once and never destroyed, as the
    // dialog below: a static widget would be destroyed at exit after Qt's
    // thread data is gone, a crash after every run.
    static auto* window = new QWidget;
    int reports = 0;
    QString folder;
    QString delivered;
    {
        AiPatternJob* job = AiPatternJob::start(window, QStringLiteral("an owl"), QString(), QString(),
                                                kEndpoint.toString(), QStringLiteral("hitem3d"), 0, 0, true);
        folder = job->resultFolder();
        QObject::connect(job, &AiPatternJob::ready, [&](QString path) {
            ++reports;
            delivered = path;
        });
        QObject::connect(job, &AiPatternJob::failed, [&](QString text) {
            ++reports;
            if (text.isEmpty())
                std::abort(); // a failure always says something
        });
        int fed = 0;
        for (qsizetype at = 0; at <= input.size() && fed < 6; ++fed) {
            qsizetype end = input.indexOf(kSeparator, at);
            if (end < 0)
                end = input.size();
            job->netFinished(kEndpoint, replyOf(input.mid(at, end - at)));
            at = end + kSeparator.size();
        }
        delete job;
    }
    if (reports > 1)
        std::abort();
    if (!delivered.isEmpty()) {
        AiPatternJob::removeResultFolder(delivered);
    } else if (!folder.isEmpty() && QDir(folder).exists()) {
        std::abort(); // a job that delivered nothing leaves nothing behind
    }
}

void dialog(const QByteArray& input)
{
    // One dialog for the process (its widgets cost more than a reply): each
    // input goes on from the state the last one left.
    // Made once and never destroyed: it must not outlive the application at exit.
    static auto* dialog = new AiGeneratePatternDialog;
    // A missing-credits reply shows a message box: close it at once.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start();
    qsizetype at = 0;
    for (int fed = 0; at <= input.size() && fed < 4; ++fed) {
        qsizetype end = input.indexOf(kSeparator, at);
        if (end < 0)
            end = input.size();
        dialog->netFinished(kEndpoint, replyOf(input.mid(at, end - at)));
        at = end + kSeparator.size();
    }
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    // Small results: every size runs the same code, and large seeds slow each input down.
    QByteArray header(80, ' ');
    const QString stl = QString::fromLatin1((header + QByteArray(4, '\0')).toBase64());
    const QString png = QString::fromLatin1(GenPatternRoutes::greyPng(16, 16, 1).toBase64());
    const QString svg = QString::fromLatin1(GenPatternRoutes::outlineSvg(1).toBase64());
    const QByteArray pendingTask = json({{"type", "pending"}, {"hitem_task", "task-1-00"}});
    const QByteArray pendingPrediction = json({{"type", "pending"}, {"replicate_pred", "pred-1-00"}});
    seeds.add(QStringLiteral("job-task-download"), JobReader,
              pendingTask + kSeparator + json({{"type", "3mf"}, {"stl_url", "https://127.0.0.1:9/m.3mf"}}) + kSeparator +
                  "D" + QByteArray("PK\x03\x04 a model"));
    seeds.add(QStringLiteral("job-prediction-stl"), JobReader, pendingPrediction + kSeparator + json({{"stl", stl}}));
    seeds.add(QStringLiteral("job-lineart"), JobReader, json({{"svg", svg}, {"source", png}}));
    seeds.add(QStringLiteral("job-heightmap"), JobReader, json({{"heightmap", png}}));
    seeds.add(QStringLiteral("job-refused"), JobReader,
              json({{"error", "Please sign in again."}}) + kSeparator + pendingTask + kSeparator +
                  json({{"error", "Please sign in again."}}));
    seeds.add(QStringLiteral("dialog-image"), DialogReader,
              json({{"type", "image"}, {"image_b64", png}, {"image_url", "img-1"}, {"balance", 39},
                    {"cost_image", 1}, {"cost_3d", 8}}));
    seeds.add(QStringLiteral("dialog-balance"), DialogReader,
              json({{"type", "balance"}, {"uid", 1001}, {"balance", 40}, {"cost_lineart", 7.5}}));
    seeds.add(QStringLiteral("dialog-credits"), DialogReader,
              json({{"code", "insufficient_tokens"}, {"error", "You need 8."}, {"buy_url", "https://x.test/b"}}));
    seeds.add(QStringLiteral("gzip"), GunzipReader, gzipBytes(json({{"stl", stl}})));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    application();
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case JobReader: job(rest); break;
    case DialogReader: dialog(rest); break;
    case GunzipReader: NetworkManager::gunzip(rest, nullptr, kCap); break;
    }
    // Deliveries and deletions of this input, so nothing carries over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
