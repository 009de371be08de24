// Cost of reading G-code: a finishing program of 10,000,000 lines (rows 0.01 in
// apart, Z varying along every row) through the scan and the replay, against
// a plain line split of the same bytes in the same run; its first million
// lines through rs274 (LinuxCNC's interpreter) beside the scan of the same
// lines; and the scan's peak memory at one and at ten million lines. Then the
// two sinks of the import over the same program (replay and finish) beside a
// replay into a counting sink, and the pass merge at 20,000 and 200,000 paths.
// Last the whole import: the finishing program analysed, built as a relief and
// made a board beside the plain line split, and boards of 10,000 and 100,000
// small closed cuts, per path.
#include "board/Board.h"
#include "importers/GCodeBoardGen.h"
#include "importers/GCodeImporter.h"
#include "importers/GCodeParser.h"
#include "importers/GCodeRasterSink.h"
#include "importers/GCodeSink.h"
#include "importers/GCodeVectorSink.h"

#include "BenchReport.h"
#include "Rs274.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

namespace {

using BenchStats::Span;
using BenchStats::Stopwatch;
using BenchStats::summarize;

// Processor time of the finished child processes.
double childSeconds()
{
    rusage u {};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// "-1.2345" with four decimals, as CAM programs write them.
char* fixed4(char* out, double v)
{
    long long n = std::llround(v * 10000);
    if (n < 0) {
        *out++ = '-';
        n = -n;
    }
    char digits[24];
    int k = 0;
    do {
        digits[k++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 || k < 5);
    while (k > 4)
        *out++ = digits[--k];
    *out++ = '.';
    while (k > 0)
        *out++ = digits[--k];
    return out;
}

// Rows along X of 1000 points 0.01 in apart, each row 0.01 in further in Y,
// Z a smooth relief; every line one point. The file ends with M2.
bool writeFinishing(const QString& path, long long lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::string chunk = "G20 G90 G17\n(T1 1/8 BALL NOSE)\nT1 M6\nS18000 M3\nG0 Z0.25\nG0 X0 Y0\nG1 Z-0.05 F80\n";
    long long written = 7;
    char line[96];
    long long row = 0;
    int point = 0;
    while (written < lines - 1) {
        char* p = line;
        if (point == 1000) {
            point = 0;
            ++row;
            *p++ = 'Y';
            p = fixed4(p, 0.01 * double(row % 1000));
        } else {
            const double x = 0.01 * (row % 2 == 0 ? point : 999 - point);
            const double y = 0.01 * double(row % 1000);
            *p++ = 'X';
            p = fixed4(p, x);
            *p++ = ' ';
            *p++ = 'Z';
            p = fixed4(p, -0.05 - 0.1 * (1 + std::sin(x * 1.7) * std::cos(y * 1.3)));
            ++point;
        }
        *p++ = '\n';
        chunk.append(line, size_t(p - line));
        ++written;
        if (chunk.size() > (1 << 20)) {
            if (f.write(chunk.data(), qint64(chunk.size())) != qint64(chunk.size()))
                return false;
            chunk.clear();
        }
    }
    chunk += "M2\n";
    return f.write(chunk.data(), qint64(chunk.size())) == qint64(chunk.size());
}

// The ten-million-line program, written once for every benchmark of the run (the
// writing alone takes a good part of a minute); empty when it could not be written.
QString finishing10m()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("finish10m.nc"));
        return writeFinishing(p, 10'000'000) ? p : QString();
    }();
    return path;
}

// The reference: the bytes read in 1 MiB pieces and split at every line end.
long long plainSplit(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    std::string buffer(1 << 20, '\0');
    long long lines = 0;
    size_t carry = 0, longest = 0;
    for (;;) {
        const qint64 n = f.read(buffer.data(), qint64(buffer.size()));
        if (n <= 0)
            break;
        const char* p = buffer.data();
        const char* end = p + n;
        while (const void* nl = std::memchr(p, '\n', size_t(end - p))) {
            const char* stop = static_cast<const char*>(nl);
            longest = std::max(longest, carry + size_t(stop - p));
            carry = 0;
            ++lines;
            p = stop + 1;
        }
        carry += size_t(end - p);
    }
    benchmark::DoNotOptimize(longest);
    return lines + (carry > 0);
}

class CountingSink : public GCodeSink {
public:
    bool move(const GCodeMove& m) override
    {
        ++moves;
        sum += m.endZ;
        return true;
    }
    void lift() override { ++lifts; }
    long long moves = 0, lifts = 0;
    double sum = 0;
};

