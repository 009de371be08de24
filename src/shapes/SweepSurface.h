// A profile carried along the outline of its region carving: the profile's
// centre line rides on the outline and every cell beside it takes the depth
// at its signed distance across the path. Type 5 ("SweepCorner") keeps outer
// corners square, type 6 ("SweepRound") rounds them.
#pragma once

#include "shapes/ProfileSurface.h"

#include <vector>

class SmPath;

class SweepSurface : public ProfileKind<SweepSurface> {
public:
    SweepSurface();
    SweepSurface(const SweepSurface& other);
    SweepSurface& operator=(const SweepSurface& other);
    using ProfileKind::operator=;

    using ProfileSurface::fill;
    using ProfileSurface::save;
    bool save(Fio* header, Fio* detail) const override;
    Pattern* fill(float resolution, int width, int height, int* x, int* y) override;

    // Recomputes the swept box (_patternX, _patternY, _patternRight, _patternBottom).
    void getPatternSize();

    // RegionSurface
    void sweepOrigin(int* x, int* y) const override;
    void setSweepOrigin(int x, int y) override;
    bool patternSizeKnown() const override { return _sizeFresh; }
    void setPatternSizeKnown(bool known) override { _sizeFresh = known; }
    void computePatternSize() override { getPatternSize(); }

    // The grid step of a w x h window: from the render step u up to about
    // 1/125 inch cells, then doubled until the 32-bit grid fits in 16 MiB
    // (or the cell cap of HB_SWEEP_CELL_CAP is met); *coarsened tells whether
    // the budget changed it.
    static int gridStep(int u, int upm, int w, int h, bool* coarsened);
    // The entries of the profile table a position pattern maps through: one
    // per unit of the band lo..hi, at least 2 and at most 16,384.
    static int tableEntries(double lo, double hi);

    // Profile board units: x of the profile's centre guide.
    double _reference = 0;
    bool _pathReverse = false;
    int _patternRight = 0;
    int _patternBottom = 0;
    int _carvingX = 0;
    int _carvingY = 0;
    bool _sizeFresh = true;

protected:
    void followMirrorSource(const Surface& source, int* x, int* y) override;

private:
    friend ProfileKind;
    bool sameOwn(const SweepSurface& other) const;
    bool readBody(Fio* fio, int version, int flags, QList<CarvingNode*>* taken);
    // A failed read leaves the box as fresh as it was; any other marks it fresh.
    void readFailed(const SweepSurface& before) { _sizeFresh = before._sizeFresh; }
    void readEnds() { _sizeFresh = true; }

    // The region's outline as the fill follows it (null without one).
    static SmPath* regionPath(Carving* region);
};
