// What one scan of a G-code program found: extent, depths, travel directions,
// raster step, units, spindle range, tools and the notes for the summary.
#pragma once

#include "importers/GCodeTool.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

struct GCodeStats {
    // Extent of the start and end points of every feed move, inches.
    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
    // Highest and lowest end Z of the feed moves.
    double maxCutZ = -1e30, minCutZ = 1e30;
    int64_t cuttingMoves = 0; // feed moves, straight and arcs
    int64_t lines = 0;
    // Distinct end-Z levels of feed moves on a 0.0005 in grid, at most 4096.
    int32_t depthLevels = 0;
    // Share of the cutting travel in the most common 5-degree direction.
    double dominantShare = 0;
    bool dominantAlongX = true;
    double rasterStep = 0;   // most common step across the dominant direction; 0 when none
    double rasterOrigin = 0; // low edge of the extent across the dominant direction
    bool hasZ = false;
    bool sawInches = false, sawMillimeters = false, unitsAssumed = false;
    double minSpindle = 1e30, maxSpindle = -1e30; // both 0 for a file without S
    QList<GCodeTool> tools;                       // in order of the first T word
    QStringList notes;                            // at most 40
};
