// A profile laid by distance from a round region's outline, so that the
// region becomes a turned shape (surface type 4, "Revolve").
#pragma once

#include "shapes/ProfileSurface.h"

class RevolveSurface : public ProfileKind<RevolveSurface> {
public:
    RevolveSurface();
    using ProfileKind::operator=;

    using ProfileSurface::fill;
    using ProfileSurface::save;
    bool save(Fio* header, Fio* detail) const override;
    Pattern* fill(float resolution, int width, int height, int* x, int* y) override;

private:
    friend ProfileKind;
    bool sameOwn(const RevolveSurface& other) const
    {
        return _patternX == other._patternX && _patternY == other._patternY;
    }
    bool readBody(Fio* fio, int version, int flags, QList<CarvingNode*>* taken);
};
