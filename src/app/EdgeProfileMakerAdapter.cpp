// An edge-profile surface for each profile the plaque builder asks for.
#include "app/EdgeProfileMakerAdapter.h"

#include "generators/EdgeProfileMaker.h"
#include "shapes/EdgeProfileSurface.h"

namespace {

class SurfaceMaker : public EdgeProfileMaker {
public:
    Surface* makeEdgeProfile(int profile, SideEnum side, double depthIn, double widthIn, double clearIn,
                             double insetIn) override
    {
        // Unbound: the carving that takes it binds it (Carving::setSurface).
        auto* s = new EdgeProfileSurface();
        s->profile = profile;
        s->side = side == OutsideTheLine ? 1 : 0;
        s->depth = depthIn;
        s->width = widthIn;
        s->clear = clearIn;
        s->inset = insetIn;
        s->regionChanged = true;
        return s;
    }
};

} // namespace

namespace EdgeProfileMakerAdapter {

void install()
{
    static SurfaceMaker maker;
    EdgeProfileMaker::setInstance(&maker);
}

} // namespace EdgeProfileMakerAdapter
