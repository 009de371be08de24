/*
 * Defines the destructor, which leaves the listed triangles themselves alive.
 */
#include "mesh/StlTriangleList.h"

StlTriangleList::~StlTriangleList() = default;
