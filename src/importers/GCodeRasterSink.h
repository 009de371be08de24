// The sink that rebuilds a carved relief from a replayed G-code program: every
// cutting move is sampled into a grid of depths; then the gaps the scan
// spacing leaves between passes are filled, the facets optionally smoothed
// and the grid cropped to the carved area with a small border.
#pragma once

#include "importers/GCodeBoardMap.h"
#include "importers/GCodeHeightGrid.h"
#include "importers/GCodeImportOpts.h"
#include "importers/GCodeSink.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class GCodeParser;

// Tuning switches of the environment: "HB_GCODE_PITCH" (the base cell in
// inches, read at construction), "HB_GCODE_ALIGN" (where scan lines lie in
// their cells, a fraction of a cell, at construction), "HB_GCODE_GAPS" (any
// value: every gap survey logs its percentiles) and "HB_GCODE_SMOOTH" (the
// half-width in cells of the facet smoothing, off unless above 0). A value
// that is no finite number in its range is ignored.
class GCodeRasterSink : public GCodeSink {
public:
    // The smallest cell, inches.
    static constexpr double MinCell = 1.0 / 1024;
    // The most cells along a side: GCodeHeightGrid::MaxCells unless a process
    // lowered it. A tool that must bound the work per input (the fuzz target,
    // where every input may ask for the whole grid) lowers it once at start;
    // a value below MinCellLimit or above MaxCells restores the default.
    static constexpr int32_t MinCellLimit = 64;
    static void limitCells(int32_t cells);
    static int32_t cellLimit();

    // The parser is read only (its statistics and depths) and must outlive the sink.
    GCodeRasterSink(const GCodeParser& parser, const GCodeImportOpts& opts);

    bool move(const GCodeMove& move) override;
    // One depth sample at a board point; nothing outside the grid or not
    // below the stock top.
    void mark(double x, double y, double depth);
    // The lower quartile of the empty runs between marked cells along the
    // columns or the rows; 0 when too few lines have one.
    int32_t typicalGap(bool downColumns) const;
    void interpolateGaps();
    void smoothScanFacets();
    void crop();
    // Empties the working lists, then fills the gaps, smooths and crops.
    void finish();

    const GCodeHeightGrid& grid() const { return m_grid; }
    GCodeHeightGrid takeGrid() { return std::move(m_grid); }
    // Board position of the centre of cell (0, 0).
    double originX() const { return m_originX; }
    double originY() const { return m_originY; }

private:
    int32_t _indexAlong(double v, double origin, int32_t cells) const;
    bool _cellAt(double x, double y, size_t* index) const;
    void _smoothPass(bool downColumns, int32_t radius);

    const GCodeParser& m_parser;
    GCodeImportOpts m_opts;
    GCodeBoardMap m_map;
    // The parser's stock top, fixed for a replay: depth = it − Z.
    double m_stockTopZ;
    int32_t m_cap; // the cell limit when the sink was made
    GCodeHeightGrid m_grid;
    double m_originX = 0, m_originY = 0;
};
