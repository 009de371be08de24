// Cost of reading G-code: a finishing program of 10,000,000 lines (rows 0.01 in
// apart, Z varying along every row) through the scan and the replay, against
// a plain line split of the same bytes in the same run; its first million
// lines through rs274 (LinuxCNC's interpreter) beside the scan of the same
// lines; and the scan's peak memory at one and at ten million lines.
#include "importers/GCodeParser.h"
#include "importers/GCodeSink.h"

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

} // namespace

BENCHMARK(GCodeScanAndReplayVsPlainSplit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
