// One G-code import over the reader and its two sinks.
#include "importers/GCodeImporter.h"

#include "importers/GCodeParser.h"
#include "importers/GCodeRasterSink.h"
#include "importers/GCodeVectorSink.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace gcodeimporter {

QString importerTr(const char* text)
{
    return QCoreApplication::translate("GCodeImporter", text);
}

QString plural(long long n, const char* many = "s")
{
    // Gives the ending to add: none for 1, else "s" or the one passed in, as in "1 pass" and "2
    // passes" with "es".
    return n == 1 ? QString() : QString::fromLatin1(many);
}

} // namespace gcodeimporter

using namespace gcodeimporter;

GCodeImporter::GCodeImporter() : m_parser(std::make_unique<GCodeParser>()) {}

GCodeImporter::~GCodeImporter() = default;

const GCodeStats& GCodeImporter::stats() const
{
    return m_parser->stats();
}

// Has to succeed before build(), which reads the same path again and relies on what this scan
// found.
bool GCodeImporter::analyze(const QString& path, QString& error, GCodeProgress* progress)
{
    m_path = path;
    if (!m_parser->scan(path, &error, progress))
        return false;
    // Replaces the caller's zero setting with the one the scan found, so a choice of the user's
    // must be set after this call.
    opts.zeroAtBed = m_parser->zeroAtBed();
    return true;
}

bool GCodeImporter::isRaster() const
{
    // An explicit mode wins; only Decide asks the parser.
    if (opts.mode == GCodeImportOpts::Relief)
        return true;
    if (opts.mode == GCodeImportOpts::Paths)
        return false;
    return m_parser->looksLikeRaster();
}

void GCodeImporter::boardSize(const GCodeImportOpts& o, double& width, double& height) const
{
    const double m = o.margin;
    if (m_raster && _gridUsable()) {
        width = m_grid.cols * m_grid.cell + 2 * m;
        height = m_grid.rows * m_grid.cell + 2 * m;
        return;
    }
    if (!m_paths.empty()) {
        // The start values lie beyond any real coordinate, so the first path replaces them all;
        // the list is known not to be empty here.
        double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
        for (const GCodePath& p : m_paths) {
            minX = std::min(minX, p.minX);
            maxX = std::max(maxX, p.maxX);
            minY = std::min(minY, p.minY);
            maxY = std::max(maxY, p.maxY);
        }
        width = maxX - minX + 2 * m;
        height = maxY - minY + 2 * m;
        return;
    }
    const GCodeStats& s = stats();
    width = s.maxX - s.minX + 2 * m;
    height = s.maxY - s.minY + 2 * m;
}

// Reads the file a second time, into the sink for paths or the one for a relief, with the options
// as they stand now. It can be run again after an option changes, without another analyze().
bool GCodeImporter::build(QString& error, GCodeProgress* progress)
{
    // The stock top is asked for after the zero setting is passed on, so that it can follow that
    // setting.
    m_parser->setZeroAtBed(opts.zeroAtBed);
    m_parser->setStockTop(m_parser->stockTopZ());
    // Results of an earlier build go first, so a failed one doesn't leave old paths or an old grid
    // behind for boardSize() and summary().
    m_paths.clear();
    m_grid = GCodeHeightGrid();
    m_mergedPasses = 0;
    m_droppedPaths = 0;
    m_feedsAboveStockTop = 0;
    // Records the kind this build used. The results are read by this flag, so a later change of
    // opts.mode doesn't make paths pass for a relief.
    m_raster = isRaster();

    if (!m_raster) {
        GCodeVectorSink sink(*m_parser, opts);
        const bool replayed = m_parser->replay(m_path, &sink, &error, progress);
        // Fetched before the failure check so that the count belongs to this replay even when it
        // stops early.
        m_feedsAboveStockTop = m_parser->feedsAboveStockTop();
        if (!replayed)
            return false;
        // finish() completes the sink's work, so the counts and paths are read only after it.
        sink.finish();
        m_mergedPasses = sink.mergedPasses();
        m_droppedPaths = sink.droppedPaths();
        m_paths = sink.takePaths();
        if (m_paths.empty()) {
            error = importerTr("No cutting paths were recovered from this file.");
            return false;
        }
        return true;
    }
    GCodeRasterSink sink(*m_parser, opts);
    const bool replayed = m_parser->replay(m_path, &sink, &error, progress);
    m_feedsAboveStockTop = m_parser->feedsAboveStockTop();
    if (!replayed)
        return false;
    sink.finish();
    m_grid = sink.takeGrid();
    // The grid has been taken over by now even if it turns out unusable; boardSize() makes the
    // same test before relying on it.
    if (_gridUsable())
        return true;
    error = importerTr("The height grid recovered from this file was empty.");
    return false;
}

