// Cost of reading DXF drawings: a generated drawing of 100,000 entities of every kind read
// through the whole import, against the tokeniser alone with a do-nothing adapter and a
// plain read of the same file's bytes, in the same run. Auto-connect of a closed outline cut
// into shuffled segments, against the bare lower bound of any join of the same selection.
#include "BenchReport.h"

#include "DxfBenchDrawing.h"

#include "core/MemoryStatus.h"
#include "dxf/DXFCreateShapeEvent.h"
#include "dxf/DXFDeleteShapeEvent.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFList.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFParser.h"
#include "dxf/DXFShape.h"
#include "dxf/DXFUndo.h"
#include "dxf/DXFUndoEvent.h"
#include "dxf/DxfLibReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

QByteArray plainRead(const QString& path, double* ms)
{
    const auto t0 = Clock::now();
    QFile file(path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    benchmark::DoNotOptimize(data.data());
    *ms = msSince(t0);
    return data;
}

void DxfImportVsTokeniser(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    if (!writeBenchDrawing(path, 100000)) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    double plain = 0, idle = 0, import = 0;
    qsizetype entities = 0;
    bool tokenised = false;
    plainRead(path, &plain); // once untimed, so that every figure reads from the page cache
    for (auto _ : state) {
        plainRead(path, &plain);
        auto t0 = Clock::now();
        double readMs = 0;
        tokenised = DxfLibReader::readIdle(plainRead(path, &readMs));
        idle = msSince(t0);
        t0 = Clock::now();
        DXFParser parser;
        DXFEntityList list;
        QString text;
        const E_DXF_IMPORT_ERROR r = parser.import(path, &list, &text);
        import = msSince(t0);
        entities = r == E_DXF_IMPORT_ERROR_NONE ? list.count() : -1;
        list.deleteEntities();
        state.SetIterationTime((plain + idle + import) / 1000.0);
    }
    if (!tokenised || entities != 100000) {
        state.SkipWithError("the drawing did not read back whole");
        return;
    }
    state.counters["plain_ms"] = plain;
    state.counters["tokeniser_ms"] = idle;
    state.counters["import_ms"] = import;
    BenchReport::atMost(state, "import_vs_tokeniser", import / idle, "dxflib with a do-nothing adapter", 2.0);
    BenchReport::shown(state, "import_vs_plain_read", import / plain, "plain read of the bytes");
}

} // namespace

namespace {

// A closed outline of n segments, each from vertex i to vertex i + 1, in shuffled order, all
// selected in the Unassigned List.
std::unique_ptr<DXFModel> shuffledOutline(int n)
{
    std::vector<DXFLine*> lines;
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * ((i + 1) % n) / n;
        lines.push_back(new DXFLine(DxfLineData{100 + 50 * std::cos(a0), 100 + 50 * std::sin(a0), 0,
                                                100 + 50 * std::cos(a1), 100 + 50 * std::sin(a1), 0}));
    }
    std::mt19937 rng(155);
    std::shuffle(lines.begin(), lines.end(), rng);
    DXFEntityList list;
    for (DXFLine* l : lines)
        list.append(l);
    auto m = std::make_unique<DXFModel>(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, &list);
    for (DXFModelItem* item : m->unassignedList()->childItems())
        item->setSelected(true);
    return m;
}

