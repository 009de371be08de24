// The options of one G-code import: how the file comes in (paths or a relief),
// where its Z zero lies, the margin around the work and the clean-up of paths.
#pragma once

#include <cstdint>

struct GCodeImportOpts {
    enum ModeEnum : int32_t { Decide = 0, Paths = 1, Relief = 2 };

    int32_t mode = Decide;
    // 0: Z zero of the file is the top of the material; 1: the machine bed.
    int32_t zeroAtBed = 0;
    double margin = 0.5; // inches of empty board kept around the work on every side
    // How far smoothing may move a path, inches; 0 or less turns it off.
    double tolerance = 0.001;
    bool mergePasses = true; // repeated depth passes over one outline become one path
    bool useFileBits = true; // the carvings get bits matched to the tools the file names
};
