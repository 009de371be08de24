// Cost of a store search: PatternQuorrel::searchPatterns of a 500-item reply
// from the local stand-in (the web client's blocking request, the reply map,
// the kind filter, one result with its download address and placeholder icon
// per item), against the same reply fetched by a plain loopback request and
// parsed with QJsonDocument, in the same run.
#include "BenchReport.h"

#include "BenchApplication.h"
#include "WebServiceProcess.h"

#include "core/TykSettings.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/PatternQuorrel.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kItems = 500;

QApplication* application()
{
    return BenchApplication::offscreen("storelookup_bench");
}

// The plain reference: one request, its whole body, one parse.
int plainSearch(const QUrl& url)
{
    static QNetworkAccessManager access;
    QNetworkReply* reply = access.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    reply->deleteLater();
    return int(doc.object().value(QStringLiteral("search")).toArray().size());
}

void BM_SearchPatterns(benchmark::State& state)
{
    application();
    QTemporaryDir served;
    QJsonArray items;
    for (int i = 0; i < kItems; ++i)
        items.append(QJsonObject{{"id", 10000 + i},
                                 {"kind", "Pattern"},
                                 {"title", QStringLiteral("Oak leaf %1").arg(i)},
                                 {"price", 2.99},
                                 {"description", QStringLiteral("Leaf number %1 of the oak collection").arg(i)}});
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
    const QUrl url = PatternQuorrel::searchUrl(QStringLiteral("oak"), PatternQuorrel::Pattern);
    // Both warm: the connection set-up and the stand-in's first read of its catalogue.
    if (PatternQuorrel::searchPatterns(QStringLiteral("oak"), PatternQuorrel::Pattern).size() != kItems ||
        plainSearch(url) != kItems) {
        state.SkipWithError("the stand-in did not answer 500 items");
        return;
    }

    for (auto _ : state) {
        bool lost = false, failed = false;
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "store_search_ratio", "plain loopback request parsed with QJsonDocument",
            BenchReport::GoalEnum::AtMost, 1.3, 60,
            [&] {
                lost = lost ||
                       PatternQuorrel::searchPatterns(QStringLiteral("oak"), PatternQuorrel::Pattern).size() != kItems;
            },
            [&] { failed = failed || plainSearch(url) != kItems; });
        if (lost)
            state.SkipWithError("the search lost items");
        else if (failed)
            state.SkipWithError("the plain request failed");
        state.counters["search_ms"] = c.work.wall * 1e3;
        state.counters["plain_ms"] = c.reference.wall * 1e3;
    }
}
BENCHMARK(BM_SearchPatterns)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
