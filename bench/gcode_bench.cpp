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

// Processor time of this thread: on a machine shared with other work the
// wall clock counts their turns too, the reference's (a twentieth of a
// second) the most.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    }
};

double secondsSince(double t0)
{
    return Clock::now() - t0;
}

// Processor time of the finished child processes.
double childSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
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
    std::string chunk =
        "G20 G90 G17\n(T1 1/8 BALL NOSE)\nT1 M6\nS18000 M3\nG0 Z0.25\nG0 X0 Y0\nG1 Z-0.05 F80\n";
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

// rs274 over a file, its canonical calls to the null device; seconds, or a
// negative value when it did not run to its end.
double rs274Seconds(const QString& program, const QString& dir)
{
    const QString vars = dir + QStringLiteral("/empty.var");
    const QString tools = dir + QStringLiteral("/tools.tbl");
    QFile(vars).open(QIODevice::WriteOnly);
    QFile t(tools);
    if (!t.open(QIODevice::WriteOnly))
        return -1;
    t.write("T1 P1 D0.125 Z0\n");
    t.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), rs274::rs274Root() + QStringLiteral("/usr/lib:") +
                                                      rs274::rs274Root() +
                                                      QStringLiteral("/usr/lib/x86_64-linux-gnu"));
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    const double t0 = childSeconds();
    p.start(rs274::rs274Binary(), {QStringLiteral("-g"), QStringLiteral("-v"), vars, QStringLiteral("-t"),
                                   tools, program, QStringLiteral("/dev/null")});
    p.closeWriteChannel();
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    const double s = childSeconds() - t0;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? s : -1;
}

void GCodeScanAndReplayVsPlainSplit(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("finish10m.nc"));
    const QString small = dir.filePath(QStringLiteral("finish1m.nc"));
    constexpr long long bigLines = 10'000'000, smallLines = 1'000'000;
    if (!writeFinishing(big, bigLines) || !writeFinishing(small, smallLines)) {
        state.SkipWithError("the programs could not be written");
        return;
    }
    // Once untimed, so that every figure reads from the page cache.
    plainSplit(big);
    plainSplit(small);

    // Each the best of a few runs, in processor time.
    double split = 1e30, scan = 1e30, replay = 1e30, smallScan = 1e30;
    long long splitLines = 0, scanLines = 0, replayMoves = 0;
    for (auto _ : state) {
        double total = 0;
        for (int round = 0; round < 5; ++round) {
            const auto t0 = Clock::now();
            splitLines = plainSplit(big);
            const double s = secondsSince(t0);
            split = std::min(split, s);
            total += s;
        }
        for (int round = 0; round < 3; ++round) {
            GCodeParser parser;
            auto t0 = Clock::now();
            if (!parser.scan(big, nullptr, nullptr)) {
                state.SkipWithError("the scan failed");
                return;
            }
            double s = secondsSince(t0);
            scan = std::min(scan, s);
            total += s;
            scanLines = parser.stats().lines;

            parser.setStockTop(parser.stockTopZ());
            CountingSink sink;
            t0 = Clock::now();
            if (!parser.replay(big, &sink, nullptr, nullptr)) {
                state.SkipWithError("the replay failed");
                return;
            }
            s = secondsSince(t0);
            replay = std::min(replay, s);
            total += s;
            replayMoves = sink.moves;
            benchmark::DoNotOptimize(sink.sum);

            GCodeParser smallParser;
            t0 = Clock::now();
            smallParser.scan(small, nullptr, nullptr);
            s = secondsSince(t0);
            smallScan = std::min(smallScan, s);
            total += s;
        }
        state.SetIterationTime(total);
    }
    if (splitLines != bigLines || scanLines != bigLines) {
        state.SkipWithError("the program did not read whole");
        return;
    }
    state.counters["split_lines_per_s"] = double(splitLines) / split;
    state.counters["scan_lines_per_s"] = double(scanLines) / scan;
    state.counters["replay_lines_per_s"] = double(scanLines) / replay;
    state.counters["replay_moves"] = double(replayMoves);
    BenchReport::atMost(state, "scan_time_vs_split", scan / split, "plain line split, 1 MiB reads", 15);
    BenchReport::atMost(state, "replay_time_vs_split", replay / split, "plain line split, 1 MiB reads", 15);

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
        std::fprintf(
            stderr,
            "gcode_bench: rs274 is not unpacked in %s (scripts/install-deps); its figure is left out\n",
            qPrintable(rs274::rs274Root()));
        return;
    }
    const double rs = rs274Seconds(small, dir.path());
    if (rs <= 0) {
        std::fprintf(stderr, "gcode_bench: rs274 did not read the first million lines to their end\n");
        return;
    }
    state.counters["rs274_1m_lines_per_s"] = double(smallLines) / rs;
    BenchReport::atLeast(state, "scan_speed_vs_rs274", rs / smallScan, "rs274 on the same 1,000,000 lines",
                         1);
}

