/*
 * Holds the one slicer registration in a plain static pointer, which callers must expect to be
 * null.
 */
#include "board/BoardLayerSlicer.h"

namespace {
BoardLayerSlicer* registeredSlicer = nullptr;
}

BoardLayerSlicer::~BoardLayerSlicer() = default;

void BoardLayerSlicer::setInstance(BoardLayerSlicer* slicer)
{
    registeredSlicer = slicer;
}

BoardLayerSlicer* BoardLayerSlicer::instance()
{
    return registeredSlicer;
}
