// Reads G-code programs as the G-code import does: the scan (tools, notes,
// statistics), then the replay of every move into a counting sink and into
// both sinks of the import with the default options, each finished: the pass
// merge, the path boxes and the height grid meet every hostile move. Then the
// importer analyses and builds it in both modes, with its size and summary
// (no board is made per input).
#include "FuzzSupport.h"

#include "GCodeAgreementPrograms.h"
#include "importers/GCodeImporter.h"
#include "importers/GCodeParser.h"
#include "importers/GCodeRasterSink.h"
#include "importers/GCodeSink.h"
#include "importers/GCodeVectorSink.h"

#include <cstddef>
#include <cstdint>

namespace {

class CountingSink : public GCodeSink {
public:
    bool move(const GCodeMove& m) override
    {
        ++moves;
        feeds += m.isFeed();
        return true;
    }
    void lift() override { ++lifts; }
    long long moves = 0, feeds = 0, lifts = 0;
};

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    // The programs that rs274 and the reader agree on.
    int n = 0;
    for (const gcodeprograms::AgreementProgram& p : gcodeprograms::kAgreement)
        seeds.add(QStringLiteral("agreement%1").arg(++n), QByteArray(p.text));
    // What the sinks make much of: repeated passes, whole circles and a
    // helical bore, a raster with a scan step, a laser file without Z.
    seeds.add(QStringLiteral("passes"),
              QByteArray("G20 G90\nG0 Z0.1\nG0 X0 Y0\nG1 Z-0.1 F20\nX2\nY1\nX0\nY0\nG0 Z0.1\n"
                         "G0 X0 Y0\nG1 Z-0.2\nX2\nY1\nX0\nY0\nG0 Z0.1\nG0 X5 Y5\nG1 Z-0.3\nG0 Z1\n"));
    seeds.add(QStringLiteral("circles"),
              QByteArray("G20\nG0 X0 Y0\nG1 Z-0.1 F10\nG2 X0 Y0 I0.5 J0\nG3 X0 Y0 Z-0.3 I0.25 J0\n"
                         "G2 X1 Y0 R0.5\nG2 X0 Y0 I0 J0\nG0 Z1\n"));
    QByteArray raster = "G20 G90\nG0 X0 Y0\nG1 Z-0.05 F50\n";
    for (int r = 0; r < 24; ++r)
        raster += "G1 Y" + QByteArray::number(0.02 * r) + " Z" + QByteArray::number(-0.05 - 0.004 * (r % 5)) +
                  "\nG1 X" + QByteArray(r % 2 ? "0" : "3") + " Z-0.08\n";
    seeds.add(QStringLiteral("raster"), raster + "G0 Z0.2\n");
    seeds.add(QStringLiteral("laser"), QByteArray("G21\nM3 S300\nG1 X10 Y0 F900\nG1 X10 Y10 S800\nM5\n"));
    // A printer's start code before its only unit word, read again in it; a header that
    // lists the tools, one line each and in one line; a program at the bed above zero.
    seeds.add(QStringLiteral("printer"),
              QByteArray("G28 ; home\nG1 Z5 F5000\nG21\nG90\nG92 E0\nG1 Z.35 F7800\nG1 X10 Y10 E1.5\n"
                         "G1 X20 Y10 E2\nG1 E-2 F2400\n"));
    seeds.add(QStringLiteral("header"),
              QByteArray("(T1 1/4 END MILL)\n(T2 1/8 BALL NOSE)\n(Tools: T3 60 DEG V-BIT 1/2, T4 6mm flat)\n"
                         "G20\nT1 M6\n(pocket)\nG1 X1 Z-0.1 F20\nT2 M6\nT3 M6\n(profile)\nT4 M6\nG1 X2\n"));
    seeds.add(QStringLiteral("bed"),
              QByteArray("G20\nG0 Z2.1\nG1 Z1.6875 F16\nG1 X4\nG1 Y3.7\nG1 Z1.06\nG1 X0\nG1 Z2.1\n"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::file(FuzzSupport::bytes(data, size), QStringLiteral(".nc"));
    if (path.isEmpty())
        return 0;
    // A hostile extent asks for the whole grid with every input; a smaller
    // cap runs the same code at a fraction of the work (the grid's passes,
    // three sinks an input, are most of it: the least cap the sink allows).
    static const bool capped = (GCodeRasterSink::limitCells(GCodeRasterSink::MinCellLimit), true);
    (void)capped;
    static GCodeParser parser;
    QString error;
    parser.scan(path, &error, nullptr);
    // As the import does: the stock top of the build from the scan.
    parser.setStockTop(parser.stockTopZ());
    CountingSink sink;
    parser.replay(path, &sink, &error, nullptr);
    if (parser.isOpen())
        __builtin_trap(); // every pass closes its file

    const GCodeImportOpts opts;
    {
        GCodeVectorSink paths(parser, opts);
        if (parser.replay(path, &paths, &error, nullptr)) {
            paths.finish();
            // Once more over what finish left: smoothing and re-anchoring
            // must hold on their own results.
            std::vector<GCodePath> again = paths.paths();
            for (GCodePath& p : again)
                paths.simplify(p);
            paths.reanchor();
        }
    }
    GCodeRasterSink relief(parser, opts);
    if (parser.replay(path, &relief, &error, nullptr))
        relief.finish();
    const GCodeHeightGrid& g = relief.grid();
    // The grid keeps its cap through the crop, and its lists their size.
    if (g.cols < 1 || g.rows < 1 || g.cols > GCodeRasterSink::cellLimit() ||
        g.rows > GCodeRasterSink::cellLimit() || g.heights.size() != size_t(g.cols) * size_t(g.rows) ||
        g.marked.size() != g.heights.size())
        __builtin_trap();

    // One importer for the process, its options reset for each input: a new
    // one sets aside its parser's tables of steps and levels, a fifth of an
    // input's time.
    static GCodeImporter importer;
    importer.opts = GCodeImportOpts();
    if (importer.analyze(path, error, nullptr)) {
        for (int mode : {int(GCodeImportOpts::Paths), int(GCodeImportOpts::Relief)}) {
            importer.opts.mode = mode;
            const bool built = importer.build(error, nullptr);
            double w = 0, h = 0;
            importer.boardSize(importer.opts, w, h);
            if (importer.summary().isEmpty() || (built && importer.raster() != (mode == GCodeImportOpts::Relief)))
                __builtin_trap();
        }
    }
    return 0;
}
