// One triangle of a mesh under repair: its corners in the merged vertex list,
// the edges it shares with its neighbours and the shell it belongs to.
#pragma once

#include "geometry/legacy/Point3d.h"

class StlEdge;

class StlFacet {
public:
    StlEdge* edges[3] = {nullptr, nullptr, nullptr};
    Point3d<float>* corners[3] = {nullptr, nullptr, nullptr};
    // 0 until a shell analysis reaches it; shells count from 1.
    unsigned int shell = 0;
};
