// Resamples a relief height grid to another size, keeping empty cells empty:
// a cell is filled only where enough of its filled neighbours reach it.
#pragma once

class ScaleResampler {
public:
    // src (w x h, whole-number heights) into dst (dw x dh). The older rule
    // blends along columns first and lets a filled neighbour stand in for an
    // empty one; binary writes 0, 1 or full scale.
    static void resample(const float* src, int w, int h, float* dst, int dw, int dh, bool binary,
                         bool olderRule);
};
