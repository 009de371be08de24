// The installed maker of edge-profile surfaces.
#include "generators/EdgeProfileMaker.h"

namespace {
EdgeProfileMaker* installed = nullptr;
}

EdgeProfileMaker* EdgeProfileMaker::instance()
{
    return installed;
}

void EdgeProfileMaker::setInstance(EdgeProfileMaker* maker)
{
    installed = maker;
}
