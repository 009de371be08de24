// One G-code import: the file's analysis (tools, statistics, notes), then
// builds with the dialog's options that leave either cutting paths or a height
// grid, with the proposed board size and the summary of what came in.
#pragma once

#include "importers/GCodeHeightGrid.h"
#include "importers/GCodeImportOpts.h"
#include "importers/GCodePath.h"
#include "importers/GCodeStats.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class GCodeParser;
class GCodeProgress;

class GCodeImporter {
public:
    GCodeImporter();
    ~GCodeImporter();
    GCodeImporter(const GCodeImporter&) = delete;
    GCodeImporter& operator=(const GCodeImporter&) = delete;

    // Scans the file once; on success the options take the Z zero the scan found.
    bool analyze(const QString& path, QString& error, GCodeProgress* progress);
    const GCodeStats& stats() const;
    const GCodeParser& parser() const { return *m_parser; }
    // Whether a build with the current options makes a relief.
    bool isRaster() const;
    // The size in inches of the board to create: the last build's work (or
    // the scan's extent when it left none) plus the options' margin each side.
    void boardSize(const GCodeImportOpts& opts, double& width, double& height) const;
    // Replays the file into the vector or the raster sink; replaces the
    // previous result.
    bool build(QString& error, GCodeProgress* progress);
    QString summary() const;

    GCodeImportOpts opts;

    const QString& path() const { return m_path; }
    const std::vector<GCodePath>& paths() const { return m_paths; }
    const GCodeHeightGrid& grid() const { return m_grid; }
    bool raster() const { return m_raster; }
    int32_t mergedPasses() const { return m_mergedPasses; }
    // Feed moves the last build's replay found above its stock top (they cut nothing).
    int64_t feedsAboveStockTop() const { return m_feedsAboveStockTop; }
    // Whether the last build left most of the program's feed moves above its stock top, so
    // that the reading with the stock top at the highest cut is worth offering.
    bool offersWholeProgram() const;
    int32_t droppedPaths() const { return m_droppedPaths; }

private:
    bool _gridUsable() const { return m_grid.cols > 1 && m_grid.rows > 1 && !m_grid.heights.empty(); }

    std::unique_ptr<GCodeParser> m_parser;
    QString m_path;
    std::vector<GCodePath> m_paths;
    GCodeHeightGrid m_grid;
    bool m_raster = false;
    int32_t m_mergedPasses = 0;
    int32_t m_droppedPaths = 0;
    int64_t m_feedsAboveStockTop = 0;
};
