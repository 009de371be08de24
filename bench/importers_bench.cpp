// Cost of the SVG import: drawings of 25,000 and 100,000 path segments (paths
// of ten lines, cubics and arcs, one path in twenty a repeat of an earlier
// one), made here, through a plain read of the bytes, a streaming XML read of
// every token and attribute, the importer's preview pass alone, and the whole
// import onto a board, in one run. The preview pass is judged against the
// XML read of the same bytes, the larger import against the smaller; each
// figure is the best of three runs.
// The fill-resolving reader on the larger drawing: its front end (guard,
// clean copy, Qt's parse and the recording) against Qt's SVG renderer
// parsing and painting the same bytes into 64 x 64.
// The line-art drawing: a generated drawing of 20,000 strokes and 1,000,000
// points read, thinned and previewed, each against the least its work needs.
#include "BenchReport.h"

#include "board/Board.h"
#include "carving/CarvingGroup.h"
#include "core/Undo.h"
#include "importers/LineArtDrawing.h"
#include "importers/SvgImporter.h"
#include "importers/SvgInputGuard.h"
#include "importers/SvgNanoCounters.h"
#include "importers/SvgShapeRecorder.h"
#include "importers/dialogs/LineArtPreviewDialog.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <unordered_set>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The seed is fixed, so a given size yields the same bytes in each run. One path carries ten
// segments: 25,000 segments make 2,500 paths, 100,000 make 10,000.
QByteArray drawing(int segments)
{
    QRandomGenerator rng(152);
    QByteArray text = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2000 1400\">\n";
    QList<QByteArray> paths;
    const int count = segments / 10;
    for (int i = 0; i < count; ++i) {
        // The first repeat comes at i = 40, since 20 itself fails the first test; 2,500 paths thus
        // hold 123 repeats. The copy is drawn from everything so far, so it may be a repeat of a
        // repeat.
        if (i > 20 && i % 20 == 0) {
            paths.append(paths[rng.bounded(int(paths.size()))]);
            continue;
        }
        double x = rng.generateDouble() * 1900, y = rng.generateDouble() * 1300;
        QByteArray d = "M" + QByteArray::number(x, 'f', 2) + "," + QByteArray::number(y, 'f', 2);
        for (int k = 0; k < 10; ++k) {
            const double dx = rng.generateDouble() * 40 - 20, dy = rng.generateDouble() * 40 - 20;
            // With k running from 0 to 9 a path gets four lines, three cubics and three arcs.
            switch (k % 3) {
            case 0: d += " l" + QByteArray::number(dx, 'f', 2) + "," + QByteArray::number(dy, 'f', 2); break;
            case 1:
                // Lower-case commands are relative, so both control points and the end point are
                // offsets from where the previous segment ended.
                d += " c" + QByteArray::number(dx / 3, 'f', 2) + "," + QByteArray::number(-dy / 2, 'f', 2) + " " +
                     QByteArray::number(dx, 'f', 2) + "," + QByteArray::number(dy * 1.5, 'f', 2) + " " +
                     QByteArray::number(dx, 'f', 2) + "," + QByteArray::number(dy, 'f', 2);
                break;
            default:
                // Adding 5 keeps the radii above zero, where SVG would draw a straight line, and
                // large enough to span the chord without being scaled up. For dx = dy = 20 the
                // radii are 25, and (20/50)² twice gives 0.32, below the limit of 1.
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

// The better of two timings, 0 standing for none yet. Each figure is the best
// of three runs: the machine is shared, and a figure is about the code, not
// about what else ran at that moment.
// One run of a helper that times itself in milliseconds: its wall time as it measured
// it, and the process's processor time around the call. The runs go round in turn,
// and each figure is the median of its rounds' ratios.
template <class F>
BenchStats::Span measured(F f)
{
    // The processor clock brackets the whole call, while the wall time is the one f returns. Work
    // that f does after taking its time, such as emptying the board, therefore shows up in the
    // processor time alone. The clock counts all threads of the process.
    const double cpu = BenchStats::clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double ms = f();
    return {ms / 1000, BenchStats::clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu};
}

using Runs = std::vector<BenchStats::Span>;

// The median wall time of the runs, in milliseconds.
double medianMs(const Runs& runs)
{
    std::vector<double> v;
    for (const BenchStats::Span& s : runs)
        v.push_back(s.wall * 1e3);
    return BenchStats::median(v);
}

// Both lists must come from the same loop, one entry per round, so that entry i of the work and
// entry i of the reference ran close together. A target of 0 goes with Goal::None, where the ratio
// is only reported.
void report(benchmark::State& state, const std::string& name, const Runs& work, const Runs& reference,
            const std::string& what, BenchReport::GoalEnum goal, double target)
{
    BenchReport::ratio(state, name, BenchStats::summarize(work, reference), what, goal, target);
}

// A short write counts as a failure too, so a full disk does not leave a truncated drawing to be
// measured.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The time includes opening the file. If that fails the result is 0 and the output array is left
// as it was.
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
    // Switched off here and in previewPass alike, so the two passes ask the same work of the XML
    // reader and their ratio shows what the importer adds.
    reader.setNamespaceProcessing(false);
    qsizetype sum = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            for (const QXmlStreamAttribute& a : reader.attributes())
                sum += a.value().size();
    }
    // The sum has no other use; without this the compiler could drop the work of computing it.
    benchmark::DoNotOptimize(sum);
    return msSince(t0);
}

// Importer and reader are made anew in each run, so nothing is carried over from one to the next.
// Their construction is part of the time.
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
    // The history is local to the run, so the board must be detached from it before the function
    // returns; otherwise the board would keep a pointer to a dead object.
    Undo history(100);
    board->setUndo(&history);
    const auto t0 = Clock::now();
    SvgImporter importer(board, 0, &history);
    QString error;
    const bool ok = importer.import(path, error);
    // The time is taken before the children are counted and the board is cleared. The count has to
    // precede the clearing, and a failed import or a missing group gives -1, which the callers'
    // checks reject.
    const double ms = msSince(t0);
    *carvings = ok && importer.group ? int(importer.group->children.size()) : -1;
    // Each run has to start from an empty board, because the same one serves all imports and
    // preview passes; leftovers would make later rounds dearer than the first.
    board->removeAllNodes();
    board->setUndo(nullptr);
    return ms;
}

void SvgImport(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.svg")), large = dir.filePath(QStringLiteral("large.svg"));
    for (const auto& [path, n] : {std::pair{small, 25000}, std::pair{large, 100000}}) {
        if (!writeFile(path, drawing(n))) {
            state.SkipWithError("the drawings could not be written");
            return;
        }
    }
    // One board is shared by all rounds and made outside the timing, so its construction is in
    // none of the figures.
    Board board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Bench"), false, false, false, false);
    QByteArray smallBytes, largeBytes;
    // These two reads are not recorded. They supply the bytes for the in-memory passes, and the
    // timed reads later refill largeBytes with the same content.
    plainRead(small, &smallBytes);
    plainRead(large, &largeBytes);
    Runs read, tokens, preview, importSmall, importLarge, tokensSmall;
    int carvingsSmall = 0, carvingsLarge = 0;
    for (auto _ : state) {
        // Every kind of work runs once per round instead of three times in a row, so a slow spell
        // of the machine falls on work and reference alike.
        for (int run = 0; run < 3; ++run) {
            read.push_back(measured([&] { return plainRead(large, &largeBytes); }));
            tokensSmall.push_back(measured([&] { return tokenise(smallBytes); }));
            tokens.push_back(measured([&] { return tokenise(largeBytes); }));
            preview.push_back(measured([&] { return previewPass(&board, largeBytes); }));
            importSmall.push_back(measured([&] { return import(&board, small, &carvingsSmall); }));
            importLarge.push_back(measured([&] { return import(&board, large, &carvingsLarge); }));
        }
        // The time handed over is the sum of one median run of each kind, not the elapsed time of
        // the three rounds. The medians are in milliseconds and the library wants seconds, hence
        // the division by 1000.
        state.SetIterationTime(
            (medianMs(read) + medianMs(tokens) + medianMs(preview) + medianMs(importSmall) + medianMs(importLarge)) /
            1000.0);
    }
    // A failed import leaves -1 and is caught by the first test. The second expects the drawing
    // with four times the segments to give more carvings, so an import that stopped early does not
    // pass as a fast one.
    if (carvingsSmall <= 0 || carvingsLarge <= carvingsSmall)
        state.SkipWithError("the drawings did not import");
    state.counters["carvings_25k"] = carvingsSmall;
    state.counters["carvings_100k"] = carvingsLarge;
    state.counters["read_ms"] = medianMs(read);
    state.counters["tokens_ms"] = medianMs(tokens);
    state.counters["preview_ms"] = medianMs(preview);
    state.counters["import_25k_ms"] = medianMs(importSmall);
    state.counters["import_100k_ms"] = medianMs(importLarge);
    using Goal = BenchReport::GoalEnum;
    report(state, "preview_over_tokens", preview, tokens, "XML read of every token, 100k segments", Goal::AtMost, 3);
    // Four times the segments should cost about four times as much; the target of 5 leaves a
    // quarter on top. A step that grew with the square of the size would head for 16.
    report(state, "import_100k_over_25k", importLarge, importSmall, "import of 25k segments", Goal::AtMost, 5);
    report(state, "import_over_tokens", importLarge, tokens, "XML read of every token, 100k segments", Goal::None, 0);
    report(state, "tokens_over_read", tokens, read, "plain read of the bytes", Goal::None, 0);
    benchmark::DoNotOptimize(tokensSmall.size());
}

// Same order as in import: attach the history, time the import, count, clear the board, detach.
// Only the reader and the resolveFills switch differ.
double importNano(Board* board, const QString& path, bool resolve, int* carvings)
{
    Undo history(100);
    board->setUndo(&history);
    const auto t0 = Clock::now();
    SvgImporter importer(board, 0, &history);
    // Set before importNano is called, as the import is what it is meant to steer.
    importer.resolveFills = resolve;
    QString error;
    const bool ok = importer.importNano(path, error);
    const double ms = msSince(t0);
    *carvings = ok && importer.group ? int(importer.group->children.size()) : -1;
    board->removeAllNodes();
    board->setUndo(nullptr);
    return ms;
}

// What the fill-resolving reader does before it lays anything down.
double nanoFrontEnd(const QString& path, int* shapes)
{
    const auto t0 = Clock::now();
    QByteArray bytes, clean;
    QString error;
    SvgShapeImage image;
    // The steps run in order and the first failure ends the chain, since each one needs the output
    // of the one before. A failure returns 0 and leaves the shape count alone, so a front end that
    // never succeeded leaves it at 0 for the caller to notice.
    if (SvgInputGuard::read(path, &bytes, &error) != SvgInputGuard::Accepted ||
        SvgInputGuard::cleanCopy(bytes, true, &clean, &error) != SvgInputGuard::Accepted ||
        !SvgShapeRecorder::record(clean, &image))
        return 0;
    *shapes = int(image.shapes.size());
    return msSince(t0);
}

// Image allocation, filling, parsing and painting are all inside the time. The bytes come from
// memory, whereas nanoFrontEnd also reads its file.
double qtSvgRender(const QByteArray& bytes, QSize size)
{
    const auto t0 = Clock::now();
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QSvgRenderer renderer(bytes);
    QPainter painter(&out);
    renderer.render(&painter);
    // Ended explicitly so that painting is finished before the pixels are touched and the clock is
    // read.
    painter.end();
    benchmark::DoNotOptimize(out.bits());
    return msSince(t0);
}

void SvgNanoImport(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.svg"));
    const QString filled = dir.filePath(QStringLiteral("filled.svg"));
    const QByteArray bytes = drawing(100000);
    // The same paths painted black: what resolving fills has to compose.
    if (!writeFile(path, bytes) || !writeFile(filled, QByteArray(bytes).replace("fill=\"none\"", "fill=\"#000\""))) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    // The replacement above works on a copy, so `bytes` keeps the unfilled drawing that the token
    // and Qt passes read.
    Board board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Bench"), false, false, false, false);
    Runs tokens, qt, front, plain, resolved;
    int shapes = 0, carvingsPlain = 0, carvingsResolved = 0;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            tokens.push_back(measured([&] { return tokenise(bytes); }));
            qt.push_back(measured([&] { return qtSvgRender(bytes, QSize(64, 64)); }));
            front.push_back(measured([&] { return nanoFrontEnd(path, &shapes); }));
            plain.push_back(measured([&] { return importNano(&board, path, false, &carvingsPlain); }));
            // The only pass that reads the filled drawing; its reference further down is still Qt
            // rendering the unfilled one.
            resolved.push_back(measured([&] { return importNano(&board, filled, true, &carvingsResolved); }));
        }
        state.SetIterationTime(
            (medianMs(tokens) + medianMs(qt) + medianMs(front) + medianMs(plain) + medianMs(resolved)) / 1000.0);
    }
    if (shapes <= 0 || carvingsPlain <= 0 || carvingsResolved <= 0)
        state.SkipWithError("the drawing did not import");
    // The importer's own counters are read once, after all rounds. They are reported as they
    // stand, not divided by the number of rounds, so they do not compare directly with the medians
    // beside them.
    const SvgNanoCounters& n = SvgNanoCounters::totals();
    state.counters["shapes"] = shapes;
    state.counters["carvings"] = carvingsPlain;
    state.counters["tokens_ms"] = medianMs(tokens);
    state.counters["qtsvg_ms"] = medianMs(qt);
    state.counters["front_end_ms"] = medianMs(front);
    state.counters["import_ms"] = medianMs(plain);
    state.counters["import_filled_resolved_ms"] = medianMs(resolved);
    state.counters["carvings_filled_resolved"] = carvingsResolved;
    state.counters["raw_points"] = double(n.rawPoints);
    state.counters["contours"] = double(n.contours);
    state.counters["kept_points"] = double(n.keptPoints);
    // Nanoseconds to milliseconds, here and in the three figures below.
    state.counters["extract_ms"] = double(n.extractNs) / 1e6;
    state.counters["thin_ms"] = double(n.thinNs) / 1e6;
    state.counters["decimate_ms"] = double(n.decimateNs) / 1e6;
    state.counters["carvings_ms"] = double(n.carvingNs) / 1e6;
    using Goal = BenchReport::GoalEnum;
    report(state, "nano_front_over_qtsvg", front, qt, "Qt Svg parse and render into 64 x 64", Goal::AtMost, 1.5);
    report(state, "nano_import_over_tokens", plain, tokens, "XML read of every token, 100k segments", Goal::None, 0);
    report(state, "nano_filled_resolved_over_qtsvg", resolved, qt, "Qt Svg parse and render into 64 x 64", Goal::None,
           0);
}

