// Cost of the record layer: a 64 MiB body written and read back through Fio
// with a running digest, against the bare digest over the same bytes.
#include "core/Fio.h"
#include "core/Md5.h"

#include <QBuffer>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int blockSize = 16 * 1024;
constexpr int blockCount = 64 * 1024 * 1024 / blockSize;
constexpr unsigned short blockMagic = 0x424B;

QByteArray payload()
{
    QByteArray bytes(blockSize, Qt::Uninitialized);
    std::mt19937 rng(42);
    for (char& c : bytes)
        c = char(rng());
    return bytes;
}

// Records as a pattern body holds them: a head, a few fields, a block of cells.
bool writeBody(Fio* fio, const QByteArray& block)
{
    for (int i = 0; i < blockCount; ++i)
        if (!fio->writeMagic(blockMagic, 1) || !fio->writeInt(i) ||
            !fio->writeString(QStringLiteral("cells")) || !fio->writeFloat(i * 0.25) ||
            !fio->writeData(block.constData(), blockSize))
            return false;
    return true;
}

bool readBody(Fio* fio, QByteArray* block)
{
    QString name;
    double scale;
    int index;
    for (int i = 0; i < blockCount; ++i)
        if (!fio->readVerifyMagic(blockMagic, 1) || !fio->readInt(&index) || !fio->readString(&name) ||
            !fio->readFloat(&scale) || !fio->readData(block->data(), blockSize))
            return false;
    return true;
}

void FioRoundTripVsDigest(benchmark::State& state)
{
    const QByteArray block = payload();
    QByteArray readBlock(blockSize, Qt::Uninitialized);
    // One array for every round, written twice before timing: the first
    // touches of 64 MiB of fresh (or freshly remapped) memory cost page faults
    // that belong to the machine, not to the record layer, and dominate on
    // virtual machines with shadow page tables.
    QByteArray file;
    QBuffer buffer(&file);
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        Fio warm(buffer, Fio::Write);
        writeBody(&warm, block);
    }
    QString written, read;
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "fio_round_trip_64MiB", "the digest alone over the bytes", BenchReport::GoalEnum::AtMost, 1.3, 5,
            [&] {
                {
                    Fio fio(buffer, Fio::Write);
                    fio.startMd5();
                    if (!writeBody(&fio, block))
                        state.SkipWithError("write failed");
                    written = fio.getMd5();
                }
                {
                    Fio fio(buffer, Fio::Read);
                    fio.startMd5();
                    if (!readBody(&fio, &readBlock))
                        state.SkipWithError("read failed");
                    read = fio.getMd5();
                }
            },
            // The reference: the same digest over the same bytes, once for the
            // write and once for the read, as the round trip digests them.
            [&](BenchStats::Stopwatch& w) {
                const auto* data = reinterpret_cast<const unsigned char*>(file.constData());
                QString first, second;
                w.start();
                Md5 md5;
                md5.addBlock(data, unsigned(file.size()));
                first = md5.finish();
                md5.reset();
                md5.addBlock(data, unsigned(file.size()));
                second = md5.finish();
                w.stop();
                if (first != written || second != read)
                    state.SkipWithError("reference digest differs");
                benchmark::DoNotOptimize(first);
            },
            BenchStats::OrderEnum::WorkFirst);
        if (written != read)
            state.SkipWithError("digests differ");
        state.SetIterationTime(c.work.wall);
        state.counters["body_MiB"] = double(file.size()) / (1024.0 * 1024.0);
        // Against one bare pass over the body, for comparison.
        state.counters["ratio_one_pass"] = c.wall * 2.0;
    }
}

} // namespace

BENCHMARK(FioRoundTripVsDigest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
