// Cost of rebuilding a list's tree from its rows' parent identities: 20,000
// rows four levels deep, handed over flat in shuffled order, against building
// the same tree with each row's parent known. A search of the tree per row
// would make the rebuild quadratic; the target is at most 2 times.
//
// Cost of listing a folder of 1,000 pattern files from a fresh index cache,
// against decoding the same 1,000 PNG thumbnails directly: the cache must add
// little more than the decoding (target at most 1.5 times). The cold listing,
// which opens every file and writes the cache, is reported beside it.
//
// Cost of a library search over 10,000 pattern files in 100 folders with
// fresh index caches, against listing the same folders with each file's time:
// names come from the caches and only matches are opened, so the search must
// stay within 3 times the listing. The search without caches (a name read of
// every file) is reported beside it.
#include "library/FolderIndex.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/DragList.h"
#include "library/dialogs/ListItem.h"
#include "patterns/Pattern.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

void application()
{
    static int argc = 1;
    static char name[] = "librarydialogs_bench";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

struct Row {
    int key;
    int parent; // -1 at the top
};

// Level sizes 8, 160, 3,200 and 16,632: 20,000 rows.
std::vector<Row> tree()
{
    const int sizes[] = {8, 160, 3200, 16632};
    std::vector<Row> rows;
    int previousStart = 0, previousSize = 0;
    for (int size : sizes) {
        const int start = int(rows.size());
        for (int i = 0; i < size; ++i)
            rows.push_back({start + i, previousSize ? previousStart + i % previousSize : -1});
        previousStart = start;
        previousSize = size;
    }
    return rows;
}

void ReparentVsBuildingWithParents(benchmark::State& state)
{
    application();
    const std::vector<Row> rows = tree();
    std::vector<Row> shuffled = rows;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    DragList list;
    list.setup(QAbstractItemView::SingleSelection, true, QHeaderView::Interactive, "Name", nullptr);

    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "reparent_vs_build", "building the tree", BenchReport::GoalEnum::AtMost, 2, 5,
            [&](BenchStats::Stopwatch& w) {
                for (const Row& r : shuffled)
                    new ListItem(&list, ListId(0, r.key), r.parent < 0 ? ListId::null : ListId(0, r.parent));
                w.start();
                list.reparent();
                w.stop();
                if (list.topLevelItemCount() != 8 || list.count() != int(rows.size()))
                    state.SkipWithError("the tree was not rebuilt");
                list.clear();
            },
            // The reference: each row made under its parent, parents first.
            [&](BenchStats::Stopwatch& w) {
                w.start();
                std::vector<ListItem*> made(rows.size());
                for (const Row& r : rows) {
                    const ListId parentId = r.parent < 0 ? ListId::null : ListId(0, r.parent);
                    made[r.key] = r.parent < 0 ? new ListItem(&list, ListId(0, r.key), parentId)
                                               : new ListItem(made[r.parent], ListId(0, r.key), parentId);
                }
                w.stop();
                list.clear();
            });
        state.SetIterationTime(c.work.wall);
        state.counters["reparent_ms"] = c.work.wall * 1000.0;
        state.counters["build_ms"] = c.reference.wall * 1000.0;
    }
}

void FolderExpansionVsDecodingThumbnails(benchmark::State& state)
{
    application();
    QTemporaryDir work;
    const QString library = work.filePath("lib");
    const QString folder = library + "/Many";
    QDir().mkpath(folder);
    std::vector<float> heights(48 * 48);
    for (int i = 0; i < 1000; ++i) {
        for (size_t k = 0; k < heights.size(); ++k)
            heights[k] = float((k * 7 + size_t(i) * 13) % 97);
        Pattern pattern(QStringLiteral("Pattern %1").arg(i), 48, 48, heights.data(), 0, 0, 0, 0, 0);
        pattern.save(folder + QStringLiteral("/p%1.ptn").arg(i, 4, 10, QLatin1Char('0')));
    }
    ColWidget browser;
    const bool noStop = false;
    auto expand = [&](BenchStats::Stopwatch& w) {
        browser.itemList->clear();
        browser.scanDirectory(library, noStop, browser.itemList, false);
        QTreeWidgetItem* entry = browser.itemList->topLevelItem(0);
        if (!entry) {
            state.SkipWithError("the folder was not shown");
            return;
        }
        w.start();
        entry->setExpanded(true);
        w.stop();
        if (entry->childCount() != 1000)
            state.SkipWithError("the folder was not listed");
    };
    const double cold = BenchStats::timeRun(expand).wall;
    QList<QByteArray> pngs;
    for (const FolderIndexEntry& e : FolderIndexFile::read(folder, true))
        pngs << e.png;
    if (pngs.size() != 1000)
        state.SkipWithError("the index cache was not written");

    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "cached_listing", "decoding the index directly", BenchReport::GoalEnum::AtMost, 1.5, 5, expand,
            [&] {
                int decoded = 0;
                for (const QByteArray& png : pngs)
                    decoded += QImage::fromData(png, "PNG").isNull() ? 0 : 1;
                if (decoded != 1000)
                    state.SkipWithError("a thumbnail did not decode");
            });
        state.SetIterationTime(c.work.wall);
        state.counters["cached_ms"] = c.work.wall * 1000.0;
        state.counters["decode_ms"] = c.reference.wall * 1000.0;
    }
    // Where a cached listing spends its time: reading the cache with its
    // thumbnails, and listing the folder with each file's time.
    {
        qint64 sum = 0;
        state.counters["index_read_ms"] =
            BenchStats::timeRun([&] { benchmark::DoNotOptimize(FolderIndexFile::read(folder, false).size()); })
                .wall *
            1000.0;
        state.counters["listing_ms"] = BenchStats::timeRun([&] {
                                           const QFileInfoList files =
                                               QDir(folder).entryInfoList(QDir::Files, QDir::Name);
                                           for (const QFileInfo& f : files)
                                               sum += f.lastModified().toMSecsSinceEpoch();
                                       }).wall *
                                       1000.0;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["cold_ms"] = cold * 1000.0;
}