bool resetPeak()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.flush();
    return bool(f);
}

long long statusKiB(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string word;
    while (f >> word)
        if (word == key) {
            long long kb = 0;
            f >> kb;
            return kb;
        }
    return -1;
}

// Peak resident memory of the process during one scan, KiB.
long long scanPeakKiB(const QString& path)
{
    GCodeParser parser;
    resetPeak();
    parser.scan(path, nullptr, nullptr);
    return statusKiB("VmHWM:");
}

// rs274 over a file, its canonical calls to the null device: its wall time, and its
// processor time as the child's; a negative wall time when it did not run to its end.
Span rs274Run(const QString& program, const QString& dir)
{
    const QString vars = dir + QStringLiteral("/empty.var");
    const QString tools = dir + QStringLiteral("/tools.tbl");
    QFile(vars).open(QIODevice::WriteOnly);
    QFile t(tools);
    if (!t.open(QIODevice::WriteOnly))
        return {-1, -1};
    t.write("T1 P1 D0.125 Z0\n");
    t.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), rs274::rs274Root() + QStringLiteral("/usr/lib:") +
                                                      rs274::rs274Root() + QStringLiteral("/usr/lib/x86_64-linux-gnu"));
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    const double t0 = childSeconds();
    const double w0 = BenchStats::clockSeconds(CLOCK_MONOTONIC);
    p.start(rs274::rs274Binary(), {QStringLiteral("-g"), QStringLiteral("-v"), vars, QStringLiteral("-t"), tools,
                                      program, QStringLiteral("/dev/null")});
    p.closeWriteChannel();
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        return {-1, -1};
    }
    const Span s {BenchStats::clockSeconds(CLOCK_MONOTONIC) - w0, childSeconds() - t0};
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? s : Span {-1, -1};
}

void GCodeScanAndReplayVsPlainSplit(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString big = finishing10m();
    const QString small = dir.filePath(QStringLiteral("finish1m.nc"));
    constexpr long long bigLines = 10'000'000, smallLines = 1'000'000;
    if (big.isEmpty() || !writeFinishing(small, smallLines)) {
        state.SkipWithError("the programs could not be written");
        return;
    }
    // Once untimed, so that every figure reads from the page cache.
    plainSplit(big);
    plainSplit(small);

    // The passes in turn, round after round; each figure the median of its rounds'
    // ratios, in wall time with processor time beside it.
    long long splitLines = 0, scanLines = 0, replayMoves = 0;
    // The replay needs the scan's findings: one scan, untimed, before the rounds.
    GCodeParser parser;
    bool failed = !parser.scan(big, nullptr, nullptr);
    parser.setStockTop(parser.stockTopZ());
    std::vector<std::vector<Span>> runs;
    for (auto _ : state) {
        runs = BenchStats::roundRobin(3, {[&](Stopwatch& w) {
                                              w.start();
                                              splitLines = plainSplit(big);
                                              w.stop();
                                          },
                                             [&](Stopwatch& w) {
                                                 GCodeParser p;
                                                 w.start();
                                                 failed = !p.scan(big, nullptr, nullptr) || failed;
                                                 w.stop();
                                                 scanLines = p.stats().lines;
                                             },
                                             [&](Stopwatch& w) {
                                                 CountingSink sink;
                                                 w.start();
                                                 failed = !parser.replay(big, &sink, nullptr, nullptr) || failed;
                                                 w.stop();
                                                 replayMoves = sink.moves;
                                                 benchmark::DoNotOptimize(sink.sum);
                                             },
                                             [&](Stopwatch& w) {
                                                 GCodeParser smallParser;
                                                 w.start();
                                                 smallParser.scan(small, nullptr, nullptr);
                                                 w.stop();
                                             }});
        state.SetIterationTime(summarize(runs[1], runs[0]).work.wall);
    }
    if (failed || splitLines != bigLines || scanLines != bigLines) {
        state.SkipWithError("the program did not read whole");
        return;
    }
    const BenchStats::Comparison scan = summarize(runs[1], runs[0]), replay = summarize(runs[2], runs[0]);
    const double smallScan = summarize(runs[3], runs[0]).work.wall;
    state.counters["split_lines_per_s"] = double(splitLines) / scan.reference.wall;
    state.counters["scan_lines_per_s"] = double(scanLines) / scan.work.wall;
    state.counters["replay_lines_per_s"] = double(scanLines) / replay.work.wall;
    state.counters["replay_moves"] = double(replayMoves);
    BenchReport::ratio(
        state, "scan_time_vs_split", scan, "plain line split, 1 MiB reads", BenchReport::GoalEnum::AtMost, 15);
    BenchReport::ratio(
        state, "replay_time_vs_split", replay, "plain line split, 1 MiB reads", BenchReport::GoalEnum::AtMost, 15);

    // Peak memory of the scan at one and at ten million lines.
    scanPeakKiB(small); // untimed warm-up: the allocator's first growth is no part of either figure
    const long long peakSmall = scanPeakKiB(small);
    const long long peakBig = scanPeakKiB(big);
    state.counters["scan_peak_1m_KiB"] = double(peakSmall);
    state.counters["scan_peak_10m_KiB"] = double(peakBig);
    if (peakSmall > 0 && peakBig > 0)
        BenchReport::atMost(state, "scan_peak_memory_10m_vs_1m", double(peakBig) / double(peakSmall),
            "the scan's peak memory at 1,000,000 lines", 1.05);

    state.counters["scan_1m_lines_per_s"] = double(smallLines) / smallScan;
    if (!QFileInfo(rs274::rs274Binary()).isExecutable()) {
        std::fprintf(stderr,
            "gcode_bench: rs274 is not unpacked in %s (scripts/install-deps); its figure is left out\n",
            qPrintable(rs274::rs274Root()));
        return;
    }
    // rs274 in turn with the scan of the same lines.
    std::vector<Span> ours, theirs;
    for (int round = 0; round < 3; ++round) {
        ours.push_back(BenchStats::timeRun([&] {
            GCodeParser smallParser;
            smallParser.scan(small, nullptr, nullptr);
        }));
        const Span rs = rs274Run(small, dir.path());
        if (rs.wall <= 0) {
            std::fprintf(stderr, "gcode_bench: rs274 did not read the first million lines to their end\n");
            return;
        }
        theirs.push_back(rs);
    }
    const BenchStats::Comparison vsRs274 = summarize(ours, theirs, true);
    state.counters["rs274_1m_lines_per_s"] = double(smallLines) / vsRs274.reference.wall;
    BenchReport::ratio(
        state, "scan_speed_vs_rs274", vsRs274, "rs274 on the same 1,000,000 lines", BenchReport::GoalEnum::AtLeast, 1);
}

