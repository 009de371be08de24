// Cost of storing a download safely: a 256 MiB installer fetched from the local
// stand-in through the download manager (reply cap, SHA-256 and size checked
// against the update service's listing, written through a temporary file and
// renamed), against the same bytes fetched by a plain network request over
// loopback and written with one file write, in the same run.
#include "BenchReport.h"

#include "TestEnvironment.h"
#include "WebServiceProcess.h"

#include "core/TykSettings.h"
#include "web/NetworkManager.h"
#include "web/dialogs/DownloadManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// 256 << 20 is 268,435,456 bytes. The served file is written at this size and plainFetch accepts
// only a body of exactly this length.
constexpr qint64 kSize = qint64(256) << 20;
const QString kVersion = QStringLiteral("6.012.00123");
// Carries the digits of kVersion with underscores for dots, so the two change together. The
// benchmark also compares it with the name that downloadFile returns.
const QString kFile = QStringLiteral("Plankwise_6_012_00123.dmg");

// Creates the application on the first call and returns the same one afterwards. isolate() runs
// before the application exists, and the object is never deleted.
QCoreApplication* application()
{
    static QCoreApplication* app = [] {
        TestEnvironment::isolate();
        // QCoreApplication keeps references to argc and argv, so both must outlive this lambda;
        // hence the statics.
        static int argc = 1;
        static char name[] = "downloads_bench";
        static char* argv[] = {name, nullptr};
        return new QCoreApplication(argc, argv);
    }();
    return app;
}

// The plain reference: one request, its whole body, one write.
bool plainFetch(const QUrl& url, const QString& path)
{
    // Built on the first call, which has to come after application(), and kept for later rounds.
    static QNetworkAccessManager access;
    QNetworkReply* reply = access.get(QNetworkRequest(url));
    QEventLoop loop;
    // The reply finishes through the event loop, so connecting after get() but before exec()
    // cannot miss the signal.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    const bool ok = reply->error() == QNetworkReply::NoError && body.size() == kSize;
    reply->deleteLater();
    QFile out(path);
    // A failed or short reply leaves the file unopened. The file closes as the function returns,
    // so the caller's timing includes the close.
    return ok && out.open(QIODevice::WriteOnly) && out.write(body) == body.size();
}

void BM_StoreInstaller(benchmark::State& state)
{
    application();
    QTemporaryDir served;
    const QString source = served.filePath(QStringLiteral("updates/Plankwise/") + kFile);
    QDir().mkpath(QFileInfo(source).path());
    {
        QByteArray bytes(kSize, '\0');
        // Marks the start of every 4096-byte block with the low eight bits of its index: offset
        // 4096 gets 1, and offset 1,048,576 wraps to 0.
        for (qint64 i = 0; i < kSize; i += 4096)
            bytes[i] = char(i >> 12);
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != kSize) {
            state.SkipWithError("cannot write the installer");
            return;
        }
    }
    WebServiceProcess service({QStringLiteral("--downloads-folder"), served.path()});
    if (!service.start()) {
        state.SkipWithError(qPrintable(service.error()));
        return;
    }
    TykSettings settings;
    settings.setValue(QLatin1String(DownloadManager::UpdateUrlKey), service.base().toString());
    settings.sync();
    DownloadManager* manager = DownloadManager::getInstance();
    QList<QString> newest;
    if (!manager->checkForUpdate(DownloadManager::Plankwise, 6, newest, false)) {
        state.SkipWithError("the stand-in listed no installer");
        return;
    }
    const QUrl url = manager->downloadUrl(DownloadManager::Plankwise, kVersion);
    const QString stored = manager->path(DownloadManager::Plankwise, kFile);
    const QString plain = QDir::temp().filePath(QStringLiteral("plain-") + kFile);

    for (auto _ : state) {
        // Shared by both sides: after one failure, later rounds fetch nothing and pass their
        // checks, so the first error message stands.
        bool failed = false;
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "installer_store_ratio", "plain loopback request and one file write",
            BenchReport::GoalEnum::AtMost, 1.3, 3,
            [&](BenchStats::Stopwatch& w) {
                // Removed before the clock starts, so deleting the previous round's copy costs the
                // figure nothing.
                QFile::remove(stored);
                w.start();
                const QString name =
                    failed ? kFile : manager->downloadFile(DownloadManager::Plankwise, kVersion, nullptr);
                w.stop();
                if (name != kFile) {
                    state.SkipWithError("the download manager stored nothing");
                    failed = true;
                }
            },
            [&](BenchStats::Stopwatch& w) {
                QFile::remove(plain);
                w.start();
                const bool ok = failed || plainFetch(url, plain);
                w.stop();
                if (!ok) {
                    state.SkipWithError("the plain request failed");
                    failed = true;
                }
            });
        state.counters["store_ms"] = c.work.wall * 1e3;
        state.counters["plain_ms"] = c.reference.wall * 1e3;
    }
    // Both copies lie outside the served folder, which QTemporaryDir removes by itself.
    QFile::remove(stored);
    QFile::remove(plain);
}
// Without manual time, the library's own figure spans the whole loop body, file removals included;
// store_ms and plain_ms hold the separate timings.
BENCHMARK(BM_StoreInstaller)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