// A line drawing as the line-art service returns one: 20,000 polylines of 50
// points each, wandering in small steps over a 1024 view box.
QByteArray lineDrawing()
{
    QRandomGenerator rng(158);
    QByteArray text = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1024 1024\">\n";
    // A point takes at most 14 bytes, as in "1024.0 1024.0 ", so the million points and the markup
    // around them stay near 15 MB. The reserve spares the text from being moved as it grows.
    text.reserve(20 * 1024 * 1024);
    for (int s = 0; s < 20000; ++s) {
        double x = rng.generateDouble() * 1024, y = rng.generateDouble() * 1024;
        double heading = rng.generateDouble() * 2 * M_PI;
        text += "<path d=\"M ";
        for (int i = 0; i < 50; ++i) {
            // The first point follows "M ", the second gets the " L ", and later ones only a
            // space, because coordinate pairs after an L repeat the command: "M x0 y0 L x1 y1 x2
            // y2".
            if (i > 0)
                text += i == 1 ? " L " : " ";
            text += QByteArray::number(x, 'f', 1) + ' ' + QByteArray::number(y, 'f', 1);
            // The heading turns by at most 0.3 radians a step, which gives smooth strokes instead
            // of scribbles. Steps are 3 units long and clamped to the view box, so a stroke is at
            // most 49 × 3 = 147 units long.
            heading += rng.generateDouble() * 0.6 - 0.3;
            x = std::clamp(x + 3 * std::cos(heading), 0.0, 1024.0);
            y = std::clamp(y + 3 * std::sin(heading), 0.0, 1024.0);
        }
        text += "\" fill=\"none\" stroke=\"black\"/>\n";
    }
    return text + "</svg>\n";
}