void GCodeSinksVsCountingReplay(benchmark::State& state)
{
    const QString big = finishing10m();
    constexpr long long bigLines = 10'000'000;
    if (big.isEmpty()) {
        state.SkipWithError("the program could not be written");
        return;
    }
    plainSplit(big); // untimed: every figure reads from the page cache
    GCodeParser parser;
    if (!parser.scan(big, nullptr, nullptr)) {
        state.SkipWithError("the scan failed");
        return;
    }
    parser.setStockTop(parser.stockTopZ());
    // Paths: the finishing program read as cutting paths, the vector sink's
    // worst case (one path of ten million segments to smooth).
    GCodeImportOpts opts;
    size_t segments = 0;
    int32_t cells = 0;
    bool failed = false;
    std::vector<std::vector<Span>> runs;
    for (auto _ : state) {
        runs = BenchStats::roundRobin(3, {[&](Stopwatch& w) {
                                              w.start();
                                              failed = plainSplit(big) != bigLines || failed;
                                              w.stop();
                                          },
                                             [&](Stopwatch& w) {
                                                 CountingSink sink;
                                                 w.start();
                                                 failed = !parser.replay(big, &sink, nullptr, nullptr) || failed;
                                                 w.stop();
                                                 benchmark::DoNotOptimize(sink.sum);
                                             },
                                             [&](Stopwatch& w) {
                                                 GCodeVectorSink sink(parser, opts);
                                                 w.start();
                                                 failed = !parser.replay(big, &sink, nullptr, nullptr) || failed;
                                                 sink.finish();
                                                 w.stop();
                                                 segments = 0;
                                                 for (const GCodePath& p : sink.paths())
                                                     segments += p.segments.size();
                                             },
                                             [&](Stopwatch& w) {
                                                 GCodeRasterSink sink(parser, opts);
                                                 w.start();
                                                 failed = !parser.replay(big, &sink, nullptr, nullptr) || failed;
                                                 sink.finish();
                                                 w.stop();
                                                 cells = sink.grid().cols * sink.grid().rows;
                                             }});
        state.SetIterationTime(summarize(runs[2], runs[1]).work.wall);
    }
    if (failed) {
        state.SkipWithError("a pass did not read the program whole");
        return;
    }
    state.counters["vector_segments_kept"] = double(segments);
    state.counters["raster_cells"] = double(cells);
    using Goal = BenchReport::GoalEnum;
    BenchReport::ratio(state, "vector_sink_vs_counting_replay", summarize(runs[2], runs[1]),
        "replay into a counting sink, same program", Goal::AtMost, 4);
    BenchReport::ratio(state, "raster_sink_vs_counting_replay", summarize(runs[3], runs[1]),
        "replay into a counting sink, same program", Goal::AtMost, 3);
    BenchReport::ratio(
        state, "vector_sink_vs_split", summarize(runs[2], runs[0]), "plain line split, 1 MiB reads", Goal::AtMost, 60);
    BenchReport::ratio(
        state, "raster_sink_vs_split", summarize(runs[3], runs[0]), "plain line split, 1 MiB reads", Goal::AtMost, 45);
}

