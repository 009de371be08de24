// A bitmap tracer's trace of a photo through both SVG readers: a grey picture made
// here (soft blobs over a wave, dithered to black and white in 3-pixel cells) traced
// by potrace into an SVG of about 4,300 filled sub-paths, as many as the photo traces
// users bring, and the same picture twice side by side (twice the sub-paths). The
// XML reader (File > Import SVG) and the fill-resolving reader each import the trace
// onto a board, and the board is rendered as the window does before the user sees
// the carvings; each is judged against rsvg-convert rendering the same file at its
// own size, timed in the same rounds, and the doubled trace's import against the
// single one's.
#include "BenchReport.h"

#include "support/DitheredPhoto.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "core/Undo.h"
#include "importers/SvgImporter.h"
#include "render/BoardRenderer.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// The picture's size in pixels: its trace holds 4,244 sub-paths, about as many as
// the photo traces users bring.
constexpr int Width = 824, Height = 618;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The picture traced by potrace into an SVG; the number of its sub-paths (its
// move-to commands) in `subPaths`.
bool trace(const QString& dir, const QString& name, int width, int height, quint32 seed, int copies, QString* svg,
           int* subPaths)
{
    const QString pbm = dir + u'/' + name + QStringLiteral(".pbm");
    *svg = dir + u'/' + name + QStringLiteral(".svg");
    if (!writeFile(pbm, DitheredPhoto::pbm(width, height, seed, copies)))
        return false;
    QProcess potrace;
    potrace.start(QStringLiteral("potrace"), {QStringLiteral("-s"), QStringLiteral("-o"), *svg, pbm});
    if (!potrace.waitForFinished(120000) || potrace.exitCode() != 0)
        return false;
    QFile f(*svg);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Move-tos counted in the path data only: the file's other text (its name space,
    // metadata, transform) holds the letter too.
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression data(QStringLiteral("\\sd=\"([^\"]*)\""));
    *subPaths = 0;
    for (auto it = data.globalMatch(text); it.hasNext();) {
        const QString d = it.next().captured(1);
        *subPaths += int(d.count(u'm') + d.count(u'M'));
    }
    return *subPaths > 0;
}

// rsvg-convert rendering the file at its own size into a PNG.
void render(const QString& svg, const QString& png)
{
    QProcess rsvg;
    rsvg.start(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), png, svg});
    rsvg.waitForFinished(120000);
}

// One import onto a fresh group of the board and what the window does before the user
// sees it (the carvings turned to the view, the board rendered), taken off again
// afterwards.
int import(Board* board, const QString& path, bool fillResolving, BenchStats::Stopwatch& w)
{
    Undo history(100);
    board->setUndo(&history);
    SvgImporter importer(board, 0, &history);
    QString error;
    w.start();
    const bool ok = fillResolving ? importer.importNano(path, error) : importer.import(path, error);
    QList<Carving*> placed;
    if (ok && importer.group)
        for (CarvingNode* node : std::as_const(importer.group->children))
            if (node->type == CarvingNode::CarvingNodeType)
                placed.append(static_cast<Carving*>(node));
    if (!placed.isEmpty())
        board->orientPlaced(placed);
    board->render(false, true);
    w.stop();
    const int carvings = ok ? int(placed.size()) : -1;
    board->removeAllNodes();
    board->setUndo(nullptr);
    return carvings;
}

void PhotoTrace(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("potrace")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty()) {
        state.SkipWithError("potrace and rsvg-convert are needed");
        return;
    }
    QTemporaryDir dir;
    QString small, large;
    int smallSubPaths = 0, largeSubPaths = 0;
    if (!trace(dir.path(), QStringLiteral("photo"), Width, Height, 236, 1, &small, &smallSubPaths) ||
        !trace(dir.path(), QStringLiteral("photo-twice"), Width, Height, 236, 2, &large, &largeSubPaths)) {
        state.SkipWithError("potrace could not trace the pictures");
        return;
    }
    const QString png = dir.filePath(QStringLiteral("render.png"));
    Board board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Bench"), false, false, false, false);
    int carvings = 0, carvingsLarge = 0, carvingsNano = 0;
    using Goal = BenchReport::GoalEnum;
    for (auto _ : state) {
        const auto xml = BenchReport::interleaved(
            state, "xml_import_over_rsvg", "rsvg-convert rendering the trace at its own size", Goal::AtMost, 5, 3,
            [&](BenchStats::Stopwatch& w) { carvings = import(&board, small, false, w); },
            [&] { render(small, png); });
        BenchReport::interleaved(
            state, "nano_import_over_rsvg", "rsvg-convert rendering the trace at its own size", Goal::AtMost, 5, 3,
            [&](BenchStats::Stopwatch& w) { carvingsNano = import(&board, small, true, w); },
            [&] { render(small, png); });
        BenchReport::interleaved(
            state, "xml_import_twice_over_once", "XML import of the trace of half the sub-paths", Goal::AtMost, 2.2,
            3, [&](BenchStats::Stopwatch& w) { carvingsLarge = import(&board, large, false, w); },
            [&](BenchStats::Stopwatch& w) { import(&board, small, false, w); });
        state.SetIterationTime(xml.work.wall);
        // The user's wait, in seconds, against the 3 s the import is held to.
        BenchReport::atMost(state, "xml_import_seconds", xml.work.wall, "one second of wall time", 3);
    }
    if (carvings <= 0 || carvingsLarge <= 0 || carvingsNano <= 0)
        state.SkipWithError("the traces did not import");
    state.counters["sub_paths"] = smallSubPaths;
    state.counters["sub_paths_twice"] = largeSubPaths;
    state.counters["carvings"] = carvings;
    state.counters["carvings_twice"] = carvingsLarge;
    state.counters["carvings_fill_resolving"] = carvingsNano;
}

} // namespace

BENCHMARK(PhotoTrace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Carvings' icons want a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BoardRenderer::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
