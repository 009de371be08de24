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

namespace {

// The checks in both rounds follow this figure, but the skip message and the reference label spell
// out 100 and have to be changed by hand with it.
constexpr int kDrawings = 100;
constexpr int kThumb = 64;

// The page's reply: 100 drawings whose thumbnails are the stand-in's own
// drawings (stars and rings, monochrome and coloured).
QJsonObject pageReply(const QUrl& base, QList<QUrl>* thumbs)
{
    QJsonArray items;
    thumbs->clear();
    for (int i = 0; i < kDrawings; ++i) {
        // Every third drawing is a ring: i = 2 gives rings-3 and i = 3 gives star-6. The numbers
        // stay within rings 1 to 5 and stars 3 to 14, so a page names the same drawing more than
        // once, as with star-3 at i = 0 and i = 12.
        const QString id = i % 3 == 2 ? QStringLiteral("rings-%1").arg(i % 5 + 1) : QStringLiteral("star-%1").arg(i % 12 + 3);
        QUrl thumb = base;
        thumb.setPath(QStringLiteral("/svgthumbs/") + id + QStringLiteral(".svg"));
        *thumbs << thumb;
        // The index at the end keeps the ids apart where the drawing repeats: star-3-0 and
        // star-3-12 share one picture address.
        items.append(QJsonObject{{"id", QStringLiteral("%1-%2").arg(id).arg(i)},
                                 {"name", QStringLiteral("Drawing %1").arg(i)},
                                 {"thumburl", thumb.toString()}});
    }
    return {{"status", 200},
            {"body", QJsonObject{{"query", QJsonObject{{"pages", 1}, {"size", kDrawings}}}, {"search", items}}}};
}

// Blocks in a local event loop until the reply finishes or 30 seconds pass. After a timeout it
// returns whatever has arrived, possibly nothing, and plainRound counts an empty body as missing.
QByteArray plainGet(QNetworkAccessManager& access, const QUrl& url)
{
    QNetworkReply* reply = access.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // With the loop as its context, the timer cannot fire into a loop that has already gone out of
    // scope.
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
    // Names the same collection, empty search and page number that catalogueRound passes to
    // listCollection; change them together or the two sides ask for different pages.
    pageUrl.setQuery(QStringLiteral("collection=All&page=1&q=&src=curated"));
    QNetworkAccessManager access;

    // Each round answers whether it got everything; a stopwatch times what counts.
    BenchStats::Stopwatch unused;
    // The reply is scripted anew for each round and before the stopwatch starts, so that handing
    // it over is not timed. The checks on the page come after the stop for the same reason.
    const auto catalogueRound = [&](BenchStats::Stopwatch& w) {
        if (!service.script("/search.php", {reply}))
            return false;
        w.start();
        const SvgCatalog::Page page = SvgCatalog::listCollection(QStringLiteral("All"), QString(), 1, kThumb);
        w.stop();
        return page.items.size() == kDrawings &&
               std::all_of(page.items.cbegin(), page.items.cend(), [](const SvgCatalog::Item& item) {
                   // A drawing that arrives without its picture fails here, since an empty picture
                   // is not 64 x 64; the item count alone would not show it.
                   return item.thumb.size() == QSize(kThumb, kThumb);
               });
    };
    // Takes the page first and then each thumbnail in turn over one shared access manager. A full
    // round counts 101 bodies.
    const auto plainRound = [&](BenchStats::Stopwatch& w) {
        if (!service.script("/search.php", {reply}))
            return false;
        w.start();
        qint64 bytes = plainGet(access, pageUrl).size();
        int bodies = bytes > 0 ? 1 : 0;
        for (const QUrl& thumb : std::as_const(thumbs)) {
            const qint64 got = plainGet(access, thumb).size();
            bytes += got;
            bodies += got > 0 ? 1 : 0;
        }
        w.stop();
        return bodies == kDrawings + 1;
    };
    // Both warm: connections and the stand-in's first answers.
    if (!catalogueRound(unused) || !plainRound(unused)) {
        state.SkipWithError("the stand-in did not answer the page and its 100 thumbnails");
        return;
    }

    // For the reading of the figure: the thumbnails' drawing alone.
    QList<QByteArray> bodies;
    for (const QUrl& thumb : std::as_const(thumbs))
        bodies << plainGet(access, thumb);
    std::vector<double> renders;
    // Renders bodies already in memory, so no request is in these times. The median of the five
    // passes is reported as render_ms and has no part in the ratio.
    for (int round = 0; round < 5; ++round) {
        renders.push_back(BenchStats::timeRun([&] {
                              for (const QByteArray& body : std::as_const(bodies))
                                  SvgCatalog::thumbFromBytes(body, kThumb);
                          }).wall);
    }

    for (auto _ : state) {
        bool lost = false, failed = false;
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "svg_catalogue_page_ratio", "the page and its 100 thumbnails by plain loopback requests",
            BenchReport::GoalEnum::AtMost, 1.5, 20,
            [&](BenchStats::Stopwatch& w) { lost = !catalogueRound(w) || lost; },
            [&](BenchStats::Stopwatch& w) { failed = !plainRound(w) || failed; });
        if (lost || failed)
            state.SkipWithError(lost ? "the catalogue lost drawings" : "the plain requests failed");
        state.counters["catalogue_ms"] = c.work.wall * 1e3;
        state.counters["plain_ms"] = c.reference.wall * 1e3;
        state.counters["render_ms"] = BenchStats::median(renders) * 1e3;
    }
    settings.remove(QLatin1String(DownloadManager::PatternUrlKey));
}
// One iteration is enough, because the interleaved comparison repeats the rounds itself.
BENCHMARK(BM_SvgCatalogPage)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