// The best of a few runs of fn, in processor seconds.
template <typename Fn>
double bestOf(int rounds, double* total, Fn fn)
{
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const double t0 = Clock::now();
        if (!fn())
            return -1;
        const double s = secondsSince(t0);
        best = std::min(best, s);
        *total += s;
    }
    return best;
}

void GCodeSinksVsCountingReplay(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("finish10m.nc"));
    constexpr long long bigLines = 10'000'000;
    if (!writeFinishing(big, bigLines)) {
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
    double split = 0, counting = 0, vector = 0, raster = 0;
    size_t segments = 0;
    int32_t cells = 0;
    for (auto _ : state) {
        double total = 0;
        split = bestOf(3, &total, [&] { return plainSplit(big) == bigLines; });
        counting = bestOf(3, &total, [&] {
            CountingSink sink;
            const bool ok = parser.replay(big, &sink, nullptr, nullptr);
            benchmark::DoNotOptimize(sink.sum);
            return ok;
        });
        vector = bestOf(2, &total, [&] {
            GCodeVectorSink sink(parser, opts);
            if (!parser.replay(big, &sink, nullptr, nullptr))
                return false;
            sink.finish();
            segments = 0;
            for (const GCodePath& p : sink.paths())
                segments += p.segments.size();
            return true;
        });
        raster = bestOf(2, &total, [&] {
            GCodeRasterSink sink(parser, opts);
            if (!parser.replay(big, &sink, nullptr, nullptr))
                return false;
            sink.finish();
            cells = sink.grid().cols * sink.grid().rows;
            return true;
        });
        state.SetIterationTime(total);
    }
    if (split <= 0 || counting <= 0 || vector <= 0 || raster <= 0) {
        state.SkipWithError("a pass did not read the program whole");
        return;
    }
    state.counters["vector_segments_kept"] = double(segments);
    state.counters["raster_cells"] = double(cells);
    BenchReport::atMost(state, "vector_sink_vs_counting_replay", vector / counting,
                        "replay into a counting sink, same program", 4);
    BenchReport::atMost(state, "raster_sink_vs_counting_replay", raster / counting,
                        "replay into a counting sink, same program", 3);
    BenchReport::atMost(state, "vector_sink_vs_split", vector / split, "plain line split, 1 MiB reads", 60);
    BenchReport::atMost(state, "raster_sink_vs_split", raster / split, "plain line split, 1 MiB reads", 45);
}

