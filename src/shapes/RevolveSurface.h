// A profile laid by distance from a round region's outline, so that the
// region becomes a turned shape (surface type 4, "Revolve").
#pragma once

#include "shapes/ProfileSurface.h"

class RevolveSurface : public ProfileSurface {
public:
    RevolveSurface();
    RevolveSurface(const RevolveSurface& other);
    ~RevolveSurface() override;
    RevolveSurface& operator=(const RevolveSurface& other);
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
};
