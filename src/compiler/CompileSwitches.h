// The compiler's environment switches, for diagnostics and comparisons of
// tool-path methods. They are read once, at first use, since a compile runs
// on several threads; reload() reads them again (tests change the
// environment between compiles with it; never call it during a compile).
#pragma once

class CompileSwitches {
public:
    // HB_ROUGH_FRAME=1: material tops from wood cut before are lowered by
    // the raster's height offset as well.
    bool roughFrame = false;
    // HB_Z_DEADBAND: a positive band (inches) filters small Z reversals of
    // raster rows; 0 is off.
    double zDeadband = 0;
    // HB_PERP_REDUCE: a positive raster reduction tolerance (inches, held to
    // 0.0001..0.01) in place of the computed one; 0 is unset.
    double perpReduce = 0;
    // HB_LEGACY_REDUCE=1: raster points are reduced without tolerance.
    bool legacyReduce = false;
    // HB_POINT_FORMAT_V2 set: the second point format may be written.
    bool pointFormatV2 = false;
    // HB_NO_RATE_CAP set and not empty: point blocks are not rate-capped.
    bool noRateCap = false;
    // HB_PERP_AMORTISE other than "0": the reduction keeps its long spans.
    bool perpAmortise = true;
    // HB_VEC_PERP_TOL set and not empty: the vector reduction tolerance
    // (inches) in place of the default; its value as given (0 when it does
    // not read as a number).
    bool vectorToleranceSet = false;
    double vectorTolerance = 0;
    // HB_VEC_MIN_SEG: a positive spacing (inches) below which straight vector
    // points are thinned, in place of the one the point rate sets; 0 is unset.
    double vectorMinSegment = 0;
    // HB_VEC_THIN_AUDIT set and not empty: each vector pass logs its thinning.
    bool vectorThinAudit = false;
    // HB_POINT_AUDIT=1: each point block logs its statistics.
    bool pointAudit = false;
    // HB_POINT_DUMP set: each point block is written to a file named after it.
    bool pointDump = false;
    // HB_COMPILE_PHASES set and not empty: slow reductions are logged.
    bool compilePhases = false;

    static const CompileSwitches& get();
    static void reload();

private:
    static CompileSwitches read();
};
