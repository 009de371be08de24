/*
 * Copies the shared float corners of the facets into a new shape of independent double facets,
 * returned by plain pointer for the caller to delete.
 */
#include "mesh/StlFacetList.h"

#include "geometry/legacy/Plane3d.h"
#include "mesh/StlFacet.h"
#include "mesh/StlShape.h"

StlShape* StlFacetList::createShape() const
{
    auto* shape = new StlShape;
    shape->matrix.factory(0);
    for (const StlFacet* f : *this) {
        StlFile::Facet out;
        for (int k = 0; k < 3; ++k)
            out.vertex[k] = Point3d<double>(f->corners[k]->x, f->corners[k]->y, f->corners[k]->z);
        // Computed afresh, as StlFacet stores no normal.
        Plane3d plane;
        plane.set(out.vertex[0], out.vertex[1], out.vertex[2]);
        out.normal = plane.normal();
        out.attribute = 0;
        shape->append(out);
    }
    return shape;
}