// n small squares, each cut in two passes: the pass merge of finish, timed by the
// stopwatch, and the comparisons it made.
void merge(const GCodeParser& parser, int n, int64_t* comparisons, Stopwatch& w)
{
    GCodeVectorSink sink(parser, GCodeImportOpts());
    for (int i = 0; i < n; ++i) {
        const double x = 0.1 * (i % 1000), y = 0.1 * (i / 1000);
        for (int pass = 0; pass < 2; ++pass) {
            const double z = -0.01 * (pass + 1);
            const double corners[5][2] = {{x, y}, {x + 0.05, y}, {x + 0.05, y + 0.05}, {x, y + 0.05}, {x, y}};
            for (int k = 0; k < 4; ++k) {
                GCodeMove m;
                m.type = GCodeMove::Straight;
                m.startX = corners[k][0], m.startY = corners[k][1], m.startZ = z;
                m.endX = corners[k + 1][0], m.endY = corners[k + 1][1], m.endZ = z;
                m.cutting = true;
                sink.move(m);
            }
            sink.lift();
        }
    }
    w.start();
    sink.finish();
    w.stop();
    *comparisons = sink.mergeComparisons();
}

void GCodePassMergeGrowsLinearly(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString extent = dir.filePath(QStringLiteral("extent.nc"));
    QFile f(extent);
    if (!f.open(QIODevice::WriteOnly) || f.write("G20\nG1 Z-0.1 F10\nG1 X100 Y100\n") <= 0) {
        state.SkipWithError("the program could not be written");
        return;
    }
    f.close();
    GCodeParser parser;
    if (!parser.scan(extent, nullptr, nullptr)) {
        state.SkipWithError("the scan failed");
        return;
    }
    int64_t smallComparisons = 0, largeComparisons = 0;
    for (auto _ : state) {
        // Per path: the 20,000-path merge's times stand for ten times as many paths.
        const BenchStats::Comparison c = BenchStats::interleave(
            3, [&](Stopwatch& w) { merge(parser, 200'000, &largeComparisons, w); },
            [&](Stopwatch& w) {
                merge(parser, 20'000, &smallComparisons, w);
            }).rescaled(10, false);
        BenchReport::ratio(state, "merge_time_per_path_200k_vs_20k", c, "the same merge at 20,000 paths, per path",
            BenchReport::GoalEnum::AtMost, 2);
        state.SetIterationTime(c.work.wall);
    }
    state.counters["comparisons_per_path_20k"] = double(smallComparisons) / 40'000;
    state.counters["comparisons_per_path_200k"] = double(largeComparisons) / 400'000;
    BenchReport::atMost(state, "merge_comparisons_per_path_200k_vs_20k",
        (double(largeComparisons) / 400'000) / std::max(1e-9, double(smallComparisons) / 40'000),
        "the same merge at 20,000 paths, per path", 2);
}

// The import as the command runs it, in processor seconds: analysis, the
// relief build and the board, beside the plain split of the same bytes.
void GCodeImportReliefVsPlainSplit(benchmark::State& state)
{
    const QString big = finishing10m();
    constexpr long long bigLines = 10'000'000;
    if (big.isEmpty()) {
        state.SkipWithError("the program could not be written");
        return;
    }
    plainSplit(big); // untimed: every figure reads from the page cache
    int cols = 0, rows = 0;
    QString error;
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "relief_import_vs_split", "plain line split, 1 MiB reads", BenchReport::GoalEnum::AtMost, 60, 2,
            [&] {
                if (!error.isEmpty())
                    return;
                GCodeImporter importer;
                importer.opts.mode = GCodeImportOpts::Relief;
                if (!importer.analyze(big, error, nullptr) || !importer.build(error, nullptr))
                    return;
                GCodeBoardGen gen(&importer, big);
                std::unique_ptr<Board> board(gen.buildBoard(QStringLiteral("K/L/M"), error));
                if (!board && error.isEmpty())
                    error = QStringLiteral("no board");
                cols = importer.grid().cols;
                rows = importer.grid().rows;
            },
            [&] {
                if (plainSplit(big) != bigLines)
                    error = QStringLiteral("the split lost lines");
            });
        state.SetIterationTime(c.work.wall);
    }
    if (!error.isEmpty())
        state.SkipWithError(qPrintable(error));
    state.counters["grid_cells"] = double(cols) * double(rows);
}

// A program of n small closed squares, each cut once.
bool writeSquares(const QString& path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::string text = "G20 G90\nG0 Z0.1\n";
    char line[160];
    for (int i = 0; i < n; ++i) {
        const double x = 0.1 * (i % 1000), y = 0.1 * (i / 1000);
        const int k = std::snprintf(line, sizeof line,
            "G0 X%.4f Y%.4f\nG1 Z-0.05 F20\nX%.4f\nY%.4f\nX%.4f\nY%.4f\nG0 Z0.1\n", x, y, x + 0.05, y + 0.05, x, y);
        text.append(line, size_t(k));
    }
    return f.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// The importer of a program as paths, built untimed; false when it did not read as n paths.
bool importPaths(GCodeImporter* importer, const QString& path, int n)
{
    QString error;
    importer->opts.mode = GCodeImportOpts::Paths;
    return importer->analyze(path, error, nullptr) && importer->build(error, nullptr) &&
           importer->paths().size() == size_t(n);
}

// buildBoard from the importer, timed by the stopwatch (the board generator only reads
// the importer, so one serves every round). False when no board was built. A board of
// 100,000 paths is kept to the end of the process instead of being torn down: its
// constraints leave the registry one by one, which takes the better part of a minute
// for each such board, and no figure measures it.
bool buildBoard(const GCodeImporter& importer, const QString& path, Stopwatch& w)
{
    QString error;
    GCodeBoardGen gen(&importer, path);
    w.start();
    std::unique_ptr<Board> board(gen.buildBoard(QStringLiteral("K/L/M"), error));
    w.stop();
    const bool built = bool(board);
    if (importer.paths().size() >= 100'000)
        (void)board.release(); // kept, never destroyed
    return built;
}

void GCodeBoardPathsGrowLinearly(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("squares10k.nc"));
    const QString large = dir.filePath(QStringLiteral("squares100k.nc"));
    if (!writeSquares(small, 10'000) || !writeSquares(large, 100'000)) {
        state.SkipWithError("the programs could not be written");
        return;
    }
    GCodeImporter smallImporter, largeImporter;
    bool built = importPaths(&smallImporter, small, 10'000) && importPaths(&largeImporter, large, 100'000);
    for (auto _ : state) {
        // Per path: the 10,000-path board's times stand for ten times as many paths.
        const BenchStats::Comparison c = BenchStats::interleave(
            3, [&](Stopwatch& w) { built = buildBoard(largeImporter, large, w) && built; },
            [&](Stopwatch& w) { built = buildBoard(smallImporter, small, w) && built; })
            .rescaled(10, false);
        if (!built) {
            state.SkipWithError("a board was not built");
            return;
        }
        BenchReport::ratio(state, "board_time_per_path_100k_vs_10k", c, "the same board at 10,000 paths, per path",
            BenchReport::GoalEnum::AtMost, 2);
        state.counters["board_us_per_path_10k"] = c.reference.wall / 100'000 * 1e6;
        state.counters["board_us_per_path_100k"] = c.work.wall / 100'000 * 1e6;
        state.SetIterationTime(c.work.wall);
    }
}

} // namespace

BENCHMARK(GCodeSinksVsCountingReplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GCodePassMergeGrowsLinearly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GCodeScanAndReplayVsPlainSplit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GCodeImportReliefVsPlainSplit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GCodeBoardPathsGrowLinearly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
