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
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kItems = 500;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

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

    double best = 1e300, bestPlain = 1e300;
    for (auto _ : state) {
        // Alternating, and each going first in every other round, so that
        // both see the same machine state.
        for (int round = 0; round < 60; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                if ((round + turn) % 2 == 0) {
                    const auto t0 = Clock::now();
                    const qsizetype found =
                        PatternQuorrel::searchPatterns(QStringLiteral("oak"), PatternQuorrel::Pattern).size();
                    const double ms = msSince(t0);
                    if (found != kItems) {
                        state.SkipWithError("the search lost items");
                        return;
                    }
                    best = std::min(best, ms);
                } else {
                    const auto t0 = Clock::now();
                    if (plainSearch(url) != kItems) {
                        state.SkipWithError("the plain request failed");
                        return;
                    }
                    bestPlain = std::min(bestPlain, msSince(t0));
                }
            }
        }
    }
    state.counters["search_ms"] = best;
    state.counters["plain_ms"] = bestPlain;
    BenchReport::atMost(state, "store_search_ratio", best / bestPlain,
                        "plain loopback request parsed with QJsonDocument", 1.3);
}
BENCHMARK(BM_SearchPatterns)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
