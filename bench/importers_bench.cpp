// Cost of the SVG import: drawings of 25,000 and 100,000 path segments (paths
// of ten lines, cubics and arcs, one path in twenty a repeat of an earlier
// one), made here, through a plain read of the bytes, a streaming XML read of
// every token and attribute, the importer's preview pass alone, and the whole
// import onto a board, in one run. The preview pass is judged against the
// XML read of the same bytes, the larger import against the smaller; each
// figure is the best of three runs.
#include "BenchReport.h"

#include "board/Board.h"
#include "carving/CarvingGroup.h"
#include "core/Undo.h"
#include "importers/SvgImporter.h"

#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

QByteArray drawing(int segments)
{
    QRandomGenerator rng(152);
    QByteArray text = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2000 1400\">\n";
    QList<QByteArray> paths;
    const int count = segments / 10;
    for (int i = 0; i < count; ++i) {
        if (i > 20 && i % 20 == 0) {
            paths.append(paths[rng.bounded(int(paths.size()))]);
            continue;
        }
        double x = rng.generateDouble() * 1900, y = rng.generateDouble() * 1300;
        QByteArray d = "M" + QByteArray::number(x, 'f', 2) + "," + QByteArray::number(y, 'f', 2);
        for (int k = 0; k < 10; ++k) {
            const double dx = rng.generateDouble() * 40 - 20, dy = rng.generateDouble() * 40 - 20;
            switch (k % 3) {
            case 0: d += " l" + QByteArray::number(dx, 'f', 2) + "," + QByteArray::number(dy, 'f', 2); break;
            case 1:
                d += " c" + QByteArray::number(dx / 3, 'f', 2) + "," + QByteArray::number(-dy / 2, 'f', 2) + " " +
                     QByteArray::number(dx, 'f', 2) + "," + QByteArray::number(dy * 1.5, 'f', 2) + " " +
                     QByteArray::number(dx, 'f', 2) + "," + QByteArray::number(dy, 'f', 2);
                break;
            default:
                d += " a" + QByteArray::number(std::fabs(dx) + 5, 'f', 2) + " " +
                     QByteArray::number(std::fabs(dy) + 5, 'f', 2) + " 0 0 1 " + QByteArray::number(dx, 'f', 2) +
                     "," + QByteArray::number(dy, 'f', 2);
                break;
            }
            x += dx;
            y += dy;
        }
        paths.append("<path fill=\"none\" stroke=\"#000\" d=\"" + d + "\"/>\n");
    }
    for (const QByteArray& p : paths)
        text += p;
    return text + "</svg>\n";
}

double plainRead(const QString& path, QByteArray* out)
{
    const auto t0 = Clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    *out = file.readAll();
    benchmark::DoNotOptimize(out->data());
    return msSince(t0);
}

// Every token and every attribute's value touched, as a reader that keeps
// nothing would.
double tokenise(const QByteArray& bytes)
{
    const auto t0 = Clock::now();
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    qsizetype sum = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            for (const QXmlStreamAttribute& a : reader.attributes())
                sum += a.value().size();
    }
    benchmark::DoNotOptimize(sum);
    return msSince(t0);
}

double previewPass(Board* board, const QByteArray& bytes)
{
    const auto t0 = Clock::now();
    SvgImporter importer(board, 0, nullptr);
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    QString error;
    importer.processFile(reader, error);
    benchmark::DoNotOptimize(importer.bounds.x2);
    return msSince(t0);
}

double import(Board* board, const QString& path, int* carvings)
{
    Undo history(100);
    board->setUndo(&history);
    const auto t0 = Clock::now();
    SvgImporter importer(board, 0, &history);
    QString error;
    const bool ok = importer.import(path, error);
    const double ms = msSince(t0);
    *carvings = ok && importer.group ? int(importer.group->children.size()) : -1;
    board->removeAllNodes();
    board->setUndo(nullptr);
    return ms;
}

void SvgImport(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.svg")), large = dir.filePath(QStringLiteral("large.svg"));
    for (const auto& [path, n] : {std::pair{small, 25000}, std::pair{large, 100000}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(drawing(n)) < 0) {
            state.SkipWithError("the drawings could not be written");
            return;
        }
    }
    Board board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Bench"), false, false, false, false);
    QByteArray smallBytes, largeBytes;
    plainRead(small, &smallBytes);
    plainRead(large, &largeBytes);
    double read = 0, tokens = 0, preview = 0, importSmall = 0, importLarge = 0, tokensSmall = 0;
    int carvingsSmall = 0, carvingsLarge = 0;
    // The best of three runs each: the machine is shared, and a figure is
    // about the code, not about what else ran at that moment.
    auto best = [](double a, double b) { return a == 0 ? b : std::min(a, b); };
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            read = best(read, plainRead(large, &largeBytes));
            tokensSmall = best(tokensSmall, tokenise(smallBytes));
            tokens = best(tokens, tokenise(largeBytes));
            preview = best(preview, previewPass(&board, largeBytes));
            importSmall = best(importSmall, import(&board, small, &carvingsSmall));
            importLarge = best(importLarge, import(&board, large, &carvingsLarge));
        }
        state.SetIterationTime((read + tokens + preview + importSmall + importLarge) / 1000.0);
    }
    if (carvingsSmall <= 0 || carvingsLarge <= carvingsSmall)
        state.SkipWithError("the drawings did not import");
    state.counters["carvings_25k"] = carvingsSmall;
    state.counters["carvings_100k"] = carvingsLarge;
    state.counters["read_ms"] = read;
    state.counters["tokens_ms"] = tokens;
    state.counters["preview_ms"] = preview;
    state.counters["import_25k_ms"] = importSmall;
    state.counters["import_100k_ms"] = importLarge;
    BenchReport::atMost(state, "preview_over_tokens", preview / tokens, "XML read of every token, 100k segments", 3);
    BenchReport::atMost(state, "import_100k_over_25k", importLarge / importSmall, "import of 25k segments", 5);
    BenchReport::shown(state, "import_over_tokens", importLarge / tokens, "XML read of every token, 100k segments");
    BenchReport::shown(state, "tokens_over_read", tokens / read, "plain read of the bytes");
    benchmark::DoNotOptimize(tokensSmall);
}

} // namespace

BENCHMARK(SvgImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Icons and images of carvings want a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
