// Cost of the newer-line carve-time estimate: a program of 1.2 million
// points (a relief-like raster over 8 x 6 inches plus outlines) written by
// the stream writer, read back record by record with every G-code operation
// run by GCode over the real motion stack (trajectory processor, velocity
// planner, a servo consumer that counts the points); against reading the
// same stream record by record and skipping each operation's point data.
// Then the same replay of a small board (a dome relief and an outline cut)
// compiled by the real program builder at each quality.
#include "bits/BitDefType.h"
#include "machine/firmware/Bit.h"
#include "machine/firmware/Board.h"
#include "machine/firmware/CircularBuffer.h"
#include "machine/firmware/GCode.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/Motion.h"
#include "machine/firmware/OSCore.h"
#include "machine/firmware/RampBufferManager.h"
#include "machine/firmware/ServoDummy.h"
#include "machine/firmware/SettingsData.h"
#include "machine/firmware/TrajProc.h"
#include "machine/firmware/TrajSegmentManager.h"
#include "machine/stream/CmdOp.h"
#include "machine/stream/FioMem.h"
#include "machine/stream/OpGCode.h"
#include "machine/stream/ProjectFile.h"
#include "machine/stream/ProjectWriter.h"

#include "BenchReport.h"
#include "BenchStats.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <vector>

// The dome board's program at a quality; empty with the error on failure.
QByteArray compileDomeBoard(int quality, QString* error);
struct CompileTiming {
    double compile = 0, render = 0;       // wall seconds
    double compileCpu = 0, renderCpu = 0; // processor seconds of all the process's threads
};
bool timeCompileAndRender(int quality, int outlines, CompileTiming* timing, QStringList* stages,
                          QByteArray* program, QString* error);

