/*
 * Both constructors clone the mesh rather than share it, so each destructor can delete its own
 * shape; a null mesh stays null.
 */
#include "slicer/StlSliceData.h"

#include "mesh/StlShape.h"

StlSliceData::StlSliceData(const StlShape* mesh, Type t)
    : shape(mesh ? new StlShape(*mesh) : nullptr), type(t), name(mesh ? mesh->name : QString())
{}

StlSliceData::StlSliceData(const StlSliceData& o)
    : shape(o.shape ? new StlShape(*o.shape) : nullptr), spin(o.spin), tilt(o.tilt), type(o.type),
      exportFlag(o.exportFlag), twoSided(o.twoSided), name(o.name), thumbnail(o.thumbnail)
{}

StlSliceData::~StlSliceData()
{
    delete shape;
}