bool GCodeImporter::offersWholeProgram() const
{
    // True when more than half of the feed moves cut nothing: with 10 moves, 6 above the stock top
    // are enough and 5 are not. It is not offered when that stock top is already chosen.
    return opts.zeroAtBed != GCodeImportOpts::TopAtHighestCut && m_feedsAboveStockTop * 2 > stats().cuttingMoves;
}

QString GCodeImporter::summary() const
{
    const GCodeStats& s = stats();
    QString t;
    t += QStringLiteral("%1\n").arg(QFileInfo(m_path).fileName());
    t += importerTr("%1 lines, %2 cutting moves\n").arg(s.lines).arg(s.cuttingMoves);
    t += importerTr("Size: %1 x %2 in\n").arg(s.maxX - s.minX, 0, 'f', 3).arg(s.maxY - s.minY, 0, 'f', 3);
    // Having seen millimeters outranks the assumed flag, so "assumed" is shown for inches only.
    const QString units = s.sawMillimeters ? importerTr("millimeters")
                          : s.unitsAssumed ? importerTr("inches (assumed)")
                                           : importerTr("inches");
    t += importerTr("Units in file: %1\n").arg(units);
    // The reasons for the reading are given only when the program made the choice, not when the
    // user set the mode.
    if (opts.mode == GCodeImportOpts::Decide) {
        // The share is a fraction, so 0.975 prints as 97.5. The percent sign goes in as an
        // argument because % introduces place markers in the text.
        t += importerTr("Toolpath: %1%2 of the cutting travel runs along one axis")
                 .arg(s.dominantShare * 100, 0, 'f', 1)
                 .arg(QStringLiteral("%"));
        // From 32 levels on the number gives way to "many".
        const QString levels = s.depthLevels < 32 ? QString::number(s.depthLevels) : importerTr("many");
        t += importerTr(", %1 depth%2\n").arg(levels, s.depthLevels == 1 ? QString() : QStringLiteral("s"));
        t += importerTr("  -> read as %1\n").arg(m_raster ? importerTr("a carved relief") : importerTr("cutting paths"));
    }
    if (m_raster) {
        t += importerTr("Imported as a raster carving: %1 x %2 cells at %3 in\n")
                 .arg(m_grid.cols)
                 .arg(m_grid.rows)
                 .arg(m_grid.cell, 0, 'f', 4);
        t += importerTr("Deepest cut: %1 in\n").arg(m_grid.deepest, 0, 'f', 4);
    } else {
        const long long n = qsizetype(m_paths.size());
        long long holes = 0;
        double deepest = 0;
        for (const GCodePath& p : m_paths) {
            // Each plunge path adds one, so holes are also part of the path total n.
            holes += p.plunge;
            deepest = std::max(deepest, p.maxDepth);
        }
        t += importerTr("Imported as %1 path%2").arg(n).arg(plural(n));
        if (holes > 0)
            t += importerTr(" (%1 drilled hole%2)").arg(holes).arg(plural(holes));
        t += QLatin1Char('\n');
        if (m_mergedPasses > 0)
            t += importerTr("%1 repeated depth pass%2 merged\n").arg(m_mergedPasses).arg(plural(m_mergedPasses, "es"));
        if (m_droppedPaths > 0)
            t += importerTr("%1 path%2 too small to carve were dropped\n").arg(m_droppedPaths).arg(plural(m_droppedPaths));
        t += importerTr("Deepest cut: %1 in\n").arg(deepest, 0, 'f', 4);
    }
    // Feed moves are never left out without a word.
    if (m_feedsAboveStockTop > 0) {
        t += importerTr("%1 of %2 feed moves lie above the stock top (Z %3 in) and cut nothing\n")
                 .arg(m_feedsAboveStockTop)
                 .arg(s.cuttingMoves)
                 .arg(m_parser->stockTop(), 0, 'f', 4);
        // Shows what the other stock top would bring: its height is the highest cutting Z, and the
        // size is the extent of the whole scan, not of the recovered paths.
        if (offersWholeProgram())
            t += importerTr("With the stock top at the highest cut (Z %1 in), all %2 feed moves cut: %3 x %4 in\n")
                     .arg(s.maxCutZ, 0, 'f', 4)
                     .arg(s.cuttingMoves)
                     .arg(s.maxX - s.minX, 0, 'f', 3)
                     .arg(s.maxY - s.minY, 0, 'f', 3);
    }
    for (const GCodeTool& tool : s.tools) {
        t += importerTr("Tool %1: %2")
                 .arg(tool.number)
                 .arg(tool.description.isEmpty() ? importerTr("(no description)") : tool.description);
        // Tools without a known diameter get no size bracket, and the kind is left out with it.
        if (tool.diameter > 0)
            t += importerTr("  [%1 in %2]").arg(tool.diameter, 0, 'f', 4).arg(tool.kind);
        t += QLatin1Char('\n');
    }
    for (const QString& note : s.notes)
        t += importerTr("Note: %1\n").arg(note);
    return t;
}
