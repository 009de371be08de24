// The template picker's store page: the listing of 200 items and their 200
// pictures from the stand-in, against the same 200 picture bodies fetched by
// a plain network manager over loopback and decoded, timed in the same run.
// Target: the store page at most 1.5 times the reference (medians).
#include "WebServiceProcess.h"

#include "core/TykSettings.h"
#include "templates/dialogs/TemplatePickerDialog.h"
#include "web/StoreSite.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTabWidget>
#include <QTemporaryDir>

#include "BenchReport.h"
#include "BenchStats.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Serves a generated listing from a local service, then times the picker's store page against
// plain downloads of the same pictures. One count ties the parts together: the listing is written
// with this many entries, the page must show as many rows, and the plain fetch must decode as many
// pictures. The folder has to be filled and the service started before either side is timed.
constexpr int Items = 200;

bool writeListing(const QString& downloads)
{
    QJsonArray items;
    // Ids run from 1 to Items, the same range plainFetch puts into its picture addresses.
    for (int i = 1; i <= Items; ++i)
        items.append(QJsonObject{{QStringLiteral("id"), i},
                                 {QStringLiteral("title"), QStringLiteral("Sign %1").arg(i)},
                                 {QStringLiteral("price"), QStringLiteral("4.99")},
                                 {QStringLiteral("licensed"), true},
                                 {QStringLiteral("colour"), double(0x102030 + i * 0x010203)}});
    QDir().mkpath(downloads + QStringLiteral("/store-templates"));
    QFile f(downloads + QStringLiteral("/store-templates/listing.json"));
    return f.open(QIODevice::WriteOnly) &&
           f.write(QJsonDocument(QJsonObject{{QStringLiteral("templates"), items}}).toJson()) > 0;
}

// The store page from its first showing until its listing and pictures are in.
bool storePage()
{
    TemplatePickerDialog picker(nullptr, QString(), {}, QUALITY_GOOD);
    auto* tabs = picker.findChild<QTabWidget*>(QStringLiteral("LibraryWell"));
    auto* list = qobject_cast<QListWidget*>(tabs->widget(0));
    // Emitting the signal stands in for a user's click on the last row, since the dialog is never
    // shown.
    emit list->itemClicked(list->item(list->count() - 1));
    QCoreApplication::processEvents();
    auto* store = picker.storePage()->findChild<QListWidget*>(QStringLiteral("StoreList"));
    return store && store->count() == Items;
}

// Requests all pictures at once and returns how many decoded; a failed reply yields a null image
// and is left out of the count.
int plainFetch(const QUrl& base)
{
    QNetworkAccessManager manager;
    QEventLoop loop;
    int pending = Items, decoded = 0;
    for (int i = 1; i <= Items; ++i) {
        QUrl url = base;
        url.setPath(QStringLiteral("/wp-json/hobbelstane/v1/template-thumb/%1.png").arg(i));
        QNetworkReply* reply = manager.get(QNetworkRequest(url));
        // finished also fires for failed requests, so pending still reaches zero and the loop
        // ends. The reply is captured by value because the variable ends with each pass; the
        // counters can go by reference because exec() keeps this frame alive.
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            decoded += QImage::fromData(reply->readAll()).isNull() ? 0 : 1;
            reply->deleteLater();
            if (--pending == 0)
                loop.quit();
        });
    }
    loop.exec();
    return decoded;
}

void BM_StorePageAgainstPlainFetches(benchmark::State& state)
{
    // Declared before the service, so the folder is removed only after the service object is
    // destroyed.
    QTemporaryDir downloads;
    if (!writeListing(downloads.path())) {
        state.SkipWithError("could not write the listing");
        return;
    }
    WebServiceProcess service({QStringLiteral("--downloads-folder"), downloads.path()});
    if (!service.start()) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    TykSettings().setValue(QLatin1String(StoreSite::BaseUrlKey), service.base().toString());
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "store_page_200_items", "fetching the 200 pictures with a plain network manager",
            BenchReport::GoalEnum::AtMost, 1.5, 9,
            [&] {
                // An incomplete page is reported as an error, so a quick but empty one cannot
                // count as a good time.
                if (!storePage())
                    state.SkipWithError("the store page did not list every item");
            },
            [&] {
                if (plainFetch(service.base()) != Items)
                    state.SkipWithError("the plain fetch missed pictures");
            });
        // Wall times are in seconds: 0.25 becomes 250 ms.
        state.counters["page_ms"] = c.work.wall * 1e3;
        state.counters["reference_ms"] = c.reference.wall * 1e3;
    }
}

} // namespace

BENCHMARK(BM_StorePageAgainstPlainFetches)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