namespace {

constexpr int kRows = 1000;       // along Y, 0.008 inch apart in X
constexpr int kRowPoints = 1200;  // 0.005 inch apart
constexpr int kRowsPerOp = 20;
constexpr float kSpeed = 2.0f;    // inches per second

std::vector<std::vector<float>> rasterOps()
{
    std::vector<std::vector<float>> ops;
    for (int first = 0; first < kRows; first += kRowsPerOp) {
        std::vector<float> b;
        b.reserve(size_t(kRowsPerOp) * kRowPoints * 4);
        for (int row = first; row < first + kRowsPerOp; ++row) {
            float x = float(row) * 0.008f;
            for (int i = 0; i < kRowPoints; ++i) {
                int k = row % 2 ? kRowPoints - 1 - i : i; // back and forth
                float y = float(k) * 0.005f;
                float dx = (x - 4) / 4, dy = (y - 3) / 3;
                float z = 0.05f + 0.4f * std::max(0.0f, 1 - dx * dx - dy * dy); // a dome
                b.insert(b.end(), {x, y, z, kSpeed});
            }
        }
        ops.push_back(std::move(b));
    }
    return ops;
}

std::vector<float> outline()
{
    std::vector<float> b;
    const float corners[][2] = {{0, 0}, {8, 0}, {8, 6}, {0, 6}, {0, 0}};
    for (const auto& c : corners)
        b.insert(b.end(), {c[0], c[1], 0.125f, 1.5f});
    for (int i = 0; i <= 360; ++i) { // a circle in the middle
        float a = float(i) * 3.14159265f / 180;
        b.insert(b.end(), {4 + 2 * std::cos(a), 3 + 2 * std::sin(a), 0.0625f, 1.5f});
    }
    b.insert(b.end(), {6, 3, 0.0625f, 1.5f}); // a stop at the end
    return b;
}

size_t writeProgram(const std::vector<std::vector<float>>& raster, const std::vector<float>& lines,
                    HB2::FioMem* mem)
{
    ProjectWriter w("Dome", "2026-01-02T03:04:05", MACHINE_TARVISH, QUALITY_BEST);
    w.addPiece("Board", BOARD_FLAT, 1000, 6000, 8000, 750, "", 0, 0, 0, 0, 0);
    w.addFace(FACE_FRONT, 0);
    BitDefType ball(3, "1/8 Ball", 0.0625f, 0.5f);
    BitDefType::VelType v{0.125f, 2.0f, 0.25f, 1.5f, 0.5f, 1.0f};
    for (int q = 0; q < 4; ++q)
        ball.addCarveData(QualityEnum(q), &v, 10);
    ball.addVectorData(&v);
    w.addBit(&ball);
    size_t points = 0;
    for (const auto& b : raster) {
        auto* g = static_cast<OpGCode*>(w.createOp(OP_GCODE));
        g->setOpType(GCODE_RASTER);
        g->setData(b.data(), uint32_t(b.size() * sizeof(float)));
        w.addOp(g, 0);
        points += b.size() / 4;
    }
    auto* g = static_cast<OpGCode*>(w.createOp(OP_GCODE));
    g->setOpType(GCODE_VECTOR);
    g->setChainEnd(true);
    g->setData(lines.data(), uint32_t(lines.size() * sizeof(float)));
    w.addOp(g, 0);
    points += lines.size() / 4;
    w.noteBitMaxZ(0.45f);
    w.setMinMaxUPI(0, 8000);
    if (w.write(mem))
        return 0;
    return points;
}

class CountingConsumer : public CircularBufferAccess {
public:
    const char* name() const override { return "servo points"; }
    bool threaded() const override { return false; }
    bool signalsReader() const override { return true; }
    int postSemRead() override
    {
        ServoPoint point;
        while (proc->nextServoPoint(&point)) {
            servo->updateState(point);
            OSCore::servoPointTaken();
            ++count;
        }
        return 0;
    }
    TrajProc* proc = nullptr;
    ServoDummy* servo = nullptr;
    unsigned long count = 0;
};

struct MotionStack {
    MotionStack()
    {
        consumer.proc = &proc;
        consumer.servo = &servo;
        SettingsData settings;
        settings.setDefaults(0);
        motion.setup(&proc, &servo, &servo, settings, nullptr);
        motion.enable(true);
    }
    CountingConsumer consumer;
    CircularBuffer<ServoPoint> buffer{256, &consumer};
    TrajSegmentManager segments;
    RampBufferManager ramp{&buffer};
    ServoDummy servo;
    TrajProc proc{&ramp, &segments, &buffer, &servo};
    Motion motion;
};

// A flat board 8 x 6 x 0.75 inches with its origin at the machine's.
class FlatBoard : public HB2::Board {
public:
    explicit FlatBoard(Motion& motion) : _motion(motion) {}
    BoardTypeEnum boardType() const override { return BOARD_FLAT; }
    HB2::Point<float> getSizePhys() const override { return {0, 8, 6, 0.75f}; }
    using HB2::Board::moveTo;
    void moveTo(HB2::Point<float> p, float v, bool) override
    {
        _motion.moveToPoint(Machine::inToEncoder(p), v, Motion::FLUSH_NONE);
    }
    void moveTo(HB2::Point<float> p, float power, float v, bool) override
    {
        _motion.moveToPoint(Machine::inToEncoder(p), power, v, Motion::FLUSH_NONE);
    }
    void axisMoveTo(Axis axis, float value, bool wait) override
    {
        float inches = axis == AXIS_Z && value == 0 ? GCode::CLEARANCE : value;
        _motion.axisMoveTo(axis, Machine::inToEncoder(axis, inches), 2.0f,
                           wait ? Motion::FLUSH_WAIT : Motion::FLUSH_NONE);
    }
    void flush(bool aux) override { _motion.flush(aux ? Motion::FLUSH_WAIT_AUX_FLAG : Motion::FLUSH_WAIT); }
    void setSurfaceOffset(float) override {}

private:
    Motion& _motion;
};

class FeedBit : public HB2::Bit {
public:
    FeedBit()
    {
        CarveDataType table;
        table.v1 = 2.0f;
        _setCarve(BIT_CARVE_RASTER, table);
        _setCarve(BIT_CARVE_VECTOR, table);
    }
};

// Thread CPU time: the machine running the benchmarks is shared, and time
// spent waiting for a core belongs to neither side of the ratio.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Reads every record; G-code operations either run or are skipped.
bool replay(HB2::FioMem& mem, bool run, unsigned long* servoPoints)
{
    ProjectFile file;
    if (file.init(&mem, 0, false))
        return false;
    MotionStack stack;
    FlatBoard board(stack.motion);
    FeedBit bit;
    Cmd* record = nullptr;
    while (!file.getNextCmd(record) && record->type() != StreamFormat::KIND_END) {
        if (record->type() != StreamFormat::KIND_OP)
            continue;
        Op* op = static_cast<CmdOp*>(record)->op();
        if (!op || op->type() != OP_GCODE)
            continue;
        GCode gcode(&bit, &board, static_cast<OpGCode*>(op), &file);
        if (gcode.init())
            return false;
        if (run) {
            int progress = 0;
            unsigned tracker = 0;
            if (gcode.run(progress, &tracker, 0))
                return false;
        } else if (gcode.skip(0)) {
            return false;
        }
    }
    if (servoPoints)
        *servoPoints = stack.consumer.count;
    return !OSCore::runawayWait();
}

// Runs the program's estimate and the read-and-skip anchor once per round
// and reports the rates, the ratio and the carve time.
void measureReplay(benchmark::State& state, HB2::FioMem& mem, size_t points)
{
    double runTime = 0, anchorTime = 0;
    unsigned long servoPoints = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        if (!replay(mem, true, &servoPoints))
            state.SkipWithError("estimate failed");
        const double t1 = cpuSeconds();
        if (!replay(mem, false, nullptr))
            state.SkipWithError("read failed");
        const double t2 = cpuSeconds();
        runTime += t1 - t0;
        anchorTime += t2 - t1;
    }
    const double rounds = double(state.iterations());
    const double carveSeconds = double(servoPoints) / 1000.0;
    state.counters["gcode_points_per_s"] = double(points) * rounds / runTime;
    state.counters["overhead_ratio"] = runTime / anchorTime;
    state.counters["carve_time_s"] = carveSeconds;
    state.counters["faster_than_carve"] = carveSeconds / (runTime / rounds);
    state.counters["points"] = double(points);
}

