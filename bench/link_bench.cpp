// Writing and reading back a 1 MiB program on the simulated card writer.
// Besides time, the packets per KiB are reported against the least the
// payload needs (60 bytes a packet).
#include "link/CardFileSystem.h"
#include "platform/cardwriter/SimulatedCardWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr quint32 ProgramSize = 1024 * 1024;

// A linear congruential sequence from a fixed seed, so every call returns the same bytes and
// CardRead can compare against them. The unsigned product wraps by definition; bits 16 to 23 are
// taken because the lowest bits of such a sequence repeat after very few steps.
std::vector<unsigned char> program()
{
    std::vector<unsigned char> bytes(ProgramSize);
    quint32 x = 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = (unsigned char)(x >> 16);
    }
    return bytes;
}

// Counts from the last clearLog(), so a caller that clears after mounting keeps the mount's
// packets out.
int sentPackets(const SimulatedCardWriter& card)
{
    int n = 0;
    for (const auto& e : card.log())
        n += e.sent ? 1 : 0;
    return n;
}

void report(benchmark::State& state, int packets)
{
    // For example, 20480 packets give 20 per KiB and, against a minimum of about 17476, a ratio of
    // about 1.17.
    const double perKiB = packets / (ProgramSize / 1024.0);
    state.counters["packets_per_KiB"] = perKiB;
    state.counters["ratio_to_minimum"] = packets / (ProgramSize / 60.0);
}

void CardWrite(benchmark::State& state)
{
    const auto bytes = program();
    int packets = 0;
    for (auto _ : state) {
        // A new card each round, so its construction and the mount are inside the measured time,
        // though not in the packet count.
        SimulatedCardWriter card;
        CardWriterTransport::setInstance(&card);
        if (flash_mount() != 0)
            state.SkipWithError("mount failed");
        card.clearLog();
        file_info info;
        std::memset(&info, 0, sizeof info);
        file_handle h;
        if (flash_create(&info, &h) || flash_write(&h, bytes.data(), ProgramSize, nullptr) || flash_close(&h))
            state.SkipWithError("write failed");
        packets = sentPackets(card);
        flash_unmount();
        // The card dies at the end of this round, so the transport must not keep its address.
        CardWriterTransport::setInstance(nullptr);
    }
    report(state, packets);
}
BENCHMARK(CardWrite)->Unit(benchmark::kMillisecond);

void CardRead(benchmark::State& state)
{
    const auto bytes = program();
    SimulatedCardWriter card;
    CardWriterTransport::setInstance(&card);
    flash_mount();
    quint32 header = 0;
    {
        file_info info;
        std::memset(&info, 0, sizeof info);
        file_handle h;
        if (flash_create(&info, &h))
            state.SkipWithError("create failed");
        // The loop reopens the file by this number after the creating handle is gone.
        header = h.header;
        if (flash_write(&h, bytes.data(), ProgramSize, nullptr) || flash_close(&h))
            state.SkipWithError("write failed");
    }
    flash_unmount();
    std::vector<unsigned char> back(ProgramSize);
    int packets = 0;
    for (auto _ : state) {
        // A fresh mount: nothing cached.
        flash_mount();
        card.clearLog();
        file_handle h;
        // Requested size going in, size read coming out, hence set again each round.
        quint32 n = ProgramSize;
        if (flash_open(header, &h) || flash_read(&h, back.data(), &n, nullptr) || n != ProgramSize)
            state.SkipWithError("read failed");
        flash_close(&h);
        packets = sentPackets(card);
        flash_unmount();
    }
    // Compared outside the timed loop, so this checks the last round's data.
    if (back != bytes)
        state.SkipWithError("read back differs");
    CardWriterTransport::setInstance(nullptr);
    report(state, packets);
}
BENCHMARK(CardRead)->Unit(benchmark::kMillisecond);

} // namespace