// What any join must do at least: gather the selected shapes' end points, sort them once
// (stably) and copy every entity into a new list.
double lowerBoundMs(DXFModel& m)
{
    struct End {
        double x, y;
        DXFShape* shape;
    };
    const auto t0 = Clock::now();
    std::vector<End> ends;
    const QList<DXFModelItem*> selected = m.selectedItems();
    for (DXFModelItem* item : selected)
        if (auto* shape = dynamic_cast<DXFShape*>(item)) {
            const auto [s, e] = shape->getEndPoints();
            ends.push_back({s.x, s.y, shape});
            ends.push_back({e.x, e.y, shape});
        }
    std::stable_sort(ends.begin(), ends.end(),
                     [](const End& a, const End& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    QList<DXFEntity*> copies;
    for (DXFModelItem* item : selected)
        if (auto* shape = dynamic_cast<DXFShape*>(item))
            for (DXFEntity* e : shape->entities())
                copies.append(DXFEntity::copyEntity(e));
    benchmark::DoNotOptimize(ends.data());
    benchmark::DoNotOptimize(copies.data());
    const double ms = msSince(t0);
    qDeleteAll(copies);
    return ms;
}

// The entities of every shape the history refers to, each shape counted once.
qsizetype historyEntities(DXFModel& m)
{
    std::set<DXFModelItem*> shapes;
    for (DXFUndoEvent* e : m.undoHistory()->events())
        if (dynamic_cast<DXFDeleteShapeEvent*>(e) || dynamic_cast<DXFCreateShapeEvent*>(e))
            for (DXFModelItem* item : e->items())
                shapes.insert(item);
    qsizetype n = 0;
    for (DXFModelItem* item : shapes)
        n += static_cast<DXFShape*>(item)->entities().size();
    return n;
}

struct JoinFigures {
    double joinMs = 0, boundMs = 0;
    qsizetype entities = 0;
    // Pages the join touched for the first time, each a fault into the kernel.
    long pageFaults = 0;
    bool closed = false;
};

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One run on a fresh model: the join, its lower bound, what the history holds and whether
// the outline closed.
JoinFigures joinOutlineOnce(int n)
{
    JoinFigures f;
    auto bound = shuffledOutline(n);
    f.boundMs = lowerBoundMs(*bound);
    auto m = shuffledOutline(n);
    const long faults = minorFaults();
    const auto t0 = Clock::now();
    m->autoConnectSelectedItems(0.01, nullptr);
    f.joinMs = msSince(t0);
    f.pageFaults = minorFaults() - faults;
    f.entities = historyEntities(*m);
    const auto& children = m->unassignedList()->childItems();
    f.closed = children.size() == 1 && static_cast<DXFShape*>(children.first())->isClosed();
    return f;
}

// The least of each figure over several rounds, each round joining both sizes in turn, so that
// a slow spell of the machine falls on both alike instead of on one size alone.
void joinOutlines(int smallN, int largeN, JoinFigures* small, JoinFigures* large)
{
    constexpr int rounds = 15;
    for (int round = 0; round < rounds; ++round)
        for (auto [n, f] : {std::pair{smallN, small}, std::pair{largeN, large}}) {
            const JoinFigures r = joinOutlineOnce(n);
            f->boundMs = round ? std::min(f->boundMs, r.boundMs) : r.boundMs;
            f->joinMs = round ? std::min(f->joinMs, r.joinMs) : r.joinMs;
            f->entities = r.entities;
            f->pageFaults = round ? std::min(f->pageFaults, r.pageFaults) : r.pageFaults;
            f->closed = round ? f->closed && r.closed : r.closed;
        }
}

void DxfAutoConnectVsLowerBound(benchmark::State& state)
{
    JoinFigures small, large, smallFresh, largeFresh;
    for (auto _ : state) {
        // First under the allocator's own policy, then under the program's, which its start-up
        // sets for good: the heap keeps what is freed for the next allocations instead of
        // handing it back to the system. Under the allocator's own policy the 2,000-segment
        // join always runs in memory earlier rounds touched (what a round frees stays under the
        // heap's trim threshold), while the 8,000-segment join's larger blocks are mapped afresh
        // in every round and it pays a fault for each 4 KiB page it first touches, about 1 us
        // here: a cost of the allocator's thresholds, not of the join's growth.
        joinOutlines(2000, 8000, &smallFresh, &largeFresh);
        keepFreedMemoryForReuse();
        joinOutlines(2000, 8000, &small, &large);
        state.SetIterationTime((small.joinMs + large.joinMs) / 1000.0);
    }
    if (!small.closed || !large.closed || !smallFresh.closed || !largeFresh.closed) {
        state.SkipWithError("the outline did not join into one closed shape");
        return;
    }
    state.counters["join_2000_ms"] = small.joinMs;
    state.counters["join_8000_ms"] = large.joinMs;
    state.counters["bound_2000_ms"] = small.boundMs;
    state.counters["bound_8000_ms"] = large.boundMs;
    state.counters["join_8000_fresh_heap_ms"] = largeFresh.joinMs;
    state.counters["page_faults_2000"] = double(small.pageFaults);
    state.counters["page_faults_8000"] = double(large.pageFaults);
    state.counters["page_faults_8000_fresh_heap"] = double(largeFresh.pageFaults);
    state.counters["history_entities_2000"] = double(small.entities);
    state.counters["history_entities_8000"] = double(large.entities);
    BenchReport::atMost(state, "autoconnect_8000_vs_lower_bound", large.joinMs / large.boundMs,
                        "gather, one stable sort of the end points, one copy of every entity", 20.0);
    BenchReport::shown(state, "autoconnect_2000_vs_lower_bound", small.joinMs / small.boundMs,
                       "gather, one stable sort of the end points, one copy of every entity");
    BenchReport::atMost(state, "autoconnect_8000_vs_2000_time", large.joinMs / small.joinMs,
                        "auto-connect of 2,000 segments", 5.0);
    BenchReport::shown(state, "autoconnect_8000_vs_2000_time_fresh_heap",
                       largeFresh.joinMs / smallFresh.joinMs,
                       "auto-connect of 2,000 segments, the heap handing freed memory back");
    // Beside it, the growth of the least any join must do, timed in the same rounds: 2,000
    // segments' shapes fit one core's cache and 8,000 do not, so the bare gathering and copying
    // grows 4.7 to 8 times with the heap's layout, and every step of the join 4.4 to 9.5 times.
    BenchReport::shown(state, "autoconnect_growth_2000_to_8000_over_lower_bound_growth",
                       (large.joinMs / small.joinMs) / (large.boundMs / small.boundMs),
                       "growth of the lower bound from 2,000 to 8,000 segments");
    BenchReport::atMost(state, "autoconnect_8000_vs_2000_history_entities",
                        double(large.entities) / double(small.entities),
                        "entities held by the history after 2,000 segments", 4.5);
}

} // namespace

// The import first: the join's rounds end under the program's allocator policy.
BENCHMARK(DxfImportVsTokeniser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DxfAutoConnectVsLowerBound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