// The least any reader does: the bytes read and every number converted once.
double readNumbers(const QString& path, qint64* count)
{
    const auto t0 = Clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    double sum = 0;
    qint64 n = 0;
    while (p < end) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            double v = 0;
            const auto r = std::from_chars(p, end, v);
            // On success the scan jumps behind the number. A character that only looked like a
            // start, such as the dot after "www", falls through to the step of one byte below;
            // without that step the loop would stay on it for good.
            if (r.ec == std::errc()) {
                sum += v;
                ++n;
                p = r.ptr;
                continue;
            }
        }
        ++p;
    }
    benchmark::DoNotOptimize(sum);
    *count = n;
    return msSince(t0);
}

// The least thinning does: every stroke's cells, sampled as the thinning
// samples them, into one hash set.
double cellPass(const LineArtDrawing& d, double sep)
{
    // The drawing must have been loaded before. A stroke with fewer than two points adds no cells,
    // and writing the loop test as i + 1 < size also covers an empty stroke.
    const auto t0 = Clock::now();
    std::unordered_set<quint64> cells;
    const double half = sep / 2;
    for (const LineArtDrawing::Stroke& s : d.strokes)
        for (qsizetype i = 0; i + 1 < s.points.size(); ++i) {
            const QPointF a = s.points[i], b = s.points[i + 1];
            const double steps = std::floor(std::hypot(b.x() - a.x(), b.y() - a.y()) / half);
            // At least 1, so the division by k holds even for a segment of length zero. With sep
            // 4.95 half a cell is 2.475: a step of 3 gives k = 1 and only its two ends are
            // sampled, a segment of length 10 gives k = 4 and five samples.
            const int k = steps < 2 ? 1 : int(steps);
            for (int t = 0; t <= k; ++t) {
                const double f = double(t) / k;
                // Rounded down and not towards zero, so that coordinates just below zero get cell
                // -1 instead of sharing cell 0.
                const qint32 col = qint32(std::floor((a.x() + f * (b.x() - a.x())) / sep));
                const qint32 row = qint32(std::floor((a.y() + f * (b.y() - a.y())) / sep));
                // Column in the upper 32 bits, row in the lower. The cast through quint32 keeps a
                // negative row from spreading its sign bits over the column.
                cells.insert(quint64(quint32(col)) << 32 | quint32(row));
            }
        }
    benchmark::DoNotOptimize(cells.size());
    return msSince(t0);
}

