// The sink that turns a replayed G-code program into editable cutting paths:
// consecutive cutting moves become paths, repeated depth passes over one
// outline are merged, the staircase of short moves CAM programs make of
// curves is smoothed, scraps are dropped and the work is moved to the margin.
#pragma once

#include "importers/GCodeBoardMap.h"
#include "importers/GCodeImportOpts.h"
#include "importers/GCodePath.h"
#include "importers/GCodeSink.h"

#include <cstdint>
#include <utility>
#include <vector>

class GCodeParser;

class GCodeVectorSink : public GCodeSink {
public:
    // Ends closer than this, in X and in Y, are one point.
    static constexpr double SamePoint = 0.0001;
    // A path shorter than this is too small to carve.
    static constexpr double MinLength = 0.004;

    // The parser is read only (its statistics and depths) and must outlive the sink.
    GCodeVectorSink(const GCodeParser& parser, const GCodeImportOpts& opts);

    bool move(const GCodeMove& move) override;
    void lift() override { flush(); }
    void toolChange(const GCodeTool& tool) override
    {
        (void)tool;
        flush();
    }
    // Closes the open path, if any.
    void flush();
    // After a replay that succeeded: closes the open path, merges passes,
    // smooths and filters, re-anchors.
    void finish();
    // Moves every path so that their common box starts at (margin, margin).
    void reanchor();
    // Douglas-Peucker over every run of straight segments, arcs kept; start,
    // box and fingerprint stay.
    void simplify(GCodePath& path) const;
    // FNV-1a over the start and the segment ends in thousandths of an inch and
    // each segment's kind: the same outline cut from the same start in the
    // same direction hashes alike at any depth.
    static uint64_t fingerprint(const GCodePath& path);

    const std::vector<GCodePath>& paths() const { return m_paths; }
    std::vector<GCodePath> takePaths() { return std::move(m_paths); }
    int32_t mergedPasses() const { return m_mergedPasses; }
    int32_t droppedPaths() const { return m_droppedPaths; }
    // Kept paths that the pass merge compared a path with: about one per
    // path, whatever their number.
    int64_t mergeComparisons() const { return m_mergeComparisons; }

private:
    // Depth below the stock top, 0 above it.
    double _depth(double z) const
    {
        const double d = m_stockTopZ - z;
        return d > 0 ? d : 0;
    }
    void _mergePasses();
    void _append(const GCodeSegment& segment, double fromX, double fromY);

    const GCodeParser& m_parser;
    GCodeImportOpts m_opts;
    GCodeBoardMap m_map;
    // The parser's stock top, fixed for a replay (as GCodeParser::depthAt).
    double m_stockTopZ;
    std::vector<GCodePath> m_paths;
    GCodePath m_current;
    bool m_open = false;
    bool m_reserved = false; // the first path opened has its room
    uint64_t m_hash = 0;     // the open path's fingerprint so far
    double m_deepest = 0;
    int32_t m_mergedPasses = 0;
    int32_t m_droppedPaths = 0;
    int64_t m_mergeComparisons = 0;
};