void SearchVsListingFolders(benchmark::State& state)
{
    application();
    QTemporaryDir work;
    const QString library = work.filePath("lib");
    QImage thumb(32, 32, QImage::Format_RGB32);
    thumb.fill(Qt::darkGreen);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        thumb.save(&buffer, "PNG");
    }
    std::vector<float> heights(16 * 16);
    for (size_t k = 0; k < heights.size(); ++k)
        heights[k] = float(k % 13);
    QStringList folders;
    for (int f = 0; f < 100; ++f) {
        const QString folder = library + QStringLiteral("/%1_Folder %2").arg(f + 1, 3, 10, QLatin1Char('0')).arg(f);
        QDir().mkpath(folder);
        folders << folder;
        FolderIndex index;
        for (int i = 0; i < 100; ++i) {
            const int n = f * 100 + i;
            const QString name = n % 100 == 37 ? QStringLiteral("Needle %1").arg(n) : QStringLiteral("Pattern %1").arg(n);
            const QString file = QStringLiteral("p%1.ptn").arg(i, 3, 10, QLatin1Char('0'));
            Pattern pattern(name, 16, 16, heights.data(), 0, 0, 0, 0, 0);
            pattern.save(folder + '/' + file);
            FolderIndexEntry entry;
            entry.fileName = file;
            entry.mtime = QFileInfo(folder + '/' + file).lastModified().toMSecsSinceEpoch();
            entry.name = name;
            entry.png = png;
            index.insert(file, entry);
        }
        FolderIndexFile::write(folder, index);
    }

    ColWidget browser;
    const bool noStop = false;
    auto search = [&](BenchStats::Stopwatch& w) {
        browser.folderIndexCache.clear();
        browser.matchList->clear();
        browser.terms.init(QStringLiteral("needle"));
        ColWidget::searchCounters = LibrarySearchCounters();
        w.start();
        browser.scanDirectory(library, noStop, browser.matchList, true);
        w.stop();
        if (browser.matchList->topLevelItemCount() != 100)
            state.SkipWithError("the search did not find every match");
    };
    auto listing = [&]() {
        qint64 sum = 0;
        sum += QDir(library).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot).size();
        for (const QString& folder : folders)
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
                sum += file.lastModified().toMSecsSinceEpoch();
        benchmark::DoNotOptimize(sum);
    };

    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "search_vs_listing", "the listing", BenchReport::GoalEnum::AtMost, 3, 5, search, listing,
            BenchStats::OrderEnum::WorkFirst);
        state.SetIterationTime(c.work.wall);
        state.counters["search_ms"] = c.work.wall * 1000.0;
        state.counters["listing_ms"] = c.reference.wall * 1000.0;
    }
    if (ColWidget::searchCounters.cached != 10000)
        state.SkipWithError("the search did not use the caches");
    for (const QString& folder : folders)
        QFile::remove(folder + '/' + FolderIndexFile::fileName);
    const double uncached = BenchStats::timeRun(search).wall;
    state.counters["uncached_search_ms"] = uncached * 1000.0;
    state.counters["name_reads"] = ColWidget::searchCounters.nameReads;
}

} // namespace

BENCHMARK(SearchVsListingFolders)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FolderExpansionVsDecodingThumbnails)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReparentVsBuildingWithParents)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
