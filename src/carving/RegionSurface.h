// What a region's surface pattern needs of the profile surfaces (extrude,
// revolve, the sweeps, puff, edge profile) beyond the surface base: where the
// relief they build is placed, for the sweeps their origin, the size
// computation and the rail mate, and the height the cut depth sets. The profile surfaces implement it beside
// Surface; a surface that does not is placed at the region's extent.
#pragma once

class SurfaceCarving;

class RegionSurface {
public:
    virtual ~RegionSurface() = default;

    // The placement (whole units) of the relief last built.
    virtual void placement(int* x, int* y) const = 0;
    virtual void setPlacement(int x, int y) = 0;

    // Sweep corner and sweep round: the origin the relief was filled at, the
    // flag telling that the swept pattern's size is known, and the size
    // computation from the origin.
    virtual void sweepOrigin(int* x, int* y) const
    {
        *x = 0;
        *y = 0;
    }
    virtual void setSweepOrigin(int, int) {}
    virtual bool patternSizeKnown() const { return true; }
    virtual void setPatternSizeKnown(bool) {}
    virtual void computePatternSize() {}

    // Sweep rail: the carving the rail sweeps along with.
    virtual void setSweepMate(SurfaceCarving*) {}

    // Puff and edge profile: the height (inches) that follows the cut depth
    // (Cut::syncPuffHeight); the other kinds have none.
    virtual bool hasSurfaceHeight() const { return false; }
    virtual float surfaceHeight() const { return 0; }
    virtual void setSurfaceHeight(float) {}
};
