// A profile laid straight across a carving's region at an angle: mouldings,
// ribs and other shapes of one cross-section (surface type 3, "Extrude").
#pragma once

#include "shapes/ProfileSurface.h"

class ExtrudeSurface : public ProfileKind<ExtrudeSurface> {
public:
    ExtrudeSurface();
    ExtrudeSurface(const ExtrudeSurface& other);
    ExtrudeSurface& operator=(const ExtrudeSurface& other) = default;
    using ProfileKind::operator=;

    using ProfileSurface::fill;
    using ProfileSurface::save;
    bool save(Fio* header, Fio* detail) const override;
    Pattern* fill(float resolution, int width, int height, int* x, int* y) override;

    // Degrees: the direction the profile runs across the region (90: the
    // profile's position follows the columns, 0: the rows).
    double _angle = 0;

private:
    friend ProfileKind;
    // A copy starts at the origin; an assignment keeps the placement.
    static constexpr bool assignsPlacement = false;
    bool sameOwn(const ExtrudeSurface& other) const { return _angle == other._angle; }
    bool readBody(Fio* fio, int version, int flags, QList<CarvingNode*>* taken);
};
