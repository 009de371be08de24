// Cost of rebuilding a list's tree from its rows' parent identities: 20,000
// rows four levels deep, handed over flat in shuffled order, against building
// the same tree with each row's parent known. A search of the tree per row
// would make the rebuild quadratic; the target is at most 2 times.
#include "library/dialogs/DragList.h"
#include "library/dialogs/ListItem.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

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

    double reparentTime = 1e9, buildTime = 1e9;
    for (auto _ : state) {
        for (const Row& r : shuffled)
            new ListItem(&list, ListId(0, r.key), r.parent < 0 ? ListId::null : ListId(0, r.parent));
        const auto t0 = Clock::now();
        list.reparent();
        const auto t1 = Clock::now();
        if (list.topLevelItemCount() != 8 || list.count() != int(rows.size()))
            state.SkipWithError("the tree was not rebuilt");
        list.clear();

        // The reference: each row made under its parent, parents first.
        const auto t2 = Clock::now();
        std::vector<ListItem*> made(rows.size());
        for (const Row& r : rows) {
            const ListId parentId = r.parent < 0 ? ListId::null : ListId(0, r.parent);
            made[r.key] = r.parent < 0 ? new ListItem(&list, ListId(0, r.key), parentId)
                                       : new ListItem(made[r.parent], ListId(0, r.key), parentId);
        }
        const auto t3 = Clock::now();
        list.clear();
        state.SetIterationTime(seconds(t1 - t0));
        reparentTime = std::min(reparentTime, seconds(t1 - t0));
        buildTime = std::min(buildTime, seconds(t3 - t2));
    }
    state.counters["reparent_ms"] = reparentTime * 1000.0;
    state.counters["build_ms"] = buildTime * 1000.0;
    // Target: at most 2.
    state.counters["ratio"] = reparentTime / buildTime;
}

} // namespace

BENCHMARK(ReparentVsBuildingWithParents)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