void LineArt(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lineart.svg"));
    const QByteArray bytes = lineDrawing();
    if (!writeFile(path, bytes)) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    // The cell pass and the thinning must use the same value, or the reference would be counting
    // cells of another size.
    const double sep = 4.95;
    Runs read, load, cells, keep, refresh, render;
    qint64 numbers = 0;
    int kept = 0;
    LineArtDrawing d;
    // Constructed after the file has been written and outside the timing; the rounds measure only
    // its refresh.
    LineArtPreviewDialog dialog(path, 12, 0.058);
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            read.push_back(measured([&] { return readNumbers(path, &numbers); }));
            // The drawing is emptied outside the timed part, so freeing the previous round's
            // strokes is not charged to the load. The two passes after it work on what this round
            // loaded.
            d = LineArtDrawing();
            load.push_back(BenchStats::timeRun([&] { d.load(path); }));
            cells.push_back(measured([&] { return cellPass(d, sep); }));
            keep.push_back(BenchStats::timeRun([&] { kept = int(d.keep(sep).size()); }));
            refresh.push_back(BenchStats::timeRun([&] { dialog.refresh(); }));
            render.push_back(measured([&] { return qtSvgRender(bytes, QSize(600, 600)); }));
        }
        state.SetIterationTime((medianMs(read) + medianMs(load) + medianMs(cells) + medianMs(keep) + medianMs(refresh) +
                                medianMs(render)) /
                               1000.0);
    }
    // The numbers are tested with "less than" because the header adds a few to the two million
    // coordinates. The stroke count has to match exactly.
    if (d.strokes.size() != 20000 || numbers < 2000000 || kept <= 0)
        state.SkipWithError("the drawing did not load");
    state.counters["strokes_kept"] = kept;
    state.counters["read_ms"] = medianMs(read);
    state.counters["load_ms"] = medianMs(load);
    state.counters["cells_ms"] = medianMs(cells);
    state.counters["keep_ms"] = medianMs(keep);
    state.counters["refresh_ms"] = medianMs(refresh);
    state.counters["qtsvg_600_ms"] = medianMs(render);
    using Goal = BenchReport::GoalEnum;
    report(state, "lineart_load_over_read", load, read, "plain read and one from_chars pass", Goal::AtMost, 3);
    report(state, "lineart_keep_over_cells", keep, cells, "one pass of every cell into a hash set", Goal::AtMost, 2);
    report(state, "lineart_refresh_over_render", refresh, render, "Qt Svg rendering the whole drawing at 600 x 600",
           Goal::AtMost, 1.5);
}

} // namespace

// One iteration each, as the function runs its own three rounds inside; left to itself the library
// would choose a count and repeat them all.
BENCHMARK(SvgImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SvgNanoImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LineArt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Icons and images of carvings want a GUI application, the line-art
    // dialog a widget one; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
