// Cost of reading DXF drawings: a generated drawing of 100,000 entities of every kind read
// through the whole import, against the tokeniser alone with a do-nothing adapter and a
// plain read of the same file's bytes, in the same run. Auto-connect of a closed outline cut
// into shuffled segments, against the bare lower bound of any join of the same selection.
#include "BenchReport.h"

#include "DxfBenchDrawing.h"

#include "core/MemoryStatus.h"
#include "dxf/DXFEditEvents.h"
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
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

QByteArray plainRead(const QString& path)
{
    QFile file(path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    benchmark::DoNotOptimize(data.data());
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
    qsizetype entities = 0;
    bool tokenised = true;
    plainRead(path); // once untimed, so that every figure reads from the page cache
    const auto import = [&](BenchStats::Stopwatch& w) {
        DXFParser parser;
        DXFEntityList list;
        QString text;
        w.start();
        const E_DXF_IMPORT_ERROR r = parser.import(path, &list, &text);
        w.stop();
        entities = r == E_DXF_IMPORT_ERROR_NONE ? list.count() : -1;
        list.deleteEntities();
    };
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "import_vs_tokeniser", "dxflib with a do-nothing adapter", BenchReport::GoalEnum::AtMost, 2.0, 3,
            import, [&] { tokenised = DxfLibReader::readIdle(plainRead(path)) && tokenised; });
        const BenchStats::Comparison plain =
            BenchReport::interleaved(state, "import_vs_plain_read", "plain read of the bytes",
                                     BenchReport::GoalEnum::None, 0, 3, import, [&] { plainRead(path); });
        state.SetIterationTime(c.work.wall);
        state.counters["plain_ms"] = plain.reference.wall * 1e3;
        state.counters["tokeniser_ms"] = c.reference.wall * 1e3;
        state.counters["import_ms"] = c.work.wall * 1e3;
    }
    if (!tokenised || entities != 100000)
        state.SkipWithError("the drawing did not read back whole");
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
BenchStats::Span lowerBound(DXFModel& m)
{
    struct End {
        double x, y;
        DXFShape* shape;
    };
    BenchStats::Stopwatch w;
    w.start();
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
    w.stop();
    qDeleteAll(copies);
    return w.elapsed;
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
    BenchStats::Span join, bound;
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
    f.bound = lowerBound(*bound);
    auto m = shuffledOutline(n);
    const long faults = minorFaults();
    BenchStats::Stopwatch w;
    w.start();
    m->autoConnectSelectedItems(0.01, nullptr);
    w.stop();
    f.join = w.elapsed;
    f.pageFaults = minorFaults() - faults;
    f.entities = historyEntities(*m);
    const auto& children = m->unassignedList()->childItems();
    f.closed = children.size() == 1 && static_cast<DXFShape*>(children.first())->isClosed();
    return f;
}

// Every round joins both sizes in turn, so that a slow spell of the machine falls on both
// alike instead of on one size alone; the figures are the medians over the rounds.
struct JoinRounds {
    std::vector<BenchStats::Span> join, bound;
    qsizetype entities = 0;
    std::vector<double> pageFaults;
    bool closed = true;
    double joinMs() const
    {
        std::vector<double> v;
        for (const BenchStats::Span& s : join)
            v.push_back(s.wall);
        return BenchStats::median(v) * 1e3;
    }
};

void joinOutlines(int smallN, int largeN, JoinRounds* small, JoinRounds* large)
{
    constexpr int rounds = 15;
    for (int round = 0; round < rounds; ++round)
        for (auto [n, f] : {std::pair{smallN, small}, std::pair{largeN, large}}) {
            const JoinFigures r = joinOutlineOnce(n);
            f->join.push_back(r.join);
            f->bound.push_back(r.bound);
            f->entities = r.entities;
            f->pageFaults.push_back(double(r.pageFaults));
            f->closed = f->closed && r.closed;
        }
}

void DxfAutoConnectVsLowerBound(benchmark::State& state)
{
    JoinRounds small, large, smallFresh, largeFresh;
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
        state.SetIterationTime((small.joinMs() + large.joinMs()) / 1000.0);
    }
    if (!small.closed || !large.closed || !smallFresh.closed || !largeFresh.closed) {
        state.SkipWithError("the outline did not join into one closed shape");
        return;
    }
    using BenchStats::summarize;
    const BenchStats::Comparison largeBound = summarize(large.join, large.bound);
    const BenchStats::Comparison smallBound = summarize(small.join, small.bound);
    const BenchStats::Comparison growth = summarize(large.join, small.join);
    const BenchStats::Comparison boundGrowth = summarize(large.bound, small.bound);
    state.counters["join_2000_ms"] = small.joinMs();
    state.counters["join_8000_ms"] = large.joinMs();
    state.counters["bound_2000_ms"] = smallBound.reference.wall * 1e3;
    state.counters["bound_8000_ms"] = largeBound.reference.wall * 1e3;
    state.counters["join_8000_fresh_heap_ms"] = largeFresh.joinMs();
    state.counters["page_faults_2000"] = BenchStats::median(small.pageFaults);
    state.counters["page_faults_8000"] = BenchStats::median(large.pageFaults);
    state.counters["page_faults_8000_fresh_heap"] = BenchStats::median(largeFresh.pageFaults);
    state.counters["history_entities_2000"] = double(small.entities);
    state.counters["history_entities_8000"] = double(large.entities);
    BenchReport::ratio(state, "autoconnect_8000_vs_lower_bound", largeBound,
                       "gather, one stable sort of the end points, one copy of every entity",
                       BenchReport::GoalEnum::AtMost, 20.0);
    BenchReport::ratio(state, "autoconnect_2000_vs_lower_bound", smallBound,
                       "gather, one stable sort of the end points, one copy of every entity",
                       BenchReport::GoalEnum::None, 0);
    BenchReport::ratio(state, "autoconnect_8000_vs_2000_time", growth, "auto-connect of 2,000 segments",
                       BenchReport::GoalEnum::AtMost, 5.0);
    BenchReport::ratio(state, "autoconnect_8000_vs_2000_time_fresh_heap", summarize(largeFresh.join, smallFresh.join),
                       "auto-connect of 2,000 segments, the heap handing freed memory back",
                       BenchReport::GoalEnum::None, 0);
    // Beside it, the growth of the least any join must do, timed in the same rounds: 2,000
    // segments' shapes fit one core's cache and 8,000 do not, so the bare gathering and copying
    // grows 4.7 to 8 times with the heap's layout, and every step of the join 4.4 to 9.5 times.
    BenchReport::shown(state, "autoconnect_growth_2000_to_8000_over_lower_bound_growth",
                       growth.wall / boundGrowth.wall, "growth of the lower bound from 2,000 to 8,000 segments");
    BenchReport::atMost(state, "autoconnect_8000_vs_2000_history_entities",
                        double(large.entities) / double(small.entities),
                        "entities held by the history after 2,000 segments", 4.5);
}

} // namespace

// The import first: the join's rounds end under the program's allocator policy.
BENCHMARK(DxfImportVsTokeniser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DxfAutoConnectVsLowerBound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
