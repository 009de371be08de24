// Cost of the store thumbnails: PatternThumbLoader fetching 200 thumbnails
// cold from the local stand-in (requests, the picture check, the disk cache
// write, the icon) against the same 200 bodies fetched by plain loopback
// requests, and warm from its disk cache against reading and decoding the
// 200 cached files, in the same run.
#include "BenchReport.h"

#include "BenchApplication.h"
#include "WebServiceProcess.h"

#include "core/TykSettings.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/PatternThumbLoader.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kItems = 200;
constexpr int kFirstId = 5000;

QApplication* application()
{
    return BenchApplication::offscreen("storethumbs_bench");
}

// A thumbnail-sized picture with some structure, so that it compresses as
// a relief picture would.
QByteArray picture(int i)
{
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    for (int k = 0; k < 12; ++k)
        painter.drawEllipse(QPoint(60, 60), 5 * k + i % 5, 4 * k);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Fetches every id through the loader; the number of icons delivered.
int loaderFetch(QObject* list)
{
    PatternThumbLoader* loader = PatternThumbLoader::instance();
    const int batch = loader->beginBatch(list);
    int heard = 0;
    QEventLoop loop;
    for (int i = 0; i < kItems; ++i)
        loader->fetch(list, batch, kFirstId + i, [&heard, &loop](const QIcon&) {
            if (++heard == kItems)
                loop.quit();
        });
    if (heard < kItems) {
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return heard;
}

// The plain reference: the same requests at once, each body read whole.
int plainFetch()
{
    static QNetworkAccessManager access;
    int done = 0;
    QEventLoop loop;
    for (int i = 0; i < kItems; ++i) {
        QNetworkReply* reply = access.get(QNetworkRequest(PatternThumbLoader::detailUrl(kFirstId + i)));
        QObject::connect(reply, &QNetworkReply::finished, &loop, [reply, &done, &loop] {
            if (!reply->readAll().isEmpty())
                ++done;
            reply->deleteLater();
            if (done == kItems)
                loop.quit();
        });
    }
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return done;
}

// The warm reference: each cached file read and decoded.
int readCached()
{
    int read = 0;
    for (int i = 0; i < kItems; ++i) {
        QFile file(PatternThumbLoader::cachePath(kFirstId + i));
        if (file.open(QIODevice::ReadOnly) && !QImage::fromData(file.readAll()).isNull())
            ++read;
    }
    return read;
}

void BM_StoreThumbs(benchmark::State& state)
{
    application();
    QTemporaryDir served;
    QJsonArray items;
    for (int i = 0; i < kItems; ++i)
        items.append(QJsonObject{{"id", kFirstId + i},
                                 {"kind", "Pattern"},
                                 {"title", QStringLiteral("Leaf %1").arg(i)},
                                 {"detail", QString::fromLatin1(picture(i).toBase64())}});
    QDir().mkpath(served.filePath("store"));
    QFile catalogue(served.filePath("store/catalogue.json"));
    if (!catalogue.open(QIODevice::WriteOnly) ||
        catalogue.write(QJsonDocument(QJsonObject{{"items", items}}).toJson()) <= 0) {
        state.SkipWithError("cannot write the catalogue");
        return;
    }
    catalogue.close();
    WebServiceProcess service({QStringLiteral("--downloads-folder"), served.path()});
    if (!service.start()) {
        state.SkipWithError(qPrintable(service.error()));
        return;
    }
    TykSettings settings;
    settings.setValue(QLatin1String(DownloadManager::PatternUrlKey), service.base().toString());
    settings.sync();
    const auto clearCache = [] { QDir(PatternThumbLoader::cacheDir()).removeRecursively(); };
    // Both warm: the connection set-up and the stand-in's first read of its catalogue.
    QObject list;
    clearCache();
    if (plainFetch() != kItems || loaderFetch(&list) != kItems) {
        state.SkipWithError("the stand-in did not answer 200 pictures");
        return;
    }

    for (auto _ : state) {
        bool lost = false, failed = false;
        const BenchStats::Comparison cold = BenchReport::interleaved(
            state, "store_thumbs_cold_ratio", "the 200 bodies by plain loopback requests",
            BenchReport::GoalEnum::AtMost, 1.5, 8,
            [&](BenchStats::Stopwatch& w) {
                clearCache();
                w.start();
                lost = loaderFetch(&list) != kItems || lost;
                w.stop();
            },
            [&] { failed = plainFetch() != kItems || failed; });
        if (lost || failed) {
            state.SkipWithError(lost ? "the loader lost thumbnails" : "the plain requests failed");
            return;
        }
        // The cache is full from the last cold round (each other round runs the loader last).
        const BenchStats::Comparison warm = BenchReport::interleaved(
            state, "store_thumbs_warm_ratio", "reading and decoding the 200 cached files",
            BenchReport::GoalEnum::AtMost, 1.3, 20, [&] { lost = loaderFetch(&list) != kItems || lost; },
            [&] { failed = readCached() != kItems || failed; });
        if (lost || failed)
            state.SkipWithError(lost ? "the cache lost thumbnails" : "the cached files did not read");
        state.counters["cold_ms"] = cold.work.wall * 1e3;
        state.counters["plain_ms"] = cold.reference.wall * 1e3;
        state.counters["warm_ms"] = warm.work.wall * 1e3;
        state.counters["files_ms"] = warm.reference.wall * 1e3;
    }
}
BENCHMARK(BM_StoreThumbs)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
