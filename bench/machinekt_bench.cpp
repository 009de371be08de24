// Cost of the older-line carve-time emulation: a 12 x 8 inch board with a
// 6 x 4 inch relief of 600 x 400 samples (a smooth dome up to 0.5 inch
// deep), an outline cut around it and a cut-through with tabs, emulated at
// one quality, against reading the same program with the reader alone (every
// command parsed, every pattern row decoded, every path element read). The
// four quality times the emulation prints are reported once.
#include "KtProgram.h"

#include "machine/firmware-kt/EmulateKT.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/ProjectNew.h"
#include "machine/firmware-kt/Raster.h"
#include "machine/firmware-kt/Vector.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Builds one program in memory, then times the emulator running it against readOnly() walking the
// same bytes. closedPath() and pathPoint() encode the two path blocks, whose offsets program()
// patches into commands it wrote earlier. Both timed sides work on shared state in the KT
// namespace, so each starts with emulator_init(). QualityTimes passes the same program to
// emulateKT() instead and prints the lines it returns.
constexpr uint16_t kUpi = 100;

// One point record of a path with its check byte.
void pathPoint(QByteArray& b, int32_t x, int16_t y, int depth)
{
    // High byte first, x cut to 22 bits. Depth comes last, so a record without one just stops
    // after five bytes.
    const uint8_t bytes[6] = {uint8_t((x >> 16) & 0x3F), uint8_t(x >> 8), uint8_t(x), uint8_t(uint16_t(y) >> 8),
                              uint8_t(y), uint8_t(depth)};
    uint8_t sum = 0;
    const int n = depth >= 0 ? 6 : 5;
    for (int i = 0; i < n; ++i) {
        b.append(char(bytes[i]));
        // Rotates the sum left one bit, then adds the byte modulo 256, so swapped bytes usually
        // change the result. For x 930, y 400, depth 10 the bytes 00 03 A2 01 90 0A give 72 hex.
        sum = uint8_t(uint8_t((sum << 1) | (sum >> 7)) + bytes[i]);
    }
    b.append(char(sum));
}

// The count covers points + 1 records, because the last repeats the first to close the ellipse:
// 400 points store 401, bytes 01 91. It must fit 16 bits. A negative depth leaves the depth byte
// out of each record.
QByteArray closedPath(double cx, double cy, double rx, double ry, int points, int depth)
{
    QByteArray b;
    b.append(char((points + 1) >> 8));
    b.append(char((points + 1) & 0xFF));
    for (int i = 0; i <= points; ++i) {
        const double a = 2 * M_PI * i / points;
        pathPoint(b, int32_t(std::lround((cx + rx * std::cos(a)) * kUpi)),
                  int16_t(std::lround((cy + ry * std::sin(a)) * kUpi)), depth);
    }
    return b;
}

QByteArray program()
{
    KtProgram p;
    p.info(8).quality(2).board(kUpi, 0.75, 8, 12, 0x0011, 0x2040);
    p.cmd(11).u8(2);
    p.cmd(12).u8(0).u16(12).u32(1).u16(1).u16(10).u16(15).u16(75); // 1/8-inch carving
    p.cmd(12).u8(1).u16(12).u32(0x10).u16(2).u16(12).u16(13).u16(50); // 1/8-inch cutting
    p.load();
    p.cmd(1).u8(0);
    const int raster = p.raster(300, 200, 600, 400, 50);
    p.cmd(1).u8(1);
    p.cmd(4);
    const int outline = p.size();
    // The zero holds the place of the path's offset, which is known only once the commands and the
    // pattern are written.
    p.u32(0).u16(0).s24(0).s24(0).s16(10);
    p.cmd(6);
    const int through = p.size();
    p.u32(0).u16(0x0301).s24(0).s24(0).u16(67).u16(25);
    p.end();

    p.patch32(raster, uint32_t(p.size()));
    std::vector<std::vector<uint16_t>> rows(400, std::vector<uint16_t>(600));
    for (int r = 0; r < 400; ++r)
        for (int c = 0; c < 600; ++c) {
            const double u = (r - 199.5) / 200.0;
            const double v = (c - 299.5) / 300.0;
            // Clamped before the cast, since the corners fall below zero and would wrap to large
            // depths. The four middle samples round to 4000, the maximum handed to pattern().
            rows[size_t(r)][size_t(c)] = uint16_t(std::lround(4000 * std::max(0.0, 1 - u * u - v * v)));
        }
    p.pattern(600, 4000, rows);
    // Patched just before the append, while size() is still the offset where the path will start.
    p.patch32(outline, uint32_t(p.size()));
    p.bytes.append(closedPath(6, 4, 3.3, 2.3, 400, 10));
    p.patch32(through, uint32_t(p.size()));
    p.bytes.append(closedPath(6, 4, 5.6, 3.7, 400, -1));
    return p.bytes;
}

