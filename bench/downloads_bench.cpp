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
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr qint64 kSize = qint64(256) << 20;
const QString kVersion = QStringLiteral("6.012.00123");
const QString kFile = QStringLiteral("Plankwise_6_012_00123.dmg");

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

QCoreApplication* application()
{
    static QCoreApplication* app = [] {
        TestEnvironment::isolate();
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
    static QNetworkAccessManager access;
    QNetworkReply* reply = access.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    const bool ok = reply->error() == QNetworkReply::NoError && body.size() == kSize;
    reply->deleteLater();
    QFile out(path);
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

    double best = 1e300, bestPlain = 1e300;
    for (auto _ : state) {
        // Alternating, so that both see the same machine state.
        for (int round = 0; round < 3; ++round) {
            QFile::remove(stored);
            auto t0 = Clock::now();
            const QString name = manager->downloadFile(DownloadManager::Plankwise, kVersion, nullptr);
            const double ms = msSince(t0);
            if (name != kFile) {
                state.SkipWithError("the download manager stored nothing");
                return;
            }
            best = std::min(best, ms);
            QFile::remove(plain);
            t0 = Clock::now();
            if (!plainFetch(url, plain)) {
                state.SkipWithError("the plain request failed");
                return;
            }
            bestPlain = std::min(bestPlain, msSince(t0));
        }
    }
    QFile::remove(stored);
    QFile::remove(plain);
    state.counters["store_ms"] = best;
    state.counters["plain_ms"] = bestPlain;
    BenchReport::atMost(state, "installer_store_ratio", best / bestPlain,
                        "plain loopback request and one file write", 1.3);
}
BENCHMARK(BM_StoreInstaller)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
