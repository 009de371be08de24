// The catalogue scan over 500 packed templates whose boards hold an 8 MiB
// relief each, against opening the same files and reading their first 4 KiB,
// timed in the same run: the scan reads a packed file only up to its
// manifest, so its cost is the files it opens, not the bytes they hold.
// Target: the scan at most 2 times the reference (the medians of the
// iterations, each timing both, so that a busy moment weighs on neither).
// The 500 files are one written file under 500 names (hard links) in 10
// category folders: the disk holds 8 MiB, each name is a whole file.
#include "board/Board.h"
#include "carving/Carving.h"
#include "patterns/Pattern.h"
#include "templates/TemplateCatalog.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "BenchReport.h"
#include "BenchStats.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <vector>

namespace {

constexpr int Templates = 500;
constexpr int Side = 1448; // 1448 x 1448 floats: 8 MiB

bool writeTemplates(const QString& root, QStringList& paths)
{
    Board board(128, Side, Side, 96, Board::Inches, QStringLiteral("Relief"), false, false, false, false);
    std::vector<float> heights(size_t(Side) * Side);
    unsigned state = 178;
    for (float& h : heights) {
        state = state * 1664525u + 1013904223u;
        h = float(state >> 12);
    }
    const Pattern pattern(QStringLiteral("Relief"), Side, Side, heights.data(), 1 << 20, 0, 0, Side,
                          int(heights.size()));
    new Carving(&board, 0, pattern, 0, 0, Side, Side, 0);
    TemplateInfo t;
    t.name = QStringLiteral("Relief");
    t.category = QStringLiteral("Bench");
    t.description = QStringLiteral("A relief sign for the catalogue benchmark");
    t.length = t.width = Side / 128.0;
    t.carveSeconds = {600, 1200, 2400, 4800};
    const QString first = root + QStringLiteral("/first.tvt");
    QString error;
    if (!TemplateCatalog::writeFile(first, t, QByteArray(20000, 'p'), &board, error))
        return false;
    for (int i = 0; i < Templates; ++i) {
        const QString folder = root + QStringLiteral("/templates/Category %1").arg(i % 10);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/relief %1.tvt").arg(i);
        if (::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()) != 0)
            return false;
        paths << path;
    }
    return QFile::remove(first);
}

qint64 readHeads(const QStringList& paths)
{
    qint64 total = 0;
    char head[4096];
    for (const QString& path : paths) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            total += f.read(head, sizeof head);
    }
    return total;
}

void BM_ScanAgainstReadingHeads(benchmark::State& state)
{
    QTemporaryDir dir;
    QStringList paths;
    if (!writeTemplates(dir.path(), paths)) {
        state.SkipWithError("could not write the templates");
        return;
    }
    const QString root = dir.path() + QStringLiteral("/templates");
    const QString none = dir.path() + QStringLiteral("/no-user-folder");
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "scan_500_packed", "opening each file and reading 4 KiB", BenchReport::GoalEnum::AtMost, 2.0, 31,
            [&] {
                const QList<TemplateInfo> list = TemplateCatalog::scanFolders(root, none);
                if (list.size() != Templates)
                    state.SkipWithError("the scan missed templates");
            },
            [&] { benchmark::DoNotOptimize(readHeads(paths)); });
        state.counters["scan_ms"] = c.work.wall * 1e3;
        state.counters["reference_ms"] = c.reference.wall * 1e3;
    }
    state.counters["MiB_each"] = double(QFileInfo(paths.first()).size()) / (1 << 20);
}

} // namespace

BENCHMARK(BM_ScanAgainstReadingHeads)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