// Reads the program as the emulation does, without carving: answers the commands read.
int readOnly(const QByteArray& bytes)
{
    using namespace KT;
    emulator_init();
    FileUtil file(reinterpret_cast<const uint8_t*>(bytes.constData()), int32_t(bytes.size()));
    file.open();
    reader.start(&file);
    int commands = 0;
    std::vector<int16_t> row;
    for (;;) {
        command_type cmd;
        if (reader.ParseCommand(cmd) != 0)
            break;
        // Counted before the end test, so the end command is included but a failed parse is not.
        ++commands;
        if (cmd.type == CMD_END)
            break;
        if (cmd.type == CMD_RASTER) {
            // The six header bytes come through the same decoder as the rows, so it is reset
            // before them and not again until the next raster.
            pattern.reset();
            uint8_t h[6] = {};
            for (auto& b : h)
                pattern.next(file, b);
            const int columns = (h[0] << 8) | h[1];
            const int rowCount = (h[2] << 8) | h[3];
            row.assign(size_t(columns), 0);
            for (int r = 0; r < rowCount; ++r)
                readRow(file, columns, row.data(), 3290, uint16_t((h[4] << 8) | h[5]));
        } else if (cmd.type == CMD_VECTOR || cmd.type == CMD_VECTOR_THROUGH) {
            VectorPassArgs a;
            a.upi = cmd.vector.upi;
            a.flags = PASS_MEASURE;
            // Cut-through points carry no depth byte, so a fixed depth is supplied; the outline
            // passes -1 because its points have their own.
            a.constantDepth = cmd.type == CMD_VECTOR_THROUGH ? 82 : -1;
            int64_t travelled = 0;
            CarveVectorPattern(file, a, &travelled, nullptr);
        }
    }
    // The reader was given a pointer to the local file, so it is released before that goes out of
    // scope.
    reader.release();
    return commands;
}

void EmulateVsRead(benchmark::State& state)
{
    using namespace KT;
    const QByteArray bytes = program();
    const auto quality = int16_t(state.range(0));
    int commands = 0;
    int64_t setpoints = 0;
    float carveSeconds = 0;
    for (auto _ : state) {
        // The emulation against a read of the same program, in interleaved rounds.
        const BenchStats::Comparison c = BenchStats::interleave(
            3,
            [&] {
                // Needed in every round, as readOnly() has used the same state in between; the
                // quality is set after it.
                emulator_init();
                emulator_quality(quality);
                emulator_run(reinterpret_cast<const uint8_t*>(bytes.constData()), int32_t(bytes.size()));
                emulator_flush();
                em_status s{};
                emulator_status(&s);
                setpoints = s.points;
                carveSeconds = s.time;
            },
            [&] { commands = readOnly(bytes); }, BenchStats::OrderEnum::WorkFirst);
        emulator_quality(0);
        const double emulated = c.work.wall;
        state.SetIterationTime(emulated);
        // The count comes from readOnly(), the time from the emulation.
        state.counters["commands_per_s"] = commands / emulated;
        state.counters["setpoints"] = double(setpoints);
        state.counters["setpoints_per_s"] = double(setpoints) / emulated;
        state.counters["overhead_ratio"] = c.wall;
        state.counters["carve_s"] = carveSeconds;
        // An hour of carving emulated in 1.2 s gives 3000, which meets the goal of 2000.
        BenchReport::atLeast(state, "carve_per_emulated_s", carveSeconds / emulated,
                             "seconds of carving per second of emulation", 2000);
        BenchReport::shown(state, "carve_per_emulated_cpu_s", carveSeconds / c.work.cpu,
                           "seconds of carving per CPU second of emulation");
    }
}

void QualityTimes(benchmark::State& state)
{
    const QByteArray bytes = program();
    QStringList lines;
    for (auto _ : state)
        lines = emulateKT(bytes);
    for (const QString& l : lines)
        std::printf("%s\n", qPrintable(l));
}

} // namespace

// One iteration is enough because interleave() already repeats both sides three times.
BENCHMARK(EmulateVsRead)->DenseRange(1, 4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(QualityTimes)->Unit(benchmark::kMillisecond)->Iterations(1);
