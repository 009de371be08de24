// Cost of reading DXF drawings: a generated drawing of 100,000 entities of every kind read
// through the whole import, against the tokeniser alone with a do-nothing adapter and a
// plain read of the same file's bytes, in the same run.
#include "BenchReport.h"

#include "DxfWriter.h"

#include "dxf/DXFEntityList.h"
#include "dxf/DXFParser.h"
#include "dxf/DxfLibReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Eight kinds in turn, each placed on its own cell of a grid so that nothing overlaps.
QByteArray drawing(int entities)
{
    DxfWriter w;
    w.header(4).entities();
    for (int i = 0; i < entities; ++i) {
        const double x = (i % 300) * 20.0, y = (i / 300) * 20.0;
        switch (i % 8) {
        case 0:
            w.line(x, y, x + 10, y + 5);
            break;
        case 1:
            w.arc(x, y, 5, 10, 200);
            break;
        case 2:
            w.circle(x, y, 4);
            break;
        case 3:
            w.ellipse(x, y, 6, 2, 0.5, 0, 2 * M_PI);
            break;
        case 4:
            w.ellipse(x, y, 6, 2, 0.5, 0.5, 3.5);
            break;
        case 5:
            w.lwpolyline({{x, y}, {x + 8, y, 0.4}, {x + 8, y + 8}, {x, y + 8}}, true);
            break;
        case 6:
            w.polyline({{x, y}, {x + 4, y + 2, -0.3}, {x + 8, y}, {x + 8, y + 6}}, false);
            break;
        default:
            w.spline(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {{x, y}, {x + 2, y + 6}, {x + 5, y - 3}, {x + 7, y + 5}, {x + 9, y}});
            break;
        }
    }
    return w.endSection().eof().text;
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
    {
        const QByteArray text = drawing(100000);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
            state.SkipWithError("the drawing could not be written");
            return;
        }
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

BENCHMARK(DxfImportVsTokeniser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
