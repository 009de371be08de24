// The options of one G-code import: how the file comes in (paths or a relief),
// where its Z zero lies, the margin around the work and the clean-up of paths.
#pragma once

#include <cstdint>

struct GCodeImportOpts {
    enum ModeEnum : int32_t { Decide = 0, Paths = 1, Relief = 2 };
    // Where the file's Z zero lies, and with it the stock top that feed moves must reach to
    // cut: the top of the material (the stock top at Z 0); the machine bed (the stock top at
    // the relief's top); or the stock top at the highest feed move, so that every feed move
    // of the file cuts.
    enum ZeroEnum : int32_t { ZeroAtTop = 0, ZeroAtBed = 1, TopAtHighestCut = 2 };

    int32_t mode = Decide;
    int32_t zeroAtBed = ZeroAtTop;
    double margin = 0.5; // inches of empty board kept around the work on every side
    // How far smoothing may move a path, inches; 0 or less turns it off.
    double tolerance = 0.001;
    bool mergePasses = true; // repeated depth passes over one outline become one path
    bool useFileBits = true; // the carvings get bits matched to the tools the file names
};