void EstimateVsReadAndSkip(benchmark::State& state)
{
    const auto raster = rasterOps();
    const auto lines = outline();
    HB2::FioMem mem;
    const size_t points = writeProgram(raster, lines, &mem);
    if (points == 0) {
        state.SkipWithError("write failed");
        return;
    }
    measureReplay(state, mem, points);
}

BENCHMARK(EstimateVsReadAndSkip)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- A board compiled by the program builder ----
// (built in machine_bench_board.cpp: the editor's bit type and the
// firmware's share enum names, so they live in separate files)

// Points in the stream's G-code operations (4 floats each in the first
// format; the second's are counted by their operation's own width).
size_t streamPoints(QByteArray bytes, int* ops)
{
    HB2::FioMem mem(bytes.data(), int(bytes.size()));
    ProjectFile file;
    size_t points = 0;
    *ops = 0;
    if (file.init(&mem, 0, false))
        return 0;
    for (Cmd* c = nullptr; !file.getNextCmd(c) && c && c->type() != StreamFormat::KIND_END;) {
        if (c->type() != StreamFormat::KIND_OP)
            continue;
        auto* op = dynamic_cast<OpGCode*>(static_cast<CmdOp*>(c)->op());
        if (!op)
            continue;
        ++*ops;
        points += op->length() / (4 * (op->pointFormatV2() ? 4 + (op->usesWAxis() ? 1 : 0) + (op->usesLaser() ? 1 : 0) : 4));
    }
    return points;
}

