#include "board/BoardLayerSlicer.h"

namespace {
BoardLayerSlicer* registered = nullptr;
}

BoardLayerSlicer::~BoardLayerSlicer() = default;

void BoardLayerSlicer::setInstance(BoardLayerSlicer* slicer)
{
    registered = slicer;
}

BoardLayerSlicer* BoardLayerSlicer::instance()
{
    return registered;
}
