// The makers of the profile surface kinds, the puff and the edge profile.
#include "shapes/ShapeSurfaces.h"

#include "patterns/SurfaceKinds.h"
#include "shapes/EdgeProfileSurface.h"
#include "shapes/ExtrudeSurface.h"
#include "shapes/PuffSurface.h"
#include "shapes/RevolveSurface.h"
#include "shapes/SweepRailSurface.h"
#include "shapes/SweepSurface.h"

namespace {

Surface* makeExtrude(int)
{
    return new ExtrudeSurface();
}

Surface* makeRevolve(int)
{
    return new RevolveSurface();
}

// Corner or round: the type byte is the sweep's type.
Surface* makeSweep(int type)
{
    auto* s = new SweepSurface();
    s->type = static_cast<Surface::Type>(type);
    return s;
}

Surface* makeSweepRail(int)
{
    auto* s = new SweepRailSurface();
    s->type = Surface::TypeSweepRail;
    return s;
}

Surface* makePuff(int)
{
    return new PuffSurface();
}

Surface* makeEdgeProfile(int)
{
    return new EdgeProfileSurface();
}

} // namespace

namespace ShapeSurfaces {

void install()
{
    SurfaceKinds::add(Surface::TypeExtrude, &makeExtrude);
    SurfaceKinds::add(Surface::TypeRevolve, &makeRevolve);
    SurfaceKinds::add(Surface::TypeSweepCorner, &makeSweep);
    SurfaceKinds::add(Surface::TypeSweepRound, &makeSweep);
    SurfaceKinds::add(Surface::TypeSweepRail, &makeSweepRail);
    SurfaceKinds::add(Surface::TypePuff, &makePuff);
    SurfaceKinds::add(Surface::TypeEdgeProfile, &makeEdgeProfile);
}

} // namespace ShapeSurfaces
