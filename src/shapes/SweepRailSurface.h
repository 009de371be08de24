// A profile stretched across the band between two rail carvings: the region
// carving is the first rail, _rail the second; rungs join corresponding
// points and carry the profile from one rail to the other (surface type 8,
// "SweepRail").
#pragma once

#include "shapes/ProfileSurface.h"

#include <QPointF>

#include <vector>

class SweepRailSurface : public ProfileKind<SweepRailSurface> {
public:
    SweepRailSurface();
    using ProfileKind::operator=;

    using ProfileSurface::fill;
    using ProfileSurface::save;
    bool save(Fio* header, Fio* detail) const override;
    Pattern* fill(float resolution, int width, int height, int* x, int* y) override;

    // RegionSurface: the owning carving names its sweep mate before each build.
    void setSweepMate(SurfaceCarving* mate) override;

    // A rail's points with nine steps between each pair (a point equal to the
    // next adds nothing; the last one comes ten times).
    static std::vector<QPointF> densify(const std::vector<QPointF>& points);
    // The rungs for rails of j and i densified samples: pairs of indices into
    // the first and second rail.
    static std::vector<std::pair<long, long>> rungs(long j, long i);

    // The profile (board units) as a table of depths every 0.1 unit from its
    // smallest x, gaps (a stored 0 among them) filled; minD and maxD are the
    // depth range of the points, within 0.._depth. Empty when the profile is
    // too wide to tabulate.
    static std::vector<double> profileTable(const std::vector<QPointF>& profile, double depth, double* minD,
                                            double* maxD);

    // Not owned: the second rail.
    Carving* _rail = nullptr;
    bool _reverseRail = false;
    bool _scaleZ = false;
    // 0 the longest rung, 1 the first ("Start Points"), 2 the last ("End Points").
    int _railSpan = 0;
    bool _referenceTop = false;

private:
    friend ProfileKind;
    // The owner sets a copy's region before its next build.
    static constexpr bool bindsOnClone = false;
    bool sameOwn(const SweepRailSurface& other) const;
    bool readBody(Fio* fio, int version, int flags, QList<CarvingNode*>* taken);
    // A rail given another type since reads as the kind its record names.
    void readStarts()
    {
        if (type == TypeNone)
            type = TypeSweepRail;
    }
};
