// Cost of writing a machine program: a generated program of 1,000,000 points
// (G-code operations of 4,000 points, a bit change every 50 operations, two
// faces) written with its trailer into a memory stream, against copying the
// same bytes into a preallocated buffer and running zlib's CRC-32 over them.
#include "bits/BitDefType.h"
#include "machine/stream/FioMem.h"
#include "machine/stream/OpGCode.h"
#include "machine/stream/ProjectWriter.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kPoints = 1000000;
constexpr int kPointsPerOp = 4000;
constexpr int kOps = kPoints / kPointsPerOp;
constexpr int kOpsPerBit = 50;

std::vector<std::vector<float>> pointBlocks()
{
    std::vector<std::vector<float>> blocks(kOps);
    for (int op = 0; op < kOps; ++op) {
        auto& b = blocks[size_t(op)];
        b.reserve(kPointsPerOp * 4);
        for (int i = 0; i < kPointsPerOp; ++i) {
            b.push_back(float(i % 400) * 0.01f);
            b.push_back(float(op) * 0.05f);
            b.push_back(0.05f + float(i % 7) * 0.01f);
            b.push_back(2.0f);
        }
    }
    return blocks;
}

Error writeProgram(const std::vector<std::vector<float>>& blocks, HB2::FioMem* mem)
{
    ProjectWriter w("Benchmark", "2026-01-02T03:04:05", MACHINE_TARVISH, QUALITY_BEST);
    w.addPiece("Board", BOARD_FLAT, 1000, 8000, 24000, 750, "", 0, 0, 0, 0, 0);
    BitDefType bit(3, "1/4 Straight", 0.25f, 1.0f);
    for (int op = 0; op < kOps; ++op) {
        if (op == 0 || op == kOps / 2)
            w.addFace(op == 0 ? FACE_FRONT : FACE_BACK, 0);
        if (op % kOpsPerBit == 0 || op == kOps / 2)
            w.addBit(&bit);
        auto* g = static_cast<OpGCode*>(w.createOp(OP_GCODE));
        const auto& b = blocks[size_t(op)];
        for (size_t i = 2; i < b.size(); i += 4)
            w.noteBitMaxZ(b[i]);
        g->setData(b.data(), uint32_t(b.size() * sizeof(float)));
        w.addOp(g, 1);
    }
    w.setMinMaxUPI(0, 24000);
    return w.write(mem);
}

void WriterVsCopyAndCrc(benchmark::State& state)
{
    const auto blocks = pointBlocks();
    // One stream for every round, written once before timing, so that first
    // touches of fresh memory do not count against either side.
    HB2::FioMem mem;
    writeProgram(blocks, &mem);
    std::vector<char> copy(size_t(mem.length()));
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "stream_writer", "copy of the bytes with their CRC", BenchReport::GoalEnum::AtMost, 3, 10,
            [&] {
                if (writeProgram(blocks, &mem))
                    state.SkipWithError("write failed");
            },
            [&](BenchStats::Stopwatch& w) {
                w.start();
                std::memcpy(copy.data(), mem.data(), size_t(mem.length()));
                const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(copy.data()), uInt(copy.size() - 4));
                w.stop();
                benchmark::DoNotOptimize(crc);
                const auto* tail = reinterpret_cast<const unsigned char*>(copy.data() + copy.size() - 4);
                if (((uLong(tail[0]) << 24) | (uLong(tail[1]) << 16) | (uLong(tail[2]) << 8) | tail[3]) != crc)
                    state.SkipWithError("trailer differs from zlib's CRC-32");
            },
            BenchStats::OrderEnum::WorkFirst);
        state.SetIterationTime(c.work.wall);
        state.counters["stream_MiB"] = double(mem.length()) / (1024.0 * 1024.0);
        state.counters["writer_ms"] = c.work.wall * 1000.0;
        state.counters["copy_crc_ms"] = c.reference.wall * 1000.0;
    }
}

} // namespace

BENCHMARK(WriterVsCopyAndCrc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