// A program's hash without what changes from one compile to the next: the header's time of
// writing ("2026-01-02T03:04:05") and the closing checksum, which covers it.
std::string programHash(const QByteArray& program)
{
    QByteArray fixed = program;
    static const QRegularExpression when(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"));
    const QRegularExpressionMatch m = when.match(QString::fromLatin1(program.left(256)));
    if (m.hasMatch())
        fixed.replace(m.capturedStart(), m.capturedLength(), QByteArray(m.capturedLength(), '0'));
    fixed.chop(4);
    return QCryptographicHash::hash(fixed, QCryptographicHash::Sha256).toHex().left(16).toStdString();
}

void CompiledBoardAtEachQuality(benchmark::State& state)
{
    const auto quality = QualityEnum(state.range(0));
    QString error;
    QElapsedTimer compileTimer;
    compileTimer.start();
    QByteArray bytes = compileDomeBoard(quality, &error);
    const double compileSeconds = double(compileTimer.nsecsElapsed()) * 1e-9;
    if (bytes.isEmpty() || !error.isEmpty()) {
        state.SkipWithError(("compile failed: " + error.toStdString()).c_str());
        return;
    }
    int ops = 0;
    const size_t points = streamPoints(bytes, &ops);
    if (points == 0) {
        state.SkipWithError("the compiled stream has no G-code points");
        return;
    }
    HB2::FioMem mem(bytes.data(), int(bytes.size()));
    measureReplay(state, mem, points);
    state.counters["ops"] = ops;
    state.counters["compile_s"] = compileSeconds;
    state.SetLabel(std::string(quality == QUALITY_DRAFT  ? "Draft"
                               : quality == QUALITY_GOOD ? "Good"
                               : quality == QUALITY_BEST ? "Best"
                                                         : "Optimal") +
                   ", program " + programHash(bytes));
}

// One Good compile of the dome board with 0, 100, 400 and 1,600 more outlines against a render of
// its faces at the compile resolution, and the generators' time table of each compile. Targets: at
// 400 outlines the compile at most 2 times the render; the time per outline from 100 to 400 at
// most 1.3 times that from 0 to 100 (the compile grows linearly with its outlines); beside it, the
// compile's time over its outline count no more at 1,600 outlines than at 400.
//
// Each size's render and compile are timed one after the other on the same board (wall time, the
// process's CPU time beside it), the sizes in turn, a round of the four at a time, fifteen rounds,
// every other one from the largest down: a slow spell of the machine falls on all of them alike.
// Each timed run follows an untimed run of its own size, so that every size starts from the heap
// its own compile leaves (a compile that follows a larger board's runs slower, by more than the
// growth it is judged by). Each figure is the median over the rounds of the round's own ratio
// (for the growth, of the round's per-outline differences).
void CompileOverRender(benchmark::State& state)
{
    constexpr int sizes[] = {0, 100, 400, 1600};
    constexpr int kSizes = int(std::size(sizes));
    constexpr int kRounds = 15;
    struct Runs {
        std::vector<BenchStats::Span> compile, render;
        // The program each compile made: all the same, and named by its hash so that a faster
        // compile can be checked to write the same bytes as before.
        QByteArray first;
    } runs[kSizes];
    QStringList stages; // Piece::reportStages logs the table of each compile
    QString error;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (int turn = 0; turn < kSizes; ++turn) {
                // Every other round goes from the largest board down, so that in no order does
                // one board always follow the same other.
                const int k = round % 2 ? kSizes - 1 - turn : turn;
                CompileTiming t;
                QByteArray program;
                if (!timeCompileAndRender(QUALITY_GOOD, sizes[k], &t, &stages, &program, &error) ||
                    !timeCompileAndRender(QUALITY_GOOD, sizes[k], &t, &stages, &program, &error)) {
                    state.SkipWithError(("compile failed: " + error.toStdString()).c_str());
                    return;
                }
                Runs& r = runs[k];
                if (r.first.isEmpty()) {
                    r.first = program;
                } else if (programHash(program) != programHash(r.first)) {
                    state.SkipWithError("two compiles of one board wrote different programs");
                    return;
                }
                r.compile.push_back({t.compile, t.compileCpu});
                r.render.push_back({t.render, t.renderCpu});
            }
        }
        state.SetIterationTime(BenchStats::median([&] {
            std::vector<double> totals(kRounds, 0.0);
            for (const Runs& r : runs)
                for (int i = 0; i < kRounds; ++i)
                    totals[size_t(i)] += r.compile[size_t(i)].wall;
            return totals;
        }()));
    }
    std::string label;
    for (int k = 0; k < kSizes; ++k) {
        const Runs& r = runs[k];
        const std::string at = std::to_string(sizes[k]);
        label += (k ? "; " : "") + at + ": program " + programHash(r.first) + ", " + std::to_string(r.first.size()) +
                 " bytes";
        const BenchStats::Comparison c = BenchStats::summarize(r.compile, r.render);
        BenchReport::ratio(state, at + " outlines compile over render", c, "render at the compile resolution",
            sizes[k] == 400 ? BenchReport::GoalEnum::AtMost : BenchReport::GoalEnum::None, sizes[k] == 400 ? 2 : 0);
    }
    state.SetLabel(label);
    // Per round: the time per outline from 100 to 400 outlines and from 0 to 100, and at 400 and
    // 1,600 outlines the compile's time over its outline count.
    std::vector<BenchStats::Span> high, low, at1600, at400;
    for (int i = 0; i < kRounds; ++i) {
        const auto& c0 = runs[0].compile[size_t(i)];
        const auto& c100 = runs[1].compile[size_t(i)];
        const auto& c400 = runs[2].compile[size_t(i)];
        const auto& c1600 = runs[3].compile[size_t(i)];
        high.push_back({(c400.wall - c100.wall) / 300, (c400.cpu - c100.cpu) / 300});
        low.push_back({(c100.wall - c0.wall) / 100, (c100.cpu - c0.cpu) / 100});
        at1600.push_back({c1600.wall / 1600, c1600.cpu / 1600});
        at400.push_back({c400.wall / 400, c400.cpu / 400});
    }
    BenchReport::ratio(state, "compile per outline 100-400 over 0-100", BenchStats::summarize(high, low),
        "the same from 0 to 100 outlines", BenchReport::GoalEnum::AtMost, 1.3);
    BenchReport::ratio(state, "compile per outline at 1600 over at 400", BenchStats::summarize(at1600, at400),
        "the same at 400 outlines", BenchReport::GoalEnum::AtMost, 1);
}

BENCHMARK(CompileOverRender)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(CompiledBoardAtEachQuality)
    ->DenseRange(QUALITY_DRAFT, QUALITY_OPTIMAL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