// n small squares, each cut in two passes: the pass merge of finish, in
// processor seconds per path, and the comparisons it made.
double mergeSeconds(const GCodeParser& parser, int n, int64_t* comparisons)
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
    const double t0 = Clock::now();
    sink.finish();
    const double s = secondsSince(t0);
    *comparisons = sink.mergeComparisons();
    return s / double(2 * n);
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
    double small = 1e30, large = 1e30;
    int64_t smallComparisons = 0, largeComparisons = 0;
    for (auto _ : state) {
        double total = 0;
        for (int round = 0; round < 3; ++round) {
            const double a = mergeSeconds(parser, 20'000, &smallComparisons);
            const double b = mergeSeconds(parser, 200'000, &largeComparisons);
            small = std::min(small, a);
            large = std::min(large, b);
            total += a * 40'000 + b * 400'000;
        }
        state.SetIterationTime(total);
    }
    state.counters["comparisons_per_path_20k"] = double(smallComparisons) / 40'000;
    state.counters["comparisons_per_path_200k"] = double(largeComparisons) / 400'000;
    BenchReport::atMost(state, "merge_time_per_path_200k_vs_20k", large / small,
                        "the same merge at 20,000 paths, per path", 2);
    BenchReport::atMost(state, "merge_comparisons_per_path_200k_vs_20k",
                        (double(largeComparisons) / 400'000) / std::max(1e-9, double(smallComparisons) / 40'000),
                        "the same merge at 20,000 paths, per path", 2);
}

// The import as the command runs it, in processor seconds: analysis, the
// relief build and the board, beside the plain split of the same bytes.
void GCodeImportReliefVsPlainSplit(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("finish10m.nc"));
    constexpr long long bigLines = 10'000'000;
    if (!writeFinishing(big, bigLines)) {
        state.SkipWithError("the program could not be written");
        return;
    }
    plainSplit(big); // untimed: every figure reads from the page cache
    double split = 1e30, import = 1e30;
    int cols = 0, rows = 0;
    for (auto _ : state) {
        double total = 0;
        split = std::min(split, bestOf(3, &total, [&] { return plainSplit(big) == bigLines; }));
        for (int round = 0; round < 2; ++round) {
            const double t0 = Clock::now();
            GCodeImporter importer;
            QString error;
            importer.opts.mode = GCodeImportOpts::Relief;
            if (!importer.analyze(big, error, nullptr) || !importer.build(error, nullptr)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            GCodeBoardGen gen(&importer, big);
            std::unique_ptr<Board> board(gen.buildBoard(QStringLiteral("K/L/M"), error));
            if (!board) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            const double s = secondsSince(t0);
            import = std::min(import, s);
            total += s;
            cols = importer.grid().cols;
            rows = importer.grid().rows;
        }
        state.SetIterationTime(total);
    }
    state.counters["grid_cells"] = double(cols) * double(rows);
    BenchReport::atMost(state, "relief_import_vs_split", import / split, "plain line split, 1 MiB reads", 60);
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
                                    "G0 X%.4f Y%.4f\nG1 Z-0.05 F20\nX%.4f\nY%.4f\nX%.4f\nY%.4f\nG0 Z0.1\n", x, y,
                                    x + 0.05, y + 0.05, x, y);
        text.append(line, size_t(k));
    }
    return f.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// buildBoard as paths, processor seconds per path; the importer built untimed.
double boardSecondsPerPath(const QString& path, int n)
{
    GCodeImporter importer;
    QString error;
    importer.opts.mode = GCodeImportOpts::Paths;
    if (!importer.analyze(path, error, nullptr) || !importer.build(error, nullptr) ||
        importer.paths().size() != size_t(n))
        return -1;
    GCodeBoardGen gen(&importer, path);
    const double t0 = Clock::now();
    std::unique_ptr<Board> board(gen.buildBoard(QStringLiteral("K/L/M"), error));
    const double s = secondsSince(t0);
    return board ? s / n : -1;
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
    double a = 1e30, b = 1e30;
    for (auto _ : state) {
        double total = 0;
        for (int round = 0; round < 2; ++round) {
            const double s = boardSecondsPerPath(small, 10'000);
            const double l = boardSecondsPerPath(large, 100'000);
            if (s <= 0 || l <= 0) {
                state.SkipWithError("a board was not built");
                return;
            }
            a = std::min(a, s);
            b = std::min(b, l);
            total += s * 10'000 + l * 100'000;
        }
        state.SetIterationTime(total);
    }
    state.counters["board_us_per_path_10k"] = a * 1e6;
    state.counters["board_us_per_path_100k"] = b * 1e6;
    BenchReport::atMost(state, "board_time_per_path_100k_vs_10k", b / a, "the same board at 10,000 paths, per path",
                        2);
}

} // namespace

BENCHMARK(GCodeSinksVsCountingReplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GCodePassMergeGrowsLinearly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GCodeScanAndReplayVsPlainSplit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GCodeImportReliefVsPlainSplit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GCodeBoardPathsGrowLinearly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
