// A profile laid straight across a carving's region at an angle: mouldings,
// ribs and other shapes of one cross-section (surface type 3, "Extrude").
#pragma once

#include "shapes/ProfileSurface.h"

class ExtrudeSurface : public ProfileSurface {
public:
    ExtrudeSurface();
    ExtrudeSurface(const ExtrudeSurface& other);
    ~ExtrudeSurface() override;
    ExtrudeSurface& operator=(const ExtrudeSurface& other);
    Surface& operator=(const Surface& other) override;

    using ProfileSurface::fill;
    using ProfileSurface::load;
    using ProfileSurface::save;
    bool save(Fio* header, Fio* detail) const override;
    Surface* clone(SurfaceCarving* carving) const override;
    bool operator==(const Surface& other) const override;
    bool operator!=(const Surface& other) const override { return !(*this == other); }
    Pattern* fill(float resolution, int width, int height, int* x, int* y) override;
    bool load(Fio* fio, bool header, bool detail, int version, int flags) override;

    // Degrees: the direction the profile runs across the region (90: the
    // profile's position follows the columns, 0: the rows).
    double _angle = 0;
};
