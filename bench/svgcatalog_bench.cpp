// Cost of one SVG library page: the catalogue fetching a page of 100 drawings
// from the local stand-in with each thumbnail fetched and rendered into a
// 64 x 64 picture, against the same 101 bodies fetched one after another by
// plain loopback requests (the catalogue waits for each thumbnail in turn),
// in the same run.
#include "BenchReport.h"

#include "BenchApplication.h"
#include "WebServiceProcess.h"

#include "core/TykSettings.h"
#include "panels/SvgCatalog.h"
#include "web/dialogs/DownloadManager.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDrawings = 100;
constexpr int kThumb = 64;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The page's reply: 100 drawings whose thumbnails are the stand-in's own
// drawings (stars and rings, monochrome and coloured).
QJsonObject pageReply(const QUrl& base, QList<QUrl>* thumbs)
{
    QJsonArray items;
    thumbs->clear();
    for (int i = 0; i < kDrawings; ++i) {
        const QString id = i % 3 == 2 ? QStringLiteral("rings-%1").arg(i % 5 + 1) : QStringLiteral("star-%1").arg(i % 12 + 3);
        QUrl thumb = base;
        thumb.setPath(QStringLiteral("/svgthumbs/") + id + QStringLiteral(".svg"));
        *thumbs << thumb;
        items.append(QJsonObject{{"id", QStringLiteral("%1-%2").arg(id).arg(i)},
                                 {"name", QStringLiteral("Drawing %1").arg(i)},
                                 {"thumburl", thumb.toString()}});
    }
    return {{"status", 200},
            {"body", QJsonObject{{"query", QJsonObject{{"pages", 1}, {"size", kDrawings}}}, {"search", items}}}};
}

QByteArray plainGet(QNetworkAccessManager& access, const QUrl& url)
{
    QNetworkReply* reply = access.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

void BM_SvgCatalogPage(benchmark::State& state)
{
    BenchApplication::offscreen("svgcatalog_bench");
    WebServiceProcess service;
    if (!service.start()) {
        state.SkipWithError(qPrintable(service.error()));
        return;
    }
    TykSettings settings;
    settings.setValue(QLatin1String(DownloadManager::PatternUrlKey), service.base().toString());
    settings.sync();
    QList<QUrl> thumbs;
    const QJsonObject reply = pageReply(service.base(), &thumbs);
    QUrl pageUrl = SvgCatalog::searchUrl();
    pageUrl.setQuery(QStringLiteral("collection=All&page=1&q=&src=curated"));
    QNetworkAccessManager access;

    const auto catalogueRound = [&]() {
        if (!service.script("/search.php", {reply}))
            return -1.0;
        const auto t0 = Clock::now();
        const SvgCatalog::Page page = SvgCatalog::listCollection(QStringLiteral("All"), QString(), 1, kThumb);
        const double ms = msSince(t0);
        const bool whole = page.items.size() == kDrawings &&
                           std::all_of(page.items.cbegin(), page.items.cend(), [](const SvgCatalog::Item& item) {
                               return item.thumb.size() == QSize(kThumb, kThumb);
                           });
        return whole ? ms : -1.0;
    };
    const auto plainRound = [&]() {
        if (!service.script("/search.php", {reply}))
            return -1.0;
        const auto t0 = Clock::now();
        qint64 bytes = plainGet(access, pageUrl).size();
        int bodies = bytes > 0 ? 1 : 0;
        for (const QUrl& thumb : std::as_const(thumbs)) {
            const qint64 got = plainGet(access, thumb).size();
            bytes += got;
            bodies += got > 0 ? 1 : 0;
        }
        const double ms = msSince(t0);
        return bodies == kDrawings + 1 ? ms : -1.0;
    };
    // Both warm: connections and the stand-in's first answers.
    if (catalogueRound() < 0 || plainRound() < 0) {
        state.SkipWithError("the stand-in did not answer the page and its 100 thumbnails");
        return;
    }

    // For the reading of the figure: the thumbnails' drawing alone.
    QList<QByteArray> bodies;
    for (const QUrl& thumb : std::as_const(thumbs))
        bodies << plainGet(access, thumb);
    double render = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = Clock::now();
        for (const QByteArray& body : std::as_const(bodies))
            SvgCatalog::thumbFromBytes(body, kThumb);
        render = std::min(render, msSince(t0));
    }

    double catalogue = 1e300, plain = 1e300;
    for (auto _ : state) {
        for (int round = 0; round < 20; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool ours = (round + turn) % 2 == 0;
                const double ms = ours ? catalogueRound() : plainRound();
                if (ms < 0) {
                    state.SkipWithError(ours ? "the catalogue lost drawings" : "the plain requests failed");
                    return;
                }
                (ours ? catalogue : plain) = std::min(ours ? catalogue : plain, ms);
            }
        }
    }
    settings.remove(QLatin1String(DownloadManager::PatternUrlKey));
    state.counters["catalogue_ms"] = catalogue;
    state.counters["plain_ms"] = plain;
    state.counters["render_ms"] = render;
    BenchReport::atMost(state, "svg_catalogue_page_ratio", catalogue / plain,
                        "the page and its 100 thumbnails by plain loopback requests", 1.5);
}
BENCHMARK(BM_SvgCatalogPage)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
